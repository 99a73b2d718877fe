/*
 * Evaluates and edits a directed stretch of a shared basis curve by translating parameters.
 * Queries go through GetBasisParameter, which corrects the own parameter and maps it to the basis;
 * the basis answers, and results that depend on the running direction then get their sign changed
 * for a reversed piece. Answers that come back in basis parameters, such as breaks and isoclinal
 * points, are mapped the other way and filtered to the piece. Edits convert their cut parameters
 * to the basis first and then rebuild the ends through InitParam, because the conversion itself
 * reads the current ends.
 */
#include "geometry/curves/trimmed_curve.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"

MbTrimmedCurve::MbTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense, double eps)
    : sense_(sense) {
    MbCurve2D* basis = const_cast<MbCurve2D*>(&c);
    if (const auto* piece = dynamic_cast<const MbTrimmedCurve*>(&c); piece && piece->basis_) {
        basis = piece->basis_;
        piece->ParameterFrom(t1);
        piece->ParameterFrom(t2);
        // Inner direction and requested sense multiply. On an open basis, an inner piece running 9
        // to 4 asked for 1 to 3 with sense 1 gives basis parameters 8 and 6 with sense -1, so
        // order and sense still agree in InitParam.
        sense *= piece->Direction();
    }
    // The basis has to be in place before InitParam, which reads its range and closedness.
    SetBasis(basis);
    InitParam(t1, t2, sense, eps);
}

MbTrimmedCurve::~MbTrimmedCurve() { SetBasis(nullptr); }

void MbTrimmedCurve::SetBasis(MbCurve2D* basis) {
    // The new reference is taken before the old one is released, so setting the basis already held
    // cannot drop its count to zero in between.
    if (basis) basis->AddRef();
    if (basis_) basis_->Release();
    basis_ = basis;
}

void MbTrimmedCurve::InitParam(double t1, double t2, int sense, double eps) {
    // Every refusal below simply leaves these zeros standing.
    t1_ = t2_ = 0.0;
    // Parameters come from files: a value that is not finite is refused like
    // one that contradicts the sense.
    if (basis_ && sense != 0 && std::isfinite(t1) && std::isfinite(t2)) {
        const double bmin = basis_->GetTMin(), bmax = basis_->GetTMax();
        if (basis_->IsClosed()) {
            const double period = bmax - bmin;
            for (double* t : {&t1, &t2}) {
                FoldParameter(*t, bmin, bmax, period);
                if (std::fabs(bmin - *t) < eps) *t = bmin;
                if (std::fabs(bmax - *t) < eps) *t = bmax;
            }
            // On a closed basis t1_ stays within the basis range while t2_ may lie up to one
            // period outside it. With range [0, 10], 8 to 3 in sense 1 is stored as 8 and 13; 3 to
            // 8 in sense -1 is stored as 3 and -2.
            t1_ = t1;
            if (std::fabs(t1 - t2) >= eps) {
                // The piece runs from t1 in the requested sense, across the seam if
                // need be.
                t2_ = t2;
                if (sense >= 1 && t1_ > t2_)
                    t2_ += period;
                else if (sense < 0 && t1_ < t2_)
                    t2_ -= period;
            } else {
                t2_ = sense >= 1 ? t1 + period : t1 - period; // the whole curve
            }
        } else if ((t1 < t2) == (sense > 0)) {
            // A line's parameters are kept as given, without clamping to the range its basis
            // reports.
            if (basis_->IsA() == ct_Line) {
                t1_ = t1;
                t2_ = t2;
            } else {
                // Clamping can collapse a piece that lies wholly outside the range: on [0, 10], 12
                // to 15 becomes 10 and 10, fails the order test below and is refused.
                t1 = std::clamp(t1, bmin, bmax);
                t2 = std::clamp(t2, bmin, bmax);
                const double start = sense > 0 ? bmin : bmax, end = sense > 0 ? bmax : bmin;
                if (std::fabs(t1 - start) < eps) t1 = start;
                if (std::fabs(t2 - end) < eps) t2 = end;
                if (sense > 0 ? t1 < t2 : t2 < t1) {
                    t1_ = t1;
                    t2_ = t2;
                }
            }
        }
    }
    // The stored sense follows the resulting ends, not the argument; equal ends give -1, in step
    // with Direction.
    sense_ = t2_ > t1_ ? 1 : -1;
}

