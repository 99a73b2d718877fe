// Conversions between contours and the point-defined curves: polylines,
// Bezier and NURBS curves cut into contours at their joints, the Hermite
// spline as a contour of cubic pieces, and the NURBS form of a contour (its
// segments' forms joined end to start). The members belong to the curve
// classes (splines/) and to MbContour; they are defined here, beside the
// contour, as the layer of the splines does not know contours.
#include "geometry/contours/contour.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "geometry/splines/spline_helpers.h"

// --- curves to contours -------------------------------------------------------------------

MbContour* MbPolyline::CreateContour() const {
    MatPtr<MbContour> contour(new MbContour());
    for (int i = 0; i < segmentCount; ++i) {
        const MbCartPoint& P = Vertex(i);
        const MbCartPoint& Q = Vertex(i + 1);
        if (!P.IsSame(Q, Math::LengthEps)) contour->AddSegmentOrDeleteCurve(new MbLineSeg(P, Q));
    }
    if (contour->GetSegmentsCount() == 0) return nullptr;
    return contour.release();
}

MbContour* MbBezier::CreateContour() const {
    if (IsDegenerate()) return nullptr;
    PArray<MbBezier> segments(uint32_t(nSplines), 1, false);
    GetSegments(segments);
    if (segments.Count() == 0) return nullptr;
    auto* contour = new MbContour();
    for (uint32_t i = 0; i < segments.Count(); ++i) contour->AddSegmentOrDeleteCurve(segments[i]);
    contour->SetClosed();
    contour->Refresh();
    return contour;
}

MbContour* MbNurbs::CreateContour() const {
    if (IsDegenerate()) return nullptr;
    MatPtr<MbContour> contour(new MbContour());
    const int k = degree;
    double a = tMin;
    bool any = false;
    // Every interior knot is looked at, the last one included.
    for (int i = k - 1; i <= knotUpper - k; ++i) {
        const double u = knots[uint32_t(i)];
        if (KnotMultiplicity(i) >= k - 1 && u > a + Math::paramEpsilon && u < tMax - Math::paramEpsilon) {
            contour->AddSegment(const_cast<MbNurbs*>(this), a, u, 1);
            a = u;
            any = true;
        }
    }
    if (!any)
        contour->AddSegmentOrDeleteCurve(Duplicate());
    else if (tMax > a + Math::paramEpsilon)
        contour->AddSegment(const_cast<MbNurbs*>(this), a, tMax, 1);
    contour->SetClosed();
    contour->Refresh();
    return contour.release();
}

// Each span becomes one cubic Bezier piece on [0, 1]. The end derivatives
// are scaled by the span's parameter length so that the pieces keep the
// shape of the Hermite spans.
MbCurve2D* MbHermit::NurbsContour() const {
    if (nSplines <= 0 || nodeParams.Count() < 2) return nullptr;
    MatPtr<MbContour> contour(new MbContour());
    for (uint32_t i = 0; i + 1 < nodeParams.Count(); ++i) {
        const double ta = nodeParams[i], tb = nodeParams[i + 1], delta = tb - ta;
        const MbCartPoint P0 = PointAt(*this, ta), P1 = PointAt(*this, tb);
        MbVector D0, D1;
        _FirstDer(ta, D0);
        _FirstDer(tb, D1);
        SArray<MbCartPoint> poles(4, 4);
        poles.Add(P0);
        poles.Add(P0 + D0 * (delta / 3.0));
        poles.Add(P1 - D1 * (delta / 3.0));
        poles.Add(P1);
        if (!contour->AddSegmentOrDeleteCurve(new MbNurbs(4, poles, false))) return nullptr;
    }
    if (contour->GetSegmentsCount() == 0) return nullptr;
    return contour.release();
}

// --- the contour to NURBS --------------------------------------------------------------

namespace {

// A segment that failed to convert breaks the result only when it has a
// length: a point-like segment contributes nothing to the shape.
bool Negligible(const MbCurve2D& c) { return !(c.GetMetricLength() > Math::LengthEps); }

// Converts one segment (whole or piece) and joins it to what is there.
class ContourJoin {
public:
    explicit ContourJoin(MbNurbs& result) : result_(result) {}
    // False when the segment failed and has a length.
    bool Add(const MbCurve2D& seg, bool whole, double a, double b, bool flag) {
        MbNurbs piece;
        MbNurbs& target = any_ ? piece : result_;
        const bool ok = whole ? seg.Nurbs(target, flag) : seg.Nurbs(target, a, b, 1, flag);
        if (!ok) return Negligible(seg);
        if (any_) result_.AddCurve(piece, true);
        any_ = true;
        return true;
    }
    bool Any() const { return any_; }

private:
    MbNurbs& result_;
    bool any_ = false;
};

} // namespace

bool MbContour::Nurbs(MbNurbs& nurbs, bool flag) const {
    ContourJoin join(nurbs);
    for (uint32_t i = 0; i < segments.Count(); ++i) {
        const MbCurve2D* seg = segments[i];
        if (seg && !join.Add(*seg, true, 0.0, 0.0, flag)) return false;
    }
    if (!join.Any()) return false;
    nurbs.SetLimitParam(0.0, nurbs.GetTMax() - nurbs.GetTMin());
    return true;
}

bool MbContour::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    PieceRegionOf r;
    if (segments.Count() == 0 || !PieceRegion(*this, t1, t2, sense >= 1, r)) return false;
    double A = r.A, B = r.B;
    const bool acrossSeam = r.acrossSeam;
    double localA = 0.0, localB = 0.0;
    const int iA = FindSegment(A, localA), iB = FindSegment(B, localB);
    if (iA < 0 || iB < 0) return false;
    const int count = int(segments.Count());
    ContourJoin join(nurbs);
    const auto seg = [&](int i) { return segments[uint32_t(i)]; };
    if (iA == iB && !acrossSeam) {
        if (seg(iA) && !join.Add(*seg(iA), false, localA, localB, flag)) return false;
    } else {
        if (seg(iA) && !join.Add(*seg(iA), false, localA, seg(iA)->GetTMax(), flag)) return false;
        const int stop = acrossSeam ? iB + count : iB;
        for (int i = iA + 1; i < stop; ++i)
            if (seg(i % count) && !join.Add(*seg(i % count), true, 0.0, 0.0, flag)) return false;
        if (seg(iB) && !join.Add(*seg(iB), false, seg(iB)->GetTMin(), localB, flag)) return false;
    }
    if (!join.Any()) return false;
    nurbs.SetLimitParam(A, A + (nurbs.GetTMax() - nurbs.GetTMin()));
    if (sense < 1) nurbs.Inverse();
    return true;
}
