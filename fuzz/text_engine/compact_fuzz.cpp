// Reads compact text copies from arbitrary bytes (bit 1 of the first byte: an
// array of them, else one), then compares, escapes, turns them back into a
// text and writes them again. Every input must end without a crash, a leak or
// a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/object_input.h"
#include "storage/membuf.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

void Exercise(TeBaseElmText& compact) {
    std::string escaped;
    compact.ToStr(escaped, 0);
    TeBaseElmText copy(&compact);
    (void)compact.IsEqu(copy, false);
    (void)compact.IsEmpty();
    for (uint32_t i = 0; i + 1 < compact.lines.Count(); ++i)
        (void)compact.lines[i]->IsLT(*compact.lines[i + 1]);
    TeBaseText text(1);
    compact.CopyToBaseText(text, nullptr);
    (void)compact.IsEqu(text);
    copy.DeleteFontModify();
    membuf image;
    writer out(image, iobuf::kModeWrite);
    out << &compact;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    if (input.options() & 2) {
        PArray<TeBaseElmText> texts;
        input.in() >> texts;
        for (TeBaseElmText* t : texts) Exercise(*t);
        return 0;
    }
    TeBaseElmText* one = nullptr;
    input.in() >> one;
    std::unique_ptr<TeBaseElmText> held(one);
    if (held) Exercise(*held);
    return 0;
}
