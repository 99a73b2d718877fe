/*
 * Builds the equations that tie a dimension's measured value to its nominal one. Each
 * CalculateDerives measures the geometry into residual, adds the partial derivatives of that
 * measurement to a sink, and ends with SubtractNominal, which takes off the nominal value and
 * reports the highest index. The nominal comes from the linked variable when that has a
 * coordinate, otherwise from the stored value. Geometry is reached through link interfaces of the
 * dimension object on each call, so a dimension of the wrong kind makes the equation fail. The
 * linear dimension also keeps a side sign and a flag, which must be rebuilt after reading.
 */
#include "drawing/constraints/dim_constraints.h"

#include <cmath>
#include <numbers>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dimension_link.h"
#include "drawing/constraints/equation_parts.h"
#include "drawing/constraints/param_model.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "geometry/curves/trimmed_curve.h"

IMP_PERSISTENT_CLASS(CoLinDimension);
IMP_PERSISTENT_CLASS(CoCirDimension);
IMP_PERSISTENT_CLASS(CoAngDimension);
IMP_PERSISTENT_CLASS(CoOrdinateDimension);

namespace {

constexpr double kThreeHalfPi = 4.71238898038469;
// Below this distance the normal of a distance falls back to the line's own.
using equation_parts::kTinyDistance;

// (wx, wy) / d, or the fallback (fx, fy) when d is below the tiny distance.
void UnitNormal(double wx, double wy, double d, double fx, double fy, double& nx, double& ny) {
    // The negated comparison also sends a NaN distance to the fallback, which a plain less-than
    // test would not.
    const bool tiny = !(d >= kTinyDistance);
    nx = tiny ? fx : wx / d;
    ny = tiny ? fy : wy / d;
}

// A point with both coordinates, or null.
ParPoint* WholeOrNull(ParPoint* p) { return p && p->x && p->y ? p : nullptr; }

// Points match by their coordinates; a missing one matches only a missing one.
bool SamePoint(const ParPoint* a, const ParPoint* b) {
    if (!a || !b) return a == b;
    return a->x == b->x && a->y == b->y;
}

// Compares unordered pairs: (A, B) equals (B, A), with same deciding when two members match.
template <class T>
bool SamePair(const T* a1, const T* a2, const T* b1, const T* b2, bool (*same)(const T*, const T*)) {
    return (same(a1, b1) && same(a2, b2)) || (same(a1, b2) && same(a2, b1));
}

template <class T>
bool Identical(const T* a, const T* b) {
    return a == b;
}

// Both senses of the axis count, so a direction near 0 or near pi measures along x.
bool IsHorizontal(double b) {
    return std::fabs(b) <= Math::AngleEps || std::fabs(std::numbers::pi - b) <= Math::AngleEps;
}
bool IsVertical(double b) {
    return std::fabs(std::numbers::pi / 2 - b) <= Math::AngleEps ||
           std::fabs(kThreeHalfPi - b) <= Math::AngleEps;
}

} // namespace

// ---- CoDimension ----

ParCoord* CoDimension::VariableCoord() const { return variable_ ? variable_->GetCoord() : nullptr; }

// The variable wins over value_. The scale converts the variable's unit into the unit of the
// equation, so the two sources can be used alike.
double CoDimension::Parameter() const {
    if (const ParCoord* c = VariableCoord()) return c->GetValue() * VariableScale();
    return value_;
}

void CoDimension::SetParameter(double value) {
    value_ = value;
    // The value goes to the variable unscaled. A class whose variable uses another unit must
    // override this as well as VariableScale, as the angular dimension does.
    if (ParCoord* c = VariableCoord()) c->SetValue(value);
}

void CoDimension::GetUsedCoords(ParCoordList& coords) {
    if (ParCoord* c = VariableCoord()) coords.Add(c);
    // This guard lets the GetOwnCoords overrides dereference dimension_ without a check of their
    // own.
    if (dimension_) GetOwnCoords(coords);
}

void CoDimension::GetTapeObjects(TapeObjList& objs) {
    objs.Add(TapeOf(dimension_));
    if (variable_) objs.Add(variable_);
}

