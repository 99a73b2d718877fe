// Arbitrary bytes as the embedded image of a raster picture: a packed bitmap
// or a picture file of one of the five formats. A holder that takes them is
// painted straight, turned and grey, flipped, copied and written back.
#include <cstdint>
#include <cstdlib>

#include "drawing/shapes/raster_image.h"
#include "gui/syvars.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/drawing/model/paint_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << std::uint32_t(size);
        out.writeBytes(data, size);
    }
    reader in(image, iobuf::kModeRead);
    CSRaster holder;
    holder.ReadData(in);
    if (!holder.IsValid()) {
        if (holder.GetSize().cx != 0) std::abort();
        return 0;
    }
    {
        model_test::PaintScope scope(4.0, 32, 32);
        holder.Draw(*scope.dc, 0.0, nullptr, 6, 4);
        const std::uint32_t colour = 0xFF;
        holder.Draw(*scope.dc, 0.7, &colour, 6, 4);
        const int colorType = SyVars::colorType;
        SyVars::colorType = 0;
        holder.Draw(*scope.dc, 0.7, nullptr, 6, 4);
        SyVars::colorType = colorType;
    }
    holder.FlipVertical();
    CSRaster copy(holder);
    if (!copy.IsValid()) std::abort();
    membuf back;
    writer out(back, iobuf::kModeWrite);
    copy.WriteData(out);
    return 0;
}
