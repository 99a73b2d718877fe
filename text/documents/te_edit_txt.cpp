// The editable text: construction, exchange with its owner, the window, the
// millimetre-to-pixel mapping with the module-wide transform stack, frames
// and the caret.
#include "text/documents/te_edit_txt.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "documents/style_bank.h"
#include "documents/style_container.h"
#include "gui/syvars.h"
#include "text/documents/te_options.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_lists.h"
#include "text/engine/te_style.h"

// Holds an editable text between its owner and its window: LoadData copies the source text in, the
// window edits it, and SaveData hands the result back. Positions in millimetres are mapped to
// pixels through a module-wide function that the transform stack replaces and gives back entry by
// entry. Caret positions go through SetNewCur, which limits them to the existing lines and formats
// up to the target line. SetParent has to come before loading and drawing, because the window
// decides the frame kind, the origin and the style containers.
IMP_PERSISTENT_CLASS(TeEditTxt);

// While this is set, IsTable is true for every text, with or without a window, and LoadParamWindow
// then neither loads data nor places the caret.
bool TeEditTxt::cellFormatting = false;

// ---- bank containers --------------------------------------------------------------

TeEditContainers TeBankContainersInstalled::Current() {
    TeBank* bank = DataBank::GetTeBank();
    return {bank->GetLocalStyles(), bank->GetOptionsStyles(), bank->GetFrgContainer()};
}

// Each setter returns the container it replaces, and the destructor puts these back. Nested
// installations must therefore end in reverse order, as local objects do.
TeBankContainersInstalled::TeBankContainersInstalled(const TeEditContainers& c) {
    TeBank* bank = DataBank::GetTeBank();
    previous_.frgContainer = bank->SetFrgContainer(c.frgContainer);
    previous_.optionsStyles = bank->SetOptionsStyles(c.optionsStyles);
    previous_.localStyles = bank->SetLocalStyles(c.localStyles);
}

TeBankContainersInstalled::~TeBankContainersInstalled() {
    TeBank* bank = DataBank::GetTeBank();
    bank->SetFrgContainer(previous_.frgContainer);
    bank->SetOptionsStyles(previous_.optionsStyles);
    bank->SetLocalStyles(previous_.localStyles);
}

// ---- the transform stack ----------------------------------------------------------

namespace {

// Every element keeps the mapping function that was installed before it. Outside a mapping,
// current is the index of the top element, or -1 for an empty stack.
struct TransformStack {
    std::vector<TeElmSteckFtxt> elements;
    int current = -1;
    ~TransformStack() {
        while (!elements.empty()) Pop();
    }
    // Gives back the function the top element replaced before dropping that element. On an empty
    // stack it does nothing.
    void Pop() {
        if (elements.empty()) return;
        SetMMToWindowCoord(elements.back().prevTransform);
        elements.pop_back();
        current = int(elements.size()) - 1;
    }
};

TransformStack g_stack;

// Applies one element: shift, quarter turns, base, then the mapping below it, and last the pixel
// offset. With shift (1, 0), turn 1 and base (10, 20), the point (2, 3) becomes (3, 3), then (-3,
// 3), then (7, 23).
void StackedTransform(float x, float y, long& X, long& Y, TeBaseText* text, TeTrasformStruct* info) {
    if (g_stack.current < 0 || g_stack.current >= int(g_stack.elements.size())) {
        DefaultMMToWindowCoord(x, y, X, Y, text, info);
        return;
    }
    const TeElmSteckFtxt e = g_stack.elements[std::size_t(g_stack.current)];
    x += e.shiftDX;
    y += e.shiftDY;
    float tx = x, ty = y;
    switch (e.turn & 3) {
    case 1:
        tx = -y;
        ty = x;
        break;
    case 2:
        tx = -x;
        ty = -y;
        break;
    case 3:
        tx = y;
        ty = -x;
        break;
    default: break;
    }
    tx += e.baseX;
    ty += e.baseY;
    // The mapping below may be this same function, which finds its element through current.
    // Lowering the index makes it take the next element down; without that it would call itself
    // forever.
    --g_stack.current;
    (e.prevTransform ? e.prevTransform : &DefaultMMToWindowCoord)(tx, ty, X, Y, text, info);
    ++g_stack.current;
    X += e.pixelDX;
    Y += e.pixelDY;
}

void PushTransform(float baseX, float baseY, float shiftDX, float shiftDY, long pixelDX, long pixelDY,
                   unsigned char turn) {
    TeElmSteckFtxt e;
    e.turn = turn;
    e.baseX = baseX;
    e.baseY = baseY;
    e.shiftDX = shiftDX;
    e.shiftDY = shiftDY;
    e.pixelDX = pixelDX;
    e.pixelDY = pixelDY;
    // The first element thus remembers the function from before the stack, and later ones normally
    // remember StackedTransform.
    e.prevTransform = SetMMToWindowCoord(&StackedTransform);
    g_stack.elements.push_back(e);
    g_stack.current = int(g_stack.elements.size()) - 1;
}

void PopTransform() { g_stack.Pop(); }

struct MatrixInstalled {
    MatrixInstalled() { SetTeMatrixFunctions({&PushTransform, &PopTransform}); }
};
// Registers push and pop during static initialisation. It stands after g_stack in the same file,
// so the stack is built before anything can be pushed through it.
const MatrixInstalled g_matrixInstalled;

} // namespace

