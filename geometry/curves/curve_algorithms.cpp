// The numerical defaults of the curve root: stepping, length, arc-length
// walking, centroid, projection, distance, perpendiculars, isoclines, the
// lowest point, offset cusps and the exact gabarit. They need nothing but
// evaluation.
//
// Termination: a range that is empty, inverted or not finite is answered at
// once, every step is at least the smallest step of the range, and every loop
// has a cap, so parameters read from files never keep a scan running.

#include "geometry/curves/curve_algorithms.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/double_obj.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// The 7-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussNodes[7] = {-0.949107912342759, -0.741531185599394, -0.405845151377397, 0.0,
                                   0.405845151377397,  0.741531185599394,  0.949107912342759};
constexpr double kGaussWeights[7] = {0.12948496616887,  0.279705391489277, 0.381830050505119,
                                     0.417959183673469, 0.381830050505119, 0.279705391489277,
                                     0.12948496616887};

// Upper bound of steps of one scan. A scan of a sound range takes from 4 to
// about 200 steps (no step is shorter than paramDeltaMin of the range); the
// cap only stops walks over parameter spans far longer than the curve.
constexpr int kMaxScanSteps = 100000;

// The gabarit scan's own constants.
constexpr double kGabaritMinStep = 0.001;
constexpr double kGabaritAngle = 0.3141592653589793; // pi / 10
constexpr double kSmallestSecondDer = 1e-171;
constexpr double kLargestFirstDer = 1e137;

struct Range {
    double tmin, tmax;
    bool closed;
    double Length() const { return tmax - tmin; }
    // A scan can only advance over a finite range with tmax > tmin.
    bool Usable() const { return std::isfinite(tmin) && std::isfinite(tmax) && tmax > tmin; }
    // The smallest step of the stepping routines, positive for a usable range.
    double MinStep() const { return Math::paramDeltaMin * Length(); }
};

Range RangeOf(const MbCurve2D& c) { return {c.GetTMin(), c.GetTMax(), c.IsClosed()}; }

// The positive step actually taken from a step routine's answer.
double ScanStep(double h, const Range& r) {
    h = std::fabs(h);
    double floor = r.MinStep();
    return h >= floor ? h : floor; // NaN takes the floor too
}

double GaussSpeed(const MbCurve2D& c, double s, double e) {
    double mid = (s + e) / 2.0, half = (e - s) / 2.0, sum = 0.0;
    MbVector d;
    for (int i = 0; i < 7; ++i) {
        c._FirstDer(mid + half * kGaussNodes[i], d);
        sum += kGaussWeights[i] * d.Length() * half;
    }
    return sum;
}

// Calls piece(s, e) for the pieces into which the deviation steps cut
// [t1, t2] (t1 <= t2, both finite).
template <class Piece>
void ForEachPiece(const MbCurve2D& c, const Range& r, double t1, double t2, Piece piece) {
    double s = t1;
    for (int i = 0; i < kMaxScanSteps; ++i) {
        double e = s + ScanStep(c.DeviationStep(s, Math::deviateSag), r);
        bool last = e >= t2 - Math::paramEpsilon;
        if (last) e = t2;
        piece(s, e);
        if (last) return;
        s = e;
    }
}

// The curve scan: steps of |DeviationStep(u, deviateSag)| from tmin to tmax;
// step(u, u') looks at each interval in turn.
template <class StepFn>
void Scan(const MbCurve2D& c, const Range& r, StepFn step) {
    double u = r.tmin;
    for (int i = 0; i < kMaxScanSteps && u < r.tmax - Math::paramEpsilon; ++i) {
        double h = ScanStep(c.DeviationStep(u, Math::deviateSag), r);
        double next = u + h > r.tmax - Math::paramEpsilon ? r.tmax : u + h;
        step(u, next);
        u = next;
    }
}

// A Newton search from the middle of [u, u']; true only on convergence.
bool FindRoot(NewtonFunc fn, void* data, double u, double next, double& root) {
    double residual = 0.0;
    return Newton((u + next) / 2.0, fn, data, Math::NewtonEps, Math::NewtonLimit, root, residual) == 1;
}

