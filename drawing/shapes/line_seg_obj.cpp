/*
 * Implements line segments in a plain, a parametric and an annotation form around one kernel
 * segment, seg. In the parametric form, an end that has a parametric point takes its position from
 * that point, and seg is rebuilt to match whenever values change; the constraint equations read
 * the points, not seg. The annotation form adds terminators and hidden stretches, which are
 * dropped when the segment is initialised anew. Both derived forms store the plain part first and
 * their own data after it.
 */
#include "drawing/shapes/line_seg_obj.h"

#include <cmath>
#include <numbers>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/symbol_calls.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"

IMP_PERSISTENT_CLASS(MdGeoLineSeg);
IMP_PERSISTENT_CLASS(MdAnnLineSeg);

using curve_frame::PointOf;

// ---- MdLineSeg ----

void MdLineSeg::Assign(const PrObject& other) {
    TaCurve::Assign(other);
    if (const auto* o = dynamic_cast<const MdLineSeg*>(&other)) {
        if (o == this) return;
        const MbLineSeg& s = o->seg;
        // The last argument carries the sense in which the segment runs along its line: parameters
        // 5 to 2 give -1, so the copy keeps its start and end.
        seg.Init(s.Line(), s.GetT1(), s.GetT2(), s.GetT2() > s.GetT1() ? 1 : -1);
    }
}

bool MdLineSeg::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    // Any value of which other than 1 means the second end.
    seg._PointOn(which == 1 ? seg.GetTMin() : seg.GetTMax(), point);
    // A plain segment has no parametric points, hence -1; MdGeoLineSeg reports 0 or 1 instead.
    if (index) *index = -1;
    return true;
}

void MdLineSeg::Init(const MbCartPoint& first, const MbCartPoint& second) { seg.Init(first, second); }

void MdLineSeg::Init(const MbCartPoint& start, double length, double angle) {
    MbCartPoint end;
    seg.Init6(start, end, length, angle);
}

void MdLineSeg::Read(reader& in, MdLineSeg* obj) {
    TaCurve::Read(in, obj);
    in.readObject(&obj->seg);
}

void MdLineSeg::Write(writer& out, const MdLineSeg* obj) {
    TaCurve::Write(out, obj);
    out.writeObject(&obj->seg);
}

// ---- MdGeoLineSeg ----

MdGeoLineSeg::MdGeoLineSeg(const WsStyleId& style, MdAbstractView* view) : MdLineSeg(style) {
    SetOwner(view);
}

MdGeoLineSeg::MdGeoLineSeg(const MbCartPoint& first, const MbCartPoint& second, const WsStyleId& style,
                           MdAbstractView* view)
    : MdLineSeg(MbLineSeg(first, second), style) {
    SetOwner(view);
}

MdGeoLineSeg::MdGeoLineSeg(const MbLineSeg& segment, const WsStyleId& style, MdAbstractView* view)
    : MdLineSeg(segment, style) {
    SetOwner(view);
}

MdGeoLineSeg::~MdGeoLineSeg() {
    curve_frame::ReleasePoint(startPoint, *this);
    curve_frame::ReleasePoint(endPoint, *this);
}

// Sets seg from its two ends. An end with a parametric point takes that point's position; own
// supplies the other from its present place. Both ends are read before seg.Init changes the
// segment they come from.
template <class Own>
void MdGeoLineSeg::Rebuild(Own own) {
    MbCartPoint first, second;
    MdLineSeg::GetLimitPoint(1, first, nullptr);
    MdLineSeg::GetLimitPoint(2, second, nullptr);
    first = startPoint ? PointOf(*startPoint) : own(first);
    second = endPoint ? PointOf(*endPoint) : own(second);
    seg.Init(first, second);
}

void MdGeoLineSeg::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdLineSeg*>(&other);
    // Another kind of curve hands over only what TaCurve::Assign takes, and assigning to itself
    // does nothing.
    if (!o || o == this) {
        if (!o) TaCurve::Assign(other);
        return;
    }
    MbCartPoint first, second;
    // The qualified call asks for the plain ends even when the source is a parametric segment.
    o->MdLineSeg::GetLimitPoint(1, first, nullptr);
    o->MdLineSeg::GetLimitPoint(2, second, nullptr);
    // A read-only segment takes the new geometry into its parametric points as well as into seg,
    // so the two agree. The TaCurve part is not assigned in this case.
    if (IsReadOnly()) {
        curve_frame::SetPoint(startPoint, first);
        curve_frame::SetPoint(endPoint, second);
        seg.Init(first, second);
        return;
    }
    TaCurve::Assign(other);
    // Here the parametric points win: an end that has one stays where it is, and only a free end
    // moves to the source's position.
    seg.Init(startPoint ? PointOf(*startPoint) : first, endPoint ? PointOf(*endPoint) : second);
}

