// Reads the input as an editable text of a text document, then edits, lays
// out, queries and writes it back.
// Byte 0: bit 0 the old stream widths; bit 1 the reader:
//   0  the document's text attributes, then its lines
//   1  one object of any class (an editable text as the registry reads it)
// Bits 2-3 choose the width mode the layout runs with. Every input must end
// without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "text/documents/te_edit_txt.h"

namespace {

void Exercise(TeEditTxt& t, uint8_t options) {
    t.flags = uint8_t((t.flags & ~TeBaseText::kWidthModeMask) | (options & TeBaseText::kWidthModeMask));
    t.boxWidth = 60.0f;
    t.boxHeight = 40.0f;
    t.SetNewCur(3, 2, true);
    t.selecter->begColumn = 1;
    t.selecter->endColumn = 4;
    t.selecter->endLine = 1;
    for (int p = 0; p <= teFPPosKS; ++p) (void)t.GetFontParam(p);
    (void)t.GetAlign();
    (void)t.GetPosTab(nullptr);
    (void)t.GetLevelNumerate();
    (void)t.IsEraseModify();
    t.InvalRect(nullptr, true, 0, t.LineCount(), 14);
    if (t.FrameKind() == teFrameMultiPage) t.MultiFrameFormat();
    for (unsigned code = 0; code < 12; ++code) t.ChMoveCaret(code, code % 2 == 0);
    t.ChKeyChar("ab cd", true);
    t.InvalRect(nullptr, false, t.caret->line, t.caret->line, 12);
    t.editFlags |= TeEditTxt::kEditBackground;
    t.InvalRect(nullptr, true, 0, -1, 14);
    for (unsigned i = 0; i < 4 && t.farBegin != TeEditTxt::kNoRange; ++i)
        t.BGArrangeText(t.farBegin, nullptr);
    fuzz::WriteBack(&t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    if ((input.options() & 2) == 0) {
        TeEditTxt t{TapeInit{}};
        t.ReadAttrFromFile(in);
        t.ReadTextLines(in);
        Exercise(t, input.options());
        return 0;
    }
    std::unique_ptr<TapeBase> obj(in.readObjectPointer());
    if (auto* t = dynamic_cast<TeEditTxt*>(obj.get())) Exercise(*t, input.options());
    return 0;
}
