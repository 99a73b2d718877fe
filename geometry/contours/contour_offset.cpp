// Offsets (equidistants) of contours and curves, and the corner operations
// that go with them: zero-radius arcs and mitre extensions put into the
// corners before the segments are offset, so that the offset segments meet;
// fillets and chamfers of one corner.
//
// Corner i is the joint of segment i and segment (i + 1) mod n. The corner
// operations take i by reference and move it past what they insert; they do
// not update the caches or the closed flag (the caller calls Calculate).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;

// The meetings of pieces (pairs intersected and pieces searched for
// self-crossings) one cutting of an offset may take: this many for each
// pair of the segments it starts with, and never fewer than the floor. An
// offset cut into a few pieces a segment takes a small share of it; pieces
// whose crossings rounding places beside their ends (pieces that overlap
// far from the origin) cut one another again and again, without end.
constexpr std::size_t kMeetingsPerPair = 32;
// The floor holds up to 22 segments: 32 * 22 * 22 is 15488, below 16384, while 23 segments already
// get 16928.
constexpr std::size_t kMinMeetings = 16384;

MbVector Normalised(MbVector v) {
    v.Normalize();
    return v;
}

// A value of exactly eps in size counts as signed; only smaller ones give 0.
int Sign(double s, double eps) { return std::fabs(s) < eps ? 0 : s > 0.0 ? 1 : -1; }

void ClearPoints(SArray<MbCrossPoint>& a) { a.ReallocItems(a.Capacity(), true); }

// Cuts curve c at its part t1..t2 in place; a second part is not kept.
void CutTo(MbCurve2D& c, double t1, double t2) {
    MbCurve2D* second = nullptr;
    c.TrimmPart(t1, t2, second);
    MatPtr<MbCurve2D> part2(second); // not kept
}

} // namespace

// Returns 1 for a left turn, -1 for a right turn and 0 for a smooth joint, and hands back the
// corner point with both unit tangents. The cross product of unit tangents is the sine of the
// turning angle, so the tolerance applies to a sine, not to a length. The index is not checked
// here; the callers do that.
int MbContour::CornerTurn(size_t i, MbCartPoint& p, MbVector& d1, MbVector& d2) const {
    const size_t n = segments.Count();
    const MbCurve2D& a = *segments[uint32_t(i)];
    const MbCurve2D& b = *segments[uint32_t((i + 1) % n)];
    double t1 = a.GetTMax(), t2 = b.GetTMin();
    p = PointAt(a, t1);
    d1 = Normalised(FirstDerAt(a, t1));
    d2 = Normalised(FirstDerAt(b, t2));
    // Opposite tangents also have a zero cross product, so this test must come before the last
    // one, or a contour doubling back on itself would pass as smooth. The curvatures decide the
    // side; where both are zero the answer is -1.
    if (std::fabs(d1.x + d2.x) < Math::LengthEps && std::fabs(d1.y + d2.y) < Math::LengthEps)
        return b.Curvature(t2) >= -a.Curvature(t1) ? -1 : 1;
    return Sign(d1.Cross(d2), Math::LengthEps);
}

// --- zero corners -------------------------------------------------------------------

void MbContour::FilletZero(int sense, bool force) {
    int i = 0;
    // The call leaves i on the inserted arc, if there is one, so ++i goes to the next original
    // segment. The count is read anew each time because the contour grows. An empty contour gives
    // a limit of -1 and the loop does not run.
    for (; i < int(segments.Count()) - 1; ++i) FilletTwoSegmentsZero(i, sense, force);
    if (closed && !segments.IsEmpty()) {
        // The closing corner belongs to the last segment, whose index is known only after the
        // insertions above.
        i = int(segments.Count()) - 1;
        FilletTwoSegmentsZero(i, sense, force);
    }
}

void MbContour::FilletTwoSegmentsZero(int& i, int sense, bool force) {
    if (i < 0 || size_t(i) >= segments.Count()) return;
    MbCartPoint p;
    MbVector d1, d2;
    const int turn = CornerTurn(size_t(i), p, d1, d2);
    // A corner turning towards the offset side needs no arc to bridge a gap, as the offsets of its
    // segments overlap there. With force set it gets one all the same.
    if (turn == 0 || (turn == sense && !force)) return;
    // The angles are those of the normals, a quarter turn from the tangents. For a left turn from
    // heading 0 to 90 degrees the arc runs from -90 to 0 degrees about p. Offset to the right by
    // 2, it starts at p + (0, -2) and ends at p + (2, 0), just where the neighbours' offsets end
    // and start.
    auto* arc =
        new MbArc(p, 0.0, d1.DirectionAngle() - turn * kHalfPi, d2.DirectionAngle() - turn * kHalfPi, turn);
    SegmentsInsert(size_t(i) + 1, *arc);
    ++i;
}

