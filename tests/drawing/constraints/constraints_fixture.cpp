/*
 * Builds, evaluates and streams small parametric samples for constraint tests. A sample is a set
 * of owned drawing objects plus a model that gives their coordinates solver positions; filling one
 * means adding objects, making their points, registering the coordinates with a free equation and
 * then replacing some of those equations with constraints. The order matters, because constraints
 * are set by position and positions follow registration order. Writing puts the objects before the
 * model, and reading follows the same sequence.
 */
#include "tests/drawing/constraints/constraints_fixture.h"

#include <cmath>

#include "drawing/constraints/aux_constraints.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/geo_constraints.h"
#include "drawing/constraints/tangent_constraint.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "geometry/curves/math_tolerances.h"

namespace constraints_test {

IMP_PERSISTENT_CLASS(ParHolder);

// Padding fills the model up to `at`, so on an empty model At(c, 3) registers three coordinates at
// 0 to 2 and then c at 3. With more than `at` positions already taken, nothing is padded and c
// does not land at `at`.
void Indices::At(ParCoord& c, int at) {
    while (int(model.Count()) < at) model.Register(*new ParCoord(0.0));
    model.Register(c);
}

// The row buffer goes in as a bare pointer, so a constraint evaluated here must stay within its
// twelve cells. An index still at -99 afterwards shows that the call never set it.
Row Evaluate(Constraint& c) {
    Row r;
    r.ok = c.CalculateDerives(r.cells.data(), r.residual, r.maxIndex);
    return r;
}

std::vector<ParCoord*> Used(Constraint& c) {
    ParCoordList list;
    c.GetUsedCoords(list);
    return {list.begin(), list.end()};
}

// ---- SampleView ----

SampleView::~SampleView() {
    // Members are destroyed only after this body, so without the explicit reset the model would
    // outlive the objects deleted below.
    model.reset();
    for (MdViewObj* obj : objects) delete obj;
}

void SampleView::RegisterAll(MdViewObj& holder, int count) {
    // Pt makes missing points, and its result is dereferenced unchecked, so count must not exceed
    // the points the object can supply. The index test keeps a coordinate shared by two points
    // from being registered twice.
    for (int i = 0; i < count; ++i)
        for (ParCoord* c : {Pt(holder, i)->x, Pt(holder, i)->y})
            if (c->GetIndex() < 0) {
                model->Register(*c);
                c->SetFreeCoordinate();
            }
}

void SampleView::Write(writer& out) {
    // Every object is flagged before the first one is written, and the flags are cleared only once
    // the model is out too.
    for (MdViewObj* obj : objects) obj->WritingBeginEnd(true);
    model->SetRegistrableObjects(true);
    out.writeU32(uint32_t(objects.size()));
    for (const MdViewObj* obj : objects) out.writeObjectPointer(obj);
    model->Write(out);
    model->SetRegistrableObjects(false);
    for (MdViewObj* obj : objects) obj->WritingBeginEnd(false);
}

void SampleView::Read(reader& in, uint32_t limit) {
    const uint32_t n = in.readU32();
    for (uint32_t i = 0; i < n && i < limit && in.good(); ++i) {
        TapeBase* obj = in.readOwnedObjectPointer();
        if (auto* drawn = dynamic_cast<MdViewObj*>(obj)) {
            objects.push_back(drawn);
        } else if (obj) {
            // Nothing holds it: the table forgets it (and, for a point, its
            // coordinates that nothing holds) before it goes.
            if (auto* point = dynamic_cast<ParPoint*>(obj)) {
                ParCoord* x = point->x;
                ParCoord* y = point->y;
                // A point may use one coordinate for both x and y; the null stands in for the
                // duplicate so that it isn't deleted twice. A coordinate that still has an owner
                // or user is left alone.
                for (ParCoord* c : {x, y == x ? nullptr : y})
                    if (c && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0) {
                        in.objects().Forget(c);
                        delete c;
                    }
            }
            in.objects().Forget(obj);
            delete obj;
        }
    }
    model->Read(in);
}

// ---- ParHolder ----

ParHolder::ParHolder(MdeObjectType type, std::vector<MbCartPoint> at)
    : TaSimpObj(nullptr, 0), type_(type), at_(std::move(at)), points_(at_.size(), nullptr) {
    // Point passes a non-null collection, so every slot is filled here. Sizing points_ from at_ in
    // the initialiser list relies on at_ being declared before points_.
    for (std::size_t i = 0; i < at_.size(); ++i) Point(int(i));
}

ParHolder::~ParHolder() {
    for (std::size_t i = 0; i < points_.size(); ++i) DropPoint(int(i));
}

// The holder gives up both coordinates while the point can still be read, then deletes it. The
// geometry in at_ stays, so a later Point(i) builds the point anew. The index is not checked.
void ParHolder::DropPoint(int i) {
    ParPoint*& p = points_[std::size_t(i)];
    if (!p) return;
    ReleaseParCoord(p->x, *this);
    ReleaseParCoord(p->y, *this);
    delete p;
    p = nullptr;
}

// `constraints` is only tested for null and never dereferenced, which is why callers can pass the
// object itself to ask for creation. An index out of range gives null.
ParPoint* ParHolder::GetOrCreateParPoint(int index, void* constraints) {
    if (index < 0 || std::size_t(index) >= points_.size()) return nullptr;
    ParPoint*& p = points_[std::size_t(index)];
    if (!p && constraints) p = new ParPoint(*this, at_[std::size_t(index)]);
    return p;
}

void ParHolder::GetUsedCoords(void* coordinates) {
    for (ParPoint* p : points_)
        if (p) {
            AddUsedCoord(coordinates, p->x);
            AddUsedCoord(coordinates, p->y);
        }
}

void ParHolder::WritingBeginEnd(bool begin) {
    for (ParPoint* p : points_)
        if (p) p->CheckSetRegistrableCoords(begin);
}

// type_ is not part of the stream, so a holder made through TapeInit still reports mdt_LineSeg
// after reading until SetType is called.
void ParHolder::Read(reader& in, ParHolder* obj) {
    TaSimpObj::Read(in, obj);
    const uint8_t n = in.readU8();
    obj->points_.assign(n, nullptr);
    obj->at_.assign(n, MbCartPoint());
    for (ParPoint*& p : obj->points_) {
        p = ReadTyped<ParPoint>(in, true);
        if (p)
            for (ParCoord* c : {p->x, p->y})
                if (c) c->AddOwner(*obj);
    }
    for (MbCartPoint& at : obj->at_) in >> at.x >> at.y;
}

void ParHolder::Write(writer& out, const ParHolder* obj) {
    TaSimpObj::Write(out, obj);
    // The count is one byte, so a holder that is to be written must have at most 255 points.
    out.writeU8(uint8_t(obj->points_.size()));
    for (const ParPoint* p : obj->points_) CheckWriteParPoint(out, p);
    for (const MbCartPoint& at : obj->at_) out << at.x << at.y;
}

// ---- segments ----

MdGeoLineSeg* NewSegment(const MbCartPoint& p0, const MbCartPoint& p1) {
    return new MdGeoLineSeg(p0, p1, kSegStyle, nullptr);
}

// ---- samples ----

void FillPointConstraints(SampleView& view) {
    auto* a = view.Add(NewSegment({0, 0}, {4, 1}));
    auto* b = view.Add(NewSegment({9, 9}, {8, 3}));
    auto* plain = view.Add(new MdGeoPolyline(PlainPolyline(), kSegStyle));
    // Sharing comes before registration, so b's first point adds no positions: a's points take 0
    // to 3 and b's second point takes 4 and 5. The constraints below use these absolute positions,
    // so the view's model must start empty.
    Pt(*b, 0)->ReplaceCoords(*Pt(*a, 1)->x, *Pt(*a, 1)->y, *b);
    view.RegisterAll(*a, 2);
    view.RegisterAll(*b, 2);
    ParamModel& m = *view.model;
    // The constraints can be locals because SetConstraint keeps a copy, as SetRows also relies on.
    CoFixedCoordinate fixed(*m.GetCoord(0));
    m.GetCoord(0)->SetConstraint(&fixed);
    CoFixedPoint fixedY(*Pt(*a, 0), 1);
    m.GetCoord(1)->SetConstraint(&fixedY);
    CoAlign2Points align(*Pt(*a, 1), *Pt(*b, 1), true);
    m.GetCoord(3)->SetConstraint(&align);
    CoPointOnPercent onPercent(0.5, *Pt(*b, 1), *a, 0);
    // Set before SetConstraint, since a change to the local afterwards would not reach the copy.
    onPercent.SetOwnMade(true);
    m.GetCoord(4)->SetConstraint(&onPercent);
    CoPointOnCurve onCurve(*Pt(*b, 1), *plain, false);
    m.GetCoord(5)->SetConstraint(&onCurve);
}

// ---- samples of the auxiliary and geometric constraints ----

namespace {

// Registers every used coordinate of an object with a free equation.
void RegisterUsed(ParamModel& m, MdViewObj& obj) {
    ParCoordList used;
    obj.GetUsedCoords(&used);
    // Auxiliary coordinates (index -2) are never registered.
    for (ParCoord* c : used)
        if (c->GetIndex() == -1) {
            m.Register(*c);
            c->SetFreeCoordinate();
        }
}

// The constraints become the own equations of the model's positions from
// `first` on (a copy each; the given ones are deleted).
void SetRows(ParamModel& m, uint32_t first, const std::vector<Constraint*>& rows) {
    // Rows beyond the last position are deleted without being set, so a list longer than the
    // registered coordinates loses its tail silently.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (first + i < m.Count()) m.GetCoord(uint32_t(first + i))->SetConstraint(rows[i]);
        delete rows[i];
    }
}

} // namespace

