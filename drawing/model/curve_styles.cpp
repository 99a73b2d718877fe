/*
 * Keeps curve styles, each a pen, an optional dash pattern and a hatch boundary flag, and finds
 * the style that belongs to a style id. The bank is a single object made on first use; it holds
 * the system styles, a few auxiliary ones and the hidden user styles, and sends other ids through
 * GetUserId. System styles borrow the pens of the options container, while user styles own theirs.
 * Pens with a nonzero pen kind follow the widths in the object options, and CompareAndEditPen
 * brings them up to date before definitions hand them out or styles are copied.
 */
#include "drawing/model/curve_styles.h"

#include <string>

#include "drawing/model/module04.h"
#include "platform/ui/sysparams.h"
#include "storage/stream.h"
#include "gui/object_pens.h"
#include "system/opt_pens.h"
#include "system/sys_utils.h"

IMP_PERSISTENT_CLASS(GrUserCurveStyle);
IMP_PERSISTENT_CLASS(GrUserCurveStyleDefinition);
IMP_PERSISTENT_CLASS(GrUserCurveStyleLibDefinition);
IMP_PERSISTENT_CLASS(GrLocalCurveStylesContainer);

namespace {

// A pen of the other pen's current colour, current width, paper width and
// style (no saved screen values, no paper mode).
GrPen* NewPenFrom(const GrPen& pen) {
    GrPen* p = new GrPen(pen.color, pen.width, pen.style);
    // PaperWidth gives micrometres while SetPaperWidth takes millimetres: 500 becomes 0.5.
    p->SetPaperWidth(pen.PaperWidth() * 0.001f);
    return p;
}

// The same pen settings: paper mode, colour, width and style.
bool SamePen(const GrPen& a, const GrPen& b) {
    return a.IsPaperMode() == b.IsPaperMode() && static_cast<const DCPen&>(a) == static_cast<const DCPen&>(b);
}

// Null while no pen options exist, so callers that fall back on it must still check the result.
GrPen* SystemPen0() { return PenCacheOptContainer::opt ? &PenCacheOptContainer::opt->systemPens[0] : nullptr; }

} // namespace

bool PenKindWidths(uint8_t kind, uint8_t& screenWidth, float& paperWidth) {
    ObjsOpt* o = ObjsOpt::opt;
    // Kind 0 means the pen has widths of its own. On false the outputs are not written.
    if (!o || kind == 0 || kind > 3) return false;
    const int pixels = kind == 1   ? int(o->screenWidth1)
                       : kind == 2 ? int(o->screenWidth2)
                                   : int(o->screenWidth3);
    paperWidth = kind == 1   ? float(o->paperWidth1)
                 : kind == 2 ? float(o->paperWidth2)
                             : float(o->paperWidth3);
    // The option is in pixels and is converted to logical units, then clamped to fit the byte: 300
    // becomes 255 and -2 becomes 0.
    long logical = DPtoLPLen(pixels, nullptr);
    screenWidth = uint8_t(logical < 0 ? 0 : logical > 255 ? 255 : logical);
    return true;
}

// ---- GrCurveStyle ----

GrCurveStyle::GrCurveStyle(const char* name, GrPen& pen, GrDashCurveData* dash, bool boundary)
    : WsStyle(name), pen_(&pen), dash_(dash), boundary_(boundary) {}

GrCurveStyle::GrCurveStyle(const char* name, GrDashCurveData* dash, bool boundary)
    : WsStyle(name), dash_(dash), boundary_(boundary) {}

// Assign reads and replaces the members already in place, so it relies on their defaults being set
// before the body runs.
GrCurveStyle::GrCurveStyle(const GrCurveStyle& other) : TapeBase(other), WsStyle() { Assign(other); }

GrCurveStyle::~GrCurveStyle() {
    delete dash_;
    if (ownsPen_) delete pen_;
}

