/*
 * Evaluates a cosine wave whose own parameter t starts at 0, while the formulas work with the
 * phase angle startAngle_ + t. The checked evaluators clamp t, write it back and hand over to the
 * underscore versions, which apply the bare formula. Extent and length are computed on first
 * request and kept in mutable members, so a change of shape has to call Refresh or, as Move and
 * Rotate do, look after them itself. The loops over crests and crossings run only when IsSound has
 * bounded the angles. Extent and axis-line crossings have closed forms only for a wave along the
 * world x axis; other placements go to the root class.
 */
#include "geometry/curves/cosinusoid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/break_info.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbCosinusoid);

namespace {

// 2 acos(0.9): the chord angle of Step once the sag reaches a tenth of the
// smallest radius of curvature.
constexpr double kCoarseChordAngle = 0.9020536235925;

} // namespace

MbCosinusoid::MbCosinusoid(const double& amplitude, const double& phase, const double& frequency)
    : frequency_(frequency), phase_(phase), amplitude_(amplitude), endAngle_(Math::PI2) {
    NormalizePhase();
}

MbCosinusoid::MbCosinusoid(const double& amplitude, const double& phase, bool fromZero)
    : phase_(phase), amplitude_(amplitude), endAngle_(Math::PI2) {
    // The fold comes first because startAngle_ takes over the folded phase. With theta equal to
    // the phase, local x = (theta - phase) / frequency is 0 at the start.
    NormalizePhase();
    if (!fromZero) {
        startAngle_ = phase_;
        endAngle_ = startAngle_ + Math::PI2;
    }
}

MbCosinusoid::MbCosinusoid(const MbPlacement& p, const double& amplitude, const double& phase,
                           const double& frequency)
    : frequency_(frequency), phase_(phase), amplitude_(amplitude), placement_(p), endAngle_(Math::PI2) {
    NormalizePhase();
}

MbCosinusoid::MbCosinusoid(const MbPlacement& p, double amplitude, double phase, double frequency,
                           double start, double end)
    : frequency_(frequency), phase_(phase), amplitude_(amplitude), placement_(p), startAngle_(start),
      endAngle_(end) {
    NormalizePhase();
    // The end moves on by whole turns until it lies beyond the start, in one
    // step: a loop of 2 pi steps would not end for far or infinite angles.
    if (std::isfinite(startAngle_) && std::isfinite(endAngle_) && startAngle_ >= endAngle_) {
        // Start 7 and end 1 differ by 0.95 turns, so one turn is added and the end becomes 7.283.
        // Equal angles also get one turn, which makes a full period.
        endAngle_ += (std::floor((startAngle_ - endAngle_) / Math::PI2) + 1.0) * Math::PI2;
        if (startAngle_ >= endAngle_) // rounding at the last turn
            endAngle_ += Math::PI2;
    }
}

void MbCosinusoid::NormalizePhase() {
    if (!std::isfinite(phase_)) return; // such a wave is degenerate; there is nothing to fold
    // The remainder keeps the two loops below short for far phases. It has the sign of the phase,
    // so the upward loop is still needed: -1 becomes 5.283. The downward loop has to come last,
    // since a tiny negative phase plus 2 pi can round to exactly 2 pi, which must become 0.
    if (std::fabs(phase_) > 16.0 * Math::PI2) phase_ = std::fmod(phase_, Math::PI2);
    while (phase_ < 0.0) phase_ += Math::PI2;
    while (phase_ >= Math::PI2) phase_ -= Math::PI2;
}

// The reciprocal is tested too, because a tiny nonzero frequency can overflow it and Wavelength
// would then answer 0. The limit on both angles is what keeps the number of rounds in the period
// loops finite and moderate.
bool MbCosinusoid::IsSound() const {
    // Comparisons written so that NaN fails them.
    return std::isfinite(frequency_) && frequency_ != 0.0 && std::isfinite(1.0 / frequency_) &&
           std::isfinite(phase_) && std::isfinite(amplitude_) && std::fabs(startAngle_) <= kMaxWaveAngle &&
           std::fabs(endAngle_) <= kMaxWaveAngle;
}

