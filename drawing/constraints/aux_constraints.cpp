/*
 * Each constraint here turns a geometric relation between drawing points and coordinates into one
 * scalar equation for a solver. CalculateDerives reads the current coordinates, sets the residual,
 * which is zero when the relation holds, and puts the partial derivatives into derivs through a
 * DerivSink; it returns false when a needed object is absent or, in many classes, when the
 * geometry is degenerate. GetUsedCoords names the coordinates that receive cells, so points that
 * merely drive an equation are left out of it, while GetTapeObjects names the referenced objects
 * too. Several classes capture their target from the geometry at construction, and a few capture
 * it again in Read. Read and Write must keep the same field order, since nothing in the stream
 * code here marks the fields.
 */
#include "drawing/constraints/aux_constraints.h"

#include <cmath>

#include "drawing/constraints/equation_parts.h"
#include "geometry/curves/math_tolerances.h"

// The registration order fixes which class keeps a stream tag that two names
// might share.
IMP_PERSISTENT_CLASS(CoAuxWeightCentre);
IMP_PERSISTENT_CLASS(CoAuxAngle0X);
IMP_PERSISTENT_CLASS(CoAuxAngle2Points);
IMP_PERSISTENT_CLASS(CoAuxAngle3Points);
IMP_PERSISTENT_CLASS(CoAuxPointOnLineSeg);
IMP_PERSISTENT_CLASS(CoAuxPointOnFixedLine);
IMP_PERSISTENT_CLASS(CoAuxPointOnLine);
IMP_PERSISTENT_CLASS(CoAuxPointOnFixedCircle);
IMP_PERSISTENT_CLASS(CoAuxFixedCentreCircle);
IMP_PERSISTENT_CLASS(CoAuxPointOnCircle);
IMP_PERSISTENT_CLASS(CoAuxLength);
IMP_PERSISTENT_CLASS(CoAuxEqualLength);
IMP_PERSISTENT_CLASS(CoAuxDelta);
IMP_PERSISTENT_CLASS(CoAuxRadiusMore);
IMP_PERSISTENT_CLASS(CoAuxRadiusOnBisector);
IMP_PERSISTENT_CLASS(CoAuxRadiusEqualLength);
IMP_PERSISTENT_CLASS(CoAuxHelix);

using namespace equation_parts;

namespace {

ParPoint* ReadPoint(reader& in) { return ReadReference<ParPoint>(in); }
ParCoord* ReadCoord(reader& in) { return ReadReference<ParCoord>(in); }

// Checks the point and both its coordinates before a caller dereferences p->x and p->y directly,
// as the radius circle classes do once Centre has succeeded.
bool Whole(const ParPoint* p) { return p && p->x && p->y; }

// The squared-distance substitution of the circle family: a component below
// LengthEps becomes +0.001 (x first; at most one).
void Substitute(double& gx, double& gy) {
    // Callers compute the residual first, so the nudge alters the cells and leaves the error as it
    // is. A difference of (0, 5) becomes (0.001, 5), and (0, 0) becomes (0.001, 0), which keeps a
    // row from having no gradient when the point sits on the centre.
    if (std::fabs(gx) < Math::LengthEps)
        gx = 0.001;
    else if (std::fabs(gy) < Math::LengthEps)
        gy = 0.001;
}

// The central angle of the arc a, b about c (theta, in [-pi, pi]) and its
// cells; false when an end lies within the squared tolerance of the centre.
bool CentralAngle(ParPoint* const (&p)[3], XY& a, XY& b, double& theta, DerivSink* sink) {
    // The points are taken as the two ends and then the centre. The references a and b receive the
    // end positions for the caller, and may already be written when the function returns false.
    XY c;
    if (!At(p[0], a) || !At(p[1], b) || !At(p[2], c)) return false;
    const double d1x = a.x - c.x, d1y = a.y - c.y, d2x = b.x - c.x, d2y = b.y - c.y;
    const double e1 = d1x * d1x + d1y * d1y, e2 = d2x * d2x + d2y * d2y;
    // The squared lengths are divisors in the cells below, so a collapsed radius has to stop here.
    if (e1 < Math::LengthEps || e2 < Math::LengthEps) return false;
    // The cross product over the dot product gives a signed angle, positive when a turns
    // counterclockwise to b. With the centre at (0, 0), a = (1, 0) and b = (0, 1) the cross is 1
    // and the dot is 0, so theta is pi/2.
    theta = std::atan2(d1x * d2y - d1y * d2x, d1x * d2x + d1y * d2y);
    if (sink) {
        sink->Add(*p[0]->x, d1y / e1);
        sink->Add(*p[0]->y, -d1x / e1);
        sink->Add(*p[1]->x, -d2y / e2);
        sink->Add(*p[1]->y, d2x / e2);
        // The centre's cells are the negated sums of the two ends' cells, because moving all three
        // points together leaves the angle unchanged. A change to the end cells has to be carried
        // over here.
        sink->Add(*p[2]->x, d2y / e2 - d1y / e1);
        sink->Add(*p[2]->y, d1x / e1 - d2x / e2);
    }
    return true;
}

template <std::size_t N>
void ReadPoints(reader& in, ParPoint* (&p)[N]) {
    // Fills the slots in array order, the order in which WritePoints emits them; the array length
    // is the sole record of how many references the stream holds.
    for (ParPoint*& q : p) q = ReadPoint(in);
}

template <std::size_t N>
void WritePoints(writer& out, ParPoint* const (&p)[N]) {
    for (const ParPoint* q : p) out << q;
}

template <std::size_t N>
void AddPoints(TapeObjList& objs, ParPoint* const (&p)[N]) {
    for (ParPoint* q : p) objs.Add(q);
}

} // namespace

// Gives the direction as an angle counted from 0 up to 2 pi. For (0, -1) atan2 returns -pi/2, and
// adding 2 pi gives 3 pi/2. A zero vector yields 0 by the early return.
double DirectionAngle2Pi(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0) a += Math::PI2;
    return a;
}

// ---- CoAuxDelta ----