// Roots of a function along the scan: a Newton search wherever the sampled
// values change sign (their product falls below the threshold); found(root)
// receives every converged root.
template <class Value, class Threshold, class Found>
void ScanRoots(const MbCurve2D& c, const Range& r, Value value, NewtonFunc fn, void* data,
               Threshold threshold, Found found) {
    double t0 = r.tmin;
    double f0 = value(t0);
    Scan(c, r, [&](double u, double next) {
        double t1 = next;
        double f1 = value(t1);
        if (f0 * f1 < threshold(u, next)) {
            double root;
            if (FindRoot(fn, data, u, next, root)) found(root);
        }
        f0 = f1;
    });
}

struct StepLimits {
    double largest, smallest;
};

StepLimits LimitsOf(const Range& r) { return {(r.closed ? 0.05 : 0.25) * r.Length(), r.MinStep()}; }

} // namespace

// --- evaluation functions ----------------------------------------------------

double PerpendicularFunction(double& t, void* data) {
    auto* d = static_cast<CurvePointData*>(data);
    MbCartPoint p;
    MbVector d1;
    d->curve->PointOn(t, p);
    d->curve->FirstDer(t, d1);
    if (std::fabs(d1.x) < Math::LengthEps && std::fabs(d1.y) < Math::LengthEps) return 1.0;
    MbVector w = p - d->point;
    double lw = w.Length(), l1 = d1.Length();
    if (lw > 1.0) w /= lw;
    if (l1 > 1.0) d1 /= l1;
    return w.Dot(d1);
}

void PerpendicularNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurvePointData*>(data);
    MbCartPoint p;
    MbVector d1, d2;
    d->curve->PointOn(t, p);
    d->curve->FirstDer(t, d1);
    d->curve->SecondDer(t, d2);
    if (std::fabs(d1.x) < Math::LengthEps && std::fabs(d1.y) < Math::LengthEps) {
        out->f = out->df = 1.0;
        return;
    }
    MbVector w = p - d->point;
    out->f = w.Dot(d1);
    out->df = w.Dot(d2) + d1.Length2();
}

void IsoclinalNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurveVectorData*>(data);
    MbVector d1, d2;
    d->curve->FirstDer(t, d1);
    d->curve->SecondDer(t, d2);
    out->f = d->vector.Cross(d1);
    out->df = d->vector.Cross(d2);
}

void ExtremeYNewton(double& t, NewtonParam* out, void* data) {
    auto* c = static_cast<const MbCurve2D*>(data);
    MbVector d1, d2;
    c->FirstDer(t, d1);
    c->SecondDer(t, d2);
    out->f = d1.y;
    out->df = d2.y;
}

void ExtremeXNewton(double& t, NewtonParam* out, void* data) {
    auto* c = static_cast<const MbCurve2D*>(data);
    MbVector d1, d2;
    c->FirstDer(t, d1);
    c->SecondDer(t, d2);
    out->f = -d1.x;
    out->df = -d2.x;
}

double TangentCrossDirection(double& t, void* data) {
    auto* d = static_cast<CurveVectorData*>(data);
    MbVector d1;
    d->curve->FirstDer(t, d1);
    return d->vector.Cross(d1);
}

double OffsetCuspFunction(double& t, void* data) {
    auto* d = static_cast<CurveDistanceData*>(data);
    return 1.0 - d->curve->Curvature(t) * d->distance;
}

void OffsetCuspNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurveDistanceData*>(data);
    out->f = 1.0 - d->curve->Curvature(t) * d->distance;
    out->df = -d->curve->CrvtDer(t) * d->distance;
}

int CompareParams(const double* a, const double* b) { return *a < *b ? -1 : (*a > *b ? 1 : 0); }

// --- stepping ----------------------------------------------------------------

