/*
 * Holds a rich text of the text engine, owned through text_, and joins it to the drawing: placing,
 * measuring, painting and storing it. Painting lends the text the current tool's device context
 * and colours and installs a coordinate converter for the engine, then puts the former values
 * back. The extent comes from frame 0 of the rich text, which SetFirstLine and CalculateGabarit
 * fill, and Transform relies on it to keep text readable. TaText adds an alignment by shifting
 * both the extent and the painting by the same amount. Methods accept a null text_, the state
 * before a stream has been read.
 */
#include "drawing/annotations/base_text.h"

#include <cmath>
#include <numbers>

#include "documents/style_container.h"
#include "documents/style_definition.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "platform/ui/window.h"
#include "storage/iobuf.h"
#include "text/documents/te_formater.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdBaseText);
IMP_PERSISTENT_CLASS(TaText);

namespace {

// The letter of a new free text: Cyrillic capital A in the Windows code page.
constexpr const char* kLetterA = "\xC0";

// The difference of scale or angle past which fonts are made again.
constexpr float kFontTolerance = 0.01f;

// Device coordinates as the engine takes them: truncated toward zero, NaN 0.
long ToDevice(double v) {
    // Infinity takes the limit of its sign; NaN fails both comparisons and gives 0.
    if (!std::isfinite(v)) return v > 0 ? 1000000000L : (v < 0 ? -1000000000L : 0L);
    // The limits keep the cast in range even where long has 32 bits, as an out-of-range conversion
    // is undefined. So 3e12 gives 1000000000, and -2.7 gives -2.
    if (v > 1e9) return 1000000000L;
    if (v < -1e9) return -1000000000L;
    return long(v);
}

} // namespace

// With no current tool the result is (0, 0). The last two parameters are there for the converter's
// signature and are not used.
void MdBaseTextMMToWindowCoord(float x, float y, long& X, long& Y, TeBaseText*, TeTrasformStruct*) {
    double lx = 0.0, ly = 0.0;
    if (GrDraw::Tool) GrDraw::Tool->AnnXYtoLP(x, y, lx, ly);
    X = ToDevice(lx);
    Y = ToDevice(ly);
}

// ---- MdBaseText ----

MdBaseText::MdBaseText() : MdPlAnnObj(MbPlacement(), nullptr), text_(new TeBaseText(0)) {}

MdBaseText::MdBaseText(const MbPlacement& placement, int textKind, const char* firstLine)
    : MdPlAnnObj(placement, nullptr), text_(new TeBaseText(textKind)) {
    if (firstLine) SetFirstLine(firstLine);
}

// With take set, the object becomes the owner and its destructor deletes the text, so the caller
// must pass one made with new and must not delete it.
MdBaseText::MdBaseText(const MbPlacement& placement, TeBaseText& text, bool take)
    : MdPlAnnObj(placement, nullptr), text_(take ? &text : text.Duplicate()) {}

MdBaseText::MdBaseText(const MdBaseText& other)
    : TapeBase(other), MdPlAnnObj(other), text_(other.text_ ? other.text_->Duplicate() : nullptr) {}

MdBaseText::MdBaseText(TapeInit init) : TapeBase(init), MdPlAnnObj(init) {}

MdBaseText::~MdBaseText() { delete text_; }

// A rich text already held is refilled or erased in place rather than replaced, so a pointer
// obtained from GetText stays valid. A new one is made only when none is held.
void MdBaseText::Assign(const PrObject& other) {
    MdPlAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdBaseText*>(&other);
    if (!o || o == this) return;
    if (!o->text_) {
        if (text_) text_->Erase();
    } else if (text_) {
        text_->Init(*o->text_, true);
    } else {
        text_ = o->text_->Duplicate();
    }
}

bool MdBaseText::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    // Both results are computed before they are combined; joining the calls with || directly would
    // skip the replacement inside the text whenever the base had changed.
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    const bool inText = text_ && text_->ChangeInsertsFragment(definition, replacement);
    return own || inText;
}

bool MdBaseText::IsDegenerate() { return !text_ || text_->IsEmpty(); }

void MdBaseText::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    if (text_) text_->ReadingEnd();
}

bool MdBaseText::OptionChanged(long id) {
    if (id != 14 || !text_) return false;
    TeBank* bank = DataBank::GetTeBank();
    WsStyleDefinitionContainer* local = bank ? bank->GetLocalStyles() : nullptr;
    if (!local) return false;
    // One matching style is enough, because Reformat lays out the whole text. Bit 0x10 of the
    // definition's flags selects the styles to look for.
    for (uint32_t i = 0; i < local->Count(); ++i) {
        const WsStyleDefinition* def = (*local)[i];
        if (def && (def->GetFlags() & 0x10) && text_->IsStylePresent(def->GetId())) {
            Reformat();
            return true;
        }
    }
    return false;
}