void MbContour::ChamferZero(double d) {
    // Same walk as in FilletZero, but one call can put in two or three segments. It leaves i on
    // the last of them, so extensions are not taken for corners.
    int i = 0;
    for (; i < int(segments.Count()) - 1; ++i) ChamferTwoSegmentsZero(i, d);
    if (closed && !segments.IsEmpty()) {
        i = int(segments.Count()) - 1;
        ChamferTwoSegmentsZero(i, d);
    }
}

// Puts in straight extensions of length len, one onward along d1 and one arriving along d2. They
// do not join in the source; only their offsets do. With d = 1, d1 = (1, 0) and d2 = (0, -1), len
// is 1, and both offsets reach p + (1, 1).
void MbContour::ChamferTwoSegmentsZero(int& i, double d) {
    if (i < 0 || size_t(i) >= segments.Count()) return;
    MbCartPoint p;
    MbVector d1, d2;
    const int turn = CornerTurn(size_t(i), p, d1, d2);
    const int sgn = d > 0.0 ? 1 : -1;
    const double a = std::fabs(d);
    if (turn == 0 || turn == sgn) return;
    // c is the cosine of the turning angle, so the general formula below equals a * tan(angle /
    // 2): 0.577 a for a turn of 60 degrees. Near a full reversal it would divide by almost zero,
    // so a huge length stands in and the limit catches it.
    const double c = d1.Dot(d2);
    double len;
    if (c < -1.0 + Math::AngleEps)
        len = 1e300;
    else if (std::fabs(c) < Math::AngleEps)
        len = a;
    else
        len = (1.0 - c) * a / std::sqrt(1.0 - c * c);
    // The mitre limit: a sharper corner gets a bevel between the extensions.
    const bool capped = len > 1.5 * a;
    // The limit of 1.5 a is reached at a turn of about 113 degrees, where the tangent of half the
    // angle is 1.5.
    if (capped) len = 1.5 * a;
    const MbCartPoint e = p + d1 * len;
    SegmentsInsert(size_t(i) + 1, *new MbLineSeg(p, e));
    ++i;
    if (capped) {
        const MbCartPoint f = p - d2 * len;
        // e1 and f1 are where the offsets of the two extensions end and start; the bevel has to
        // span them after the offset, not before it.
        const MbCartPoint e1 = e + d1.Perpendicular() * d;
        const MbCartPoint f1 = f + d2.Perpendicular() * d;
        auto* bevel = new MbLineSeg(e1, f1);
        // Moved back by d along its own left normal: its offset by d is e1 f1.
        bevel->Move(Normalised(f1 - e1).Perpendicular() * -d);
        SegmentsInsert(size_t(i) + 1, *bevel);
        ++i;
    }
    // Goes in last, so that the order stays extension, bevel if any, extension back to p.
    SegmentsInsert(size_t(i) + 1, *new MbLineSeg(p - d2 * len, p));
    ++i;
}

// --- offsets ----------------------------------------------------------------------------

MbCurve2D* MbContour::Offset(double d) const {
    // Works on a duplicate, and the caller owns the result. Forced arcs go into every corner that
    // is not smooth, so the offsets stay joined without cutting; loops at inner corners remain,
    // unlike in Equid. A segment that yields no offset keeps its old shape.
    MatPtr<MbContour> copy(static_cast<MbContour*>(Duplicate()));
    copy->FilletZero(d > 0.0 ? 1 : -1, true);
    for (uint32_t k = 0; k < copy->segments.Count(); ++k)
        if (MbCurve2D* off = copy->segments[k]->Offset(d)) copy->SetSegment(*off, k);
    copy->InvalidateCaches();
    return copy.release();
}