double MbCosinusoid::Wavelength() const {
    const double w = 1.0 / frequency_;
    return std::isfinite(w) ? w : 0.0;
}

double MbCosinusoid::OwnParameter(double theta) const {
    // A crossing found within the tolerance of an end, possibly just outside it, gets the exact
    // end parameter, so the result stays inside the range.
    if (std::fabs(theta - startAngle_) < Math::paramRegion) return GetTMin();
    if (std::fabs(theta - endAngle_) < Math::paramRegion) return GetTMax();
    return theta - startAngle_;
}

void MbCosinusoid::SetPlacement(const MbPlacement& p) {
    placement_ = p;
    Refresh();
}

void MbCosinusoid::SetPhase(double phase) {
    phase_ = phase;
    Refresh();
    // Only the phase is folded; the start and end angles stay as they are.
    NormalizePhase();
}

void MbCosinusoid::SetAmplitude(double amplitude) {
    amplitude_ = amplitude;
    Refresh();
}

void MbCosinusoid::Rotate(const MbCartPoint& c, const MbDirection& d) {
    MbCartPoint origin = placement_.GetOrigin();
    MbDirection x = placement_.GetAxisX(), y = placement_.GetAxisY();
    origin.Rotate(c, d);
    x.Rotate(d);
    y.Rotate(d);
    placement_.Init(origin, MbVector(x), MbVector(y));
    // The length does not change under a rotation, but the box is aligned to the world axes and
    // has to be computed anew.
    gabarit_.SetEmpty();
}

// --- evaluation ----------------------------------------------------------------

void MbCosinusoid::PointOn(double& t, MbCartPoint& p) const {
    // The clamped value goes back to the caller through t. NaN fails both comparisons and passes
    // through to the formula.
    if (t < 0.0)
        t = 0.0;
    else if (t > GetTMax())
        t = GetTMax();
    _PointOn(t, p);
}

void MbCosinusoid::FirstDer(double& t, MbVector& v) const {
    if (t < 0.0)
        t = 0.0;
    else if (t > GetTMax())
        t = GetTMax();
    _FirstDer(t, v);
}

void MbCosinusoid::SecondDer(double& t, MbVector& v) const {
    if (t < 0.0)
        t = 0.0;
    else if (t > GetTMax())
        t = GetTMax();
    _SecondDer(t, v);
}

void MbCosinusoid::ThirdDer(double& t, MbVector& v) const {
    if (t < 0.0)
        t = 0.0;
    else if (t > GetTMax())
        t = GetTMax();
    _ThirdDer(t, v);
}

// Does not clamp: outside the range the wave itself goes on, unlike the root version, which
// continues an open curve along its end tangent.
void MbCosinusoid::_PointOn(double t, MbCartPoint& p) const {
    const double theta = startAngle_ + t;
    const MbVector x(placement_.GetAxisX()), y(placement_.GetAxisY());
    p = placement_.GetOrigin() + x * ((theta - phase_) * Wavelength()) + y * (amplitude_ * std::cos(theta));
}

// theta and t differ by a constant, so derivatives by t equal those by theta.
void MbCosinusoid::_FirstDer(double t, MbVector& v) const {
    const double theta = startAngle_ + t;
    const MbVector x(placement_.GetAxisX()), y(placement_.GetAxisY());
    v = x * Wavelength() - y * (amplitude_ * std::sin(theta));
}

// Local x is linear in t, so from the second derivative on only the Y part is left.
void MbCosinusoid::_SecondDer(double t, MbVector& v) const {
    v = MbVector(placement_.GetAxisY()) * (-amplitude_ * std::cos(startAngle_ + t));
}

void MbCosinusoid::_ThirdDer(double t, MbVector& v) const {
    v = MbVector(placement_.GetAxisY()) * (amplitude_ * std::sin(startAngle_ + t));
}

