// Writes the seed corpus of the annotation harness with the library's own
// writers: drawing_annotations_seeds <corpus dir>.
#include <cstdio>
#include <string>

#include "drawing/annotations/shelf.h"
#include "drawing/annotations/view_pointer.h"
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_annotations/annotations_fuzz.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_text.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    MdAbstractView view;
    TaText free(MbPlacement(MbCartPoint(10, 20), MbVector(1, 0), MbVector(0, 1)), true, 1, "\xC0\xC1\xC2");
    free.alignMode = 2;
    MdBaseText inner(MbPlacement(MbCartPoint(-3, 1), MbVector(0, 1), MbVector(-1, 0)), 3, "12");
    MdViewPointer pointer(&view);
    MbCartPoint a(0, 0), b(0, 40);
    pointer.Init(view, a, b, true, true);
    const MbCartPoint anchor(1, 2);
    MdShelfFlags flags;
    flags.InitFlags(MdShelfFlags::kVertical);
    MdShelf shelf(3, &anchor, &flags);

    const std::string objects = fuzz::StreamBytes([&](writer& out) {
        out.writeObjectPointer(&free);
        out.writeObjectPointer(&inner);
        out.writeObjectPointer(&pointer);
    });
    fuzz::SaveSeed(root + "/texts_and_pointer", 0, objects);
    // The same bytes read as the older layouts see them.
    fuzz::SaveSeed(root + "/texts_and_pointer_at_0x05000001", 1 << 1, objects);
    fuzz::SaveSeed(root + "/texts_and_pointer_at_0x05900001", 2 << 1, objects);
    fuzz::SaveSeed(root + "/shelf_and_text", fuzz_annotations::kShelfFirst,
                   fuzz::StreamBytes([&](writer& out) {
                       out << static_cast<const MdShelf*>(&shelf);
                       out.writeObjectPointer(&free);
                   }));
    return 0;
}
