// Reads a rich text from arbitrary bytes, then formats it, flows it over
// frames, breaks its lines, asks for positions and rectangles and paints it
// into a small memory context, at a scale and an angle taken from the input
// (bits 1-7 of the first byte). Every input must end without a crash, a leak
// or a hang.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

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
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(dc, 64, 64);
    plat::HGDIOBJ previous = plat::SelectObject(dc, bitmap);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        const uint8_t o = input.options();
        const float scale = 0.05f * float(1 + (o >> 4));
        const float angle = float((o >> 1) & 7) * 0.7f;
        text->Draw(&gdc, scale, angle, nullptr);
        text->DrawLine(&gdc, scale, angle, 0, nullptr);
        text->curGdc = nullptr;
    }
    plat::SelectObject(dc, previous);
    plat::DeleteObject(bitmap);
    plat::DeleteDC(dc);
    return 0;
}
