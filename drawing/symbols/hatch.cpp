/*
 * Keeps a hatch's generated content in step with the curves that bound it, and copies, streams,
 * measures and draws the result. Setters, transforms, the end of reading and option changes lead
 * to MdHatch::Rebuild, which empties the filling, derives contours that are lacking, lets the
 * style's builder fill the hatch and then measures it. The contour makers return early when their
 * cache already holds something, so code that changes the followed curves has to clear or replace
 * that cache first. The contoursDerived flags tell contours that can be remade from curves, which
 * are dropped freely, from those that must be kept, moved and stored.
 */
#include "drawing/symbols/hatch.h"

#include <cmath>

#include "drawing/model/curve_styles.h"
#include "drawing/model/draw_tool.h"
#include "drawing/shapes/curve_factory.h"
#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "drawing/symbols/pointer_arrays.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/contour_builder.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdHatch);
IMP_PERSISTENT_CLASS(MdHatching);
IMP_PERSISTENT_CLASS(MdColouring);

using namespace hatch_versions;
using hatch_arrays::ReadPointerArray;
using hatch_arrays::WritePointerArray;

namespace {

// The math curves of a drawing curve: its visible pieces when part of it is
// hidden, else a duplicate of the whole.
void AddMathCurves(const TaCurve& curve, PArray<MbCurve2D>& out) {
    bool hasParts = false;
    const RPArray<MbCurve2D>* visible = nullptr;
    const RPArray<MbCurve2D>* hidden = nullptr;
    curve.GetMathCurveAndBitsArrays(hasParts, visible, hidden);
    if (hasParts && visible && hidden && hidden->Count()) {
        for (MbCurve2D* c : *visible)
            if (c) out.Add(c->Duplicate());
        // Returning here even when visible is empty matters: a fully hidden curve adds nothing,
        // where falling through would add the whole curve.
        return;
    }
    if (MbCurve2D* c = curve.DuplicateMathCurve()) out.Add(c);
}

void SetShareMark(TapeBase* obj, bool on) {
    if (obj) obj->shared = on;
}

} // namespace

reader& operator>>(reader& in, PArray<TaCurve>& curves) { return ReadPointerArray(in, curves); }

namespace {

// The curves of the view a hatch follows: geometric curves that the view
// claims (a new one without the shared mark is dropped).
void ReadFollowedCurves(reader& in, PArray<TaCurve>& curves) {
    curves.Flush();
    if (!in.good()) return;
    // The byte has to be consumed to keep the stream aligned, but its value is ignored: followed
    // curves stay unowned by the array whatever was stored.
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    // Testing the stream on each pass ends the loop at the first failure, so a damaged count
    // cannot keep it running.
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        bool present = false;
        if (TaCurve* c = ReadBaseCurve(in, present)) curves.Add(c);
    }
}

} // namespace
writer& operator<<(writer& out, const PArray<TaCurve>& curves) { return WritePointerArray(out, curves); }
reader& operator>>(reader& in, PArray<MbContour>& contours) { return ReadPointerArray(in, contours); }
writer& operator<<(writer& out, const PArray<MbContour>& contours) {
    return WritePointerArray(out, contours);
}

// ---------------------------------------------------------------------------
// MdHatching

MdHatching::MdHatching(TaHatchBuilder& style, bool useInitial) : builder(&style) {
    // The style's data must be initialised before either copy of it is taken. The id given next is
    // null, so GetBuilder and BandStyle find the style through the builder pointer.
    style.EnsureInit();
    numbData =
        GrHatchNumbData(GetNullId(), useInitial ? style.initData : style.ownData, style.IsScaleWithStep());
}

// Lines are duplicated, but the builder pointer is shared and scaledStyles starts empty, since a
// copy has no dash scaling of its own to undo.
MdHatching::MdHatching(const MdHatching& other)
    : TapeBase(other), MdFilling(other), numbData(other.numbData), builder(other.builder) {
    for (TaCurve* c : other.lines)
        if (auto* d = dynamic_cast<TaCurve*>(c->Duplicate())) lines.Add(d);
}

MdHatching::MdHatching(TapeInit init)
    : TapeBase(init), numbData(GetNullId(), 3.0f, 45.0f, 0.0f, nullptr, kFreeColor, false) {}

// A bound builder wins over the bank. Otherwise the style of the id is tried, then the bank's
// default style. This is more than a lookup: when a local or hidden id maps to a different user id
// whose style is found, the hatch parameters are reloaded from that style's initData, while
// numbData.id stays as it was.
MdAreaFiller* MdHatching::GetBuilder() {
    if (builder) return builder;
    GrHatchStylesBank* bank = HBank::HatchStyles();
    WsStyleId id = numbData.id;
    if (id.GetType() == WsStyleId::wsLocalStyle || id.GetType() == WsStyleId::wsHiddenStyle)
        id = bank->GetUserId(id);
    if (id != numbData.id) {
        if (auto* style = dynamic_cast<TaHatchBuilder*>(bank->GetStyle(id))) {
            style->EnsureInit();
            numbData.data = style->initData;
        }
    }
    if (auto* filler = dynamic_cast<MdAreaFiller*>(bank->GetStyle(numbData.id))) return filler;
    return dynamic_cast<MdAreaFiller*>(bank->GetDefStyle());
}

