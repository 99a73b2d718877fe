// Writes the seed corpus of the editable-text fuzz target with the
// project's own writers (run by hand: text_edit_seeds <corpus dir>).
#include <cstdio>
#include <string>

#include "fuzz/support/object_input.h"
#include "text/documents/te_edit_txt.h"
#include "text/engine/te_line.h"

using fuzz::SaveSeed;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    TeEditTxt t{TapeInit{}};
    // Index 0 of both lines and frames is used with nothing added, so the constructor must already
    // supply one of each.
    t.lines[0]->SetNewStr("Lorem ipsum dolor sit amet, consectetur", true);
    t.lines[0]->ModifyBold(6, true, true);
    auto* second = new TeTextLine(&t);
    second->SetNewStr("adipiscing elit", true);
    second->SetModifyDrob(1, 3, 6);
    t.lines.Add(second);
    auto* third = new TeTextLine(&t);
    third->SetNewStr("sed do", true);
    third->modifiers[0]->subKind = 0x81; // numbered, on a new page
    t.lines.Add(third);
    t.frames[0]->right = 50.0f;
    t.frames[0]->bottom = -20.0f;
    // Follows the order Run reads in: attributes, then lines. It captures t by reference, so each
    // save writes the flags set just before it.
    auto document = [&](writer& out) {
        t.WriteAttrToFile(out);
        out << uint8_t(1) << static_cast<unsigned int>(t.lines.Count());
        for (const TeTextLine* l : t.lines) out.writeObjectPointer(l);
    };
    // Bits 2-3 hold 2, matching option byte 0x08, whose width mode Exercise puts over the one
    // read.
    t.flags = 2 | (2 << 2);
    SaveSeed(dir + "/pages.bin", 0x08, fuzz::StreamBytes(document));
    t.flags = 1 | (2 << 2) | TeBaseText::kHeightFromFrame;
    SaveSeed(dir + "/frame.bin", 0x08, fuzz::StreamBytes(document));
    // 0x09 is 0x08 plus bit 0, the old widths, so the stream must be written with them too.
    SaveSeed(dir + "/frame_old.bin", 0x09, fuzz::StreamBytes(document, true));
    t.flags = 0;
    // Bit 1 makes Run read a single object pointer instead.
    SaveSeed(dir + "/object.bin", 0x02, fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(&t); }));
    return 0;
}
