/*
 * Evaluates, measures, trims and stores chains of straight segments, open or closed. The parameter
 * runs from 0 to segmentCount: its whole part picks a segment and its fraction the place on it.
 * Queries first bring the parameter into range, then find the segment, and reach the closing side
 * of a closed chain through wrapped vertex indexes. Whatever replaces the points must bring
 * uppersIndex and segmentCount back in step and drop the caches, in the way Init and Rebuild do.
 * Deleting and trimming collect the kept points in a separate array and then pass them to Init.
 */
#include "geometry/splines/polyline.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/spline_helpers.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbPolyline);

namespace {

// A walk along a closed polyline skips whole laps at once; beyond this many
// the parameter would leave the range of exact integers of the walk.
constexpr double kMaxLaps = 1e6;

} // namespace

// The caches still hold their initial marks here, so no Refresh is needed. Coincident points are
// accepted and give one segment of no length.
MbPolyline::MbPolyline(const MbCartPoint& p1, const MbCartPoint& p2) {
    points.Add(p1);
    points.Add(p2);
    SyncUppersIndex();
    segmentCount = 1;
}

// The corners run from the lower left up, right and down, which is clockwise. An empty rectangle
// gives an open polyline without points.
MbPolyline::MbPolyline(const MbRect& r) {
    if (!r.IsEmpty()) {
        points.Add(MbCartPoint(r.xmin, r.ymin));
        points.Add(MbCartPoint(r.xmin, r.ymax));
        points.Add(MbCartPoint(r.xmax, r.ymax));
        points.Add(MbCartPoint(r.xmax, r.ymin));
        closed = true;
    }
    SyncUppersIndex();
    segmentCount = SegmentRule();
    Refresh();
}

// Four points make 3 segments when open and 4 when closed, the last one leading back to the first
// point. Fewer than two points make none, even when closed.
int MbPolyline::SegmentRule() const {
    const int n = int(points.Count());
    if (n < 2) return 0;
    return closed ? n : n - 1;
}

void MbPolyline::Init(const SArray<MbCartPoint>& pts, bool c) {
    // The caller may pass this curve's own array, in which case there is nothing to copy.
    if (&pts != &points) points = pts;
    closed = c;
    SyncUppersIndex();
    segmentCount = SegmentRule();
    Refresh();
}

// Builds the axis-parallel rectangle with p1 and p2 as opposite corners: (0,0) and (4,3) give
// (0,0), (4,0), (4,3), (0,3). It is built if either coordinate differs by LengthEps or more, so a
// flat rectangle still has four points; otherwise no points are left.
void MbPolyline::Init(const MbCartPoint& p1, const MbCartPoint& p2) {
    points.ReallocItems(points.Capacity(), true);
    if (std::fabs(p1.x - p2.x) >= Math::LengthEps || std::fabs(p1.y - p2.y) >= Math::LengthEps) {
        points.Add(p1);
        points.Add(MbCartPoint(p2.x, p1.y));
        points.Add(p2);
        points.Add(MbCartPoint(p1.x, p2.y));
        closed = true;
    }
    SyncUppersIndex();
    segmentCount = SegmentRule();
    Refresh();
}