// Unlike GetBuilder, this does not fall back to the default style, so it gives null for an id
// without a hatch builder and callers must test for that.
TaHatchBuilder* MdHatching::BandStyle() const {
    if (builder) return builder;
    return dynamic_cast<TaHatchBuilder*>(HBank::HatchStyles()->GetStyle(numbData.id));
}

// Pulls changed settings of a refreshed local style into this filling. True tells
// MdHatch::OptionChanged to rebuild; false means that this hatch's style was not among those
// refreshed.
bool MdHatching::OptionChanged(long option) {
    if (option != 15) return false;
    WsStyleDefinitionContainer* local = HBank::HatchStyles()->GetLocalStyles();
    if (!local) return false;
    for (WsStyleDefinition* def : *local) {
        if (!def || !def->IsRefreshed() || def->GetId() != numbData.id) continue;
        auto* style = dynamic_cast<TaHatchBuilder*>(def->GetStyle(kHatchStyleLibraryTitle));
        // The style was refreshed even though it is no hatch builder, so there are no parameters
        // to copy but the hatch still needs a rebuild.
        if (!style) return true;
        style->EnsureInit();
        numbData.scaleWithStep = style->IsScaleWithStep();
        // A value is overwritten only where the style does not leave it to the hatch. With
        // IsStepFromHatch true and IsAngleFromHatch false, the hatch keeps its step and takes the
        // style's angle.
        if (!style->IsStepFromHatch()) numbData.data.step = style->ownData.step;
        if (!style->IsAngleFromHatch()) numbData.data.angle = style->ownData.angle;
        if (!style->IsBandAllowed()) numbData.data.width = style->ownData.width;
        return true;
    }
    return false;
}

void MdHatching::AddGabarit(MbRect& rect) {
    for (TaCurve* c : lines) c->AddYourGabaritTo(rect);
}

void MdHatching::AddYourGabarit(MdCalcGabData& data) {
    for (TaCurve* c : lines) c->AddYourGabarit(data);
}

// A step near 1 would change nothing, and one near zero or negative is refused because ScaleItems
// later divides by it. With scaleWithStep set, 2.5 passes while 1 and 0 do not.
bool MdHatching::IsNeedyScale() const {
    const float step = numbData.data.step;
    return numbData.scaleWithStep && step > Math::FloatEps && std::fabs(step - 1.0f) > Math::FloatEps;
}

// Dash lengths live in curve styles held by the bank, not in the lines, so scaling touches shared
// objects and must be undone straight after drawing. With step 4 the first call scales by 4 and
// the second by 0.25. The step must not change between the two calls, or the styles do not return
// to their old lengths.
void MdHatching::ScaleItems(bool scale) {
    if (!IsNeedyScale()) return;
    GrCurveStylesBank* bank = GrCurveStylesBank::Get();
    const float step = numbData.data.step;
    if (scale) {
        scaledStyles.SetCapacity(scaledStyles.Capacity(), true);
        WsStyleId previous(1, WsStyleId::wsOptionStyle);
        for (TaCurve* c : lines) {
            // Shortcut for runs of lines in one style: neighbours with the same id skip both the
            // list search and the bank lookup.
            if (c->style == previous) continue;
            previous = c->style;
            // Guards against scaling a style twice when it returns after another, as in A, B, A.
            // With step 2 its dashes would grow fourfold and be halved only once.
            if (scaledStyles.IsExist(c->style)) continue;
            auto* style = dynamic_cast<GrCurveStyle*>(bank->GetStyle(c->style));
            // Only styles whose scaling succeeded are remembered, so the restoring pass leaves the
            // others alone.
            if (style && style->ScaleDash(step)) scaledStyles.Add(c->style);
        }
        return;
    }
    for (const WsStyleId& id : scaledStyles)
        if (auto* style = dynamic_cast<GrCurveStyle*>(bank->GetStyle(id))) style->ScaleDash(1.0f / step);
    scaledStyles.SetCapacity(scaledStyles.Capacity(), true);
}

void MdHatching::OutAreaContent() {
    ScaleItems(true);
    bool strict = false;
    // A strict colour is set only when none is in force, and only then reset below. One set by an
    // outer caller therefore stays in effect during and after this output.
    if (SyVars::colorType != 0 && IsStrictColor() && CacheStrictColor() == kFreeColor) {
        WantStrictColor(uint32_t(numbData.data.color));
        strict = true;
    }
    for (TaCurve* c : lines) c->Out();
    if (strict) WantStrictColor(uint32_t(kFreeColor));
    ScaleItems(false);
}

