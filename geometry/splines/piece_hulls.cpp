// The poles of the pieces of the splines of this layer, which bound their
// nearest-point search (see piece_hulls.h). A span's Bezier poles are made
// once, when a piece of it is first asked about, and a piece's are cut from
// them by de Casteljau's triangle.
#include "geometry/splines/piece_hulls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"

namespace {

// The Bezier poles of a curve over [0, 1] cut down to [u0, u1] (0 <= u0 <
// u1 <= 1): the part before u1, then the part of that after u0 / u1.
void CutBezier(std::vector<MbHomogeneous>& poles, double u0, double u1) {
    const size_t n = poles.size();
    if (u1 < 1.0)
        for (size_t c = 1; c < n; ++c)
            for (size_t r = n - 1; r >= c; --r) poles[r] = poles[r - 1] * (1.0 - u1) + poles[r] * u1;
    if (u0 > 0.0) {
        const double v = u0 / u1;
        for (size_t c = 1; c < n; ++c)
            for (size_t r = 0; r + c < n; ++r) poles[r] = poles[r] * (1.0 - v) + poles[r + 1] * v;
    }
}

// Whether the values share one strict sign.
template <class Value>
bool OneSign(const std::vector<Value>& values, double (*of)(const Value&)) {
    if (values.empty()) return false;
    const bool negative = of(values.front()) < 0.0;
    return std::all_of(values.begin(), values.end(), [&](const Value& v) {
        const double x = of(v);
        return negative ? x < 0.0 : x > 0.0;
    });
}

double WeightOf(const MbHomogeneous& h) { return h.w; }
double ItsValue(const double& x) { return x; }

// The pieces of a curve within spans that have Bezier forms (rational or
// not): a piece lies in the convex hull of its poles wherever their weights
// share one sign (all negative, the poles are negated: the same points).
class SpanHulls : public PieceHulls {
public:
    const std::vector<double>& Cuts() const override { return cuts_; }
    bool Poles(double s, double e, std::vector<MbHomogeneous>& poles) const override {
        if (!(e > s) || ends_.size() < 2) return false;
        const auto next = std::upper_bound(ends_.begin(), ends_.end(), s + (e - s) / 2.0);
        if (next == ends_.begin() || next == ends_.end()) return false;
        const size_t i = size_t(next - ends_.begin()) - 1;
        const double a = ends_[i], b = ends_[i + 1];
        if (s < a || e > b || !SpanOf(i)) return false;
        poles.resize(span_.size());
        std::copy(span_.begin(), span_.end(), poles.begin());
        CutBezier(poles, (s - a) / (b - a), (e - a) / (b - a));
        if (!OneSign(poles, WeightOf)) return false;
        if (poles.front().w < 0.0)
            for (MbHomogeneous& h : poles) h *= -1.0;
        return true;
    }

protected:
    // The Bezier poles of span i, from ends_[i] to ends_[i + 1]; false where
    // the span has none.
    virtual bool SpanPoles(size_t i, std::vector<MbHomogeneous>& poles) const = 0;

    // The spans' ends, ascending: the range's ends first and last.
    std::vector<double> ends_;
    // The ends inside the range, and the cuts inside spans.
    std::vector<double> cuts_;

private:
    bool SpanOf(size_t i) const {
        if (i != spanIndex_) {
            spanIndex_ = i;
            spanHas_ = SpanPoles(i, span_);
        }
        return spanHas_;
    }

