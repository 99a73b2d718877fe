/*
 * Builds and updates a dimension that shows the model y difference between a marked and a zero
 * point. The marked point lives as the origin of the local frame, the zero point as a plain model
 * coordinate pair, and a parametric point, where present, overrides either. Input, transforms,
 * parameter changes and form changes first settle the frame or the form, then call
 * ConstructAllPrimitives, which lays out the text, shelf, leader and extension line in local
 * coordinates. The form bits in the flags choose the layout, so they must be set before a shelf is
 * created or anything is constructed.
 */
#include "drawing/dimensions/ordinate_dim.h"

#include <cmath>
#include <numbers>

#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdOrdinateDim);

using namespace dim_parts;
using curve_frame::AddPointCoords;
using curve_frame::ReleasePoint;

namespace {
constexpr unsigned kOrdinateText = 2;
} // namespace

MdOrdinateDim::MdOrdinateDim(MdAbstractView* view) : MdBaseDimension(view, kOrdinateText) {
    flags |= kNoSecondLine;
    CreateShelf();
}

// The parametric points are not copied: both pointers stay null in the copy, which starts with
// plain coordinates and shares no point with its source.
MdOrdinateDim::MdOrdinateDim(const MdOrdinateDim& other)
    : TapeBase(other), MdBaseDimension(other), MdParObj(), OrdinateDimensionLink(), zeroPoint(other.zeroPoint) {}

MdOrdinateDim::MdOrdinateDim(TapeInit init) : TapeBase(init), MdBaseDimension(init) {}

MdOrdinateDim::~MdOrdinateDim() { ReleaseParams(); }

void MdOrdinateDim::ReleaseParams() {
    ReleasePoint(zeroParPoint, *this);
    ReleasePoint(markedParPoint, *this);
}

// The placement origin is kept in the view frame, so the view's inverse model matrix brings it
// back to model coordinates, the frame of zeroPoint. Without a view the origin is returned
// unchanged.
MbCartPoint MdOrdinateDim::MarkedPoint() const {
    MbCartPoint p = placement_.GetOrigin();
    if (MdAbstractView* v = GetView()) p.Transform(v->GetModelMatrixInto());
    return p;
}

void MdOrdinateDim::Assign(const PrObject& other) {
    MdBaseDimension::Assign(other);
    const auto* o = dynamic_cast<const MdOrdinateDim*>(&other);
    if (!o || o == this) return;
    zeroPoint = o->zeroPoint;
    // This object's own parametric points outrank the coordinates just copied, so their values are
    // applied again and the primitives rebuilt.
    if (zeroParPoint || markedParPoint) ParamCoordChanged();
}

void MdOrdinateDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    for (ParPoint* p : {zeroParPoint, markedParPoint})
        if (p) p->CheckSetRegistrableCoords(begin);
}

void MdOrdinateDim::SetTerminators(const WsStyleId&, const WsStyleId&) {
    if (!shelf) return;
    shelf->leader.beginTerminator = GetForm() == kOnShelf ? Symbol(57) : Symbol(0);
    shelf->leader.endTerminator = Symbol(kNoTerminator);
}

ParPoint* MdOrdinateDim::GetOrCreateParPoint(int index, void* coordinates) {
    if (index != 0 && index != 1) return nullptr;
    ParPoint*& p = index == 0 ? zeroParPoint : markedParPoint;
    // With null coordinates this is a lookup only. A new point starts at the current model
    // position, so creating it does not move the mark.
    if (!p && coordinates) p = new ParPoint(*this, index == 0 ? zeroPoint : MarkedPoint());
    return p;
}

void MdOrdinateDim::GetUsedCoords(void* coordinates) {
    AddPointCoords(coordinates, zeroParPoint);
    AddPointCoords(coordinates, markedParPoint);
}

void MdOrdinateDim::SetCoordSystem(const MbCartPoint& p, bool inView, MdAbstractView* view) {
    // The angle is taken before the binding and the placement change, because it is derived from
    // the state they replace.
    const double a = SheetAngleInto(0.0, false);
    if (inView && !view) view = GetView();
    SetModelBound(inView);
    MbCartPoint origin = p;
    if (inView && view) origin.Transform(view->GetModelMatrixFrom());
    const double c = std::cos(a), s = std::sin(a);
    placement_ = MbPlacement(origin, MbVector(c, s), MbVector(-s, c));
}

void MdOrdinateDim::BaseInit(MdAbstractView* view, const MbCartPoint& marked, const MbCartPoint* zero) {
    SetCoordSystem(marked, true, view);
    if (zero) zeroPoint = *zero;
    // Without a zero point there is no new height to compute, so the nominal and the text stay as
    // they are.
    ConstructAllPrimitives(view, zero != nullptr, nullptr);
}