uint32_t TeFtxtStruct::Depth() { return uint32_t(g_stack.elements.size()); }

// Pops one by one rather than clearing the vector, so the function installed before the first push
// is active again at the end.
void TeFtxtStruct::Clear() {
    while (!g_stack.elements.empty()) g_stack.Pop();
}

// ---- construction -----------------------------------------------------------------

TeEditTxt::TeEditTxt(TeText* source, TeText** result, float scale) : TeText(0) {
    Construct(source, result, scale);
}

TeEditTxt::TeEditTxt(TapeInit) : TeText(0) { Construct(nullptr, nullptr, 1.0f); }

TeEditTxt::~TeEditTxt() = default;

void TeEditTxt::Construct(TeText* source, TeText** result, float scale) {
    sourceText = source;
    resultText = result;
    curStyle = std::make_unique<TeTsMod>();
    // If the bank's default style is not a TeTextStyle, the typing style keeps the values it was
    // constructed with.
    if (auto* def = dynamic_cast<TeTextStyle*>(DataBank::GetTeBank()->GetStyleDefault())) {
        curStyle->ext = def->GetTextStyleExt(0);
        curStyle->fontName = def->fontName;
        curStyle->colour = def->colour;
        curStyle->InitFlags(uint8_t(def->GetFlags() & ~kTeVariantsInUse));
    }
    selecter = std::make_unique<TeSelecter>(this);
    caret = std::make_unique<TeCaret>();
    caret->owner = this;
    editFlags = uint16_t((1u << 0) | kEditInteractive | (1u << 7));
    // The box takes its size from the source's first frame. Heights are top minus bottom, as y
    // grows upwards: -20 and -262 give 242.
    if (source && source->frames.Count() && source->frames[0]) {
        const TeTextFrame& f = *source->frames[0];
        boxHeight = f.top - f.bottom;
        boxWidth = f.right - f.left;
    }
    outScale = scale;
    outAngle = 0.0f;
    curColours = nullptr;
    curGdc = nullptr;
    // The owner sees no result until SaveData stores one.
    if (result) *result = nullptr;
    // Without a source the text starts with one empty line, so that the caret has a line to stand
    // on. With a source the lines come later, from LoadData.
    if (!source) {
        auto* line = new TeTextLine(this);
        line->ModifyKS(0, 0, nullptr);
        lines.Add(line);
    }
}

