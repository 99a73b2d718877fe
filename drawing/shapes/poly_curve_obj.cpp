/*
 * Ties a spline to the constraint model through its control points. The kernel curve is held by
 * reference count, and a NURBS curve may also have an array of parametric points, one slot per
 * control point, where a slot may be null; an empty array means the curve is not tied. A
 * parametric point with both coordinates leads and the kernel control point follows, through
 * ParamCoordChanged or Transform. The solver equations work on a scratch curve built from the
 * present coordinates, so evaluating them leaves the held curve alone. Code that moves control
 * points must call FlushPolygon afterwards, because Put paints from the polygon.
 */
#include "drawing/shapes/poly_curve_obj.h"

#include <cmath>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoPolyCurve);

using curve_frame::PointOf;

namespace {

MatPtr<MbNurbs> OwnNurbs(MbNurbs* nurbs) { return MatPtr<MbNurbs>(nurbs); }

// Whether both coordinates of a point exist.
bool Whole(const ParPoint* p) { return p && p->x && p->y; }

} // namespace

MdGeoPolyCurve::MdGeoPolyCurve(MbPolyCurve* curve, const WsStyleId& style) : MdCurveWithPolygon(style) {
    SetCurve(curve);
}

MdGeoPolyCurve::MdGeoPolyCurve(MbBezier& curve, const WsStyleId& style) : MdGeoPolyCurve(&curve, style) {}
MdGeoPolyCurve::MdGeoPolyCurve(MbNurbs& curve, const WsStyleId& style) : MdGeoPolyCurve(&curve, style) {}
MdGeoPolyCurve::MdGeoPolyCurve(MbHermit& curve, const WsStyleId& style) : MdGeoPolyCurve(&curve, style) {}

MdGeoPolyCurve::MdGeoPolyCurve(const MdGeoPolyCurve& other)
    : TapeBase(other), MdCurveWithPolygon(other), SpecControlCurve(other), MdParObj(), MdCurveDrawingBits() {
    // The copy gets its own kernel curve, so editing one object does not move the other; it starts
    // without parametric points.
    if (other.curve_) SetCurve(static_cast<MbPolyCurve*>(other.curve_->Duplicate()));
}

MdGeoPolyCurve::MdGeoPolyCurve(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init) {
    style = WsStyleId(0xFFFF);
}

MdGeoPolyCurve::~MdGeoPolyCurve() {
    SetCurve(nullptr);
    ReleasePoints();
}

void MdGeoPolyCurve::SetCurve(MbPolyCurve* curve) {
    if (curve == curve_) return;
    // The new curve is retained before the old one is released, in case the old one holds the last
    // other reference to it. An unchanged pointer has already returned above, leaving the count as
    // it was.
    if (curve) curve->AddRef();
    if (curve_) curve_->Release();
    curve_ = curve;
}

MbNurbs* MdGeoPolyCurve::Nurbs() const {
    return curve_ && curve_->IsA() == ct_Nurbs ? static_cast<MbNurbs*>(curve_) : nullptr;
}

void MdGeoPolyCurve::ReleasePoints() {
    for (uint32_t i = 0; i < points_.Count(); ++i) {
        ParPoint* p = points_[i];
        curve_frame::ReleasePoint(p, *this);
    }
    points_.Flush(DelForget);
}

void MdGeoPolyCurve::SizePoints() {
    if (points_.Count()) return;
    const MbNurbs* nurbs = Nurbs();
    const int n = nurbs ? nurbs->GetPointsCount() : 0;
    for (int i = 0; i < n; ++i) points_.Add(nullptr);
}

MdeObjectType MdGeoPolyCurve::GetObjType() const {
    const int kind = curve_ ? curve_->IsA() : 0;
    if (kind == ct_Bezier) return mdt_BezierPolyCurve;
    if (kind == ct_Nurbs) return mdt_NurbsPolyCurve;
    return mdt_Default;
}

