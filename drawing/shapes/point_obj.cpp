/*
 * Keeps, places and draws symbol points in model and annotation space. Out first asks WillDraw,
 * which tries the bare position against the clip and then the symbol's extent, sets the symbol's
 * pen and calls the Put of the derived class. In a geometric point the parametric point, when
 * there is one, is the master and position its copy: ParamCoordChanged, Transform and Assign
 * refresh the copy from it. A read-only point is the exception, as its Assign writes the new
 * position into the parametric point.
 */
#include "drawing/shapes/point_obj.h"

#include <algorithm>

#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/macro_obj.h"
#include "drawing/shapes/symbol_calls.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/pen_cache.h"
#include "gui/pens.h"

IMP_PERSISTENT_CLASS(MdGeoPoint);
IMP_PERSISTENT_CLASS(MdAnnPoint);

namespace {

// The slack makes boxes that merely touch count as overlapping: spans 0 to 10 and 10 to 20 give 10
// < 10 + e.
bool Overlap(const MbRect& a, const MbRect& b) {
    const double e = Math::LengthEps;
    return std::max(a.xmin, b.xmin) < std::min(a.xmax, b.xmax) + e &&
           std::max(a.ymin, b.ymin) < std::min(a.ymax, b.ymax) + e;
}

// The view above the object's owner.
MdAbstractView* ViewOf(const MdViewObj& obj) {
    MdObjOwner* owner = obj.GetOwner();
    if (!owner) return nullptr;
    if (MdAbstractView* view = owner->ConvertToView()) return view;
    MdViewObj* above = owner->ConvertToObj();
    return above ? above->GetView() : nullptr;
}

// Calls f for each macro object enclosing obj, innermost first.
template <class F>
void ForEachMacro(const MdViewObj& obj, F f) {
    for (MdObjOwner* owner = obj.GetOwner(); owner;) {
        MdViewObj* above = owner->ConvertToObj();
        if (!above) break;
        if (auto* macro = dynamic_cast<MdMacroObj*>(above)) f(*macro);
        owner = above->GetOwner();
    }
}

} // namespace

// ---- MdPoint ----

void MdPoint::Assign(const PrObject& other) {
    MdViewObj::Assign(other);
    if (const auto* p = dynamic_cast<const MdPoint*>(&other)) {
        position = p->position;
        direction = p->direction;
        symbol = p->symbol;
    }
}

bool MdPoint::IsDegenerate() { return symbol == WsStyleId(50, WsStyleId::wsOptionStyle); }

void MdPoint::Out() {
    if (!WillDraw()) return;
    if (GrPen* pen = GetPen()) WantPen(*pen);
    Put();
}

bool MdPoint::InsideRect(const MbRect& r) const {
    const double e = Math::LengthEps;
    return !r.IsEmpty() && position.x > r.xmin - e && position.x < r.xmax + e && position.y > r.ymin - e &&
           position.y < r.ymax + e;
}

bool MdPoint::WillDraw() {
    const MbRect* clip = GrDraw::Tool ? GrDraw::Tool->TopClip(GetType() == mdk_Geometric) : nullptr;
    if (!clip) return true;
    if (InsideRect(*clip)) return true;
    MbRect extent;
    // A symbol centred outside the clip can still reach into it, so its extent decides. Tool is
    // not null here, because clip came from it.
    if (!GetSymbolGabarit(position, extent, float(GrDraw::Tool->GetViewScale()))) return false;
    return Overlap(extent, *clip);
}

GrPen* MdPoint::GetPen() const { return SymbolCalls::Pen(symbol); }

bool MdPoint::GetSymbolGabarit(const MbCartPoint& at, MbRect& rect, float scale) const {
    if (!SymbolCalls::Gabarit(symbol, rect, scale) || rect.IsEmpty()) return false;
    if (GetType() == mdk_Geometric)
        if (MdAbstractView* view = ViewOf(*this); view && view->GetScale() > Math::LengthEps) {
            // With a view scale of 2 an extent from -4 to 4 shrinks to -2 to 2. This comes before
            // the move, so the position itself is not divided.
            const double s = view->GetScale();
            rect = MbRect(rect.xmin / s, rect.ymin / s, rect.xmax / s, rect.ymax / s);
        }
    MbMatrix m;
    // Turning must precede moving: the symbol spins about its own origin and is then carried to
    // the position.
    m.Rotate(direction);
    m.Move(at.x, at.y);
    rect.Transform(m);
    return true;
}

void MdPoint::Read(reader& in, MdPoint* obj) {
    TaSimpObj::Read(in, obj);
    in >> obj->position.x >> obj->position.y >> obj->direction.x >> obj->direction.y >> obj->symbol;
}