    mutable std::vector<MbHomogeneous> span_;
    mutable size_t spanIndex_ = SIZE_MAX;
    mutable bool spanHas_ = false;
};

// The distinct knots strictly inside the curve's range.
std::vector<double> InnerKnots(const SArray<double>& knots, double tmin, double tmax) {
    std::vector<double> out;
    for (double u : knots)
        if (u > tmin && u < tmax && (out.empty() || u != out.back())) out.push_back(u);
    return out;
}

// Cuts inside [a, b] where the Bernstein coefficients w of a rational span's
// denominator do not share one strict sign: the span is halved, at most
// depth times, while its halves' coefficients still differ in sign (the
// middles are the cuts), within a budget of cuts. What is left unbounded is
// pieces of 2^-depth of the span about the denominator's zeros, where the
// curve passes through infinity, and any span whose denominator vanishes.
void AddSignCuts(const std::vector<double>& w, double a, double b, int depth, int& budget,
                 std::vector<double>& cuts) {
    if (OneSign(w, ItsValue) || depth <= 0 || budget <= 0 ||
        std::none_of(w.begin(), w.end(), [](double x) { return x != 0.0; }))
        return;
    std::vector<double> left = w, right = w;
    const size_t n = w.size();
    for (size_t c = 1; c < n; ++c) {
        for (size_t r = n - 1; r >= c; --r) left[r] = (left[r - 1] + left[r]) / 2.0;
        for (size_t r = 0; r + c < n; ++r) right[r] = (right[r] + right[r + 1]) / 2.0;
    }
    const double m = a + (b - a) / 2.0;
    if (!(m > a && m < b)) return;
    cuts.push_back(m);
    --budget;
    AddSignCuts(left, a, m, depth - 1, budget, cuts);
    AddSignCuts(right, m, b, depth - 1, budget, cuts);
}

// How many times a span whose denominator changes sign is halved about its
// zeros, and the cuts a span may take.
constexpr int kSignCutDepth = 20;
constexpr int kSignCutsPerOrder = 16;

// A NURBS curve's spans: a span's Bezier poles are the blossoms of its
// control points with its start taken p - j times and its end j times for
// the j-th (p the degree), read off two of de Boor's triangles (order^2
// work). Where a weight is not positive, the spans are cut where their
// denominators change sign (AddSignCuts).
class NurbsHulls final : public SpanHulls {
public:
    explicit NurbsHulls(const MbNurbs& c) : curve_(c) {
        const SArray<double>& w = c.GetWeights();
        usable_ = c.GetDegree() >= 2 && w.Count() == c.GetPoints().Count() && w.Count() > 0;
        if (!usable_) return;
        cuts_ = InnerKnots(c.GetKnots(), c.GetTMin(), c.GetTMax());
        ends_.push_back(c.GetTMin());
        ends_.insert(ends_.end(), cuts_.begin(), cuts_.end());
        ends_.push_back(c.GetTMax());
        positive_ = std::all_of(w.begin(), w.end(), [](double x) { return x > 0.0; });
        if (positive_) return;
        std::vector<MbHomogeneous> poles;
        std::vector<double> weights;
        for (size_t i = 0; i + 1 < ends_.size(); ++i) {
            if (!SpanPoles(i, poles)) continue;
            weights.clear();
            for (const MbHomogeneous& h : poles) weights.push_back(h.w);
            int budget = kSignCutsPerOrder * c.GetDegree();
            AddSignCuts(weights, ends_[i], ends_[i + 1], kSignCutDepth, budget, cuts_);
        }
        std::sort(cuts_.begin(), cuts_.end());
    }
    bool Usable() const { return usable_; }

    // Where every weight is positive, a span lies in the convex hull of the
    // controls that reach it.
    bool RoughBox(double s, double e, MbRect& box, double& scale) const override {
        const int first = positive_ && e > s ? FirstControl(s, e) : -1;
        if (first < 0) return false;
        const int k = curve_.GetDegree();
        const SArray<MbCartPoint>& P = curve_.GetPoints();
        const int n = int(P.Count());
        box.SetEmpty();
        for (int r = 0, j = first % n; r < k; ++r, j = j + 1 < n ? j + 1 : 0) box.Include(P[uint32_t(j)]);
        scale = std::max({std::fabs(box.xmin), std::fabs(box.xmax), std::fabs(box.ymin), std::fabs(box.ymax)});
        return std::isfinite(scale);
    }