const MbCurve2D* MdGeoPolyCurve::GetConstMathCurve() const { return curve_; }
MbCurve2D* MdGeoPolyCurve::GetMathCurve() { return curve_; }

double MdGeoPolyCurve::GetMathCurveParam(bool start) const {
    if (!curve_) return 0.0;
    return start ? curve_->GetTMin() : curve_->GetTMax();
}

MbNurbs* MdGeoPolyCurve::CreateNurbsFromParCoords() const {
    const MbNurbs* nurbs = Nurbs();
    if (!nurbs) return nullptr;
    SArray<MbCartPoint> pts(nurbs->GetPoints());
    // A control point without a complete parametric point keeps its kernel position. With four
    // control points and coordinates for the first alone, pts[0] is replaced and the other three
    // stay as copied.
    for (uint32_t i = 0; i < points_.Count() && i < pts.Count(); ++i)
        if (Whole(points_[i])) pts[i] = PointOf(*points_[i]);
    auto* result = new MbNurbs();
    result->Init(nurbs->GetDegree(), nurbs->IsClosed(), pts, nurbs->GetWeights(), nurbs->GetKnots(),
                 nurbs->GetForm());
    return result;
}

ParPoint* MdGeoPolyCurve::GetControlParPoint(int k) const {
    return Nurbs() && k >= 0 && uint32_t(k) < points_.Count() ? points_[uint32_t(k)] : nullptr;
}

bool MdGeoPolyCurve::MakePoint(int index) {
    MbNurbs* nurbs = Nurbs();
    // Needs a NURBS curve and a sized array, which both callers see to before the call. A new
    // point starts at the present control point, so tying the curve does not change its shape.
    ParPoint*& slot = points_[uint32_t(index)];
    if (!slot) {
        MbCartPoint at;
        nurbs->GetPoint(index, at);
        slot = new ParPoint(*this, at);
        return true;
    }
    // The result tells the caller whether a read-only object must fix the point: true for a new
    // one, and for an old one whose x is missing or unregistered.
    return !slot->x || !slot->x->IsRegistered();
}

ParPoint* MdGeoPolyCurve::GetOrCreateParPoint(int index, void* constraints) {
    const MbNurbs* nurbs = Nurbs();
    if (!nurbs || index < 0 || index >= nurbs->GetPointsCount()) return nullptr;
    // Without a constraint list this is a pure lookup: nothing is created, and an array not yet
    // sized gives null.
    if (!constraints)
        return points_.Count() == uint32_t(nurbs->GetPointsCount()) ? points_[uint32_t(index)] : nullptr;
    SizePoints();
    // MakePoint stands first because it creates the point that the later tests look at. A
    // read-only object pins x and y by fixing constraints so that the solver cannot move the
    // point.
    if (MakePoint(index) && IsReadOnly() && Whole(points_[uint32_t(index)])) {
        curve_frame::AddFixing(constraints, *points_[uint32_t(index)]->x);
        curve_frame::AddFixing(constraints, *points_[uint32_t(index)]->y);
    }
    return points_[uint32_t(index)];
}

void MdGeoPolyCurve::CreateAllParCoords(void* constraints) {
    const MbNurbs* nurbs = Nurbs();
    if (!nurbs) return;
    SizePoints();
    const bool fix = constraints && IsReadOnly();
    for (int i = 0; i < int(points_.Count()); ++i)
        if (MakePoint(i) && fix && Whole(points_[uint32_t(i)])) {
            curve_frame::AddFixing(constraints, *points_[uint32_t(i)]->x);
            curve_frame::AddFixing(constraints, *points_[uint32_t(i)]->y);
        }
}

void MdGeoPolyCurve::GetUsedCoords(void* coordinates) {
    if (!Nurbs()) return;
    for (const ParPoint* p : points_) curve_frame::AddPointCoords(coordinates, p);
}