double MbTrimmedCurve::GetBasisParameter(double& u) const {
    const double tmax = GetTMax();
    if (IsClosed())
        FoldParameter(u, 0.0, tmax, tmax);
    else
        u = std::clamp(u, 0.0, tmax);
    // The result is not folded: for a piece stored as 8 to 13 on [0, 10], u = 3 gives 11.
    // ParameterFrom is the variant that folds, and it does not clamp u.
    return t2_ > t1_ ? t1_ + u : t1_ - u;
}

void MbTrimmedCurve::ParameterFrom(double& u) const {
    u = t2_ > t1_ ? t1_ + u : t1_ - u;
    if (basis_ && basis_->IsClosed()) {
        const double bmin = basis_->GetTMin(), bmax = basis_->GetTMax();
        FoldParameter(u, bmin, bmax, bmax - bmin);
    }
}

void MbTrimmedCurve::ParameterInto(double& t) const {
    double period = 0.0;
    const bool basisClosed = basis_ && basis_->IsClosed();
    if (basisClosed) {
        const double bmin = basis_->GetTMin(), bmax = basis_->GetTMax();
        period = bmax - bmin;
        FoldParameter(t, bmin, bmax, period);
    }
    // Still unbounded here: on an open basis a parameter off the piece comes out below 0 or above
    // the length, and callers have to test for that.
    double u = t2_ > t1_ ? t - t1_ : t1_ - t;
    const double r = GetTMax();
    if (IsClosed()) {
        if (u < 0.0)
            u += r;
        else if (u > r)
            u -= r;
    } else if (basisClosed) {
        // A piece of a closed curve: a parameter beyond the piece may lie in it
        // one period on, or nearer to it.
        if (u < 0.0) {
            // For the piece 8 to 13 on [0, 10], of length 5, t = 1 gives u = -7 and shifts to 3,
            // on the piece. t = 6 gives -2; shifted to 8 it would be 3 past the end, farther than
            // the 2 before the start, so -2 stays.
            double shifted = u + period;
            if (shifted <= r || shifted - r < -u) u = shifted;
        } else if (u > r) {
            double shifted = u - period;
            if (shifted >= 0.0 || -shifted < u - r) u = shifted;
        }
    }
    t = u;
}

void MbTrimmedCurve::Transform(const MbMatrix& m) {
    if (basis_) basis_->Transform(m);
}

void MbTrimmedCurve::Move(const MbVector& v) {
    if (basis_) basis_->Move(v);
}

bool MbTrimmedCurve::IsSame(const MbCurve2D& other) const {
    // A curve of this one's class, told without a cast through the class
    // tree: the pieces of two contours are compared pair by pair.
    if (other.IsA() != IsA() || typeid(other) != typeid(*this)) return false;
    // The class check above makes the static cast valid. The bases are compared by their own
    // IsSame, so two separate but equal basis objects also match.
    const auto* piece = static_cast<const MbTrimmedCurve*>(&other);
    if (!basis_ || !piece->basis_ || !basis_->IsSame(*piece->basis_)) return false;
    return std::fabs(t1_ - piece->t1_) < Math::paramEpsilon &&
           std::fabs(t2_ - piece->t2_) < Math::paramEpsilon && sense_ == piece->sense_;
}

bool MbTrimmedCurve::Scale(double sx, double sy, double& factor) {
    if (!basis_) return false;
    bool stretched = basis_->Scale(sx, sy, factor);
    // The ends are rescaled only when the basis reports that its own parameters were stretched,
    // which keeps them on the same points.
    if (stretched) ScaleParams(factor);
    return stretched;
}

bool MbTrimmedCurve::IsClosed() const {
    if (!basis_ || !basis_->IsClosed()) return false;
    // A closed basis is not enough: the piece must also span a full period. This decides whether
    // GetBasisParameter wraps or clamps.
    return std::fabs(GetTMax() - GetTMin() - (basis_->GetTMax() - basis_->GetTMin())) < Math::paramEpsilon;
}

void MbTrimmedCurve::PointOn(double& t, MbCartPoint& p) const {
    double tb = GetBasisParameter(t);
    if (basis_) basis_->PointOn(tb, p);
}

void MbTrimmedCurve::FirstDer(double& t, MbVector& v) const {
    double tb = GetBasisParameter(t);
    if (!basis_) return;
    basis_->FirstDer(tb, v);
    // A reversed piece is B(t1 - u), so each differentiation brings a factor of -1: the first and
    // third derivatives change sign, the second does not.
    if (sense_ < 0) v = -v;
}

