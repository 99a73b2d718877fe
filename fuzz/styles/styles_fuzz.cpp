// Reads a style library and an attribute-type library from the input bytes:
// every style by position and by number, the free numbers, and every type by
// a tree search. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/input_file.h"
#include "documents/attr_library.h"
#include "documents/attr_type.h"
#include "documents/libwst/lib_style.h"
#include "documents/style.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
    const std::string& path = fuzz::InputFile(data, size);
    if (auto lib = OpenStyleLibrary(path, "", 0)) {
        for (unsigned dir : {0u, 3u}) {
            int last = lib->MaxIndex(dir);
            for (int i = 0; i <= last && i < 64; ++i)
                if (auto style = lib->Find(i, dir)) lib->Find(style->number, dir);
            lib->FreeDoubleNumb(dir);
            lib->GetIntNumb(2.0, dir);
        }
    }
    LibTypeAttr types(path, iobuf::kModeRead);
    std::string found;
    types.FindInLib("", 3.0);
    types.FindEntryInLib("Parts|Bolts", 3.0, found);
    return 0;
}