namespace {

// The common start of Step and DeviationStep. Outside an open curve, and
// where the first derivative vanishes (at most `zero` long), the step is
// answered at once; otherwise the derivatives are taken one smallest step
// ahead, at u (corrected into the range by FirstDer).
struct StepStart {
    bool answered = false;
    double answer = 0.0;
    StepLimits limits{};
    double u = 0.0;
    MbVector d1;
    double speed = 0.0;
};

StepStart StartStep(const MbCurve2D& c, double t, double zero) {
    StepStart s;
    const Range r = RangeOf(c);
    if (!r.Usable()) {
        s.answered = true; // no step along an empty range
        return s;
    }
    s.limits = LimitsOf(r);
    const auto [largest, smallest] = s.limits;
    if (!r.closed && (t > r.tmax + smallest || t < r.tmin - smallest)) {
        s.answered = true;
        s.answer = t > r.tmax ? largest : r.tmin - t; // back to the start
        return s;
    }
    s.u = t + smallest;
    c.FirstDer(s.u, s.d1);
    s.speed = s.d1.Length();
    if (s.speed <= zero) {
        double w = s.u < r.tmax - smallest ? s.u + smallest : s.u - smallest;
        MbVector d;
        c.FirstDer(w, d);
        s.answered = true;
        s.answer = d.Length() > zero ? smallest : largest;
    }
    return s;
}

} // namespace

double MbCurve2D::Step(double t, double sag) const {
    StepStart s = StartStep(*this, t, Math::FineEps);
    if (s.answered) return s.answer;
    const auto [largest, smallest] = s.limits;
    const double v = s.speed;
    // The half chord of a circle of radius 1/k whose sag is the given one, or
    // half the sag on a bend too sharp for it; per parameter unit.
    auto chord = [&](double k) {
        return (k < 0.5 / sag ? std::sqrt(2.0 * sag / k - sag * sag) : 0.5 * sag) / v;
    };
    MbVector d2;
    double h = largest;
    SecondDer(s.u, d2);
    double k = std::fabs(s.d1.Cross(d2)) / (v * v * v);
    if (k > Math::FineEps) h = chord(k);
    if (h > largest) {
        double w = s.u + largest / 2.0;
        SecondDer(w, d2);
        k = std::fabs(s.d1.Cross(d2)) / (v * v * v);
        if (k > Math::FineEps) h = chord(k);
        h = std::min(h, largest);
    }
    return h >= smallest ? h : smallest;
}

double MbCurve2D::DeviationStep(double t, double angle) const {
    StepStart s = StartStep(*this, t, Math::LengthEps);
    if (s.answered) return s.answer;
    const auto [largest, smallest] = s.limits;
    const double v = s.speed;
    MbVector d2;
    SecondDer(s.u, d2);
    double turn = std::fabs(s.d1.Cross(d2)) / (v * v); // tangent turn per parameter unit
    if (turn <= Math::LengthEps * v) return largest;
    double h = angle / turn;
    if (!(h >= smallest)) return smallest;
    return h > largest ? largest : h;
}

// --- length, walking, centroid ----------------------------------------------

double MbCurve2D::CalculateLengthT1T2(double t1, double t2, double /*eps*/) const {
    const Range r = RangeOf(*this);
    if (!r.Usable() || !std::isfinite(t1) || !std::isfinite(t2)) return 0.0;
    if (t1 > t2) std::swap(t1, t2);
    double length = 0.0;
    ForEachPiece(*this, r, t1, t2, [&](double s, double e) { length += GaussSpeed(*this, s, e); });
    return length;
}

