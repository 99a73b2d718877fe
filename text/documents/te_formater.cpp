// The text formatter and the string conversions of cell texts.
#include "text/documents/te_formater.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "gui/gdc.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"

// Only the address of result goes to the base constructor, because the member itself is
// initialised after the base.
TeFormater::TeFormater(TeText* text, const TeEditContainers* given, GDC* gdc)
    : TeEditTxt(text, &result, 1.0f) {
    containers = given ? *given : TeBankContainersInstalled::Current();
    editFlags &= uint16_t(~kEditFormatSymbols);
    if (gdc) {
        curGdc = gdc;
    } else {
        curGdc = new GDC(plat::CreateCompatibleDC(nullptr), GDC::AutoDelete);
        ownsGdc = true;
    }
    parent = nullptr;
    editFlags &= uint16_t(~kEditInteractive);
    // This object lives to the end of the constructor, so LoadParamWindow runs with this
    // formatter's containers in force.
    TeBankContainersInstalled installed(containers);
    LoadParamWindow(nullptr, curGdc);
}

TeFormater::~TeFormater() {
    // A context passed in by the caller stays the caller's; only one made in the constructor is
    // deleted.
    if (ownsGdc) delete curGdc;
    curGdc = nullptr;
}

void TeFormater::Format() {
    TeBankContainersInstalled installed(containers);
    editFlags &= uint16_t(~kEditInteractive);
    SetGabaritLinesInvalid();
    switch (FrameKind()) {
    case 0:
    case 1:
        // The test keeps an empty text from asking for a last line of -1; with three lines the
        // range is 0 to 2.
        if (LineCount()) InvalRect(nullptr, true, 0, LineCount() - 1, 14);
        break;
    case 2: MultiFrameFormat(); break;
    default: break;
    }
}

TeFormater* TeFormater::CreateFormaterFromCell(TeStamp* stamp, int cell) {
    TeBaseText* source = stamp ? stamp->GetCellFromID(unsigned(cell)) : nullptr;
    if (!source) return nullptr;
    // Ownership passes to the caller, who must delete the formatter.
    return FromCell(*source, nullptr).release();
}

std::unique_ptr<TeFormater> TeFormater::FromCell(TeBaseText& source, const TeEditContainers* containers) {
    auto f = std::make_unique<TeFormater>(nullptr, containers, nullptr);
    f->Init(source, true);
    // The low seven bits come from the cell and bit 7 stays as Init left it: 0x80 here and 0x05 in
    // the cell give 0x85.
    f->flags = uint8_t((f->flags & ~0x7F) | (source.flags & 0x7F));
    // When the cell has no frame, or a null first one, the default TeTextFrame supplies the
    // bounds.
    TeTextFrame first;
    if (source.frames.Count() && source.frames[0]) first = *source.frames[0];
    if (f->frames.Count() == 0) f->frames.Add(new TeTextFrame);
    f->frames[0]->left = first.left;
    f->frames[0]->top = first.top;
    f->frames[0]->right = first.right;
    f->frames[0]->bottom = first.bottom;
    f->gabarit = TeRect{};
    // Heights grow upwards, so a top of 0 and a bottom of -8 give a box 8 high.
    f->boxHeight = first.top - first.bottom;
    f->boxWidth = first.right - first.left;
    f->SetNewCur(-1, -1, false);
    f->LoadCurStyle(false);
    return f;
}

TeFormater* TeFormater::ForPaste() {
    auto* f = new TeFormater(nullptr, nullptr, nullptr);
    if (f->lines.Owns())
        f->lines.DeleteAll();
    else
        f->lines.DetachAll();
    f->lines.Add(new TeTextLine(f));
    f->caret->column = f->caret->line = 0;
    f->LoadCurStyle(false);
    return f;
}

void TeFormater::ConvertStrToTeBaseElmText(TeBaseElmText& out, const std::string& text) {
    std::unique_ptr<TeFormater> f(ForPaste());
    f->EditPastTextFromPopupMenu(text, true, true, false);
    // The cast selects the TeBaseText part, so only that is assigned to the result and the
    // formatter is then freed.
    out = *static_cast<TeBaseText*>(f.get());
}

void TeFormater::ConvertStrToTeBaseElmTextLine(TeBaseElmTextLine& out, const std::string& text) {
    std::unique_ptr<TeFormater> f(ForPaste());
    f->EditPastTextFromPopupMenu(text, true, false, false);
    // Only the first line is kept; if the paste leaves no lines, out is not touched.
    if (f->LineCount()) out = *f->lines[0];
}

// Format 3 with multiplicity 1 gives "A3"; format 4 with multiplicity 3 gives "A4@N~3", N being
// the number GetTypSpecznac(5) returns.
void TeFormater::ConvertFormatToStr(std::string& out, int format, int multiplicity) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "A%d", format);
    out = buf;
    if (multiplicity >= 2) {
        std::snprintf(buf, sizeof buf, "@%d~%d", GetTypSpecznac(5), multiplicity);
        out += buf;
    }
}

void TeFormater::ConvertTextToStr(const TeBaseElmText* text, char** out, unsigned char mode) {
    if (!out) return;
    *out = nullptr;
    if (!text) return;
    std::string s;
    text->ToStr(s, mode);
    *out = new char[s.size() + 1];
    // The extra byte copies the ending zero.
    std::memcpy(*out, s.c_str(), s.size() + 1);
}