// Stores all parameters before a single rebuild, where the separate setters rebuild once each. The
// hatch passed must be the one that holds this filling, because Rebuild works on the hatch's own
// filling.
void MdHatching::Init(float step, float angle, float width, const MbCartPoint& point, unsigned long color,
                      MdHatch& hatch) {
    numbData.data.step = step;
    numbData.data.angle = angle;
    numbData.data.width = width;
    numbData.data.point = point;
    numbData.data.color = color;
    hatch.Rebuild(true);
}

void MdHatching::SetStep(float step, MdHatch& hatch) {
    numbData.data.step = step;
    hatch.Rebuild(true);
}

void MdHatching::SetAngle(float angle, MdHatch& hatch) {
    numbData.data.angle = angle;
    hatch.Rebuild(true);
}

void MdHatching::SetPoint(const MbCartPoint& point, MdHatch& hatch) {
    numbData.data.point = point;
    hatch.Rebuild(true);
}

void MdHatching::SetWidth(float width, MdHatch& hatch) {
    width = CutHatchWidth(width);
    // The comparison uses the limited width, so a request that is cut back to the current value
    // costs no rebuild.
    if (width == numbData.data.width) return;
    numbData.data.width = width;
    TaHatchBuilder* style = BandStyle();
    if (!style) return;
    style->EnsureInit();
    // The new width is already stored; without a band it does not affect the built lines, so the
    // rebuild is skipped.
    if (style->IsBandAllowed()) hatch.Rebuild(true);
}

// The width is written to the caller even when the result is false. True needs both a non-zero
// width and a style that allows a band.
bool MdHatching::OnlyBorder(float& width) const {
    width = numbData.data.width;
    // The negated comparison also sends a NaN width down the false path.
    if (!(std::fabs(width) > Math::FloatEps)) return false;
    TaHatchBuilder* style = BandStyle();
    if (!style) return false;
    style->EnsureInit();
    return style->IsBandAllowed();
}

void MdHatching::Read(reader& in, MdHatching* h) { ReadHatchNumbData(in, h->numbData); }

// Writing can alter the object despite the const parameter: a local or hidden style id is replaced
// by its user id in memory, and that new id is what goes to the stream.
void MdHatching::Write(writer& out, const MdHatching* h) {
    auto* self = const_cast<MdHatching*>(h);
    const WsStyleId id = h->numbData.id;
    if (id.GetType() == WsStyleId::wsLocalStyle || id.GetType() == WsStyleId::wsHiddenStyle)
        self->numbData.id = HBank::HatchStyles()->GetUserId(id);
    WriteHatchNumbData(out, h->numbData);
}

// ---------------------------------------------------------------------------
// MdColouring (the output is in colour_fill.cpp)

MdColouring::MdColouring(const MdColouring& other) : TapeBase(other), MdFilling(other), color(other.color) {
    for (MdDrawPolygon* p : other.polygons) polygons.Add(new MdDrawPolygon(*p));
    for (MbContour* c : other.contours) contours.Add(static_cast<MbContour*>(c->Duplicate()));
}

MdColouring::~MdColouring() = default;

void MdColouring::Flush() {
    polygons.DeleteAll();
    contours.DeleteAll();
}

// All colourings take their builder from the bank's one colour fill id; what differs between them
// is the colour each keeps itself.
MdAreaFiller* MdColouring::GetBuilder() {
    GrHatchStylesBank* bank = HBank::HatchStyles();
    return dynamic_cast<MdAreaFiller*>(bank->GetStyle(bank->colorFillId));
}

const WsStyleId* MdColouring::GetStyle() const { return &HBank::HatchStyles()->colorFillId; }

void MdColouring::AddGabarit(MbRect& rect) {
    for (MbContour* c : contours) c->AddYourGabaritTo(rect);
}

void MdColouring::AddYourGabarit(MdCalcGabData& data) {
    const MbMatrix& m = data.Last(false);
    for (MbContour* c : contours) c->AddYourGabaritMtr(data.gabarit, m);
}

// One closed contour with at least one segment is enough to count as a real fill; open or empty
// contours beside it do not matter.
bool MdColouring::IsDegenerate() {
    for (MbContour* c : contours)
        if (c->GetSegmentsCount() > 0 && c->IsClosed()) return false;
    return true;
}

void MdColouring::Read(reader& in, MdColouring* c) { in >> c->color; }
void MdColouring::Write(writer& out, const MdColouring* c) { out << c->color; }

// ---------------------------------------------------------------------------
// Fill area

PointBoundaries::PointBoundaries(MpGraph& g, const SArray<MdCurveSegment>& s) : graph(&g), segments(s) {}

// The graph and contours are copied deeply because each region deletes its own. The segments keep
// pointing to the same curves, which belong to the drawing.
PointBoundaries::PointBoundaries(const PointBoundaries& other)
    : graph(other.graph ? new MpGraph(*other.graph) : nullptr), segments(other.segments),
      contoursDerived(other.contoursDerived) {
    for (MbContour* c : other.contours) contours.Add(static_cast<MbContour*>(c->Duplicate()));
}

