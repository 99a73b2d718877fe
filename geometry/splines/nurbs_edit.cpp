// Editing of NURBS curves: control-point edits, affine maps, moving the
// start of a closed curve, cutting and trimming, the Bezier form, joining,
// the split at corners into a contour, fitting the control points to the
// curve, the conversion of a circular conic into an arc, and the queries
// IsDegenerate, IsSame, OffsetCuspPoint and ConvexHull.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/curves/arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"

using nurbs_detail::kEps52;

// --- point edits -------------------------------------------------------------------

void MbNurbs::AddPoint(int index, const MbCartPoint& p, double weight) {
    // An index at or past the end appends and a negative one goes to the front: with 4 points,
    // index 9 adds a fifth and index -2 becomes 0.
    const int n = int(points.Count());
    if (index >= n) {
        points.Add(p);
        weights.Add(weight);
    } else {
        const uint32_t at = uint32_t(std::max(index, 0));
        points.InsertAt(at, p);
        if (at <= weights.Count()) weights.InsertAt(at, weight);
    }
    // A different number of points cannot keep a special form such as ncf_Circle, so the curve
    // becomes a free one before it is rebuilt.
    form = ncf_Free;
    Rebuild();
}

void MbNurbs::AddPoint(const MbCartPoint& p) { AddPoint(int(points.Count()), p, 1.0); }

void MbNurbs::InsertPoint(int index, const MbCartPoint& p) { AddPoint(index, p, 1.0); }

void MbNurbs::RemovePoint(int index) {
    if (index < 0 || index >= int(points.Count())) return;
    points.RemoveAt(uint32_t(index));
    if (uint32_t(index) < weights.Count()) weights.RemoveAt(uint32_t(index));
    form = ncf_Free;
    Rebuild();
}

// Only the position changes. Weights, knots and form stay as they are, so this calls Refresh where
// adding or removing a point calls Rebuild.
void MbNurbs::ChangePoint(int index, const MbCartPoint& p) {
    if (index < 0 || index >= int(points.Count())) return;
    points[uint32_t(index)] = p;
    Refresh();
}

void MbNurbs::SetClosed(bool c) {
    // degree holds the order k, one more than the polynomial degree (4 for a cubic). Fewer points
    // than that, or a special form, leaves the curve as it was.
    if (c == closed || form != ncf_Free || int(points.Count()) < degree) return;
    closed = c;
    Rebuild();
}

// --- maps ----------------------------------------------------------------------------

void MbNurbs::Transform(const MbMatrix& m) {
    // An affine map of the control points maps the curve itself, so weights and knots need no
    // change.
    for (MbCartPoint& p : points) p.Transform(m);
    Refresh();
}

