#pragma once
// What the raster tests share: picture bytes as bitmaps, picture files in a
// temporary folder, the output variables of one test and a drawing tool over
// a recording context.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "drawing/model/draw_tool.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/platform/imaging/picture_files.h"

namespace raster_test {

using Pic = picture_files::Bytes;
using picture_files::Grid;
using plat::TDib;

inline constexpr double kPi = std::numbers::pi;

inline TDib DibOf(const Pic& b) {
    TDib d;
    d.Load(b.data(), b.size());
    return d;
}

inline std::uint32_t Rgb(const TDib& dib, int x, int y) { // (0, 0) top left, 24 bits
    const auto* p =
        static_cast<const std::uint8_t*>(dib.GetBits()) + dib.Stride() * (dib.Height() - 1 - y) + 3 * x;
    return std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
}

inline std::string TempFile(const std::string& name, const Pic& bytes) {
    const char* root = std::getenv("Z5_TEST_TMP");
    std::filesystem::path dir =
        std::filesystem::path(root ? root : "/tmp") / ("raster_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Four quadrants: red, green (top), blue, black (bottom).
inline const Grid kQuadrants{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}};
// A two-colour picture: black left half, white right half.
inline const Grid kTwoColour =
    picture_files::MakeGrid(8, 8, [](int x, int) { return x < 4 ? 0u : 0xFFFFFFu; });

// Sets the output variables for one test and puts them back.
struct OutputVars {
    int mode = SyVars::mode, colorType = SyVars::colorType;
    double xd = SyVars::XDiskrete, yd = SyVars::YDiskrete;
    OutputVars(int m, int c) {
        SyVars::mode = m;
        SyVars::colorType = c;
        SyVars::XDiskrete = SyVars::YDiskrete = 25.4 / 96;
    }
    ~OutputVars() {
        SyVars::mode = mode;
        SyVars::colorType = colorType;
        SyVars::XDiskrete = xd;
        SyVars::YDiskrete = yd;
    }
};

// A drawing tool over a recording context of w x h pixels whose y axis
// points down, as on a screen: paper millimetres times scale, y flipped.
class RasterScope {
public:
    class Tool : public model_test::PaintScope::Tool {
    public:
        double height = 0.0;
        void PPtoLP(double x, double y, double& lx, double& ly) override {
            lx = x * scale;
            ly = height - y * scale;
        }
    };

    RasterScope(double scale, int w, int h, plat::HDC dc = nullptr)
        : gdc(new GDC(dc ? dc : plat::CreateRecordingDC(w, h), GDC::AutoDelete)) {
        tool.scale = scale;
        tool.height = h;
        tool.SetDrawDC(gdc, true);
        tool.BeginDraw();
    }
    ~RasterScope() { GrDraw::Tool = nullptr; }
    plat::HDC dc() const { return gdc->GetHDC(); }
    // 0x00RRGGBB of a device pixel.
    std::uint32_t At(int x, int y) const {
        const std::uint32_t c = plat::GetPixel(dc(), x, y);
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }

    Tool tool;
    GDC* gdc; // owned by the tool
};

} // namespace raster_test