void GrCurveStyle::Assign(const WsStyle& other) {
    if (&other == this) return;
    WsStyle::Assign(other);
    if (const auto* curve = dynamic_cast<const GrCurveStyle*>(&other)) AssignCurvePart(*curve);
}

void GrCurveStyle::AssignCurvePart(const GrCurveStyle& other) {
    // The other style's pen is brought up to date first.
    const_cast<GrCurveStyle&>(other).CompareAndEditPen();
    penKind_ = other.penKind_;
    // Ownership belongs to the receiving style and is not copied: an owner builds a new pen, a
    // borrower takes the other's address.
    if (ownsPen_) {
        delete pen_;
        pen_ = other.pen_ ? NewPenFrom(*other.pen_) : nullptr;
    } else {
        // The address is good only as long as the other style keeps that pen. The copy
        // constructors of GrUserCurveStyle therefore call SetOwnsPen straight afterwards.
        pen_ = other.pen_;
    }
    boundary_ = other.boundary_;
    SetDash(other.dash_);
}

void GrCurveStyle::CompareAndEditPen() {
    uint8_t screen = 0;
    float paper = 0.0f;
    if (!pen_ || !PenKindWidths(penKind_, screen, paper)) return;
    if (screen != pen_->ScreenWidth()) pen_->SetScreenWidth(screen);
    // The comparison is made in micrometres, the unit the pen reports: an option of 0.5 mm is
    // compared as 500. Equal widths leave the pen untouched.
    if (GrPen::MillimetresToMicrometres(paper) != pen_->PaperWidth()) pen_->SetPaperWidth(paper);
}

void GrCurveStyle::SetDash(const GrDashCurveData* dash) {
    if (dash == dash_) return; // its own pattern: nothing to copy
    // The copy is made before the old pattern goes; null removes the pattern.
    GrDashCurveData* copy = dash ? new GrDashCurveData(*dash) : nullptr;
    delete dash_;
    dash_ = copy;
}

void GrCurveStyle::SetDash(bool fit, const SArray<float>& values) {
    auto* dash = new GrDashCurveData(fit, values.Count());
    // Values are taken as stroke and gap pairs, and an odd last one is ignored: five values give
    // two pairs. An empty array leaves a pattern with no pairs, not a null pattern.
    for (uint32_t i = 0; i + 1 < values.Count(); i += 2) dash->AddPattern(values[i], values[i + 1]);
    delete dash_;
    dash_ = dash;
}

bool GrCurveStyle::ScaleDash(float factor) const {
    if (!dash_) return false;
    // The method is const but changes the pattern it points to, so the style does look different
    // afterwards.
    dash_->ScaleDash(factor);
    return true;
}

void GrCurveStyle::SetOwnsPen() {
    if (ownsPen_) return;
    ownsPen_ = true;
    // The borrowed pen is copied and left to its holder. Without a pen only the ownership is
    // recorded.
    if (pen_) pen_ = new GrPen(*pen_);
}

bool GrCurveStyle::SameCurvePart(const GrCurveStyle& o) const {
    if (boundary_ != o.boundary_) return false;
    if ((dash_ == nullptr) != (o.dash_ == nullptr)) return false;
    // The null checks above make sure both patterns exist here; the pens below are treated the
    // same way.
    if (dash_ && *dash_ != *o.dash_) return false;
    if (ownsPen_ != o.ownsPen_) return false;
    if ((pen_ == nullptr) != (o.pen_ == nullptr)) return false;
    if (pen_ && !SamePen(*pen_, *o.pen_)) return false;
    return penKind_ == o.penKind_;
}

bool GrCurveStyle::operator==(const WsStyle& other) const {
    const auto* o = dynamic_cast<const GrCurveStyle*>(&other);
    return o && SameCurvePart(*o) && !WsStyle::operator!=(other);
}