bool MbNurbs::Scale(double sx, double sy, double&) {
    for (MbCartPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    Refresh();
    return false;
}

void MbNurbs::Move(const MbVector& v) {
    for (MbCartPoint& p : points) p += v;
    const double e = Math::LengthEps;
    // A shift moves the box along with the points. A box whose maximum lies below its minimum by
    // more than the tolerance is an empty one and is left alone.
    if (rect.xmax + e >= rect.xmin - e && rect.ymax + e >= rect.ymin - e) {
        rect.xmin += v.x;
        rect.xmax += v.x;
        rect.ymin += v.y;
        rect.ymax += v.y;
    }
    // The cached span coefficients were built from the old point positions. Kept, they would make
    // the next evaluation answer for the curve before the move.
    cachedSpan = kNoSpan;
    evalParam = kNoEvalParam;
}

// --- restructuring ----------------------------------------------------------------------

void MbNurbs::CyclicShift(int count) {
    const int n = int(points.Count()), k = degree;
    // A closed curve has n + 2k - 1 knots, its range running from knots[k - 1] to knots[n + k -
    // 1]: for n = 5 and k = 4 these are 12 knots with the range from index 3 to 8.
    if (!closed || count <= 0 || count >= n || k < 2 || int(knots.Count()) != n + 2 * k - 1) return;
    SArray<double> intervals(uint32_t(n), 4);
    for (int i = k - 1; i <= n + k - 2; ++i) intervals.Add(knots[uint32_t(i + 1)] - knots[uint32_t(i)]);
    // Knot intervals, points and weights turn together, so each control point keeps its own knots
    // and the shape stays. With k = 4 and count = 2 the new start is the old knots[5], which now
    // gets the value 0.
    std::rotate(intervals.begin(), intervals.begin() + count, intervals.end());
    std::rotate(points.begin(), points.begin() + count, points.end());
    std::rotate(weights.begin(), weights.begin() + count, weights.end());
    knots[uint32_t(k - 1)] = 0.0;
    for (int i = k; i <= n + k - 1; ++i)
        knots[uint32_t(i)] = knots[uint32_t(i - 1)] + intervals[uint32_t(i - k)];
    const int q = knotUpper - k + 1;
    // The k - 1 knots beyond each end repeat the intervals from the other end of the range. j must
    // ascend: with n < k - 1 the later rounds read knots that earlier rounds have set.
    for (int j = 1; j <= k - 1; ++j) {
        knots[uint32_t(k - 1 - j)] = knots[uint32_t(k - 1)] - (knots[uint32_t(q)] - knots[uint32_t(q - j)]);
        knots[uint32_t(q + j)] = knots[uint32_t(k - 1 + j)] - knots[uint32_t(k - 1)] + knots[uint32_t(q)];
    }
    FillClosingIntervals();
    SyncRange();
    Refresh();
}

void MbNurbs::CyclicShift(double t) {
    if (!closed || degree < 2) return;
    const double period = tMax - tMin;
    // The knot insertion of a closed curve places its new control points by
    // index: done on a copy and checked, so that a start in the last spans,
    // where the placement wraps, cannot change the shape.
    MbNurbs shifted(*this);
    const int s = shifted.Interv(t);
    double u = t;
    shifted.InsertKnots(u, 1, Math::paramEpsilon);
    // u is now knot s + 1 and the start of the range is knot k - 1, so the shift is (s + 1) - (k -
    // 1). With k = 4 and s = 5 that is 3, which brings knot 6 to the start.
    shifted.CyclicShift(s - degree + 2);
    bool same = shifted.closed && shifted.points.Count() >= points.Count();
    // Nine parameters over the period are compared. The shifted curve starts at u, so the old
    // parameter a is a - u past its start. The tolerance grows with the coordinates but never
    // falls below LengthEps.
    for (int i = 0; same && i <= 8; ++i) {
        double a = tMin + period * i / 8.0, b = a - u + shifted.tMin;
        MbCartPoint p, q;
        PointOn(a, p);
        shifted.PointOn(b, q);
        same = p.DistanceToPoint(q) <= Math::LengthEps * std::max(1.0, std::fabs(p.x) + std::fabs(p.y));
    }
    if (!same) {
        // Rebuilt as the piece from t once round the curve (cut from two
        // turns of it, so the old seam keeps its own knots), closed again.
        MbNurbs open(*this);
        if (!open.UnClamped(false)) return;
        FoldParameter(u, open.tMin, open.tMax, period);
        // A start this close to the seam would leave an empty piece to cut, so the opened copy is
        // used whole.
        if (u - open.tMin <= Math::paramEpsilon || open.tMax - u <= Math::paramEpsilon) {
            shifted.Init(open);
        } else {
            MbNurbs twice;
            if (!TwoTurns(twice) || !twice.NurbsPlus(shifted, u, u + period)) return;
        }
        if (!shifted.UnClamped(true)) return;
        shifted.SetLimitParam(0.0, period);
    }
    // Only here is this curve changed; the returns above leave it as it was.
    Init(shifted);
    Refresh();
}

bool MbNurbs::Break(MbNurbs& result, double t1, double t2) const { return Nurbs(result, t1, t2, 1, false); }

MbCurve2D* MbNurbs::Trimmed(double t1, double t2, int sense) const {
    auto piece = std::make_unique<MbNurbs>();
    // On failure the unique_ptr frees the piece and the caller gets nullptr; otherwise the caller
    // owns the result.
    if (!Nurbs(*piece, t1, t2, sense, false)) return nullptr;
    return piece.release();
}

// Removes the part between t1 and t2. Returns 0 when nothing was cut, 1 when a usable curve is
// left here, and 2 when the whole range was to go (the curve is then untouched) or what is left
// here is degenerate. The caller owns part2.
int MbNurbs::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    CorrectParameter(t1);
    CorrectParameter(t2);
    const double eps = Math::paramEpsilon;
    // Written as a negation so that a NaN parameter also ends here.
    if (!(std::fabs(t1 - t2) >= eps)) return 0;
    MbNurbs piece;
    const auto take = [this](MbNurbs& p) {
        Init(p.degree, p.closed, p.points, p.weights, p.knots, ncf_Free);
    };
    if (closed) {
        // What remains of a closed curve runs from t2 across the seam to t1, so the order of the
        // parameters chooses the part and they are not swapped.
        if (!Break(piece, t2, t1)) return 0;
        take(piece);
    } else {
        if (t1 > t2) std::swap(t1, t2);
        const bool atStart = std::fabs(t1 - tMin) < eps, atEnd = std::fabs(t2 - tMax) < eps;
        if (atStart && atEnd) return 2;
        if (atStart) {
            if (!Break(piece, t2, tMax)) return 0;
            take(piece);
        } else if (atEnd) {
            if (!Break(piece, tMin, t1)) return 0;
            take(piece);
        } else {
            MbNurbs head, rest;
            // Both pieces are cut before this curve is overwritten by the head, since both cuts
            // read it.
            if (!Break(head, tMin, t1) || !Break(rest, t2, tMax)) return 0;
            auto second = std::make_unique<MbNurbs>();
            second->Init(rest.degree, false, rest.points, rest.weights, rest.knots, ncf_Free);
            take(head);
            part2 = second.release();
        }
    }
    return IsDegenerate() ? 2 : 1;
}