bool MbCurve2D::DistanceAlong(double& t, double len, int sense) const {
    if (len == 0.0) return true;
    const Range r = RangeOf(*this);
    if (!r.Usable() || !std::isfinite(len) || !std::isfinite(t)) return false;

    const double target = std::fabs(len);
    double walked = 0.0, u = t;
    bool forward = sense >= 0;
    for (int i = 0; std::fabs(walked - target) > Math::LengthEps * target && i < 5000; ++i) {
        double probe = forward ? u + Math::NewtonReg : u - Math::NewtonReg;
        MbVector d;
        _FirstDer(probe, d);
        double speed = d.Length();
        double rest = std::fabs(target - walked);
        double h = Math::LengthEps * target >= speed ? rest : rest / speed;
        double g = DeviationStep(probe, Math::deviateSag);
        if (h > g) {
            if (r.closed || (r.tmin <= probe && probe <= r.tmax))
                h = g;
            else
                h /= 2.0; // walked beyond an end of an open curve
        }
        double next = forward ? u + h : u - h;
        if (std::fabs(u - next) < Math::NewtonEps && rest / 2.0 > std::fabs(u - next) * speed)
            return false; // stalled
        double a = GaussSpeed(*this, std::min(u, next), std::max(u, next));
        if (walked < target) {
            walked += a;
        } else {
            walked -= a;
        }
        forward = walked < target ? sense >= 0 : sense < 0;
        u = next;
    }
    t = u;
    return r.tmin - t < Math::paramEpsilon && t - r.tmax < Math::paramEpsilon;
}

bool MbCurve2D::GetMiddlePoint(MbCartPoint& p) const {
    double t = GetTMin();
    DistanceAlong(t, GetMetricLength() / 2.0, 1);
    PointOn(t, p);
    return true;
}

bool MbCurve2D::GetCentre(MbCartPoint& p) const {
    const Range r = RangeOf(*this);
    double length = 0.0;
    MbCartPoint sum;
    if (r.Usable()) {
        ForEachPiece(*this, r, r.tmin, r.tmax, [&](double s, double e) {
            double mid = (s + e) / 2.0, half = (e - s) / 2.0;
            for (int i = 0; i < 7; ++i) {
                double u = mid + half * kGaussNodes[i];
                MbVector d;
                MbCartPoint q;
                FirstDer(u, d);
                PointOn(u, q);
                double w = d.Length() * kGaussWeights[i] * half;
                length += w;
                sum = sum + q * w;
            }
        });
    }
    if (std::fabs(length) >= Math::LengthEps) {
        p = sum / length;
    } else {
        double mid = (r.tmin + r.tmax) / 2.0;
        PointOn(mid, p);
    }
    return true;
}

// --- projection and distance -------------------------------------------------

double MbCurve2D::PointProjection(const MbCartPoint& p) const {
    const Range r = RangeOf(*this);
    if (!r.Usable()) return r.tmin;

    double best = 1e300, tb = r.tmin, hb = 0.0;
    auto sample = [&](double u) {
        MbCartPoint q;
        PointOn(u, q);
        double h = DeviationStep(u, Math::deviateSag);
        double d2 = (p - q).Length2();
        if (d2 < best) {
            best = d2;
            tb = u;
            hb = std::fabs(h);
        }
        return h;
    };

    double u = r.tmin;
    for (int i = 0; i < kMaxScanSteps; ++i) {
        double h = sample(u);
        if (!(u <= r.tmax - Math::paramRegion)) break;
        u = std::min(u + ScanStep(h, r), r.tmax);
    }
    MbBreakInfo breaks;
    if (GetBreakInfo(breaks)) {
        for (uint32_t i = 0; i < breaks.Count(); ++i)
            if (breaks.kinds[i] == br_Zero || breaks.kinds[i] == br_First) sample(breaks.params[i]);
    }

    CorrectParamToRange(r.closed, r.tmin, r.tmax, tb);
    double t = tb;
    MbCartPoint q;
    PointOn(t, q);
    const double dist = (p - q).Length();

    int limit = 8;
    for (int i = 0;; ++i) {
        MbVector d1, d2;
        PointOn(t, q);
        FirstDer(t, d1);
        SecondDer(t, d2);
        MbVector w = q - p;
        double f = w.Dot(d1);
        double g = w.Dot(d2) + d1.Length2();
        if (g == 0.0 || std::fabs(f) >= 1000.0 * std::fabs(g) * r.Length()) {
            CorrectParamToRange(r.closed, r.tmin, r.tmax, t);
            PointOn(t, q);
            return (p - q).Length() > dist ? tb : t;
        }
        double delta = f / g;
        if (std::fabs(delta) > hb) delta = std::copysign(hb, delta);
        if (std::fabs(delta) < Math::paramEpsilon) {
            CorrectParamToRange(r.closed, r.tmin, r.tmax, t);
            return t;
        }
        if (limit <= i + 2 && std::fabs(delta) < Math::paramRegion && limit < 16)
            limit *= 2; // a slowly converging run gets up to 16 iterations
        t -= delta;
        if (!(i < limit)) return tb;
    }
}

