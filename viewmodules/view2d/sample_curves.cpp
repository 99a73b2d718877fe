// The sample maker's curves are the drawing library's geometric segments,
// arcs, circles, polygons, rectangles and splines in the main line style of
// the style bank.
#include "viewmodules/view2d/sample_curves.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

#include "documents/style_id.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "geometry/splines/nurbs.h"
#include "drawing/annotations/raster_obj.h"
#include "geometry/curves/arc.h"
#include "platform/kernel/files.h"

namespace {

// The first system line style, the main line.
const WsStyleId kMainLine(0, WsStyleId::wsOptionStyle);

} // namespace

MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b) {
    return new MdGeoLineSeg(a, b, kMainLine, nullptr);
}

MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees) {
    const double k = std::numbers::pi / 180;
    return new MdGeoArc(MbArc(centre, radius, startDegrees * k, endDegrees * k, 1), kMainLine);
}

MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius) {
    return new MdGeoCircle(centre, radius, kMainLine, nullptr);
}

MdViewObj* NewSamplePolygon(int sides, const MbCartPoint& centre, double radius, const MbCartPoint& towards) {
    auto* polygon = new MdGeoRegularPolygon(kMainLine);
    polygon->Init(sides, centre, radius, towards, false);
    return polygon;
}

MdViewObj* NewSampleRoundedRectangle(const MbCartPoint& corner, double width, double height, double radius) {
    auto* rectangle = new MdGeoRectangle(kMainLine);
    for (int vertex = 0; vertex < 4; ++vertex) rectangle->SetNewCorner(vertex, radius, radius, true);
    rectangle->Init(corner, height, width, MbDirection(1, 0));
    return rectangle;
}

MdViewObj* NewSampleSpline(std::initializer_list<MbCartPoint> controlPoints) {
    SArray<MbCartPoint> points;
    for (const MbCartPoint& p : controlPoints) points.Add(p);
    return new MdGeoPolyCurve(*new MbNurbs(4, points, false), kMainLine);
}

MdViewObj* NewSamplePicture(const MbCartPoint& corner, double width) {
    // A 96 x 64 gradient in 24 bits, written as a picture file and embedded.
    constexpr int kW = 96, kH = 64;
    plat::BITMAPINFOHEADER h;
    h.biWidth = kW;
    h.biHeight = kH;
    h.biBitCount = 24;
    h.biSizeImage = kW * 3 * kH;
    plat::TDib dib;
    if (!dib.InfoFromHeader(h)) return nullptr;
    auto* rows = static_cast<uint8_t*>(dib.GetBits());
    for (int r = 0; r < kH; ++r)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = rows + dib.Stride() * r + 3 * x;
            const bool frame = x < 3 || r < 3 || x >= kW - 3 || r >= kH - 3;
            p[0] = frame ? 40 : uint8_t(2 * x);       // blue
            p[1] = frame ? 40 : uint8_t(4 * r);       // green
            p[2] = frame ? 40 : uint8_t(255 - 2 * x); // red
        }
    // A new file of this user's in the temporary folder (TMPDIR, else /tmp):
    // none, no picture.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string path = (ec ? std::filesystem::path("/tmp") : temp) / "z5sample_picture_XXXXXX";
    plat::FileHandle file = plat::CreateUniqueFile(path);
    if (!file.IsValid()) return nullptr;
    uint8_t header[14] = {'B', 'M'};
    const uint32_t size = uint32_t(14 + dib.BlockSize()), offset = uint32_t(14 + dib.BitsOffset());
    std::memcpy(header + 2, &size, 4);
    std::memcpy(header + 10, &offset, 4);
    size_t done = 0;
    const bool written =
        file.WriteAt(0, header, 14, done) && file.WriteAt(14, dib.Block(), dib.BlockSize(), done);
    file.Close();
    MdRaster* picture = nullptr;
    if (written) {
        picture =
            new MdRaster(MbPlacement(corner, MbVector(1, 0), MbVector(0, 1)), path.c_str(), true, nullptr);
        if (picture->IsMissing()) {
            delete picture;
            picture = nullptr;
        } else {
            picture->SetScale(width / picture->Width());
            // Known by its bare name: the file was a temporary one, and a
            // document holds no folder of the machine it was made on.
            picture->RenameEmbedded("z5sample_picture.bmp");
        }
    }
    std::remove(path.c_str());
    return picture;
}