// The array only collects the constraints so that they can be deleted here; the coordinates stay
// with the curve.
void MakeParCoords(TaCurve& curve) {
    RPArray<Constraint> made;
    curve.CreateAllParCoords(&made);
    for (Constraint* k : made) delete k;
}

void FillAuxConstraints(SampleView& view) {
    // Only points 0 to 4 appear in the constraints; the other three supply positions. Eight points
    // give 16 coordinates and the two variables make 18, enough for the 17 rows, while the last
    // position keeps its free equation.
    auto* h = view.Add(
        new ParHolder(mdt_Point, {{0, 0}, {3, 4}, {1, 1}, {5, 2}, {2, 6}, {-1, 3}, {4, -2}, {7, 7}}));
    auto* radius = view.Add(new ParVariable("r", 2.0));
    auto* angle = view.Add(new ParVariable("a", 0.5));
    ParamModel& m = *view.model;
    const uint32_t first = m.Count();
    view.RegisterAll(*h, 8);
    for (ParVariable* v : {radius, angle}) {
        m.Register(*v->GetCoord());
        v->GetCoord()->SetFreeCoordinate();
    }
    ParPoint *p0 = Pt(*h, 0), *p1 = Pt(*h, 1), *p2 = Pt(*h, 2), *p3 = Pt(*h, 3), *p4 = Pt(*h, 4);
    ParCoord& r = *radius->GetCoord();
    MbDirection dir(0.6, 0.8);
    MbCartPoint pt(1, 2);
    SetRows(m, first,
            {new CoAuxDelta(*p0->x, *p1->x, 3.0), new CoAuxLength(*p0, *p1),
             new CoAuxEqualLength(*p0, *p1, *p2, *p3), new CoAuxRadiusMore(*p1, *p2, *p0, 4.0),
             new CoAuxRadiusOnBisector(*p1, *p2, *p0, *p3),
             new CoAuxRadiusEqualLength(r, MbCartPoint(0, 0), *p4), new CoAuxAngle0X(*p0, *p2),
             new CoAuxHelix(*p0, *p3, 0.5, 2.0, 0.3), new CoAuxAngle2Points(*angle->GetCoord(), *p1, *p3),
             new CoAuxAngle3Points(*p1, *p2, MbCartPoint(0, 0)), new CoAuxPointOnLineSeg(*p0, *p1, *p4),
             new CoAuxPointOnFixedLine(*p2, *p3, dir, false), new CoAuxPointOnLine(*p4, pt, *p3, true, true),
             new CoAuxPointOnFixedCircle(*p1, *p0, *p2), new CoAuxFixedCentreCircle(*p3, r, *p0),
             new CoAuxPointOnCircle(*p4, r, MbCartPoint(1, 1)), new CoAuxWeightCentre(*p2->x, *p3->y)});
}