void MbContour::Equid(double d1, double d2, int side, bool rounded, PArray<MbCurve2D>& res1,
                      PArray<MbCurve2D>& res2) const {
    if (segments.IsEmpty()) return;
    // Each pass changes its own duplicate, since this contour must stay whole as the base for the
    // distance test. Side 0 runs d1, side 1 runs d2 with its sign turned, and side 2 runs both.
    auto pass = [&](double dist, PArray<MbCurve2D>& res) {
        MatPtr<MbContour> p(static_cast<MbContour*>(Duplicate()));
        if (rounded)
            p->FilletZero(dist > 0.0 ? 1 : -1, false);
        else
            p->ChamferZero(dist);
        for (uint32_t k = 0; k < p->segments.Count();) {
            if (MbCurve2D* off = p->segments[k]->Offset(dist)) {
                p->SetSegment(*off, k);
                ++k;
            } else {
                // k stays put, because the next segment has moved into this place.
                p->SegmentsRemove(k);
            }
        }
        if (!p->segments.IsEmpty()) {
            // With crossings, the pieces too near the base are dropped. Without them, the offset
            // is kept only if it is joined throughout. When the cutting is refused the segments
            // are already gone, CheckConnection returns false for the empty contour, and no result
            // is added.
            if (p->InsertCrossPoints())
                p->DeleteDegenerateSegments(dist, this, rounded);
            else if (!p->CheckConnection())
                p->DeleteSegments();
            p->CreateNewContours(res);
        }
    };
    if (side == 0 || side == 2) pass(d1, res2);
    if (side == 1 || side == 2) pass(-d2, res1);
}

void MbContour::CreateNewContours(PArray<MbCurve2D>& res) {
    // Each round takes the first segment left and makes one forward scan, appending whatever
    // starts at the current end. The scan does not go back, so a segment passed over waits for a
    // later contour. This contour ends up empty and open.
    while (!segments.IsEmpty()) {
        auto* c = new MbContour();
        // The segments move with their references.
        MbCurve2D* first = segments[0];
        segments.RemoveAt(0);
        c->segments.Add(first);
        MbCartPoint e = PointAt(*first, first->GetTMax());
        for (uint32_t k = 0; k < segments.Count();) {
            MbCurve2D* s = segments[k];
            const MbCartPoint start = PointAt(*s, s->GetTMin());
            if (std::fabs(start.x - e.x) < Math::LengthEps && std::fabs(start.y - e.y) < Math::LengthEps) {
                segments.RemoveAt(k);
                c->segments.Add(s);
                e = PointAt(*s, s->GetTMax());
            } else {
                ++k;
            }
        }
        c->SetClosed();
        c->Refresh();
        res.Add(c);
    }
    closed = false;
    InvalidateCaches();
}

// --- cutting at crossings -------------------------------------------------------------------

void MbContour::BreakSegment(int& i, unsigned from, SArray<MbCrossPoint>& points, bool first) {
    // Replaces segment i by its pieces between the crossings in points[from..], and leaves i on
    // the last piece. Only the first record's curve is tested, so all records from there on must
    // belong to the same segment.
    if (from >= points.Count() || i < 0 || size_t(i) >= segments.Count()) return;
    MbCurve2D* seg = segments[uint32_t(i)];
    const MbCurve2D* curve = first ? points[from].curve1 : points[from].curve2;
    // Records of another curve (or of one already cut away) cut nothing here.
    if (curve != seg) return;
    auto param = [first](const MbCrossPoint& cp) { return first ? cp.t1 : cp.t2; };
    // Sorts by this segment's parameter, in place and only from the given index, so earlier
    // records keep their order.
    for (uint32_t a = from; a < points.Count(); ++a) {
        uint32_t m = a;
        for (uint32_t b = a + 1; b < points.Count(); ++b)
            if (param(points[b]) < param(points[m])) m = b;
        if (m != a) std::swap(points[a], points[m]);
    }
    SArray<double> cuts(0, 4);
    cuts.Add(seg->GetTMin());
    // Crossings at the start or repeated within the tolerance are dropped, so no empty piece
    // arises. On a range 0..1, crossings at 0, 0.4 and 0.4 give the cuts 0, 0.4, 1 and thus two
    // pieces.
    for (uint32_t a = from; a < points.Count(); ++a)
        if (param(points[a]) > cuts[cuts.Count() - 1] + Math::paramEpsilon) cuts.Add(param(points[a]));
    if (seg->GetTMax() > cuts[cuts.Count() - 1] + Math::paramEpsilon) cuts.Add(seg->GetTMax());
    // Two cuts are just the ends: the segment stays as it is and i does not move.
    if (cuts.Count() <= 2) return;
    const int original = i;
    for (uint32_t k = 0; k + 1 < cuts.Count(); ++k) {
        if (MbCurve2D* piece = seg->Trimmed(cuts[k], cuts[k + 1], 1)) {
            SegmentsInsert(size_t(i) + 1, *piece);
            ++i;
        }
    }
    // The contour holds the last reference, so the removal below frees the curve. Records still
    // pointing to it are cleared first; a new curve at the same address could otherwise match
    // them.
    if (seg->GetUseCount() == 1) {
        for (MbCrossPoint& cp : points) {
            if (cp.curve1 == seg) cp.curve1 = nullptr;
            if (cp.curve2 == seg) cp.curve2 = nullptr;
        }
    }
    SegmentsRemove(size_t(original));
    // With i = 3 and two pieces, these go in at 4 and 5; removing 3 shifts them to 3 and 4, and i
    // ends at 4.
    --i;
}