// --- shape changes -------------------------------------------------------------

void MbCosinusoid::Transform(const MbMatrix& m) {
    // The direction is read before the placement is transformed, because the choice of scales
    // below depends on how the wave lay beforehand.
    const double ux = placement_.GetAxisX().x, uy = placement_.GetAxisX().y;
    const bool hx = std::fabs(uy) < Math::AngleEps, vx = std::fabs(ux) < Math::AngleEps;
    placement_.Transform(m);
    // Only a wave along a world axis knows which scale stretches it across
    // (the amplitude) and which along (the wavelength).
    if (hx != vx) {
        // A wave along world x with amplitude 2 and frequency 1, scaled by 3 in x and 0.5 in y,
        // gets amplitude 1 and frequency 1/3. For a wave along world y the two scales change
        // places.
        const double la = hx ? m.GetScaleY() : m.GetScaleX();
        const double lw = vx ? m.GetScaleY() : m.GetScaleX();
        if (std::fabs(lw) > Math::FineEps) {
            amplitude_ *= std::fabs(la);
            frequency_ /= std::fabs(lw);
        }
    }
    Refresh();
}

void MbCosinusoid::Move(const MbVector& v) {
    placement_.Move(v);
    // A shift carries the box along and leaves the length valid, so neither needs recomputing. An
    // empty box means not yet computed and must stay empty.
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
}

bool MbCosinusoid::Scale(double sx, double sy, double&) {
    double lx, ly;
    // The placement hands back the stretch along its own axes: lx lengthens the wave, hence the
    // division of the frequency, and ly raises it.
    placement_.Scale(sx, sy, lx, ly);
    frequency_ /= lx;
    amplitude_ *= ly;
    Refresh();
    return false; // the phase angles keep their points
}

// Every point stays where it is and only the direction turns. Angle theta becomes -theta, which
// leaves the cosine alone, and the negated phase and X axis cancel in the x term. Angles 1 to 3
// become -3 to -1. The phase is not folded here, since a turn added to it would slide the wave
// along x by a whole period. Both cached values remain valid.
void MbCosinusoid::Inverse() {
    const double start = startAngle_;
    startAngle_ = -endAngle_;
    endAngle_ = -start;
    phase_ = -phase_;
    // x negated, y kept: the placement changes hands.
    placement_.Init(placement_.GetOrigin(), -MbVector(placement_.GetAxisX()),
                    MbVector(placement_.GetAxisY()));
}

void MbCosinusoid::Refresh() {
    // A negative length marks the value as not computed; GetMetricLength tests for that.
    metricLength_ = -1.0;
    gabarit_.SetEmpty();
}

// --- extent and length -----------------------------------------------------------

void MbCosinusoid::AddYourGabaritTo(MbRect& r) const {
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (!gabarit_.IsEmpty()) r.Include(gabarit_);
}

// The quick test compares boxes only, so it can answer true for a wave that passes by the
// rectangle. The exact test is left to the root.
bool MbCosinusoid::IsVisibleInRect(const MbRect& r, bool exact) const {
    if (exact) return MbCurve2D::IsVisibleInRect(r, true);
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    TaeTwoRectPos pos = trp_Apart;
    r.Intersect(gabarit_, pos);
    return pos != trp_Apart;
}

void MbCosinusoid::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    if (!IsHorizontal()) {
        MbCurve2D::CalculateGabarit(r);
        return;
    }
    const double tmax = GetTMax();
    MbCartPoint p;
    // The crests and troughs lie at the multiples of pi.
    if (IsSound()) {
        // Begins at the multiple of pi nearest to the start. For a start of 2 that is t = 1.14;
        // for a start of 1 it is t = -1, which PointOn clamps to the start point.
        for (double t = std::floor(startAngle_ / std::numbers::pi + 0.5) * std::numbers::pi - startAngle_;
             t < tmax; t += std::numbers::pi) {
            // PointOn writes the clamped value back, so it gets a copy; otherwise the walk would
            // lose its place on the multiples of pi.
            double u = t;
            PointOn(u, p);
            r.Include(p);
        }
    }
    // The ends are added in any case: they bound the box in x, and a short piece may hold no crest
    // at all.
    double t = 0.0;
    PointOn(t, p);
    r.Include(p);
    t = tmax;
    PointOn(t, p);
    r.Include(p);
}