// Must be called after the last Add, because it reads the highest index from the sink. A variable
// is an unknown of the equation and gets a cell of -1; a stored value is a constant and gets none.
bool CoDimension::SubtractNominal(DerivSink& sink, double& residual, int& maxIndex) {
    if (ParCoord* c = VariableCoord()) {
        residual -= c->GetValue();
        sink.Add(*c, -1.0);
    } else {
        residual -= value_;
    }
    maxIndex = sink.Max(maxIndex);
    return true;
}

const CoDimension* CoDimension::Comparable(const Constraint& other) const {
    // The type is compared before the class, so a straight and a non-straight linear dimension
    // never match although they share one class.
    if (other.GetConstrType() != GetConstrType()) return nullptr;
    return dynamic_cast<const CoDimension*>(&other);
}

// A point lacking x or y is reported as missing, so callers may use both coordinates after a
// single null test.
ParPoint* CoDimension::DimPoint(int index) const {
    return dimension_ ? WholeOrNull(dimension_->GetOrCreateParPoint(index, nullptr)) : nullptr;
}

template <class Link>
void CoDimension::ReadBody(reader& in, CoDimension* c) {
    Constraint::Read(in, c);
    in >> c->value_;
    // The cast goes across from the link interface to the drawing object. A reference without that
    // interface leaves null here, and CalculateDerives then answers false.
    c->dimension_ = dynamic_cast<MdViewObj*>(ReadReference<Link>(in));
    // Streams up to this version hold no variable reference, and asking for one would consume the
    // data that follows the body.
    c->variable_ = in.version() > 0x05500000 ? ReadReference<ParVariable>(in) : nullptr;
}

void CoDimension::WriteBody(writer& out, const CoDimension* c) {
    Constraint::Write(out, c);
    // Writes the effective value, not value_, so a change made through the variable since the last
    // SetParameter is kept in the stored number.
    out << c->Parameter() << TapeOf(c->dimension_) << c->variable_;
}

// ---- CoLinDimension ----

CoLinDimension::CoLinDimension(MdViewObj& dimension) : CoDimension(&dimension) { Rebuild(); }

void CoLinDimension::Rebuild() {
    const LinDimensionLink* lin = Lin();
    linFlags_ = lin && lin->IsBetweenTwoObjects() ? 1 : 0;
    DeterminateSign();
}

LinDimensionLink* CoLinDimension::Lin() const { return dynamic_cast<LinDimensionLink*>(dimension_); }

ParCoord* CoLinDimension::Direction() const {
    LinDimensionLink* lin = Lin();
    return lin ? lin->GetOrCreateParamDir(false) : nullptr;
}

// The type is asked of the dimension on each call and can change with it; nothing may rely on the
// type found at construction.
uint16_t CoLinDimension::GetConstrType() const {
    const LinDimensionLink* lin = Lin();
    return lin && lin->IsStraightDistance() ? cot_LinDimensionStraight : cot_LinDimension;
}

// Records on which side of p1 the second point lies along the measured axis. With p1.x = 10 and
// p2.x = 4 in a horizontal dimension, delta is -6 and the sign -1; equal positions also give -1.
// Straight, two-object and oblique dimensions keep 0, as their equations do not use it.
void CoLinDimension::DeterminateSign() {
    sign_ = 0;
    const LinDimensionLink* lin = Lin();
    if (!lin || lin->IsStraightDistance() || IsBetweenTwoObjects()) return;
    const ParCoord* dir = Direction();
    const ParPoint *p1 = DimPoint(0), *p2 = DimPoint(1);
    if (!dir || !p1 || !p2) return;
    const double b = dir->GetValue();
    double delta;
    if (IsHorizontal(b))
        delta = p2->x->GetValue() - p1->x->GetValue();
    else if (IsVertical(b))
        delta = p2->y->GetValue() - p1->y->GetValue();
    else
        return;
    sign_ = delta > 0 ? 1 : -1;
}

void CoLinDimension::GetOwnCoords(ParCoordList& coords) { dimension_->GetUsedCoords(&coords); }