void MbTrimmedCurve::SecondDer(double& t, MbVector& v) const {
    double tb = GetBasisParameter(t);
    if (basis_) basis_->SecondDer(tb, v);
}

void MbTrimmedCurve::ThirdDer(double& t, MbVector& v) const {
    double tb = GetBasisParameter(t);
    if (!basis_) return;
    basis_->ThirdDer(tb, v);
    if (sense_ < 0) v = -v;
}

void MbTrimmedCurve::Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const {
    double tb = GetBasisParameter(t);
    if (!basis_) return;
    basis_->Explore(tb, order, p, ders);
    if (sense_ < 0) {
        // The array starts at the first derivative, so indices 0 and 2 are the odd orders; the
        // order tests keep unrequested entries untouched.
        if (order >= 1) ders[0] = -ders[0];
        if (order >= 3) ders[2] = -ders[2];
    }
}

double MbTrimmedCurve::Curvature(double& t) const {
    double tb = GetBasisParameter(t);
    return basis_ ? basis_->Curvature(tb) * sense_ : 0.0;
}

bool MbTrimmedCurve::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

bool MbTrimmedCurve::IsStraight() const { return basis_ && basis_->IsStraight(); }

bool MbTrimmedCurve::IsDegenerate() const {
    return GetTMax() < Math::paramEpsilon || !basis_ || basis_->IsDegenerate();
}

// Swapping the ends needs the opposite sense as well, or InitParam would refuse them on an open
// basis and take the complementary arc on a closed one. On [0, 10], 8 to 13 becomes 3 to -2, still
// of length 5.
void MbTrimmedCurve::Inverse() { InitParam(t2_, t1_, t2_ > t1_ ? -1 : 1, Math::paramEpsilon); }

double MbTrimmedCurve::Step(double t, double sag) const {
    double tb = GetBasisParameter(t);
    return basis_ ? basis_->Step(tb, sag) : 0.0;
}

double MbTrimmedCurve::DeviationStep(double t, double angle) const {
    double tb = GetBasisParameter(t);
    return basis_ ? basis_->DeviationStep(tb, angle) : 0.0;
}

bool MbTrimmedCurve::GetBreakInfo(MbBreakInfo& info) const {
    if (!basis_ || !basis_->GetBreakInfo(info)) return false;
    // The basis's breaks in own parameters, only those on the piece, ascending:
    // the scans that read them expect exactly that, whatever the sense.
    const double tmax = GetTMax();
    const bool basisClosed = basis_->IsClosed();
    const double period = basis_->GetTMax() - basis_->GetTMin();
    // The breaks are gathered aside because info is both the source and the result, and is reset
    // before being refilled.
    std::vector<std::pair<double, MbBreakItem>> own;
    own.reserve(info.Count());
    for (uint32_t i = 0; i < info.Count(); ++i) {
        double u = t2_ > t1_ ? info.params[i] - t1_ : t1_ - info.params[i];
        if (basisClosed) FoldParameter(u, 0.0, period, period);
        // Breaks within the tolerance of an end are moved exactly onto it, so rounding cannot make
        // the range test below drop them.
        if (std::fabs(u) <= Math::paramRegion)
            u = 0.0;
        else if (std::fabs(u - tmax) <= Math::paramRegion)
            u = tmax;
        if (0.0 <= u && u <= tmax) own.emplace_back(u, info.kinds[i]);
    }
    // A reversed piece, or one across the seam, yields the breaks out of order. The merge below
    // compares neighbours only and relies on this sort.
    std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool closed = IsClosed();
    info.Reset(closed, closed ? tmax : 0.0);
    for (const auto& [u, kind] : own) {
        uint32_t n = info.Count();
        if (n > 0 && u - info.params[n - 1] <= Math::paramRegion) {
            info.kinds[n - 1] = std::min(info.kinds[n - 1], kind); // one break, the rougher kind
            continue;
        }
        info.Append(u, kind);
    }
    return true;
}