bool GrCurveStyle::IsEquivalentData(WsStyle& other) const {
    const auto* o = dynamic_cast<const GrCurveStyle*>(&other);
    // Looser than operator==: from the base part only the name has to match.
    return o && SameCurvePart(*o) && name == other.name;
}

// ---- GrUserCurveStyle ----

GrUserCurveStyle::GrUserCurveStyle(const char* name, const GrPen& pen, GrDashCurveData* dash, bool boundary)
    : GrCurveStyle(name, dash, boundary) {
    // The base constructor without a pen is used so that this style can own a fresh one; the
    // caller keeps its pen.
    ownsPen_ = true;
    pen_ = NewPenFrom(pen);
}

GrUserCurveStyle::GrUserCurveStyle(const GrCurveStyle& other) : TapeBase(other), GrCurveStyle(other) {
    SetOwnsPen();
}

GrUserCurveStyle::GrUserCurveStyle(const GrUserCurveStyle& other) : TapeBase(other), GrCurveStyle() {
    // Copied as a shared pen first, then made an own copy.
    Assign(other);
    SetOwnsPen();
}

void GrUserCurveStyle::SetPen(GrPen& pen) {
    // Passing the style's own pen must stop here, since the old pen is deleted further down.
    if (&pen == pen_) return;
    GrPen* copy = new GrPen(pen);
    if (ownsPen_) delete pen_;
    pen_ = copy;
    ownsPen_ = true;
}

void GrUserCurveStyle::Write(writer& out, const GrUserCurveStyle* s) {
    WsStyle::Write(out, s);
    // A style without a pen still writes a full record, using a default pen, because Read expects
    // these fields unconditionally. Read must take them in the order written here, with the paper
    // width in millimetres.
    const GrPen pen = s->pen_ ? *s->pen_ : GrPen(0);
    out << static_cast<uint32_t>(pen.ScreenColor()) << static_cast<unsigned char>(pen.ScreenWidth())
        << static_cast<unsigned char>(pen.style) << static_cast<float>(pen.PaperWidth() * 0.001)
        << static_cast<unsigned char>(s->penKind_);
    out << s->dash_;
    out << static_cast<unsigned char>(s->boundary_ ? 1 : 0);
}

void GrUserCurveStyle::Read(reader& in, GrUserCurveStyle* s) {
    WsStyle::Read(in, s);
    uint32_t colour = 0;
    unsigned char width = 1, style = 0, kind = 0, flags = 0;
    float paper = 0.0f;
    in >> colour >> width >> style >> paper;
    // The pen from the stream replaces the present one, which is deleted only if owned; from here
    // on the style owns its pen.
    if (s->ownsPen_) delete s->pen_;
    s->ownsPen_ = true;
    s->pen_ = new GrPen(colour, width, paper, style);
    in >> kind;
    // Two bits are kept, so the kind stays within the 0 to 3 that PenKindWidths knows: a stored 6
    // becomes 2.
    s->penKind_ = uint8_t(kind & 3);
    // With a nonzero kind the current options override the widths just read; without options the
    // stored widths stay.
    if (s->penKind_ != 0) s->CompareAndEditPen();
    GrDashCurveData* dash = nullptr;
    in >> dash;
    delete s->dash_;
    s->dash_ = dash;
    in >> flags;
    s->boundary_ = (flags & 1) != 0;
}

// ---- definitions ----

WsStyle* GrUserCurveStyleDefinition::GetStyle(const char*) {
    WsStyle* body = Body();
    // The pen is refreshed on the way out, so a change in the options reaches users at their next
    // request. The name argument plays no part.
    if (auto* curve = dynamic_cast<GrCurveStyle*>(body)) curve->CompareAndEditPen();
    return body;
}

GrPen* GrUserCurveStyleDefinition::GetPen() const {
    auto* curve = dynamic_cast<GrCurveStyle*>(
        const_cast<GrUserCurveStyleDefinition*>(this)->GetStyle(kCurveStyleLibraryTitle));
    // A missing body, a body that is not a curve style and a style without a pen end alike in
    // system pen 0.
    return curve && curve->GetPen() ? curve->GetPen() : SystemPen0();
}

