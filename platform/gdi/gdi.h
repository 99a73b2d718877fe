#pragma once
// The graphics device layer: device contexts, GDI objects and drawing.
//
// Device contexts draw into cairo surfaces:
//  - memory contexts into an image surface (a selected bitmap, or a surface
//    handed in by the window system for a window's contents);
//  - printer contexts into a PDF surface, one PDF page per StartPage/EndPage;
//  - information contexts into nothing: they answer capabilities, mapping
//    and text measurements only.
// All drawing happens in integer device pixels after the logical-to-device
// mapping, like the device interface the system was written for: lines
// exclude their last pixel, one-pixel pens are not antialiased, and the
// binary raster operations (ROP2) act bitwise on the pixels of image
// surfaces, so an exclusive-or figure drawn twice leaves the picture as it was.
//
// Texts are in the system's code page (Windows Cyrillic); fonts come through
// fontconfig and FreeType from the Liberation families, with DejaVu for every
// other name, so metrics are the same on every machine with those fonts.
//
// Regions are kept in device coordinates.
//
// A context can record every call made on it as one text line per call
// ("LineTo(0,0)"), for tests of the code that draws.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace plat {

// ---- Device contexts -------------------------------------------------------

// A memory context with a 1x1 monochrome bitmap selected, as the platform
// gives it; select a bitmap to draw into it. The reference context only
// lends its resolution (null: the screen).
HDC CreateCompatibleDC(HDC reference);

// A memory context drawing into `area` of an image surface (the whole
// surface when area is null): device (0, 0) is the area's top-left corner and
// drawing is clipped to the area. The context holds a reference on the
// surface. This is how the window system makes the contexts of a window.
HDC CreateSurfaceDC(cairo_surface_t* image, const RECT* area = nullptr);
// Points a surface context at another whole image surface, keeping its
// objects and mapping (a window's own context after the window was resized).
bool ReattachSurfaceDC(HDC dc, cairo_surface_t* image);

// An information context of the display ("DISPLAY"; other driver names
// fail and return null).
HDC CreateIC(const char* driver, const char* device = nullptr, const char* output = nullptr,
             const void* init = nullptr);
// The context of the whole desktop window, what GetWindowDC gives for no
// window: an information context of the screen at its logical resolution
// (96 dpi unless set), for measuring. ReleaseDC of no window deletes it.
HDC GetDesktopWindowDC();

struct PrinterSettings {
    std::string outputPath;    // the PDF file
    double paperWidthMm = 210; // portrait paper size
    double paperHeightMm = 297;
    int dpi = 600; // device pixels per inch; below 1 means 600
    bool landscape = false;
};
// A printer context writing a PDF file; null when the file cannot be made.
HDC CreatePrinterDC(const PrinterSettings& settings);
// An information context of the same printer: capabilities and measurements.
HDC CreatePrinterIC(const PrinterSettings& settings);

// A recording context: a memory context over its own white image of the
// given size that logs every call.
HDC CreateRecordingDC(int width, int height);
// A metafile context for a presentation picture: a recording context of the
// given size whose technology is DT_METAFILE, so that painters know they draw
// a picture to be kept rather than a screen.
HDC CreateMetaFileDC(int width, int height);

bool DeleteDC(HDC dc);

// Records every following call on the context (true) or stops (false).
void SetRecording(HDC dc, bool on);
// The calls recorded so far; the log is emptied.
std::vector<std::string> TakeRecording(HDC dc);

// What a context has handed to cairo so far: strokes and fills drawn, and
// the line and curve pieces of the stroked paths (these two counted on
// recording contexts only).
struct DrawCounts {
    long strokes = 0;
    long fills = 0;
    long lines = 0;
    long curves = 0;
};
DrawCounts GetDrawCounts(HDC dc);

// Lines and curves of one pen, clip and raster operation are gathered into
// one path and stroked once, across calls; this draws what is gathered now.
// Every call that draws otherwise or reads pixels does it first; code that
// reads a surface or bitmap of a context directly calls it before.
void GdiFlush();

// The surface the context draws into (null for information contexts); what
// is gathered is drawn first.
cairo_surface_t* GetDCSurface(HDC dc);
// Writes the context's drawing area as a PNG file.
bool WriteDCToPng(HDC dc, const std::string& path);
// Writes an image surface as a PNG file. Either fails with the reason of the
// failure to write the file as the last error (cairo's own file keeps none):
// the image is made in memory and goes to the file through the file layer.
bool WriteSurfaceToPng(cairo_surface_t* image, const std::string& path);

