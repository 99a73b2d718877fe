#include "geometry/contours/side_changes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/line.h"
#include "geometry/curves/mb_homogeneous.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/poly_curve.h"

namespace {

// The rational Bezier poles of a piece of a curve of order up to
// kSideMaxOrder (a curve of a higher order is not audited), and the largest
// coordinate of the curve's poles: halving the poles keeps their rounding,
// so a piece near the origin of a curve whose poles lie far out carries the
// rounding of those.
constexpr size_t kSideMaxOrder = 16;
struct SidePoles {
    std::array<MbHomogeneous, kSideMaxOrder> p;
    size_t n = 0;
    double curveSize = 0.0;
};

// The band about a line within which the computed sign of a curve's
// distance to it is rounding, as a share of the largest coordinate of the
// points and poles involved: a point of a curve of order k evaluated by de
// Boor's or de Casteljau's triangle carries a rounding of about k units of
// the last place of its coordinates, the difference to the line's point and
// the product with its direction a few more, and each halving of the poles
// one more (at most 64 halvings deep). 256 units cover all of it for the
// orders met in practice; a change of side beyond it is a crossing, however
// far within the contact tolerance it stays.
constexpr double kSideRounding = 256.0 * std::numeric_limits<double>::epsilon();
// The halvings of poles one audit may take, and the pieces it may bound
// for a record, 4096 and 16 a span: past them the pieces are taken as they
// are, no record holds a change and no crossing is added.
constexpr int kSideBudget = 4096;
constexpr int kSideBudgetPerSpan = 16;
// The span visits one audit may take (straight pieces times spans): a pair
// of more is left as the searches gave it.
constexpr size_t kSideVisits = size_t(1) << 17;

MbCartPoint CartOf(const MbHomogeneous& h) { return MbCartPoint(h.x / h.w, h.y / h.w); }

// The poles of a rational Bezier piece cut at the share f of its parameter
// range, by de Casteljau's triangle: of the part before the cut (left) and
// after it (right).
void SplitPoles(const SidePoles& poles, double f, SidePoles* left, SidePoles* right) {
    std::array<MbHomogeneous, kSideMaxOrder> w = poles.p;
    const size_t n = poles.n;
    if (left) {
        left->n = n;
        left->curveSize = poles.curveSize;
    }
    if (right) {
        right->n = n;
        right->curveSize = poles.curveSize;
    }
    for (size_t i = 0; i < n; ++i) {
        if (left) left->p[i] = w[0];
        if (right) right->p[n - 1 - i] = w[n - 1 - i];
        for (size_t j = 0; j + 1 < n - i; ++j) w[j] = w[j] * (1.0 - f) + w[j + 1] * f;
    }
}

// The poles of the part [f, g] of a rational Bezier piece (shares of its
// parameter range, 0 <= f < g <= 1).
SidePoles SubPoles(const SidePoles& p, double f, double g) {
    SidePoles head = p, piece;
    if (g < 1.0) SplitPoles(p, g, &head, nullptr);
    if (!(f > 0.0)) return head;
    SplitPoles(head, f / g, nullptr, &piece);
    return piece;
}

// A span of a curve between neighbouring cuts with the rational Bezier
// poles that hold it.
struct SideSpan {
    double s, e;
    SidePoles poles;
};

// The spans of an open NURBS curve of clamped knots, all at once, by
// raising each inner knot to the order less one (knot insertion on the
// homogeneous points); false for any other, or where a weight is not
// positive, or an inner knot breaks the curve.
bool ClampedSpans(const MbNurbs& c, std::vector<SideSpan>& spans) {
    const int k = c.GetDegree(), p = k - 1;
    const SArray<MbCartPoint>& pts = c.GetPoints();
    const SArray<double>& w = c.GetWeights();
    const SArray<double>& u = c.GetKnots();
    const int n = int(pts.Count()), m = n + p;
    if (c.IsClosed() || k < 2 || size_t(k) > kSideMaxOrder || n < k || int(w.Count()) != n ||
        int(u.Count()) != n + k)
        return false;
    for (const double x : w)
        if (!(x > 0.0) || !std::isfinite(x)) return false;
    for (int i = 1; i < k; ++i)
        if (u[uint32_t(i)] != u[0] || u[uint32_t(m - i)] != u[uint32_t(m)]) return false;
    if (u[uint32_t(p)] != c.GetTMin() || u[uint32_t(m - p)] != c.GetTMax()) return false;
    auto pole = [&](int i) {
        MbHomogeneous h;
        h.Set(pts[uint32_t(i)], w[uint32_t(i)]);
        return h;
    };
    SidePoles cur, next;
    cur.n = next.n = size_t(k);
    for (int i = 0; i <= p; ++i) cur.p[size_t(i)] = pole(i);
    std::array<double, kSideMaxOrder> alphas{};
    int a = p, b = p + 1;
    while (b < m) {
        const int i = b;
        while (b < m && u[uint32_t(b + 1)] == u[uint32_t(b)]) ++b;
        const int mult = b - i + 1;
        if (b < m && mult > p) return false;
        if (mult < p) {
            const double numer = u[uint32_t(b)] - u[uint32_t(a)];
            for (int j = p; j > mult; --j)
                alphas[size_t(j - mult - 1)] = numer / (u[uint32_t(a + j)] - u[uint32_t(a)]);
            const int r = p - mult;
            for (int j = 1; j <= r; ++j) {
                const int save = r - j, s = mult + j;
                for (int q = p; q >= s; --q) {
                    const double alpha = alphas[size_t(q - s)];
                    cur.p[size_t(q)] = cur.p[size_t(q)] * alpha + cur.p[size_t(q - 1)] * (1.0 - alpha);
                }
                if (b < m) next.p[size_t(save)] = cur.p[size_t(p)];
            }
        }
        spans.push_back({u[uint32_t(a)], u[uint32_t(b)], cur});
        if (b < m) {
            for (int q = p - mult; q <= p; ++q) next.p[size_t(q)] = pole(b - p + q);
            cur = next;
            a = b;
            ++b;
        }
    }
    return !spans.empty();
}

// The spans of a NURBS curve, or of a Bezier curve or polyline by its NURBS
// form of the same parameter; false where a weight is not positive (the
// curve leaves the hull of its poles) or the curve has no such form.
bool SpansOf(const MbCurve2D& c, std::vector<SideSpan>& spans) {
    MbNurbs form;
    const MbNurbs* nurbs = nullptr;
    switch (c.IsA()) {
    case ct_Nurbs: nurbs = &static_cast<const MbNurbs&>(c); break;
    case ct_Bezier:
    case ct_Polyline:
        if (!c.Nurbs(form, false) || form.GetTMin() != c.GetTMin() || form.GetTMax() != c.GetTMax())
            return false;
        nurbs = &form;
        break;
    default: return false;
    }
    if (ClampedSpans(*nurbs, spans)) return true;
    spans.clear();
    const std::unique_ptr<PieceHulls> hulls = MakePieceHulls(*nurbs);
    if (!hulls) return false;
    std::vector<MbHomogeneous> poles;
    std::vector<double> at{nurbs->GetTMin()};
    at.insert(at.end(), hulls->Cuts().begin(), hulls->Cuts().end());
    at.push_back(nurbs->GetTMax());
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        if (!(at[i + 1] > at[i])) continue;
        SideSpan span{at[i], at[i + 1], {}};
        if (!hulls->Poles(span.s, span.e, poles) || poles.size() < 2 || poles.size() > kSideMaxOrder)
            return false;
        std::copy(poles.begin(), poles.end(), span.poles.p.begin());
        span.poles.n = poles.size();
        spans.push_back(span);
    }
    return !spans.empty();
}