bool CoLinDimension::IsEqual(const Constraint& other, bool byCoords) {
    const CoDimension* base = Comparable(other);
    const auto* o = dynamic_cast<const CoLinDimension*>(base);
    if (!o) return false;
    if (!byCoords) return o->dimension_ == dimension_;
    // Only the non-straight type is measured differently between two objects, so the flag matters
    // only there.
    if (GetConstrType() == cot_LinDimension && o->linFlags_ != linFlags_) return false;
    if (!SamePair<ParPoint>(DimPoint(0), DimPoint(1), o->DimPoint(0), o->DimPoint(1), SamePoint))
        return false;
    if (GetConstrType() == cot_LinDimensionStraight) return true;
    // The third point gives the direction of the measured line here, so it takes the place of the
    // direction angle in the comparison.
    if (IsBetweenTwoObjects()) return SamePoint(DimPoint(2), o->DimPoint(2));
    const ParCoord *d1 = Direction(), *d2 = o->Direction();
    if (!d1 || !d2) return d1 == d2;
    double diff = d1->GetValue() - d2->GetValue();
    NormalizeAngle(diff);
    // A difference just below zero comes back from the normalization just below a full turn, hence
    // the second test. Directions half a turn apart stay different.
    return std::fabs(diff) < Math::AngleEps || std::fabs(diff - Math::PI2) < Math::AngleEps;
}

bool CoLinDimension::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    LinDimensionLink* lin = Lin();
    ParPoint *p1 = DimPoint(0), *p2 = DimPoint(1);
    if (!lin || !p1 || !p2) return false;
    const double x1 = p1->x->GetValue(), y1 = p1->y->GetValue();
    const double x2 = p2->x->GetValue(), y2 = p2->y->GetValue();
    DerivSink sink(derivs);
    if (lin->IsStraightDistance()) {
        // The derivative of a length is the unit vector between its ends. For (0, 0) and (3, 4)
        // the length is 5 and the cells are -0.6 and 0.6 in x, -0.8 and 0.8 in y; a nominal of 4
        // leaves a residual of 1.
        const double dx = x2 - x1, dy = y2 - y1;
        const double len = std::hypot(dx, dy);
        residual = len;
        // Coinciding points have no direction to divide by, so the row is refused.
        if (!(len >= Math::LengthEps)) return false;
        const double cx = dx / len, cy = dy / len;
        // The axis-parallel rows weigh the two ends 1.1 and 0.9: that is the
        // row the solver is given.
        if (std::fabs(cx) < Math::LengthEps) {
            sink.Add(*p1->y, -1.1 * cy);
            sink.Add(*p2->y, 0.9 * cy);
        } else if (std::fabs(cy) < Math::LengthEps) {
            sink.Add(*p1->x, -1.1 * cx);
            sink.Add(*p2->x, 0.9 * cx);
        } else {
            sink.Add(*p1->x, -cx);
            sink.Add(*p2->x, cx);
            sink.Add(*p1->y, -cy);
            sink.Add(*p2->y, cy);
        }
    } else if (IsBetweenTwoObjects()) {
        ParPoint* p3 = DimPoint(2);
        if (!p3) return false;
        const double x3 = p3->x->GetValue(), y3 = p3->y->GetValue();
        double ux = x3 - x1, uy = y3 - y1;
        const double len = std::hypot(ux, uy);
        if (!(len >= Math::LengthEps)) return false;
        ux /= len;
        uy /= len;
        // t is the position of p2's foot on the line from p1 to p3, as a fraction of that length.
        // With p1 = (0, 0), p3 = (10, 0) and p2 = (4, 3), t is 0.4, s is 0.6, the foot is (4, 0)
        // and the distance 3.
        const double t = ((x2 - x1) * ux + (y2 - y1) * uy) / len;
        const double s = 1.0 - t;
        const double wx = x1 * s + x3 * t - x2, wy = y1 * s + y3 * t - y2;
        const double d = std::hypot(wx, wy);
        residual = d;
        double nx, ny;
        // With p2 on the line the distance vector vanishes; the line's own normal then still gives
        // the solver a direction in which to move the points.
        UnitNormal(wx, wy, d, -uy, ux, nx, ny);
        // The foot moves with both line ends in proportion to s and t. In the example the normal
        // is (0, -1), so p1.y gets -0.6, p3.y gets -0.4 and p2.y gets 1, and shifting all three
        // points together changes nothing.
        sink.Add(*p1->x, s * nx);
        sink.Add(*p1->y, s * ny);
        sink.Add(*p3->x, t * nx);
        sink.Add(*p3->y, t * ny);
        sink.Add(*p2->x, -nx);
        sink.Add(*p2->y, -ny);
    } else {
        const ParCoord* dir = Direction();
        if (!dir) return false;
        const double b = dir->GetValue();
        const double sign = sign_;
        if (IsHorizontal(b) || IsVertical(b)) {
            const bool horizontal = IsHorizontal(b);
            ParCoord& a1 = horizontal ? *p1->x : *p1->y;
            ParCoord& a2 = horizontal ? *p2->x : *p2->y;
            residual = a2.GetValue() - a1.GetValue();
            // The stored sign is used instead of the absolute value, so the residual runs on
            // smoothly when the points pass each other. For 10 and 4 with sign -1 the measurement
            // is 6, and the cells are 1 on the first point and -1 on the second.
            if (sign_ < 0) residual = -residual;
            sink.Add(a1, -sign);
            sink.Add(a2, sign);
        } else {
            // (c, s) is the dimension's direction turned by a quarter turn. p2 is projected onto
            // the line through p1 along it, which leaves only the separation along the direction
            // itself. With b = pi/4, p1 = (0, 0) and p2 = (2, 0), the foot is (1, -1) and the
            // distance about 1.414.
            const double c = std::cos(b + std::numbers::pi / 2), s = std::sin(b + std::numbers::pi / 2);
            const double u = (x2 - x1) * c + (y2 - y1) * s;
            const double wx = x1 + c * u - x2, wy = y1 + s * u - y2;
            const double d = std::hypot(wx, wy);
            residual = d;
            double nx, ny;
            UnitNormal(wx, wy, d, -s, c, nx, ny);
            sink.Add(*p1->x, nx);
            sink.Add(*p1->y, ny);
            sink.Add(*p2->x, -nx);
            sink.Add(*p2->y, -ny);
        }
    }
    return SubtractNominal(sink, residual, maxIndex);
}

