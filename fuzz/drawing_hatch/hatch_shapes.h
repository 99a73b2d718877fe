#pragma once
// Boundaries of the hatch harnesses and their seed writer: rectangles of
// segment objects in the option styles.
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "geometry/curves/line_seg.h"

namespace hatch_fuzz {

constexpr WsStyleId Id(uint16_t n) { return WsStyleId(n, WsStyleId::wsOptionStyle); }

// A rectangle w by s at (x, y) as four boundary segments owned by the hatch.
inline void AddRect(MdHatch& h, double x, double y, double w, double s) {
    const MbCartPoint p[4] = {{x, y}, {x + w, y}, {x + w, y + s}, {x, y + s}};
    for (int i = 0; i < 4; ++i)
        h.AddBoundary(*new MdGeoLineSeg(MbLineSeg(p[i], p[(i + 1) % 4]), Id(0), nullptr), true);
}

} // namespace hatch_fuzz