// Cuts the stretch a to b out of the piece. Returns 0 when the stretch is empty and nothing
// changes, 2 when nothing is left, 1 otherwise. When the whole piece is covered, 2 comes back with
// the ends unchanged. On an open basis, cutting 3 to 5 from a piece 2 to 9 leaves 2 to 5 here and
// 7 to 9 in part2.
int MbTrimmedCurve::DeletePart(double a, double b, MbCurve2D*& part2) {
    part2 = nullptr;
    const double tmin = GetTMin(), tmax = GetTMax();
    OrderCutParameters(a, b);
    const double eps = Math::paramEpsilon;
    if (std::fabs(a - b) < eps) return 0;
    const bool atStart = std::fabs(a - tmin) < eps, atEnd = std::fabs(b - tmax) < eps;
    if (atStart && atEnd) return 2;
    // Read before InitParam changes the ends, so the remainder keeps running the same way.
    const int dir = Direction();
    if (atStart) {
        ParameterFrom(b);
        InitParam(b, t2_, dir, eps);
        Refresh();
    } else if (atEnd) {
        ParameterFrom(a);
        InitParam(t1_, a, dir, eps);
        Refresh();
    } else {
        ParameterFrom(a);
        ParameterFrom(b);
        // The copy is made while this piece still has its old ends, since the second remainder
        // needs the original t2_.
        auto* rest = dynamic_cast<MbTrimmedCurve*>(Duplicate());
        InitParam(t1_, a, dir, eps);
        Refresh();
        if (rest) {
            rest->InitParam(b, rest->t2_, rest->Direction(), eps);
            rest->Refresh();
            part2 = rest;
        }
    }
    return IsDegenerate() ? 2 : 1;
}

// Keeps only the stretch a to b, the counterpart of DeletePart; part2 is always null. Returns 0
// when the whole piece is kept, 1 when it was shortened, 2 when the stretch is empty or the result
// degenerate.
int MbTrimmedCurve::TrimmPart(double a, double b, MbCurve2D*& part2) {
    part2 = nullptr;
    const double tmin = GetTMin(), tmax = GetTMax();
    OrderCutParameters(a, b);
    const double eps = Math::paramEpsilon;
    if (std::fabs(a - b) < eps) return 2;
    // Copies are converted because a and b are still needed as own parameters for the comparison
    // with the old ends at the return.
    double ta = a, tb = b;
    ParameterFrom(ta);
    ParameterFrom(tb);
    InitParam(ta, tb, Direction(), eps);
    Refresh();
    if (IsDegenerate()) return 2;
    return std::fabs(a - tmin) < eps && std::fabs(b - tmax) < eps ? 0 : 1;
}

int MbTrimmedCurve::PointRelative(const MbCartPoint& p) const {
    return basis_ ? basis_->PointRelative(p) * sense_ : 0;
}

void MbTrimmedCurve::Isoclinal(const MbVector& v, SArray<double>& params) const {
    if (!basis_) return;
    SArray<double> found(0, 4);
    basis_->Isoclinal(v, found);
    params.Reserve(found.Count());
    const double tmin = GetTMin(), tmax = GetTMax();
    for (double t : found) {
        ParameterInto(t);
        // A parameter may pass the ends by less than the tolerance and is added as it is, not
        // clamped.
        if (tmin - t < Math::paramEpsilon && t - tmax < Math::paramEpsilon) params.Add(t);
    }
}

MbMatrix& MbTrimmedCurve::GetTangentMatrix(int end, MbMatrix& m) const {
    m.Init();
    if (!basis_) return m;
    // End 1 is the start of the piece; any other value means its end. The stored end goes straight
    // to the basis, bypassing GetBasisParameter and FirstDer, so the reversal has to be applied
    // here.
    double tb = end == 1 ? t1_ : t2_;
    MbCartPoint p;
    MbVector d;
    double t = tb;
    basis_->PointOn(t, p);
    // The basis takes the parameter by reference and may correct it, so it is set afresh before
    // the second call.
    t = tb;
    basis_->FirstDer(t, d);
    double len = std::hypot(d.x, d.y);
    MbDirection dir(0.0, 0.0);
    if (len != 0.0) dir = MbDirection(d.x / len, d.y / len);
    if (sense_ < 0) dir = -dir;
    m.Rotate(dir);
    m.Move(p.x, p.y);
    return m;
}

MbCurve2D& MbTrimmedCurve::GetBasisCurve() { return basis_ ? *basis_ : *this; }

void MbTrimmedCurve::Read(reader& in, MbTrimmedCurve* curve) { MbCurve2D::Read(in, curve); }

void MbTrimmedCurve::Write(writer& out, const MbTrimmedCurve* curve) { MbCurve2D::Write(out, curve); }