bool MbCosinusoid::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

double MbCosinusoid::GetMetricLength() const {
    if (metricLength_ < 0.0) metricLength_ = CalculateMetricLength();
    return metricLength_;
}

bool MbCosinusoid::IsDegenerate() const { return !IsSound() || MbCurve2D::IsDegenerate(); }

// --- the rest of the protocol ------------------------------------------------------

bool MbCosinusoid::IsSame(const MbCurve2D& other) const {
    // The type is checked before the cast. Phases are compared as held, so two that differ by a
    // full turn count as different.
    if (other.IsA() != IsA()) return false;
    const auto& w = static_cast<const MbCosinusoid&>(other);
    const MbPlacement &p = placement_, &q = w.placement_;
    const double le = Math::LengthEps;
    return std::fabs(amplitude_ - w.amplitude_) < le && std::fabs(phase_ - w.phase_) < Math::AngleEps &&
           std::fabs(frequency_ - w.frequency_) < Math::AngleEps &&
           std::fabs(endAngle_ - w.endAngle_) < Math::paramRegion &&
           std::fabs(startAngle_ - w.startAngle_) < Math::paramRegion &&
           p.GetOrigin().IsSame(q.GetOrigin(), le) && std::fabs(p.GetAxisX().x - q.GetAxisX().x) < le &&
           std::fabs(p.GetAxisX().y - q.GetAxisX().y) < le &&
           std::fabs(p.GetAxisY().x - q.GetAxisY().x) < le && std::fabs(p.GetAxisY().y - q.GetAxisY().y) < le;
}

double MbCosinusoid::Step(double, double sag) const {
    // The chord step for the sag at the smallest radius of curvature.
    const double radius = std::fabs(1.0 / (amplitude_ * frequency_ * frequency_));
    // Both branches meet at sag = radius / 10, where 1 - sag / radius is 0.9. The coarse branch
    // also keeps the argument of acos from falling below -1 for a large sag.
    const double c = 10.0 * sag >= radius ? kCoarseChordAngle : 2.0 * std::acos(1.0 - sag / radius);
    // The magnitude of the frequency: a wave running backwards along its x
    // axis bends just as much.
    const double step = std::fabs(frequency_) * c;
    if (!(step >= Math::paramDeltaMin)) // NaN included
        return Math::paramDeltaMin;
    return std::min(step, std::numbers::pi / 4.0);
}

double MbCosinusoid::DeviationStep(double t, double angle) const {
    // With frequency 0 the second term is infinite for a positive angle, and the root's step is
    // the one taken.
    return std::min(MbCurve2D::DeviationStep(t, angle), 2.0 * angle / std::fabs(frequency_));
}

bool MbCosinusoid::GetBreakInfo(MbBreakInfo& info) const {
    // No break is appended, not even at the ends, whereas the root lists both ends of an open
    // curve.
    info.Reset(false, 0.0);
    return true;
}

MbCurve2D* MbCosinusoid::Trimmed(double t1, double t2, int) const {
    // Written so that a NaN parameter also gives null. The parameters are not clamped, so a piece
    // may reach beyond the ends of this wave.
    if (!(std::fabs(t1 - t2) >= Math::paramEpsilon)) return nullptr;
    const bool reversed = t1 > t2;
    if (reversed) std::swap(t1, t2);
    auto* piece = new MbCosinusoid(*this);
    // With a start of 1, trimming from 3 to 2 gives angles 3 to 4, and Inverse turns them into -4
    // to -3. The piece then begins at the old angle 4, which is t = 3 as asked.
    piece->startAngle_ = startAngle_ + t1;
    piece->endAngle_ = startAngle_ + t2;
    if (reversed) piece->Inverse();
    // The copy brought along the cached length and extent of the whole wave, which do not fit the
    // piece.
    piece->Refresh();
    return piece;
}