double MbCurve2D::DistanceToPoint(const MbCartPoint& p) const {
    const Range r = RangeOf(*this);
    MbCartPoint q;
    double t = r.tmin;
    PointOn(t, q);
    double best = (p - q).Length2();
    if (!r.Usable()) return std::sqrt(best);

    CurvePointData data{this, p};
    ScanRoots(
        *this, r, [&](double& u) { return PerpendicularFunction(u, &data); }, PerpendicularNewton, &data,
        [](double, double) { return Math::AngleEps; },
        [&](double root) {
            PointOn(root, q);
            best = std::min(best, (p - q).Length2());
        });
    t = r.tmax;
    PointOn(t, q);
    best = std::min(best, (p - q).Length2());
    return std::sqrt(best);
}

void MbCurve2D::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    const Range r = RangeOf(*this);
    if (!r.Usable()) return;
    CurvePointData data{this, p};
    ScanRoots(
        *this, r, [&](double& u) { return PerpendicularFunction(u, &data); }, PerpendicularNewton, &data,
        [](double, double) { return Math::AngleEps; },
        [&](double root) {
            CorrectCyclicParameter(root);
            AddUniqueParam(params, root);
        });
}

void MbCurve2D::Isoclinal(const MbVector& v, SArray<double>& params) const {
    const Range r = RangeOf(*this);
    if (!r.Usable()) return;
    CurveVectorData data{this, v};
    ScanRoots(
        *this, r,
        [&](double& u) {
            MbVector d1;
            FirstDer(u, d1);
            return v.Cross(d1);
        },
        IsoclinalNewton, &data, [](double, double) { return Math::AngleEps; },
        [&](double root) {
            CorrectCyclicParameter(root);
            AddUniqueParam(params, root);
        });
}

void MbCurve2D::LowestPoint(MbCartPoint& p, double& t) const {
    const Range r = RangeOf(*this);
    t = r.tmin;
    PointOn(t, p);
    if (!r.Usable()) return;
    Scan(*this, r, [&](double, double next) {
        MbCartPoint q;
        double u = next;
        PointOn(u, q);
        if (q.y <= p.y) {
            p = q;
            t = next;
        }
    });
    if (t == r.tmin || t == r.tmax) return;
    double root = t, residual = 0.0;
    if (Newton(t, ExtremeYNewton, const_cast<MbCurve2D*>(this), Math::NewtonEps, Math::NewtonLimit, root,
               residual) == 1) {
        CorrectCyclicParameter(root);
        t = root;
        PointOn(t, p);
    }
}

void MbCurve2D::OffsetCuspPoint(SArray<double>& params, double d) const {
    const Range r = RangeOf(*this);
    if (r.Usable()) {
        CurveDistanceData data{this, d};
        ScanRoots(
            *this, r, [&](double& u) { return OffsetCuspFunction(u, &data); }, OffsetCuspNewton, &data,
            [&](double u, double next) {
                double w = next;
                return std::fabs(CrvtDer(w) * (next - u) * d);
            },
            [&](double root) {
                CorrectCyclicParameter(root);
                AddUniqueParam(params, root);
            });
    }
    params.Sort(CompareParams);
}

// --- exact gabarit -----------------------------------------------------------

