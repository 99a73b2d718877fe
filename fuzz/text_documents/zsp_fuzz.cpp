// Reads the input as a specification file (".zsp") through the print tool's
// element source, lays it out on the specification sheet of our layout
// library (written once, whatever library the file names) and paints its
// first pages into a small memory context. Nothing may crash, hang or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "text/documents/spc_view_object.h"
#include "tools/layouts/layout_library.h"
#include "tools/spcfile/spc_file.h"

namespace {

const std::string& Library() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "zsp_fuzz_zorven.lyt").string();
        layouts::WriteLayoutLibrary(p);
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    const std::string& lib = Library();
    const std::string& path = fuzz::InputFile(data, size);
    spcfile::SpcFileSource source;
    if (!source.ReadFile(path.c_str())) return 0;
    source.library = lib;
    // Capacities as a source may set them, kept small enough to finish.
    if (source.firstFrameLines > 1000 || source.firstFrameLines < -1) source.firstFrameLines = -1;
    SpcViewObject view(0.25f);
    view.source = &source;
    if (!view.InitEx(nullptr, 0.25f)) return 0;
    const int pages = view.GetCountPages();
    GDC dc(plat::CreateRecordingDC(64, 96), GDC::AutoDelete);
    view.SetDC(&dc);
    for (int page = 0; page < pages && page < 3; ++page) {
        Rect_<long> clip{-100000, -100000, 100000, 100000};
        view.DrawPage(page, clip);
    }
    float y = -10.0f;
    int found = 0;
    view.GabaritElm(0, &y, &found);
    return 0;
}