int TeEditTxt::LineLength(int i) const {
    // A missing line has length 0, so callers can limit a column by it without checking first.
    const TeTextLine* l = Line(i);
    return l ? int(l->text.size()) : 0;
}

// ---- persistence ------------------------------------------------------------------

void TeEditTxt::WriteAttrToFile(writer& out) const {
    // ReadAttrFromFile takes flags, frames, style and numbering back in this same order; the two
    // must change together.
    out << flags;
    WriteFrames(out, frames);
    TeBank::WriteTextStyle(out, style_);
    out << numbering;
}

void TeEditTxt::ReadAttrFromFile(reader& in) {
    in >> flags;
    ReadFrames(in, frames);
    // A text read without frames gets one, so that frame 0 exists afterwards.
    if (frames.Count() == 0) frames.Add(new TeTextFrame);
    style_ = DataBank::GetTeBank()->ReadTextStyle(in);
    in >> numbering;
    numbering.owner = this;
}

void TeEditTxt::ReadTextLines(reader& in) {
    // Lines of another class are dropped while reading.
    ReadOwnedList(in, lines);
    for (TeTextLine* line : lines) {
        // Lines just read are tied to this text here and marked as not measured.
        line->TextJustRead(this);
        line->gabaritValid = false;
    }
    // The caret may lie outside the lines just read; -1 keeps its place as far as they allow.
    SetNewCur(-1, -1, false);
}

void TeEditTxt::GetExternalFilesNames(ZorDocExternalFiles& names) {
    TeBaseText::GetExternalFilesNames(names);
    if (!parent) return;
    TeEditContainers c;
    parent->GetContainers(c);
    if (c.localStyles) c.localStyles->GetExternalFilesNames(names, zdeTextStyles);
}

// ---- exchange with the owner ------------------------------------------------------

int TeEditTxt::LoadData() {
    // The source wins. Without one, only a window with pages or fixed frames gets a new empty
    // text; in other cases the present lines stay.
    if (sourceText) {
        Init(*sourceText, true);
    } else if (parent && (IsParent(teParentPages) || IsParent(teParentNoNewFrames))) {
        CreateEmptyTextForTyp(2);
        if (frames.Count()) boxWidth = frames[0]->right - frames[0]->left;
        boxHeight = 0.0f;
    }
    gabarit = TeRect{};
    SetNewCur(-1, -1, false);
    return 0;
}

void TeEditTxt::SaveData() {
    // The owner receives this object itself, not a copy, and null when nothing was changed.
    if (resultText) *resultText = IsTextModifyed() ? this : nullptr;
}

void TeEditTxt::UpdateData() {
    // The result must be stored before the flag is cleared, because SaveData decides by that flag.
    SaveData();
    SetModifyText(false);
}

// Without a window there is nowhere to keep the flag, so the text counts as modified and
// SetModifyText has no effect.
bool TeEditTxt::IsTextModifyed() { return parent ? parent->IsModified() : true; }

void TeEditTxt::SetModifyText(bool modified) {
    if (parent) parent->SetModified(modified);
}

void TeEditTxt::SetText(TeText* text) {
    Erase();
    // The pointer is kept and read again by a later LoadData, for example from LoadParamWindow, so
    // the text must still exist then.
    sourceText = text;
    LoadData();
    RenumTT();
    SetModifyText(false);
    SetGabaritLinesInvalid();
}

void TeEditTxt::GetText(TeText& out) {
    const bool pages = FrameKind() == teFrameMultiPage;
    // A multi-page text is formatted before it is copied, so the copy gets the finished lines and
    // frames.
    if (pages) MultiFrameFormat();
    out.Erase();
    out.Init(*this, true);
    if (pages && LineCount()) {
        // With kEditInteractive off, SetNewCur does not reload the typing style while all lines
        // are invalidated.
        TeFlagsCleared quiet(editFlags, kEditInteractive);
        InvalRect(nullptr, true, 0, LineCount() - 1, 14);
    }
}

// ---- window -----------------------------------------------------------------------