// Uses the virtual extent, so for TaText the alignment shift is included. With an empty extent the
// placement is left unchanged.
void MdBaseText::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MbRect r;
    GetLocalGabarit(r);
    if (!IsAnnRectNotEmpty(r)) return;
    if (!annMatrix.IsLeft()) {
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
    } else {
        // In the mirroring case the new frame is built from the image of the local y axis, with x
        // set at a right angle to it. That makes the frame right-handed again, so the letters are
        // not mirrored.
        const MbMatrix m = placement_.LocalToWorld() * annMatrix;
        MbDirection d(0.0, 1.0);
        d.Transform(m);
        MbCartPoint p1(r.xmin, 0.0), p2(r.xmax, 0.0);
        p1.Transform(m);
        p2.Transform(m);
        MbCartPoint origin = placement_.GetOrigin();
        origin.Transform(annMatrix);
        const double a = d.DirectionAngle() - std::numbers::pi / 2;
        const double c = std::cos(a), s = std::sin(a);
        MbPlacement n(origin, MbVector(c, s), MbVector(-s, c));
        CheckTextDirection(n, false);
        // The ends of the text's x interval, already transformed, are expressed in the new frame
        // to see whether their order has been reversed.
        p1.Transform(n.WorldToLocal());
        p2.Transform(n.WorldToLocal());
        if (p2.x < p1.x) {
            const MbDirection x = n.GetAxisX();
            // Moving the origin back by xmin + xmax puts the text over its mirrored interval. For
            // example, the interval 2..10 mirrored in x lies at -10..-2; k is 12, the origin goes
            // to -12, and the text again covers -10..-2. An interval centred on the origin gives k
            // = 0 and no move.
            const double k = r.xmin + r.xmax;
            const MbCartPoint o(n.GetOrigin().x - k * x.x, n.GetOrigin().y - k * x.y);
            n.Init(o, MbVector(x.x, x.y), MbVector(-x.y, x.x));
        }
        placement_ = n;
    }
    // Fonts depend on the angle and scale of the output, so they are made again at the next
    // painting.
    if (text_) text_->FlushFonts();
}

bool MdBaseText::ExistTrueType() { return text_ && text_->IsTTFontPresent(); }

bool MdBaseText::ExistFilling() const { return text_ && text_->IsFillingPresent(); }

void MdBaseText::GetLocalGabarit(MbRect& r) {
    r.SetEmpty();
    if (!text_ || !text_->frames.Count() || !text_->frames[0]) return;
    const TeTextFrame& f = *text_->frames[0];
    const double w = double(f.right) - double(f.left), h = double(f.top) - double(f.bottom);
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    // Both sides must differ from zero and at least one must reach 0.01: 5 by 0.004 is accepted,
    // 0.005 by 0.005 counts as empty.
    if (!((w >= 0.01 || h >= 0.01) && w != 0.0 && h != 0.0)) return;
    r.Include(f.left, f.bottom);
    r.Include(f.right, f.top);
    if (r.IsEmpty()) return;
    const TeCoordMM dist = text_->GetDistTxt();
    if (!std::isfinite(dist.x) || !std::isfinite(dist.y)) return;
    // Frame coordinates include the text's own offset, which is taken off to make the box relative
    // to the placement: a left edge of 12 with an offset of 10 becomes 2.
    r.Move(MbVector(-double(dist.x), -double(dist.y)));
}

void MdBaseText::DrawTextA(TaeTextDrawingFlag) {
    GrDraw* tool = GrDraw::Tool;
    if (!tool || !text_) return;
    // When the tool reports the drawing plane as degenerate, the text is painted only as a
    // rectangle. The flag is shared by the engine, so its old value is saved and restored at the
    // end.
    const bool rectangle = tool->IsDrawPlaneDegenerate(0.523);
    bool savedRectangle = false;
    if (rectangle) {
        savedRectangle = IsTextOnlyAsRectangle();
        SetFlagTextOnlyAsRectangle(true);
    }
    const float angle = float(tool->GetCurrentCSAngle());
    const float scale = float(tool->GetAnnSumScale());

    GDC* savedDC = text_->curGdc;
    unsigned long* savedColours = text_->curColours;
    text_->curGdc = tool->GetDC();
    // curColours will point at this local variable, so it must be put back before the function
    // returns or it would dangle. The value 0xFF000000 means no forced colour.
    unsigned long strict = CacheStrictColor();
    text_->curColours = strict == 0xFF000000u ? nullptr : &strict;

    // Compares with the values the fonts were last made for, which are updated only on a flush.
    // Small steps therefore add up: from 1.000, a scale of 1.006 keeps the fonts and 1.012 renews
    // them.
    if (std::fabs(text_->outScale - scale) > kFontTolerance ||
        std::fabs(text_->outAngle - angle) > kFontTolerance) {
        text_->FlushFonts();
        text_->outScale = scale;
        text_->outAngle = angle;
    }

    // The converter is shared by all texts, so the previous one is kept and reinstalled after the
    // lines are painted.
    const TeTransform previous = SetMMToWindowCoord(&MdBaseTextMMToWindowCoord);
    WantPen();
    for (uint32_t i = 0; i < text_->lines.Count(); ++i)
        if (TeTextLine* line = text_->lines[i]) line->PutStr(nullptr);
    SetMMToWindowCoord(previous);
    if (rectangle) SetFlagTextOnlyAsRectangle(savedRectangle);

    text_->curGdc = savedDC;
    text_->curColours = savedColours;
}