void FillGeoConstraints(SampleView& view) {
    // Marks where this sample's objects begin, so the loop below passes over objects the view
    // already held.
    const std::size_t own = view.objects.size();
    auto* line1 = view.Add(new TaAuxLine(MbCartPoint(0, 1), 0.0, nullptr));
    auto* line2 = view.Add(new TaAuxLine(MbCartPoint(2, 0), 1.5, nullptr));
    auto* seg1 = view.Add(NewSegment({0, 0}, {4, 0}));
    auto* seg2 = view.Add(NewSegment({1, 2}, {3, 5}));
    auto* circle = view.Add(new MdGeoCircle(MbCartPoint(0, 3), 2.0, kSegStyle, nullptr));
    auto* arc = view.Add(new MdGeoArc(MbArc(MbCartPoint(5, 5), 2.0, 0.0, 2.0, 1), kSegStyle));
    auto* ellipse =
        view.Add(new MdGeoEllipse(MbEllipse(2.0, 1.0, MbCartPoint(-4, 0), 0.3), kSegStyle, nullptr));
    SArray<MbCartPoint> pts1, pts2;
    for (MbCartPoint p : {MbCartPoint(-3, 0), MbCartPoint(-1, 2), MbCartPoint(1, -1), MbCartPoint(3, 1)}) {
        pts1.Add(p);
        // The second spline's points are the first's moved up by 4, so (-3, 0) becomes (-3, 4).
        pts2.Add(MbCartPoint(p.x, p.y + 4));
    }
    auto* spline1 = view.Add(new MdGeoPolyCurve(*new MbNurbs(4, pts1, false), kSegStyle));
    auto* spline2 = view.Add(new MdGeoPolyCurve(*new MbNurbs(4, pts2, false), kSegStyle));
    ParamModel& m = *view.model;
    // Taken before registration, so the first row falls on the first coordinate added here, even
    // if the model already had some.
    const uint32_t first = m.Count();
    for (std::size_t i = own; i < view.objects.size(); ++i) {
        // Coordinates are made first so that RegisterUsed has them to collect.
        if (auto* curve = dynamic_cast<TaCurve*>(view.objects[i])) MakeParCoords(*curve);
        RegisterUsed(m, *view.objects[i]);
    }
    // Both lines append to one list, so thetas[0] and thetas[2] below depend on this call order
    // and on how many coordinates line1 lists. At least three entries are needed.
    ParCoordList thetas;
    line1->GetUsedCoords(&thetas);
    line2->GetUsedCoords(&thetas);
    SetRows(m, first,
            {new CoHorizontal(*line1), new CoVertical(*seg1), new CoParallel(*seg1, *seg2),
             new CoPerpendicular(*line1, *line2), new CoColinear(*line1, *seg2, 1),
             new CoColinear(*seg1, *seg2, 1), new CoPointSymmetry(*seg1, *Pt(*seg2, 0), *Pt(*seg2, 1), 1),
             new CoAngleSymmetry(*seg1, *thetas[0], *thetas[2]), new CoEqualLength(*seg1, *seg2),
             new CoCurveOnEdge(*circle, *seg1), new CoTangent2Curves(*line1, *circle),
             new CoTangent2Curves(*seg1, *arc), new CoTangent2Curves(*circle, *ellipse),
             new CoTangent2Curves(*seg2, *spline1), new CoTangent2Curves(*spline1, *spline2),
             new CoTangent2Curves(*line2, *ellipse), new CoTangent2Curves(*arc, *spline2)});
}

} // namespace constraints_test
