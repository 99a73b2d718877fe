// Reads the input as a document file through the 2D module's entry points,
// as the viewer does: the reader of the catalog's root number (text
// documents and specifications), and the other reader on the same catalog,
// which must refuse it. What is read is shown by the module's view: fitted,
// every page's rectangle asked for, pages set past the last, painted into a
// small memory context. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "storage/catalog.h"
#include "tools/layouts/layout_library.h"
#include "viewer/toolkit/view_modules.h"
#include "viewmodules/view2d/zsp_document.h"

extern "C" ZorvenDocReader* CREATETEXTREADER(Catalog* catalog);
extern "C" ZorvenDocReader* CREATESPCREADER(Catalog* catalog);
extern "C" View2DObject* CREATEVIEW2D();

namespace {

// Our layout library, written once: a specification names its forms there,
// whatever library the file names.
const std::string& Library() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "z5-fuzz-documents-zorven.lyt").string();
        layouts::WriteLayoutLibrary(p);
        return p;
    }();
    return path;
}

std::unique_ptr<ZorvenDocument> Read(const std::string& path, bool text) {
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    std::unique_ptr<ZorvenDocReader> reader(text ? CREATETEXTREADER(&catalog) : CREATESPCREADER(&catalog));
    return std::unique_ptr<ZorvenDocument>(reader ? reader->ReadDocument() : nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    const std::string& lib = Library();
    const std::string& path = fuzz::InputFile(data, size);
    const SysDocumentType type = GetDocType(path.c_str(), false);
    if (type != sdtText && type != sdtSpecification) return 0;
    // The reader of the other kind refuses the file.
    if (Read(path, type != sdtText)) __builtin_trap();
    std::unique_ptr<ZorvenDocument> doc = Read(path, type == sdtText);
    if (!doc) return 0;
    if (auto* spc = dynamic_cast<ZspDocument*>(doc.get())) spc->library = lib;
    View2DObject* view = CREATEVIEW2D();
    view->SetDocument(doc.get(), -1, false);
    view->SetWindowRect(plat::TRect(0, 0, 64, 96));
    const int pages = doc->CountPageInDocument();
    int visible = 0;
    for (int page = 0; page < pages && page < 10000; ++page) {
        plat::TRect r;
        view->GetPageRect(r, page);
        if (r.bottom >= 0 && r.top <= 96) ++visible;
    }
    (void)visible;
    view->SetPage(pages + 5);
    view->SetPage(pages > 0 ? pages - 1 : 0);
    GDC dc(plat::CreateRecordingDC(64, 96), GDC::AutoDelete);
    view->Paint(dc, plat::TRect(0, 0, 64, 96));
    // One page alone, as an embedded object shows it, past the last too.
    view->SetDocument(doc.get(), pages + 3, false);
    view->Paint(dc, plat::TRect(0, 0, 64, 96));
    view->SetDocument(nullptr, -1, false);
    view->Destroy();
    return 0;
}
