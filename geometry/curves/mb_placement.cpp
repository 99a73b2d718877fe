#include "geometry/curves/mb_placement.h"

#include <algorithm>
#include <cfenv>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

void MbPlacement::Init(const MbCartPoint& o, const MbVector& ax, const MbVector& ay) {
    origin_ = o;
    axisX_ = MbDirection(ax); // (1, 0) for a zero axis: the matrices stay invertible
    left_ = MbVector(axisX_).Cross(ay) < 0.0;
    OrthogonaliseY();
    CalculateMatrices();
}

void MbPlacement::OrthogonaliseY() {
    axisY_ = left_ ? MbDirection(axisX_.y, -axisX_.x) : MbDirection(-axisX_.y, axisX_.x);
}

void MbPlacement::CalculateMatrices() {
    localToWorld_.Set(*this);
    if (!localToWorld_.Div(worldToLocal_)) {
        // Only a placement read with zero or infinite axes gets here. Its
        // inverse does not exist; the move back to the origin is the nearest
        // finite answer and keeps later arithmetic free of NaN.
        worldToLocal_.Init();
        worldToLocal_.Move(-origin_.x, -origin_.y);
    }
}

void MbPlacement::Transform(const MbMatrix& m) {
    origin_.Transform(m);
    axisX_.Transform(m);
    axisY_.Transform(m);
    const MbVector x(axisX_);
    const MbVector y(axisY_);
    if (x.Length() == 0.0) {
        // The matrix collapsed the x axis: take it from the y axis if that one
        // survived, else fall back to the world's.
        axisX_ = y.Length() == 0.0 ? MbDirection(1.0, 0.0) : MbDirection(y.y, -y.x);
    }
    left_ = MbVector(axisX_).Cross(MbVector(axisY_)) < 0.0;
    OrthogonaliseY();
    CalculateMatrices();
}

void MbPlacement::Move(const MbVector& u) {
    origin_ += u;
    CalculateMatrices();
}

void MbPlacement::Scale(double sx, double sy, double& lx, double& ly) {
    origin_.x *= sx;
    origin_.y *= sy;
    axisX_.x *= sx;
    axisX_.y *= sy;
    axisY_.x *= sx;
    axisY_.y *= sy;
    lx = MbVector(axisX_).Length();
    ly = MbVector(axisY_).Length();
    if (lx == 0.0 || ly == 0.0) return;
    axisX_.x /= lx;
    axisX_.y /= lx;
    axisY_.x /= ly;
    axisY_.y /= ly;
    if (sx * sy < 0.0) left_ = !left_;
    CalculateMatrices();
}

writer& operator<<(writer& out, const MbPlacement& p) {
    out << p.origin_.x << p.origin_.y << p.axisX_.x << p.axisX_.y << p.axisY_.x << p.axisY_.y;
    return out;
}

namespace {

// A stored double as it stands: the reader's own turns a NaN into 0, which
// would make a zero axis of a damaged value.
double StoredDouble(reader& in) {
    unsigned char b[8];
    if (in.readBytes(b, sizeof b) < sizeof b) return 0.0;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

reader& operator>>(reader& in, MbPlacement& p) {
    double v[6] = {};
    for (double& d : v) d = StoredDouble(in);
    // A value that is not a number places nothing anywhere: the record is
    // bad, and the placement is left the world's own.
    if (!std::all_of(std::begin(v), std::end(v), [](double d) { return std::isfinite(d); })) {
        in.setState(iobuf::kBadFormat);
        p = MbPlacement();
        return in;
    }
    // A stored file may hold anything: run the set-up with floating-point
    // exceptions masked and leave no flags behind for the caller.
    std::fenv_t saved;
    std::feholdexcept(&saved);
    p.origin_.Init(v[0], v[1]);
    for (int i = 2; i < 6; ++i)
        if (std::fabs(v[i]) < Math::FineEps) v[i] = 0.0;
    p.axisX_ = MbDirection(v[2], v[3]);
    p.axisY_ = MbDirection(v[4], v[5]);
    p.left_ = MbVector(p.axisX_).Cross(MbVector(p.axisY_)) < 0.0;
    p.CalculateMatrices();
    std::fesetenv(&saved);
    std::feclearexcept(FE_ALL_EXCEPT);
    return in;
}