void MbCosinusoid::IntersectHorizontal(double y, SArray<double>& params) const {
    if (!IsHorizontal()) {
        MbCurve2D::IntersectHorizontal(y, params);
        return;
    }
    if (!IsSound()) return;
    const MbCartPoint& o = placement_.GetOrigin();
    // The height of the line in local units, to be compared with amplitude * cos(theta).
    const double c = (y - o.y) / placement_.GetAxisY().y;
    const double amp = std::fabs(amplitude_);
    // A line that only touches a crest or a trough gives no crossing.
    if (!(std::fabs(c) < (1.0 + Math::NewtonEps) * amp &&
          std::fabs(amp - std::fabs(c)) >= amp * Math::NewtonEps))
        return;
    const double alpha = std::acos(std::clamp(c / amplitude_, -1.0, 1.0));
    // Starting from the whole turn at or below the start, base - alpha and base + alpha reach
    // every solution. For amplitude 2, height 1 and angles 0 to 2 pi, alpha is pi / 3: the first
    // round adds pi / 3 and the second 5 pi / 3, while -pi / 3 and 7 pi / 3 fall outside.
    const double base = std::floor(startAngle_ / Math::PI2) * Math::PI2;
    double theta1 = base + alpha, theta2 = base - alpha;
    const double lo = startAngle_ - Math::NewtonReg, hi = endAngle_ + Math::NewtonReg;
    while (theta1 < hi || theta2 < hi) {
        for (double theta : {theta1, theta2})
            if (lo < theta && theta < hi) params.Add(OwnParameter(theta));
        theta1 += Math::PI2;
        theta2 += Math::PI2;
    }
}

void MbCosinusoid::IntersectVertical(double x, SArray<double>& params) const {
    if (!IsHorizontal()) {
        MbCurve2D::IntersectVertical(x, params);
        return;
    }
    if (!IsSound()) return;
    // Local x grows steadily with the angle, so there is at most one crossing. With origin 0,
    // frequency 2, phase 0.5 and an X axis of (1, 0), the line x = 1 is met at theta = 2.5.
    const double theta = (x - placement_.GetOrigin().x) * frequency_ / placement_.GetAxisX().x + phase_;
    if (startAngle_ - Math::paramRegion < theta && theta < endAngle_ + Math::paramRegion)
        params.Add(OwnParameter(theta));
}

// --- stream ------------------------------------------------------------------------

void MbCosinusoid::Read(reader& in, MbCosinusoid* wave) {
    MbCurve2D::Read(in, wave);
    // The stored length has to be read to keep the stream in step, but Refresh below discards it
    // and it is computed again on demand.
    double storedLength = 0.0;
    in >> wave->frequency_ >> wave->phase_ >> wave->amplitude_ >> wave->placement_ >> wave->startAngle_ >>
        wave->endAngle_ >> storedLength;
    // An infinite value makes no wave: it reads as 0 and the wave as
    // degenerate (frequency 0), so that no later loop meets it.
    bool finite = true;
    for (double* v :
         {&wave->frequency_, &wave->phase_, &wave->amplitude_, &wave->startAngle_, &wave->endAngle_}) {
        if (!std::isfinite(*v)) {
            *v = 0.0;
            finite = false;
        }
    }
    if (!finite) wave->frequency_ = 0.0;
    wave->Refresh();
}

void MbCosinusoid::Write(writer& out, const MbCosinusoid* wave) {
    MbCurve2D::Write(out, wave);
    // The order must match Read. The length goes out as cached, so it is -1 when nobody has asked
    // for it yet.
    out << wave->frequency_ << wave->phase_ << wave->amplitude_ << wave->placement_ << wave->startAngle_
        << wave->endAngle_ << wave->metricLength_;
}