// Builds a regular polygon of n corners about centre, turned by dirPoint. With inscribed set,
// radius is the distance to the middles of the sides, otherwise to the corners. Fewer than 3
// corners, or a radius that is tiny or not finite, leave no points.
void MbPolyline::Init(int n, const MbCartPoint& centre, double radius, const MbCartPoint& dirPoint,
                      bool inscribed) {
    points.ReallocItems(points.Capacity(), true);
    if (n > 2 && radius > Math::LengthEps && std::isfinite(radius)) {
        const double a = Math::PI2 / n;
        const double s = std::sin(a), c = std::cos(a);
        MbCartPoint p = centre;
        if (inscribed) {
            // A corner lies farther out than a side's middle by 1 / cos(a / 2): for n = 4 and
            // radius 1 it is 1.414 from the centre. The half-step turn that follows puts the
            // middle of a side, not a corner, towards dirPoint.
            p.MoveAlongLine(dirPoint, radius / std::cos(a / 2.0));
            p.Rotate(centre, MbDirection(a / 2.0));
        } else {
            p.MoveAlongLine(dirPoint, radius);
        }
        points.ReallocItems(uint32_t(n), true);
        points.Add(p);
        for (int i = 1; i < n; ++i) {
            // Each corner is the one before it turned by a about the centre, so sine and cosine
            // are computed once.
            const double dx = p.x - centre.x, dy = p.y - centre.y;
            p = MbCartPoint(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
            points.Add(p);
        }
        closed = true;
    }
    SyncUppersIndex();
    segmentCount = SegmentRule();
    Refresh();
}

// Height comes before width in the arguments. Height 2 and width 5 at (0,0) give (0,0), (5,0),
// (5,2), (0,2) before the turn about origin.
void MbPolyline::Init(const MbCartPoint& origin, double height, double width, const MbDirection& dir) {
    points.ReallocItems(4, true);
    MbCartPoint corners[] = {origin, MbCartPoint(origin.x + width, origin.y),
                             MbCartPoint(origin.x + width, origin.y + height),
                             MbCartPoint(origin.x, origin.y + height)};
    for (MbCartPoint& p : corners) {
        p.Rotate(origin, dir);
        points.Add(p);
    }
    closed = true;
    SyncUppersIndex();
    segmentCount = 4;
    Refresh();
}

// The point-editing methods of the base end here. The index and the segment count must follow the
// new points before the next evaluation uses them.
void MbPolyline::Rebuild() {
    SyncUppersIndex();
    segmentCount = SegmentRule();
    Refresh();
}

// --- parameters and evaluation ------------------------------------------------

void MbPolyline::CheckParameter(double& t) const {
    const double n = segmentCount;
    // A closed polyline is periodic, so t is folded by whole laps; an open one stops at its ends.
    if (closed)
        FoldParameter(t, 0.0, n, n);
    else if (!(t >= 0.0)) // NaN too
        t = 0.0;
    else if (t > n)
        t = n;
}

// Works on a copy, for callers that must not alter their own parameter before they succeed.
double MbPolyline::InRange(double t) const {
    CheckParameter(t);
    return t;
}

// A parameter on a vertex belongs to the segment before it: 2.0 gives segment 1 and 2.5 gives
// segment 2, while 0 is clamped to segment 0. The clamp is done on the double first, because
// converting a value beyond int's range is undefined.
int MbPolyline::SegmentOf(double t) const {
    const double i = std::floor(t - Math::paramEpsilon);
    return std::clamp(int(std::clamp(i, 0.0, double(segmentCount))), 0, std::max(segmentCount - 1, 0));
}

// Wraps the index in both directions: with 4 points, 4 is the first point and -1 the last. There
// must be at least one point, as the count is the divisor.
const MbCartPoint& MbPolyline::Vertex(long long i) const {
    const long long n = points.Count();
    long long k = i % n;
    if (k < 0) k += n;
    return points[uint32_t(k)];
}

// Blends the two ends of segment i: at t = 2.25 it takes 0.75 of point 2 and 0.25 of point 3. A t
// outside i..i + 1 would extend the line beyond the segment, so callers pass a matching pair.
MbCartPoint MbPolyline::SegmentPoint(int i, double t) const {
    return points[uint32_t(i)] * (i + 1 - t) + Vertex(i + 1) * (t - i);
}

// Writes the folded or clamped parameter back to t. Without points p is left untouched, and a
// single point answers for every t.
void MbPolyline::PointOn(double& t, MbCartPoint& p) const {
    CheckParameter(t);
    if (points.IsEmpty()) return;
    if (segmentCount == 0) {
        p = points[0];
        return;
    }
    // Just past a vertex the segment before it still answers (its derivative
    // is the one of the vertex), but the point stays on that segment.
    const int i = SegmentOf(t);
    p = SegmentPoint(i, std::clamp(t, double(i), double(i + 1)));
}

void MbPolyline::FirstDer(double& t, MbVector& v) const {
    CheckParameter(t);
    if (segmentCount == 0) {
        v = MbVector();
        return;
    }
    const int i = SegmentOf(t);
    // The derivative is the whole segment vector, not a unit one, since t grows by 1 along a
    // segment: (0,0) to (3,4) gives (3,4).
    v = Vertex(i + 1) - points[uint32_t(i)];
}

void MbPolyline::SecondDer(double& t, MbVector& v) const {
    CheckParameter(t);
    v = MbVector();
}

void MbPolyline::ThirdDer(double& t, MbVector& v) const {
    CheckParameter(t);
    v = MbVector();
}

double MbPolyline::Step(double t, double) const {
    CheckParameter(t);
    // Reaches just past the next vertex: from 1.25 the step is 0.75 plus paramEpsilon. Adding
    // paramRegion makes a t slightly below a vertex count as on it, which avoids a tiny step. The
    // second argument has no effect, as segments are straight.
    return std::floor(t + Math::paramRegion) + 1.0 - t + Math::paramEpsilon;
}

// --- transformations and bounds ---------------------------------------------

void MbPolyline::Transform(const MbMatrix& m) {
    for (MbCartPoint& p : points) p.Transform(m);
    Refresh();
}

void MbPolyline::Move(const MbVector& v) {
    for (MbCartPoint& p : points) p += v;
    // A shift leaves the length unchanged, so that cache stays valid and a known box is moved
    // along instead of dropped.
    if (!rect.IsEmpty()) rect.Move(v);
}

bool MbPolyline::Scale(double sx, double sy, double&) {
    for (MbCartPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    Refresh();
    return false;
}

// A closed polyline keeps its first point, so parameter 0 stays in place: points 0, 1, 2, 3 become
// 0, 3, 2, 1. Length and box do not depend on the direction, so both caches are kept.
void MbPolyline::Inverse() {
    const int n = int(points.Count());
    if (closed)
        ArInvert(1, n - 1, points);
    else
        ArInvert(0, n - 1, points);
}

void MbPolyline::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    for (const MbCartPoint& p : points) r.Include(p);
}

// Transforms the points rather than the box, which keeps the result tight under a turn. Unlike
// CalculateGabarit it adds to r without emptying it.
void MbPolyline::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    for (MbCartPoint p : points) {
        p.Transform(m);
        r.Include(p);
    }
}

