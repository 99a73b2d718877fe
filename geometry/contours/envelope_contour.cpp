/*
 * Finds the first piece of a boundary around a given point. The curve nearest the point is chosen,
 * its crossings with the other curves are gathered, and the point's foot on it is placed between
 * the closest crossings on either side. The stretch between them goes into the contour, run in the
 * direction that puts the point on its right, and the crossings at its far end are handed back for
 * the next step. Crossings are ordered by t1, so that parameter must belong to the curve being
 * worked on.
 */
#include "geometry/contours/envelope_contour.h"

#include <cmath>
#include <utility>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// The callers below rely on this to leave the array empty before it is filled again.
void ClearCrossings(SArray<MbCrossPoint>& a) { a.ReallocItems(a.Capacity(), true); }

} // namespace

MbCurve2D* FindNearestCurve(List<MbCurve2D>& curves, MbCartPoint& point) {
    MbCurve2D* best = nullptr;
    double bestDist = 0.0;
    for (ListItem<MbCurve2D>* node = curves.Head(); node; node = node->next) {
        if (!node->item) continue;
        const double d = node->item->DistanceToPoint(point);
        // The test for null makes the first curve win whatever its distance, since bestDist starts
        // at 0; the strict comparison then keeps the earlier of equals.
        if (!best || d < bestDist) {
            best = node->item;
            bestDist = d;
        }
    }
    return best;
}

void IntersectWithAll(MbCurve2D* curve, LIterator<MbCurve2D>& others, SArray<MbCrossPoint>& result,
                      bool withSelf) {
    if (!curve) return;
    SArray<MbCrossPoint> local(0, 4);
    for (ListItem<MbCurve2D>* node = others.CurrentNode(); node; node = node->next) {
        // The list may contain the curve itself; its own crossings are handled separately below.
        if (!node->item || node->item == curve) continue;
        ClearCrossings(local);
        IntersectTwoCurves(curve, node->item, local);
        result.ReallocItems(result.Count() + local.Count(), false);
        for (const MbCrossPoint& cp : local) result.Add(cp);
    }
    if (withSelf) {
        ClearCrossings(local);
        curve->SelfIntersect(local);
        for (const MbCrossPoint& cp : local) {
            result.Add(cp);
            // The curve passes a self-crossing at two parameters. A crossing with t1 = 1 and t2 =
            // 4 also gets a record with 4 and 1, so a sort by t1 finds it at both places.
            MbCrossPoint swapped = cp;
            std::swap(swapped.t1, swapped.t2);
            std::swap(swapped.curve1, swapped.curve2);
            result.Add(swapped);
        }
    }
}

void SortCrossPoints(double t, MbCurve2D* curve, SArray<MbCrossPoint>& points, SArray<MbCrossPoint>& before,
                     SArray<MbCrossPoint>& after) {
    ClearCrossings(before);
    ClearCrossings(after);
    if (points.IsEmpty() || !curve) return;
    const double eps = Math::paramEpsilon;
    const bool closed = curve->IsClosed();
    double m = 0.0, T = 0.0;
    if (closed) {
        // Moves the smallest t1 to 0 so that no gap between crossings runs over the seam. T serves
        // both as the end of the range and as the period, so a closed curve's range is taken to
        // start at 0.
        m = points[0].t1;
        for (const MbCrossPoint& cp : points) m = std::min(m, cp.t1);
        T = curve->GetTMax();
        // The count is fixed before the loop because the loop appends; the copies at T must not be
        // visited.
        const uint32_t n = points.Count();
        for (uint32_t k = 0; k < n; ++k) {
            points[k].t1 -= m;
            if (points[k].t1 < eps) {
                MbCrossPoint copy = points[k];
                copy.t1 = T;
                points.Add(copy);
            }
        }
        t -= m;
        // Example with T = 6.28, crossings at 1 and 4 and t = 0.5: the points become 0, 3 and a
        // copy at 6.28, and t becomes -0.5, then 5.78. The neighbours are 3 and 6.28, which shift
        // back to 4 and 1, the piece over the seam.
        if (t < -eps) t += T;
    }
    // Keeps the nearest points on one side, with every point tied with them.
    auto take = [eps](SArray<MbCrossPoint>& side, const MbCrossPoint& cp, bool below) {
        if (side.IsEmpty() || std::fabs(cp.t1 - side[0].t1) < eps) {
            side.Add(cp);
        } else if (below ? cp.t1 > side[0].t1 : cp.t1 < side[0].t1) {
            // A nearer point makes the ones gathered so far obsolete.
            ClearCrossings(side);
            side.Add(cp);
        }
    };
    for (const MbCrossPoint& cp : points) {
        // Points within eps of t go to neither side.
        if (cp.t1 < t - eps)
            take(before, cp, true);
        else if (cp.t1 > t + eps)
            take(after, cp, false);
    }
    if (closed) {
        for (SArray<MbCrossPoint>* side : {&before, &after})
            for (MbCrossPoint& cp : *side) {
                cp.t1 += m;
                if (cp.t1 > T + eps) cp.t1 -= T;
            }
    }
}

