// Reads a document from a flat memory image: its information ("_ZD_I"), the
// provider's relation records (directory 113, with a provider that takes any
// identifier), its attribute values (entry 99), its extent (115/122) and the
// memory mirror. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "documents/doc_info.h"
#include "documents/doc_reader.h"
#include "fuzz/documents/fuzz_document.h"
#include "platform/ui/message_box.h"
#include "storage/membuf.h"

using fuzz::AnyProvider;
using fuzz::FuzzReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
    static AnyProvider provider;
    SetDocProvider(&provider);

    membuf image(data, size);
    if (!image.good()) return 0;
    {
        FuzzReader reader(image, sdtNone, false);
        std::unique_ptr<ZorvenDocument> doc(reader.ReadDocument());
    }
    Catalog catalog(image, iobuf::kModeRead, 0);
    std::unique_ptr<char[]> name(ZorvenDocInfo::GetAutosavedDocName(catalog));
    ZorvenDocInfo::CheckAutosavedDocument(catalog);
    std::size_t length = 0;
    std::unique_ptr<const char[]> mirror(ReadMirrorToMemory(catalog, length));
    FuzzReader info(false, catalog, sdtNone, false);
    double w = 0, h = 0;
    unsigned long fileLength = 0;
    info.GetInfo(w, h, fileLength);
    return 0;
}