// --- identity and shape ----------------------------------------------------------

bool MbPolyline::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Polyline) return false;
    const auto& o = static_cast<const MbPolyline&>(other);
    // Points are compared index by index, so the same closed outline started at another vertex, or
    // run the other way, is a different curve.
    if (o.uppersIndex != uppersIndex || o.closed != closed || o.segmentCount != segmentCount ||
        o.points.Count() != points.Count())
        return false;
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (!points[i].IsSame(o.points[i], Math::LengthEps)) return false;
    return true;
}

// One pair of neighbours farther apart than LengthEps is enough to make the curve usable. The
// unsigned index stops at 1, so it never wraps below zero.
bool MbPolyline::IsDegenerate() const {
    const uint32_t n = points.Count();
    if (n < 2) return segmentCount < 1;
    for (uint32_t i = n - 1; i >= 1; --i)
        if (!points[i].IsSame(points[i - 1], Math::LengthEps)) return false;
    return true;
}

bool MbPolyline::GetCentre(MbCartPoint& c) const {
    if (segmentCount == 0 || points.IsEmpty()) return false;
    MbCartPoint sum;
    for (const MbCartPoint& p : points) sum = sum + p;
    // This is the mean of the vertices, not of the length or area, so closely spaced vertices pull
    // it towards them.
    c = sum / double(points.Count());
    return true;
}

bool MbPolyline::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(closed, closed ? double(segmentCount) : 0.0);
    // Both ends are listed; on a closed polyline, 0 and segmentCount name the same point.
    for (int i = 0; i <= segmentCount; ++i) info.Append(double(i), br_First);
    return true;
}