// A straight piece of a curve: the line through a along the unit u, the
// stretch [lo, hi] of it that the piece covers (distances along u from a;
// infinite for a line), the curve's parameters [tmin, tmax] of the piece and
// the parameter tA + rate * s at the distance s, exact where linear (else
// the start of a search for the foot). Where the piece meets its neighbour
// of the same curve at an end, joinLo (at its start) or joinHi (at its end)
// is the distance along u of that end: a change of side beyond it lies on
// the line beyond the piece, beside the neighbour, which has its own.
struct StraightPiece {
    MbCartPoint a;
    MbVector u;
    double lo, hi;
    double tmin, tmax;
    double tA, rate;
    bool linear;
    double joinLo = -std::numeric_limits<double>::infinity();
    double joinHi = std::numeric_limits<double>::infinity();
};

// The piece from a at the parameter t0 to b at t1, the parameter linear
// between them or not; false where the ends coincide.
bool AddSegmentPiece(const MbCartPoint& a, const MbCartPoint& b, double t0, double t1, bool linear,
                     std::vector<StraightPiece>& out) {
    const MbVector ab = b - a;
    const double len = ab.Length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    out.push_back({a, ab / len, 0.0, len, std::min(t0, t1), std::max(t0, t1), t0, (t1 - t0) / len, linear});
    return true;
}

// The order of a polyline, a Bezier or a NURBS curve (of its NURBS form);
// 0 for any other curve.
int SplineOrder(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Polyline: return 2;
    case ct_Bezier: return 4;
    case ct_Nurbs: return static_cast<const MbNurbs&>(c).GetDegree();
    default: return 0;
    }
}

// Whether a curve is straight, or made of straight pieces: a line, a
// segment of either kind, a polyline, a NURBS of order 2, or a NURBS or
// Bezier curve whose control points all lie on one line (within rounding
// of the line through the first and the farthest from it).
bool Straight(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Line:
    case ct_LineSeg:
    case ct_LineSegment: return true;
    default: break;
    }
    const int order = SplineOrder(c);
    if (order == 2) return true;
    if (order == 0) return false;
    const SArray<MbCartPoint>& pts = static_cast<const MbPolyCurve&>(c).GetPoints();
    if (pts.Count() < 2) return false;
    MbCartPoint far = pts[0];
    double size = 0.0;
    for (const MbCartPoint& p : pts) {
        if (p.DistanceToPoint(pts[0]) > far.DistanceToPoint(pts[0])) far = p;
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
    }
    const MbVector d = far - pts[0];
    const double len = d.Length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    for (const MbCartPoint& p : pts)
        if (!(std::fabs((p - pts[0]).Cross(d)) <= kSideRounding * size * len)) return false;
    return true;
}

// The straight pieces of a straight curve (above): the line, the segment,
// the spans of the others; false for any other curve.
bool StraightPieces(const MbCurve2D& c, std::vector<StraightPiece>& out) {
    if (!Straight(c)) return false;
    switch (c.IsA()) {
    case ct_Line: {
        const MbLine& line = static_cast<const MbLine&>(c);
        const MbVector d(line.direction.x, line.direction.y);
        const double len = d.Length();
        if (!(len > 0.0) || !std::isfinite(len)) return false;
        constexpr double inf = std::numeric_limits<double>::infinity();
        out.push_back({line.origin, d / len, -inf, inf, -inf, inf, 0.0, 1.0 / len, true});
        return true;
    }
    case ct_LineSeg:
    case ct_LineSegment: {
        const double t0 = c.GetTMin(), t1 = c.GetTMax();
        return AddSegmentPiece(PointAt(c, t0), PointAt(c, t1), t0, t1, true, out);
    }
    default: break;
    }
    std::vector<SideSpan> spans;
    if (!SpansOf(c, spans)) return false;
    bool linear = SplineOrder(c) == 2;
    if (c.IsA() == ct_Nurbs) {
        const SArray<double>& w = static_cast<const MbNurbs&>(c).GetWeights();
        linear = linear && std::all_of(w.begin(), w.end(), [&](double x) { return x == w[0]; });
    }
    const size_t before = out.size();
    std::vector<MbCartPoint> ends;
    for (const SideSpan& span : spans) {
        const MbCartPoint a = CartOf(span.poles.p[0]), b = CartOf(span.poles.p[span.poles.n - 1]);
        if (!AddSegmentPiece(a, b, span.s, span.e, linear, out)) continue;
        ends.push_back(b);
        StraightPiece& piece = out.back();
        // Inner poles of a higher order may reach beyond the ends.
        for (size_t j = 0; j < span.poles.n; ++j) {
            const double along = (CartOf(span.poles.p[j]) - a).Dot(piece.u);
            piece.lo = std::min(piece.lo, along);
            piece.hi = std::max(piece.hi, along);
        }
    }
    // Pieces meet where one ends at the point the next starts at (the last
    // and the first of a closed curve too).
    const size_t count = ends.size();
    for (size_t i = 0; i < count && (i + 1 < count || c.IsClosed()); ++i) {
        StraightPiece &p = out[before + i], &q = out[before + (i + 1) % count];
        if (&p == &q ||
            !(ends[i].DistanceToPoint(q.a) <= kSideRounding * std::max(std::fabs(q.a.x), std::fabs(q.a.y))))
            continue;
        p.joinHi = (ends[i] - p.a).Dot(p.u);
        q.joinLo = 0.0;
    }
    return out.size() > before;
}