PointBoundaries::~PointBoundaries() { delete graph; }

MdFillArea::~MdFillArea() = default;

void MdFillArea::Flush() {
    boundaries.DeleteAll();
    // The followed curves are only forgotten here, since the array does not own them; the other
    // arrays delete their items.
    assCurves.Flush();
    assContours.DeleteAll();
    pntBoundaries.DeleteAll();
    contoursDerived = true;
}

void MdFillArea::Assign(const MdFillArea& other) {
    // Without this test, assigning an area to itself would empty the source before it is copied.
    if (this == &other) return;
    Flush();
    for (TaCurve* c : other.boundaries)
        if (auto* d = dynamic_cast<TaCurve*>(c->Duplicate())) boundaries.Add(d);
    // The pointer itself is copied, so the duplicate follows the same drawing curves as the
    // original, while own boundaries above become separate objects.
    for (TaCurve* c : other.assCurves) assCurves.Add(c);
    for (MbContour* c : other.assContours) assContours.Add(static_cast<MbContour*>(c->Duplicate()));
    contoursDerived = other.contoursDerived;
    for (PointBoundaries* p : other.pntBoundaries) pntBoundaries.Add(new PointBoundaries(*p));
}

// Call with true before the hatch is written and with false afterwards. The mark says that a curve
// belongs to the view; ReadFollowedCurves drops a newly read curve that lacks it. Own boundaries
// are not marked, as the area owns them.
void MdFillArea::WritingBeginEnd(bool begin) {
    for (TaCurve* c : assCurves) SetShareMark(c, begin);
    for (PointBoundaries* p : pntBoundaries)
        for (const MdCurveSegment& s : p->segments) SetShareMark(s.curve, begin);
}

void MdFillArea::Transform(const MbMatrix& m1, const MbMatrix& m2) {
    for (TaCurve* c : boundaries) c->Transform(m1, m2);
    // Derived contours are dropped so that the next Rebuild remakes them from the followed curves.
    // Those not derived have no source to be remade from and must be moved along. The same choice
    // is made for each point region below.
    if (contoursDerived)
        assContours.DeleteAll();
    else
        for (MbContour* c : assContours) c->Transform(m1);
    for (PointBoundaries* p : pntBoundaries) {
        // The graph moves too, because MakePntContours later hands it to ContoursReconstructor
        // together with the curves.
        if (p->graph) p->graph->Transform(m1);
        if (p->contoursDerived)
            p->contours.DeleteAll();
        else
            for (MbContour* c : p->contours) c->Transform(m1);
    }
}

namespace {

reader& ReadSegments(reader& in, SArray<MdCurveSegment>& segments) {
    segments.SetCapacity(0, true);
    unsigned int count = 0;
    in >> count;
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        MdCurveSegment s;
        bool present = false;
        s.curve = ReadBaseCurve(in, present);
        in >> s.index;
        // A segment whose curve was dropped is skipped only after its index has been read,
        // otherwise the next record would start in the wrong place.
        if (s.curve) segments.Add(s);
    }
    return in;
}

void WriteSegments(writer& out, const SArray<MdCurveSegment>& segments) {
    out << static_cast<unsigned int>(segments.Count());
    for (const MdCurveSegment& s : segments) {
        out.writeObjectPointer(s.curve);
        out << s.index;
    }
}

} // namespace

// Reads in the exact order the writer uses. Flush comes first so that parts absent from an older
// stream are left empty with contoursDerived true.
reader& operator>>(reader& in, MdFillArea& area) {
    area.Flush();
    in >> area.boundaries;
    const uint32_t v = in.version();
    if (v >= kAssCurves) ReadFollowedCurves(in, area.assCurves);
    if (v >= kPointRegions) {
        in >> area.contoursDerived;
        // Contours are present in the stream only when the flag just read is false, so flag and
        // contours must stay paired in reader and writer.
        if (!area.contoursDerived) in >> area.assContours;
        unsigned char owns = 0;
        unsigned int count = 0;
        in >> owns >> count;
        for (unsigned int i = 0; i < count && in.good(); ++i) {
            auto* p = new PointBoundaries(TapeInit{});
            p->graph = in.readPointer<MpGraph>(true);
            ReadSegments(in, p->segments);
            in >> p->contoursDerived;
            if (!p->contoursDerived) in >> p->contours;
            // A region cut short keeps what was read (its curves are the
            // drawing's).
            area.pntBoundaries.Add(p);
        }
    }
    // If reading broke off before any association contour arrived, the area is marked as derived,
    // so that it does not claim kept contours it lacks. If some did arrive, the flag stays as
    // read.
    if (!in.good()) area.contoursDerived = area.contoursDerived || area.assContours.Count() == 0;
    return in;
}