// Printing. The document's name is in the code page of window texts;
// StartDocUtf8 takes it in UTF-8, as file names are, whole in the PDF's title.
int StartDoc(HDC dc, const char* documentName);
int StartDocUtf8(HDC dc, const std::string& documentName);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// Where a printer's long steps run, the output of a page and of the
// document's end to its file: by default where EndPage and EndDoc are
// called. A program with windows hands them to a runner that keeps its
// windows answering meanwhile: it calls the step once, on a thread of its
// own (the step touches nothing but the printer's PDF and its file), and
// returns when it is over. `going` is asked (on that thread) before each
// block of the file is written; false ends the document (ECANCELED, the
// file of that name as it was).
using PrintStepRunner = std::function<void(const std::function<void()>& step)>;
bool SetPrintWork(HDC dc, PrintStepRunner runner, std::function<bool()> going);

int GetDeviceCaps(HDC dc, int index);
// number * numerator / denominator in 64 bits, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in an int.
inline int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = (long long)number * numerator;
    bool negative = (product < 0) != (denominator < 0);
    long long a = product < 0 ? -product : product,
              d = denominator < 0 ? -(long long)denominator : denominator;
    long long q = (a + d / 2) / d;
    if (q > 0x7FFFFFFFLL) return -1;
    return int(negative ? -q : q);
}
int GetObjectType(const void* handle); // 0 for anything that is not a live object

int SaveDC(HDC dc);
// Restores a saved state: a positive level names the state SaveDC returned,
// a negative one counts back from the most recent (-1).
bool RestoreDC(HDC dc, int saved);

// ---- Attributes ------------------------------------------------------------

COLORREF GetBkColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int GetBkMode(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
int GetROP2(HDC dc);
int SetROP2(HDC dc, int rop);
unsigned GetTextAlign(HDC dc);
unsigned SetTextAlign(HDC dc, unsigned align);
int GetPolyFillMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);

// ---- Mapping ---------------------------------------------------------------

int GetMapMode(HDC dc);
int SetMapMode(HDC dc, int mode); // 0 on failure, else the previous mode
bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
bool SetWindowExtEx(HDC dc, int cx, int cy, SIZE* previous);
bool SetViewportExtEx(HDC dc, int cx, int cy, SIZE* previous);
bool GetWindowOrgEx(HDC dc, POINT* origin);
bool GetViewportOrgEx(HDC dc, POINT* origin);
bool GetWindowExtEx(HDC dc, SIZE* extent);
bool GetViewportExtEx(HDC dc, SIZE* extent);
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
bool DPtoLP(HDC dc, POINT* points, int count);
bool LPtoDP(HDC dc, POINT* points, int count);

// ---- Objects ---------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// An 8 x 8 pattern brush (BS_PATTERN8X8): rows[0] is the top row.
HBRUSH CreatePatternBrush8x8(const uint8_t rows[8], COLORREF set, COLORREF clear);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
HFONT CreateFontIndirectA(const LOGFONT& font);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1 (monochrome) or 32 bits per pixel; bits may be null.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
HGDIOBJ GetStockObject(int which);
// Selects a pen, brush, font or bitmap (memory contexts only); returns the
// displaced object or null. Regions are selected as the clip region and
// return the region type.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int objectType);
// Fails (false) for stock objects and objects selected into a context.
bool DeleteObject(HGDIOBJ object);
bool GetLogPen(HPEN pen, LOGPEN* out);
bool GetLogBrush(HBRUSH brush, LOGBRUSH* out);
bool GetLogFont(HFONT font, LOGFONT* out);
bool GetBitmapSize(HBITMAP bitmap, SIZE* size);
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap);

// ---- Regions ---------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT& rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
bool PtInRegion(HRGN region, int x, int y);
bool RectInRegion(HRGN region, const RECT& rect);
bool EqualRgn(HRGN a, HRGN b);
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// Clipping: null removes the clip region; the region is copied.
int SelectClipRgn(HDC dc, HRGN region);
// Copies the clip region into `region`: 1 when there is one, 0 when there is
// none, -1 on failure.
int GetClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box); // in logical units
bool PtVisible(HDC dc, int x, int y);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
bool PaintRgn(HDC dc, HRGN region);
bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
bool InvertRgn(HDC dc, HRGN region);

