// A bitmap read from the input as the bitmap harness reads it (one object
// stream, byte 0 bit 1 the form with the file header) is taken by an image
// holder, as a picture pasted from the clipboard is; a holder that takes it
// is painted straight and turned, and copied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drawing/shapes/raster_image.h"
#include "fuzz/support/object_input.h"
#include "gui/dib.h"
#include "tests/drawing/model/paint_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    ItDib dib;
    if (!dib.Read(input.in(), (input.options() & 2) != 0)) return 0;
    CSRaster holder;
    if (!holder.LoadDIB(dib)) {
        if (holder.GetSize().cx != 0) std::abort();
        return 0;
    }
    if (dib.IsOK()) std::abort(); // the holder takes the bitmap
    {
        model_test::PaintScope scope(4.0, 32, 32);
        holder.Draw(*scope.dc, 0.0, nullptr, 6, 4);
        holder.Draw(*scope.dc, 0.7, nullptr, 6, 4);
    }
    CSRaster copy(holder);
    if (!copy.IsValid()) std::abort();
    return 0;
}
