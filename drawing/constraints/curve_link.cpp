/*
 * Turns a curve object into the few coordinates or points that its equation needs. Each getter
 * first checks the object type, then asks the curve for its list or points, and fills the output
 * only when everything needed is there. The results are borrowed pointers to live coordinates, so
 * a later change of value shows through them.
 */
#include "drawing/constraints/curve_link.h"

#include "drawing/constraints/param_model.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_obj.h"

namespace curve_link {

namespace {

bool WholeLink(const ParPoint* p) { return p && p->x && p->y; }

// The first n coordinates the curve lists for tangency (or, with used, its
// own used coordinates); false when it lists fewer.
template <std::size_t N>
bool FirstCoords(TaCurve& curve, bool used, ParCoord* (&out)[N]) {
    ParCoordList list;
    if (used)
        curve.GetUsedCoords(&list);
    else
        curve.GetDerivedCoordsTangent(&list);
    // Extra coordinates are ignored and a short list leaves out untouched, so callers copy from it
    // only after success.
    if (list.Count() < N) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = list[uint32_t(i)];
    return true;
}

bool Points(TaCurve& curve, int first, Segment& out) {
    ParPoint* s = curve.GetOrCreateParPoint(first, nullptr);
    // The end point follows the start: first is 0 for a segment, giving points 0 and 1, and 1 for
    // an arc, giving 1 and 2.
    ParPoint* e = curve.GetOrCreateParPoint(first + 1, nullptr);
    if (!WholeLink(s) || !WholeLink(e)) return false;
    out.s = s;
    out.e = e;
    return true;
}

} // namespace

int Kind(const TaCurve* curve) { return curve ? int(curve->GetObjType()) : -1; }

bool GetAuxLine(TaCurve* curve, AuxLine& out) {
    ParCoord* c[2];
    // The kind test must come first: a null curve has kind -1 and stops here before it is
    // dereferenced.
    if (Kind(curve) != mdt_AuxLine || !FirstCoords(*curve, true, c)) return false;
    out.theta = c[0];
    out.d = c[1];
    return true;
}

bool GetSegment(TaCurve* curve, Segment& out) { return Kind(curve) == mdt_LineSeg && Points(*curve, 0, out); }

bool GetCircle(TaCurve* curve, Circle& out) {
    const int kind = Kind(curve);
    ParCoord* c[3];
    if ((kind != mdt_Circle && kind != mdt_Arc) || !FirstCoords(*curve, false, c)) return false;
    out.cx = c[0];
    out.cy = c[1];
    out.r = c[2];
    return true;
}

bool GetArcEnds(TaCurve* curve, Segment& out) { return Kind(curve) == mdt_Arc && Points(*curve, 1, out); }

bool GetEllipse(TaCurve* curve, Ellipse& out) {
    const int kind = Kind(curve);
    ParCoord* c[5];
    if ((kind != mdt_Ellipse && kind != mdt_EllipseArc) || !FirstCoords(*curve, false, c)) return false;
    out.cx = c[0];
    out.cy = c[1];
    out.angle = c[2];
    out.a = c[3];
    out.b = c[4];
    return true;
}

ParSplineLink* GetSpline(TaCurve* curve) {
    return Kind(curve) == mdt_NurbsPolyCurve ? dynamic_cast<ParSplineLink*>(curve) : nullptr;
}

bool IsPointOnCurve(const ParPoint& p, TaCurve& curve) {
    Segment ends;
    const bool hasEnds = GetArcEnds(&curve, ends) || GetSegment(&curve, ends);
    if (hasEnds && p.x && p.y)
        for (const ParPoint* end : {ends.s, ends.e})
            if (end->x == p.x && end->y == p.y) return true;
    MdAbstractView* view = curve.GetView();
    const ParamModel* model = view ? view->GetParamModel() : nullptr;
    return model && model->IsPointOnCurve(p, curve);
}

} // namespace curve_link
