// Opens the input as the viewer opens a document file named on its command
// line or in its open dialog: the file's kind from its catalog, then the
// reader of that kind (the 2D module's for drawings, fragments, text
// documents and specifications). A document read is freed; a refusal must
// say why. Nothing may crash, hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "documents/document.h"
#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "viewer/modules.h"
#include "viewer/open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    [[maybe_unused]] static const bool loaded = [] {
        fuzz::QuietMessageBoxes();
        InitViewerModules();
        std::atexit([] { FreeViewerModules(); }); // before the platform's own globals go
        return true;
    }();
    const std::string& path = fuzz::InputFile(data, size);
    ProblemNames* names = nullptr;
    ProblemKinds* kinds = nullptr;
    std::string why;
    std::unique_ptr<ZorvenDocument> doc(ReadDocumentFile(path.c_str(), &names, &kinds, true, &why));
    delete names;
    delete kinds;
    if (!doc && why.empty()) std::abort();
    return 0;
}
