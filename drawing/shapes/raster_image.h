#pragma once
// The image holder of raster pictures and the bitmap functions it uses.
//
// CSRaster keeps one image in a buffer of the imaging library. To paint it at
// an angle, or grey for monochrome output, it replaces the buffer's image by a
// turned or grey copy and keeps the image as loaded (and, while a turned image
// is shown grey, the turned one) so that every new angle or colour mode starts
// again from the image as loaded. Turning and grey conversion happen once per
// change of angle or colour mode, not per paint.
//
// Painting clips to the picture's outline on the device. Two-colour images
// are painted transparently (their white leaves the device as it was) and,
// when asked, with their black in one colour.
//
// Embedded form (ReadData and WriteData): u32 byte count n, then n bytes of a
// packed device-independent bitmap.
#include <cstdint>
#include <memory>

#include "platform/gdi/tgdi.h"
#include "platform/gdi/types.h"

class GDC;
class reader;
class writer;

class CSRaster {
public:
    // Status of an image type the holder does not accept.
    static constexpr int kBadImageType = 1002;
    // Colour states of the buffer.
    static constexpr std::uint32_t kOwnColours = 0xFF000000u;
    static constexpr std::uint32_t kGrey = 0;

    // Loads the file; an image type outside 1 to 16 sets kBadImageType.
    explicit CSRaster(const char* fileName);
    // An empty holder, status 0.
    CSRaster();
    // Holds the other's image as loaded (never its turned or grey form).
    CSRaster(const CSRaster& other);
    CSRaster& operator=(const CSRaster&) = delete;
    ~CSRaster();

    bool IsValid() const { return status_ == 0; }
    int Status() const { return status_; }
    bool Load(const char* fileName);
    // Takes the bitmap (it is left empty).
    bool LoadDIB(plat::TDib& dib);
    // Width and height in pixels; 0 x 0 unless valid.
    plat::TSize GetSize() const;
    // Paints the whole image stretched into rect.
    void Paint(plat::HDC dc, const plat::RECT* rect);
    void ReadData(reader& in);
    void WriteData(writer& out) const;
    // Turns the image upside down; the result is the image as loaded.
    void FlipVertical();
    // Paints the picture of width x height (current drawing coordinates of the
    // active drawing tool) turned by angle, in forceColour when one is given.
    // A turned image is made no finer than it is shown on the device (and of
    // 64 MiB at most), so a long thin picture turned takes little memory.
    void Draw(GDC& gdc, double angle, const std::uint32_t* forceColour, double width, double height);

    // The buffer's image as a packed bitmap (empty when there is none).
    plat::TDib Image() const;
    double TurnAngle() const { return turnAngle_; }
    std::uint32_t ColourState() const { return colourState_; }
    bool KeepsLoaded() const { return loaded_ != nullptr; }
    bool KeepsRotated() const { return rotated_ != nullptr; }

    // Holders alive in the process; the imaging library runs while there is one.
    static int LiveCount();

private:
    void Start();
    void SetImage(plat::TDib&& dib);
    const plat::TDib& Loaded();

    int buffer_ = 0;
    int status_ = 0;
    std::unique_ptr<plat::TDib> loaded_;
    std::unique_ptr<plat::TDib> rotated_;
    double turnAngle_ = 0.0;
    double turnScale_ = 1.0; // of the turned image against the one loaded
    std::uint32_t colourState_ = kOwnColours;
};

// A copy of the bitmap with its colours grey (tint 0) or in shades of the
// tint (a COLORREF): grey = trunc(0.3 R + 0.59 G + 0.11 B), each tint
// component times grey / 256, truncated. The colour table is converted, and
// the pixels of 24 and 32 bits.
plat::TDib ColoredImage(std::uint32_t tint, const plat::TDib& source);

// The bitmap turned by angle radians (counter-clockwise as shown) about its
// centre into a bitmap of trunc(|c|W + |s|H) x trunc(|s|W + |c|H) pixels;
// pixels outside the source get the background (the non-black index of
// 1 bit, index 15 of 4 bits, all bits set otherwise). Turns of more than
// 1000 rows report progress to the main window. Empty when the turned image
// would take more than 512 MiB. A scale below 1 makes it that much smaller
// (both sizes times the scale, truncated, each pixel the source pixel under
// its centre).
plat::TDib TurnDib(const plat::TDib& source, double angle, double scale = 1.0);

// The part of rect a picture of W x H pixels fills keeping its aspect, from
// rect's top-left corner.
plat::TRect RasterFitRect(const plat::TRect& rect, int W, int H);
// Paints the bitmap into rect, keeping its aspect.
void RasterStretchBlt(const plat::TDib& dib, plat::HDC dc, const plat::TRect& rect);