void MdPoint::Write(writer& out, const MdPoint* obj) {
    TaSimpObj::Write(out, obj);
    out << obj->position.x << obj->position.y << obj->direction.x << obj->direction.y << obj->symbol;
}

// ---- MdGeoPoint ----

MdGeoPoint::MdGeoPoint(const MbCartPoint* at, const WsStyleId* sym, MdAbstractView* view)
    : MdPoint(at ? *at : MbCartPoint(0.0, 0.0), sym ? *sym : WsStyleId(0, WsStyleId::wsOptionStyle),
              nullptr) {
    SetOwner(view);
}

MdGeoPoint::~MdGeoPoint() { curve_frame::ReleasePoint(point, *this); }

void MdGeoPoint::Assign(const PrObject& other) {
    const auto* p = dynamic_cast<const MdPoint*>(&other);
    if (p == this) return;
    // Read-only: just the place is taken over and pushed into the parametric point; symbol and
    // direction stay as they are.
    if (p && IsReadOnly()) {
        position = p->position;
        curve_frame::SetPoint(point, position);
        return;
    }
    MdPoint::Assign(other);
    // The base has just copied the other point's position, but a tied point stays where its
    // coordinates put it and so takes over the symbol and direction without moving.
    if (point) position = curve_frame::PointOf(*point);
}

bool MdGeoPoint::IsVisibleInRect(const MbRect& geoRect, const MbRect&, bool) { return InsideRect(geoRect); }

void MdGeoPoint::WritingBeginEnd(bool begin) {
    if (point) point->CheckSetRegistrableCoords(begin);
}

void MdGeoPoint::Transform(const MbMatrix& geoMatrix, const MbMatrix&) {
    // The matrix is not applied to a tied point, whose place is read from its coordinates; the
    // direction has no coordinate behind it and is turned in both cases.
    if (point)
        position = curve_frame::PointOf(*point);
    else
        position.Transform(geoMatrix);
    direction.Transform(geoMatrix);
}

void MdGeoPoint::GetUsedCoords(void* coordinates) { curve_frame::AddPointCoords(coordinates, point); }

void MdGeoPoint::ParamCoordChanged() {
    if (point) position = curve_frame::PointOf(*point);
}

ParPoint* MdGeoPoint::GetOrCreateParPoint(int index, void* constraints) {
    if (index != 0) return nullptr;
    return curve_frame::GetOrCreatePoint(*this, point, position, constraints);
}

void MdGeoPoint::AddYourGabaritTo(MbRect& r) {
    r.Include(position);
    MbRect extent;
    if (GetSymbolGabarit(position, extent, 1.0f)) AddRect(r, extent);
}

void MdGeoPoint::Put() {
    // Through the enclosing macro objects to the view and back.
    MbMatrix m;
    ForEachMacro(*this, [&](MdMacroObj& macro) {
        MbMatrix from;
        macro.GetMatrixFrom(from, true);
        // Outer macros multiply on the right, so for macro A inside macro B the product is A * B *
        // view and the point passes through the innermost matrix first.
        m = m * from;
    });
    if (MdAbstractView* view = ViewOf(*this)) m = m * view->GetModelMatrixFrom();
    MbCartPoint p = position;
    p.Transform(m);
    MbMatrix n;
    ForEachMacro(*this, [&](MdMacroObj& macro) {
        MbMatrix into;
        macro.GetMatrixInto(into, false);
        // Multiplying on the left reverses the order: with A inside B the product is B * A, so the
        // point enters the outermost macro first and ends in the innermost.
        n = into * n;
    });
    p.Transform(n);
    SymbolCalls::Put(symbol, p, &direction, false, false);
}

void MdGeoPoint::Read(reader& in, MdGeoPoint* obj) {
    MdPoint::Read(in, obj);
    obj->point = curve_frame::ReadPoint(in, *obj);
}

void MdGeoPoint::Write(writer& out, const MdGeoPoint* obj) {
    MdPoint::Write(out, obj);
    CheckWriteParPoint(out, obj->point);
}

// ---- MdAnnPoint ----

bool MdAnnPoint::IsVisibleInRect(const MbRect&, const MbRect& annRect, bool) { return InsideRect(annRect); }

void MdAnnPoint::Transform(const MbMatrix&, const MbMatrix& annMatrix) {
    position.Transform(annMatrix);
    direction.Transform(annMatrix);
}

void MdAnnPoint::AddYourGabaritTo(MbRect& r) {
    MbRect extent;
    if (GetSymbolGabarit(position, extent, 1.0f)) AddRect(r, extent);
    r.Include(position);
}

void MdAnnPoint::Put() { SymbolCalls::Put(symbol, position, &direction, false, false); }