void MbCurve2D::CalculateGabarit(MbRect& rect) const {
    rect.SetEmpty();
    const Range r = RangeOf(*this);
    MbCartPoint p;

    SSArray<DoubleObj> candidates(0, 4);
    MbBreakInfo breaks;
    const bool haveBreaks = GetBreakInfo(breaks);
    if (haveBreaks) {
        for (uint32_t i = 0; i < breaks.Count(); ++i)
            if (breaks.kinds[i] == br_Zero || breaks.kinds[i] == br_First)
                candidates.AddUnique(DoubleObj(breaks.params[i]));
    }
    if (!r.closed) {
        candidates.AddUnique(DoubleObj(r.tmin));
        candidates.AddUnique(DoubleObj(r.tmax));
    }

    if (r.Usable()) {
        const double limit2 = kGabaritAngle * kGabaritAngle;
        double t = r.tmin;
        MbVector d;
        _FirstDer(t, d);
        for (int step = 0; step < kMaxScanSteps; ++step) {
            _PointOn(t, p);
            rect.Include(p);

            double h = ScanStep(DeviationStep(t, kGabaritAngle), r);
            if (haveBreaks) {
                int lower, upper;
                breaks.FindBound(t + Math::paramRegion, lower, upper);
                if (upper >= 0) {
                    double b = breaks.params[uint32_t(upper)];
                    MbBreakItem kind = breaks.kinds[uint32_t(upper)];
                    if (b < t + h && kind <= br_Second)
                        h = std::max(b - t - Math::paramRegion, kGabaritMinStep);
                }
            }
            double next = t + h;
            const bool last = next > r.tmax - kGabaritMinStep;
            if (last) next = r.tmax;
            MbVector dn;
            _FirstDer(next, dn);

            // An extremum of x or y is suspected where that derivative changes
            // sign, or is small against the other one.
            const double px = dn.x * d.x, py = dn.y * d.y;
            const bool suspect[2] = {px < limit2 * std::fabs(py), py < limit2 * std::fabs(px)};
            if (suspect[0] || suspect[1]) {
                auto component = [](const MbVector& v, int c) { return c == 0 ? v.x : v.y; };
                auto usable = [&](const MbVector& d1, const MbVector& d2, int c) {
                    return std::fabs(component(d2, c)) > kSmallestSecondDer &&
                           std::fabs(component(d1, c)) < kLargestFirstDer;
                };
                const double trials[3] = {t, t + h / 3.0, t + 2.0 * h / 3.0};
                for (double s : trials) {
                    MbVector d1, d2;
                    _FirstDer(s, d1);
                    _SecondDer(s, d2);
                    double delta[2] = {0.0, 0.0};
                    bool works[2] = {false, false};
                    for (int c = 0; c < 2; ++c) {
                        if (suspect[c] && usable(d1, d2, c)) {
                            delta[c] = component(d1, c) / component(d2, c);
                            works[c] = std::fabs(delta[c]) < h;
                        }
                    }
                    if (!works[0] && !works[1]) continue;
                    const int c =
                        works[0] && (!works[1] || std::fabs(delta[0]) < std::fabs(delta[1])) ? 0 : 1;
                    double u = s - delta[c];
                    for (int i = 0; i < 8; ++i) {
                        u = std::clamp(u, r.tmin, r.tmax);
                        _FirstDer(u, d1);
                        _SecondDer(u, d2);
                        if (!usable(d1, d2, c)) break;
                        double dc = component(d1, c) / component(d2, c);
                        if (std::fabs(dc) > 100.0 * h) break;
                        if (std::fabs(dc) < Math::paramEpsilon) {
                            candidates.AddUnique(DoubleObj(u));
                            break;
                        }
                        u -= dc;
                    }
                    break;
                }
            }
            d = dn;
            t = next;
            if (last) break;
        }
    }

    uint32_t n = candidates.Count();
    if (r.closed && n > 1 && std::fabs(double(candidates[0]) - r.tmin) <= Math::paramRegion &&
        std::fabs(double(candidates[n - 1]) - r.tmax) <= Math::paramRegion)
        --n;
    for (uint32_t i = 0; i < n; ++i) {
        _PointOn(double(candidates[i]), p);
        rect.Include(p);
    }
}
