// Writes seeds of embedded objects: a drawing saved by the embedded view,
// with and without a chosen page and with a view state.
#include <cstdio>
#include <string>

#include "platform/ole/embedding.h"
#include "tests/support/viewer_stubs.h"
#include "viewer/embedding.h"
#include "viewer/open.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <drawing> <corpus dir>\n", argv[0]);
        return 2;
    }
    InitViewerModules();
    MyFrame* frame = z5test::MakeStubFrame();
    CreateOleObject(frame, &DocumentClasses()[0]);
    MyZorvenView* view = frame->View();
    const std::pair<const char*, int> seeds[] = {{"drawing.stg", -1}, {"drawing_page.stg", 0}};
    int status = 0;
    for (auto [name, page] : seeds) {
        view->ShowDocument(argv[1], ReadDocumentFile(argv[1], nullptr, nullptr, false), false, page);
        static_cast<z5test::QuietView2D*>(view->View2D())->state = {1.5, -2, 3, 0.25, 4};
        auto storage = plat::OleStorage::Create(std::string(argv[2]) + "/" + name);
        if (!storage || !view->SavePart(storage.get()) || !storage->Commit()) status = 1;
    }
    frame->Destroy();
    delete frame;
    z5test::ForgetStubFrame();
    FreeViewerModules();
    return status;
}
