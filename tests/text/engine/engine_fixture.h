#pragma once
// Shared set-up of the layout and painting tests: one option text style in
// Liberation Mono (every character one advance), texts built from strings,
// and a screen of 0.25 mm per pixel while a test wants one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/syvars.h"
#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace tetest {

// Sets the device variables of the screen to fixed millimetres per pixel
// while it lives.
class FixedPixels {
public:
    explicit FixedPixels(double mmPerPixel);
    ~FixedPixels();

private:
    double saved_[4];
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    TeTextStyle& Style() { return styles_.Style(0); }
    // A text of kind 1 (style 0) with one line per string, each beginning a
    // paragraph.
    std::unique_ptr<TeText> MakeText(const std::vector<std::string>& lines);
    // The width of one character of the style's font, mm.
    float Advance(TeTextLine& line);

    BankStyles styles_{1};
};

} // namespace tetest