void MdBaseText::SetFirstLine(const char* s) {
    if (!text_) text_ = new TeBaseText(0);
    if (!text_->lines.Count() || !text_->lines[0]) {
        auto* line = new TeTextLine(text_);
        if (text_->lines.Count())
            text_->lines[0] = line;
        else
            text_->lines.Add(line);
    }
    TeTextLine& line = *text_->lines[0];
    // The string may carry the engine's modifier codes.
    TeBaseElmTextLine element;
    TeFormater::ConvertStrToTeBaseElmTextLine(element, std::string(s ? s : ""));
    element.CopyToTextLine(line);
    // The first line of a text opens its paragraph.
    if (!line.modifiers.Count() || !dynamic_cast<TeMDKS*>(line.modifiers[0])) line.ModifyKS(0, 0, nullptr);

    // Measured at scale 1 on the screen, whatever the text last painted at.
    const float savedScale = text_->outScale, savedAngle = text_->outAngle;
    GDC* savedDC = text_->curGdc;
    plat::HDC hdc = plat::GetWindowDC(nullptr);
    {
        // The inner block ends the wrapper's life before the device context is released below.
        // NoAutoDelete leaves that release to this function.
        GDC screen(hdc, GDC::NoAutoDelete);
        text_->curGdc = &screen;
        text_->outScale = 1.0f;
        text_->outAngle = 0.0f;
        // Clearing the flag makes the line measure itself anew instead of returning the extent of
        // its former content.
        line.gabaritValid = false;
        line.Gabarit();
        text_->curGdc = savedDC;
        text_->outScale = savedScale;
        text_->outAngle = savedAngle;
    }
    plat::ReleaseDC(nullptr, hdc);

    if (!text_->frames.Count()) text_->frames.Add(new TeTextFrame);
    if (!text_->frames[0]) text_->frames[0] = new TeTextFrame;
    TeTextFrame& f = *text_->frames[0];
    // The line's extent is stored as left, top, right, bottom. CalculateGabarit then replaces
    // these edges with the extent of all the lines in frame 0.
    f.left = line.gabarit[0];
    f.top = line.gabarit[1];
    f.right = line.gabarit[2];
    f.bottom = line.gabarit[3];
    f.page = 0;
    CalculateGabarit();
}

void MdBaseText::Clear(int textKind) {
    if (!text_) text_ = new TeBaseText(textKind);
    text_->Erase();
    if (textKind != 0) text_->textKind = textKind;
    placement_ = MbPlacement();
}

void MdBaseText::Reformat() {
    if (!text_) return;
    text_->FlushFonts();
    text_->FormatText();
}

void MdBaseText::Init(TeBaseText& source) {
    if (text_)
        text_->Init(source, true);
    else
        text_ = source.Duplicate();
}

// Changes only the four edges; the frame's page stays. Without a frame 0 nothing is done, as no
// frame is created here.
void MdBaseText::CalculateGabarit() {
    if (!text_ || !text_->frames.Count() || !text_->frames[0]) return;
    const TeRect r = text_->GabaritLinesInFrame(0);
    TeTextFrame& f = *text_->frames[0];
    f.left = r.left;
    f.top = r.top;
    f.right = r.right;
    f.bottom = r.bottom;
}

void MdBaseText::MakeDesignation() {
    if (!text_) return;
    text_->flags |= TeBaseText::kEditorFlag;
    if (text_->lines.Count() && text_->lines[0]) text_->lines[0]->SetDefAlign(1);
}

// Independent of the drawing tool and of the placement. The substitute rectangle is switched off
// so that the letters themselves are painted, and the text gets its former device context back.
void MdBaseText::DrawFirstLine(GDC* dc) {
    if (!text_ || !text_->lines.Count() || !text_->lines[0]) return;
    GDC* savedDC = text_->curGdc;
    text_->curGdc = dc;
    const TeTransform previous = SetMMToWindowCoord(nullptr); // millimetres times the text's scale
    SetFlagDisableTextAsRectangle(true);
    text_->lines[0]->PutStr(nullptr);
    SetFlagDisableTextAsRectangle(false);
    SetMMToWindowCoord(previous);
    text_->curGdc = savedDC;
}