// Returns true if any crossing was recorded, and false if there was none or the bound was used up,
// in which case the contour is empty.
bool MbContour::InsertCrossPoints() {
    bool found = false;
    const std::size_t n = segments.Count();
    std::size_t meetings = std::max(kMinMeetings, kMeetingsPerPair * n * n);
    // Past the bound the cutting is refused: no segment is left.
    auto spent = [&] {
        if (meetings > 0) {
            --meetings;
            return false;
        }
        DeleteSegments();
        return true;
    };
    SArray<MbCrossPoint> list(0, 8);
    for (int j = 0; j < int(segments.Count()); ++j) {
        ClearPoints(list);
        for (int k = j + 1; k < int(segments.Count()); ++k) {
            if (spent()) return false;
            const unsigned from = list.Count();
            IntersectTwoCurves(segments[uint32_t(j)], segments[uint32_t(k)], list);
            // Segment k is cut at once, but j only after all its partners, because the parameters
            // gathered in the list refer to the uncut j. k ends on its last piece, so the new
            // pieces are not met with j again.
            BreakSegment(k, from, list, false);
        }
        if (spent()) return false;
        const uint32_t selfFrom = list.Count();
        segments[uint32_t(j)]->SelfIntersect(list);
        // A self-crossing has two parameters on one curve, while the cutting reads only t1. The
        // swapped copies supply the other: a crossing at 0.2 and 0.7 cuts at both. The end is
        // fixed beforehand so that the copies are not copied in turn.
        const uint32_t selfTo = list.Count();
        for (uint32_t s = selfFrom; s < selfTo; ++s) {
            MbCrossPoint swapped = list[s];
            std::swap(swapped.t1, swapped.t2);
            std::swap(swapped.curve1, swapped.curve2);
            list.Add(swapped);
        }
        // Self-crossings may come without the curve fields: they are the
        // segment's own.
        for (uint32_t s = selfFrom; s < list.Count(); ++s)
            list[s].curve1 = list[s].curve2 = segments[uint32_t(j)];
        // A record counts even if it lies at a segment's end and cuts nothing.
        if (!list.IsEmpty()) found = true;
        BreakSegment(j, 0, list, true);
    }
    return found;
}

void MbContour::DeleteDegenerateSegments(double d, const MbCurve2D* base, bool rounded) {
    if (!base) return;
    const double lim = std::fabs(d) - 2.0 * Math::LengthEps;
    // Running backwards keeps the indices still to be visited valid after a removal.
    for (uint32_t k = segments.Count(); k-- > 0;) {
        const MbCurve2D& s = *segments[k];
        const double tmin = s.GetTMin(), tmax = s.GetTMax();
        // A true offset piece lies |d| from the base; with d = -5, a piece whose middle is only 3
        // away belongs to a loop and goes. Mitred offsets must also pass at both ends.
        bool keep = base->DistanceToPoint(PointAt(s, (tmin + tmax) / 2.0)) >= lim;
        if (keep && !rounded)
            keep = base->DistanceToPoint(PointAt(s, tmin)) >= lim &&
                   base->DistanceToPoint(PointAt(s, tmax)) >= lim;
        if (!keep) SegmentsRemove(k);
    }
}