// The counterpart of DeletePart: keeps the part from t1 to t2, and part2 is always null. An empty
// part gives 2 and the whole range of an open curve gives 0, both without a change.
int MbNurbs::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    CorrectParameter(t1);
    CorrectParameter(t2);
    const double eps = Math::paramEpsilon;
    if (!(std::fabs(t1 - t2) >= eps)) return 2;
    if (!closed) {
        if (t1 > t2) std::swap(t1, t2);
        if (std::fabs(t1 - tMin) < eps && std::fabs(t2 - tMax) < eps) return 0;
    }
    MbNurbs piece;
    if (!Break(piece, t1, t2)) return 0;
    Init(piece.degree, false, piece.points, piece.weights, piece.knots, ncf_Free);
    return IsDegenerate() ? 2 : 1;
}

void MbNurbs::Bezier(MbNurbs& result) const {
    const int k = degree;
    if (&result == this || k < 2) return;
    result.Init(*this);
    const bool unwrap = closed && form == ncf_Free;
    // With its first k - 1 points repeated at the end, the curve needs no index wrap: for n = 5
    // and k = 4, 8 points and 12 knots fit the open rule of knots = points + order.
    if (unwrap)
        for (int i = 0; i < k - 1 && i < int(points.Count()); ++i) {
            result.points.Add(points[uint32_t(i)]);
            result.weights.Add(weights[uint32_t(i)]);
        }
    // The unwrapped copy is an open (unclamped) curve while knots go in.
    result.closed = false;
    result.SyncUppers();
    // The loop reads the knots of this curve while only result grows, so the indices stay valid.
    // At multiplicity k - 1 the curve passes through a control point, which parts it into Bezier
    // pieces.
    for (int i = k - 1; i <= knotUpper - k + 1; ++i) {
        if (KnotMultiplicity(i) < k - 1) {
            double u = knots[uint32_t(i)];
            result.InsertKnots(u, k - 1, kEps52);
        }
    }
    result.closed = closed;
    if (unwrap) {
        // Drops the knots and points that lie outside the range. For k = 4 and a simple start
        // knot, three knots precede its three copies: two go, and the third is set to the start
        // value below, giving four.
        const int cut = k - 2;
        for (int c = 0; c < cut; ++c) {
            result.knots.RemoveAt(0);
            result.knots.RemoveAt(result.knots.Count() - 1);
            result.points.RemoveAt(0);
            result.points.RemoveAt(result.points.Count() - 1);
            result.weights.RemoveAt(0);
            result.weights.RemoveAt(result.weights.Count() - 1);
        }
        if (result.knots.Count() >= 2) {
            result.knots[0] = result.knots[1];
            result.knots[result.knots.Count() - 1] = result.knots[result.knots.Count() - 2];
        }
    }
    result.SyncUppers();
    result.SyncRange();
    result.Refresh();
}

bool MbNurbs::Concatenate(MbNurbs& other) {
    if (other.IsDegenerate() || closed || other.closed || points.Count() == 0 || &other == this) return false;
    const MbCartPoint& a = points[points.Count() - 1];
    const MbCartPoint& b = other.points[0];
    // Only the end of this curve against the start of the other is tried, each coordinate on its
    // own. NaN fails the test.
    if (!(std::fabs(a.x - b.x) <= Math::LengthEps) || !(std::fabs(a.y - b.y) <= Math::LengthEps))
        return false;
    // AddCurve works on a copy, so other stays unchanged; its success is read from the grown point
    // count.
    MbNurbs copy(other);
    const int before = int(points.Count());
    AddCurve(copy, true);
    return int(points.Count()) > before;
}

