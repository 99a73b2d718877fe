#include "drawing/constraints/curve_link.h"

#include "drawing/model/view_obj.h"

bool CurvePointOnPercent(MdViewObj& curve, double t, ParPoint& point, unsigned char axis, double* derivs,
                         double& residual, int& maxIndex) {
    auto* ops = dynamic_cast<ParCurveOps*>(&curve);
    return ops && ops->PointOnPercent(t, point, axis, derivs, residual, maxIndex);
}

bool CurvePointOn(MdViewObj& curve, ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    auto* ops = dynamic_cast<ParCurveOps*>(&curve);
    return ops && ops->PointOn(point, derivs, residual, maxIndex);
}

void CurveDerivedCoordsPointOnPercent(MdViewObj& curve, const ParPoint& point, unsigned char axis,
                                      void* coordinates) {
    if (auto* ops = dynamic_cast<ParCurveOps*>(&curve))
        ops->GetDerivedCoordsPointOnPercent(point, axis, coordinates);
    else
        curve.GetUsedCoords(coordinates);
}

void CurveDerivedCoordsPointOn(MdViewObj& curve, void* coordinates) {
    if (auto* ops = dynamic_cast<ParCurveOps*>(&curve))
        ops->GetDerivedCoordsPointOn(coordinates);
    else
        curve.GetUsedCoords(coordinates);
}