// What the poles of a piece tell of the signed distance f of its curve to
// a straight piece: f lies within [lo, hi] (the distances of the poles,
// every weight positive), equals first and last at the ends, and its sign
// is rounding within band; the piece's points lie within [alongLo,
// alongHi] along the line and within extent of each other; changes counts
// the changes of sign of the poles' distances beyond the band, which bound
// the changes of side of f; where the distances run one way (monotone, to
// the band), so does f to the band (f - c has no more changes of sign than
// the distances less c).
struct SideRange {
    double lo, hi, first, last, band, alongLo, alongHi, extent;
    int changes;
    bool monotone, finite;
};

SideRange RangeOf(const SidePoles& poles, const StraightPiece& line) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    SideRange r{inf, -inf, 0.0, 0.0, 0.0, inf, -inf, 0.0, 0, false, true};
    double size = std::max({std::fabs(line.a.x), std::fabs(line.a.y), poles.curveSize});
    double xmin = inf, xmax = -inf, ymin = inf, ymax = -inf;
    std::array<double, kSideMaxOrder> d{};
    for (size_t j = 0; j < poles.n; ++j) {
        if (!(poles.p[j].w > 0.0) || !std::isfinite(poles.p[j].w)) {
            r.finite = false;
            return r;
        }
        const MbCartPoint p = CartOf(poles.p[j]);
        const MbVector v = p - line.a;
        d[j] = v.Cross(line.u);
        const double along = v.Dot(line.u);
        r.lo = std::min(r.lo, d[j]);
        r.hi = std::max(r.hi, d[j]);
        r.alongLo = std::min(r.alongLo, along);
        r.alongHi = std::max(r.alongHi, along);
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    r.first = d[0];
    r.last = d[poles.n - 1];
    r.band = kSideRounding * size;
    r.extent = PlaneLength(xmax - xmin, ymax - ymin);
    r.finite = std::isfinite(r.lo) && std::isfinite(r.hi) && std::isfinite(r.extent) && std::isfinite(r.band);
    bool up = true, down = true;
    for (size_t j = 1; j < poles.n; ++j) {
        up = up && d[j] >= d[j - 1] - r.band;
        down = down && d[j] <= d[j - 1] + r.band;
    }
    r.monotone = up || down;
    int last = 0;
    for (size_t j = 0; j < poles.n; ++j) {
        const double x = d[j];
        const int sign = x > r.band ? 1 : x < -r.band ? -1 : 0;
        if (sign == 0) continue;
        r.changes += last != 0 && sign != last ? 1 : 0;
        last = sign;
    }
    return r;
}

// A parameter of the curve where its distance lies beyond the band on the
// side sign (+1 or -1), or where the pieces part that cannot be bounded
// (sign 0: no change of side is looked for across it); monotone where the
// distance runs one way from the mark before.
struct SideMark {
    double t;
    int sign;
    bool monotone = false;
};

class SideAudit {
public:
    SideAudit(const MbCurve2D& first, const MbCurve2D& second, bool firstStraight, double tol,
              SArray<MbCrossPoint>& result, uint32_t from)
        : first_(first), second_(second), straight_(firstStraight ? first : second),
          curve_(firstStraight ? second : first), straightFirst_(firstStraight), tol_(tol), result_(result),
          from_(from) {}

