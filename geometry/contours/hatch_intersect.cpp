#include "geometry/contours/hatch_intersect.h"

#include <cmath>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// Calls cut(piece) for every segment of a contour, or for the curve itself.
template <typename Cut>
void ForEachPiece(const MbCurve2D* boundary, Cut cut) {
    if (!boundary) return;
    if (boundary->IsA() == ct_Contour) {
        const MbContour* contour = static_cast<const MbContour*>(boundary);
        for (size_t i = 0; i < contour->GetSegmentsCount(); ++i)
            if (const MbCurve2D* segment = contour->GetSegment(i)) cut(*segment);
    } else {
        cut(*boundary);
    }
}

// The probe beside an end; it may lie beyond the other end of a short piece.
MbCartPoint Probe(const MbCurve2D& c, bool atStart) {
    MbCartPoint p;
    c._PointOn(atStart ? c.GetTMin() + Math::SAG : c.GetTMax() - Math::SAG, p);
    return p;
}

// A piece whose end meets its start: a crossing at the seam is a crossing.
bool HasSeam(const MbCurve2D& c) {
    if (c.IsClosed()) return true;
    return PointAt(c, c.GetTMin()).IsSame(PointAt(c, c.GetTMax()), Math::LengthEps);
}

enum class Where { Start, Inside, End };

Where Locate(const MbCurve2D& c, double t) {
    if (std::fabs(t - c.GetTMin()) < Math::paramEpsilon) return Where::Start;
    if (std::fabs(t - c.GetTMax()) < Math::paramEpsilon) return Where::End;
    return Where::Inside;
}

} // namespace

void HatchIntersectLine(double y, const MbCurve2D* boundary, SArray<MbCartPoint>& result) {
    ForEachPiece(boundary, [&](const MbCurve2D& piece) {
        SArray<double> params;
        piece.IntersectHorizontal(y, params);
        for (double t : params) {
            MbVector v;
            double tv = t;
            piece.FirstDer(tv, v);
            const double len = v.Length();
            if (len > 0.0) v /= len;
            const Where where = Locate(piece, t);
            if (std::fabs(v.y) >= Math::AngleEps) {
                if (where == Where::Inside || HasSeam(piece) || Probe(piece, where == Where::Start).y > y)
                    result.Add(PointAt(piece, t));
            } else {
                // The piece runs along the hatch line here: only its ends may count,
                // by their probes; a segment lying on the line gives nothing.
                if (piece.IsA() == ct_LineSeg || where == Where::Inside) continue;
                if (Probe(piece, where == Where::Start).y > y) result.Add(PointAt(piece, t));
            }
        }
    });
}

void HatchIntersectCircle(const MbCircle* circle, const MbCurve2D* boundary, SArray<MbCartPoint>& result) {
    if (!circle) return;
    ForEachPiece(boundary, [&](const MbCurve2D& piece) {
        SArray<MbCrossPoint> work;
        IntersectTwoCurves(circle, &piece, work);
        for (const MbCrossPoint& cp : work) {
            if (cp.state == 1) continue;
            const Where where = Locate(piece, cp.t2);
            if (where == Where::Inside || HasSeam(piece) ||
                circle->PointRelative(Probe(piece, where == Where::Start)) == 1)
                result.Add(cp.p);
        }
    });
}