bool CoAuxDelta::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxDelta>(*this, other);
    if (!o) return false;
    if (o->c1_ == c1_ && o->c2_ == c2_) return true;
    // byCoords here admits the same two coordinates in swapped roles. They are still compared by
    // address, not by value.
    return byCoords && o->c1_ == c2_ && o->c2_ == c1_;
}

bool CoAuxDelta::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!c1_ || !c2_) return false;
    // With c1 = 3, c2 = 10 and delta_ = 5 the residual is 2. The equation is linear, so the cells
    // are the constants -1 and 1 whatever the values are.
    residual = c2_->GetValue() - c1_->GetValue() - delta_;
    DerivSink sink(derivs);
    sink.Add(*c1_, -1.0);
    sink.Add(*c2_, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxDelta::GetUsedCoords(ParCoordList& coords) {
    for (ParCoord* c : {c1_, c2_})
        if (c) coords.Add(c);
}

void CoAuxDelta::GetTapeObjects(TapeObjList& objs) {
    objs.Add(c1_);
    objs.Add(c2_);
}

void CoAuxDelta::Read(reader& in, CoAuxDelta* c) {
    Constraint::Read(in, c);
    c->c1_ = ReadCoord(in);
    c->c2_ = ReadCoord(in);
    in >> c->delta_;
}

void CoAuxDelta::Write(writer& out, const CoAuxDelta* c) {
    Constraint::Write(out, c);
    out << c->c1_ << c->c2_ << c->delta_;
}

// ---- CoAuxLength ----

CoAuxLength::CoAuxLength(ParPoint& p1, ParPoint& p2) : p1_(&p1), p2_(&p2) {
    // The present distance becomes the length to hold, so a new constraint starts with a zero
    // residual. If either point cannot be read, length_ keeps its initial value.
    XY a, b;
    if (At(p1_, a) && At(p2_, b)) length_ = std::hypot(b.x - a.x, b.y - a.y);
}

bool CoAuxLength::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxLength>(*this, other);
    return o && PairEither(p1_, p2_, o->p1_, o->p2_, byCoords);
}

// The residual is the current distance minus the held one. For (0, 0) and (3, 4) with a held
// length of 4 it is 1, and the direction handed to the cells is (0.6, 0.8).
bool CoAuxLength::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    if (!At(p1_, a) || !At(p2_, b)) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    residual = len - length_;
    // Coincident points have no direction, and dividing by len would fail. A fixed diagonal of
    // roughly unit length stands in, so the row still has a gradient that can drive the points
    // apart.
    const bool apart = len >= Math::LengthEps;
    const double ux = apart ? dx / len : 0.707, uy = apart ? dy / len : 0.707;
    DerivSink sink(derivs);
    AddLengthCells(sink, *p1_, *p2_, ux, uy, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxLength::GetUsedCoords(ParCoordList& coords) {
    AddPointCoords(coords, p1_);
    AddPointCoords(coords, p2_);
}

void CoAuxLength::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAuxLength::Read(reader& in, CoAuxLength* c) {
    Constraint::Read(in, c);
    c->p1_ = ReadPoint(in);
    c->p2_ = ReadPoint(in);
    XY a, b;
    // The length is not in the stream but measured again from the points, so they must already
    // have their coordinates at this moment; otherwise the held length becomes 0.
    c->length_ = At(c->p1_, a) && At(c->p2_, b) ? std::hypot(b.x - a.x, b.y - a.y) : 0.0;
}

void CoAuxLength::Write(writer& out, const CoAuxLength* c) {
    Constraint::Write(out, c);
    out << c->p1_ << c->p2_;
}

// ---- CoAuxEqualLength ----

bool CoAuxEqualLength::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxEqualLength>(*this, other);
    return o && Membership(p_, o->p_, byCoords);
}

// Compares addresses, so another point at the same position does not count as used.
bool CoAuxEqualLength::IsPointUsed(const ParPoint& p) const {
    for (const ParPoint* q : p_)
        if (q == &p) return true;
    return false;
}

// Compares the segment p_[0] to p_[1] with p_[2] to p_[3]. Lengths 5 and 3 give a residual of 2;
// the first segment's cells carry the factor 1 and the second's carry -1, so growing the second
// segment lowers the error.
bool CoAuxEqualLength::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a1, a2, b1, b2;
    if (!At(p_[0], a1) || !At(p_[1], a2) || !At(p_[2], b1) || !At(p_[3], b2)) return false;
    const double ax = a2.x - a1.x, ay = a2.y - a1.y, bx = b2.x - b1.x, by = b2.y - b1.y;
    const double la = std::hypot(ax, ay);
    // Both lengths are divisors for the unit directions below, so the lower limit also rules out
    // division by zero. A segment outside the limits makes the whole equation unavailable for this
    // pass.
    if (la < Math::minLength || la > Math::maxLength) return false;
    const double lb = std::hypot(bx, by);
    if (lb < Math::minLength || lb > Math::maxLength) return false;
    residual = la - lb;
    DerivSink sink(derivs);
    AddLengthCells(sink, *p_[0], *p_[1], ax / la, ay / la, 1.0);
    AddLengthCells(sink, *p_[2], *p_[3], bx / lb, by / lb, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxEqualLength::GetUsedCoords(ParCoordList& coords) {
    for (const ParPoint* p : p_) AddPointCoords(coords, p);
}

void CoAuxEqualLength::GetTapeObjects(TapeObjList& objs) { AddPoints(objs, p_); }

void CoAuxEqualLength::Read(reader& in, CoAuxEqualLength* c) {
    Constraint::Read(in, c);
    ReadPoints(in, c->p_);
}

void CoAuxEqualLength::Write(writer& out, const CoAuxEqualLength* c) {
    Constraint::Write(out, c);
    WritePoints(out, c->p_);
}

// ---- CoAuxWeightCentre ----

bool CoAuxWeightCentre::IsEqual(const Constraint& other, bool) {
    const auto* o = SameType<CoAuxWeightCentre>(*this, other);
    return o && o->c1_ == c1_ && o->c2_ == c2_;
}

bool CoAuxWeightCentre::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!c1_ || !c2_) return false;
    // There is no target value: the residual stays 0 and both cells are 1, so the row asks that
    // the changes of the two coordinates cancel. If c1_ moves by 2, c2_ has to move by -2, which
    // keeps their sum as it was.
    residual = 0.0;
    DerivSink sink(derivs);
    sink.Add(*c1_, 1.0);
    sink.Add(*c2_, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxWeightCentre::GetUsedCoords(ParCoordList& coords) {
    for (ParCoord* c : {c1_, c2_})
        if (c) coords.Add(c);
}

void CoAuxWeightCentre::GetTapeObjects(TapeObjList& objs) {
    objs.Add(c1_);
    objs.Add(c2_);
}

void CoAuxWeightCentre::Read(reader& in, CoAuxWeightCentre* c) {
    Constraint::Read(in, c);
    c->c1_ = ReadCoord(in);
    c->c2_ = ReadCoord(in);
}

void CoAuxWeightCentre::Write(writer& out, const CoAuxWeightCentre* c) {
    Constraint::Write(out, c);
    out << c->c1_ << c->c2_;
}

// ---- CoAuxAngle0X ----

CoAuxAngle0X::CoAuxAngle0X(ParPoint& p1, ParPoint& p2) : p1_(&p1), p2_(&p2) { TakeAngle(); }

// Takes the present direction from p1_ to p2_ as the angle to hold, in the range of
// DirectionAngle2Pi. The constructor and Read share it, which is why Write stores no angle.
// Unreadable points give 0.
void CoAuxAngle0X::TakeAngle() {
    XY a, b;
    angle_ = At(p1_, a) && At(p2_, b) ? DirectionAngle2Pi(b.x - a.x, b.y - a.y) : 0.0;
}

bool CoAuxAngle0X::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxAngle0X>(*this, other);
    return o && PairEither(p1_, p2_, o->p1_, o->p2_, byCoords);
}