// Moves the control points until the curve passes through their original positions. Each target
// keeps the parameter and tangent found at the start, and each round adds the remaining miss
// across that tangent to its control point. The points stay moved even when the answer is false.
bool MbNurbs::ThroughPoints() {
    const int n = int(points.Count());
    if (n < 3) return false;
    const SArray<MbCartPoint> targets(points);
    const double avg = GetMetricLength() / n;
    SArray<double> params(uint32_t(n), 4);
    SArray<MbVector> tangents(uint32_t(n), 4);
    for (int i = 0; i < n; ++i) {
        double t = PointProjection(targets[uint32_t(i)]);
        // The end points of an open curve belong to the ends of the range, whatever the projection
        // finds.
        if (!closed && i == 0) t = tMin;
        if (!closed && i == n - 1) t = tMax;
        MbVector d;
        FirstDer(t, d);
        const double len = d.Length();
        // A zero tangent takes nothing away below, so the whole miss is then corrected.
        tangents.Add(len > 0.0 ? d / len : MbVector());
        params.Add(t);
    }
    const int limit = n * Math::NewtonLimit / 2;
    SArray<MbVector> moves(uint32_t(n), 4);
    for (int r = 0;; ++r) {
        moves.ReallocItems(moves.Capacity(), true);
        double dev = 0.0;
        for (int i = 0; i < n; ++i) {
            double t = params[uint32_t(i)];
            MbCartPoint p;
            PointOn(t, p);
            const MbVector D = targets[uint32_t(i)] - p;
            const MbVector& T = tangents[uint32_t(i)];
            const MbVector normal = D - T * (D.x * T.x + D.y * T.y);
            dev = std::max(dev, normal.Length());
            moves.Add(normal);
        }
        // Applied only after all misses are measured, so that every point of a round is judged
        // against the same curve.
        for (int i = 0; i < n; ++i) points[uint32_t(i)] += moves[uint32_t(i)];
        Refresh();
        if (dev < avg * Math::NewtonEps) return true;
        if (r >= limit) return dev < avg * Math::NewtonReg;
    }
}

// The reverse of ThroughPoints: the control points are pulled onto the curve. They are collected
// in moved first, because each projection has to see the unchanged curve.
bool MbNurbs::PointsThrough() {
    const int n = int(points.Count());
    if (n < 3) return false;
    SArray<MbCartPoint> moved(uint32_t(n), 4);
    for (int i = 0; i < n; ++i) {
        double t = PointProjection(points[uint32_t(i)]);
        if (!closed && i == 0) t = tMin;
        if (!closed && i == n - 1) t = tMax;
        MbCartPoint p;
        PointOn(t, p);
        moved.Add(p);
    }
    points = moved;
    Refresh();
    return true;
}

MbArc* MbNurbs::ConvertToConic() const {
    if (closed || degree != 3 || points.Count() != 3 || form != ncf_Circle) return nullptr;
    const MbVector a = points[0] - points[1], b = points[2] - points[1];
    if (!(std::fabs(a.x * a.x + a.y * a.y - (b.x * b.x + b.y * b.y)) < Math::LengthEps)) return nullptr;
    const double cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
    // phi is the angle between the two legs at the middle point; a circular arc needs the middle
    // weight sin(phi / 2). For (1, 0), (1, 1), (0, 1) phi is 90 degrees and the weight about
    // 0.7071.
    const double phi = cross == 0.0 && dot == 0.0 ? 0.0 : std::fabs(std::atan2(cross, dot));
    if (!(std::fabs(std::fabs(weights[1]) - std::sin(phi / 2.0)) < 1.1920929e-7)) return nullptr;
    double ts = tMin, te = tMax;
    MbCartPoint S, E;
    MbVector TS, TE;
    PointOn(ts, S);
    PointOn(te, E);
    FirstDer(ts, TS);
    FirstDer(te, TE);
    // The normals at both ends of an arc meet at its centre. Without a single intersection there
    // is no arc to return.
    MbLine l1(S, MbVector(-TS.y, TS.x)), l2(E, MbVector(-TE.y, TE.x));
    MbCartPoint c;
    if (IntersectLineLine(l1, l2, c) != 1) return nullptr;
    double t = tMin;
    const int sense = Curvature(t) > 0.0 ? 1 : -1;
    return new MbArc(c, S.DistanceToPoint(c), S, E, sense);
}

// --- queries -----------------------------------------------------------------------------

