/*
 * Keeps a raster picture in a buffer of the imaging library and draws it turned, greyed or tinted,
 * and clipped to its outline. Draw replaces the buffer's content with a turned or grey version
 * when the angle, scale or colour mode calls for it, and reuses that version on later calls.
 * Before that happens the pixels as loaded are set aside in loaded_, and turning, copying and
 * writing start from them. The remembered angle, scale and colour state describe what the buffer
 * holds, so code that changes the buffer has to keep them in step.
 */
#include "drawing/shapes/raster_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/model/draw_tool.h"
#include "drawing/model/module04.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/ui/window.h"
#include "storage/iobuf.h"
#include "storage/stream.h"
#include "system/res_strings.h"
#include "system/sys_helpers.h"
#include "text/engine/te_fonts.h"

namespace img = plat::imaging;

namespace {

// Start raises this and the destructor lowers it; the imaging library is initialised on the step
// from 0 to 1 and shut down on the step back to 0.
int g_liveHolders = 0;

// In radians, a little over half a degree. Draw also uses it as the change of angle below which a
// turned image is kept.
constexpr double kAngleStep = 0.01;
constexpr double kTwoPi = 6.283185307179586;

bool Unturned(double angle) {
    // Catches angles close to zero and to one full turn: 6.28 is within 0.0032 of it and counts as
    // unturned. Angles are not reduced first, so two full turns count as turned.
    return std::fabs(angle) < kAngleStep || std::fabs(kTwoPi - angle) < kAngleStep;
}

// A turned image may be larger than the one loaded (a thin picture turned by
// 45 degrees fills a square); beyond this it is shown unturned.
constexpr std::size_t kMaxTurnedBlock = std::size_t(512) << 20;
// A turned image is made no finer than it is shown, and never of more bytes
// than this: a thin strip turned fills a square of its length squared.
constexpr double kMaxShownTurnedBytes = double(std::size_t(64) << 20);

// Stream bytes come in pieces so that a lying count allocates no more than
// the stream holds.
constexpr std::size_t kReadPiece = std::size_t(1) << 20;

// ---- pixels of a packed bitmap, rows as stored ----

std::uint32_t GetPixel(const std::uint8_t* row, int x, int bits) {
    // Pixels smaller than a byte are packed from the high bits down: at 1 bit, x = 10 is bit 5 of
    // row[1]; at 4 bits, an even x is the high half of its byte. Larger pixels are read lowest
    // byte first.
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case 8: return row[x];
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default:
        // The top byte is widened to unsigned before the shift, since shifting it by 24 as an int
        // could reach the sign bit.
        return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | std::uint32_t(row[4 * x + 3]) << 24;
    }
}

void SetPixel(std::uint8_t* row, int x, int bits, std::uint32_t v) {
    switch (bits) {
    case 1: {
        const int shift = 7 - x % 8;
        // Only the bit of this pixel is replaced, because the other seven in the byte belong to
        // its neighbours.
        row[x / 8] = std::uint8_t((row[x / 8] & ~(1 << shift)) | (v & 1) << shift);
        break;
    }
    case 4: {
        const int shift = x % 2 ? 0 : 4;
        row[x / 2] = std::uint8_t((row[x / 2] & ~(15 << shift)) | (v & 15) << shift);
        break;
    }
    default:
        // Writes the lowest byte first, the reverse of GetPixel, so a value read from one bitmap
        // and set in another of the same depth is unchanged.
        for (int i = 0; i < bits / 8; ++i) row[x * (bits / 8) + i] = std::uint8_t(v >> (8 * i));
    }
}

void ConvertColour(std::uint32_t tint, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    // The weighted brightness is taken before any channel is overwritten: (100, 200, 50) gives
    // 153. Tint 0 means plain grey. Any other tint has red in its low byte and scales the grey, so
    // tint 0x0000FF with grey 200 gives (199, 0, 0).
    const unsigned grey = unsigned(0.3 * r + 0.59 * g + 0.11 * b);
    if (tint == 0) {
        r = g = b = std::uint8_t(grey);
        return;
    }
    r = std::uint8_t((tint & 0xFF) * grey / 256);
    g = std::uint8_t(((tint >> 8) & 0xFF) * grey / 256);
    b = std::uint8_t(((tint >> 16) & 0xFF) * grey / 256);
}