void MdOrdinateDim::InitTextPos(MdAbstractView* view, MbCartPoint t) {
    // For text alone the frame itself moves to t, so the conversions below bring t to the local
    // origin, and the text sits on the marked point.
    if (GetForm() == kTextOnly) SetCoordSystem(t, true, view);
    if (MdAbstractView* v = ViewOf(view)) t.Transform(v->GetModelMatrixFrom());
    t.Transform(placement_.WorldToLocal());
    ConstructAllPrimitives(view, false, &t);
}

void MdOrdinateDim::CreateShelf() {
    if (shelf) return;
    shelf = new MdShelf(GetLayer(), nullptr, nullptr);
    // The first shelf point lies above the local x axis for the shelf form, so a build without k
    // starts with an upright mark. The form must already be set here.
    shelf->SetShelfPoint(GetForm() == kOnShelf ? MbCartPoint(0, 5) : MbCartPoint(0, 0), this, 0.0);
    SetTerminators(Symbol(kNoTerminator), Symbol(kNoTerminator));
    SetGabaritDirty();
}

void MdOrdinateDim::MoveTextTo(const MbCartPoint& origin) {
    text.SetModelBound(false);
    const MbPlacement& pl = text.GetPlacement();
    text.SetPlacement(MbPlacement(origin, MbVector(pl.GetAxisX()), MbVector(pl.GetAxisY())));
}

void MdOrdinateDim::ConstructAllPrimitives(MdAbstractView* view, bool recalc, const MbCartPoint* k) {
    const int form = GetForm();
    if (form == kOnShelf) {
        CreateShelf();
        if (recalc) {
            // Both heights are in model coordinates: marked y 3500 and zero y 500 give 3000, and a
            // point below zero gives a negative nominal. The text box is refreshed now because a
            // hanging mark takes its leader length from it.
            nominal = MarkedPoint().y - zeroPoint.y;
            if (text.Regenerate(nominal, nullptr)) text.CalculateTextGabarit(nullptr);
        }
        MbCartPoint leaderStart, shelfStart;
        shelf->leader.GetLimitPoint(1, leaderStart, nullptr);
        shelf->shelf.GetLimitPoint(1, shelfStart, nullptr);
        // The given point decides the leader's x and the side. Without one, both are read back
        // from the present leader and shelf, so a plain rebuild keeps the layout.
        const double ax = k ? k->x : leaderStart.x;
        const MbCartPoint A(ax, 0);
        shelf->InitFlags(uint16_t((shelf->GetFlags() & ~3u) | (ax < 0 ? MdShelfFlags::kReversed : 0)));
        const bool up = k ? k->y >= 0 : shelfStart.y >= 0;
        double len = 5.0;
        // A hanging mark needs a leader long enough for the text height plus two line gaps, as the
        // text lies between the shelf and the level; an upright one uses the fixed length.
        if (!up) {
            MbRect r;
            text.GetLocalGabarit(r);
            len = std::fabs(2 * LineGap() + (r.IsEmpty() ? 0.0 : r.ymax));
        }
        const double angle = up ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
        const MbCartPoint K(A.x + len * std::cos(angle), A.y + len * std::sin(angle));
        InitShelfAndText(view, &A, &K);
        const double e = Overrun();
        // The extension line overruns the leader away from the point: ax -20 with overrun 2 ends
        // at -22. When the leader stands within the overrun of the point, no line is kept.
        if (std::fabs(ax) > e)
            SetSeg(projLine1, MbCartPoint(0, 0), MbCartPoint(ax + (ax >= 0 ? e : -e), 0), GetLayer());
        else
            Drop(projLine1);
    } else if (form == kTextOnly) {
        if (k) MoveTextTo(*k);
    } else if (form == kWithLeader) {
        CreateShelf();
        if (k) {
            MoveTextTo(*k);
            if (TeBaseText* t = text.GetText()) t->alignment = 0;
            text.SetBegPointForAllLines();
        }
        MbRect r;
        text.GetLocalGabarit(r);
        if (r.IsEmpty()) r = MbRect(0, 0, 0, 0);
        const double w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        const MbCartPoint O = text.GetPlacement().GetOrigin();
        const MbCartPoint C(O.x + 0.5 * w, O.y + 0.5 * h);
        // The direction of the text centre picks the box side that faces the marked point. With
        // the frame level on the sheet, a box 0..20 by 0..4 at O (10, 30) has its centre at (20,
        // 32), about 58 degrees, so side 3 is chosen and the leader ends at the bottom middle,
        // (20, 30).
        const double phi = AngleToSheet(PolarAngle(C.x, C.y));
        int side = 0;
        if (phi > std::numbers::pi / 4 && phi < 3 * std::numbers::pi / 4)
            side = 3;
        else if (phi > 3 * std::numbers::pi / 4 && phi < 5 * std::numbers::pi / 4)
            side = 2;
        else if (phi > 5 * std::numbers::pi / 4 && phi < 7 * std::numbers::pi / 4)
            side = 1;
        MbCartPoint K;
        switch (side) {
        case 0: K = MbCartPoint(r.xmin, r.ymin + 0.5 * h); break;
        case 1: K = MbCartPoint(r.xmin + 0.5 * w, r.ymax); break;
        case 2: K = MbCartPoint(r.xmax, r.ymin + 0.5 * h); break;
        default: K = MbCartPoint(r.xmin + 0.5 * w, r.ymin); break;
        }
        shelf->leader.Init(MbCartPoint(0, 0), MbCartPoint(O.x + K.x, O.y + K.y));
    }
    SetGabaritDirty();
}