void RemoveEquPoints(double t, SArray<MbCrossPoint>& points) {
    bool other = false;
    for (const MbCrossPoint& cp : points) other = other || std::fabs(t - cp.t1) > Math::paramEpsilon;
    if (!other) return;
    // Goes from the back so that a removal does not move entries still to be checked; the test
    // before the decrement also copes with an empty array.
    for (uint32_t k = points.Count(); k-- > 0;)
        if (std::fabs(t - points[k].t1) < Math::paramEpsilon) points.RemoveAt(k);
}

bool BeginEnvelopeContour(MbCartPoint& point, MbCurve2D* curve, SArray<MbCrossPoint>& crossPoints,
                          MbContour& contour, SArray<MbCrossPoint>& next) {
    if (!curve) return false;
    // An open curve's own ends count as cross points, so the piece can stop there. They are added
    // to the caller's array.
    if (curve->IsBounded() && !curve->IsClosed()) {
        for (double end : {curve->GetTMin(), curve->GetTMax()}) {
            MbCrossPoint cp;
            double e = end;
            curve->PointOn(e, cp.p);
            cp.t1 = cp.t2 = end;
            cp.curve1 = cp.curve2 = curve;
            crossPoints.Add(cp);
        }
    }
    double t = curve->PointProjection(point);
    // With the foot on a crossing it is undecided which of the two neighbouring pieces is meant.
    for (const MbCrossPoint& cp : crossPoints)
        if (std::fabs(t - cp.t1) < Math::paramEpsilon) return false;

    MbCartPoint foot;
    MbVector der;
    double u = t;
    curve->PointOn(u, foot);
    u = t;
    curve->FirstDer(u, der);
    const MbVector delta = foot - point;
    int s = 0;
    if (delta.Length() >= Math::LengthEps && der.Length() >= Math::LengthEps) {
        // The sign tells the side of the point. For a curve running along +x with its foot at (0,
        // 0) and the point at (0, 1), delta is (0, -1) and d = 1, so s = -1: the point is on the
        // left and the curve must be run backwards. s stays 0 when the point is on the curve or no
        // side can be told.
        const double d = (der.y * delta.x - der.x * delta.y) / (delta.Length() * der.Length());
        s = std::fabs(d) < Math::LengthEps ? 0 : d > 0.0 ? -1 : 1;
    }

    SArray<MbCrossPoint> before(0, 4);
    SortCrossPoints(t, curve, crossPoints, before, next);
    if (!before.IsEmpty() && !next.IsEmpty()) {
        // Unless s is 1 the piece runs from the higher parameter to the lower; the swap also makes
        // next hold the far end.
        if (s != 1) std::swap(before, next);
        // Equal parameters on both sides mean that one crossing bounds the piece at both ends, so
        // the whole curve is added, as a duplicate.
        if (std::fabs(before[0].t1 - next[0].t1) < Math::paramEpsilon)
            contour.AddSegmentOrDeleteCurve(curve->Duplicate());
        else
            contour.AddSegment(curve, before[0].t1, next[0].t1, s);
        return true;
    }
    if (!curve->IsClosed()) return false;
    // A closed curve gets here only without cross points. It goes in as two halves in the chosen
    // direction: for the range 0 to 6.28 and s = -1, first 6.28 to 3.14, then 3.14 to 0. next
    // stays empty.
    double a = curve->GetTMin(), b = curve->GetTMax();
    if (s != 1) std::swap(a, b);
    const double m = (a + b) * 0.5;
    contour.AddSegment(curve, a, m, s);
    contour.AddSegment(curve, m, b, s);
    return true;
}