writer& operator<<(writer& out, const MdFillArea& area) {
    out << area.boundaries << area.assCurves << area.contoursDerived;
    if (!area.contoursDerived) out << area.assContours;
    // The constant byte fills the place of the ownership mark that the reader consumes before the
    // count.
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(area.pntBoundaries.Count());
    for (PointBoundaries* p : area.pntBoundaries) {
        out.writeObjectPointer(p->graph);
        WriteSegments(out, p->segments);
        out << p->contoursDerived;
        if (!p->contoursDerived) out << p->contours;
    }
    return out;
}

// ---------------------------------------------------------------------------
// MdHatch

MdHatch::MdHatch(MdAbstractView& view, const GrHatchNumbData& data)
    : TaSimpObj(&view, 0), filling(new MdHatching(data)) {}

MdHatch::MdHatch(MdAbstractView& view, unsigned long color)
    : TaSimpObj(&view, 0), filling(new MdColouring(color)) {}

MdHatch::MdHatch(MdFilling& f) : TaSimpObj(nullptr, 0), filling(&f) {}

MdHatch::MdHatch(const MdHatch& other) : TapeBase(other), TaSimpObj(other), MdPriorityObj(other) {
    Assign(other);
}

MdHatch::MdHatch(TapeInit init) : TapeBase(init), TaSimpObj(init), MdPriorityObj(init) {}

MdHatch::~MdHatch() { delete filling; }

void MdHatch::Assign(const PrObject& other) {
    // The base part is copied before the type is tested, so a source that is not a hatch still
    // passes on its general properties.
    MdViewObj::Assign(other);
    auto* h = dynamic_cast<const MdHatch*>(&other);
    if (!h || h == this) return;
    fillArea.Assign(h->fillArea);
    delete filling;
    filling = h->filling ? h->filling->Duplicate() : nullptr;
    // The filling was duplicated with its content, so the bounds and flags that describe it can be
    // copied as they are and no rebuild is needed.
    gabarit = h->gabarit;
    hatchFlags = h->hatchFlags;
}

void MdHatch::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    // Followed curves are left out: they are objects of the drawing with layers of their own.
    for (TaCurve* c : fillArea.boundaries) c->SetLayer(layer);
}

MdeObjectType MdHatch::GetObjType() const { return filling ? filling->GetObjType() : mdt_Hatching; }

bool MdHatch::ExistFilling() const { return filling && filling->GetObjType() == mdt_Colouring; }

// Each filling draws in one pass only: MdHatching overrides OutAreaContent and MdColouring
// overrides OutWithPriority, with the other call doing nothing.
bool MdHatch::IsObjWithPriority() const { return filling && !filling->IsHatching(); }

bool MdHatch::IsDegenerate() {
    if (!filling) return true;
    // Without a boundary of some kind the hatch is degenerate whatever its filling still holds;
    // otherwise the filling decides.
    if (fillArea.boundaries.Count() || fillArea.assCurves.Count() || fillArea.pntBoundaries.Count())
        return filling->IsDegenerate();
    return true;
}

const WsStyleId* MdHatch::GetStyle() const { return filling ? filling->GetStyle() : nullptr; }

MdAreaFiller* MdHatch::GetBuilder() const { return filling ? filling->GetBuilder() : nullptr; }

// For line hatching the caller receives a new heap copy to delete and color is left untouched. For
// a colour fill data becomes null and color is set. Without a filling, color keeps its old value,
// so callers should initialise it.
void MdHatch::GetStyleParameters(GrHatchNumbData*& data, unsigned long& color) const {
    if (auto* h = dynamic_cast<MdHatching*>(filling)) {
        data = new GrHatchNumbData(h->NumbData());
        return;
    }
    data = nullptr;
    if (filling) color = filling->GetColor();
}

bool MdHatch::IsSheetAngle() const {
    if (auto* h = dynamic_cast<MdHatching*>(filling)) return h->NumbData().data.sheetAngle;
    return true;
}

void MdHatch::Flush() {
    fillArea.Flush();
    if (filling) filling->Flush();
    gabarit.SetEmpty();
    hatchFlags &= uint8_t(~(kGabaritDirty | kBoundariesAdded));
}

// The order matters: contours come before the builder, which works from the hatch, and the bounds
// come after it, since they are measured from what it made. Passing false keeps the old content,
// which suits only a filling that is already empty.
void MdHatch::Rebuild(bool flushFilling) {
    if (!filling) return;
    if (flushFilling) filling->Flush();
    // Fills the cache only when it is empty. After a followed curve has changed, BaseObjectChanged
    // is the way to replace old contours; Rebuild alone would reuse them.
    MakeAssContours(nullptr);
    for (PointBoundaries* p : fillArea.pntBoundaries) MakePntContours(*p, nullptr);
    if (MdAreaFiller* builder = GetBuilder()) builder->Build(*this);
    // CalcGabarit returns at once unless this flag is set, so it must be raised first.
    hatchFlags |= kGabaritDirty;
    CalcGabarit();
    hatchFlags &= uint8_t(~kBoundariesAdded);
}