void MdGeoLineSeg::WritingBeginEnd(bool begin) {
    if (startPoint) startPoint->CheckSetRegistrableCoords(begin);
    if (endPoint) endPoint->CheckSetRegistrableCoords(begin);
}

void MdGeoLineSeg::Transform(const MbMatrix& geoMatrix, const MbMatrix&) {
    // The matrix moves only ends without a parametric point. The others follow their point's
    // values, so those must have been changed already for the whole segment to move.
    Rebuild([&](MbCartPoint p) {
        p.Transform(geoMatrix);
        return p;
    });
}

void MdGeoLineSeg::GetUsedCoords(void* coordinates) {
    curve_frame::AddPointCoords(coordinates, startPoint);
    curve_frame::AddPointCoords(coordinates, endPoint);
}

void MdGeoLineSeg::ParamCoordChanged() {
    // With no parametric point there is nothing to follow, and seg stays untouched.
    if (!startPoint && !endPoint) return;
    // A free end is handed back unchanged, so moving one point stretches the segment and leaves
    // the other end in place.
    Rebuild([](const MbCartPoint& p) { return p; });
}

ParPoint* MdGeoLineSeg::GetOrCreateParPoint(int index, void* constraints) {
    if (index != 0 && index != 1) return nullptr;
    MbCartPoint at;
    // Index 0 is the first end and 1 the second, while GetLimitPoint counts from 1. A new point
    // thus starts at the present end and creating it does not move the segment.
    MdLineSeg::GetLimitPoint(index + 1, at, nullptr);
    return curve_frame::GetOrCreatePoint(*this, index == 0 ? startPoint : endPoint, at, constraints);
}

void MdGeoLineSeg::Put() {
    // The whole segment is painted only if PutCurveBits reports that it did not do the drawing.
    if (!PutCurveBits(style, GetOwner())) CurvePainters::PutGeoLineSeg(style, seg);
}

bool MdGeoLineSeg::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    MdLineSeg::GetLimitPoint(which, point, nullptr);
    if (index) *index = which == 1 ? 0 : 1;
    return true;
}

const MbCurve2D* MdGeoLineSeg::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                         const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(&seg, GetOwner(), hasParts, visible, hidden);
}

