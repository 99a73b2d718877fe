/*
 * Keeps an annotation sign made of an outline, a leader, a shelf and a text label in step with a
 * few stored sizes and one knee point. CreateSignMathCurves turns the sizes into plain curves, and
 * the drawn primitives, the contour and the leader's starting point are all derived from it. A
 * rebuild runs through ConstructAllPrimitives: first the outline, which marks the bounding box
 * dirty, then SetShelfPosition, which lays out shelf and label and recomputes the box. The
 * primitives are not stored in the stream, so reading has to end with ReadingEnd, which creates
 * them.
 */
#include "drawing/annotations/remote_element.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/annotations/ann_options.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/model/curve_styles.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/cross_point.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdRemoteElement);

namespace {

constexpr double kPi = std::numbers::pi;

// A size that is no usable length keeps the default.
double Usable(double v, double fallback) { return std::isfinite(v) && v >= 0.0 && v < 1.0e6 ? v : fallback; }

// Adds one side of a counterclockwise rectangle and, when rounded, the corner arc at its far end.
// For a 10 x 6 outline with r = 1 the bottom side becomes (-4,-3) to (4,-3), and the arc about
// (4,-2) runs from -90 to 0 degrees. It ends at (5,-2), exactly where the next side starts, so the
// curves close only if the sides are added in order.
void AddSignSide(PArray<MbCurve2D>& a, const MbCartPoint& c0, const MbCartPoint& c1, double r, bool round) {
    if (!round) {
        a.Add(new MbLineSeg(c0, c1));
        return;
    }
    const double ang = std::atan2(c1.y - c0.y, c1.x - c0.x);
    const MbVector u(std::cos(ang), std::sin(ang)), n(std::cos(ang + kPi / 2), std::sin(ang + kPi / 2));
    a.Add(new MbLineSeg(MbCartPoint(c0.x + r * u.x, c0.y + r * u.y),
                        MbCartPoint(c1.x - r * u.x, c1.y - r * u.y)));
    const MbCartPoint centre(c1.x - r * u.x + r * n.x, c1.y - r * u.y + r * n.y);
    a.Add(new MbArc(centre, r, ang - kPi / 2, ang, 1));
}

} // namespace

// The rebuild comes last because it needs the shelf to lay out and the owner to find the view.
MdRemoteElement::MdRemoteElement(MdAbstractView& view)
    : MdVplAnnObj(MbPlacement(), nullptr, 0), label(0.0, 0.0, kLabelKind) {
    SetModelBound(true);
    shelf = new MdShelf(GetLayer(), nullptr, nullptr);
    SetOwner(&view);
    label.SetOwner(&view);
    Rebuild(&view);
}

MdRemoteElement::MdRemoteElement(const MdRemoteElement& other)
    : TapeBase(other), MdVplAnnObj(other), MdShelfOwner(other), shape(other.shape), width(other.width),
      height(other.height), cornerRadius(other.cornerRadius), radius(other.radius), label(other.label),
      shelfPoint(other.shelfPoint) {
    // The array owns its curves, so they are duplicated; sharing the pointers would delete them
    // twice.
    for (TaCurve* c : other.primitives)
        if (c) primitives.Add(static_cast<TaCurve*>(c->Duplicate()));
}

// Builds no outline: the sizes come from Read, and ReadingEnd creates the primitives.
MdRemoteElement::MdRemoteElement(TapeInit init) : TapeBase(init), MdVplAnnObj(init), label(init) {}

void MdRemoteElement::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdRemoteElement*>(&other);
    // Self-assignment must stop here, since the next step deletes the shelf that would then be
    // copied.
    if (!o || o == this) return;
    delete shelf;
    shelf = o->shelf ? new MdShelf(*o->shelf) : nullptr;
    shape = o->shape;
    width = o->width;
    height = o->height;
    cornerRadius = o->cornerRadius;
    radius = o->radius;
    label.Assign(o->label);
    shelfPoint = o->shelfPoint;
    primitives.DeleteAll();
    for (TaCurve* c : o->primitives)
        if (c) primitives.Add(static_cast<TaCurve*>(c->Duplicate()));
}