void CoLinDimension::Read(reader& in, CoLinDimension* c) {
    ReadBody<LinDimensionLink>(in, c);
    // The flag and the sign are not in the stream; they are derived from the dimension, which
    // ReadBody has to set first.
    c->Rebuild();
}

// ---- CoCirDimension ----

ParCoord* CoCirDimension::Radius() const {
    auto* cir = dynamic_cast<CircleDimensionLink*>(dimension_);
    return cir ? cir->GetParamRadius(nullptr) : nullptr;
}

void CoCirDimension::GetOwnCoords(ParCoordList& coords) {
    if (ParCoord* r = Radius()) coords.Add(r);
}

bool CoCirDimension::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = dynamic_cast<const CoCirDimension*>(Comparable(other));
    if (!o) return false;
    // By coordinates, a radius and a diameter dimension on the same circle state the same
    // condition, as both bind the same radius coordinate.
    return byCoords ? o->Radius() == Radius() : o->dimension_ == dimension_;
}

bool CoCirDimension::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    ParCoord* r = Radius();
    if (!r) return false;
    // A diameter grows twice as fast as the radius: with r = 5 the measurement is 10 and the cell
    // 2, so a nominal of 8 leaves a residual of 2.
    const double k = dimension_->GetObjType() == mdt_DiamDim ? 2.0 : 1.0;
    residual = k * r->GetValue();
    DerivSink sink(derivs);
    sink.Add(*r, k);
    return SubtractNominal(sink, residual, maxIndex);
}

void CoCirDimension::Read(reader& in, CoCirDimension* c) { ReadBody<CircleDimensionLink>(in, c); }

