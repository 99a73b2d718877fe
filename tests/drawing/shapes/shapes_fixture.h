#pragma once
// Watches the calls of the curve objects to the system symbols: records every
// symbol placed and passes every call on to the symbols the library installed
// (placing too, unless draw is cleared for a test that measures the line
// alone).
#include <vector>

#include "drawing/shapes/symbol_calls.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "geometry/curves/curve_2d.h"
#include "tests/drawing/model/paint_fixture.h"

namespace shapes_test {

class SymbolSpy : public SymbolCalls {
public:
    struct Placed {
        WsStyleId symbol;
        MbCartPoint at;
        MbDirection direction;
    };

    SymbolSpy() { real_ = Install(this); }
    ~SymbolSpy() override { Install(real_); }

    void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                      bool system, bool noFill) override {
        placed.push_back({symbol, at, direction ? *direction : MbDirection(1, 0)});
        if (draw && real_) real_->PutAnnSymbol(symbol, at, direction, system, noFill);
    }
    bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& symbol, MbDirection& direction,
                             MbCartPoint& point) override {
        return real_ && real_->CalcDirectionSymbol(curve, atBegin, symbol, direction, point);
    }
    float GetTriangleSymbolHeight(float* out) override {
        return real_ ? real_->GetTriangleSymbolHeight(out) : 0.0f;
    }
    bool GetGabaritOnScreen(const WsStyleId& symbol, MbRect& rect, double scale) override {
        return real_ && real_->GetGabaritOnScreen(symbol, rect, scale);
    }
    GrPen* GetSymbolPen(const WsStyleId& symbol) override {
        return real_ ? real_->GetSymbolPen(symbol) : nullptr;
    }

    std::vector<Placed> placed;
    bool draw = true;

private:
    SymbolCalls* real_ = nullptr;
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