bool CoAuxAngle0X::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    if (!At(p1_, a) || !At(p2_, b)) return false;
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    // Here l is the squared length, and it is the divisor for the direction cells, so nearly
    // coincident points have to be refused.
    if (l < Math::LengthEps) return false;
    const double ca = std::cos(angle_), sa = std::sin(angle_);
    // This is the held angle minus the current direction, taken through atan2 of its sine and
    // cosine so that it lands in -pi to pi. A held 10 degrees against a direction of 350 degrees
    // gives 20 degrees, not -340. The direction enters with a minus sign, hence the factor -1.0
    // for its cells.
    residual = std::atan2(dx * sa - dy * ca, dx * ca + dy * sa);
    DerivSink sink(derivs);
    AddDirectionCells(sink, *p1_, *p2_, dx, dy, l, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxAngle0X::GetUsedCoords(ParCoordList& coords) {
    AddPointCoords(coords, p1_);
    AddPointCoords(coords, p2_);
}

void CoAuxAngle0X::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAuxAngle0X::Read(reader& in, CoAuxAngle0X* c) {
    Constraint::Read(in, c);
    c->p1_ = ReadPoint(in);
    c->p2_ = ReadPoint(in);
    // Must follow both point reads, since the angle is measured from them.
    c->TakeAngle();
}

void CoAuxAngle0X::Write(writer& out, const CoAuxAngle0X* c) {
    Constraint::Write(out, c);
    out << c->p1_ << c->p2_;
}

// ---- CoAuxHelix ----

bool CoAuxHelix::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxHelix>(*this, other);
    return o && PairEither(p1_, p2_, o->p1_, o->p2_, byCoords);
}

// Holds p2_ on a curve about the pole p1_. With r the distance between the points and phi the
// direction measured from angle_, the general case is r = b_ cos(phi) plus or minus a_, written
// without roots as (r^2 - b_ u)^2 = a_^2 r^2.
bool CoAuxHelix::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    if (!At(p1_, a) || !At(p2_, b)) return false;
    const double ca = std::cos(angle_), sa = std::sin(angle_);
    const double dx = b.x - a.x, dy = b.y - a.y;
    // u runs along the axis at angle_ and v across it, so the curve equation below needs no angle.
    const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
    double fu, fv;
    // With a_ near zero the general form shrinks to the square of w, whose gradient vanishes on
    // the curve itself. The unsquared form is used instead: a circle through p1_ whose diameter b_
    // lies along the axis.
    if (std::fabs(a_) < Math::LengthEps) {
        residual = u * u + v * v - b_ * u;
        fu = 2 * u - b_;
        fv = 2 * v;
    } else {
        // With a_ = 2, b_ = 3, u = 5 and v = 0, t is 25 and w is 10, so the residual is 100 - 4 *
        // 25 = 0 and the point lies on the curve; fu is then 5 * (40 - 8) - 60 = 100.
        const double t = u * u + v * v, w = t - b_ * u;
        residual = w * w - a_ * a_ * t;
        fu = u * (4 * w - 2 * a_ * a_) - 2 * w * b_;
        fv = v * (4 * w - 2 * a_ * a_);
    }
    // Turns the gradient back from the rotated frame to the sheet axes. The equation depends on
    // the difference of the points alone, so p1_ receives the same values with the opposite sign.
    const double gx = fu * ca - fv * sa, gy = fu * sa + fv * ca;
    DerivSink sink(derivs);
    sink.Add(*p1_->x, -gx);
    sink.Add(*p1_->y, -gy);
    sink.Add(*p2_->x, gx);
    sink.Add(*p2_->y, gy);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxHelix::GetUsedCoords(ParCoordList& coords) {
    // Collects axis 0 of both points before axis 1 of either, where the other classes go point by
    // point. Absent points and absent coordinates are skipped.
    for (unsigned axis = 0; axis < 2; ++axis)
        for (const ParPoint* p : {p1_, p2_})
            if (ParCoord* c = p ? p->Selected(axis) : nullptr) coords.Add(c);
}

void CoAuxHelix::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAuxHelix::Read(reader& in, CoAuxHelix* c) {
    Constraint::Read(in, c);
    c->p1_ = ReadPoint(in);
    c->p2_ = ReadPoint(in);
    in >> c->a_ >> c->b_ >> c->angle_;
}