// Ties one coordinate of the point to the same coordinate of the ends by (1 - t) * start + t * end
// - point. With t = 0.25, ends 10 and 30 and the point at 15, that is 7.5 + 7.5 - 15 = 0, with
// derivatives 0.75, 0.25 and -1. False means that no output was written.
bool MdGeoLineSeg::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                  double& residual, int& maxIndex) {
    if (!startPoint || !endPoint) return false;
    ParCoord *c1 = startPoint->Selected(axis), *c2 = endPoint->Selected(axis), *cq = point.Selected(axis);
    if (!c1 || !c2 || !cq || !startPoint->x || !startPoint->y || !endPoint->x || !endPoint->y) return false;
    // The length needs x and y of both ends, which is why all four are checked above although the
    // equation uses one axis. The negated test also turns away a NaN length.
    const double len = PointOf(*startPoint).DistanceToPoint(PointOf(*endPoint));
    if (!(len >= Math::minLength && len <= Math::maxLength)) return false;
    residual = (1.0 - t) * c1->GetValue() + t * c2->GetValue() - cq->GetValue();
    DerivSink sink(derivs);
    sink.Add(*c1, 1.0 - t);
    sink.Add(*c2, t);
    sink.Add(*cq, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The residual is the cross product of the segment and the vector from its start to the point. For
// (0,0) to (4,0) and the point (2,1) it is 4 * 1 - 0 * 2 = 4, the length times the distance. It is
// zero along the whole carrying line, also beyond the ends.
bool MdGeoLineSeg::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    if (!startPoint || !endPoint || !startPoint->x || !startPoint->y || !endPoint->x || !endPoint->y ||
        !point.x || !point.y)
        return false;
    const MbCartPoint p1 = PointOf(*startPoint), p2 = PointOf(*endPoint), q = PointOf(point);
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    // With the ends together the direction vanishes, and the cross product would be near zero for
    // any point.
    if (!(std::hypot(dx, dy) >= Math::LengthEps)) return false;
    const double rx = q.x - p1.x, ry = q.y - p1.y;
    residual = dx * ry - dy * rx;
    DerivSink sink(derivs);
    // Partial derivatives of the residual. The three for x sum to zero, as do the three for y,
    // because shifting ends and point together changes nothing; in the example above x gives -1,
    // 1, 0 and y gives -2, -2, 4.
    sink.Add(*startPoint->x, dy - ry);
    sink.Add(*startPoint->y, rx - dx);
    sink.Add(*endPoint->x, ry);
    sink.Add(*endPoint->y, -rx);
    sink.Add(*point.x, -dy);
    sink.Add(*point.y, dx);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void MdGeoLineSeg::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    // Names the end coordinates that PointOnPercent differentiates by on this axis; the point's
    // own coordinate is not added.
    if (startPoint) AddUsedCoord(coordinates, startPoint->Selected(axis));
    if (endPoint) AddUsedCoord(coordinates, endPoint->Selected(axis));
}

void MdGeoLineSeg::CreateAllParCoords(void* constraints) {
    GetOrCreateParPoint(0, constraints);
    GetOrCreateParPoint(1, constraints);
}

void MdGeoLineSeg::Read(reader& in, MdGeoLineSeg* obj) {
    MdLineSeg::Read(in, obj);
    // The start point comes before the end point, then the drawing bits; Write has to keep the
    // same order.
    obj->startPoint = curve_frame::ReadPoint(in, *obj);
    obj->endPoint = curve_frame::ReadPoint(in, *obj);
    obj->ReadBits(in, kBitsFrom);
}

void MdGeoLineSeg::Write(writer& out, const MdGeoLineSeg* obj) {
    MdLineSeg::Write(out, obj);
    CheckWriteParPoint(out, obj->startPoint);
    CheckWriteParPoint(out, obj->endPoint);
    obj->WriteBits(out);
}

// ---- MdAnnLineSeg ----

MdAnnLineSeg::MdAnnLineSeg(const WsStyleId& style, const MbCartPoint& first, const MbCartPoint& second)
    : MdLineSeg(MbLineSeg(first, second), style) {}

void MdAnnLineSeg::Assign(const PrObject& other) {
    MdLineSeg::Assign(other);
    // A source without annotation data changes only the segment, and the present terminators and
    // hide pairs stay.
    if (const auto* ann = dynamic_cast<const MdAnnCurve*>(&other); ann && ann != this)
        MdAnnCurve::Assign(*ann);
}

namespace {

// Whether triangle arrows are drawn filled (the line then runs under them).
bool FilledArrows() {
    const DocDrawOpt* options = GrDocOpt::Current();
    // Without current options the arrows count as filled.
    return !options || bool(options->b14083);
}

} // namespace

void MdAnnLineSeg::Put() {
    GrBaseCurvePainter* painter = CurvePainters::Ann;
    if (!painter) return;
    // Simplified drawing leaves out the terminators but still honours the hide pairs already
    // present.
    if (painter->SimplifyDrawing()) {
        painter->PutLineSeg(style, seg, hidePairs.Count() ? &hidePairs : nullptr);
        return;
    }
    PutTerminator(true, false);
    const bool atBegin = IsTriangleArrow(beginTerminator), atEnd = IsTriangleArrow(endTerminator);
    // An unfilled triangle would show the line through it, so the stretch beneath is hidden. With
    // parameters 0 to 50 and a height of 5 these are 0 to 5 and 45 to 50. The pairs must be added
    // before PutLineSeg, which receives them.
    if ((atBegin || atEnd) && !FilledArrows()) {
        const double h = SymbolCalls::TriangleHeight(nullptr);
        if (atBegin) AddHidePair(seg.GetTMin(), seg.GetTMin() + h);
        if (atEnd) AddHidePair(seg.GetTMax() - h, seg.GetTMax());
    }
    painter->PutLineSeg(style, seg, hidePairs.Count() ? &hidePairs : nullptr);
    PutTerminator(false, false);
}

void MdAnnLineSeg::Init(const MbCartPoint& first, const MbCartPoint& second) {
    MdLineSeg::Init(first, second);
    // Hide pairs are parameter ranges of the former segment and would hide the wrong stretches of
    // the new one.
    ClearHidePairs();
}

void MdAnnLineSeg::Init(const MbCartPoint& start, double length, double angle) {
    MdLineSeg::Init(start, length, angle);
    ClearHidePairs();
}

// Keeps the start and the direction and moves the far end. Since it goes through Init, the hide
// pairs are dropped too.
void MdAnnLineSeg::SetLength(double length) {
    MbCartPoint start;
    GetLimitPoint(1, start, nullptr);
    double angle = seg.Line().direction.DirectionAngle();
    // A segment that runs against its line points the opposite way: with the line at angle 0 and
    // parameters from 5 to 2 the angle becomes pi. Without the half turn the segment would flip
    // about its start.
    if (!(seg.GetT2() > seg.GetT1())) {
        angle += std::numbers::pi;
        NormalizeAngle(angle);
    }
    Init(start, length, angle);
}

void MdAnnLineSeg::SetEndPoint(const MbCartPoint& point) {
    MbCartPoint start;
    // The start is copied out first because Init overwrites the segment it is read from.
    GetLimitPoint(1, start, nullptr);
    Init(start, point);
}

void MdAnnLineSeg::Read(reader& in, MdAnnLineSeg* obj) {
    MdLineSeg::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnLineSeg::Write(writer& out, const MdAnnLineSeg* obj) {
    MdLineSeg::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
