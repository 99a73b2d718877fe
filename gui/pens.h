#pragma once
// Pens as the system describes them.
//
// DCPen is a pen request: colour, width in device pixels and GDI pen style.
// GrPen is the pen kept by styles and options: a screen colour and width and
// a width on paper in micrometres. In the screen mode the pen draws with its
// screen colour and width; SetPaperMode computes the device width for the
// current output device (SyVars) from the paper width, and SetScreenMode
// switches back. GrPen begins with the fields of a DCPen, so a GrPen can be
// passed wherever a DCPen is asked for.
//
// Both are packed, as they are laid out in the option records that keep them:
//   DCPen  colour u32, width u8, style u8                         (6 bytes)
//   GrPen  DCPen, screen colour u32, paper width u16 (micrometres),
//          flags u8: bits 0-6 screen width in pixels, bit 7 paper mode (13 bytes)
#include <cstdint>

#pragma pack(push, 1)

struct DCPen {
    uint32_t color = 0;
    uint8_t width = 1;
    uint8_t style = 0;

    // The largest screen width, in pixels, that the pen settings let the user enter.
    static int maxScreenWidth;

    bool operator==(const DCPen& other) const {
        return color == other.color && width == other.width && style == other.style;
    }
};

class GrPen : public DCPen {
public:
    static constexpr uint16_t kDefaultPaperWidth = 500; // micrometres
    static constexpr uint8_t kPaperMode = 0x80;
    static constexpr uint8_t kWidthMask = 0x7F;

    // Width 1, style 0, screen colour = colour, paper width 500 µm, screen mode.
    explicit GrPen(uint32_t colour = 0);
    // The width in effect takes all 8 bits, the screen width its low 7 bits.
    GrPen(uint32_t colour, uint8_t width, uint8_t style);
    // As above with the paper width given in millimetres.
    GrPen(uint32_t colour, uint8_t width, float paperWidthMm, uint8_t style);

    // Computes the width for the output device of SyVars: paper width (or that
    // of the option pen when useOptionWidth) times scale (at most 1) in device
    // pixels, 1 to 255. With black the colour in effect becomes black.
    void SetPaperMode(float scale, bool black, bool useOptionWidth);
    // The width for a device that shows pixelsPerMm device pixels per
    // millimetre of the sheet (the view's scale included): the paper width
    // at that scale (DeviceWidthAt), on the screen at least the screen
    // width. With black the colour in effect becomes black.
    void SetPaperModeAt(double pixelsPerMm, bool black);
    // Back to the screen colour and width.
    void SetScreenMode();
    void SetScreenColor(uint32_t colour);
    void SetScreenWidth(uint8_t width);
    void SetPaperWidth(float millimetres);

    uint32_t ScreenColor() const { return screenColor_; }
    uint8_t ScreenWidth() const { return flags_ & kWidthMask; }
    uint16_t PaperWidth() const { return paperWidth_; }
    bool IsPaperMode() const { return flags_ & kPaperMode; }

    // The pen whose paper width SetPaperMode takes with useOptionWidth (the
    // system pen 1 of the object options, which install it); null: none, and
    // each pen takes its own.
    static const GrPen* optionPen;

    // Millimetres to whole micrometres, truncated toward zero and held in
    // 16 bits (a negative or not-a-number width gives 0, a huge one 65535).
    static uint16_t MillimetresToMicrometres(float millimetres);

private:
    uint32_t screenColor_;
    uint16_t paperWidth_;
    uint8_t flags_;
};

#pragma pack(pop)

// The width of a line of the given width on paper, in device pixels, where
// a millimetre of the sheet takes pixelsPerMm pixels: rounded, at least
// `least` pixels (and 1), at most 255. The same rule serves the screen at the
// view's scale and the printer.
uint8_t DeviceWidthAt(uint16_t micrometres, double pixelsPerMm, int least = 1);

static_assert(sizeof(DCPen) == 6);
static_assert(sizeof(GrPen) == 13);
