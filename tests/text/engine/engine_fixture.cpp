/*
 * Gives the engine tests known surroundings: a fixed pixel size, one style and texts built from
 * strings. The pixel size and its inverse are global, so FixedPixels saves them and restores them
 * when destroyed; nested objects must end in reverse order.
 */
#include "tests/text/engine/engine_fixture.h"

#include "text/engine/te_engine.h"
#include "text/engine/te_style.h"

namespace tetest {

FixedPixels::FixedPixels(double mm) {
    saved_[0] = SyVars::XDiskrete;
    saved_[1] = SyVars::YDiskrete;
    saved_[2] = SyVars::InverseXDiskrete;
    saved_[3] = SyVars::InverseYDiskrete;
    SyVars::XDiskrete = SyVars::YDiskrete = mm;
    // The inverses must match: 0.25 mm per pixel is 4 pixels per mm.
    SyVars::InverseXDiskrete = SyVars::InverseYDiskrete = 1.0 / mm;
}

FixedPixels::~FixedPixels() {
    SyVars::XDiskrete = saved_[0];
    SyVars::YDiskrete = saved_[1];
    SyVars::InverseXDiskrete = saved_[2];
    SyVars::InverseYDiskrete = saved_[3];
}

EngineTest::EngineTest() {
    TeTextStyle& s = Style();
    s.fontName = "Liberation Mono";
    s.ext[0] = {1, 3.5f, 1.0f, 7.0f};
    s.InitFlags(0);
}

EngineTest::~EngineTest() { TeEngine::CutStacks(0, 0); }

std::unique_ptr<TeText> EngineTest::MakeText(const std::vector<std::string>& strings) {
    auto text = std::make_unique<TeText>(1);
    for (const std::string& s : strings) {
        auto* line = new TeTextLine(text.get());
        line->SetNewStr(s, true);
        text->lines.Add(line);
    }
    return text;
}

float EngineTest::Advance(TeTextLine& line) {
    // Must come first, as it selects the font GetExtent measures with.
    line.InitDrawStyle(nullptr);
    float w, h;
    line.GetExtent("a", w, h);
    return w;
}

} // namespace tetest