void MdBaseText::Read(reader& in, MdBaseText* obj) {
    MdPlAnnObj::Read(in, obj);
    // The object may already hold a text, which is freed before the pointer is overwritten.
    delete obj->text_;
    obj->text_ = in.readPointer<TeBaseText>(true);
}

void MdBaseText::Write(writer& out, const MdBaseText* obj) {
    MdPlAnnObj::Write(out, obj);
    out.writeObjectPointer(obj->text_);
}

// ---- TaText ----

TaText::TaText(const MbPlacement& placement, bool modelBound, int textKind, const char* firstLine)
    : TapeBase(), MdBaseText(placement, *new TeText(textKind), true) {
    SetModelBound(modelBound);
    if (firstLine) SetFirstLine(firstLine);
}

TaText::TaText(double x, double y, int textKind)
    : TapeBase(), MdBaseText(MbPlacement(MbCartPoint(x, y), MbVector(1, 0), MbVector(0, 1)),
                             *new TeText(textKind), true) {
    SetFirstLine(kLetterA);
}

// The given text is copied and the copy handed over for ownership. The cast is needed because the
// copying constructor takes a non-const reference.
TaText::TaText(const MbPlacement& placement, bool modelBound, const TeText& text)
    : TapeBase(), MdBaseText(placement, *new TeText(const_cast<TeText&>(text), true), true) {
    SetModelBound(modelBound);
}

TaText::TaText(MdAbstractView& view, const MbCartPoint& p, double angle, const TeText& text)
    : TapeBase(), MdBaseText(MbPlacement(), *new TeText(const_cast<TeText&>(text), true), true) {
    MbCartPoint origin = p;
    // Only the point goes through the view's matrix; the angle is used as given for the axes.
    origin.Transform(view.GetModelMatrixFrom());
    const double c = std::cos(angle), s = std::sin(angle);
    placement_.Init(origin, MbVector(c, s), MbVector(-s, c));
    SetOwner(&view);
    SetModelBound(true);
}

void TaText::Assign(const PrObject& other) {
    MdBaseText::Assign(other);
    // A source that is not a TaText leaves the alignment of this object unchanged.
    if (const auto* o = dynamic_cast<const TaText*>(&other)) alignMode = o->alignMode;
}

bool TaText::OptionChanged(long id) {
    if (id != 0) return MdBaseText::OptionChanged(id);
    Reformat();
    return true;
}

// For a text 40 wide the shift is -20 in mode 1 and -40 in mode 2. An empty extent gives no shift.
double TaText::XShiftTP() {
    if (alignMode != 1 && alignMode != 2) return 0.0;
    MbRect r;
    MdBaseText::GetLocalGabarit(r);
    if (!IsAnnRectNotEmpty(r)) return 0.0;
    return alignMode == 1 ? -r.GetWidth() / 2.0 : -r.GetWidth();
}

// Must apply the same shift as XShiftTP, or the extent would no longer cover the place where the
// text is painted. In mode 2 a box from 0 to 40 becomes -40 to 0.
void TaText::GetLocalGabarit(MbRect& r) {
    MdBaseText::GetLocalGabarit(r);
    if (!IsAnnRectNotEmpty(r) || (alignMode != 1 && alignMode != 2)) return;
    r.Move(MbVector(alignMode == 1 ? -r.GetWidth() / 2.0 : -r.GetWidth(), 0.0));
}

void TaText::DrawTextA(TaeTextDrawingFlag flag) {
    GrDraw* tool = GrDraw::Tool;
    if (alignMode != 1 && alignMode != 2) {
        MdBaseText::DrawTextA(flag);
        return;
    }
    if (!tool) return;
    MbMatrix shift;
    // The shift goes on the tool's matrix stack, and the coordinate converter maps through that
    // tool. The push and the pop must stay paired, or later objects would be displaced.
    shift.Move(XShiftTP(), 0.0);
    tool->PushMatrix(shift, false);
    MdBaseText::DrawTextA(flag);
    tool->PopMatrix(false);
}

void TaText::Read(reader& in, TaText* obj) {
    MdBaseText::Read(in, obj);
    // The version test prevents reading bytes that an older stream does not have for this field;
    // the value then becomes 0, origin at the left end.
    obj->alignMode = in.version() >= kAlignVersion ? in.readI32() : 0;
}

void TaText::Write(writer& out, const TaText* obj) {
    MdBaseText::Write(out, obj);
    // Written without a version test, after the base part, which is where Read expects it.
    out.writeI32(obj->alignMode);
}