// --- lengths ---------------------------------------------------------------

double MbPolyline::CalculateMetricLength() const {
    double sum = 0.0;
    // Vertex wraps the index, so the closing side of a closed polyline is counted too.
    for (int i = 0; i < segmentCount; ++i) sum += points[uint32_t(i)].DistanceToPoint(Vertex(i + 1));
    return sum;
}

double MbPolyline::CalculateLengthT1T2(double t1, double t2, double) const {
    if (segmentCount == 0) return 0.0;
    const long long n = points.Count();
    t1 = InRange(t1);
    t2 = InRange(t2);
    if (!closed && t1 > t2) std::swap(t1, t2);
    const int i1 = SegmentOf(t1);
    long long i2 = SegmentOf(t2);
    // A closed piece with t1 > t2 runs through the seam, so its end is counted one lap on. On a
    // unit square, 3.5 to 0.5 gives i1 = 3 and i2 = 4: half of side 3, then half of side 0, a
    // length of 1.
    if (closed && t1 > t2) i2 += n;
    MbCartPoint prev = SegmentPoint(i1, t1);
    double sum = 0.0;
    for (long long j = i1 + 1; j <= i2; ++j) {
        sum += Vertex(j).DistanceToPoint(prev);
        prev = Vertex(j);
    }
    const int e = int(i2 % n);
    return sum + SegmentPoint(e, t2).DistanceToPoint(prev);
}

bool MbPolyline::GetMiddlePoint(MbCartPoint& p) const {
    const double half = GetMetricLength() * 0.5;
    double s = 0.0;
    for (int i = 0; i < segmentCount; ++i) {
        const MbCartPoint& a = points[uint32_t(i)];
        const MbCartPoint& b = Vertex(i + 1);
        const double c = a.DistanceToPoint(b);
        s += c;
        // s - half is how far the end of this segment lies beyond the middle. For lengths 1 and 3,
        // half is 2 and s is 4 at the second segment, so the point lies (3 - 2) / 3 of the way
        // along it.
        if (half - Math::LengthEps < s) {
            // A polyline of no length has its middle at its first point.
            p = c > 0.0 ? a + (b - a) * ((c - (s - half)) / c) : a;
            break;
        }
    }
    return true;
}

// Any sense below 1, zero included, walks backward. The walks write t only when they succeed.
bool MbPolyline::DistanceAlong(double& t, double len, int sense) const {
    if (segmentCount == 0 || !std::isfinite(t) || !std::isfinite(len)) return false;
    return sense >= 1 ? WalkForward(t, len) : WalkBackward(t, len);
}

// From the start vertex of t's segment, segment by segment; zero-length
// segments are passed over. A closed walk skips whole laps first and fails
// on a polyline of no length.
bool MbPolyline::WalkForward(double& t, double len) const {
    const double t0 = InRange(t);
    const long long n = points.Count();
    long long i = SegmentOf(t0);
    // The distance is measured from the start of the segment, so the part of it before t0 is added
    // to len.
    double L = len + SegmentPoint(int(i), t0).DistanceToPoint(points[uint32_t(i)]);
    double acc = 0.0;
    if (closed) {
        const double lap = GetMetricLength();
        if (!(lap > 0.0)) return false;
        // Taking off LengthEps leaves an exact number of laps to end in the loop: on a lap of 4, a
        // distance of 8 skips one lap and walks the second.
        const double laps = std::floor((L - Math::LengthEps) / lap);
        if (laps > kMaxLaps) return false;
        if (laps > 0.0) {
            i += (long long)laps * n;
            acc += laps * lap;
        }
    }
    for (long long steps = 0; steps <= n; ++steps) {
        const double c = Vertex(i + 1).DistanceToPoint(Vertex(i));
        if (c > 0.0 && L - Math::LengthEps < acc + c) {
            // The result is not folded back: on a closed unit square, 1 forward from 3.5 gives
            // 4.5.
            t = double(i) + (L - acc) / c;
            return true;
        }
        acc += c;
        ++i;
        if (!closed && i >= segmentCount) return false;
    }
    return false;
}

