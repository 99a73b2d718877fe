// The input as the title-block fill of a document (the texts it fills into
// its title blocks' cells): read, then asked for and given cell texts of
// every kind, cleared page by page, copied into a text and written back.
// Byte 0 bit 0 picks the old stream widths. Nothing may crash, hang or
// allocate without bound.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/object_input.h"
#include "storage/membuf.h"
#include "text/documents/te_stamp_fill.h"
#include "text/engine/te_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    TeStampFill fill;
    input.in() >> fill;
    fill.ReadingEnd();
    for (unsigned kind = 0; kind < 4; ++kind)
        for (unsigned number : {1u, 2u, 8u, 45u}) {
            const unsigned id = kind << 14 | number;
            (void)fill.IsStampTextPresent(id, true);
            (void)fill.IsStampTextPresent(id, false);
            TeBaseElmText text;
            if (fill.GetStampText(text, id)) {
                std::string flat;
                text.ToStr(flat, 0);
            }
        }
    for (uint32_t i = 0; i < fill.Count() && i < 16; ++i)
        for (unsigned page : {0u, 1u, TeStampFill::kEveryPage, TeStampFill::kNone})
            (void)fill.IsEquAttr(i, fill[i] ? fill[i]->cellId : 0, page, 0, i % 2 == 0);
    TeBaseElmText given;
    given.lines.Add(new TeBaseElmTextLine);
    given.lines[0]->SetNewStr("fill", true);
    (void)fill.SetStampText(&given, 1);
    (void)fill.SetStampText(&given, 45);
    TeBaseElmText empty;
    (void)fill.SetStampText(&empty, 2);
    {
        membuf image;
        writer out(image, iobuf::kModeWrite);
        out << fill;
    }
    fill.ClearUniqueStampFillForPage(0);
    fill.ClearUniqueStampFillForPage(1);
    return 0;
}