void MdHatch::CalcGabarit() {
    if (!(hatchFlags & kGabaritDirty)) return;
    gabarit.SetEmpty();
    if (filling) filling->AddGabarit(gabarit);
    hatchFlags &= uint8_t(~kGabaritDirty);
}

void MdHatch::AddYourGabaritTo(MbRect& rect) {
    CalcGabarit();
    // Keeps a box with minimum above maximum from spoiling rect. The tolerance on both sides still
    // admits a flat one: for a vertical line at x = 5, 5 + eps >= 5 - eps holds.
    if (gabarit.xmax + Math::LengthEps >= gabarit.xmin - Math::LengthEps &&
        gabarit.ymax + Math::LengthEps >= gabarit.ymin - Math::LengthEps)
        rect.Include(gabarit);
}

void MdHatch::AddYourGabarit(MdCalcGabData& data) {
    if (filling) filling->AddYourGabarit(data);
}

bool MdHatch::IsVisibleInRect(const MbRect& rect, const MbRect&, bool) {
    CalcGabarit();
    // Compares the overlap of the two boxes on each axis. Boxes that only touch count as visible:
    // for 0..10 and 10..20 the test is 10 < 10 + eps.
    return std::max(gabarit.xmin, rect.xmin) < std::min(gabarit.xmax, rect.xmax) + Math::LengthEps &&
           std::max(gabarit.ymin, rect.ymin) < std::min(gabarit.ymax, rect.ymax) + Math::LengthEps;
}

void MdHatch::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    Rebuild(true);
}

void MdHatch::ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) {
    MdViewObj::ViewOwnerChanged(owner, changed, scale);
    if (changed) Rebuild(true);
}

bool MdHatch::OptionChanged(long option) {
    if (filling && filling->OptionChanged(option)) {
        Rebuild(true);
        return true;
    }
    return false;
}

void MdHatch::Transform(const MbMatrix& m1, const MbMatrix& m2) {
    fillArea.Transform(m1, m2);
    Rebuild(true);
}

bool MdHatch::WillDraw(bool& pushed) {
    pushed = false;
    GrDraw* tool = GrDraw::Tool;
    const MbRect* visible = tool ? tool->TopClip(false) : nullptr;
    // With no tool or no clip rectangle there is nothing to test against, so the hatch is drawn in
    // full.
    if (!visible) return true;
    CalcGabarit();
    TaeTwoRectPos pos = trp_Apart;
    if (!gabarit.Intersect(*visible, pos) || pos == trp_Apart) return false;
    if (pos == trp_Inside || pos == trp_Equal) return true;
    // The box is only partly visible, so an entry goes on the annotation clip stack. The caller
    // must hand pushed to EndDraw, which removes it.
    tool->AnnClips().Add(nullptr);
    pushed = true;
    return true;
}

void MdHatch::EndDraw(bool pushed) {
    GrDraw* tool = GrDraw::Tool;
    if (!pushed || !tool || !tool->AnnClips().Count()) return;
    // Removes the last entry, so whatever drawing pushes in between must have been taken off again
    // by now.
    tool->AnnClips().DetachAt(tool->AnnClips().Count() - 1, DelDefault);
}

void MdHatch::OutWith(bool priority) {
    if (!filling) return;
    bool pushed = false;
    // Leaves before the filter is touched, so a hatch out of sight has nothing to restore.
    if (!WillDraw(pushed)) return;
    GrFilter* filter = GrDraw::Tool ? GrDraw::Tool->GetFilter() : nullptr;
    // Only what this hatch raised is lowered again: a counter already full
    // stays full.
    bool raised = false;
    if (filter) {
        const uint8_t before = filter->GetPassAll();
        filter->EnterPassAll();
        raised = filter->GetPassAll() != before;
    }
    if (priority)
        filling->OutWithPriority();
    else
        filling->OutAreaContent();
    EndDraw(pushed);
    if (filter && raised) filter->LeavePassAll();
}

void MdHatch::Out() { OutWith(false); }
void MdHatch::OutWithPriority() { OutWith(true); }

// ---- boundaries ----

bool MdHatch::AddBoundary(TaCurve& curve, bool own) {
    // On true the hatch has taken the curve over; on false it still belongs to the caller, who
    // must delete it if nobody else will. Adding a boundary does not rebuild: kBoundariesAdded
    // stays set until Rebuild runs.
    if (own) {
        if (fillArea.boundaries.IsExist(&curve)) return false;
        curve.SetLayer(GetLayer());
        fillArea.boundaries.Add(&curve);
        hatchFlags |= kBoundariesAdded;
        return true;
    }
    if (fillArea.assCurves.IsExist(&curve)) return false;
    // Only geometric curves can be followed. Any other is duplicated and the copy becomes an own
    // boundary, so the result is true but later changes of the original do not reach the hatch.
    if (curve.GetType() != mdk_Geometric) {
        auto* copy = dynamic_cast<TaCurve*>(curve.Duplicate());
        if (!copy) return false;
        if (!AddBoundary(*copy, true)) {
            delete copy;
            return false;
        }
        return true;
    }
    fillArea.assCurves.Add(&curve);
    // The cached contours do not include the new curve, and MakeAssContours would keep them if
    // they were not removed.
    fillArea.assContours.DeleteAll();
    fillArea.contoursDerived = true;
    hatchFlags |= kBoundariesAdded;
    return true;
}

