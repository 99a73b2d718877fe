// Writes the seed corpora of the raster harnesses with the library's own
// writers: drawing_raster_seeds <corpus dir>. Pictures come from the
// hand-built picture files of the imaging tests.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/annotations/raster_obj.h"
#include "fuzz/support/object_input.h"
#include "gui/syvars.h"
#include "storage/membuf.h"
#include "tests/platform/imaging/jpeg_file.h"
#include "tests/platform/imaging/picture_files.h"

using picture_files::Grid;

namespace {

void Save(const std::string& path, const std::string& bytes, int options = -1) {
    std::ofstream f(path, std::ios::binary);
    if (options >= 0) f.put(char(options));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Str(const picture_files::Bytes& b) { return std::string(b.begin(), b.end()); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = std::filesystem::absolute(argv[1]).string();
    const std::string scratch =
        std::filesystem::temp_directory_path() / ("raster_seeds_" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    // The pictures are named relative to the scratch folder, so that no seed
    // holds a folder of the machine it was made on.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    SyVars::XDiskrete = SyVars::YDiskrete = 25.4 / 96;

    const Grid colours =
        picture_files::MakeGrid(6, 4, [](int x, int y) { return uint32_t(x * 0x2A1100 + y * 0x40); });
    const Grid two = picture_files::MakeGrid(9, 3, [](int x, int) { return x < 4 ? 0u : 0xFFFFFFu; });
    const Grid few =
        picture_files::MakeGrid(5, 5, [](int x, int y) { return uint32_t((x + y) % 7 * 0x202020); });
    struct File {
        const char* name;
        picture_files::Bytes bytes;
    } files[] = {
        {"bmp24", picture_files::BmpFile(colours, 24)}, {"bmp8", picture_files::BmpFile(few, 8)},
        {"bmp4", picture_files::BmpFile(few, 4)},       {"bmp1", picture_files::BmpFile(two, 1)},
        {"pcx", picture_files::PcxFile(few)},           {"dcx", picture_files::DcxFile({few, two})},
        {"tiff", picture_files::TiffFile(colours)},     {"jpeg", picture_files::JpegFile(colours)},
    };
    for (const File& f : files) {
        Save(root + "/image/" + f.name, Str(f.bytes));
        Save(f.name, Str(f.bytes));
    }
    // Embedded pictures, as packed bitmaps in the holder's form and as objects.
    for (const char* name : {"bmp24", "bmp1", "bmp8"}) {
        MdRaster raster(MbPlacement(MbCartPoint(1, 2), MbVector(1, 0), MbVector(0, 1)), name, true, nullptr);
        const std::string packed =
            fuzz::StreamBytesAt(0, [&](writer& out) { raster.GetImage()->WriteData(out); });
        Save(root + "/image/packed_" + std::string(name), packed.substr(4));
        Save(root + "/raster/embedded_" + std::string(name),
             fuzz::StreamBytesAt(0, [&](writer& out) { out.writeObjectPointer(&raster); }), 0);
    }
    // A linked picture whose file is gone, and one written as an older stream.
    {
        MdRaster raster(MbPlacement(MbCartPoint(0, 0), MbVector(0, 1), MbVector(-1, 0)),
                        "bmp4", false, nullptr);
        raster.SetHMirror(true);
        Save(root + "/raster/linked",
             fuzz::StreamBytesAt(0, [&](writer& out) { out.writeObjectPointer(&raster); }), 0);
        MdRaster embedded(MbPlacement(), "bmp1", true, nullptr);
        Save(root + "/raster/old_0x05800013",
             fuzz::StreamBytesAt(0x05800013, [&](writer& out) { out.writeObjectPointer(&embedded); }), 2);
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(scratch);
    return 0;
}
