#pragma once

// The screen as the drawing layer sees it. There is no physical monitor behind
// a headless session, so the logical resolution is a setting: 96 pixels per
// inch unless a test or a presenter sets another.

namespace plat {

inline constexpr int kDefaultScreenDpi = 96;

// Logical pixels per inch of the screen, the same on both axes. This is what
// GetDeviceCaps(LOGPIXELSX / LOGPIXELSY) reports for screen, window, memory
// and information contexts.
int ScreenLogicalDpi();

// Sets the logical resolution. 0 is kept as given, so that tests can imitate a
// display that reports no resolution (callers must not divide by it); a
// negative value restores the default of 96. The drawing layer itself never
// scales by a resolution below 1: it uses 96 in its place.
void SetScreenLogicalDpi(int dpi);

// The resolution the drawing layer computes with: ScreenLogicalDpi(), or 96
// when that is not positive.
int EffectiveScreenDpi();

// Size of the screen in pixels (1280 x 1024 unless set): what the display
// contexts report as their resolution in pixels.
struct ScreenPixels {
    int width = 1280;
    int height = 1024;
};
ScreenPixels ScreenPixelSize();
void SetScreenPixelSize(int width, int height); // sizes below 1 are ignored

} // namespace plat