void MdGeoPolyCurve::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    if (!Nurbs()) return;
    // The span that PointOnPercent will use depends on t, which is not passed here, so the control
    // points are reported for this axis without regard to the span.
    for (const ParPoint* p : points_)
        if (p) AddUsedCoord(coordinates, p->Selected(axis));
}

void MdGeoPolyCurve::ParamCoordChanged() {
    MbNurbs* nurbs = Nurbs();
    if (!nurbs) return;
    bool copied = false;
    for (uint32_t i = 0; i < points_.Count(); ++i)
        if (Whole(points_[i])) {
            nurbs->ChangePoint(int(i), PointOf(*points_[i]));
            copied = true;
        }
    if (!copied) return;
    nurbs->Refresh();
    FlushPolygon();
}

void MdGeoPolyCurve::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MbNurbs* nurbs = Nurbs();
    if (!nurbs || !points_.Count()) {
        MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
        return;
    }
    for (int i = 0; i < nurbs->GetPointsCount(); ++i) {
        const ParPoint* p = i < int(points_.Count()) ? points_[uint32_t(i)] : nullptr;
        MbCartPoint at;
        // A tied control point takes its coordinates as they stand; the matrix moves the others.
        // For a shift by (10, 0), an untied point at (2, 3) goes to (12, 3), while one with
        // coordinates (5, 5) is set to (5, 5).
        if (Whole(p)) {
            at = PointOf(*p);
        } else {
            nurbs->GetPoint(i, at);
            at.Transform(geoMatrix);
        }
        nurbs->ChangePoint(i, at);
    }
    nurbs->Refresh();
    FlushPolygon();
}

void MdGeoPolyCurve::WritingBeginEnd(bool begin) {
    if (!Nurbs()) return;
    for (ParPoint* p : points_)
        if (p) p->CheckSetRegistrableCoords(begin);
}

bool MdGeoPolyCurve::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    if (curve_) point = par_values::LimitPointOf(*curve_, which);
    if (index) {
        *index = -1;
        // The index names a control point: with six of them the start gives 0 and the end 5. Other
        // curve kinds have no parametric points and give -1.
        if (const MbNurbs* nurbs = Nurbs(); nurbs && nurbs->GetPointsCount() > 0)
            *index = which == 1 ? 0 : nurbs->GetPointsCount() - 1;
    }
    return true;
}

void MdGeoPolyCurve::Put() {
    if (PutCurveBits(style, GetOwner()) || !curve_) return;
    CurvePainters::PutGeoCurve(style, *curve_, polygon.ForPainting());
}

bool MdGeoPolyCurve::WillDraw() { return !curve_ || curve_frame::WillDrawCurve(*curve_, true); }

const MbCurve2D* MdGeoPolyCurve::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                           const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(curve_, GetOwner(), hasParts, visible, hidden);
}

void MdGeoPolyCurve::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdGeoPolyCurve*>(&other);
    if (!o) return;
    MbNurbs* nurbs = Nurbs();
    const MbNurbs* theirs = o->Nurbs();
    auto replace = [&] {
        if (o->curve_) SetCurve(static_cast<MbPolyCurve*>(o->curve_->Duplicate()));
    };
    // A read-only object takes over the control data and the geometry without the base Assign. If
    // it is tied, the other curve must be NURBS with as many control points, or the own curve
    // stays as it is.
    if (IsReadOnly()) {
        CopyControl(*o);
        if (nurbs && points_.Count()) {
            if (theirs && int(points_.Count()) == theirs->GetPointsCount()) {
                for (uint32_t i = 0; i < points_.Count(); ++i) {
                    MbCartPoint at;
                    theirs->GetPoint(int(i), at);
                    // The coordinates are set together with the kernel curve below so that the two
                    // agree; with the curve changed alone, the next ParamCoordChanged would bring
                    // back the old shape.
                    curve_frame::SetPoint(points_[i], at);
                }
                nurbs->Init(*theirs);
            }
        } else {
            replace();
        }
    } else {
        MdCurveWithPolygon::Assign(other);
        CopyControl(*o);
        if (nurbs && points_.Count()) {
            // The own points lead; the other curve gives the rest.
            for (uint32_t i = 0; i < points_.Count() && int(i) < nurbs->GetPointsCount(); ++i) {
                MbCartPoint at;
                if (Whole(points_[i]))
                    at = PointOf(*points_[i]);
                else if (o->curve_)
                    o->curve_->GetPoint(int(i), at);
                else
                    nurbs->GetPoint(int(i), at);
                nurbs->ChangePoint(int(i), at);
            }
            nurbs->Refresh();
        } else {
            replace();
        }
    }
    FlushPolygon();
}