void TeEditTxt::SetParent(ApVirtEdit* window) {
    parent = window;
    if (!window) return;
    TeOptions* o = TeOpt::GetOpt();
    const bool on = o && o->drawFormatSymbol && window->ShowsFormatSymbols();
    // Format symbols need both the option and the window's consent. A null window returns earlier
    // and leaves the flag as it was.
    editFlags = uint16_t(on ? (editFlags | kEditFormatSymbols) : (editFlags & ~kEditFormatSymbols));
}

TeEditContainers TeEditTxt::ParentContainers() {
    // The bank's current containers are the starting values that the window may replace.
    TeEditContainers c = TeBankContainersInstalled::Current();
    if (parent) parent->GetContainers(c);
    return c;
}

void TeEditTxt::LoadParamWindow(ApVirtEdit* window, GDC* gdc) {
    SetParent(window);
    curGdc = gdc;
    if (!IsTable()) LoadData();
    if (!sourceText && !IsTable()) {
        // The window's kind becomes the text's frame kind. If both kind bits are set the result is
        // 2, as teParentNoNewFrames is tested before teParentPages.
        int kind = -1;
        if (IsParent(teParentPlain))
            kind = 1;
        else if (IsParent(teParentNoNewFrames))
            kind = 2;
        else if (IsParent(teParentPages))
            kind = 0;
        if (kind >= 0) flags = uint8_t((flags & ~kFrameKindMask) | kind);
    }
    // A single frame of zero height or width gives nothing to fit into, so the matching flag is
    // dropped.
    if (sourceText && FrameKind() == teFrameOne) {
        if (boxHeight == 0.0f) flags &= uint8_t(~kHeightFromFrame);
        if (boxWidth == 0.0f) flags &= uint8_t(~kWidthModeMask);
    }
    // The window's containers stay in the bank until this function returns, so they also cover the
    // caret and style work below.
    std::optional<TeBankContainersInstalled> installed;
    if (parent) installed.emplace(ParentContainers());
    InvalidateParentWindow(0);
    if (!IsTable()) {
        SetNewCur(caret->column, caret->line, true);
        MakeCaret(true);
    }
}

bool TeEditTxt::IsParent(int type) {
    if (!parent) return false;
    const uint8_t k = parent->kindBits;
    switch (type) {
    case teParentClassified: return (k & 3) != 0;
    case teParentPlain: return (k & 3) == 0;
    case teParentPages: return (k & 2) != 0;
    case teParentNoNewFrames: return (k & 1) != 0;
    case teParentRedrawOnShift: return parent->IsRedrawOnShift();
    default: return false;
    }
}

bool TeEditTxt::IsTable() { return (parent && parent->IsTableCell()) || cellFormatting; }

// ---- coordinates ------------------------------------------------------------------

int TeEditTxt::MMToWindowCoord(float x, float y, long& X, long& Y, TeTrasformStruct* info) {
    const int r = TeBaseText::MMToWindowCoord(x, y, X, Y, info);
    if (parent) {
        // The window's origin is added after the mapping; a null origin pointer adds nothing.
        if (const long* ox = parent->GetOriginX()) X += *ox;
        if (const long* oy = parent->GetOriginY()) Y += *oy;
    }
    return r;
}

TeCoordMM TeEditTxt::WindowToMMCoord(const Point_<long>& p) {
    double px = double(p.x), py = double(p.y);
    if (parent) {
        if (const long* ox = parent->GetOriginX()) px -= double(*ox);
        if (const long* oy = parent->GetOriginY()) py -= double(*oy);
    }
    // A zero or non-finite scale is replaced by 1 to keep the divisions valid. With 0.25 mm per
    // pixel, origin 20 and scale 2, pixel 100 gives 80 * 0.25 / 2 = 10 mm before GetBegDX is taken
    // off. The sign of y turns, as window rows grow downwards.
    const double scale = std::isfinite(outScale) && outScale != 0.0f ? outScale : 1.0;
    return {float(px * SyVars::XDiskrete / scale - GetBegDX()),
            float(-(py * SyVars::YDiskrete) / scale - GetBegDY())};
}