GrDashCurveData* GrUserCurveStyleDefinition::GetDash() const {
    auto* curve = dynamic_cast<GrCurveStyle*>(Body());
    return curve ? curve->GetDash() : nullptr;
}

bool GrUserCurveStyleDefinition::IsPossibleForHatchBoundary() const {
    auto* curve = dynamic_cast<GrCurveStyle*>(Body());
    return curve && curve->IsBoundary();
}

void GrUserCurveStyleLibDefinition::LoadStyleBody(const char*) {
    WsStyleLibDefinition::LoadStyleBody(kCurveStyleLibraryTitle);
    // The qualified call reads the body held by the definition. This class's own Body() would go
    // through WsStyleLibDefinition::GetStyle instead.
    if (auto* curve = dynamic_cast<GrCurveStyle*>(WsStyleDefinition::Body())) curve->CompareAndEditPen();
}

GrCurveStyle* GrUserCurveStyleLibDefinition::Body() const {
    auto* self = const_cast<GrUserCurveStyleLibDefinition*>(this);
    return dynamic_cast<GrCurveStyle*>(self->WsStyleLibDefinition::GetStyle(kCurveStyleLibraryTitle));
}

GrPen* GrUserCurveStyleLibDefinition::GetPen() const {
    GrCurveStyle* curve = Body();
    return curve && curve->GetPen() ? curve->GetPen() : SystemPen0();
}

GrDashCurveData* GrUserCurveStyleLibDefinition::GetDash() const {
    GrCurveStyle* curve = Body();
    return curve ? curve->GetDash() : nullptr;
}

bool GrUserCurveStyleLibDefinition::IsPossibleForHatchBoundary() const {
    GrCurveStyle* curve = Body();
    return curve && curve->IsBoundary();
}

// ---- containers ----

GrLocalCurveStylesContainer::GrLocalCurveStylesContainer()
    : WsStyleDefinitionContainer(kCurveStyleLibraryTitle, nullptr, true) {}

GrLocalCurveStylesContainer::GrLocalCurveStylesContainer(const char* name, unsigned char owns)
    : WsStyleDefinitionContainer(kCurveStyleLibraryTitle, name, owns != 0) {}

GrLocalCurveStylesContainer::GrLocalCurveStylesContainer(TapeInit init)
    : TapeBase(init), WsStyleDefinitionContainer(init) {
    // The tape constructor passes no title, so it is set here to match the other constructors.
    rootName = kCurveStyleLibraryTitle;
}

GrPen* GrLocalCurveStylesContainer::DefinitionPen(WsStyleDefinition& def) {
    if (def.IsLibrary()) {
        if (auto* lib = dynamic_cast<GrUserCurveStyleLibDefinition*>(&def)) return lib->GetPen();
    } else if (auto* own = dynamic_cast<GrUserCurveStyleDefinition*>(&def)) {
        return own->GetPen();
    }
    // A definition of an unexpected class yields the shared system pen 0, so the pen mode
    // functions below then switch that pen.
    return SystemPen0();
}

void GrLocalCurveStylesContainer::SetScreenPenMode() {
    for (WsStyleDefinition* def : *this)
        if (def)
            if (GrPen* pen = DefinitionPen(*def)) pen->SetScreenMode();
}

void GrLocalCurveStylesContainer::SetPaperPenMode(float scale, bool black, bool optionWidth) {
    for (WsStyleDefinition* def : *this)
        if (def)
            if (GrPen* pen = DefinitionPen(*def)) pen->SetPaperMode(scale, black, optionWidth);
}