void CoAuxHelix::Write(writer& out, const CoAuxHelix* c) {
    Constraint::Write(out, c);
    out << c->p1_ << c->p2_ << c->a_ << c->b_ << c->angle_;
}

// ---- CoAuxAngle2Points ----

bool CoAuxAngle2Points::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxAngle2Points>(*this, other);
    // The angle must be the same coordinate object even with byCoords; an equal value in another
    // object does not match.
    return o && o->angle_ == angle_ && PairEither(p1_, p2_, o->p1_, o->p2_, byCoords);
}

// Works as CoAuxAngle0X does, except that the angle is itself a coordinate the solver may change,
// so it is read afresh on each call and gets its own cell.
bool CoAuxAngle2Points::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    if (!angle_ || !At(p1_, a) || !At(p2_, b)) return false;
    const double angle = angle_->GetValue();
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    if (l < Math::LengthEps) return false;
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Before folding this is the angle minus the direction from p1_ to p2_: an angle of 0.5 with
    // points (0, 0) and (1, 0) gives 0.5. That is why the angle's cell is 1 and the direction
    // cells carry -1.
    residual = Fold(-std::atan2(dy * ca - dx * sa, dx * ca + dy * sa));
    DerivSink sink(derivs);
    sink.Add(*angle_, 1.0);
    AddDirectionCells(sink, *p1_, *p2_, dx, dy, l, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxAngle2Points::GetUsedCoords(ParCoordList& coords) {
    if (angle_) coords.Add(angle_);
    AddPointCoords(coords, p1_);
    AddPointCoords(coords, p2_);
}

void CoAuxAngle2Points::GetTapeObjects(TapeObjList& objs) {
    objs.Add(angle_);
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAuxAngle2Points::Read(reader& in, CoAuxAngle2Points* c) {
    Constraint::Read(in, c);
    c->angle_ = ReadCoord(in);
    c->p1_ = ReadPoint(in);
    c->p2_ = ReadPoint(in);
}

void CoAuxAngle2Points::Write(writer& out, const CoAuxAngle2Points* c) {
    Constraint::Write(out, c);
    out << c->angle_ << c->p1_ << c->p2_;
}

// ---- CoAuxAngle3Points ----

CoAuxAngle3Points::CoAuxAngle3Points(ParPoint& p1, ParPoint& p2, const MbCartPoint& centre)
    : p1_(&p1), p2_(&p2), centre_(centre) {
    XY a, b;
    if (!At(p1_, a) || !At(p2_, b)) return;
    const double d1x = a.x - centre.x, d1y = a.y - centre.y, d2x = b.x - centre.x, d2y = b.y - centre.y;
    // The dot product goes in as the x part and the cross product as the y part, so the result is
    // the counterclockwise turn from p1 to p2 about the centre, measured from 0 up to 2 pi.
    angle_ = DirectionAngle2Pi(d1x * d2x + d1y * d2y, d1x * d2y - d1y * d2x);
}

bool CoAuxAngle3Points::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxAngle3Points>(*this, other);
    if (!o) return false;
    const ParPoint* const mine[] = {p1_, p2_};
    const ParPoint* const theirs[] = {o->p1_, o->p2_};
    return Membership(mine, theirs, byCoords);
}

// Holds the turn from p1_ to p2_ about the stored centre. p1_ is read on each call as the
// reference direction but gets no cells, so the error is corrected by moving p2_; GetUsedCoords
// has to agree with that.
bool CoAuxAngle3Points::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    if (!At(p1_, a) || !At(p2_, b)) return false;
    const double d1x = a.x - centre_.x, d1y = a.y - centre_.y;
    if (d1x * d1x + d1y * d1y < Math::LengthEps) return false;
    const double d2x = b.x - centre_.x, d2y = b.y - centre_.y, l2 = d2x * d2x + d2y * d2y;
    if (l2 < Math::LengthEps) return false;
    double theta = std::atan2(d1x * d2y - d1y * d2x, d1x * d2x + d1y * d2y);
    // Brings theta into the range in which the constructor stores angle_, because the two are
    // subtracted directly. With the centre at (0, 0), p1_ at (1, 0) and p2_ at (0, -1), atan2
    // gives -pi/2 and theta becomes 3 pi/2.
    if (theta < 0) theta += Math::PI2;
    residual = theta - angle_;
    DerivSink sink(derivs);
    sink.Add(*p2_->x, -d2y / l2);
    sink.Add(*p2_->y, d2x / l2);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxAngle3Points::GetUsedCoords(ParCoordList& coords) { AddPointCoords(coords, p2_); }

void CoAuxAngle3Points::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAuxAngle3Points::Read(reader& in, CoAuxAngle3Points* c) {
    Constraint::Read(in, c);
    c->p1_ = ReadPoint(in);
    c->p2_ = ReadPoint(in);
    in >> c->centre_.x >> c->centre_.y >> c->angle_;
}

void CoAuxAngle3Points::Write(writer& out, const CoAuxAngle3Points* c) {
    Constraint::Write(out, c);
    out << c->p1_ << c->p2_ << c->centre_.x << c->centre_.y << c->angle_;
}

// ---- CoAuxPointOnLineSeg ----

CoAuxPointOnLineSeg::CoAuxPointOnLineSeg(ParPoint& a, ParPoint& b, ParPoint& q) : a_(&a), b_(&b), q_(&q) {
    // pt_ records where q is now. It is used in the equation when there is no q_.
    XY at;
    if (At(q_, at)) pt_ = MbCartPoint(at.x, at.y);
}

bool CoAuxPointOnLineSeg::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxPointOnLineSeg>(*this, other);
    if (!o || (o->q_ == nullptr) != (q_ == nullptr)) return false;
    // The stored position matters when there is no point object; with one, the live point is
    // compared instead.
    if (!q_ && !SameFixed(pt_.x, pt_.y, o->pt_.x, o->pt_.y)) return false;
    if (!byCoords) return o->a_ == a_ && o->b_ == b_ && o->q_ == q_;
    const ParPoint* const mine[] = {a_, b_};
    const ParPoint* const theirs[] = {o->a_, o->b_};
    return Membership(mine, theirs, true) && (!q_ || SameCoords(q_, o->q_));
}

