// Reads a rich text from arbitrary bytes, then formats it, flows it over
// frames, breaks its lines, asks for positions and rectangles and paints it
// into a small memory context, at a scale and an angle taken from the input
// (bits 1-7 of the first byte); then edits every line as an editor would:
// typing in both modes, range formatting, structures, symbols and row breaks
// at positions taken from the input, removing, inserting another line's
// characters and copying a selection, and measures it again. Every input must
// end without a crash, a leak or a hang.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/object_input.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

void Queries(TeTextLine& line) {
    const uint32_t len = uint32_t(line.text.size());
    for (uint32_t p : {0u, len / 2, len, len + 3}) {
        (void)line.GetLeft(p);
        (void)line.GetRight(p);
        (void)line.ChCtrlLeft(p);
        (void)line.ChCtrlRight(p);
        (void)line.GetRightPosOutsideCurModify(p);
        (void)line.GetLeftPosOutsideCurModify(p);
        TeTsMod s;
        line.GetSostToPosExt(p, s);
        (void)line.GetRectTo(p);
    }
    (void)line.GetRect(0, len);
    (void)line.GetRectStr(0, len);
    (void)line.GetExtentSpace();
    (void)line.GetPosPerenos(20.0f, true, 0);
    (void)line.GetPosPerenos(-3.0f, false, 0);
    bool structured = false;
    (void)line.CalculateWidthExt(structured, 1);
}

// A text whose editor mode comes from the input.
class Editor : public TeText {
public:
    Editor() : TeText(1) {}
    bool GetInsertStatus() override { return insertMode; }
    bool insertMode = true;
};

void Edit(TeTextLine& line, TeTextLine& other, uint8_t o) {
    const uint32_t len = uint32_t(line.text.size());
    const uint32_t a = len ? o % (len + 1) : 0, b = len ? (o * 7u) % (len + 1) : 0;
    const uint32_t from = a < b ? a : b, to = a < b ? b : a;
    line.ChKeyChar(from, std::string("x\ty  "));
    line.SetModifyItalic(o & 1, from, to);
    line.SetModifyBold(o & 2, from, to);
    line.SetModifyColor(0x123456, from, to);
    line.SetModifyFontHeight(float(o % 9), from, to);
    line.SetModifyFontWidthFactor(std::nanf(""), from, to);
    line.SetModifyFontName("Liberation Serif", from, to);
    line.SetModifyDrob(1, to, to);
    line.SetModifySupSub(3, from, to);
    line.SetModifyRet(from + 1);
    line.SetModifySym('A', to, "Liberation Serif");
    line.SetModifyUser(o, from, from);
    line.remove(from, (to - from) / 2);
    line.InsSubstr(other, from, o % 3, uint32_t(other.text.size()));
    line.InsSubstr(line, 0, to / 2, to);
    TeTextLine copy(line.ownerText);
    line.CreateSelectSubstr(copy, from, to);
    line.ChangeBegParagraph(o & 4 ? 255 : 1, nullptr);
    line.gabaritValid = false;
    (void)line.Gabarit();
    copy.gabaritValid = false;
    (void)copy.Gabarit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    std::unique_ptr<TapeBase> obj(input.in().readObjectPointer());
    auto* text = dynamic_cast<TeBaseText*>(obj.get());
    if (!text) return 0;
    text->RenumTT();
    text->FormatText();
    const uint8_t kind = text->flags;
    text->flags = uint8_t((text->flags & ~TeBaseText::kFrameKindMask) | teFrameMultiPage);
    text->PostFormatMultiPageText();
    text->flags = kind;
    for (TeTextLine* line : text->lines)
        if (line) Queries(*line);
    (void)text->GetDistTxt();
    (void)text->IsTTFontPresent();
    const uint8_t o = input.options();
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(dc, 64, 64);
    plat::HGDIOBJ previous = plat::SelectObject(dc, bitmap);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        const float scale = 0.05f * float(1 + (o >> 4));
        const float angle = float((o >> 1) & 7) * 0.7f;
        text->Draw(&gdc, scale, angle, nullptr);
        text->DrawLine(&gdc, scale, angle, 0, nullptr);
        text->curGdc = nullptr;
    }
    plat::SelectObject(dc, previous);
    plat::DeleteObject(bitmap);
    plat::DeleteDC(dc);
    Editor editor;
    editor.insertMode = o & 2;
    TeTextLine other(&editor);
    other.SetNewStr("pq\x01r", true);
    other.ModifyBold(1, true, true);
    for (TeTextLine* line : text->lines)
        if (line && line->text.size() < 2000) {
            line->ownerText = &editor;
            Edit(*line, other, o);
            line->ownerText = text;
        }
    return 0;
}