// ---- Lines and shapes --------------------------------------------------------

bool MoveToEx(HDC dc, int x, int y, POINT* previous);
bool GetCurrentPositionEx(HDC dc, POINT* position);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const POINT* points, int count);
bool PolylineTo(HDC dc, const POINT* points, int count);
// Cubic Bezier pieces from the first point, three points a piece (count is
// 1 + 3n); the current position is neither used nor changed. False, drawing
// nothing, for a bad count or points beyond the device's path range.
bool PolyBezier(HDC dc, const POINT* points, int count);
bool Polygon(HDC dc, const POINT* points, int count);
bool PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// Fills the area of the colour at (x, y) bounded by `color`
// (FLOODFILLBORDER) or made of `color` (FLOODFILLSURFACE).
enum : unsigned { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };
bool ExtFloodFill(HDC dc, int x, int y, COLORREF color, unsigned type);
bool FloodFill(HDC dc, int x, int y, COLORREF border);
int FillRect(HDC dc, const RECT& rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT& rect, HBRUSH brush);
bool InvertRect(HDC dc, const RECT& rect);
bool DrawFocusRect(HDC dc, const RECT& rect);

// ---- Blocks of pixels -------------------------------------------------------

bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop);
bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, std::uint32_t rop);
bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                std::uint32_t rop);
// Draws part of a device-independent bitmap: `info` is the header with its
// colour table behind it, `bits` its rows (bitsBytes long, checked against
// the header). Uncompressed 1, 4, 8, 24 and 32 bits per pixel. Returns the
// number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, std::size_t bitsBytes, const BITMAPINFO* info, unsigned usage,
                  std::uint32_t rop);

// ---- Text --------------------------------------------------------------------

bool TextOutA(HDC dc, int x, int y, const char* text, int length);
// Draws the characters of `text`, each with its reference point (under the
// text alignment) at its own logical point of `origins`, as one run that
// carries the text: where a layout places every character itself, a PDF
// reader still finds and copies the run as it was written. Recorded as
// "TextOutAtA(text,x0,y0,x1,y1,...)".
bool TextOutAtA(HDC dc, const char* text, int length, const POINT* origins);
// Returns the height of the text drawn, 0 on failure. With DT_CALCRECT the
// rectangle is set to the text's extent and nothing is drawn. A line wider
// than the rectangle is shortened as EllipsisText says under DT_PATH_ELLIPSIS
// and DT_END_ELLIPSIS (the call is recorded with the text as given).
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format);
// A line of text as DrawTextA shows it in `width` logical units with the
// font of the context. Unless it fits as it is: under DT_PATH_ELLIPSIS, a
// text that names a path keeps what stands up to its first separator ('/'
// or '\\') and the name after its last one whole, and the folder between
// them loses its middle to "..."; then (or without DT_PATH_ELLIPSIS), under
// DT_END_ELLIPSIS its end gives way to "...". Without either flag the text
// comes back as it is (and is clipped).
std::string EllipsisText(HDC dc, const std::string& text, int width, unsigned format);
bool GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
// Width and height of a text with tabs expanded (every 8 average character
// widths, or every tabStops[0] when one stop is given); width in the low
// 16 bits, height in the high 16 bits.
std::uint32_t GetTabbedTextExtentA(HDC dc, const char* text, int length, int tabCount, const int* tabStops);
bool GetTextMetricsA(HDC dc, TEXTMETRIC* metrics);
// Advance widths of the characters first..last (code page) in logical units.
bool GetCharWidthA(HDC dc, unsigned first, unsigned last, int* widths);
bool GetTextExtentPointA(HDC dc, const char* text, int length, SIZE* size); // the same
// The metrics of one character's glyph (format GGO_METRICS; the matrix must
// be the identity or null). Returns 0, or GDI_ERROR for anything else.
unsigned GetGlyphOutlineA(HDC dc, unsigned character, unsigned format, GLYPHMETRICS* metrics,
                          unsigned bufferSize, void* buffer, const MAT2* matrix);
// The font file of the font selected into the context, as matched.
std::string GetFontFilePath(HDC dc);
// Whether fonts report themselves as TrueType (the default). Off, they act as
// the raster fonts of other systems: no TrueType bit in their metrics and no
// glyph outlines, so the code paths for such fonts can be run.
void SetTrueTypeFonts(bool on);
bool TrueTypeFonts();
int GetTextFaceA(HDC dc, int size, char* face);

} // namespace plat