WsStyleId GrLocalHiddenStylesContainer::Add(WsStyleDefinition& def, bool, WsStyleId::WsStyleType kind) {
    // A definition already listed keeps its id, and the requested kind is ignored.
    if (IndexOf(&def) >= 0) return def.GetId();
    std::vector<bool> taken(WsStyleId::kMaxNumber + 1u, false);
    // Numbers are gathered across kinds, so a number is not reused under another kind. The lowest
    // free one wins: with 0, 1 and 3 taken the new definition gets 2.
    for (const WsStyleDefinition* d : *this)
        if (d) taken[d->GetId().GetNumber()] = true;
    for (unsigned n = 0; n <= WsStyleId::kMaxNumber; ++n) {
        if (taken[n]) continue;
        const WsStyleId id(uint16_t(n), kind);
        def.SetId(id);
        PArray<WsStyleDefinition>::Add(&def);
        return id;
    }
    // With every number taken the definition is neither renumbered nor added.
    return GetNullId();
}

// ---- the bank ----

GrCurveStylesBank* GrCurveStylesBank::bank = nullptr;

namespace {

struct SystemStyleRow {
    int pen;
    bool boundary;
    std::initializer_list<float> dash; // stroke, gap pairs; empty: solid
};

// The row index is the style number, so the order must not change: stored ids, the resource names
// and the tests at the end of this file depend on it. Row 2 reads as stroke 8, gap 2, stroke 1,
// gap 2.
const SystemStyleRow kSystemRows[GrCurveStylesBank::kSystemStyles] = {
    {0, true, {}},
    {1, false, {}},
    {2, false, {8, 2, 1, 2}},
    {3, false, {4, 2}},
    {4, true, {}},
    {5, false, {4, 2, 1, 2, 1, 2}},
    {6, false, {8, 2, 1, 2}},
    {7, false, {4, 2}},
    {8, false, {}},
    {9, true, {}},
};

GrDashCurveData* MakeDash(bool fit, std::initializer_list<float> values) {
    auto* dash = new GrDashCurveData(fit, unsigned(values.size() / 2));
    // The list must hold whole pairs, because the iterator advances by two and has to land exactly
    // on the end. Six values give three pairs.
    for (auto it = values.begin(); it != values.end(); it += 2) dash->AddPattern(it[0], it[1]);
    return dash;
}

struct BankExit {
    // Deletes the bank when static objects are destroyed; Destroy does no harm if none was made.
    ~BankExit() { GrCurveStylesBank::Destroy(); }
} g_bankExit;

} // namespace

GrCurveStylesBank::GrCurveStylesBank() {
    system_ = new PArray<WsStyle>(10, 1, true);
    PenCacheOptContainer* o = PenCacheOptContainer::opt;
    // Static because the styles keep its address after the constructor has returned.
    static GrPen noOptions; // stands in while no object options exist (tests only)
    for (unsigned i = 0; i < kSystemStyles; ++i) {
        const SystemStyleRow& row = kSystemRows[i];
        char name[256] = {};
        plat::LoadString(Z5View04Instance(), 14040 + i, name, int(sizeof name));
        // Taken by reference, so the style shares the options' pen and sees changes to it without
        // a refresh.
        GrPen& pen = o ? o->systemPens[row.pen] : noOptions;
        GrDashCurveData* dash = row.dash.size() ? MakeDash(true, row.dash) : nullptr;
        system_->Add(new GrCurveStyle(name, pen, dash, row.boundary));
    }
    for (unsigned i = 0; i < kSystemStyles; ++i) (*system_)[i]->number = double(i);
    SetOptionsStyles(system_);

    const GrPen window(uint32_t(plat::GetSysColor(plat::COLOR_WINDOW)), 1, 0.5f, 0);
    // The position in this list is the number of a wsBankStyle id. Number 0 owns a pen in the
    // window colour and also answers for numbers out of range; number 1 is the one
    // TaCurve::IsVisibleStyle tests for.
    auxiliary_.Add(new GrUserCurveStyle("", window, nullptr, false));
    auxiliary_.Add(new GrCurveStyle("", o ? o->systemPens[1] : noOptions, nullptr, false));
    auxiliary_.Add(
        new GrCurveStyle("", o ? o->systemPens[2] : noOptions, MakeDash(false, {4, 2, 1, 2, 4, 0}), false));
}