// Makes the line through a_ and b_ pass through the given point by moving a_ and b_. The point,
// live or stored, is an input and gets no cells.
bool CoAuxPointOnLineSeg::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b, p{pt_.x, pt_.y};
    if (!At(a_, a) || !At(b_, b) || (q_ && !At(q_, p))) return false;
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len < Math::LengthEps) return false;
    const double ux = dx / len, uy = dy / len;
    // m is the place of the point's projection along the segment, 0 at a_ and 1 at b_. It is not
    // clamped, so the projection may fall beyond either end and the relation is to the whole line.
    const double m = ((p.x - a.x) * ux + (p.y - a.y) * uy) / len, o = 1 - m;
    const double fx = a.x * o + b.x * m - p.x, fy = a.y * o + b.y * m - p.y;
    // The residual is the distance from the point to its projection. With a_ = (0, 0), b_ = (10,
    // 0) and the point (2, 3), m is 0.2, the projection is (2, 0) and the residual is 3.
    residual = std::hypot(fx, fy);
    const bool apart = residual >= kTinyDistance;
    // Once the point is practically on the line the offset gives no usable direction, so the
    // segment's own normal replaces it and the cells stay defined at the solution.
    const double nx = apart ? fx / residual : -uy, ny = apart ? fy / residual : ux;
    DerivSink sink(derivs);
    // Each end takes the normal weighted by its share of the projection. In the example above the
    // normal is (0, -1), so the y cells are -0.8 and -0.2: raising b_ by 1 shortens the distance
    // by about 0.2.
    sink.Add(*a_->x, o * nx);
    sink.Add(*a_->y, o * ny);
    sink.Add(*b_->x, m * nx);
    sink.Add(*b_->y, m * ny);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxPointOnLineSeg::GetUsedCoords(ParCoordList& coords) {
    AddPointCoords(coords, a_);
    AddPointCoords(coords, b_);
}

void CoAuxPointOnLineSeg::GetTapeObjects(TapeObjList& objs) {
    objs.Add(a_);
    objs.Add(b_);
    if (q_) objs.Add(q_);
}

void CoAuxPointOnLineSeg::Read(reader& in, CoAuxPointOnLineSeg* c) {
    Constraint::Read(in, c);
    c->a_ = ReadPoint(in);
    c->b_ = ReadPoint(in);
    c->q_ = ReadPoint(in);
    in >> c->pt_.x >> c->pt_.y;
}

void CoAuxPointOnLineSeg::Write(writer& out, const CoAuxPointOnLineSeg* c) {
    Constraint::Write(out, c);
    out << c->a_ << c->b_ << c->q_ << c->pt_.x << c->pt_.y;
}

// ---- CoAuxPointOnFixedLine ----

CoAuxPointOnFixedLine::CoAuxPointOnFixedLine(ParPoint& p, ParPoint& ref, MbDirection& dir, bool throughRef)
    : p_(&p), ref_(&ref), dir_(dir) {
    XY at, r;
    // Without throughRef the present offset from p to ref is kept, so the line runs through p as
    // it stands and the residual starts at zero. With throughRef org_ keeps its default.
    if (!throughRef && At(p_, at) && At(ref_, r)) org_ = MbCartPoint(r.x - at.x, r.y - at.y);
}

bool CoAuxPointOnFixedLine::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxPointOnFixedLine>(*this, other);
    if (!o || !SameFixed(org_.x, org_.y, o->org_.x, o->org_.y)) return false;
    // The cross product compares the lines' directions regardless of sense, so opposite directions
    // match. The negated comparison also rejects NaN.
    if (!(std::fabs(dir_.x * o->dir_.y - dir_.y * o->dir_.x) < Math::AngleEps)) return false;
    if ((o->ref_ == nullptr) != (ref_ == nullptr)) return false;
    if (!byCoords) return o->p_ == p_ && o->ref_ == ref_;
    return SameCoords(p_, o->p_) && (!ref_ || SameCoords(ref_, o->ref_));
}

bool CoAuxPointOnFixedLine::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY p, r;
    if (!At(p_, p) || (ref_ && !At(ref_, r))) return false;
    // org_ has two meanings: with ref_ it is an offset from that point, so the line travels with
    // it, and without ref_ it is a fixed point on the line itself.
    const double vx = ref_ ? p.x - r.x + org_.x : p.x - org_.x;
    const double vy = ref_ ? p.y - r.y + org_.y : p.y - org_.y;
    // This is the signed offset across dir_. With dir_ = (1, 0), no ref_, org_ = (0, 0) and p_ =
    // (4, 2) it is 2, and the cells are 0 and 1. ref_ affects the value but gets no cells.
    residual = dir_.x * vy - dir_.y * vx;
    DerivSink sink(derivs);
    sink.Add(*p_->x, -dir_.y);
    sink.Add(*p_->y, dir_.x);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxPointOnFixedLine::GetUsedCoords(ParCoordList& coords) { AddPointCoords(coords, p_); }

void CoAuxPointOnFixedLine::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p_);
    if (ref_) objs.Add(ref_);
}

void CoAuxPointOnFixedLine::Read(reader& in, CoAuxPointOnFixedLine* c) {
    Constraint::Read(in, c);
    c->p_ = ReadPoint(in);
    c->ref_ = ReadPoint(in);
    in >> c->dir_.x >> c->dir_.y >> c->org_.x >> c->org_.y;
}

void CoAuxPointOnFixedLine::Write(writer& out, const CoAuxPointOnFixedLine* c) {
    Constraint::Write(out, c);
    out << c->p_ << c->ref_ << c->dir_.x << c->dir_.y << c->org_.x << c->org_.y;
}

// ---- CoAuxPointOnLine ----