bool MbContour::CheckConnection() const {
    const uint32_t n = segments.Count();
    if (n == 0) return false;
    // A closed contour has one more joint, from the last segment to the first; a single open
    // segment has none and passes.
    const uint32_t joints = closed ? n : n - 1;
    for (uint32_t k = 0; k < joints; ++k) {
        const MbCurve2D& a = *segments[k];
        const MbCurve2D& b = *segments[(k + 1) % n];
        const MbCartPoint e = PointAt(a, a.GetTMax()), s = PointAt(b, b.GetTMin());
        // Written as a negated "less than" so that a NaN coordinate fails as well.
        if (!(std::fabs(e.x - s.x) < Math::LengthEps && std::fabs(e.y - s.y) < Math::LengthEps)) return false;
    }
    return true;
}

// --- fillets and chamfers ----------------------------------------------------------------

bool MbContour::FilletTwoSegments(int& i, double radius) {
    const uint32_t n = segments.Count();
    // A corner needs two segments: one segment closing on itself has no
    // second curve to trim.
    if (n < 2 || i < 0 || uint32_t(i) >= n) return false;
    MbCurve2D& a = *segments[uint32_t(i)];
    MbCurve2D& b = *segments[(uint32_t(i) + 1) % n];
    const MbVector e1 = FirstDerAt(a, a.GetTMax()), e2 = FirstDerAt(b, b.GetTMin());
    if (e1.Length() < Math::LengthEps || e2.Length() < Math::LengthEps) return false;
    // Dividing by both lengths gives the sine of the turn, so the test does not depend on how fast
    // the segments are parameterised.
    const int turn = Sign(e1.Cross(e2) / (e1.Length() * e2.Length()), Math::LengthEps);
    if (turn == 0) return false;
    // The fillet's centre lies at the radius from both segments, so it is where their offsets into
    // the turn meet. For headings (1, 0) and (0, 1) at the origin with radius 2, these are y = 2
    // and x = -2, and the centre is (-2, 2).
    const MatPtr<MbCurve2D> o1(a.Offset(turn * radius));
    const MatPtr<MbCurve2D> o2(b.Offset(turn * radius));
    bool done = false;
    if (o1 && o2) {
        SArray<MbCrossPoint> list(0, 4);
        IntersectTwoCurves(o1.get(), o2.get(), list);
        const MbCartPoint corner = PointAt(a, a.GetTMax());
        int best = -1;
        double bestDist = 0.0;
        // Curved offsets can meet more than once; the meeting nearest the corner is taken.
        for (uint32_t k = 0; k < list.Count(); ++k) {
            const double dd = (list[k].p - corner).Length2();
            if (best < 0 || dd < bestDist) {
                best = int(k);
                bestDist = dd;
            }
        }
        if (best >= 0) {
            const MbCrossPoint m = list[uint32_t(best)];
            // Parameters found on the offsets are used on the segments themselves, which relies on
            // an offset keeping its source's parameterisation. The tangents are read before the
            // cuts, as trimming in place may change it.
            const MbVector f1 = FirstDerAt(a, m.t1), f2 = FirstDerAt(b, m.t2);
            CutTo(a, a.GetTMin(), m.t1);
            CutTo(b, m.t2, b.GetTMax());
            auto* arc = new MbArc(m.p, radius, f1.DirectionAngle() - turn * kHalfPi,
                                  f2.DirectionAngle() - turn * kHalfPi, turn);
            SegmentsInsert(size_t(i) + 1, *arc);
            ++i;
            done = true;
        }
    }
    return done;
}