// Without a target the contours go into the area's cache. A target lets BaseObjectChanged try a
// build while the old contours stay in place.
void MdHatch::MakeAssContours(PArray<MbContour>* target) {
    PArray<MbContour>& into = target ? *target : fillArea.assContours;
    if (!fillArea.assCurves.Count() || into.Count()) return;
    PArray<MbCurve2D> curves(0, 8, true);
    for (TaCurve* c : fillArea.assCurves) AddMathCurves(*c, curves);
    // Only the contours placed in the array are wanted, so the object returned is deleted at once.
    if (curves.Count()) delete OuterContoursBuilder(curves, into);
    if (!target) fillArea.contoursDerived = true;
}

void MdHatch::MakePntContours(PointBoundaries& region, PArray<MbContour>* target) {
    PArray<MbContour>& into = target ? *target : region.contours;
    if (!region.segments.Count() || into.Count()) return;
    // Holds the math curves of one drawing curve until they are handed on. A curve that appears in
    // several segments gets one record, so its pieces enter the build once.
    struct OneBoundaryMathCurves {
        TaCurve* curve;
        PArray<MbCurve2D> mathCurves{0, 1, true};
    };
    PArray<OneBoundaryMathCurves> records(0, 4, true);
    auto recordOf = [&records](TaCurve* c) -> OneBoundaryMathCurves* {
        for (OneBoundaryMathCurves* r : records)
            if (r->curve == c) return r;
        return nullptr;
    };
    for (const MdCurveSegment& s : region.segments) {
        if (!s.curve || recordOf(s.curve)) continue;
        auto* r = new OneBoundaryMathCurves{s.curve};
        AddMathCurves(*s.curve, r->mathCurves);
        records.Add(r);
    }
    PArray<MbCurve2D> curves(0, 8, true);
    for (const MdCurveSegment& s : region.segments) {
        // Curves having a segment with a negative index are placed first and the rest follow in
        // the loop below. Segments (A, 0), (B, -1), (C, 2) give the order B, A, C.
        if (s.index >= 0 || !s.curve) continue;
        OneBoundaryMathCurves* r = recordOf(s.curve);
        for (MbCurve2D* c : r->mathCurves) curves.Add(c);
        // Detaching passes ownership to curves; otherwise both arrays would delete the same
        // objects. It also leaves the record empty, so a second segment of this curve and the loop
        // below add nothing twice.
        r->mathCurves.DetachAll();
    }
    for (OneBoundaryMathCurves* r : records) {
        for (MbCurve2D* c : r->mathCurves) curves.Add(c);
        r->mathCurves.DetachAll();
    }
    if (curves.Count()) {
        // The old graph is an input here, so it is deleted only once a new one has been returned.
        // The region's graph is replaced even when the contours go to a separate target. Without a
        // new graph the old one is kept and plain outer contours are built instead.
        if (MpGraph* g = ContoursReconstructor(curves, region.graph, into)) {
            delete region.graph;
            region.graph = g;
        } else {
            delete OuterContoursBuilder(curves, into);
        }
    }
    if (!target) region.contoursDerived = true;
}