// ---- CoAngDimension ----

AngDimensionLink* CoAngDimension::Ang() const { return dynamic_cast<AngDimensionLink*>(dimension_); }

double CoAngDimension::VariableScale() const { return Math::DEGRAD; }

void CoAngDimension::SetParameter(double value) {
    value_ = value;
    // value_ is in radians like the equation, while the variable holds degrees: pi/2 is stored as
    // it is and reaches the variable as 90.
    if (ParCoord* c = VariableCoord()) c->SetValue(value * Math::RADDEG);
}

void CoAngDimension::GetOwnCoords(ParCoordList& coords) {
    AngDimensionLink* ang = Ang();
    if (!ang) return;
    for (int i = 0; i < 2; ++i)
        if (MdViewObj* line = ang->GetBaseLine(i)) line->GetUsedCoords(&coords);
}

bool CoAngDimension::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = dynamic_cast<const CoAngDimension*>(Comparable(other));
    if (!o) return false;
    if (!byCoords) return o->dimension_ == dimension_;
    AngDimensionLink *a = Ang(), *b = o->Ang();
    if (!a || !b) return a == b;
    return SamePair<MdViewObj>(a->GetBaseLine(0), a->GetBaseLine(1), b->GetBaseLine(0), b->GetBaseLine(1),
                               Identical<MdViewObj>);
}

bool CoAngDimension::SubtractNominal(DerivSink& sink, double& residual, int& maxIndex) {
    ParCoord* c = VariableCoord();
    if (!c) return CoDimension::SubtractNominal(sink, residual, maxIndex);
    const double v = c->GetValue();
    // The variable's sign is dropped, so 90 and -90 both take off pi/2. The cell follows the slope
    // of the absolute value: negative for a positive variable, otherwise positive.
    residual -= std::fabs(v * Math::DEGRAD);
    sink.Add(*c, v > 0 ? -Math::DEGRAD : Math::DEGRAD);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool CoAngDimension::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    AngDimensionLink* ang = Ang();
    if (!ang) return false;
    // The dimension arc is needed for its sense only: the order of its end parameters decides
    // which base line the angle starts from.
    const auto* arc = dynamic_cast<const MbTrimmedCurve*>(ang->GetDimLineCurve());
    if (!arc) return false;
    const unsigned char bits = ang->GetBaseLineFlags();
    // The angle runs from line A to line B in the sense of the arc.
    const bool forward = arc->GetT2() > arc->GetT1();
    MdViewObj* lineA = ang->GetBaseLine(forward ? 0 : 1);
    MdViewObj* lineB = ang->GetBaseLine(forward ? 1 : 0);
    const bool fromStartA = (bits & (forward ? 1 : 2)) != 0;
    const bool fromStartB = (bits & (forward ? 2 : 1)) != 0;
    if (!lineA || !lineB) return false;
    auto pt = [](MdViewObj* line, int i) { return WholeOrNull(line->GetOrCreateParPoint(i, nullptr)); };
    ParPoint* a0 = pt(lineA, fromStartA ? 0 : 1);
    ParPoint* a1 = pt(lineA, fromStartA ? 1 : 0);
    ParPoint* b0 = pt(lineB, fromStartB ? 0 : 1);
    ParPoint* b1 = pt(lineB, fromStartB ? 1 : 0);
    if (!a0 || !a1 || !b0 || !b1) return false;
    const double ax = a1->x->GetValue() - a0->x->GetValue(), ay = a1->y->GetValue() - a0->y->GetValue();
    const double bx = b1->x->GetValue() - b0->x->GetValue(), by = b1->y->GetValue() - b0->y->GetValue();
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by;
    // A line of almost no length has no direction, and its squared length divides the derivatives
    // below.
    if (!(aa >= Math::LengthEps) || !(bb >= Math::LengthEps)) return false;
    const double k = dimension_->GetObjType() == mdt_AngBreakDim ? 2.0 : 1.0;
    // Cross and dot product give the signed angle from A to B: directions (1, 0) and (0, 1) give 1
    // and 0, hence pi/2. No normalization is needed, as both products carry the same factor.
    const double theta = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (std::fabs(theta - std::numbers::pi) < Math::AngleEps) {
        // Opposite directions measure only along one line.
        const MbLine lineOfA(MbCartPoint(a0->x->GetValue(), a0->y->GetValue()), MbVector(ax, ay));
        if (lineOfA.DistanceToPoint(MbCartPoint(b0->x->GetValue(), b0->y->GetValue())) > Math::LengthEps)
            return false;
    }
    residual = k * theta;
    // A clockwise angle becomes its counterclockwise complement: with k = 1, -pi/2 turns into 3
    // pi/2. The shift is constant, so the derivatives stay as they are.
    if (residual < 0) residual += Math::PI2;
    // Moving an end across its line turns the line by the shift over its length, hence the
    // division by the squared length. For A = (2, 0) with k = 1, apx is 0.5, so the y cells are
    // 0.5 at a0 and -0.5 at a1.
    double apx = ax * k / aa, apy = ay * k / aa;
    double bpx = bx * k / bb, bpy = by * k / bb;
    // An axis-parallel direction gets a small cell instead of none.
    auto nudge = [](double& vx, double& vy) {
        if (std::fabs(vx) < Math::LengthEps)
            vx = 0.001;
        else if (std::fabs(vy) < Math::LengthEps)
            vy = 0.001;
    };
    nudge(apx, apy);
    nudge(bpx, bpy);
    DerivSink sink(derivs);
    sink.Add(*a0->x, -apy);
    sink.Add(*a0->y, apx);
    sink.Add(*a1->x, apy);
    sink.Add(*a1->y, -apx);
    sink.Add(*b0->x, bpy);
    sink.Add(*b0->y, -bpx);
    sink.Add(*b1->x, -bpy);
    sink.Add(*b1->y, bpx);
    return SubtractNominal(sink, residual, maxIndex);
}