void MdRemoteElement::CreateSignMathCurves(PArray<MbCurve2D>& a) const {
    // An owning array deletes its old curves; one that merely refers to them lets go of the
    // pointers, as the curves belong to someone else.
    if (a.Owns())
        a.DeleteAll();
    else
        a.DetachAll();
    const double w = width, h = height;
    // A size that is not finite leaves the array empty, which callers treat as having no outline.
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(radius) || !std::isfinite(cornerRadius))
        return;
    switch (shape) {
    case 0: a.Add(new MbCircle(MbCartPoint(), radius)); break;
    case 1: {
        const MbCartPoint c[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        const double r = cornerRadius;
        // The radius must stay below half of both sides, or the straight parts would shrink to
        // nothing. A 10 x 6 rectangle is rounded with r = 2.9, but r = 3 gives sharp corners.
        const bool round = r > Math::LengthEps && r < w / 2 - Math::LengthEps && r < h / 2 - Math::LengthEps;
        for (int i = 0; i < 4; ++i) AddSignSide(a, c[i], c[(i + 1) % 4], r, round);
        break;
    }
    case 2:
        // The half circles are added beyond the longer size: 10 x 6 gives lines from x = -5 to 5
        // and arcs of radius 3 about (5,0) and (-5,0), 16 units overall. Equal sides take the
        // other branch and get their arcs at top and bottom.
        if (w > h) {
            const double r = h / 2;
            a.Add(new MbLineSeg(MbCartPoint(-w / 2, -h / 2), MbCartPoint(w / 2, -h / 2)));
            // The end angle is written as 90 + 360 degrees so that it stays above the start angle
            // of 270 and the arc sweeps the right-hand half.
            a.Add(new MbArc(MbCartPoint(w / 2, 0), r, 3 * kPi / 2, kPi / 2 + 2 * kPi, 1));
            a.Add(new MbLineSeg(MbCartPoint(w / 2, h / 2), MbCartPoint(-w / 2, h / 2)));
            a.Add(new MbArc(MbCartPoint(-w / 2, 0), r, kPi / 2, 3 * kPi / 2, 1));
        } else {
            const double r = w / 2;
            a.Add(new MbLineSeg(MbCartPoint(-w / 2, h / 2), MbCartPoint(-w / 2, -h / 2)));
            a.Add(new MbArc(MbCartPoint(0, -h / 2), r, kPi, 2 * kPi, 1));
            a.Add(new MbLineSeg(MbCartPoint(w / 2, -h / 2), MbCartPoint(w / 2, h / 2)));
            a.Add(new MbArc(MbCartPoint(0, h / 2), r, 0, kPi, 1));
        }
        break;
    default: break;
    }
}

// Replaces the drawn curves with thin-line objects matching the computed outline. The computed
// curves belong to the local array and are gone on return. The box is left dirty for
// SetShelfPosition to recompute.
void MdRemoteElement::CreateSignCurves() {
    primitives.DeleteAll();
    PArray<MbCurve2D> curves(0, 4, true);
    CreateSignMathCurves(curves);
    for (MbCurve2D* c : curves) {
        TaCurve* made = nullptr;
        switch (c->CurveType()) {
        case ck_Circle: {
            MbCartPoint centre;
            c->GetCentre(centre);
            made = new MdAnnCircle(kThinLineStyle, centre, c->GetRadius());
            break;
        }
        case ck_LineSegment: made = new MdAnnLineSeg(kThinLineStyle, *static_cast<MbLineSeg*>(c)); break;
        case ck_Arc: made = new MdAnnArc(kThinLineStyle, *static_cast<MbArc*>(c)); break;
        default: break;
        }
        // A curve type without a drawn counterpart is skipped, so no null enters the array.
        if (!made) continue;
        made->SetLayer(GetLayer());
        primitives.Add(made);
    }
    SetGabaritDirty();
}

MbCurve2D* MdRemoteElement::CreateSignContour() const {
    PArray<MbCurve2D> curves(0, 4, true);
    CreateSignMathCurves(curves);
    if (!curves.Count()) return nullptr;
    MbCurve2D* result = nullptr;
    if (curves.Count() == 1) {
        // Detaching hands the single curve to the result; otherwise the local array would delete
        // it on return.
        result = curves.DetachAt(0);
    } else {
        // The contour goes on using these curves, so the array must give up ownership before it
        // goes out of scope.
        curves.SetOwns(false);
        result = new MbContour(curves, true);
    }
    // The placement is applied first and the view's matrix second, the same order in which
    // Transform carries the knee into model coordinates.
    MbMatrix m = placement_.LocalToWorld();
    if (MdAbstractView* view = GetView()) m = m * view->GetModelMatrixInto();
    result->Transform(m);
    return result;
}