// Rebuilds contours into a temporary array first, so that curves which no longer enclose anything
// do not cost the hatch its last usable outline. False means that the hatch follows nothing.
bool MdHatch::BaseObjectChanged() {
    if (!fillArea.assCurves.Count() && !fillArea.pntBoundaries.Count()) return false;
    PArray<MbContour> temp(0, 1, true);
    if (fillArea.assCurves.Count()) {
        MakeAssContours(&temp);
        if (temp.Count()) {
            fillArea.assContours.DeleteAll();
            for (MbContour* c : temp) fillArea.assContours.Add(c);
            // The pointers now belong to assContours; left in temp, they would be deleted along
            // with it.
            temp.DetachAll();
            fillArea.contoursDerived = true;
        } else {
            // Nothing could be built, so the old contours stay and are marked as not derived: from
            // now on they are moved by Transform and written to the stream.
            fillArea.contoursDerived = false;
        }
    }
    bool regionRebuilt = false;
    for (PointBoundaries* p : fillArea.pntBoundaries) {
        temp.DeleteAll();
        MakePntContours(*p, &temp);
        if (!temp.Count()) {
            p->contoursDerived = false;
            continue;
        }
        p->contours.DeleteAll();
        for (MbContour* c : temp) p->contours.Add(c);
        temp.DetachAll();
        p->contoursDerived = true;
        regionRebuilt = true;
    }
    // Old outlines of failed regions are kept only if every region failed. With three regions and
    // one rebuilt, the other two lose theirs and are marked as derived; with none rebuilt, all
    // three keep what they had.
    if (regionRebuilt)
        for (PointBoundaries* p : fillArea.pntBoundaries)
            if (!p->contoursDerived) {
                p->contours.DeleteAll();
                p->contoursDerived = true;
            }
    // The filling is always emptied first, so a rebuild that replaced nothing
    // does not lay a second set of lines over the first.
    Rebuild(true);
    // The owner is told last, when content and bounds are already up to date.
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

// Turns followed outlines into own boundaries so that the hatch keeps its shape without the listed
// objects. A null list releases every association. No rebuild is made here; the added boundaries
// only set kBoundariesAdded.
void MdHatch::ForgetAssociations(const List<MdViewObj>* objects) {
    auto inList = [objects](TaCurve* c) { return !objects || (c && c->YouOrOwnerExistInList(*objects)); };
    bool any = !objects;
    for (TaCurve* c : fillArea.assCurves)
        if (inList(c)) any = true;
    auto toOwnCurves = [this](PArray<MbContour>& contours) {
        for (uint32_t i = contours.Count(); i-- > 0;) {
            // The contour leaves the array undeleted because the conversion below consumes it.
            // Going from the end keeps the remaining indices valid.
            MbContour* c = contours.DetachAt(i, DelForget);
            if (TaCurve* curve = CreateCurveAndDeleteMathCurve(c, WsStyleId(0, WsStyleId::wsOptionStyle), 0))
                if (!AddBoundary(*curve, true)) delete curve;
        }
    };
    // One listed curve releases all associated curves, since their contours were built from them
    // together and cannot be split by source. Point regions are released one by one.
    if (any) {
        toOwnCurves(fillArea.assContours);
        fillArea.assCurves.DetachAll();
        fillArea.contoursDerived = true;
    }
    for (uint32_t i = fillArea.pntBoundaries.Count(); i-- > 0;) {
        PointBoundaries* p = fillArea.pntBoundaries[i];
        bool hit = !objects;
        for (const MdCurveSegment& s : p->segments)
            if (inList(s.curve)) hit = true;
        if (!hit) continue;
        toOwnCurves(p->contours);
        // The contours were moved out beforehand, because removing the region disposes of what it
        // still holds. The loop runs backwards so that removal does not shift regions still to be
        // visited.
        fillArea.pntBoundaries.DetachAt(i, DelDefault);
    }
}

bool MdHatch::IsDependedFrom(const List<MdViewObj>* objects) const {
    // A null list asks whether the hatch follows anything at all.
    if (!objects) return fillArea.assCurves.Count() || fillArea.pntBoundaries.Count();
    for (TaCurve* c : fillArea.assCurves)
        if (c->YouOrOwnerExistInList(*objects)) return true;
    for (PointBoundaries* p : fillArea.pntBoundaries)
        for (const MdCurveSegment& s : p->segments)
            if (s.curve && s.curve->YouOrOwnerExistInList(*objects)) return true;
    return false;
}

bool MdHatch::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    for (TaCurve* c : fillArea.assCurves)
        if (c->YouOrOwnerExistInArray(objects)) return true;
    for (PointBoundaries* p : fillArea.pntBoundaries)
        for (const MdCurveSegment& s : p->segments)
            if (s.curve && s.curve->YouOrOwnerExistInArray(objects)) return true;
    return false;
}

// ---- streams ----

void MdHatch::Read(reader& in, MdHatch* h) {
    TaSimpObj::Read(in, h);
    // The filling is replaced as a whole, so the one already held has to go before the pointer is
    // overwritten.
    delete h->filling;
    h->filling = nullptr;
    if (in.version() >= kColor) {
        h->filling = in.readPointer<MdFilling>(true);
        h->PriorityRead(in);
    } else {
        auto* hatching = new MdHatching(TapeInit{});
        ReadHatchNumbData(in, hatching->NumbData());
        h->filling = hatching;
    }
    // A hatch always has a filling: a missing or foreign one reads as the
    // default line hatching.
    if (!h->filling) h->filling = new MdHatching(TapeInit{});
    in >> h->fillArea;
}

void MdHatch::LooseParts(std::vector<TapeBase*>& parts) {
    // One of its own boundaries that it follows too is taken by it: the
    // reader leaves that to its destructor.
    for (TaCurve* c : fillArea.assCurves) ListBaseCurve(parts, c);
    for (PointBoundaries* p : fillArea.pntBoundaries)
        for (const MdCurveSegment& s : p->segments) ListBaseCurve(parts, s.curve);
}

// The order of base part, filling, priority and fill area must match Read. The newest form is
// written, whatever form the hatch was read from.
void MdHatch::Write(writer& out, const MdHatch* h) {
    TaSimpObj::Write(out, h);
    out.writeObjectPointer(h->filling);
    h->PriorityWrite(out);
    out << h->fillArea;
}
