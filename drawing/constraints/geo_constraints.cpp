/*
 * Turns geometric relations between curves and points (direction, collinearity, symmetry, equal
 * length) into scalar equations for the solver. An evaluation first resolves a curve into an
 * auxiliary line with theta and d, or into a segment with two end points, and picks the formula
 * from that pairing. It then computes a residual that is zero when the relation holds, puts the
 * partial derivatives into a DerivSink and updates maxIndex; the degenerate cases are refused
 * before a sink is created. Collinearity and point symmetry take two equations, so each needs two
 * constraints that differ in their selector. The Read and Write methods must keep the same field
 * order.
 */
#include "drawing/constraints/geo_constraints.h"

#include <cmath>

#include "drawing/constraints/aux_constraints.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/curve_link.h"
#include "drawing/constraints/equation_parts.h"
#include "geometry/curves/math_tolerances.h"

IMP_PERSISTENT_CLASS(CoHorizontal);
IMP_PERSISTENT_CLASS(CoVertical);
IMP_PERSISTENT_CLASS(CoParallel);
IMP_PERSISTENT_CLASS(CoPerpendicular);
IMP_PERSISTENT_CLASS(CoColinear);
IMP_PERSISTENT_CLASS(CoPointSymmetry);
IMP_PERSISTENT_CLASS(CoAngleSymmetry);
IMP_PERSISTENT_CLASS(CoEqualLength);
IMP_PERSISTENT_CLASS(CoCurveOnEdge);

using namespace equation_parts;
using namespace curve_link;