GrCurveStylesBank::~GrCurveStylesBank() {
    // The published pointer is withdrawn before the array behind it is deleted.
    SetOptionsStyles(nullptr);
    delete system_;
    delete hidden_;
    if (bank == this) bank = nullptr;
}

GrCurveStylesBank* GrCurveStylesBank::Get() {
    if (!bank) bank = new GrCurveStylesBank();
    return bank;
}

void GrCurveStylesBank::Destroy() {
    delete bank;
    bank = nullptr;
}

WsStyle* GrCurveStylesBank::SystemStyle(unsigned number) {
    return number < system_->Count() ? (*system_)[number] : GetDefStyle();
}

WsStyle* GrCurveStylesBank::GetStyle(const WsStyleId& id) {
    switch (id.GetType()) {
    case WsStyleId::wsOptionStyle: return SystemStyle(id.GetNumber());
    // With three entries, number 2 gives the last and number 5 falls back to entry 0.
    case WsStyleId::wsBankStyle: return auxiliary_[id.GetNumber() < auxiliary_.Count() ? id.GetNumber() : 0];
    case WsStyleId::wsHiddenStyle: return GetHiddenUserStyle(id);
    default: break;
    }
    // The remaining kinds are resolved first. The result may be a system style, which has to be
    // looked up in the bank's own array and not among the user styles.
    const WsStyleId resolved = GetUserId(id);
    if (resolved.GetType() == WsStyleId::wsOptionStyle) return SystemStyle(resolved.GetNumber());
    return GetUserStyle(resolved);
}

WsStyle* GrCurveStylesBank::GetHiddenUserStyle(const WsStyleId& id) {
    if (hidden_)
        for (WsStyleDefinition* def : *hidden_)
            if (def && def->GetId() == id)
                if (WsStyle* style = def->GetStyle(kCurveStyleLibraryTitle)) return style;
    return GetDefStyle();
}

void GrCurveStylesBank::SetHiddenUserStyles(GrLocalHiddenStylesContainer* hidden) {
    // The bank takes over the container and deletes the previous one, so setting the same
    // container again must change nothing. Null clears it.
    if (hidden == hidden_) return;
    delete hidden_;
    hidden_ = hidden;
}

GrPen* GrCurveStylesBank::GetPen(const WsStyleId& id) {
    auto* style = dynamic_cast<GrCurveStyle*>(GetStyle(id));
    // The pen still belongs to the style or to the options; callers must not delete it. Null means
    // the id led to no curve style or to one without a pen.
    return style ? style->GetPen() : nullptr;
}

GrDashCurveData* GrCurveStylesBank::GetDash(const WsStyleId& id) {
    auto* style = dynamic_cast<GrCurveStyle*>(GetStyle(id));
    return style ? style->GetDash() : nullptr;
}

bool GrCurveStylesBank::ExistFilling(const WsStyleId& id) {
    GrDashCurveData* dash = GetDash(id);
    return dash && dash->ExistFilling();
}

bool GrCurveStylesBank::IsPossibleForHatchBoundary(const WsStyleId& id) {
    auto* style = dynamic_cast<GrCurveStyle*>(GetStyle(id));
    return style && style->IsBoundary();
}

// Number and kind must both match: number 8 of another kind is not accepted. These tests look at
// the id as given and do not resolve it through the bank.
bool IsAuxilCurve(const WsStyleId& id) { return id == WsStyleId(8, WsStyleId::wsOptionStyle); }
bool IsAxialCurve(const WsStyleId& id) { return id == WsStyleId(2, WsStyleId::wsOptionStyle); }