Rect_<long> TeEditTxt::MMToWindowRect(const TeRect& r) {
    // Only a rectangle small in both directions is empty; a thin line still gets its pixels.
    if (std::fabs(r.right - r.left) < 0.01f && std::fabs(r.top - r.bottom) < 0.01f) return {};
    long x1, y1, x2, y2;
    MMToWindowCoord(r.left, r.top, x1, y1, nullptr);
    MMToWindowCoord(r.right, r.bottom, x2, y2, nullptr);
    // The mapping can turn the corners round, so the sides are sorted again.
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// ---- frames and pages -------------------------------------------------------------

TeTextFrame TeEditTxt::GetNewFrameRect(int) { return {35.0f, -20.0f, 190.0f, -262.0f, -1}; }

TeCoordMM TeEditTxt::GetFirstFrameSize() {
    if (!frames.Count() || !frames[0]) return {};
    return {frames[0]->right - frames[0]->left, frames[0]->top - frames[0]->bottom};
}

int TeEditTxt::GetNumFrameForLine(int line) const {
    int result = 0;
    for (uint32_t i = 0; i < frames.Count(); ++i) {
        const TeTextFrame* f = frames[i];
        if (!f || f->page == -1) continue;
        if (f->page > line) break;
        result = int(i);
    }
    return result;
}

void TeEditTxt::SetPageNum(int page) {
    DeleteCaret();
    // Frame numbers are known only after formatting, so each line is formatted before it is asked.
    // Pages count from 1 here, and a page beyond the last leaves the caret's position unchanged.
    for (int line = 0; line < LineCount(); ++line) {
        WantBGFormat(unsigned(line), true, nullptr);
        if (GetNumFrameForLine(line) >= page - 1) {
            SetNewCur(-1, line, true);
            break;
        }
    }
    MakeCaret(true);
}

// ---- caret ------------------------------------------------------------------------

void TeEditTxt::SetNewCur(int column, int line, bool loadStyle) {
    if (!LineCount()) {
        caret->column = caret->line = 0;
        return;
    }
    // -1 keeps the present column or line, and values out of range are limited: column 30 on a
    // line of 12 characters becomes 12.
    if (column == -1) column = caret->column;
    if (line == -1) line = caret->line;
    line = std::clamp(line, 0, LineCount() - 1);
    column = std::clamp(column, 0, LineLength(line));
    WantBGFormat(unsigned(line), true, nullptr);
    caret->column = column;
    caret->line = line;
    if (loadStyle && (editFlags & kEditInteractive)) LoadCurStyle(false);
}

void TeEditTxt::LoadCurStyle(bool heightOnly) {
    TeTextLine* l = Line(caret->line);
    if (!l) return;
    const int c = std::clamp(caret->column, 0, int(l->text.size()));
    // Typing continues the style of the character before the caret: column 5 reads position 4. At
    // the start of a line, or right after a \x01 mark, the position at the caret itself is read.
    const uint32_t pos = (c == 0 || l->text[std::size_t(c - 1)] == '\x01') ? uint32_t(c) : uint32_t(c - 1);
    TeTsMod st;
    l->GetSostToPos(pos, st);
    if (heightOnly) {
        curStyle->ext.height = st.ext.height;
        return;
    }
    curStyle->ext = st.ext;
    curStyle->fontName = st.fontName;
    curStyle->colour = st.colour;
    const uint8_t mask = kTeAlignMask | kTeBold | kTeItalic | kTeUnderline;
    // Only alignment, bold, italic and underline come from the line; the other flag bits of the
    // typing style stay as they are.
    curStyle->InitFlags(uint8_t((curStyle->GetFlags() & ~mask) | (st.GetFlags() & mask)));
}