namespace {

// A reference read as a curve object; with segment, one of the segment type
// only (another object gives null).
TaCurve* ReadCurve(reader& in, bool segment = false) {
    // The reference is taken from the stream before its kind is tested, so a rejected object still
    // leaves the reader at the next field.
    TaCurve* curve = ReadReference<TaCurve>(in);
    return segment && Kind(curve) != mdt_LineSeg ? nullptr : curve;
}

const MdViewObj* AsObj(const TaCurve* c) { return c; }

// The angle of the rotation from direction (x2, y2) to (x1, y1), in [-pi,
// pi]: the difference of their direction angles without subtracting them.
double AngleBetween(double x1, double y1, double x2, double y2) {
    // Cross product over dot product gives the angle already wrapped. For directions at 170 and
    // -170 degrees a plain subtraction would give 340, this gives -20, so a single Fold is enough
    // afterwards.
    return std::atan2(x2 * y1 - y2 * x1, x1 * x2 + y1 * y2);
}

// The direction residual of an auxiliary line (theta) against a segment s ->
// e: the line's direction (parallel) or normal (perpendicular) against the
// segment's, with +1 at theta and the negated cells of the segment's angle.
bool LineAndSegment(const AuxLine& line, const Segment& seg, bool perpendicular, double* derivs,
                    double& residual, int& maxIndex) {
    XY s, e;
    if (!At(seg.s, s) || !At(seg.e, e)) return false;
    const double dx = e.x - s.x, dy = e.y - s.y, l = dx * dx + dy * dy;
    // l is the squared length and AddDirectionCells divides by it, so a segment that is too short
    // has to leave here, before anything is written.
    if (l < Math::LengthEps) return false;
    const double theta = line.theta->GetValue(), c = std::cos(theta), sn = std::sin(theta);
    // theta is the angle of the line's normal, hence (-sn, c) as its direction. Fold makes
    // opposite directions count as parallel: theta = pi/2 gives direction (-1, 0), against a
    // segment along (1, 0) the angle is pi, and the residual is 0.
    residual = perpendicular ? Fold(AngleBetween(c, sn, dx, dy)) : Fold(AngleBetween(-sn, c, dx, dy));
    DerivSink sink(derivs);
    sink.Add(*line.theta, 1.0);
    AddDirectionCells(sink, *seg.s, *seg.e, dx, dy, l, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// W(theta1 - theta2 + offset) of two auxiliary lines.
bool TwoLines(const AuxLine& l1, const AuxLine& l2, double offset, double* derivs, double& residual,
              int& maxIndex) {
    const double t1 = l1.theta->GetValue(), t2 = l2.theta->GetValue();
    const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
    // The arguments are the sine and cosine of t1 - t2, so whole turns in either theta drop out.
    // With an offset of pi/2 the sum stays within [-pi/2, 3pi/2], which Fold brings into range in
    // its one step; t1 = pi/2 and t2 = 0 give pi and then 0.
    residual = Fold(std::atan2(s1 * c2 - c1 * s2, c1 * c2 + s1 * s2) + offset);
    DerivSink sink(derivs);
    sink.Add(*l1.theta, 1.0);
    sink.Add(*l2.theta, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The parallel or perpendicular equation of two curves.
bool Directions(TaCurve* c1, TaCurve* c2, bool perpendicular, double* derivs, double& residual,
                int& maxIndex) {
    // The auxiliary line is tried first for each curve. The line-against-segment equation is
    // reached only when the first curve is the auxiliary line, because LineAndSegment puts +1 on
    // theta and the negated cells on the segment.
    AuxLine l1, l2;
    Segment s1, s2;
    if (GetAuxLine(c1, l1)) {
        if (GetAuxLine(c2, l2))
            return TwoLines(l1, l2, perpendicular ? equation_parts::kHalfPi : 0.0, derivs, residual,
                            maxIndex);
        if (GetSegment(c2, s2)) return LineAndSegment(l1, s2, perpendicular, derivs, residual, maxIndex);
        return false;
    }
    if (GetSegment(c1, s1) && GetSegment(c2, s2))
        return ParallelPairs(Of(*s1.s), Of(*s1.e), Of(*s2.s), Of(*s2.e), perpendicular, derivs, residual,
                             maxIndex);
    return false;
}

// theta of an auxiliary line, else the curve's own coordinates.
void DirectionCoords(TaCurve* curve, ParCoordList& coords) {
    // Only theta is listed for an auxiliary line: its distance d does not enter a direction
    // equation and gets no cell.
    AuxLine line;
    if (GetAuxLine(curve, line))
        coords.Add(line.theta);
    else if (curve)
        curve->GetUsedCoords(&coords);
}

// The axis-projection residual of a segment: e.a - s.a with -1 and +1, false
// when its extent along the other axis lies outside [minLength, maxLength].
bool AxisRow(const Segment& seg, unsigned axis, double* derivs, double& residual, int& maxIndex) {
    // The extent is measured across the equation's axis. For axis 1, a segment from (0, 0) to (10,
    // 0.5) has span 10 and residual 0.5. A segment with no x extent is refused, since making its y
    // values equal would shrink it to a point.
    const unsigned other = 1 - axis;
    const double span = std::fabs(seg.e->Selected(other)->GetValue() - seg.s->Selected(other)->GetValue());
    if (span < Math::minLength || span > Math::maxLength) return false;
    residual = seg.e->Selected(axis)->GetValue() - seg.s->Selected(axis)->GetValue();
    DerivSink sink(derivs);
    sink.Add(*seg.s->Selected(axis), -1.0);
    sink.Add(*seg.e->Selected(axis), 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// CoHorizontal (axis 1) and CoVertical (axis 0).
bool AxisDirection(TaCurve* curve, unsigned axis, double* derivs, double& residual, int& maxIndex) {
    AuxLine line;
    Segment seg;
    if (GetAuxLine(curve, line)) {
        const double theta = line.theta->GetValue();
        // Wrapping theta into [-pi, pi] first lets the single-step Fold cope with values of many
        // turns. For axis 1 the normal must be vertical either way: pi/2 gives 0, and -pi/2 gives
        // -pi, which folds to 0.
        const double normal = std::atan2(std::sin(theta), std::cos(theta));
        residual = Fold(axis == 1 ? normal - kHalfPi : normal);
        DerivSink sink(derivs);
        sink.Add(*line.theta, 1.0);
        maxIndex = sink.Max(maxIndex);
        return true;
    }
    return GetSegment(curve, seg) && AxisRow(seg, axis, derivs, residual, maxIndex);
}

// Lists just the coordinates that receive cells in AxisDirection. AxisRow also reads the segment's
// other axis, but only for its range test, so those coordinates stay out.
void AxisCoords(TaCurve* curve, unsigned axis, ParCoordList& coords) {
    AuxLine line;
    Segment seg;
    if (GetAuxLine(curve, line))
        coords.Add(line.theta);
    else if (GetSegment(curve, seg)) {
        coords.Add(seg.s->Selected(axis));
        coords.Add(seg.e->Selected(axis));
    }
}

} // namespace

bool equation_parts::ParallelPairs(const PointCoords& a, const PointCoords& b, const PointCoords& c,
                                   const PointCoords& d, bool perpendicular, double* derivs, double& residual,
                                   int& maxIndex) {
    XY pa, pb, pc, pd;
    if (!At(a, pa) || !At(b, pb) || !At(c, pc) || !At(d, pd)) return false;
    const double dx1 = pb.x - pa.x, dy1 = pb.y - pa.y, dx2 = pd.x - pc.x, dy2 = pd.y - pc.y;
    const double l1 = dx1 * dx1 + dy1 * dy1, l2 = dx2 * dx2 + dy2 * dy2;
    // Both values are squared lengths and are divisors in the direction cells below, so the test
    // must come before the sink is filled.
    if (l1 < Math::LengthEps || l2 < Math::LengthEps) return false;
    // Either sense of a pair satisfies the equation. With A -> B along (1, 0) and C -> D along (0,
    // 2), perpendicular, the angle is -pi/2, less pi/2 is -pi, and the fold gives 0; with C and D
    // exchanged it is 0 at once.
    residual = Fold(AngleBetween(dx1, dy1, dx2, dy2) - (perpendicular ? kHalfPi : 0.0));
    DerivSink sink(derivs);
    AddDirectionCells(sink, a, b, dx1, dy1, l1, 1.0);
    // The second direction is subtracted in the residual, so its cells carry the opposite sign.
    AddDirectionCells(sink, c, d, dx2, dy2, l2, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// ---- CoOneCurve ----

bool CoOneCurve::IsEqual(const Constraint& other, bool) {
    // The byCoords argument has no effect, as the curve reference is all there is to compare.
    // SameType keeps constraints of different types on one curve apart, and two constraints
    // without a curve compare equal.
    const auto* o = SameType<CoOneCurve>(*this, other);
    return o && o->curve_ == curve_;
}

bool CoOneCurve::IsObjectUsed(const MdViewObj& obj) const { return curve_ && AsObj(curve_) == &obj; }

void CoOneCurve::GetTapeObjects(TapeObjList& objs) { objs.Add(TapeOf(curve_)); }

void CoOneCurve::Read(reader& in, CoOneCurve* c) {
    Constraint::Read(in, c);
    c->curve_ = ReadCurve(in);
}

void CoOneCurve::Write(writer& out, const CoOneCurve* c) {
    Constraint::Write(out, c);
    out << TapeOf(c->curve_);
}

// ---- CoTwoCurves ----

bool CoTwoCurves::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoTwoCurves>(*this, other);
    if (!o) return false;
    if (o->curve1_ == curve1_ && o->curve2_ == curve2_) return true;
    // The exchanged order counts as equal only with byCoords; a comparison by reference requires
    // the curves in the same places.
    return byCoords && o->curve1_ == curve2_ && o->curve2_ == curve1_;
}

bool CoTwoCurves::IsObjectUsed(const MdViewObj& obj) const {
    return (curve1_ && AsObj(curve1_) == &obj) || (curve2_ && AsObj(curve2_) == &obj);
}

void CoTwoCurves::GetTapeObjects(TapeObjList& objs) {
    objs.Add(TapeOf(curve1_));
    objs.Add(TapeOf(curve2_));
}

// Hands over everything the curves themselves report. The direction constraints override this with
// a shorter list, because an auxiliary line gives them only its theta.
void CoTwoCurves::GetUsedCoords(ParCoordList& coords) {
    for (TaCurve* c : {curve1_, curve2_})
        if (c) c->GetUsedCoords(&coords);
}

void CoTwoCurves::GetTangentCoords(ParCoordList& coords) {
    for (TaCurve* c : {curve1_, curve2_})
        if (c) c->GetDerivedCoordsTangent(&coords);
}

void CoTwoCurves::Read(reader& in, CoTwoCurves* c) {
    Constraint::Read(in, c);
    c->curve1_ = ReadCurve(in);
    c->curve2_ = ReadCurve(in);
}

// Same stream layout as Read, so Write serves both. The difference is that a curve that is not a
// line segment is dropped to null after its reference has been consumed.
void CoTwoCurves::ReadSegments(reader& in, CoTwoCurves* c) {
    Constraint::Read(in, c);
    c->curve1_ = ReadCurve(in, true);
    c->curve2_ = ReadCurve(in, true);
}

void CoTwoCurves::Write(writer& out, const CoTwoCurves* c) {
    Constraint::Write(out, c);
    out << TapeOf(c->curve1_) << TapeOf(c->curve2_);
}

// ---- directions ----

bool CoHorizontal::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    // Axis 1 compares the y values of the segment's ends; CoVertical passes axis 0 for the x
    // values. GetUsedCoords must pass the same axis, or the listed coordinates would not match the
    // cells.
    return AxisDirection(curve_, 1, derivs, residual, maxIndex);
}

void CoHorizontal::GetUsedCoords(ParCoordList& coords) { AxisCoords(curve_, 1, coords); }

bool CoVertical::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    return AxisDirection(curve_, 0, derivs, residual, maxIndex);
}

void CoVertical::GetUsedCoords(ParCoordList& coords) { AxisCoords(curve_, 0, coords); }

bool CoParallel::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    return Directions(curve1_, curve2_, false, derivs, residual, maxIndex);
}

void CoParallel::GetUsedCoords(ParCoordList& coords) {
    DirectionCoords(curve1_, coords);
    DirectionCoords(curve2_, coords);
}

bool CoPerpendicular::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    return Directions(curve1_, curve2_, true, derivs, residual, maxIndex);
}

void CoPerpendicular::GetUsedCoords(ParCoordList& coords) {
    DirectionCoords(curve1_, coords);
    DirectionCoords(curve2_, coords);
}

// ---- CoColinear ----

bool CoColinear::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoColinear>(*this, other);
    // The selector is part of the identity: the two constraints that together make a pair of
    // curves collinear share both curves and differ only here.
    return o && o->selector_ == selector_ && CoTwoCurves::IsEqual(other, byCoords);
}

// For two auxiliary lines or two segments, selector 0 matches the directions and any other value
// fixes the position. For an auxiliary line with a segment, both equations are positional, one for
// each end of the segment.
bool CoColinear::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    AuxLine l1, l2;
    Segment s1, s2;
    if (GetAuxLine(curve1_, l1)) {
        if (GetAuxLine(curve2_, l2)) {
            if (selector_ == 0) return TwoLines(l1, l2, 0.0, derivs, residual, maxIndex);
            residual = l1.d->GetValue() - l2.d->GetValue();
            DerivSink sink(derivs);
            sink.Add(*l1.d, 1.0);
            sink.Add(*l2.d, -1.0);
            maxIndex = sink.Max(maxIndex);
            return true;
        }
        // The segment's start (selector 0) or end on the line.
        return GetSegment(curve2_, s2) &&
               curve1_->PointOn(selector_ == 0 ? *s2.s : *s2.e, derivs, residual, maxIndex);
    }
    if (!GetSegment(curve1_, s1) || !GetSegment(curve2_, s2)) return false;
    if (selector_ == 0)
        return ParallelPairs(Of(*s1.s), Of(*s1.e), Of(*s2.s), Of(*s2.e), false, derivs, residual, maxIndex);
    // The midpoint of segment 2 on the line of segment 1.
    XY a, b, c, d;
    At(s1.s, a);
    At(s1.e, b);
    At(s2.s, c);
    At(s2.e, d);
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Nothing is divided by this length. The test is needed because with dx and dy both zero the
    // residual below would be 0 wherever the second segment lies.
    if (std::hypot(dx, dy) < Math::LengthEps) return false;
    const double gx = (c.x + d.x) / 2 - a.x, gy = (c.y + d.y) / 2 - a.y;
    // This cross product is the length of segment 1 times the signed distance of the midpoint from
    // its line. With segment 1 from (0, 0) to (4, 0) and segment 2 from (1, 1) to (3, 3), the
    // midpoint is (2, 2) and the residual 4 * 2 = 8.
    residual = dx * gy - dy * gx;
    DerivSink sink(derivs);
    // The start of segment 1 is subtracted in both (dx, dy) and (gx, gy), so its cells have two
    // terms while those of the end have one. The cells of each axis sum to zero, since moving
    // everything together changes nothing.
    sink.Add(*s1.s->x, dy - gy);
    sink.Add(*s1.s->y, gx - dx);
    sink.Add(*s1.e->x, gy);
    sink.Add(*s1.e->y, -gx);
    for (const ParPoint* p : {s2.s, s2.e}) {
        // Each end moves the midpoint by half its own step, hence the division by 2.
        sink.Add(*p->x, -dy / 2);
        sink.Add(*p->y, dx / 2);
    }
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoColinear::Read(reader& in, CoColinear* c) {
    // The curves are read without the segment restriction because auxiliary lines are valid here.
    // The selector follows them, as in Write.
    CoTwoCurves::Read(in, c);
    in >> c->selector_;
}

void CoColinear::Write(writer& out, const CoColinear* c) {
    CoTwoCurves::Write(out, c);
    out << c->selector_;
}

// ---- CoPointSymmetry ----

bool CoPointSymmetry::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoPointSymmetry>(*this, other);
    if (!o || o->axis_ != axis_ || o->selector_ != selector_) return false;
    // The points may be exchanged because neither equation depends on their order: the position
    // equation adds their contributions, and the perpendicular one is folded by half turns. Axis
    // and selector must match even with byCoords.
    return PairEither(p1_, p2_, o->p1_, o->p2_, byCoords);
}

bool CoPointSymmetry::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    Segment axis;
    XY a, b, p, q;
    if (!GetSegment(axis_, axis) || !At(p1_, p) || !At(p2_, q)) return false;
    At(axis.s, a);
    At(axis.e, b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx * dx + dy * dy < Math::LengthEps) return false;
    // Selector 0 asks that the line through the points be perpendicular to the axis. Coinciding
    // points have no direction, so ParallelPairs answers false for them.
    if (selector_ == 0)
        return ParallelPairs(Of(*axis.s), Of(*axis.e), Of(*p1_), Of(*p2_), true, derivs, residual, maxIndex);
    const double u1x = p.x - a.x, u1y = p.y - a.y, u2x = q.x - a.x, u2y = q.y - a.y;
    // The axis length times the sum of the points' signed distances from the axis, zero when their
    // midpoint lies on it. With the axis from (0, 0) to (10, 0), points (3, 2) and (3, -2) give 0,
    // while (3, 2) and (3, -1) give 10.
    residual = dx * (u1y + u2y) - dy * (u1x + u2x);
    DerivSink sink(derivs);
    // The axis start is subtracted in the axis vector and in both point offsets, which is where
    // the doubled dy and dx come from.
    sink.Add(*axis.s->x, 2 * dy - u1y - u2y);
    sink.Add(*axis.s->y, u1x + u2x - 2 * dx);
    sink.Add(*axis.e->x, u1y + u2y);
    sink.Add(*axis.e->y, -(u1x + u2x));
    for (const ParPoint* pt : {p1_, p2_}) {
        sink.Add(*pt->x, -dy);
        sink.Add(*pt->y, dx);
    }
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoPointSymmetry::GetUsedCoords(ParCoordList& coords) {
    if (axis_) axis_->GetUsedCoords(&coords);
    AddPointCoords(coords, p1_);
    AddPointCoords(coords, p2_);
}

// Only the axis is compared; an object that owns one of the two points is not reported as used
// through them.
bool CoPointSymmetry::IsObjectUsed(const MdViewObj& obj) const { return axis_ && AsObj(axis_) == &obj; }

void CoPointSymmetry::GetTapeObjects(TapeObjList& objs) {
    objs.Add(TapeOf(axis_));
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoPointSymmetry::Read(reader& in, CoPointSymmetry* c) {
    Constraint::Read(in, c);
    c->axis_ = ReadCurve(in, true);
    c->p1_ = ReadReference<ParPoint>(in);
    c->p2_ = ReadReference<ParPoint>(in);
    in >> c->selector_;
}

void CoPointSymmetry::Write(writer& out, const CoPointSymmetry* c) {
    Constraint::Write(out, c);
    out << TapeOf(c->axis_) << c->p1_ << c->p2_ << c->selector_;
}

// ---- CoAngleSymmetry ----

bool CoAngleSymmetry::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAngleSymmetry>(*this, other);
    // The axis is compared by reference even with byCoords; only the two angles may then be
    // exchanged.
    if (!o || o->axis_ != axis_) return false;
    if (o->angle1_ == angle1_ && o->angle2_ == angle2_) return true;
    return byCoords && o->angle1_ == angle2_ && o->angle2_ == angle1_;
}

bool CoAngleSymmetry::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    Segment axis;
    XY a, b;
    if (!GetSegment(axis_, axis) || !angle1_ || !angle2_) return false;
    At(axis.s, a);
    At(axis.e, b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::hypot(dx, dy) < Math::LengthEps) return false;
    const double t1 = angle1_->GetValue(), t2 = angle2_->GetValue();
    // The sum of the two unit vectors points along their bisector, and the residual is its cross
    // product with the axis. With the axis along (5, 0), angles 0.3 and -0.3 give ss = 0 and
    // residual 0. Working with sines and cosines makes whole turns in the angles irrelevant, so no
    // fold is needed.
    const double ss = std::sin(t1) + std::sin(t2), sc = std::cos(t1) + std::cos(t2);
    residual = ss * dx - sc * dy;
    DerivSink sink(derivs);
    sink.Add(*axis.s->x, -ss);
    sink.Add(*axis.s->y, sc);
    sink.Add(*axis.e->x, ss);
    sink.Add(*axis.e->y, -sc);
    // The cosine sum is subtracted and differentiates to minus the sine, so both terms are added.
    sink.Add(*angle1_, dx * std::cos(t1) + dy * std::sin(t1));
    sink.Add(*angle2_, dx * std::cos(t2) + dy * std::sin(t2));
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAngleSymmetry::GetUsedCoords(ParCoordList& coords) {
    if (axis_) axis_->GetUsedCoords(&coords);
    for (ParCoord* c : {angle1_, angle2_})
        if (c) coords.Add(c);
}

bool CoAngleSymmetry::IsObjectUsed(const MdViewObj& obj) const { return axis_ && AsObj(axis_) == &obj; }

void CoAngleSymmetry::GetTapeObjects(TapeObjList& objs) {
    objs.Add(TapeOf(axis_));
    objs.Add(angle1_);
    objs.Add(angle2_);
}

void CoAngleSymmetry::Read(reader& in, CoAngleSymmetry* c) {
    Constraint::Read(in, c);
    // An axis that is not a line segment becomes null, and the two angle references after it are
    // still read from their proper places.
    c->axis_ = ReadCurve(in, true);
    c->angle1_ = ReadReference<ParCoord>(in);
    c->angle2_ = ReadReference<ParCoord>(in);
}

void CoAngleSymmetry::Write(writer& out, const CoAngleSymmetry* c) {
    Constraint::Write(out, c);
    out << TapeOf(c->axis_) << c->angle1_ << c->angle2_;
}

// ---- CoEqualLength ----

bool CoEqualLength::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    Segment s1, s2;
    if (!GetSegment(curve1_, s1) || !GetSegment(curve2_, s2)) return false;
    XY a1, b1, a2, b2;
    At(s1.s, a1);
    At(s1.e, b1);
    At(s2.s, a2);
    At(s2.e, b2);
    const double dx1 = b1.x - a1.x, dy1 = b1.y - a1.y, dx2 = b2.x - a2.x, dy2 = b2.y - a2.y;
    const double l1 = std::hypot(dx1, dy1), l2 = std::hypot(dx2, dy2);
    // Must precede the divisions by l1 and l2 that form the unit directions below.
    if (l1 < Math::minLength || l1 > Math::maxLength || l2 < Math::minLength || l2 > Math::maxLength)
        return false;
    residual = l1 - l2;
    DerivSink sink(derivs);
    // For a first segment from (0, 0) to (3, 4) the unit direction is (0.6, 0.8), giving cells
    // -0.6 and -0.8 at its start and 0.6 and 0.8 at its end. The second length is subtracted, so
    // its cells go in with sign -1.
    AddLengthCells(sink, *s1.s, *s1.e, dx1 / l1, dy1 / l1, 1.0);
    AddLengthCells(sink, *s2.s, *s2.e, dx2 / l2, dy2 / l2, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// ---- rigid groups ----

void AddRigidGroup(RPArray<Constraint>& out, ParPoint& p0, ParPoint& p1, ParPoint& p2, ParCoord& c) {
    // The three lengths cover each pair of points, so p2 is tied to p0 and p1 without an angle of
    // its own. The constraints are allocated here and no other pointer to them is kept, so their
    // lifetime is left to the holder of the array.
    out.Add(new CoAuxAngle0X(p0, p1));
    out.Add(new CoAuxLength(p0, p1));
    out.Add(new CoAuxLength(p0, p2));
    out.Add(new CoAuxLength(p1, p2));
    out.Add(new CoFixedCoordinate(c));
}

void AddRigidGroup(RPArray<Constraint>& out, ParPoint& p0, ParCoord& c0, ParPoint& p1, ParCoord& c1) {
    // Two points have only one distance between them, so one angle and one length relate them, and
    // two coordinates are fixed instead of one.
    out.Add(new CoAuxAngle0X(p0, p1));
    out.Add(new CoAuxLength(p0, p1));
    out.Add(new CoFixedCoordinate(c0));
    out.Add(new CoFixedCoordinate(c1));
}
