#pragma once
// The device variables: how the current output device turns millimetres on
// paper into device pixels, and the limits device coordinates are clipped to.
//
// The variables change only through a stack of setters. The screen setter is
// the bottom entry, pushed when the library is loaded; printing and any other
// output to another device pushes a setter for that device and releases it
// afterwards, which re-applies the entry below.
//
// Typical use for another device:
//   struct Saved { ...copy of every member... };
//   SyVars::SetVars(&FillForPrinter, saved);     // snapshot in `saved`
//   ... draw ...
//   SyVars::ReleaseVars(&RestoreAndFree);        // copies the snapshot back
#include <cstdint>

#include "platform/gdi/types.h"

class SyVars {
public:
    using Setter = void (*)(void* data);

    // Output device: 0 screen, 1 preview, 2 printer; 3 until a setter has run.
    static int32_t mode;
    // Set by the setters of print previews; the screen setter leaves it.
    static bool printPreview;
    // 3: objects keep their own colours (screen); printing setters set 0-2.
    static int32_t colorType;
    // All lines thin; cleared by the screen setter.
    static bool onlyThinLine;
    // Millimetres per device pixel along x and y, and their inverses.
    static double XDiskrete;
    static double YDiskrete;
    static double InverseXDiskrete;
    static double InverseYDiskrete;
    // Allowed deviation of chords from a curve, in millimetres: half a pixel.
    static double DRAW_SAG;
    // Information context of the current output device, for measuring.
    static plat::HDC outIC;
    // Device coordinates that lines may reach.
    static int32_t maxClipInt;
    static int32_t minClipInt;

    // Pushes {setter, data}; a setter that is not null is applied at once.
    static void SetVars(Setter setter, void* data);
    // Ends the top entry: release(data) when release is given, then the entry
    // goes and the setter of the entry below (if any, and not null) is
    // applied again. Nothing happens on an empty stack.
    static void ReleaseVars(Setter release);
    // Number of entries on the stack.
    static uint32_t Depth();

    // Where the screen setter takes the logical resolution of the screen
    // (pixels per inch along x, and along y when `vertical`). By default the
    // library's display information context is asked.
    using ResolutionSource = int (*)(bool vertical);
    static void SetResolutionSource(ResolutionSource source);
    // True when the last screen setter found no usable resolution (0 or
    // negative) and took 96 pixels per inch in its place.
    static bool ResolutionDefaulted();
};

// The setter for the screen (data is ignored): nothing when mode is already
// 0; otherwise mode 0, colorType 3, thin lines off, the millimetres per pixel
// from the screen's logical resolution (96 when it reports none), half a pixel
// of sag, the display information context, clip limits of +-8191.
void SetScreenVars(void* data);

// The setter for a printer context (data is its HDC or information context):
// mode 2, colorType 3, the millimetres per pixel from the printer's
// resolution (pen widths and approximation steps follow them), half a pixel
// of sag, the printer as information context, clip limits of +-32767.
void SetPrinterVars(void* data);

// Handler of calls to pure virtual operations: ends the process with
// "Pure virtual function called".
[[noreturn]] void PureErrorHandler();
