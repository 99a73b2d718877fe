// Opens the input as the storage of an embedded object and loads it into an
// embedded view (the document through the 2D module's reader, the view state,
// the page and the name), then paints it. Nothing may crash, hang, leak or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/input_file.h"
#include "platform/ole/embedding.h"
#include "tests/support/viewer_stubs.h"
#include "viewer/embedding.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libgsf-1.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    [[maybe_unused]] static const bool loaded = [] {
        InitViewerModules();
        std::atexit([] { FreeViewerModules(); }); // before the platform's own globals go
        return true;
    }();
    auto storage = plat::OleStorage::Open(fuzz::InputFile(data, size));
    if (!storage) return 0;
    MyFrame* frame = z5test::MakeStubFrame();
    CreateOleObject(frame, &DocumentClasses()[0]);
    MyZorvenView* view = frame->View();
    if (view->LoadPart(storage.get())) plat::UpdateWindow(view->GetHandle());
    frame->Destroy();
    delete frame;
    z5test::ForgetStubFrame();
    return 0;
}