void CoAngDimension::Read(reader& in, CoAngDimension* c) { ReadBody<AngDimensionLink>(in, c); }

// ---- CoOrdinateDimension ----

void CoOrdinateDimension::GetOwnCoords(ParCoordList& coords) {
    for (int i = 0; i < 2; ++i) {
        ParPoint* p = dimension_->GetOrCreateParPoint(i, nullptr);
        // A point needs only its y to be listed, whereas CalculateDerives asks for whole points.
        if (p && p->y) coords.Add(p->y);
    }
}

bool CoOrdinateDimension::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = dynamic_cast<const CoOrdinateDimension*>(Comparable(other));
    if (!o) return false;
    if (!byCoords) return o->dimension_ == dimension_;
    auto y = [](const CoOrdinateDimension* c, int i) {
        ParPoint* p = c->dimension_ ? c->dimension_->GetOrCreateParPoint(i, nullptr) : nullptr;
        return p ? p->y : nullptr;
    };
    // The order of the points is free, since the equation uses the absolute difference of their
    // heights.
    return SamePair<ParCoord>(y(this, 0), y(this, 1), y(o, 0), y(o, 1), Identical<ParCoord>);
}

bool CoOrdinateDimension::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!dynamic_cast<OrdinateDimensionLink*>(dimension_)) return false;
    ParPoint *origin = DimPoint(0), *measured = DimPoint(1);
    if (!origin || !measured) return false;
    const double delta = measured->y->GetValue() - origin->y->GetValue();
    // The side is found anew on each call, unlike the linear dimension's stored sign. Heights 2
    // and 7 give 5 with cells -1 and 1; 7 and 2 also give 5, with the cells reversed. Equal
    // heights take the negative side, so the row still has non-zero cells.
    const double s = delta > 0 ? 1.0 : -1.0;
    residual = std::fabs(delta);
    DerivSink sink(derivs);
    sink.Add(*origin->y, -s);
    sink.Add(*measured->y, s);
    return SubtractNominal(sink, residual, maxIndex);
}

void CoOrdinateDimension::Read(reader& in, CoOrdinateDimension* c) { ReadBody<OrdinateDimensionLink>(in, c); }