// ---- equations ----

namespace {

// The rational basis of a NURBS curve at t: the weights R of the k control
// points of the span holding t and their indices.
struct RationalBasis {
    std::vector<double> r;
    std::vector<int> index;

    bool At(const MbNurbs& n, double t) {
        const int k = n.GetDegree();
        const int count = n.GetPointsCount();
        // k is the number of control points that act on one span, so below 2 there is no piece to
        // evaluate. On failure here or below, r and index stay as they were, empty for a fresh
        // object.
        if (k < 2 || count < 1) return false;
        std::vector<double> values(std::size_t(k), 0.0);
        int span = 0;
        double inv = 0.0;
        if (!n.BasicFunctions(t, 0, values.data(), span, inv)) return false;
        r.assign(std::size_t(k), 0.0);
        index.assign(std::size_t(k), 0);
        const SArray<double>& w = n.GetWeights();
        for (int i = 0; i < k; ++i) {
            // Wraps the index for closed curves. With k 4, count 6 and span 2, i = 0 gives -1; the
            // remainder keeps that sign, so count is added and the result is 5.
            const int j = ((i + span + 1 - k) % count + count) % count;
            index[std::size_t(i)] = j;
            r[std::size_t(i)] = values[std::size_t(i)] * w[uint32_t(j)] * inv;
        }
        return true;
    }
};

} // namespace

bool MdGeoPolyCurve::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                    double& residual, int& maxIndex) {
    auto n = OwnNurbs(CreateNurbsFromParCoords());
    if (!n) return false;
    ParCoord* p = point.Selected(axis);
    if (!p) return false;
    // The fraction of the range's length, not added to its start.
    const double at = (n->GetTMax() - n->GetTMin()) * t;
    RationalBasis basis;
    if (!basis.At(*n, at)) return false;
    // Every control point of the span must have its coordinate.
    for (int j : basis.index)
        if (std::size_t(j) >= points_.Count() || !points_[uint32_t(j)] ||
            !points_[uint32_t(j)]->Selected(axis))
            return false;
    // Nothing can fail from here on, so a false return has left derivs, residual and maxIndex
    // untouched. As t is fixed, the value is linear in the coordinates and their derivatives are
    // the basis weights. With weights 0.25, 0.5, 0.25, coordinates 0, 4, 8 and p at 5, the value
    // is 4 and the residual -1.
    DerivSink sink(derivs);
    sink.Add(*p, -1.0);
    double value = 0.0;
    for (std::size_t i = 0; i < basis.r.size(); ++i) {
        const ParCoord& c = *points_[uint32_t(basis.index[i])]->Selected(axis);
        sink.Add(c, basis.r[i]);
        value += basis.r[i] * c.GetValue();
    }
    residual = value - p->GetValue();
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool MdGeoPolyCurve::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    auto n = OwnNurbs(CreateNurbsFromParCoords());
    if (!n || !Whole(&point)) return false;
    const MbCartPoint p = PointOf(point);
    // At the foot of the perpendicular a small shift of t does not change the distance to first
    // order, so the derivatives below leave t out.
    double t = n->PointProjection(p);
    MbCartPoint on;
    n->PointOn(t, on);
    const double dx = on.x - p.x, dy = on.y - p.y;
    MbVector tangent;
    n->FirstDer(t, tangent);
    const double len = std::hypot(tangent.x, tangent.y);
    if (len != 0.0) tangent = MbVector(tangent.x / len, tangent.y / len);
    RationalBasis basis;
    const bool spanOk = basis.At(*n, t);
    for (int j : basis.index)
        if (std::size_t(j) >= points_.Count() || !Whole(points_[uint32_t(j)])) return false;
    residual = std::hypot(dx, dy);
    if (!spanOk) return false;
    // sigma turns the normal from the point towards the curve. With the point at (2, 3), its
    // projection at (2, 5) and tangent (1, 0), the cross product is 2 and the normal (0, 1): the
    // distance falls as point.y grows. Taking the normal from the tangent keeps it defined when
    // the point lies on the curve and dx and dy are 0.
    const double sigma = tangent.x * dy - tangent.y * dx > 0 ? 1.0 : -1.0;
    const double nx = -sigma * tangent.y, ny = sigma * tangent.x;
    DerivSink sink(derivs);
    sink.Add(*point.x, -nx);
    sink.Add(*point.y, -ny);
    for (std::size_t i = 0; i < basis.r.size(); ++i) {
        const ParPoint& c = *points_[uint32_t(basis.index[i])];
        sink.Add(*c.x, nx * basis.r[i]);
        sink.Add(*c.y, ny * basis.r[i]);
    }
    maxIndex = sink.Max(maxIndex);
    return true;
}