    bool RoughPoleBox(double s, double e, RoughControls& controls) const override {
        const int first = positive_ && e > s ? FirstControl(s, e) : -1;
        if (first < 0) return false;
        const int k = curve_.GetDegree();
        const SArray<MbCartPoint>& P = curve_.GetPoints();
        const SArray<double>& W = curve_.GetWeights();
        const int n = int(P.Count());
        controls.box.SetEmpty();
        controls.count = double(k);
        controls.largest = 0.0;
        controls.lightest = std::numeric_limits<double>::infinity();
        controls.heaviest = 0.0;
        for (int r = 0, j = first % n; r < k; ++r, j = j + 1 < n ? j + 1 : 0) {
            const MbCartPoint& q = P[uint32_t(j)];
            const double w = W[uint32_t(j)];
            controls.box.Include(q);
            controls.largest =
                std::max({controls.largest, std::fabs(q.x * w), std::fabs(q.y * w), std::fabs(w)});
            controls.lightest = std::min(controls.lightest, w);
            controls.heaviest = std::max(controls.heaviest, w);
        }
        return std::isfinite(controls.largest) && controls.lightest > 0.0 && !controls.box.IsEmpty();
    }

protected:
    bool SpanPoles(size_t i, std::vector<MbHomogeneous>& poles) const override {
        const int k = curve_.GetDegree();
        const SArray<MbCartPoint>& P = curve_.GetPoints();
        const SArray<double>& W = curve_.GetWeights();
        const SArray<double>& knots = curve_.GetKnots();
        const int n = int(P.Count());
        const double s = ends_[i], e = ends_[i + 1];
        const int first = FirstControl(s, e);
        const double* U = knots.GetAddr();
        if (first < 0) return false;
        controls_.resize(size_t(k));
        for (int r = 0, j = first % n; r < k; ++r, j = j + 1 < n ? j + 1 : 0)
            controls_[size_t(r)].Set(P[uint32_t(j)], W[uint32_t(j)]);
        // De Boor's triangle at s: its last points, from the top, are the
        // span's control points with s taken p = k - 1 times among the knots
        // before it (the blossoms of s^(p - m) and the knots after the span);
        // the triangle at e over those gives the poles on its first points.
        const int p = k - 1;
        poles.resize(size_t(k));
        work_ = controls_;
        poles[size_t(p)] = work_[size_t(p)];
        for (int c = 1; c <= p; ++c) {
            for (int r = p; r >= c; --r) {
                const double a = (s - U[first + r]) / (U[first + r + p + 1 - c] - U[first + r]);
                work_[size_t(r)] = work_[size_t(r - 1)] * (1.0 - a) + work_[size_t(r)] * a;
            }
            poles[size_t(p - c)] = work_[size_t(p)];
        }
        // The knots of those points: s p times, then the span's end and after.
        auto knot = [&](int r) { return r <= p ? s : U[first + r]; };
        work_ = poles;
        for (int c = 1; c <= p; ++c) {
            for (int r = p; r >= c; --r) {
                const double a = (e - knot(r)) / (knot(r + p + 1 - c) - knot(r));
                work_[size_t(r)] = work_[size_t(r - 1)] * (1.0 - a) + work_[size_t(r)] * a;
            }
            poles[size_t(c)] = work_[size_t(c)];
        }
        return std::all_of(poles.begin(), poles.end(), [](const MbHomogeneous& h) {
            return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.w);
        });
    }

private:
    // The first control that reaches the span holding [s, e] (the rest
    // follow it, round a closed curve's end), or -1 where [s, e] lies in no
    // one span.
    int FirstControl(double s, double e) const {
        const int k = curve_.GetDegree();
        const SArray<double>& knots = curve_.GetKnots();
        const int first = curve_.Interv(s + (e - s) / 2.0) - k + 1;
        const double* U = knots.GetAddr();
        if (first < 0 || first + 2 * k - 1 > int(knots.Count()) || s < U[first + k - 1] || e > U[first + k])
            return -1;
        return first;
    }

    const MbNurbs& curve_;
    bool usable_ = false, positive_ = false;
    mutable std::vector<MbHomogeneous> controls_, work_;
};