// The part of a convex polygon inside a rectangle (each side in turn cuts it).
std::vector<plat::POINT> ClipPolygon(std::vector<plat::POINT> poly, const plat::RECT& r) {
    struct Side {
        int axis;     // 0: x, 1: y
        double limit; // the side's coordinate
        bool below;   // the inside is below the limit
    };
    const Side sides[] = {{0, double(r.left), false},
                          {0, double(r.right), true},
                          {1, double(r.top), false},
                          {1, double(r.bottom), true}};
    // Each pass takes the polygon left by the previous one and keeps what lies within one side. A
    // corner inside is copied, and an edge that crosses the side adds the crossing point. This
    // holds for any order of corners round the polygon.
    for (const Side& side : sides) {
        std::vector<plat::POINT> out;
        auto value = [&](const plat::POINT& p) { return double(side.axis ? p.y : p.x); };
        auto inside = [&](const plat::POINT& p) {
            return side.below ? value(p) <= side.limit : value(p) >= side.limit;
        };
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const plat::POINT& a = poly[i];
            const plat::POINT& b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) {
                // The divisor can't be zero, as a and b lie on different sides of the limit. An
                // edge from x = -10 to 30 cut at 0 gives t = 0.25.
                const double t = (side.limit - value(a)) / (value(b) - value(a));
                const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
                // The cut coordinate is the limit itself, not the interpolated value, so rounding
                // can't leave the point outside the side.
                out.push_back({int(std::lround(side.axis ? x : side.limit)),
                               int(std::lround(side.axis ? side.limit : y))});
            }
        }
        poly = std::move(out);
        if (poly.empty()) break;
    }
    return poly;
}

// Progress of a long turn, reported to the main window.
class Progress {
public:
    explicit Progress(int rows) {
        // With 1000 rows or fewer window_ stays null, which turns Row and the destructor into
        // no-ops.
        if (rows <= 1000) return;
        window_ = GetMainWindow();
        if (!window_) return;
        // One report for each hundredth of the work: 2500 rows give a step of 25, and Row then
        // sends 0 to 99.
        step_ = std::max(1, int(rows * 0.01));
        const char* text = ItResId(14072, nullptr, Z5View04Instance());
        plat::SendMessage(window_, 0x609, 0x00640000, plat::LPARAM(text ? text : ""));
    }
    void Row(int row) {
        if (window_ && row % step_ == 0) plat::SendMessage(window_, 0x60B, plat::WPARAM(row / step_), 0);
    }
    ~Progress() {
        // Sent from the destructor so that the closing message follows on whichever way the turn
        // ends.
        if (window_) plat::SendMessage(window_, 0x60A, 0, 0);
    }

private:
    plat::HWND window_ = nullptr;
    int step_ = 1;
};

} // namespace

// ---- free functions ----

