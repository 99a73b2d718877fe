#pragma once
// The parametric operations of curve objects that the point-on-curve
// constraints call.
//
// The curve objects' root class of the drawing model declares these four as
// virtual operations of its own, with these defaults: the two equations
// answer false (a curve without a parametric form) and the two coordinate
// lists give the object's GetUsedCoords. Until that root class is part of the
// drawing model, a curve object offers them by implementing ParCurveOps, and
// the constraints hold their curve as a drawing object and reach the
// operations through the functions below, which give the same defaults for
// any other object.
class MdViewObj;
class ParPoint;

class ParCurveOps {
public:
    virtual ~ParCurveOps() = default;
    // The point's selected coordinate (axis 0: x, else y) lies at fraction t
    // of the curve; contract of Constraint::CalculateDerives.
    virtual bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                double& residual, int& maxIndex) = 0;
    // The point lies on the curve.
    virtual bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) = 0;
    // Append the curve coordinates the two equations read.
    virtual void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                                void* coordinates) = 0;
    virtual void GetDerivedCoordsPointOn(void* coordinates) = 0;
};

bool CurvePointOnPercent(MdViewObj& curve, double t, ParPoint& point, unsigned char axis, double* derivs,
                         double& residual, int& maxIndex);
bool CurvePointOn(MdViewObj& curve, ParPoint& point, double* derivs, double& residual, int& maxIndex);
void CurveDerivedCoordsPointOnPercent(MdViewObj& curve, const ParPoint& point, unsigned char axis,
                                      void* coordinates);
void CurveDerivedCoordsPointOn(MdViewObj& curve, void* coordinates);