CoAuxPointOnLine::CoAuxPointOnLine(ParPoint& p, ParPoint& a, ParPoint& b, bool baseAtFirst,
                                   bool perpendicular)
    : p_(&p), a_(&a), b_(&b), baseAtFirst_(baseAtFirst), perpendicular_(perpendicular) {
    XY at;
    // Keeps the position of a for use when a_ is absent; b_ has no such substitute and must exist.
    if (At(a_, at)) pt_ = MbCartPoint(at.x, at.y);
}

bool CoAuxPointOnLine::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxPointOnLine>(*this, other);
    if (!o || (o->a_ == nullptr) != (a_ == nullptr)) return false;
    if (o->baseAtFirst_ != baseAtFirst_ || o->perpendicular_ != perpendicular_) return false;
    if (!a_ && !SameFixed(pt_.x, pt_.y, o->pt_.x, o->pt_.y)) return false;
    if (!byCoords) return o->p_ == p_ && o->a_ == a_ && o->b_ == b_;
    return SameCoords(p_, o->p_) && SameCoords(b_, o->b_) && (!a_ || SameCoords(a_, o->a_));
}

// Holds p_ on a line defined by a and b_, both of which are inputs without cells. The line passes
// through one of them and runs along their direction or square to it.
bool CoAuxPointOnLine::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY p, a{pt_.x, pt_.y}, b;
    if (!At(p_, p) || !At(b_, b) || (a_ && !At(a_, a))) return false;
    MbDirection dir;
    dir.Calculate(MbCartPoint(a.x, a.y), MbCartPoint(b.x, b.y));
    // Turns the direction by a quarter counterclockwise. With a = (0, 0), b_ = (10, 0) and the
    // base at b_, a direction (1, 0) becomes (0, 1), so p_ = (12, 5) gives a residual of -2.
    if (perpendicular_) dir = MbDirection(-dir.y, dir.x);
    const XY& base = baseAtFirst_ ? a : b;
    const double vx = p.x - base.x, vy = p.y - base.y;
    residual = dir.x * vy - dir.y * vx;
    DerivSink sink(derivs);
    sink.Add(*p_->x, -dir.y);
    sink.Add(*p_->y, dir.x);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxPointOnLine::GetUsedCoords(ParCoordList& coords) { AddPointCoords(coords, p_); }

void CoAuxPointOnLine::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p_);
    objs.Add(b_);
    if (a_) objs.Add(a_);
}

// The two flags are stored with perpendicular_ first, the reverse of the constructor's argument
// order.
void CoAuxPointOnLine::Read(reader& in, CoAuxPointOnLine* c) {
    Constraint::Read(in, c);
    c->p_ = ReadPoint(in);
    c->a_ = ReadPoint(in);
    c->b_ = ReadPoint(in);
    in >> c->pt_.x >> c->pt_.y >> c->perpendicular_ >> c->baseAtFirst_;
}

void CoAuxPointOnLine::Write(writer& out, const CoAuxPointOnLine* c) {
    Constraint::Write(out, c);
    out << c->p_ << c->a_ << c->b_ << c->pt_.x << c->pt_.y << c->perpendicular_ << c->baseAtFirst_;
}

// ---- CoAuxRadiusMore ----

bool CoAuxRadiusMore::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxRadiusMore>(*this, other);
    return o && Membership(p_, o->p_, byCoords);
}

bool CoAuxRadiusMore::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY a, b;
    double theta = 0;
    // This first call only measures and validates; the cells are added by the second call, once
    // the residual is known.
    if (!CentralAngle(p_, a, b, theta, nullptr)) return false;
    const double h = std::hypot(b.x - a.x, b.y - a.y) * 0.5;
    // A chord at least as long as the diameter cannot be fitted strictly inside a circle of
    // radius_, and the asin below needs an argument under 1, so the folded central angle itself
    // serves as the error.
    if (h >= radius_) {
        residual = Fold(theta);
    } else {
        // span is the angle that this chord subtends in a circle of radius_. A chord of 6 with
        // radius 5 gives h = 3 and a span of 2 asin(0.6), about 1.287, so theta = 1.5 leaves about
        // 0.213.
        const double span = 2 * std::asin(h / radius_);
        // span takes the sign of theta, so arcs of either sense compare by size while the residual
        // still grows with theta, as the cells from CentralAngle expect.
        residual = theta >= 0 ? theta - span : theta + span;
    }
    DerivSink sink(derivs);
    CentralAngle(p_, a, b, theta, &sink);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxRadiusMore::GetUsedCoords(ParCoordList& coords) {
    for (const ParPoint* p : p_) AddPointCoords(coords, p);
}

void CoAuxRadiusMore::GetTapeObjects(TapeObjList& objs) { AddPoints(objs, p_); }

void CoAuxRadiusMore::Read(reader& in, CoAuxRadiusMore* c) {
    Constraint::Read(in, c);
    ReadPoints(in, c->p_);
    in >> c->radius_;
}

void CoAuxRadiusMore::Write(writer& out, const CoAuxRadiusMore* c) {
    Constraint::Write(out, c);
    WritePoints(out, c->p_);
    out << c->radius_;
}

// ---- CoAuxRadiusOnBisector ----

bool CoAuxRadiusOnBisector::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxRadiusOnBisector>(*this, other);
    if (!o) return false;
    const ParPoint* const mine[] = {p_[0], p_[1], p_[2]};
    const ParPoint* const theirs[] = {o->p_[0], o->p_[1], o->p_[2]};
    return Membership(mine, theirs, byCoords);
}

// Covers all four points, including p_[3], which GetUsedCoords leaves out because it steers the
// equation without being moved by it.
bool CoAuxRadiusOnBisector::IsPointUsed(const ParPoint& p) const {
    for (const ParPoint* q : p_)
        if (q == &p) return true;
    return false;
}