// The spans of a curve that is a cubic polynomial of the parameter within
// each (a composite Bezier curve, an interpolating cubic spline, a Hermite
// curve): a span's Bezier poles from its points at its ends and thirds, by
// the curve's own evaluation, and checked at its middle, so that a span
// the curve does not draw as one cubic has none.
class CubicHulls final : public SpanHulls {
public:
    CubicHulls(const MbCurve2D& c, std::vector<double> ends) : curve_(c) {
        ends_ = std::move(ends);
        if (ends_.size() >= 2) cuts_.assign(ends_.begin() + 1, ends_.end() - 1);
    }

protected:
    bool SpanPoles(size_t i, std::vector<MbHomogeneous>& poles) const override {
        const double a = ends_[i], b = ends_[i + 1], h = b - a;
        MbCartPoint f[4], middle;
        const double at[4] = {a, a + h / 3.0, b - h / 3.0, b};
        for (int j = 0; j < 4; ++j) curve_._PointOn(at[j], f[j]);
        curve_._PointOn(a + h / 2.0, middle);
        // The cubic through the four points, in Bernstein form.
        const MbCartPoint c[4] = {
            f[0],
            MbCartPoint((-5.0 * f[0].x + 18.0 * f[1].x - 9.0 * f[2].x + 2.0 * f[3].x) / 6.0,
                        (-5.0 * f[0].y + 18.0 * f[1].y - 9.0 * f[2].y + 2.0 * f[3].y) / 6.0),
            MbCartPoint((2.0 * f[0].x - 9.0 * f[1].x + 18.0 * f[2].x - 5.0 * f[3].x) / 6.0,
                        (2.0 * f[0].y - 9.0 * f[1].y + 18.0 * f[2].y - 5.0 * f[3].y) / 6.0),
            f[3]};
        double scale = 0.0;
        for (const MbCartPoint& q : c) scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
        const MbCartPoint drawn((c[0].x + 3.0 * (c[1].x + c[2].x) + c[3].x) / 8.0,
                                (c[0].y + 3.0 * (c[1].y + c[2].y) + c[3].y) / 8.0);
        if (!std::isfinite(scale) || !(std::hypot(drawn.x - middle.x, drawn.y - middle.y) <= 1e-9 * scale))
            return false;
        poles.resize(4);
        for (int j = 0; j < 4; ++j) poles[size_t(j)] = MbHomogeneous(c[j].x, c[j].y, 1.0);
        return true;
    }

private:
    const MbCurve2D& curve_;
};

// The span ends of a cubic curve, checked against its range: null where they
// do not increase from its start to its end.
std::unique_ptr<PieceHulls> CubicHullsOf(const MbCurve2D& c, std::vector<double> ends) {
    if (ends.size() < 2 || ends.front() != c.GetTMin() || ends.back() != c.GetTMax() ||
        std::adjacent_find(ends.begin(), ends.end(), [](double x, double y) { return !(y > x); }) !=
            ends.end())
        return nullptr;
    return std::make_unique<CubicHulls>(c, std::move(ends));
}

template <class Values>
std::vector<double> FirstValues(const Values& values, int count) {
    if (count < 0 || uint32_t(count) > values.Count()) return {};
    return std::vector<double>(values.begin(), values.begin() + count);
}

// Set wherever a spline of this layer can exist: the tables of virtual
// functions of those curves name their projections, which call this file.
[[maybe_unused]] const bool kSplineHullsSet = (SetPieceHullsMaker(SplinePieceHulls), true);

template <class Search>
double BoundedSearch(const MbCurve2D& c, const MbCartPoint& p, Search search) {
    const std::unique_ptr<PieceHulls> hulls = SplinePieceHulls(c);
    const NearestBound bound{nullptr, 0.0, hulls.get()};
    return search(c, p, hulls ? &hulls->Cuts() : nullptr, hulls ? &bound : nullptr);
}

} // namespace

std::unique_ptr<PieceHulls> SplinePieceHulls(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Nurbs: {
        auto hulls = std::make_unique<NurbsHulls>(static_cast<const MbNurbs&>(c));
        if (!hulls->Usable()) return nullptr;
        return hulls;
    }
    case ct_Bezier: {
        std::vector<double> ends;
        for (int j = 0; j <= static_cast<const MbBezier&>(c).GetNSplines(); ++j) ends.push_back(double(j));
        return CubicHullsOf(c, std::move(ends));
    }
    case ct_CubicSpline: {
        const auto& spline = static_cast<const MbCubicSpline&>(c);
        return CubicHullsOf(c, FirstValues(spline.GetParams(), spline.GetParamUpper() + 1));
    }
    case ct_Hermit: {
        const auto& hermite = static_cast<const MbHermit&>(c);
        return CubicHullsOf(c, FirstValues(hermite.GetNodes(), hermite.GetNSplines() + 1));
    }
    default: return nullptr;
    }
}

double SplineProjection(const MbCurve2D& c, const MbCartPoint& p) {
    return BoundedSearch(c, p, CurveProjection);
}

double SplineDistance(const MbCurve2D& c, const MbCartPoint& p) { return BoundedSearch(c, p, CurveDistance); }