plat::TDib ColoredImage(std::uint32_t tint, const plat::TDib& source) {
    // Works on a copy, so the source keeps its colours. Images with a colour table change through
    // the table alone, which recolours their pixels without touching them.
    plat::TDib out = source;
    if (!out.IsOK()) return out;
    plat::BITMAPINFOHEADER& h = out.GetInfo()->bmiHeader;
    // The header of an uncompressed bitmap may give this size as zero; the copy states the real
    // one.
    h.biSizeImage = unsigned(out.BitsSize());
    plat::RGBQUAD* table = out.Colors();
    for (unsigned i = 0; i < out.NumColors(); ++i)
        ConvertColour(tint, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    const int bits = out.BitCount();
    if (bits == 24 || bits == 32) {
        auto* rows = static_cast<std::uint8_t*>(out.GetBits());
        const std::size_t stride = out.Stride();
        for (int r = 0; r < out.Height(); ++r)
            for (int x = 0; x < out.Width(); ++x) {
                std::uint8_t* p = rows + stride * r + std::size_t(x) * (bits / 8);
                // The bytes of a pixel lie in the order blue, green, red, hence the reversed
                // indexes. The fourth byte of a 32-bit pixel is left alone.
                ConvertColour(tint, p[2], p[1], p[0]);
            }
    }
    return out;
}

plat::TDib TurnDib(const plat::TDib& source, double angle, double scale) {
    plat::TDib out;
    // The test is written as a negation so that a scale that is not a number fails too. An empty
    // bitmap is the failure result, and callers check it with IsOK.
    if (!source.IsOK() || !(scale > 0.0)) return out;
    scale = std::min(scale, 1.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const int W = source.Width(), H = source.Height();
    // The frame that encloses the turned picture, at least one pixel each way. For 400 x 300 at 45
    // degrees both sides come to 494, or 247 at scale 0.5.
    const int newW = std::max(1, int(scale * (std::fabs(c) * W + std::fabs(s) * H)));
    const int newH = std::max(1, int(scale * (std::fabs(s) * W + std::fabs(c) * H)));
    const int bits = source.BitCount();
    const plat::BITMAPINFOHEADER& sh = source.GetInfo()->bmiHeader;
    plat::BITMAPINFOHEADER h = sh;
    h.biSize = sizeof h;
    h.biWidth = newW;
    // A negative height marks rows stored from the top down; keeping the sign keeps the row order
    // of the source.
    h.biHeight = sh.biHeight < 0 ? -newH : newH;
    h.biClrUsed = source.NumColors();
    // Rows are padded to whole groups of four bytes: 10 pixels of 24 bits need 30 bytes and take
    // 32.
    const std::size_t stride = ((std::size_t(newW) * bits + 31) / 32) * 4;
    h.biSizeImage = unsigned(stride * std::size_t(newH));
    if (!out.InfoFromHeader(h, kMaxTurnedBlock)) return plat::TDib();
    // Pixel values are copied without being interpreted, so the three 4-byte colour masks that
    // give them meaning must come along. In the source they lie just before the colour table.
    if (sh.biCompression == plat::TDib::BitFields)
        std::memcpy(out.Block() + out.MasksOffset(), source.Block() + source.ColorsOffset() - 12, 12);
    std::memcpy(out.Colors(), source.Colors(), source.NumColors() * sizeof(plat::RGBQUAD));

    // All bits set, which is white at 24 bits and the last index at 8. The case of 32 bits is
    // apart because a 32-bit value can't be shifted by 32.
    std::uint32_t background = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
    if (bits == 1) {
        const plat::RGBQUAD& first = source.Colors()[0];
        const bool firstBlack =
            source.NumColors() > 0 && first.rgbRed == 0 && first.rgbGreen == 0 && first.rgbBlue == 0;
        // With two colours the background is index 1 when the first entry is black, otherwise
        // index 0, so the corners of the frame don't come out black.
        background = firstBlack ? 1 : 0;
    } else if (bits == 4) {
        background = 15;
    }
    // Target pixel (i, r) takes the source pixel at the truncated image of
    // (i, r) turned back by the angle about the centres (and enlarged back
    // by the scale).
    const int cx = W / 2, cy = H / 2, ncx = newW / 2, ncy = newH / 2;
    const double back = 1.0 / scale;
    const auto* in = static_cast<const std::uint8_t*>(source.GetBits());
    auto* o = static_cast<std::uint8_t*>(out.GetBits());
    const std::size_t inStride = source.Stride();
    Progress progress(newH);
    // Going over the target pixels and looking up a source for each leaves no holes, which going
    // over the source would. At a quarter turn and scale 1, the target 10 right of its centre
    // reads the source row 10 further on from the source centre, in the centre column.
    for (int r = 0; r < newH; ++r) {
        std::uint8_t* row = o + stride * r;
        const double dy = (r - ncy) * back;
        for (int i = 0; i < newW; ++i) {
            const double dx = (i - ncx) * back;
            const double sx = c * dx - s * dy + cx, sy = s * dx + c * dy + cy;
            const long px = long(sx), py = long(sy);
            std::uint32_t v = background;
            // Truncation moves -0.5 to 0, so a target less than one pixel before the first column
            // or row still takes that edge. Targets further out keep the background.
            if (sx > -1 && sy > -1 && px >= 0 && py >= 0 && px < W && py < H)
                v = GetPixel(in + inStride * std::size_t(py), int(px), bits);
            SetPixel(row, i, bits, v);
        }
        progress.Row(r);
    }
    return out;
}

namespace {

// The scale (at most 1) of a picture of W x H pixels turned by angle so that
// its turned frame has about as many pixels as the box it is shown in has on
// the device, and no more than kMaxShownTurnedBytes of 32-bit pixels.
double TurnScale(int W, int H, double angle, plat::HDC dc, const plat::RECT& box) {
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    const double turnedW = c * W + s * H, turnedH = s * W + c * H;
    // Keeps the divisions below away from a zero or invalid size.
    if (!(turnedW >= 1.0) || !(turnedH >= 1.0)) return 1.0;
    plat::POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    // The box is in page units, so its corners are converted to device pixels first. An axis may
    // run the other way there, hence the absolute differences.
    plat::LPtoDP(dc, corners, 2);
    const double shownW = std::fabs(double(corners[1].x) - corners[0].x) + 1.0;
    const double shownH = std::fabs(double(corners[1].y) - corners[0].y) + 1.0;
    // The larger ratio wins, so neither direction is coarser than shown: a frame of 2000 x 1000
    // shown at 500 x 400 gives 0.4.
    double scale = std::max(shownW / turnedW, shownH / turnedH);
    // Both sides shrink alike, so the limit on the area enters as a square root. The limit is
    // 16777216 pixels of 4 bytes; a frame of 8192 x 8192 has four times that and is held to 0.5.
    scale = std::min(scale, std::sqrt(kMaxShownTurnedBytes / 4.0 / (turnedW * turnedH)));
    return std::min(scale, 1.0);
}

} // namespace

plat::TRect RasterFitRect(const plat::TRect& rect, int W, int H) {
    plat::TRect r = rect;
    const int w = rect.Width(), h = rect.Height();
    if (W <= 0 || H <= 0) return r;
    // The tighter direction sets the size and the top left corner stays put. A picture of 400 x
    // 200 in a rectangle of 100 x 100 keeps the width and gets height 50. The products are formed
    // as doubles, as they could overflow an int.
    if (double(w) / W < double(h) / H)
        r.bottom = r.top + int(double(w) * H / W);
    else
        r.right = r.left + int(double(h) * W / H);
    return r;
}

void RasterStretchBlt(const plat::TDib& dib, plat::HDC dc, const plat::TRect& rect) {
    CSRaster holder;
    // LoadDIB empties the bitmap it is given, so it gets a copy and the caller's dib stays whole.
    plat::TDib copy = dib;
    holder.LoadDIB(copy);
    plat::TRect target = RasterFitRect(rect, dib.Width(), dib.Height());
    target.right += 1;
    target.bottom += 1;
    holder.Paint(dc, &target);
}

// ---- CSRaster ----

int CSRaster::LiveCount() { return g_liveHolders; }

void CSRaster::Start() {
    // Each constructor must call this exactly once, to match the one decrement in the destructor.
    // The library is initialised before a buffer is asked of it.
    if (g_liveHolders++ == 0) img::Init();
    buffer_ = img::GetUniqueBuf();
    img::DefineImage(buffer_, 0);
}

CSRaster::CSRaster(const char* fileName) {
    Start();
    status_ = img::Load(buffer_, fileName);
    const int type = img::GetImageType(buffer_);
    // This check has the last word: a type outside 1 to 16 replaces whatever status the load gave.
    if (type < 1 || type > 16) status_ = kBadImageType;
}

CSRaster::CSRaster() { Start(); }

CSRaster::CSRaster(const CSRaster& other) {
    Start();
    // Takes the pixels as loaded when they were set aside, otherwise the buffer, which then still
    // holds them. The copy therefore doesn't inherit the turn or the grey of the other.
    plat::TDib image = other.loaded_ ? *other.loaded_ : other.Image();
    status_ = img::LoadData(buffer_, image.BlockSize(), image.Block());
}

CSRaster::~CSRaster() {
    // The buffer is dealt with before the count drops, since the library may be shut down on the
    // next line.
    img::DefineImage(buffer_, 1);
    if (--g_liveHolders == 0) img::DeInit();
}

bool CSRaster::Load(const char* fileName) {
    status_ = img::Load(buffer_, fileName);
    // The images set aside belong to the previous picture, and Draw would put them back into the
    // buffer. They go even when the load failed.
    loaded_.reset();
    rotated_.reset();
    turnAngle_ = 0.0;
    turnScale_ = 1.0;
    colourState_ = kOwnColours;
    return status_ == 0;
}

bool CSRaster::LoadDIB(plat::TDib& dib) {
    status_ = img::LoadData(buffer_, dib.BlockSize(), dib.Block());
    // The caller's bitmap is emptied whether or not the load succeeded.
    dib = plat::TDib();
    return status_ == 0;
}

plat::TSize CSRaster::GetSize() const {
    if (!IsValid()) return {0, 0};
    // Sizes of the buffer as it stands: after a turned Draw they are those of the turned frame,
    // not of the picture as loaded.
    return {img::SizeX(buffer_), img::SizeY(buffer_)};
}

void CSRaster::Paint(plat::HDC dc, const plat::RECT* rect) {
    if (!rect) return;
    // Saving and restoring the context keeps changes made to its state while painting from
    // reaching the caller.
    const int saved = plat::SaveDC(dc);
    img::PaintDC(dc, buffer_, *rect, 0, nullptr, img::kPaintDirect);
    plat::RestoreDC(dc, saved);
}

void CSRaster::ReadData(reader& in) {
    std::uint32_t n = 0;
    in >> n;
    std::vector<std::uint8_t> bytes;
    // Never more than the stream still holds.
    if (in.good() && n <= in.remaining()) {
        std::size_t got = 0;
        // The vector grows only as bytes arrive: a count of 2.5 MiB is read in pieces of 1, 1 and
        // 0.5 MiB. A short read ends the loop without counting its piece, so the size differs from
        // n and the status becomes kCorrupt.
        while (got < n && in.good()) {
            const std::size_t piece = std::min<std::size_t>(kReadPiece, n - got);
            bytes.resize(got + piece);
            if (in.readBytes(bytes.data() + got, piece) != piece) break;
            got += piece;
        }
        bytes.resize(got);
    } else if (in.good()) {
        // A count larger than the rest of the stream marks the stream itself as bad, so the
        // caller's later reads can tell.
        in.setState(iobuf::kBadFormat);
    }
    status_ =
        bytes.size() == n && in.good() ? img::LoadData(buffer_, bytes.size(), bytes.data()) : img::kCorrupt;
    // Sets the buffer up again as Start does, so no earlier picture remains after a failed read.
    if (status_ != 0) img::DefineImage(buffer_, 0);
    const int type = img::GetImageType(buffer_);
    if (type < 1 || type > 16) status_ = kBadImageType;
    loaded_.reset();
    rotated_.reset();
    turnAngle_ = 0.0;
    turnScale_ = 1.0;
    colourState_ = kOwnColours;
}

void CSRaster::WriteData(writer& out) const {
    // Stores the picture as loaded when that was set aside, so a turn or grey made for display
    // doesn't get into the file. The form is the one ReadData expects: a 32-bit byte count, then
    // the packed bitmap; an empty image is a count of 0 alone.
    plat::TDib image = loaded_ ? *loaded_ : Image();
    out << std::uint32_t(image.BlockSize());
    if (image.BlockSize()) out.writeBytes(image.Block(), image.BlockSize());
}

plat::TDib CSRaster::Image() const {
    // A new bitmap made from the buffer as it stands, with any turn or grey in it.
    plat::TDib dib;
    img::CreateDIB(buffer_, dib);
    return dib;
}

void CSRaster::SetImage(plat::TDib&& dib) {
    // Changes the buffer only. The angle, scale, colour state and images set aside are for the
    // caller to bring in line.
    img::LoadData(buffer_, dib.BlockSize(), dib.Block());
    dib = plat::TDib();
}

const plat::TDib& CSRaster::Loaded() {
    // The first call must come while the buffer still holds the picture as loaded, so Draw calls
    // this before it overwrites the buffer. The reference lasts until loaded_ is reset or
    // replaced.
    if (!loaded_) loaded_ = std::make_unique<plat::TDib>(Image());
    return *loaded_;
}

void CSRaster::FlipVertical() {
    if (!IsValid()) return;
    // Flips the picture as loaded, not a turned version of it. The result becomes the new
    // original, which is why the state is reset below and the next Draw turns it afresh.
    plat::TDib dib = loaded_ ? std::move(*loaded_) : Image();
    if (dib.IsOK()) {
        const std::size_t stride = dib.Stride();
        auto* rows = static_cast<std::uint8_t*>(dib.GetBits());
        const int h = dib.Height();
        // Swaps rows from the two ends inwards; with 5 rows, 0 and 4 then 1 and 3, and the middle
        // one stays.
        for (int i = 0; i < h / 2; ++i)
            std::swap_ranges(rows + stride * i, rows + stride * (i + 1), rows + stride * (h - 1 - i));
        SetImage(std::move(dib));
    }
    loaded_.reset();
    rotated_.reset();
    turnAngle_ = 0.0;
    turnScale_ = 1.0;
    colourState_ = kOwnColours;
}

void CSRaster::Draw(GDC& gdc, double angle, const std::uint32_t* forceColour, double width, double height) {
    if (!IsValid() || width < Math::LengthEps || height < Math::LengthEps || !GrDraw::Tool) return;
    const plat::HDC dc = gdc.GetHDC();

    // 1. The outline on the page.
    double px[4], py[4];
    // The corners go round the picture, so 0 and 2 are opposite; the midpoint further down relies
    // on that.
    const double cornerX[4] = {0, width, width, 0}, cornerY[4] = {height, height, 0, 0};
    for (int i = 0; i < 4; ++i) GrDraw::Tool->AnnXYtoLP(cornerX[i], cornerY[i], px[i], py[i]);
    // The coordinates are cast to int below, which is undefined for values that don't fit or
    // aren't numbers. The bound also leaves room for the sums and differences that follow.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(px[i]) || !std::isfinite(py[i]) || std::fabs(px[i]) > 1e8 ||
            std::fabs(py[i]) > 1e8)
            return;
    const plat::RECT box{int(*std::min_element(px, px + 4)), int(*std::min_element(py, py + 4)),
                         int(*std::max_element(px, px + 4)), int(*std::max_element(py, py + 4))};
    if (box.right - box.left < 5 || box.bottom - box.top < 5) return;
    // 2. Turning, at no finer a scale than the picture is shown.
    const double scale = Unturned(angle) ? 1.0
                         : loaded_       ? TurnScale(loaded_->Width(), loaded_->Height(), angle, dc, box)
                                   : TurnScale(img::SizeX(buffer_), img::SizeY(buffer_), angle, dc, box);
    // A turned image is made again when it is shown finer than it was made,
    // or at less than half its size.
    if (std::fabs(angle - turnAngle_) > kAngleStep || scale > turnScale_ || scale < 0.5 * turnScale_) {
        // An image made at scale 0.4 serves for scales from 0.2 to 0.4. When the picture is to
        // stand unturned, the original goes back into the buffer; without loaded_ the buffer
        // already holds it.
        if (Unturned(angle)) {
            if (loaded_) {
                SetImage(std::move(*loaded_));
                loaded_.reset();
            }
        } else if (plat::TDib turned = TurnDib(Loaded(), angle, scale); turned.IsOK()) {
            // Each turn starts from the original and not from the last turned image, so losses
            // don't add up as the angle changes.
            SetImage(std::move(turned));
        }
        // This image was made from the previous turn and no longer matches the angle.
        rotated_.reset();
        colourState_ = kOwnColours;
        // Recorded even when TurnDib gave nothing, so that a turn which can't be made isn't tried
        // again at every paint.
        turnAngle_ = angle;
        turnScale_ = scale;
    }
    // 3. Grey for monochrome output, images of more than two colours only.
    const bool twoColour = img::Colors(buffer_) <= 2;
    if (!twoColour) {
        const std::uint32_t wanted = SyVars::colorType == 0 ? kGrey : kOwnColours;
        if (wanted != colourState_) {
            if (wanted == kOwnColours) {
                // rotated_ exists only for a turned picture that was greyed, so it is the right
                // source when present. For an unturned one the colours are in loaded_, which is
                // then dropped because the buffer again holds the original.
                if (rotated_) {
                    SetImage(std::move(*rotated_));
                    rotated_.reset();
                } else if (loaded_) {
                    SetImage(std::move(*loaded_));
                    loaded_.reset();
                }
            } else if (Unturned(turnAngle_)) {
                // Loaded sets the coloured pixels aside before the buffer is overwritten with
                // grey.
                SetImage(ColoredImage(0, Loaded()));
            } else {
                // The turned image in colour is kept too, so going back to colour needs no second
                // turn.
                if (!rotated_) rotated_ = std::make_unique<plat::TDib>(Image());
                SetImage(ColoredImage(0, *rotated_));
            }
            colourState_ = wanted;
        }
    }
    const double midX = (px[0] + px[2]) / 2, midY = (py[0] + py[2]) / 2;
    plat::POINT outline[4];
    for (int i = 0; i < 4; ++i) {
        // Moves each corner one unit towards the middle: with sides at 10 and 110 the middle is 60
        // and the corners become 11 and 109.
        outline[i].x = int(px[i]) + (px[i] >= midX ? -1 : 1);
        outline[i].y = int(py[i]) + (py[i] >= midY ? -1 : 1);
    }
    // Clip regions are measured in device units, so the outline is converted before one is made of
    // it.
    plat::LPtoDP(dc, outline, 4);
    // 4. Clipping to the outline within the context's own clip. The outline
    // is first cut to the visible area (with a margin), so that a picture far
    // larger than the device makes a small region.
    std::vector<plat::POINT> shape(outline, outline + 4);
    plat::RECT visibleBox{};
    if (plat::GetClipBox(dc, &visibleBox) != plat::RGN_ERROR) {
        plat::POINT corners[2] = {{visibleBox.left, visibleBox.top}, {visibleBox.right, visibleBox.bottom}};
        plat::LPtoDP(dc, corners, 2);
        // The corners are sorted, as an axis may run either way after the conversion.
        const plat::RECT cut{
            std::min(corners[0].x, corners[1].x) - 2, std::min(corners[0].y, corners[1].y) - 2,
            std::max(corners[0].x, corners[1].x) + 2, std::max(corners[0].y, corners[1].y) + 2};
        shape = ClipPolygon(std::move(shape), cut);
    }
    // Fewer than three points enclose nothing. An empty region then stands in, and the picture
    // counts as not visible.
    plat::HRGN region = shape.size() >= 3
                            ? plat::CreatePolygonRgn(shape.data(), int(shape.size()), plat::WINDING)
                            : plat::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn fills a region that already exists and returns 1 only when the context has a clip
    // of its own. From here to the end there must be no early return, or the changed clip would
    // stay and the regions would not be deleted.
    plat::HRGN previous = plat::CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = plat::GetClipRgn(dc, previous) == 1;
    if (hadClip) plat::CombineRgn(region, region, previous, plat::RGN_AND);
    plat::RECT paint{};
    const bool visible = plat::SelectClipRgn(dc, region) != plat::NULLREGION &&
                         plat::GetRgnBox(region, &paint) != plat::NULLREGION;
    if (visible) {
        if (plat::HWND window = gdc.GetWindow()) {
            plat::RECT client{};
            plat::GetClientRect(window, &client);
            // May leave the right edge before the left when the two don't overlap; the size test
            // before painting catches that.
            paint = {std::max(paint.left, client.left), std::max(paint.top, client.top),
                     std::min(paint.right, client.right), std::min(paint.bottom, client.bottom)};
        }
        plat::POINT corners[2] = {{paint.left, paint.top}, {paint.right, paint.bottom}};
        // The painting calls below take page units again.
        plat::DPtoLP(dc, corners, 2);
        paint = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    // Matters in the two-colour branches only. Null and 0 alike mean no tint.
    const std::uint32_t colour = forceColour ? *forceColour : 0;
    if (visible && paint.right > paint.left && paint.bottom > paint.top) {
        if (!twoColour) {
            // 5. Many colours: straight onto the device.
            const int saved = gdc.SaveDC();
            // box places the whole picture, and paint limits the work to its visible part.
            img::PaintDC(dc, buffer_, box, 0, &paint, img::kPaintDirect);
            gdc.RestoreDC(saved);
        } else if (IsCurrentDCforPrinter()) {
            // 6. Two colours on a printer: white leaves the page as it is.
            plat::TDib dib = Image();
            if (colour && dib.NumColors() > 1) {
                // The bitmap is a copy made by Image, so changing its table leaves the stored
                // picture alone. The colour has red in its low byte.
                plat::RGBQUAD& entry = dib.Colors()[1];
                entry.rgbRed = std::uint8_t(colour);
                entry.rgbGreen = std::uint8_t(colour >> 8);
                entry.rgbBlue = std::uint8_t(colour >> 16);
            }
            const int mode = plat::SetStretchBltMode(dc, plat::WHITEONBLACK);
            gdc.StretchDIBits(box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0,
                              dib.Width(), dib.Height(), &dib, plat::DIB_RGB_COLORS, 0x008800C6);
            plat::SetStretchBltMode(dc, mode);
        } else {
            // 7. Two colours elsewhere, through a white memory bitmap.
            const int pw = paint.right - paint.left, ph = paint.bottom - paint.top;
            double m[4] = {0, 0, double(pw), double(ph)};
            // The picture's place relative to the visible part, which starts at 0 in the memory
            // bitmap: a box at 100 with paint at 150 starts at -50.
            double d[4] = {double(box.left - paint.left), double(box.top - paint.top),
                           double(box.right - paint.left), double(box.bottom - paint.top)};
            // Page units per image pixel. At zoom 4, k is 0.25, and a visible part 400 wide needs
            // a bitmap of only 100. At zoom 0.05, k is 2, so the picture is shrunk to no less than
            // a tenth in memory.
            const double zoom = (d[2] - d[0]) / std::max(1, img::SizeX(buffer_));
            double k = 1.0;
            if (zoom < 0.1)
                k = 0.1 / zoom;
            else if (zoom > 1)
                k = 1 / zoom;
            const bool scaled = k != 1.0;
            plat::RECT M{int(m[0] * k), int(m[1] * k), int(m[2] * k), int(m[3] * k)};
            plat::RECT D{int(d[0] * k), int(d[1] * k), int(d[2] * k), int(d[3] * k)};
            // Scaling down can truncate a narrow part to 0, and the bitmap needs at least one
            // pixel each way.
            M.right = std::max(M.right, 1);
            M.bottom = std::max(M.bottom, 1);
            plat::HDC mem = plat::CreateCompatibleDC(dc);
            plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(dc, M.right, M.bottom);
            plat::HGDIOBJ oldBitmap = plat::SelectObject(mem, bitmap);
            // Parts the picture doesn't cover stay white and so leave the page as it is when the
            // bitmap is put there.
            plat::PatBlt(mem, 0, 0, M.right, M.bottom, 0x00FF0062); // white
            const bool noClip = zoom > 1 || IsCurrentDCforPreview();
            img::PaintDC(mem, buffer_, D, 0, noClip ? nullptr : &M, img::kPaintMemory);
            auto put = [&](std::uint32_t rop) {
                // A bitmap made at another scale is stretched back to the size of the visible
                // part. BLACKONWHITE favours black where pixels are merged, so thin lines survive
                // shrinking.
                if (scaled) {
                    const int mode = plat::SetStretchBltMode(dc, plat::BLACKONWHITE);
                    plat::StretchBlt(dc, paint.left, paint.top, pw, ph, mem, 0, 0, M.right, M.bottom, rop);
                    plat::SetStretchBltMode(dc, mode);
                } else {
                    plat::BitBlt(dc, paint.left, paint.top, pw, ph, mem, 0, 0, rop);
                }
            };
            put(0x008800C6);
            // The tint needs a second pass: the memory bitmap is mixed with the complement of the
            // colour and put on the page again. For colour 0x0000FF the brush is 0xFFFF00.
            if (colour) {
                plat::HDC tintDC = plat::CreateCompatibleDC(dc);
                plat::HBITMAP tint = plat::CreateCompatibleBitmap(dc, 31, 31);
                plat::HGDIOBJ oldTint = plat::SelectObject(tintDC, tint);
                plat::HBRUSH brush = plat::CreateSolidBrush(~colour & 0xFFFFFF);
                plat::RECT all{0, 0, 31, 31};
                plat::FillRect(tintDC, all, brush);
                plat::DeleteObject(brush);
                plat::StretchBlt(mem, 0, 0, M.right, M.bottom, tintDC, 0, 0, 31, 31, 0x00EE0086);
                put(0x00BB0226);
                plat::SelectObject(tintDC, oldTint);
                plat::DeleteObject(tint);
                plat::DeleteDC(tintDC);
            }
            // A bitmap can't be deleted while it is selected into a context, so the old one goes
            // back first.
            plat::SelectObject(mem, oldBitmap);
            plat::DeleteObject(bitmap);
            plat::DeleteDC(mem);
        }
    }
    // 8. The previous clip back.
    plat::SelectClipRgn(dc, hadClip ? previous : nullptr);
    plat::DeleteObject(region);
    plat::DeleteObject(previous);
}