// Shoots a probe from the centre towards end and takes the first curve it crosses exactly once.
// With a circle of radius 10 and end (3,4), the probe reaches (12,16) and start becomes (6,8). As
// the target lies inside, end moves 10 units past the outline, to (12,16); a target of (30,40)
// would be kept. On failure end holds the far end of the probe, so it is meaningful only when true
// is returned.
bool MdRemoteElement::CalculateLeaderPoints(MbCartPoint& start, MbCartPoint& end, bool diagonal) const {
    PArray<MbCurve2D> curves(0, 4, true);
    CreateSignMathCurves(curves);
    const MbCartPoint T = end, O;
    start = O;
    // Twice the largest size is enough to get past the outline, as no outline reaches further than
    // this maximum from the centre.
    const double M = std::max({width, height, radius});
    if (diagonal) {
        end = MbCartPoint(2 * M, 2 * M);
    } else {
        const double len = std::hypot(T.x, T.y);
        // A target at the centre gives no direction, so the leader goes along +x.
        const MbVector u =
            len > Math::LengthEps && std::isfinite(len) ? MbVector(T.x / len, T.y / len) : MbVector(1.0, 0.0);
        end = MbCartPoint(2 * M * u.x, 2 * M * u.y);
    }
    if (!std::isfinite(end.x) || !std::isfinite(end.y)) return false;
    const MbLineSeg probe(O, end);
    for (MbCurve2D* c : curves) {
        SArray<MbCrossPoint> cross;
        IntersectTwoCurves(c, &probe, cross);
        if (cross.Count() != 1) continue;
        const MbCartPoint P = cross[0].p;
        start = P;
        if (diagonal) {
            end = MbCartPoint(P.x + 10, P.y + 10);
        } else if (std::hypot(T.x, T.y) <= std::hypot(P.x, P.y)) {
            const double b = (T.x == 0.0 && T.y == 0.0) ? 0.0 : std::atan2(T.y, T.x);
            end = MbCartPoint(P.x + 10 * std::cos(b), P.y + 10 * std::sin(b));
        } else {
            end = T;
        }
        return true;
    }
    return false;
}

void MdRemoteElement::SetShelfPosition(const MbCartPoint* point, MdAbstractView* view) {
    if (shelf) {
        MbCartPoint p = shelfPoint;
        if (point) {
            p = *point;
            // Without a view argument the sign's own view is used; the model point passes through
            // the view's matrix and then into the local frame.
            if (!view) view = GetView();
            if (view) p.Transform(view->GetModelMatrixFrom());
            p.Transform(placement_.WorldToLocal());
            // A point that is not finite is dropped and the previous knee stays in force.
            if (std::isfinite(p.x) && std::isfinite(p.y)) shelfPoint = p;
            p = shelfPoint;
        }
        MbCartPoint start, knee = p;
        // The knee is a working copy because the call overwrites its end argument. When no leader
        // is found, shelf and label stay where they were.
        if (CalculateLeaderPoints(start, knee, false)) {
            const double m = AnnLengthOption(&DocDrawOpt::f14077, 2.0),
                         g = AnnLengthOption(&DocDrawOpt::f14075, 1.0);
            double left = 0, right = 0, bottom = 0;
            // A label without a frame counts as zero-sized, so the shelf is then just the two
            // margins long.
            if (const TeBaseText* t = label.GetText(); t && t->frames.Count() && t->frames[0]) {
                left = t->frames[0]->left;
                right = t->frames[0]->right;
                bottom = t->frames[0]->bottom;
            }
            // The shelf spans the text plus a margin at both ends: a text 5 wide with m = 2 gives
            // 9.
            const double L = (right - left) + 2 * m;
            double angle = 0.0;
            // Init has to run before the label is placed, as it supplies the angle and the shelf
            // ends used below.
            shelf->Init(start, knee, this, L, &angle);
            angle = SheetAngleInto(angle, true);
            MbCartPoint Q;
            shelf->shelf.GetLimitPoint(shelf->IsReversed() ? 2 : 1, Q, nullptr);
            // Lifts the text so that its frame's bottom lies g from the shelf: with bottom = -0.5
            // and g = 1 the origin is offset by 1.5. A left-handed placement flips the sign.
            double d = g - bottom;
            if (placement_.IsLeft()) d = -d;
            const MbVector X(std::cos(angle), std::sin(angle)), N(-std::sin(angle), std::cos(angle));
            MbPlacement pl(MbCartPoint(Q.x + m * X.x + d * N.x, Q.y + m * X.y + d * N.y), X, N);
            CheckTextDirection(pl, true);
            label.SetPlacement(pl);
            label.SetModelBound(false);
            label.alignMode = 0;
            SetGabaritDirty();
        }
    }
    // Runs without a shelf too, so the box is also refreshed after a change of outline.
    // CalcGabarit leaves the dirty bit set here, hence the explicit clearing.
    if (IsGabaritDirty()) {
        CalcGabarit();
        gabFlags_ &= uint8_t(~1u);
    }
}

void MdRemoteElement::ConstructAllPrimitives(MdAbstractView* view) {
    CreateSignCurves();
    SetShelfPosition(nullptr, view);
}