bool CoAuxRadiusOnBisector::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    // CentralAngle takes an array of exactly three pointers, so the two ends and the centre are
    // copied out of the four.
    ParPoint* const arc[3] = {p_[0], p_[1], p_[2]};
    XY a, b, s;
    double theta = 0;
    if (!At(p_[3], s) || !At(p_[0], a) || !At(p_[1], b)) return false;
    const double cx = b.x - a.x, cy = b.y - a.y, len = std::hypot(cx, cy);
    if (len < Math::LengthEps) return false;
    if (!CentralAngle(arc, a, b, theta, nullptr)) return false;
    // Signed distance of p_[3] from the chord, positive on the left when going from a to b. For a
    // = (0, 0), b = (6, 0) and p_[3] = (3, 4) it is 24 / 6 = 4.
    const double dist = ((s.y - a.y) * cx - (s.x - a.x) * cy) / len;
    // The angle at which the chord is seen from a point on its perpendicular bisector at that
    // distance. In the example it is 2 atan2(3, 4), about 1.287, the central angle for a centre at
    // (3, 4), so the residual there is 0.
    const double t = 2 * std::atan2(len * 0.5, std::fabs(dist));
    if (std::fabs(dist) < Math::LengthEps)
        residual = Fold(theta);
    else
        residual = dist > 0 ? std::fabs(theta) - t : t - std::fabs(theta);
    DerivSink sink(derivs);
    CentralAngle(arc, a, b, theta, &sink);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxRadiusOnBisector::GetUsedCoords(ParCoordList& coords) {
    for (int i = 0; i < 3; ++i) AddPointCoords(coords, p_[i]);
}

void CoAuxRadiusOnBisector::GetTapeObjects(TapeObjList& objs) { AddPoints(objs, p_); }

void CoAuxRadiusOnBisector::Read(reader& in, CoAuxRadiusOnBisector* c) {
    Constraint::Read(in, c);
    ReadPoints(in, c->p_);
}

void CoAuxRadiusOnBisector::Write(writer& out, const CoAuxRadiusOnBisector* c) {
    Constraint::Write(out, c);
    WritePoints(out, c->p_);
}

// ---- CoAuxRadiusEqualLength ----

bool CoAuxRadiusEqualLength::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxRadiusEqualLength>(*this, other);
    if (!o || o->radius_ != radius_ || !SameFixed(centre_.x, centre_.y, o->centre_.x, o->centre_.y))
        return false;
    // radius_ was already matched by address above, so byCoords relaxes the comparison for the
    // point alone.
    return byCoords ? SameCoords(p_, o->p_) : o->p_ == p_;
}

bool CoAuxRadiusEqualLength::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!radius_) return false;
    // Writes the absolute value back into the coordinate, a side effect on the solver's variable.
    // The squared equation would accept a negative radius just as well.
    radius_->SetValue(std::fabs(radius_->GetValue()));
    const double r = radius_->GetValue();
    XY p;
    if (!RadiusInRange(r) || !At(p_, p)) return false;
    const double dx = centre_.x - p.x, dy = centre_.y - p.y, q = dx * dx + dy * dy;
    if (q < Math::LengthEps) return false;
    // p_ and centre_ are inputs here, and the radius is the one unknown. A squared distance of 25
    // with r = 4 gives a residual of 9 and a cell of -8, so a larger radius reduces the error.
    residual = q - r * r;
    DerivSink sink(derivs);
    sink.Add(*radius_, -2 * r);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxRadiusEqualLength::GetUsedCoords(ParCoordList& coords) {
    if (radius_) coords.Add(radius_);
}

void CoAuxRadiusEqualLength::GetTapeObjects(TapeObjList& objs) {
    objs.Add(radius_);
    objs.Add(p_);
}

void CoAuxRadiusEqualLength::Read(reader& in, CoAuxRadiusEqualLength* c) {
    Constraint::Read(in, c);
    c->radius_ = ReadCoord(in);
    in >> c->centre_.x >> c->centre_.y;
    // The point reference comes after the centre's numbers in the stream, and Write follows the
    // same order.
    c->p_ = ReadPoint(in);
}

void CoAuxRadiusEqualLength::Write(writer& out, const CoAuxRadiusEqualLength* c) {
    Constraint::Write(out, c);
    out << c->radius_ << c->centre_.x << c->centre_.y << c->p_;
}

// ---- CoAuxPointOnFixedCircle ----

CoAuxPointOnFixedCircle::CoAuxPointOnFixedCircle(ParPoint& p, const MbCartPoint& centre, ParPoint& q)
    : p_(&p), q_(&q), centre_(centre) {
    XY at;
    // Captures the radius through q's present position; it stands in for q_ in the equation when
    // q_ is absent.
    if (At(q_, at)) radius_ = std::hypot(at.x - centre.x, at.y - centre.y);
}

CoAuxPointOnFixedCircle::CoAuxPointOnFixedCircle(ParPoint& p, ParPoint& c, ParPoint& q)
    : p_(&p), c_(&c), q_(&q) {
    XY centre, at;
    // Without a readable centre there is nothing to measure from, so both stored values keep their
    // defaults.
    if (!At(c_, centre)) return;
    centre_ = MbCartPoint(centre.x, centre.y);
    if (At(q_, at)) radius_ = std::hypot(at.x - centre.x, at.y - centre.y);
}

bool CoAuxPointOnFixedCircle::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxPointOnFixedCircle>(*this, other);
    if (!o || (o->c_ == nullptr) != (c_ == nullptr) || (o->q_ == nullptr) != (q_ == nullptr)) return false;
    // Stored centre and radius are compared only where the matching point is missing, because a
    // live point overrides them in CalculateDerives.
    if (!c_ && !SameFixed(centre_.x, centre_.y, o->centre_.x, o->centre_.y)) return false;
    if (!q_ && !(std::fabs(radius_ - o->radius_) < Math::LengthEps)) return false;
    if (!byCoords) return o->p_ == p_ && o->c_ == c_ && o->q_ == q_;
    return SameCoords(p_, o->p_) && SameCoords(c_, o->c_) && SameCoords(q_, o->q_);
}

