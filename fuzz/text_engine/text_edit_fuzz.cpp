// Reads a rich text from arbitrary bytes and edits every line as an editor
// would: typing in both modes, range formatting, structures, symbols and row
// breaks at positions taken from the input, removing, inserting another
// line's characters and copying a selection; then measures the line again.
// Every input must end without a crash, a leak or a hang.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/object_input.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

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
    const uint8_t o = input.options();
    Editor editor;
    editor.insertMode = o & 1;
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