void MdRemoteElement::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MdAbstractView* view = GetView();
    MbCartPoint K;
    // The knee is taken to model coordinates before the placement changes; SetShelfPosition then
    // brings it back through the new placement.
    if (shelf && GetShelfPoint(2, K)) K.Transform(placement_.LocalToWorld());
    if (view) K.Transform(view->GetModelMatrixInto());
    K.Transform(geoMatrix);
    // The length of the matrix's first row is the scale, unaffected by rotation: a row of (0,2)
    // doubles a width of 10 to 20.
    const double s = std::hypot(annMatrix.El(0, 0), annMatrix.El(0, 1));
    if (std::isfinite(s)) {
        width *= s;
        height *= s;
        cornerRadius *= s;
        radius *= s;
    }
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    CreateSignCurves();
    SetShelfPosition(&K, view);
}

void MdRemoteElement::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    if (!view) return;
    ScaleShelf(view, oldScale, nullptr);
    Rebuild(view);
}

void MdRemoteElement::JustOut() {
    if (shelf) {
        shelf->leader.Out();
        shelf->shelf.Out();
    }
    for (TaCurve* c : primitives)
        if (c) c->Out();
    label.Out();
}

void MdRemoteElement::AddSignGabarit(MbRect& r) const {
    for (TaCurve* c : primitives)
        if (c) c->AddYourGabaritTo(r);
}

// Starts from a fresh box, so parts that have shrunk or moved leave no trace of their old extent.
void MdRemoteElement::CalcGabarit() {
    gabarit_ = MbRect();
    AddSignGabarit(gabarit_);
    if (shelf) {
        shelf->leader.AddYourGabaritTo(gabarit_);
        shelf->shelf.AddYourGabaritTo(gabarit_);
    }
    label.AddYourGabaritTo(gabarit_);
}

void MdRemoteElement::JustAddGabarit(MdCalcGabData& data) {
    for (TaCurve* c : primitives)
        if (c) c->AddYourGabarit(data);
    if (shelf) {
        shelf->leader.AddYourGabarit(data);
        shelf->shelf.AddYourGabarit(data);
    }
    label.AddYourGabarit(data);
}

void MdRemoteElement::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    if (shelf) shelf->SetLayer(layer);
    for (TaCurve* c : primitives)
        if (c) c->SetLayer(layer);
    label.SetLayer(layer);
}

void MdRemoteElement::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdVplAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    label.ViewOwnerChanged(owner, moved, oldScale);
}

bool MdRemoteElement::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    // Called before the results are combined; inside the || expression the label would be skipped
    // whenever the sign itself had changed.
    const bool inLabel = label.ChangeInsertsOfFragment(definition, replacement);
    return own || inLabel;
}

void MdRemoteElement::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    label.ReadingEnd(owner);
    // The label has finished reading by now, which matters because the layout measures its text
    // frames.
    ConstructAllPrimitives(nullptr);
}

bool MdRemoteElement::OptionChanged(long id) {
    if (id == 12) {
        Rebuild(nullptr);
        return true;
    }
    if (id == 10) {
        // The text is laid out again before the rebuild, because the shelf length is taken from
        // its frame.
        label.Reformat();
        Rebuild(nullptr);
        return true;
    }
    return false;
}

bool MdRemoteElement::ExistFilling() const {
    return shelf && IsFilledTerminator(shelf->leader.beginTerminator);
}

void MdRemoteElement::Read(reader& in, MdRemoteElement* obj) {
    MdVplAnnObj::Read(in, obj);
    // Frees a shelf the object may already hold before the pointer is overwritten.
    delete obj->shelf;
    obj->shelf = nullptr;
    in >> obj->shelf;
    in >> obj->shape >> obj->width >> obj->height >> obj->cornerRadius >> obj->radius;
    // Negative, non-finite or huge sizes fall back to the defaults, while zero is accepted.
    obj->width = Usable(obj->width, 10.0);
    obj->height = Usable(obj->height, 10.0);
    obj->cornerRadius = Usable(obj->cornerRadius, 0.0);
    obj->radius = Usable(obj->radius, 10.0);
    in.readObject(&obj->label);
    // Older streams carry no knee and keep the origin. The layout then sends the leader along +x:
    // a circle of radius 10 gets its knee at (20,0).
    obj->shelfPoint = MbCartPoint();
    if (in.version() >= kShelfPointVersion) {
        MbCartPoint p;
        in >> p.x >> p.y;
        if (std::isfinite(p.x) && std::isfinite(p.y)) obj->shelfPoint = p;
    }
}

// Must write the fields in the order Read takes them. The primitives are left out, since they
// follow from the sizes.
void MdRemoteElement::Write(writer& out, const MdRemoteElement* obj) {
    MdVplAnnObj::Write(out, obj);
    out << static_cast<const MdShelf*>(obj->shelf);
    out << obj->shape << obj->width << obj->height << obj->cornerRadius << obj->radius;
    out.writeObject(&obj->label);
    out << obj->shelfPoint.x << obj->shelfPoint.y;
}