bool CoAuxPointOnFixedCircle::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    XY p, c{centre_.x, centre_.y}, q;
    if (!At(p_, p) || (c_ && !At(c_, c)) || (q_ && !At(q_, q))) return false;
    // The circle follows c_ and q_ as they move, yet neither gets cells, so the error is corrected
    // through p_ alone.
    const double radius = q_ ? std::hypot(q.x - c.x, q.y - c.y) : radius_;
    if (!RadiusInRange(radius)) return false;
    double gx = p.x - c.x, gy = p.y - c.y;
    const double dist2 = gx * gx + gy * gy;
    if (!RadiusInRange(dist2)) return false;
    // The error is a difference of squares: p_ = (3, 4) about (0, 0) with radius 4 gives 25 - 16 =
    // 9 and cells 6 and 8. It has to be taken before Substitute changes gx and gy.
    residual = dist2 - radius * radius;
    Substitute(gx, gy);
    DerivSink sink(derivs);
    sink.Add(*p_->x, 2 * gx);
    sink.Add(*p_->y, 2 * gy);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAuxPointOnFixedCircle::GetUsedCoords(ParCoordList& coords) { AddPointCoords(coords, p_); }

void CoAuxPointOnFixedCircle::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p_);
    if (c_) objs.Add(c_);
    if (q_) objs.Add(q_);
}

void CoAuxPointOnFixedCircle::Read(reader& in, CoAuxPointOnFixedCircle* c) {
    Constraint::Read(in, c);
    c->p_ = ReadPoint(in);
    c->c_ = ReadPoint(in);
    c->q_ = ReadPoint(in);
    in >> c->centre_.x >> c->centre_.y >> c->radius_;
}

void CoAuxPointOnFixedCircle::Write(writer& out, const CoAuxPointOnFixedCircle* c) {
    Constraint::Write(out, c);
    out << c->p_ << c->c_ << c->q_ << c->centre_.x << c->centre_.y << c->radius_;
}

// ---- CoAuxRadiusCircle and its two classes ----

bool CoAuxRadiusCircle::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAuxRadiusCircle>(*this, other);
    if (!o || (o->c_ == nullptr) != (c_ == nullptr) || o->radius_ != radius_) return false;
    if (!c_ && !SameFixed(centre_.x, centre_.y, o->centre_.x, o->centre_.y)) return false;
    if (!byCoords) return o->p_ == p_ && o->c_ == c_;
    return SameCoords(p_, o->p_) && SameCoords(c_, o->c_);
}

// The centre is absent from this list: it positions the circle, while p_ and the radius are what
// the solver may change.
void CoAuxRadiusCircle::GetUsedCoords(ParCoordList& coords) {
    AddPointCoords(coords, p_);
    if (radius_) coords.Add(radius_);
}

void CoAuxRadiusCircle::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p_);
    objs.Add(radius_);
    if (c_) objs.Add(c_);
}

// Supplies the centre from c_, or from centre_ when there is no c_. Success also guarantees that
// p_, its coordinates and radius_ exist, and both CalculateDerives below rely on that for their
// direct dereferences.
bool CoAuxRadiusCircle::Centre(double& cx, double& cy) const {
    if (!Whole(p_) || !radius_) return false;
    XY c{centre_.x, centre_.y};
    if (c_ && !At(c_, c)) return false;
    cx = c.x;
    cy = c.y;
    return true;
}

void CoAuxRadiusCircle::Read(reader& in, CoAuxRadiusCircle* c) {
    Constraint::Read(in, c);
    c->p_ = ReadPoint(in);
    c->radius_ = ReadCoord(in);
    c->c_ = ReadPoint(in);
    in >> c->centre_.x >> c->centre_.y;
}

void CoAuxRadiusCircle::Write(writer& out, const CoAuxRadiusCircle* c) {
    Constraint::Write(out, c);
    out << c->p_ << c->radius_ << c->c_ << c->centre_.x << c->centre_.y;
}

namespace {

// Falls back to a default point when the coordinates cannot be read, so the constructors below can
// pass a stored centre in either case.
MbCartPoint PositionOf(const ParPoint& p) {
    XY at;
    return At(&p, at) ? MbCartPoint(at.x, at.y) : MbCartPoint();
}

} // namespace

CoAuxFixedCentreCircle::CoAuxFixedCentreCircle(ParPoint& p, ParCoord& r, ParPoint& c)
    : CoAuxRadiusCircle(p, r, &c, PositionOf(c)) {}

bool CoAuxFixedCentreCircle::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    double cx = 0, cy = 0;
    if (!Centre(cx, cy)) return false;
    const double r = radius_->GetValue();
    // This class also refuses values outside RadiusInRange, for the radius and for the squared
    // distance, whereas CoAuxPointOnCircle goes on without these checks.
    if (!RadiusInRange(r)) return false;
    double gx = p_->x->GetValue() - cx, gy = p_->y->GetValue() - cy;
    const double dist2 = gx * gx + gy * gy;
    if (!RadiusInRange(dist2)) return false;
    residual = dist2 - r * r;
    Substitute(gx, gy);
    DerivSink sink(derivs);
    sink.Add(*p_->x, 2 * gx);
    sink.Add(*p_->y, 2 * gy);
    sink.Add(*radius_, -2 * r);
    maxIndex = sink.Max(maxIndex);
    return true;
}

CoAuxPointOnCircle::CoAuxPointOnCircle(ParPoint& p, ParCoord& r, ParPoint& c)
    : CoAuxRadiusCircle(p, r, &c, PositionOf(c)) {}

bool CoAuxPointOnCircle::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    double cx = 0, cy = 0;
    if (!Centre(cx, cy)) return false;
    const double r = radius_->GetValue();
    // The difference runs from p_ to the centre, opposite to CoAuxFixedCentreCircle, so the cells
    // below carry a minus sign. Apart from Substitute the two classes yield the same gradient;
    // when p_ is level with the centre in x, the x cell is -0.002 here and 0.002 there.
    double gx = cx - p_->x->GetValue(), gy = cy - p_->y->GetValue();
    residual = gx * gx + gy * gy - r * r;
    Substitute(gx, gy);
    DerivSink sink(derivs);
    sink.Add(*p_->x, -2 * gx);
    sink.Add(*p_->y, -2 * gy);
    sink.Add(*radius_, -2 * r);
    maxIndex = sink.Max(maxIndex);
    return true;
}