// Mirrors WalkForward, measuring from the end vertex k of the segment that holds t0.
bool MbPolyline::WalkBackward(double& t, double len) const {
    const double t0 = InRange(t);
    const long long n = points.Count();
    long long k = (long long)std::ceil(t0 + Math::paramEpsilon);
    // At the very end of the curve the rounding up goes one vertex too far, so k is held at the
    // last vertex, or at the seam when closed.
    k = std::min(k, closed ? (long long)uppersIndex + 1 : (long long)uppersIndex);
    if (k - 1 < 0 && !closed) return false;
    const MbCartPoint a = Vertex(k - 1) * (double(k) - t0) + Vertex(k) * (t0 - double(k - 1));
    double L = len + Vertex(k).DistanceToPoint(a);
    double acc = 0.0;
    if (closed) {
        const double lap = GetMetricLength();
        if (!(lap > 0.0)) return false;
        const double laps = std::floor((L - Math::LengthEps) / lap);
        if (laps > kMaxLaps) return false;
        if (laps > 0.0) {
            k -= (long long)laps * n;
            acc += laps * lap;
        }
    }
    for (long long steps = 0; steps <= n; ++steps) {
        const double c = Vertex(k).DistanceToPoint(Vertex(k - 1));
        if (c > 0.0 && L - Math::LengthEps < acc + c) {
            // With unit sides, 1 back from 2.5 starts at k = 3 with L = 1.5 and ends at k = 2,
            // giving 1.5. On a closed polyline the result can be negative: 1 back from 0.5 gives
            // -0.5.
            t = double(k) - (L - acc) / c;
            return true;
        }
        acc += c;
        --k;
        if (!closed && k <= 0) return false;
    }
    return false;
}

// --- trimming ----------------------------------------------------------------

void MbPolyline::Trimm(SArray<MbCartPoint>& out, double t1, double t2) const {
    // out is reset before the points are read, so it must not be this curve's own array.
    out.ReallocItems(out.Capacity(), true);
    if (segmentCount == 0) {
        out = points;
        return;
    }
    const long long n = points.Count();
    // Parameters outside the range would index past the points (and a huge one
    // would walk for ever): open ones are clamped, closed ones folded, which
    // names the same points.
    t1 = InRange(t1);
    t2 = InRange(t2);
    if (!closed && t1 > t2) std::swap(t1, t2);
    const int i1 = SegmentOf(t1);
    long long i2 = SegmentOf(t2);
    if (closed && t1 > t2) i2 += n;
    const MbCartPoint a = SegmentPoint(i1, t1);
    // A start that falls on the next vertex is left out, as the loop adds that vertex; adding both
    // would make a segment of no length. The end point is checked in the same way against its
    // segment's start.
    if (!a.IsSame(Vertex(i1 + 1), Math::LengthEps)) out.Add(a);
    for (long long j = i1 + 1; j <= i2; ++j) out.Add(Vertex(j));
    const int e = int(i2 % n);
    const MbCartPoint b = SegmentPoint(e, t2);
    if (!b.IsSame(points[uint32_t(e)], Math::LengthEps)) out.Add(b);
}

MbCurve2D* MbPolyline::Trimmed(double t1, double t2, int sense) const {
    if (!closed) {
        t1 = InRange(t1);
        t2 = InRange(t2);
    }
    // Returns null for a piece of no extent, and for a NaN parameter as well. Otherwise the caller
    // owns the new curve.
    if (!(std::fabs(t1 - t2) >= Math::paramEpsilon)) return nullptr;
    auto* piece = new MbPolyline();
    // Trimm collects points only in rising order, so for sense -1 the ends are exchanged here and
    // the finished piece is reversed below.
    if (sense == -1) std::swap(t1, t2);
    Trimm(piece->points, t1, t2);
    // Trimm filled the points directly, so the index and segment count are brought in step before
    // the piece is used.
    piece->Rebuild();
    if (sense == -1) piece->Inverse();
    return piece;
}