bool MbContour::ChamferTwoSegments(int& i, double len1, double value2, bool byAngle, bool firstIsCurrent) {
    const uint32_t n = segments.Count();
    if (n < 2 || i < 0 || uint32_t(i) >= n) return false;
    MbCurve2D& si = *segments[uint32_t(i)];
    MbCurve2D& sj = *segments[(uint32_t(i) + 1) % n];
    const MbCartPoint corner = PointAt(si, si.GetTMax());
    const MbVector di = Normalised(FirstDerAt(si, si.GetTMax())),
                   dj = Normalised(FirstDerAt(sj, sj.GetTMin()));
    // A carries len1, and B carries value2 unless that is an angle. r runs along A towards the
    // corner and q along B away from it, so the same steps serve either order of the segments.
    MbCurve2D& A = firstIsCurrent ? si : sj;
    MbCurve2D& B = firstIsCurrent ? sj : si;
    const MbVector r = firstIsCurrent ? di : -dj;
    const MbVector q = firstIsCurrent ? dj : -di;
    const int turn = Sign(r.Cross(q), Math::LengthEps);
    if (turn == 0) return false;
    // The crossing of the cut line with a segment nearest the corner along
    // it: the largest parameter on segment i, the smallest on segment i + 1.
    auto cutOn = [&](const MbLine& line, const MbCurve2D& c, double& t) {
        // Told apart by address, so c must be one of the two segments itself, not a copy.
        const bool isFirst = &c == &si;
        SArray<MbCrossPoint> list(0, 4);
        IntersectTwoCurves(&line, &c, list);
        t = isFirst ? -1.0 : 1e300;
        for (const MbCrossPoint& cp : list)
            if (isFirst ? cp.t2 > t : cp.t2 < t) t = cp.t2;
        return t != -1.0 && t != 1e300;
    };
    // Lengths are measured along the tangents at the corner, and a perpendicular there cuts the
    // segment. With headings (1, 0) and (0, 1) at the origin, lengths 2 and 3 give a chamfer from
    // (-2, 0) to (0, 3); an angle of 45 degrees would end it at (0, 2).
    const MbCartPoint originA = corner - r * len1;
    double tA = 0.0, tB = 0.0;
    if (!cutOn(MbLine(originA, MbDirection(r.Perpendicular())), A, tA)) return false;
    MbDirection turned(r);
    turned.Rotate(value2 * turn);
    const MbLine lineB =
        byAngle ? MbLine(originA, turned) : MbLine(corner + q * value2, MbDirection(q.Perpendicular()));
    if (!cutOn(lineB, B, tB)) return false;
    const MbCartPoint c = PointAt(A, tA), d = PointAt(B, tB);
    // Refused before anything is trimmed, like the failures above, so a false return leaves both
    // segments unchanged.
    if (c.IsSame(d, Math::LengthEps)) return false;
    // Back from A and B to the contour's order, so that the chamfer runs from segment i to the
    // next one.
    const double ti = firstIsCurrent ? tA : tB, tj = firstIsCurrent ? tB : tA;
    const MbCartPoint pi = firstIsCurrent ? c : d, pj = firstIsCurrent ? d : c;
    CutTo(si, si.GetTMin(), ti);
    CutTo(sj, tj, sj.GetTMax());
    SegmentsInsert(size_t(i) + 1, *new MbLineSeg(pi, pj));
    ++i;
    return true;
}

// --- offsets of any curve -------------------------------------------------------------------

void Equid(MbCurve2D* curve, double d1, double d2, int side, bool rounded, bool simple,
           PArray<MbCurve2D>& res1, PArray<MbCurve2D>& res2) {
    if (!curve) return;
    auto single = [&](const MbCurve2D& c) {
        if (side == 0 || side == 2)
            if (MbCurve2D* o = c.Offset(d1)) res1.Add(o);
        if (side == 1 || side == 2)
            if (MbCurve2D* o = c.Offset(-d2)) res2.Add(o);
    };
    switch (curve->IsA()) {
    case ct_Line:
    case ct_Circle:
    case ct_LineSeg:
    // These have no corners, so neither the rounded nor the simple flag matters.
    case ct_Arc: single(*curve); return;
    case ct_Polyline:
    case ct_Bezier:
    case ct_Nurbs: {
        MatPtr<MbContour> contour;
        if (curve->IsA() == ct_Polyline)
            contour.reset(static_cast<MbPolyline*>(curve)->CreateContour());
        else if (curve->IsA() == ct_Bezier)
            contour.reset(static_cast<MbBezier*>(curve)->CreateContour());
        else
            contour.reset(static_cast<MbNurbs*>(curve)->CreateContour());
        if (contour) {
            // This is the contour's own Offset, which puts arcs into the corners whatever rounded
            // says.
            if (simple)
                single(*contour);
            else
                contour->Equid(d1, d2, side, rounded, res1, res2);
        }
        return;
    }
    case ct_Contour:
        if (simple)
            single(*curve);
        else
            static_cast<MbContour*>(curve)->Equid(d1, d2, side, rounded, res1, res2);
        return;
    default:
        if (simple) {
            single(*curve);
        } else {
            // A contour of one segment, so that loops in the offset are cut and dropped by the
            // same steps. It gets a duplicate, which leaves the caller's curve alone.
            MbContour holder;
            holder.AddSegmentOrDeleteCurve(curve->Duplicate());
            holder.Equid(d1, d2, side, rounded, res1, res2);
        }
        return;
    }
}
