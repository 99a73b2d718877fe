#pragma once
// The stand-in for the system symbols while the curve objects are tested:
// records every symbol placed, finds terminator directions from the curve's
// tangent, and gives a settable arrow height and symbol extent.
#include <vector>

#include "drawing/shapes/symbol_calls.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "geometry/curves/curve_2d.h"
#include "tests/drawing/model/paint_fixture.h"

namespace shapes_test {

class StandInSymbols : public SymbolCalls {
public:
    struct Placed {
        WsStyleId symbol;
        MbCartPoint at;
        MbDirection direction;
    };

    StandInSymbols() { previous_ = Install(this); }
    ~StandInSymbols() override { Install(previous_); }

    void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction, bool,
                      bool) override {
        placed.push_back({symbol, at, direction ? *direction : MbDirection(1, 0)});
    }
    bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId&, MbDirection& direction,
                             MbCartPoint& point) override {
        double t = atBegin ? curve.GetTMin() : curve.GetTMax();
        curve._PointOn(t, point);
        MbVector v;
        curve._FirstDer(t, v);
        const double len = std::hypot(v.x, v.y);
        if (len < 1e-12) return false;
        direction = MbDirection(v.x / len, v.y / len);
        return true;
    }
    float GetTriangleSymbolHeight(float* out) override {
        if (out) *out = height * 0.57735f;
        return height;
    }
    bool GetGabaritOnScreen(const WsStyleId&, MbRect& rect, double scale) override {
        rect = MbRect(extent.xmin * scale, extent.ymin * scale, extent.xmax * scale, extent.ymax * scale);
        return true;
    }
    GrPen* GetSymbolPen(const WsStyleId&) override { return nullptr; }

    std::vector<Placed> placed;
    float height = 3.0f;
    MbRect extent{-1, -1, 1, 1};

private:
    SymbolCalls* previous_ = nullptr;
};

// A recording context that also draws its lines into its bitmap.
class DrawingGDC : public model_test::RecordingGDC {
public:
    using RecordingGDC::RecordingGDC;
    bool MoveTo(long x, long y) override { return RecordingGDC::MoveTo(x, y) && GDC::MoveTo(x, y); }
    bool LineTo(long x, long y) override { return RecordingGDC::LineTo(x, y) && GDC::LineTo(x, y); }
    bool Polyline(const plat::TPoint* points, int count) override {
        return RecordingGDC::Polyline(points, count) && GDC::Polyline(points, count);
    }
};

// Makes the scope's context one that also draws into a bitmap of the size
// in pixels, with a black pen of width 1.
inline DrawingGDC* DrawIntoBitmap(model_test::PaintScope& scope, int width, int height) {
    auto* dc = new DrawingGDC(width, height);
    scope.tool.SetDrawDC(dc, true);
    scope.dc = dc;
    SwitchDrawTo(dc->GetHDC());
    WantPen(DCPen{plat::RGB(0, 0, 0), 1, 0});
    return dc;
}

// The output mode for the length of a test (2: full drawing, no
// simplification).
struct ScreenMode {
    explicit ScreenMode(int m) : saved(SyVars::mode) { SyVars::mode = m; }
    ~ScreenMode() { SyVars::mode = saved; }
    int saved;
};

} // namespace shapes_test