bool MbNurbs::IsDegenerate() const {
    // Without its order and knots (a damaged record read back empty) the
    // curve has no shape to evaluate.
    if (degree < 2 || knotUpper < 0 || int(knots.Count()) != knotUpper + 1) return true;
    const int n = int(points.Count());
    if (closed ? n < 3 : n < degree) return true;
    if (n < 2) return tMax < Math::paramEpsilon;
    // One step of LengthEps or more in x or y between neighbours is enough to give the curve a
    // shape.
    for (int i = 1; i < n; ++i) {
        const MbCartPoint& p = points[uint32_t(i - 1)];
        const MbCartPoint& q = points[uint32_t(i)];
        if (std::fabs(p.x - q.x) >= Math::LengthEps || std::fabs(p.y - q.y) >= Math::LengthEps) return false;
    }
    return true;
}

bool MbNurbs::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Nurbs) return false;
    const auto& o = static_cast<const MbNurbs&>(other);
    // Equal counts are settled first, since the loops below index both curves by the same i.
    // Points are compared by position in the array, so the same shape with another start or other
    // knots is not the same.
    if (o.points.Count() != points.Count() || o.closed != closed || o.degree != degree ||
        o.knotUpper != knotUpper || o.form != form || o.knots.Count() != knots.Count() ||
        o.weights.Count() != weights.Count())
        return false;
    const double e = Math::LengthEps;
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (!(std::fabs(points[i].x - o.points[i].x) < e) || !(std::fabs(points[i].y - o.points[i].y) < e))
            return false;
    for (uint32_t i = 0; i < weights.Count(); ++i)
        if (!(std::fabs(weights[i] - o.weights[i]) <= e)) return false;
    for (uint32_t i = 0; i < knots.Count(); ++i)
        if (!(std::fabs(knots[i] - o.knots[i]) <= e)) return false;
    return true;
}

void MbNurbs::OffsetCuspPoint(SArray<double>& params, double d) const {
    if (std::fabs(d) < kEps52 || !std::isfinite(d)) return; // no offset at an infinite distance
    // Where the curvature jumps at a knot, 1 - k d may change sign there
    // without a root on either side: the knot itself is a cusp. The knots
    // inside the range count, and a closed curve's seam, named by tMin.
    const double eps = Math::paramEpsilon;
    // The speed of the offset curve relative to this one; it changes sign at a cusp. Curvature
    // takes its parameter by reference, hence the copy.
    auto stretch = [&](double t) {
        double u = t;
        return 1.0 - Curvature(u) * d;
    };
    {
        UniqueParams unique(params);
        auto knotCusp = [&](double u, double before, double after) {
            // With d = 2 and a curvature going from 0.25 to 1, the factor goes from 0.5 to -1, so
            // the knot is a cusp.
            if (stretch(before) * stretch(after) < 0.0) unique.Add(u);
        };
        if (closed) knotCusp(tMin, tMax - eps, tMin + eps);
        double last = tMin;
        for (double u : knots) {
            // Passing over knots not above the last one taken tests a repeated knot once.
            if (!(u > last && u < tMax)) continue;
            knotCusp(u, u - eps, u + eps);
            last = u;
        }
    }
    MbCurve2D::OffsetCuspPoint(params, d);
}

void MbNurbs::ConvexHull(int i, MbCartPoint* hull) const {
    const int n = int(points.Count());
    // Piece i takes the four points from 3i + 1 on, the last two wrapping round: with n = 6 and i
    // = 1 they are 4, 5, 0 and 1. A refused index leaves hull unset.
    if (!hull || n == 0 || i < 0 || 3 * i + 2 >= n) return;
    hull[0] = points[uint32_t(3 * i + 1)];
    hull[1] = points[uint32_t(3 * i + 2)];
    hull[2] = points[uint32_t((3 * i + 3) % n)];
    hull[3] = points[uint32_t((3 * i + 4) % n)];
    const auto cross = [](const MbVector& a, const MbVector& b) { return a.x * b.y - a.y * b.x; };
    MbVector e1 = hull[1] - hull[0], e2 = hull[2] - hull[0], e3 = hull[3] - hull[0];
    // Points 1 and 2 on opposite sides of the line from 0 to 3 make that line a diagonal, and the
    // outline would cross itself. (0, 0), (1, 0), (0, 1), (1, 1) becomes (0, 0), (1, 0), (1, 1),
    // (0, 1).
    if (cross(e3, e2) * cross(e3, e1) < 0.0) {
        std::swap(hull[2], hull[3]);
        e2 = hull[2] - hull[0];
    }
    // Exchanging the two neighbours of point 0 reverses the outline, which makes it
    // counter-clockwise.
    if (cross(e1, e2) < 0.0) std::swap(hull[1], hull[3]);
}