// ---- stream ----

void MdGeoPolyCurve::Read(reader& in, MdGeoPolyCurve* obj) {
    MdCurveWithPolygon::Read(in, obj);
    obj->ClearControl();
    obj->ReleasePoints();
    obj->SetCurve(nullptr);
    // A polyline or a cubic spline is no spline object's curve: refused with
    // what came in with it.
    const std::size_t before = in.objects().Count();
    TapeBase* raw = in.readOwnedObjectPointer();
    auto* curve = dynamic_cast<MbPolyCurve*>(raw);
    const int kind = curve ? curve->IsA() : 0;
    if (raw && kind != ct_Bezier && kind != ct_Nurbs && kind != ct_Hermit) {
        RefuseClass(in, raw, before);
        curve = nullptr;
    } else if (!raw && in.good()) {
        in.setState(iobuf::kBadFormat); // a spline of nothing
    }
    obj->SetCurve(curve);
    if (obj->Nurbs() && curve_frame::HasParPoints(in)) {
        in.readU8(); // the owner flag: the entries are always the object's
        const uint32_t count = in.readU32();
        // A count of 0 stands for an untied curve; another count must equal that of the control
        // points, since slot i belongs to control point i.
        if (in.good() && count && count != uint32_t(obj->Nurbs()->GetPointsCount())) {
            in.setState(iobuf::kBadFormat);
        } else {
            bool any = false;
            for (uint32_t i = 0; i < count && in.good(); ++i) {
                ParPoint* p = ReadTyped<ParPoint>(in, true);
                if (p)
                    for (ParCoord* c : {p->x, p->y})
                        if (c) c->AddOwner(*obj);
                obj->points_.Add(p);
                any = any || p;
            }
            // A short array cannot stand for the control points.
            if (!any || obj->points_.Count() != count) obj->ReleasePoints();
        }
    }
    obj->ReadBits(in, par_values::kBitsFrom);
}

void MdGeoPolyCurve::Write(writer& out, const MdGeoPolyCurve* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObjectPointer(obj->curve_);
    if (obj->Nurbs()) {
        bool any = false;
        // One writable point is enough for the whole array to be written, null entries included,
        // so that the slots keep their numbers; otherwise a count of 0 is written and the reader
        // leaves the curve untied.
        for (const ParPoint* p : obj->points_) any = any || IsParPointWritable(p);
        out.writeU8(0); // the array does not delete its entries
        out.writeU32(any ? obj->points_.Count() : 0);
        if (any)
            for (const ParPoint* p : obj->points_) out.writeObjectPointer(p);
    }
    obj->WriteBits(out);
}
