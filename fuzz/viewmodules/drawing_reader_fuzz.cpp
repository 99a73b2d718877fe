// Reads a drawing from a flat memory image through the 2D module's reader,
// then paints what was read into a small memory context. Nothing may crash,
// hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_box.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "viewmodules/view2d/quiet_reader.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/zdr_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
    membuf image(data, size);
    if (!image.good()) return 0;
    Catalog catalog(image, iobuf::kModeRead, EntryName(0));
    ZdrQuietReader reader(catalog);
    std::unique_ptr<ZorvenDocument> doc(reader.ReadDocument());
    if (!doc) return 0;
    View2D* view = new View2D;
    view->SetWindowRect(plat::TRect(0, 0, 64, 48));
    view->SetDocument(doc.get(), -1, false);
    plat::HDC dc = plat::CreateRecordingDC(64, 48);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        view->Paint(gdc, plat::TRect(0, 0, 64, 48));
    }
    plat::DeleteDC(dc);
    view->Destroy();
    return 0;
}