void MdOrdinateDim::Rebuild(MdAbstractView* view) {
    SetHorizontalDirection();
    ConstructAllPrimitives(view, GetForm() == kOnShelf, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdOrdinateDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (shelf) shelf->CheckDirection(*this, annMatrix);
    const int form = GetForm();
    MbCartPoint T;
    if (form != kOnShelf)
        T = text.GetPlacement().GetOrigin();
    else if (shelf)
        shelf->leader.GetLimitPoint(1, T, nullptr);
    // The anchor leaves the old local frame before the placement changes. It then goes through
    // annMatrix alone and into the new frame, so the text or leader follows the annotation and not
    // the marked point.
    T.Transform(placement_.LocalToWorld());
    if (!ParValue(zeroParPoint, zeroPoint)) zeroPoint.Transform(geoMatrix);
    MbCartPoint marked;
    // A parametric marked point sets the origin by its own value, and neither matrix is applied to
    // the placement; only the axes are kept.
    if (ParValue(markedParPoint, marked)) {
        SetModelBound(true);
        if (MdAbstractView* v = GetView()) marked.Transform(v->GetModelMatrixFrom());
        placement_ = MbPlacement(marked, MbVector(placement_.GetAxisX()), MbVector(placement_.GetAxisY()));
    } else {
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
    }
    SetHorizontalDirection();
    T.Transform(annMatrix);
    // This must follow SetHorizontalDirection, since the anchor has to be expressed in the final
    // axes.
    T.Transform(placement_.WorldToLocal());
    ConstructAllPrimitives(nullptr, form == kOnShelf, &T);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdOrdinateDim::ParamCoordChanged() {
    if (!zeroParPoint && !markedParPoint) return;
    // The result is ignored on purpose: with no parametric zero point, zeroPoint keeps its value.
    ParValue(zeroParPoint, zeroPoint);
    MbCartPoint marked;
    if (ParValue(markedParPoint, marked)) SetCoordSystem(marked, true, nullptr);
    ConstructAllPrimitives(nullptr, true, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdOrdinateDim::ChangeType(int form, MdAbstractView* view) {
    form &= kPlaceMask;
    if (form == GetForm()) return;
    // The place bits sit three positions up, so form 16 is passed as 2. They change before the
    // rebuild because CreateShelf reads the form for its first point and its leader mark.
    SetTextPlace(form >> 3);
    Drop(shelf);
    Drop(projLine1);
    if (form != kOnShelf)
        flags |= kNoFirstLine;
    else
        flags &= uint8_t(~kNoFirstLine);
    MoveTextTo(MbCartPoint(0, 0));
    if (MdDimensionTextLine* line = text.FirstLine()) {
        line->lineFlags = uint8_t(form != kOnShelf ? line->lineFlags | MdDimensionTextLine::kFrame
                                                   : line->lineFlags & ~MdDimensionTextLine::kFrame);
        line->DropAssembled();
    }
    // Only the shelf form shows a computed height. The others reset the nominal to 0, and
    // ConstructAllPrimitives does not compute it for them.
    if (form != kOnShelf) {
        nominal = 0.0;
        text.Regenerate(0.0, nullptr);
    }
    text.CalculateTextGabarit(nullptr);
    ConstructAllPrimitives(view, true, nullptr);
}

bool MdOrdinateDim::LtIsCeiling() const {
    if (GetForm() != kOnShelf || !shelf) return false;
    MbCartPoint s;
    shelf->shelf.GetLimitPoint(1, s, nullptr);
    // The same sign test as in ConstructAllPrimitives: a shelf at y 0 counts as upright.
    return s.y < 0;
}

void MdOrdinateDim::Read(reader& in, MdOrdinateDim* obj) {
    MdBaseDimension::Read(in, obj);
    in >> obj->zeroPoint.x >> obj->zeroPoint.y;
    // Released before the version test, so an older stream also leaves the object without
    // parametric points.
    obj->ReleaseParams();
    if (in.version() < kParPointsVersion) return;
    obj->zeroParPoint = ReadOwnedPoint(in, *obj);
    obj->markedParPoint = ReadOwnedPoint(in, *obj);
}

void MdOrdinateDim::Write(writer& out, const MdOrdinateDim* obj) {
    MdBaseDimension::Write(out, obj);
    out << obj->zeroPoint.x << obj->zeroPoint.y;
    // The zero point goes before the marked one, the order in which Read takes them.
    CheckWriteParPoint(out, obj->zeroParPoint);
    CheckWriteParPoint(out, obj->markedParPoint);
}
