/*
 * Gives annotation tests two ways to observe painting: an object that records the clip and matrix
 * in force when it draws, and a tool on a real bitmap whose pixels can be searched for ink.
 */
#include "tests/drawing/annotations/ann_fixture.h"

#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace ann_test {

IMP_PERSISTENT_CLASS(PlacedObj);
IMP_PERSISTENT_CLASS(RebuiltObj);

void PlacedObj::JustOut() {
    ++outs;
    const MbRect* top = GrDraw::Tool->TopClip(false);
    clipWasNull = top == nullptr;
    if (top) clipSeen = *top;
    matrixSeen = GrDraw::Tool->TopMatrix(false);
}

PixelScope::PixelScope(int width, int height, double k) : dc(new shapes_test::DrawingGDC(width, height)) {
    tool.k = k;
    tool.height = height;
    tool.sumScale = k * SyVars::XDiskrete;
    tool.SetDrawDC(dc, true);
    tool.BeginDraw();
    SwitchDrawTo(dc->GetHDC());
    WantPen(DCPen{plat::RGB(0, 0, 0), 1, 0});
}

PixelScope::~PixelScope() {
    // The context's cached item is detached while its handle can still be asked for; the global
    // tool is then cleared because the member tool dies with this scope.
    DetachCacheItem(dc->GetHDC());
    GrDraw::Tool = nullptr;
}

bool PixelScope::InkIn(int x1, int y1, int x2, int y2) const {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (plat::GetPixel(dc->GetHDC(), x, y) != plat::RGB(255, 255, 255)) return true;
    return false;
}

bool PixelScope::InkNear(int x, int y, int r) const { return InkIn(x - r, y - r, x + r, y + r); }

} // namespace ann_test
