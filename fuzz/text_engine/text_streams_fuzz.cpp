// Feeds arbitrary bytes to the object-stream reader as one rich-text record
// (texts, lines, every modifier kind, text styles) or, with bit 1 of the first
// byte, as a numbering; then sorts, repairs, copies and writes back what was
// read. Every input must end without a crash, a leak or a hang.
// The first byte's bit 0 picks the old stream widths.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "storage/membuf.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace {

using fuzz::WriteBack;

void Exercise(TeTextLine& line) {
    line.SortedModify();
    line.ModifyDoctor();
    (void)line.GetDefAlign();
    (void)line.GetDefPosKS();
    (void)line.GetDefStep(1);
    (void)line.GetTypBegParagraph();
    (void)line.IsEndParagraph();
    std::unique_ptr<TeTextLine> copy(line.StrDuplicate(line.ownerText));
    if (line.text.size() > 2) copy->removeLight(1, 2);
}

void Exercise(TeBaseText& text) {
    (void)text.CountLineExtend();
    (void)text.GetStyle();
    (void)text.PtrCurStyle();
    for (TeTextLine* line : text.lines) Exercise(*line);
    std::unique_ptr<TeBaseText> copy(text.Duplicate());
    if (TeText* t = dynamic_cast<TeText*>(&text)) {
        t->numbering.SetFlagEqParentStyle();
        (void)t->numbering.GetDefTs();
        for (int level = 0; level < 3; ++level)
            (void)ConvertIntToStr(t->numbering.GetBegNum(level) + 5, t->numbering.GetTxtNum(level));
    }
    WriteBack(&text);
    copy->Erase();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    if (input.options() & 2) {
        TeText owner(0);
        input.in() >> owner.numbering;
        owner.numbering.SetFlagEqParentStyle();
        WriteBack(&owner);
        return 0;
    }
    std::unique_ptr<TapeBase> obj(input.in().readObjectPointer());
    if (auto* text = dynamic_cast<TeBaseText*>(obj.get())) {
        Exercise(*text);
    } else if (auto* line = dynamic_cast<TeTextLine*>(obj.get())) {
        Exercise(*line);
        WriteBack(line);
    } else if (auto* style = dynamic_cast<TeTextStyle*>(obj.get())) {
        std::unique_ptr<WsStyle> copy(style->Duplicate());
        (void)style->operator==(*copy);
        (void)style->GetTextStyleExt(2);
        WriteBack(style);
    } else if (auto* m = dynamic_cast<TeModify*>(obj.get())) {
        std::unique_ptr<TeModify> copy(m->Duplicate());
        (void)m->IsEqu(*copy);
        WriteBack(m);
    }
    return 0;
}
