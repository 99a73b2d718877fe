// Reads the input as a text document file (".zdw") through the text document
// reader, then asks what a viewer asks of it: the page count, the extents
// and layout values of its pages, the title-block texts, its external files,
// and the output of its first pages into a small memory context. Nothing may
// crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "text/documents/te_edit_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    const std::string& path = fuzz::InputFile(data, size);
    TeTextDocumentReader reader(path.c_str(), false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    auto* doc = dynamic_cast<TeEditDoc*>(read.get());
    if (!doc) return 0;
    const int pages = doc->CountPageInDocument();
    for (int page : {0, 1, pages - 1, pages, pages + 1}) {
        double l, t, r, b;
        doc->GabRect(page, l, t, r, b, nullptr);
        TeRectMM rect;
        for (unsigned kind = 0; kind <= 16; ++kind) doc->GetParamLayout(TePageID(unsigned(page)), kind, &rect);
    }
    for (unsigned id : {0xC007u, 0xC008u, 0xC020u, 0xC02Bu, 0xC02Cu, 0xC02Du, 0x8002u, 11u}) {
        TeBaseElmText text;
        doc->GetStampText(text, id);
    }
    ZorDocExternalFiles files;
    doc->GetExternalFilesNames(files);
    GDC dc(plat::CreateRecordingDC(64, 96), GDC::AutoDelete);
    for (int page = 0; page < pages && page < 3; ++page) {
        plat::TPoint offset(0, 0);
        doc->OutPage(page, &dc, 0.25, page % 4, offset, nullptr);
    }
    return 0;
}