    bool Run(const std::vector<StraightPiece>& pieces, const std::vector<SideSpan>& spans) {
        spans_ = &spans;
        pieces_ = &pieces;
        budget_ = kSideBudget + kSideBudgetPerSpan * int(std::min(spans.size(), kSideVisits));
        for (uint32_t k = from_; k < result_.Count(); ++k) byCurve_.push_back(k);
        std::sort(byCurve_.begin(), byCurve_.end(),
                  [&](uint32_t x, uint32_t y) { return CurveT(result_[x]) < CurveT(result_[y]); });
        held_.assign(result_.Count() - from_, 0);
        amid_.assign(result_.Count() - from_, 0);
        for (size_t index = 0; index < pieces.size(); ++index) {
            line_ = &pieces[index];
            piece_ = index;
            std::vector<SideMark> marks;
            for (const SideSpan& span : spans) Scan(span.poles, span.s, span.e, false, 0, marks);
            // The runs of marks on one side (or of pieces without bound),
            // and each change of side between neighbouring runs.
            struct Run {
                int sign;
                double first, last;
                bool monotone;
            };
            std::vector<Run> runs;
            for (const SideMark& m : marks) {
                if (runs.empty() || runs.back().sign != m.sign)
                    runs.push_back({m.sign, m.t, m.t, m.monotone});
                runs.back().last = m.t;
            }
            // The records on this piece (by the straight curve's parameter)
            // that lie amid a run of one side, marks of it before and after
            // them with no change between: the curve stays on that side
            // beyond them.
            for (uint32_t k = from_; k < result_.Count() && k - from_ < amid_.size(); ++k) {
                const double s = StraightT(result_[k]), t = CurveT(result_[k]);
                if (result_[k].state != 0 || !(s >= line_->tmin && s <= line_->tmax)) continue;
                auto run = std::lower_bound(runs.begin(), runs.end(), t,
                                            [](const Run& x, double v) { return x.first < v; });
                if (run == runs.begin()) continue;
                --run;
                if (run->sign != 0 && t < run->last) amid_[k - from_] = 1;
            }
            const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax();
            // A closed curve's first and last runs of one side are one run
            // through its seam: the records that may hold the change at
            // either end of it lie anywhere along it, on both sides of the
            // seam (lo and hi taken on through it by a period).
            const size_t n = runs.size();
            const bool wraps =
                curve_.IsClosed() && n > 2 && runs.front().sign != 0 && runs.front().sign == runs.back().sign;
            const double period = tmax - tmin;
            for (size_t i = 0; i + 1 < n; ++i) {
                if (runs[i].sign == 0 || runs[i + 1].sign != -runs[i].sign) continue;
                int end = 0;
                const Join join = AtJoin(runs[i].last, runs[i + 1].first, runs[i].sign, end);
                if (join == Join::beyond) continue;
                const double lo = i > 0 ? runs[i - 1].last : wraps ? runs[n - 2].last - period : tmin;
                const double hi = i + 2 < n ? runs[i + 2].first : wraps ? runs[1].first + period : tmax;
                Change(runs[i].last, runs[i + 1].first, runs[i].sign, lo, hi, runs[i + 1].monotone, end);
            }
            if (curve_.IsClosed() && runs.size() > 1 && runs.front().sign != 0 &&
                runs.back().sign == -runs.front().sign)
                SeamChange(runs.back().last, runs.front().first, runs.back().sign, runs[runs.size() - 2].last,
                           runs[1].first);
        }
        // A change at a corner and a change of the neighbouring piece that
        // the same record holds are one passage of the curve past the
        // corner, told apart by rounding alone (the curve cuts the corner
        // within it, and which of the two lies within the rounding of the
        // corner depends on the coordinates each piece starts from): the
        // neighbour's change too holds it twice.
        // The changes inside pieces, by record and piece, looked up for each
        // change at a corner.
        std::vector<std::pair<uint32_t, size_t>> inside;
        for (const Pass& pass : passes_)
            if (pass.end == 0) inside.emplace_back(pass.k, pass.piece);
        std::sort(inside.begin(), inside.end());
        for (const Pass& at : passes_) {
            if (at.end == 0) continue;
            const StraightPiece& piece = pieces[at.piece];
            if (!std::isfinite(at.end > 0 ? piece.joinHi : piece.joinLo)) continue;
            const size_t next = (at.piece + (at.end > 0 ? 1 : pieces.size() - 1)) % pieces.size();
            const auto [lo, hi] = std::equal_range(inside.begin(), inside.end(), std::make_pair(at.k, next));
            held_[at.k - from_] += int(hi - lo);
        }
        // A record that one change of side holds is a crossing; one that two
        // hold (in and out again within the tolerance, of one piece or of two
        // that meet at it) a touch. A touch at an end of an open curve that
        // holds one stays a touch: the curve runs along the line to its end
        // within the tolerance, and which side it ends on is rounding.
        // A crossing that no change holds, where the curves' points lie
        // apart beyond rounding and neither is at an open end (an end
        // within the tolerance of the other curve is a crossing), is a
        // place where they only come within the tolerance (a search that
        // stalled where the curve leaves the line at the end of a stretch):
        // a touch, once every change was looked at within the budget. So is
        // a crossing the searches found whose changes go in and out again as
        // often (InAndOut), or that holds none and lies amid a run of one
        // side on its own piece: the curve leaves it on the side it came
        // from (a dip within the tolerance, or within rounding of the line).
        // Answers whether any such crossing became one.
        // A touch at a tangency at a point (the curves meet there to
        // rounding with parallel tangents and part beyond rounding on both
        // sides of it: at the record, or where the tangents run parallel
        // nearest it) stays a touch whatever the sides beyond it, where no
        // change it holds lies within 1e-5 of the size of it: the curve
        // crosses the line farther on, over a knot or a seam, within the
        // tolerance of it all the way from the touch.
        const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax();
        const double reach = 1e-5 * PairExtent(first_, second_);
        auto tangency = [&](uint32_t k) {
            const MbCrossPoint& r = result_[k];
            return r.state == 1 && r.curve1 && r.curve2 &&
                   (MeetsParallel(*r.curve1, *r.curve2, r.t1, r.t2, reach) || TangentNear(r, reach)) &&
                   NoChangeBeside(k, reach);
        };
        bool apart = false;
        for (size_t i = 0; i < held_.size(); ++i) {
            MbCrossPoint& r = result_[from_ + uint32_t(i)];
            const bool atEnd = !curve_.IsClosed() && (CurveT(r) == tmin || CurveT(r) == tmax);
            if (held_[i] % 2 == 1 && !(atEnd && r.state == 1) && !tangency(from_ + uint32_t(i))) {
                r.state = 0;
            } else if (held_[i] > 0 && from_ + i >= added_) {
                r.state = 1;
            } else if (held_[i] == 0 && r.state == 0 && !atEnd && !AtStraightEnd(r) && budget_ > 0 &&
                       Apart(r)) {
                r.state = 1;
                apart = true;
            } else if (r.state == 0 && from_ + i < added_ && !atEnd && !AtStraightEnd(r) && budget_ > 0 &&
                       (held_[i] == 0 ? amid_[i] != 0 : InAndOut(from_ + uint32_t(i)))) {
                r.state = 1;
                apart = true;
            }
        }
        return apart;
    }

private:
    // Whether the changes of side the record k holds, inside pieces, go in
    // and out again as often: the curve comes back to the side it came
    // from, within the tolerance of the record all the way (Holds).
    bool InAndOut(uint32_t k) const {
        int held = 0, turn = 0;
        for (const Pass& pass : passes_) {
            if (pass.k != k) continue;
            if (pass.end != 0 || pass.between.sign == 0) return false;
            ++held;
            turn += pass.between.sign;
        }
        return held > 0 && held == held_[k - from_] && turn == 0;
    }

    // Whether every change of side the record k holds lies farther than
    // reach along the curve from it (the last place beyond the rounding on
    // the side it comes from and the first on the other, found by halving
    // the poles to the tolerance): a crossing nearer is the touch's own,
    // and so is one across a closed curve's seam, whose place is not kept.
    bool NoChangeBeside(uint32_t k, double reach) {
        const double t = CurveT(result_[k]);
        const double speed = FirstDerAt(curve_, t).Length();
        const double h = speed > 0.0 ? reach / speed : 0.0;
        if (!(h > 0.0) || !std::isfinite(h)) return false;
        for (const Pass& pass : passes_) {
            if (pass.k != k) continue;
            if (pass.between.sign == 0 || budget_ <= 0) return false;
            line_ = &(*pieces_)[pass.piece];
            piece_ = pass.piece;
            double from = 0.0, to = 0.0;
            if (!NarrowChange(pass.between.a, pass.between.b, pass.between.sign, from, to)) return false;
            // A closed curve's change may lie across its seam from the record.
            const double period = curve_.IsClosed() ? curve_.GetTMax() - curve_.GetTMin() : 0.0;
            for (const double shift : {0.0, period, -period})
                if (to + shift > t - h && from + shift < t + h) return false;
        }
        return true;
    }

    // The change of side from sign at a to the other at b narrowed by the
    // curve's poles: from the last mark beyond the rounding on the side it
    // comes from to the first on the other. False where the budget ran out.
    bool NarrowChange(double a, double b, int sign, double& from, double& to) {
        std::vector<SideMark> marks;
        Pieces(a, b, [&](const SidePoles& poles, double s, double e) { Scan(poles, s, e, true, 0, marks); });
        from = a;
        to = b;
        for (const SideMark& m : marks) {
            if (m.sign == sign) from = std::max(from, m.t);
            if (m.sign == -sign && m.t > from) {
                to = m.t;
                break;
            }
        }
        return budget_ > 0;
    }