// Returns 0 if there is nothing to delete, 1 if a usable curve remains and 2 if none does. When
// the whole open curve is named, 2 comes back with the points unchanged.
int MbPolyline::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    const double tmin = GetTMin(), tmax = GetTMax(), eps = Math::paramEpsilon;
    t1 = InRange(t1);
    t2 = InRange(t2);
    if (!(std::fabs(t1 - t2) >= eps)) return 0;
    SArray<MbCartPoint> kept(0, 1);
    auto keep = [&](MbPolyline& curve, double a, double b) {
        curve.Trimm(kept, a, b);
        curve.Init(kept, false);
    };
    if (closed) {
        // What remains runs from t2 through the seam to t1 and is open. Deleting 1..2 from a
        // square of points 0 to 3 leaves points 2, 3, 0, 1.
        keep(*this, t2, t1);
        return IsDegenerate() ? 2 : 1;
    }
    if (t1 > t2) std::swap(t1, t2);
    const bool atStart = std::fabs(t1 - tmin) < eps, atEnd = std::fabs(t2 - tmax) < eps;
    if (atStart && atEnd) return 2;
    if (atStart) {
        keep(*this, t2, tmax);
    } else if (atEnd) {
        keep(*this, tmin, t1);
    } else {
        // The copy must be taken before this curve is cut to its front part, since the rear part
        // is trimmed from the same points. A usable rear part passes to the caller through part2.
        auto* rest = dynamic_cast<MbPolyline*>(Duplicate());
        if (rest) {
            keep(*rest, t2, tmax);
            if (rest->IsDegenerate())
                delete rest;
            else
                part2 = rest;
        }
        keep(*this, tmin, t1);
    }
    return IsDegenerate() ? 2 : 1;
}

// The counterpart of DeletePart: keeps t1..t2 and drops the rest. Returns 0 if the whole open
// curve is kept, 1 if it was cut and 2 if nothing usable is left. One piece remains at most, so
// part2 is always null.
int MbPolyline::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    const double tmin = GetTMin(), tmax = GetTMax(), eps = Math::paramEpsilon;
    t1 = InRange(t1);
    t2 = InRange(t2);
    if (!(std::fabs(t1 - t2) >= eps)) return 2;
    SArray<MbCartPoint> kept(0, 1);
    if (!closed) {
        if (t1 > t2) std::swap(t1, t2);
        if (std::fabs(t1 - tmin) < eps && std::fabs(t2 - tmax) < eps) return 0;
    }
    Trimm(kept, t1, t2);
    // The kept piece is open, even when cut from a closed polyline.
    Init(kept, false);
    return IsDegenerate() ? 2 : 1;
}

// --- stream --------------------------------------------------------------------

void MbPolyline::Write(writer& out, const MbPolyline* polyline) {
    // A closed polyline of 32768 points passes the base's index check but has 32768 segments, one
    // more than a signed 16-bit count holds.
    if (polyline->segmentCount > kMaxStoredIndex) {
        out.setState(iobuf::kBadFormat);
        return;
    }
    MbPolyCurve::Write(out, polyline);
    // If the base refused the curve, no stray count follows.
    if (out.good()) out << static_cast<unsigned short>(polyline->segmentCount & 0xFFFF);
}

void MbPolyline::Read(reader& in, MbPolyline* polyline) {
    MbPolyCurve::Read(in, polyline);
    short stored = 0;
    in >> stored;
    // The base may have read its points well before the count failed, so they are dropped here to
    // leave an empty curve, not one without segments.
    if (!in.good()) {
        polyline->points.ReallocItems(0, true);
        polyline->SyncUppersIndex();
        polyline->segmentCount = 0;
        return;
    }
    // The stored count follows from the points; one that disagrees would
    // index past them, so the points decide.
    polyline->segmentCount = polyline->SegmentRule();
}
