// What the editable-text fuzz target does with one input, shared with the
// benchmark of its slow inputs.
// Byte 0: bit 0 the old stream widths; bit 1 the reader:
//   0  the document's text attributes, then its lines
//   1  one object of any class (an editable text as the registry reads it)
// Bits 2-3 choose the width mode the layout runs with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "text/documents/te_edit_txt.h"

namespace fuzz_text_edit {

// Edits, lays out, queries and writes back the text.
inline void Exercise(TeEditTxt& t, uint8_t options) {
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

// Reads the input as the option byte says and exercises the text it holds.
inline void Run(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    if ((input.options() & 2) == 0) {
        TeEditTxt t{TapeInit{}};
        t.ReadAttrFromFile(in);
        t.ReadTextLines(in);
        Exercise(t, input.options());
        return;
    }
    std::unique_ptr<TapeBase> obj(in.readObjectPointer());
    if (auto* t = dynamic_cast<TeEditTxt*>(obj.get())) Exercise(*t, input.options());
}

} // namespace fuzz_text_edit