    double F(double t) const { return (PointAt(curve_, t) - line_->a).Cross(line_->u); }

    // The parameters a record has on the curve and on the straight one.
    double CurveT(const MbCrossPoint& r) const { return straightFirst_ ? r.t2 : r.t1; }
    double StraightT(const MbCrossPoint& r) const { return straightFirst_ ? r.t1 : r.t2; }
    bool AtStraightEnd(const MbCrossPoint& r) const {
        const double t = StraightT(r);
        return !straight_.IsClosed() && (t == straight_.GetTMin() || t == straight_.GetTMax());
    }

    // Whether the change of side between a and b (from the side sign) lies
    // on the line beyond the rounding past an end where the piece meets its
    // neighbour: the curve passes beside the neighbour there, not across
    // this piece.
    //
    // A change within that rounding of such an end lies where the curve
    // passes the corner itself, on the neighbour's line as much as on this
    // one: whether it crosses the curve of pieces there is told by the
    // neighbour's changes and the searches, not by this one alone (it holds
    // a record twice, which leaves its state).
    // end tells which: -1 the piece's start, 1 its end (0 inside).
    enum class Join { inside, at, beyond };
    Join AtJoin(double a, double b, int sign, int& end) const {
        end = 0;
        if (std::isinf(line_->joinLo) && std::isinf(line_->joinHi)) return Join::inside;
        // Every test below compares a distance from an end with the band,
        // never a place with an end moved by the band: the difference of two
        // places near each other is exact, while the end moved by the band
        // rounds, and a change just past the band would be neither beyond
        // it nor within it.
        // The poles' bounds settle a change well within the piece (most).
        bool within = true;
        Pieces(a, b, [&](const SidePoles& poles, double, double) {
            const SideRange r = RangeOf(poles, *line_);
            within = within && r.finite && r.alongLo - line_->joinLo >= r.band &&
                     line_->joinHi - r.alongHi >= r.band;
        });
        if (within) return Join::inside;
        const MbCartPoint p = PointAt(curve_, SignChange(a, b, sign));
        const double along = (p - line_->a).Dot(line_->u);
        const double band = kSideRounding * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(line_->a.x),
                                                      std::fabs(line_->a.y)});
        const double fromLo = along - line_->joinLo, fromHi = along - line_->joinHi;
        if (fromLo < -band || fromHi > band) return Join::beyond;
        end = std::fabs(fromLo) <= band ? -1 : std::fabs(fromHi) <= band ? 1 : 0;
        return end != 0 ? Join::at : Join::inside;
    }

    void Mark(std::vector<SideMark>& marks, double t, int sign, bool monotone = false) const {
        marks.push_back({t, sign, monotone});
    }

    // Marks the piece [s, e] of the curve, of the poles given: where the
    // distance lies beyond the band on one side all along, at both ends;
    // nothing where it lies within the band; else the piece is halved until
    // its ends are marked such that no change of side hides between two
    // marks of one side (one side only with an end on it, or one change
    // between ends on either side), and, fine, until every piece is bounded
    // to one side or within the band, or smaller than the tolerance.
    void Scan(const SidePoles& poles, double s, double e, bool fine, int depth,
              std::vector<SideMark>& marks) {
        const SideRange r = RangeOf(poles, *line_);
        if (!r.finite || r.alongHi < line_->lo - tol_ || r.alongLo > line_->hi + tol_) {
            Mark(marks, s, 0);
            return;
        }
        if (r.lo > r.band || r.hi < -r.band) {
            const int side = r.lo > r.band ? 1 : -1;
            Mark(marks, s, side);
            Mark(marks, e, side);
            return;
        }
        if (r.lo >= -r.band && r.hi <= r.band) return;
        auto sideOf = [&](double x) { return x > r.band ? 1 : x < -r.band ? -1 : 0; };
        const int s0 = sideOf(r.first), s1 = sideOf(r.last);
        const double scale = std::max(std::fabs(s), std::fabs(e));
        bool settled = !(r.extent > tol_) ||
                       !(e - s > 4.0 * std::numeric_limits<double>::epsilon() * scale) || depth >= 64 ||
                       budget_ <= 0;
        if (!settled && !fine) {
            if (r.lo >= -r.band || r.hi <= r.band)
                settled = s0 != 0 || s1 != 0;
            else
                settled = s0 != 0 && s1 == -s0 && r.changes == 1;
        }
        if (settled) {
            if (s0 != 0) Mark(marks, s, s0);
            if (s1 != 0) Mark(marks, e, s1, s0 != 0 && r.monotone);
            return;
        }
        --budget_;
        SidePoles left, right;
        SplitPoles(poles, 0.5, &left, &right);
        const double m = s + 0.5 * (e - s);
        Scan(left, s, m, fine, depth + 1, marks);
        Scan(right, m, e, fine, depth + 1, marks);
    }

    // Calls f(poles, s, e) on the pieces of the spans within [a, b].
    template <typename Visit>
    void Pieces(double a, double b, Visit&& visit) const {
        const auto first = std::upper_bound(spans_->begin(), spans_->end(), a,
                                            [](double t, const SideSpan& span) { return t < span.e; });
        for (auto span = first; span != spans_->end() && span->s < b; ++span) {
            const double s = std::max(a, span->s), e = std::min(b, span->e);
            if (!(e > s)) continue;
            const double len = span->e - span->s;
            visit(SubPoles(span->poles, (s - span->s) / len, (e - span->s) / len), s, e);
        }
    }

    // Whether the distance may lie beyond level on the side sign anywhere
    // in [x, y]: by the bounds of the poles, halved where they reach beyond
    // it and the ends do not, down to pieces within the tolerance (then by
    // the middle's distance).
    bool Exceeds(double x, double y, int sign, double level) {
        // Past the end of a closed curve's range the curve runs on through
        // its seam from the start, and before its start from the end.
        const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax(), period = tmax - tmin;
        if (curve_.IsClosed() && x >= tmax && y > x) {
            x -= period;
            y -= period;
        }
        if (curve_.IsClosed() && y <= tmin && y > x) {
            x += period;
            y += period;
        }
        if (curve_.IsClosed() && y > tmax && x < tmax)
            return Exceeds(x, tmax, sign, level) || Exceeds(tmin, y - period, sign, level);
        if (curve_.IsClosed() && x < tmin && y > tmin)
            return Exceeds(x + period, tmax, sign, level) || Exceeds(tmin, y, sign, level);
        bool beyond = false;
        Pieces(x, y, [&](const SidePoles& poles, double, double) {
            beyond = beyond || --budget_ < 0 || PieceExceeds(poles, sign, level, 0);
        });
        return beyond;
    }

    bool PieceExceeds(const SidePoles& poles, int sign, double level, int depth) {
        const SideRange r = RangeOf(poles, *line_);
        if (!r.finite) return true;
        if (!((sign > 0 ? r.hi : -r.lo) > level)) return false;
        if (r.first * sign > level || r.last * sign > level) return true;
        if (!(r.extent > tol_) || depth >= 64 || budget_ <= 0) {
            SidePoles half;
            SplitPoles(poles, 0.5, &half, nullptr);
            return RangeOf(half, *line_).last * sign > level;
        }
        --budget_;
        SidePoles left, right;
        SplitPoles(poles, 0.5, &left, &right);
        return PieceExceeds(left, sign, level, depth + 1) || PieceExceeds(right, sign, level, depth + 1);
    }

    // Whether the record at the curve's parameter t holds the change of
    // side between a and b (from the side sign): where the distance stays
    // within twice its own at t (or the band) all the way from t to the
    // change, so that every reference band at least as wide as that sees t
    // in the run of the change. On the way from a record beside the change
    // to it, the distance stays within the tolerance too: a record between
    // two changes of side, with a dip a little deeper than the tolerance
    // between them, lies at one of two places, and holds only the change
    // on its own side of the dip (two crossings, not a touch in and out).
    // Past either end of a closed curve's range t, a and b name the points
    // a period on or back (SeamChange, Change).
    bool Holds(double t, double a, double b, int sign, double atLeast = 0.0) {
        const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax();
        const double at = !curve_.IsClosed() ? t
                          : t > tmax         ? t - (tmax - tmin)
                          : t < tmin         ? t + (tmax - tmin)
                                             : t;
        const MbCartPoint p = PointAt(curve_, at);
        const double f = (p - line_->a).Cross(line_->u);
        const double size =
            std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(line_->a.x), std::fabs(line_->a.y)});
        // The point carries the rounding of the poles it is evaluated from:
        // those of a span whose poles lie far out about it (a point near the
        // origin of a span of poles a hundred units out) round its distance
        // by as much as theirs. The distance the audit sees there, of the
        // point of the poles, counts as much as the curve's own: the two
        // evaluations round apart (the end of a rational span evaluated
        // 1e-13 of its size from its end pole), and a record whose point is
        // on the line by the one lies beside it by the other.
        double poles = 0.0, fromPoles = 0.0;
        auto span = std::upper_bound(spans_->begin(), spans_->end(), at,
                                     [](double x, const SideSpan& s) { return x < s.e; });
        if (span == spans_->end() && !spans_->empty()) --span; // the end of the last span
        if (span != spans_->end()) {
            poles = RangeOf(span->poles, *line_).band;
            const double share = std::clamp((at - span->s) / (span->e - span->s), 0.0, 1.0);
            SidePoles before;
            SplitPoles(span->poles, share, &before, nullptr);
            fromPoles = (CartOf(before.p[before.n - 1]) - line_->a).Cross(line_->u);
            if (!std::isfinite(fromPoles)) fromPoles = 0.0;
        }
        const double level =
            std::max(atLeast, 2.0 * std::max({std::fabs(f), std::fabs(fromPoles), kSideRounding * size, poles}));
        if (!(level <= 2.0 * tol_)) return false;
        const double x = std::clamp(t, a, b), beside = std::min(level, std::max(atLeast, tol_));
        if (Exceeds(x, b, sign, level) || Exceeds(a, x, -sign, level)) return false;
        if (t < a && (Exceeds(t, a, sign, beside) || Exceeds(t, a, -sign, beside))) return false;
        if (t > b && (Exceeds(b, t, sign, beside) || Exceeds(b, t, -sign, beside))) return false;
        return true;
    }

    // The records of the pair on this straight piece that lie on the curve
    // within [lo, hi]: the crossings first, those where the curves meet
    // before those where they only come within the tolerance. A search
    // that stalled on the approach to a stretch leaves a crossing there,
    // its curves' points apart by nearly the tolerance, and the change of
    // side through the stretch is held by the crossing found on it; the
    // one left on the approach, held by none, becomes a touch.
    // Those on the piece `on` where given.
    const std::vector<uint32_t>& Candidates(double lo, double hi, const StraightPiece* on = nullptr) {
        candidates_.clear();
        apartCrossings_.clear();
        const StraightPiece& piece = on ? *on : *line_;
        const double slack = 1e-9 * (1.0 + std::max(std::fabs(piece.tmin), std::fabs(piece.tmax)));
        // A closed straight curve's seam has both its parameters.
        const double period = straight_.IsClosed() ? straight_.GetTMax() - straight_.GetTMin() : 0.0;
        auto onPiece = [&](double ts) { return ts >= piece.tmin - slack && ts <= piece.tmax + slack; };
        const auto first = std::lower_bound(byCurve_.begin(), byCurve_.end(), lo,
                                            [&](uint32_t k, double t) { return CurveT(result_[k]) < t; });
        for (const bool crossings : {true, false}) {
            for (auto at = first; at != byCurve_.end() && CurveT(result_[*at]) <= hi; ++at) {
                const MbCrossPoint& r = result_[*at];
                const double ts = StraightT(r);
                if ((r.state == 0) != crossings ||
                    !(onPiece(ts) || onPiece(ts + period) || onPiece(ts - period)))
                    continue;
                (crossings && Apart(r) ? apartCrossings_ : candidates_).push_back(*at);
            }
            if (crossings)
                candidates_.insert(candidates_.end(), apartCrossings_.begin(), apartCrossings_.end());
        }
        return candidates_;
    }

    // Whether the curves' points of a record lie apart beyond the rounding
    // of its coordinates: the curves only come within the tolerance there.
    static bool Apart(const MbCrossPoint& r) {
        return r.curve1 && r.curve2 &&
               PointAt(*r.curve1, r.t1).DistanceToPoint(PointAt(*r.curve2, r.t2)) > CoordinateRounding(r.p);
    }

    // k holds a change of side on the current piece: at its start or end
    // (end -1 or 1; twice then) or inside it (end 0, once).
    void Hold(uint32_t k, int end = 0) {
        if (k - from_ >= held_.size()) held_.resize(k - from_ + 1, 0);
        held_[k - from_] += end != 0 ? 2 : 1;
        passes_.push_back({k, piece_, end, change_});
    }

    // The distance is on the side sign at a and on the other at b, and
    // changes side once between them (no mark lies between); the records
    // that may hold it lie within [lo, hi] (between the changes before and
    // after). Where none holds it, the marks between a and b are made fine
    // and a crossing is added at the change of sign of the computed distance
    // between the last mark on the first side and the first on the other.
    // end tells where the change lies on the piece (as AtJoin).
    void Change(double a, double b, int sign, double lo, double hi, bool monotone, int end) {
        change_ = {a, b, sign};
        // Where the distance runs one way from a to b, a record between
        // them (on both curves, so within the tolerance of the line) holds
        // the change.
        if (monotone && !Candidates(a, b).empty()) {
            Hold(candidates_.front(), end);
            return;
        }
        for (const uint32_t k : Candidates(lo, hi)) {
            if (Holds(CurveT(result_[k]), a, b, sign)) {
                Hold(k, end);
                return;
            }
        }
        if (HoldNear(a, b, sign, end)) return;
        // So does a record of a neighbouring piece on the same line (a knot
        // of the straight curve, no corner): the contact reaches over the
        // knot, its record on one side of it and a change on the other.
        for (const StraightPiece* next : {NextOnLine(-1), NextOnLine(1)}) {
            if (end != 0 || !next) continue;
            Candidates(lo, hi, next);
            if (HoldNear(a, b, sign, end)) return;
        }
        // A closed curve's records beyond its seam, where the records may
        // reach through it: a touch beside the seam, with the curve within
        // the rounding of the line on both sides of the seam, lies at
        // either end of the range and holds the change of side on each.
        // So does a touch beyond the seam from which the distance stays
        // within the tolerance to the change, as one on this side of it
        // does: the contact is one place wherever the seam cuts it.
        if (curve_.IsClosed()) {
            const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax(), period = tmax - tmin;
            const double slack = Math::paramEpsilon; // the period's rounding
            for (const bool touches : {false, true}) {
                for (const double shift : {period, -period}) {
                    if (shift > 0.0 ? lo > tmin : hi < tmax) continue;
                    for (const uint32_t k : Candidates(lo + shift - slack, hi + shift + slack)) {
                        if (touches && result_[k].state != 1) continue;
                        if (Holds(CurveT(result_[k]) - shift, a, b, sign, touches ? tol_ : 0.0)) {
                            Hold(k, end);
                            return;
                        }
                    }
                }
            }
        }
        if (budget_ <= 0) return;
        double from = 0.0, to = 0.0;
        if (!NarrowChange(a, b, sign, from, to)) return;
        const double t = SignChange(from, to, sign);
        if (end != 0 && AlongNeighbour(t, end)) return;
        Add(t);
    }

    // A record of candidates_ beside the change of side from sign at a to
    // b holds it. A touch from which the distance stays within the
    // tolerance all the way to the change: the curve runs along the line
    // from the touch to the change within the tolerance, one place, where
    // the rounding of the distance puts its change of side anywhere along
    // the stretch (a contact of high order at a knot, crossed there).
    // Twice the tolerance is too wide: a crossing beside a touch with a
    // dip of one to two tolerances between them is a place of its own.
    bool HoldNear(double a, double b, int sign, int end) {
        for (const uint32_t k : candidates_) {
            if (result_[k].state == 1 && Holds(CurveT(result_[k]), a, b, sign, tol_)) {
                Hold(k, end);
                return true;
            }
        }
        // So does a crossing within the clustering distance of the change
        // (the one point of a short contact, labelled by the sides beyond
        // it where the curves lie on each other along it): a crossing added
        // at the change would be a second point of that contact.
        const double cluster = kContactClusterShare * PairExtent(first_, second_);
        const MbCartPoint pa = PointAt(curve_, a), pb = PointAt(curve_, b);
        for (const uint32_t k : candidates_) {
            const MbCartPoint pk = PointAt(curve_, CurveT(result_[k]));
            if (result_[k].state == 0 && pk.DistanceToPoint(pa) <= cluster &&
                pk.DistanceToPoint(pb) <= cluster && Holds(CurveT(result_[k]), a, b, sign, tol_)) {
                Hold(k, end);
                return true;
            }
        }
        return false;
    }

    // The piece that meets the current one at its start (end -1) or its
    // end (1) and runs on along its line; null where none does.
    const StraightPiece* NextOnLine(int end) const {
        if (!std::isfinite(end > 0 ? line_->joinHi : line_->joinLo)) return nullptr;
        const size_t count = pieces_->size();
        const StraightPiece& next = (*pieces_)[(piece_ + (end > 0 ? 1 : count - 1)) % count];
        if (&next == line_ || !(std::fabs(line_->u.Cross(next.u)) <= Math::AngleEps) ||
            !(line_->u.Dot(next.u) > 0.0))
            return nullptr;
        return &next;
    }

    // Whether the curve at its parameter t, where it changes side at the
    // corner of the current piece at its end `end` (-1 start, 1 end), runs
    // along the neighbouring piece that meets it there: the curve passes
    // the corner along that piece, on the line of this one within rounding,
    // and whether it crosses the curve of pieces there is the neighbour's
    // to tell (its changes of side, and the touch or crossing the searches
    // found along it). A touch of the neighbour a little before the corner
    // would otherwise gain a crossing at the corner itself.
    bool AlongNeighbour(double t, int end) const {
        const size_t count = pieces_->size(), index = piece_;
        const StraightPiece& next = (*pieces_)[(index + (end > 0 ? 1 : count - 1)) % count];
        if (&next == line_) return false;
        const MbVector d = FirstDerAt(curve_, t);
        const double length = d.Length();
        return length > 0.0 && std::fabs(d.x * next.u.y - d.y * next.u.x) < Math::AngleEps * length;
    }

    // A closed curve whose distance is on the side sign at a, at the end of
    // its range, and on the other at b, at its start, changes side across
    // its seam: a record between them holds it, or one within [lo, a] or
    // [b, hi] (between the changes before and after) as Change has it hold
    // one, the range taken on through the seam; else a crossing is added at
    // the change of sign.
    void SeamChange(double a, double b, int sign, double lo, double hi) {
        change_ = {};
        const double tmin = curve_.GetTMin(), tmax = curve_.GetTMax(), period = tmax - tmin;
        if (!Candidates(a, tmax).empty() || !Candidates(tmin, b).empty()) {
            Hold(candidates_.front());
            return;
        }
        // A record beside the change holds it as in Change: within its own
        // distance, or a touch within the tolerance.
        for (const bool touches : {false, true}) {
            for (const bool before : {true, false}) {
                for (const uint32_t k : before ? Candidates(lo, a) : Candidates(b, hi)) {
                    if (touches && result_[k].state != 1) continue;
                    const double t = CurveT(result_[k]);
                    if (Holds(before ? t : t + period, a, b + period, sign, touches ? tol_ : 0.0)) {
                        Hold(k);
                        return;
                    }
                }
            }
        }
        if (budget_ <= 0) return;
        const double t = SignChange(a, b + period, sign);
        Add(t > tmax ? t - period : t);
    }

    // A change of sign of the computed distance between from, where it is
    // on the side sign, and to, halved down to neighbouring doubles.
    double SignChange(double from, double to, int sign) const {
        for (int i = 0; i < 200; ++i) {
            const double m = from + 0.5 * (to - from);
            if (!(m > from && m < to)) break;
            const double f = F(m) * sign;
            if (f > 0.0) {
                from = m;
            } else if (f < 0.0) {
                to = m;
            } else {
                from = to = m;
            }
        }
        return std::fabs(F(from)) <= std::fabs(F(to)) ? from : to;
    }

    // A crossing at the curve's parameter t, where it lies on the straight
    // piece to the tolerance.
    void Add(double t) {
        const MbCartPoint pc = PointAt(curve_, t);
        const double along = (pc - line_->a).Dot(line_->u);
        if (!(along >= line_->lo - tol_ && along <= line_->hi + tol_)) return;
        double ts = std::clamp(line_->tA + line_->rate * along, line_->tmin, line_->tmax);
        const MbCartPoint ps = line_->linear ? PointAt(straight_, ts) : LocalFoot(straight_, pc, ts);
        if (!(pc.DistanceToPoint(ps) <= tol_)) return;
        MbCrossPoint r;
        r.p = MbCartPoint(0.5 * (pc.x + ps.x), 0.5 * (pc.y + ps.y));
        r.t1 = straightFirst_ ? ts : t;
        r.t2 = straightFirst_ ? t : ts;
        r.curve1 = &first_;
        r.curve2 = &second_;
        r.state = 0;
        // A record at the same place (one a piece before or after found,
        // whose distance the rounding puts on the far side) holds it.
        for (auto at = std::lower_bound(byCurve_.begin(), byCurve_.end(), t - Math::paramEpsilon,
                                        [&](uint32_t k, double x) { return CurveT(result_[k]) < x; });
             at != byCurve_.end() && CurveT(result_[*at]) <= t + Math::paramEpsilon; ++at) {
            if (result_[*at].p.DistanceToPoint(r.p) <= tol_) {
                Hold(*at);
                return;
            }
        }
        if (added_ == UINT32_MAX) added_ = result_.Count();
        result_.Add(r);
        byCurve_.insert(std::upper_bound(byCurve_.begin(), byCurve_.end(), t,
                                         [&](double x, uint32_t k) { return x < CurveT(result_[k]); }),
                        result_.Count() - 1);
        Hold(result_.Count() - 1);
    }

    const MbCurve2D &first_, &second_, &straight_, &curve_;
    const bool straightFirst_;
    const double tol_;
    SArray<MbCrossPoint>& result_;
    const uint32_t from_;
    const std::vector<SideSpan>* spans_ = nullptr;
    const std::vector<StraightPiece>* pieces_ = nullptr;
    const StraightPiece* line_ = nullptr;
    std::vector<int> held_;
    // Whether a record lies amid a run of one side on its own piece.
    std::vector<char> amid_;
    // Where a change of side lies: between the curve's parameters a, on
    // the side sign, and b (sign 0 where not known); that of the change
    // looked at.
    struct Between {
        double a = 0.0, b = 0.0;
        int sign = 0;
    };
    Between change_;
    // The changes held: the record, the piece, where on it (as Hold) and
    // between which parameters.
    struct Pass {
        uint32_t k;
        size_t piece;
        int end;
        Between between;
    };
    std::vector<Pass> passes_;
    size_t piece_ = 0;
    // The records by their parameter on the curve, and those that may hold
    // a change of side.
    std::vector<uint32_t> byCurve_, candidates_, apartCrossings_;
    // The first record added, and the halvings and bounds left.
    uint32_t added_ = UINT32_MAX;
    int budget_ = 0;
};

} // namespace

bool ChecksSideChanges(const MbCurve2D& first, const MbCurve2D& second) {
    return (Straight(first) && SplineOrder(second) > 0) || (Straight(second) && SplineOrder(first) > 0);
}

bool KeepSideChanges(const MbCurve2D& first, const MbCurve2D& second, double tol,
                     SArray<MbCrossPoint>& result, uint32_t from) {
    std::vector<StraightPiece> pieces1, pieces2;
    const bool straight1 = StraightPieces(first, pieces1), straight2 = StraightPieces(second, pieces2);
    if (!straight1 && !straight2) return false;
    // The straight curve is the one of fewer pieces (the other may be
    // straight too), of the lower kind where they have as many: the same
    // whichever comes first.
    const bool firstStraight =
        straight1 && (!straight2 || pieces1.size() < pieces2.size() ||
                      (pieces1.size() == pieces2.size() && first.IsA() <= second.IsA()));
    std::vector<SideSpan> spans;
    if (!SpansOf(firstStraight ? second : first, spans)) return false;
    const std::vector<StraightPiece>& pieces = firstStraight ? pieces1 : pieces2;
    if (pieces.size() * spans.size() > kSideVisits) return false;
    // One rounding for the whole curve: neighbouring spans tell the sign of
    // the distance at the point they share alike.
    double size = 0.0;
    for (const SideSpan& span : spans)
        for (size_t j = 0; j < span.poles.n; ++j) {
            const MbCartPoint q = CartOf(span.poles.p[j]);
            size = std::max({size, std::fabs(q.x), std::fabs(q.y)});
        }
    for (SideSpan& span : spans) span.poles.curveSize = size;
    SideAudit audit(first, second, firstStraight, tol, result, from);
    return audit.Run(pieces, spans);
}
