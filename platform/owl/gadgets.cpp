/*
 * Runs gadgets, items without a window of their own, inside a host window, and draws the borders,
 * brushes and pictures they use. The host keeps them in an ordered list, tiles them along one
 * direction, paints those that meet the update area and passes mouse messages to the one that
 * holds the capture or lies under the pointer. A pressed button sends WM_COMMAND to the host's
 * command target, and a timer regularly asks the host for each button's enabled and checked state.
 * The status bar is such a host with a message gadget and a hint that covers the gadgets while it
 * is set.
 */
#include "platform/owl/gadgets.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>

#include "platform/owl/docking.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/sysparams.h"

namespace plat {

// ---- Borders, brushes, bitmaps ----------------------------------------------------

void FillRectColour(HDC dc, const TRect& r, COLORREF colour) {
    if (r.IsEmpty()) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

// Thickness per side in pixels; the two-line styles take 2, as Paint draws an outer and an inner
// ring for them.
int TUIBorder::Width(TStyle style) {
    switch (style) {
    case Plain: return 1;
    case Raised:
    case Recessed:
    case Embossed: return 2;
    default: return 0;
    }
}

void TUIBorder::Paint(HDC dc) const {
    const TRect& r = frame_;
    // Bottom and right are filled after top and left, so their colour wins in the top-right and
    // bottom-left corners.
    auto edge = [dc](const TRect& box, COLORREF topLeft, COLORREF bottomRight) {
        FillRectColour(dc, {box.left, box.top, box.right, box.top + 1}, topLeft);
        FillRectColour(dc, {box.left, box.top, box.left + 1, box.bottom}, topLeft);
        FillRectColour(dc, {box.left, box.bottom - 1, box.right, box.bottom}, bottomRight);
        FillRectColour(dc, {box.right - 1, box.top, box.right, box.bottom}, bottomRight);
    };
    // The second ring lies one pixel further in: a frame of (0, 0, 10, 10) gives (1, 1, 9, 9).
    TRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW), face = GetSysColor(COLOR_3DLIGHT);
    switch (style_) {
    case Plain: edge(r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)); break;
    case Raised:
        edge(r, face, dark);
        edge(inner, light, shadow);
        break;
    case Recessed:
        edge(r, shadow, light);
        edge(inner, dark, face);
        break;
    case Embossed:
        edge(r, light, shadow);
        edge(inner, shadow, light);
        break;
    default: break;
    }
}

const uint8_t THatch8x8Brush::Hatch11F1[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

THatch8x8Brush::THatch8x8Brush(const uint8_t rows[8], COLORREF set, COLORREF clear)
    : brush_(CreatePatternBrush8x8(rows, set, clear)) {}

THatch8x8Brush::~THatch8x8Brush() { DeleteObject(brush_); }

// Loads the picture and recolours the pixels that have the given face colour to the system's
// button face, so that the picture's background blends with the button. If loading fails, bitmap_
// is null and Draw does nothing.
TBtnBitmap::TBtnBitmap(HINSTANCE module, ResId id, COLORREF face) {
    bitmap_ = LoadBitmap(module, id);
    SIZE size{0, 0};
    if (!bitmap_ || !GetBitmapSize(bitmap_, &size)) return;
    size_ = size;
    cairo_surface_t* s = GetBitmapSurface(bitmap_);
    if (!s) return;
    // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // cached drawing and the changed pixels may disagree.
    cairo_surface_flush(s);
    // A COLORREF keeps red in its low byte, the surface's pixels keep it in bits 16 to 23, so the
    // channels are put together anew. RGB(255, 128, 0) becomes 0xFF8000. The comparison below
    // ignores the top byte, while the replacement is written fully opaque.
    const uint32_t from = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    const COLORREF f = GetSysColor(COLOR_BTNFACE);
    const uint32_t to = 0xFF000000u | GetRValue(f) << 16 | GetGValue(f) << 8 | GetBValue(f);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < size.cy; ++y) {
        // Rows are stride bytes apart, which may be more than four times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < size.cx; ++x)
            if ((row[x] & 0xFFFFFFu) == from) row[x] = to;
    }
    cairo_surface_mark_dirty(s);
}

TBtnBitmap::~TBtnBitmap() {
    if (bitmap_) DeleteObject(bitmap_);
}

void TBtnBitmap::Draw(HDC dc, int x, int y, bool disabled) const {
    if (!bitmap_) return;
    HDC memory = CreateCompatibleDC(dc);
    SetMapMode(memory, GetMapMode(dc));
    HGDIOBJ old = SelectObject(memory, bitmap_);
    if (!disabled) {
        BitBlt(dc, x, y, size_.cx, size_.cy, memory, 0, 0, SRCCOPY);
    } else {
        // Dark pixels in the shadow colour, the rest left as the face.
        cairo_surface_t* s = GetBitmapSurface(bitmap_);
        const unsigned char* data = s ? cairo_image_surface_get_data(s) : nullptr;
        const int stride = s ? cairo_image_surface_get_stride(s) : 0;
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        for (int j = 0; data && j < size_.cy; ++j)
            for (int i = 0; i < size_.cx; ++i) {
                uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(j) * size_t(stride))[i];
                int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                // The limit is an average channel of 128: (127, 128, 128) sums to 383 and is
                // drawn, (128, 128, 128) sums to 384 and is left out.
                if (sum < 3 * 128) SetPixel(dc, x + i, y + j, shadow);
            }
    }
    // The bitmap must leave the memory context before that is deleted, and before the bitmap
    // itself can be.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// ---- Gadgets ------------------------------------------------------------------------

namespace {
TGadget::TBorders BordersOf(TGadget::TBorderStyle style) {
    int w = TUIBorder::Width(style == TGadget::Raised     ? TUIBorder::Raised
                             : style == TGadget::Recessed ? TUIBorder::Recessed
                             : style == TGadget::Plain    ? TUIBorder::Plain
                             : style == TGadget::Embossed ? TUIBorder::Embossed
                                                          : TUIBorder::None);
    // Raised and recessed gadgets have a thin one-line border.
    if (style == TGadget::Raised || style == TGadget::Recessed) w = 1;
    return {w, w, w, w};
}
} // namespace

TGadget::TGadget(int id, TBorderStyle style) : Id(id), BorderStyle(style), Borders(BordersOf(style)) {}

// Takes the gadget out of its window's list, so the window keeps no pointer to it. The window's
// own destructor clears Window first, which skips this step.
TGadget::~TGadget() {
    if (Window) Window->Remove(*this);
}

// The style decides the border widths and these count in the desired size, so the window has to
// lay out again.
void TGadget::SetBorderStyle(TBorderStyle style) {
    BorderStyle = style;
    Borders = BordersOf(style);
    if (Window) Window->LayoutSession();
}

void TGadget::SetEnabled(bool enabled) {
    // CommandEnable comes through here on each timer tick; leaving early avoids a repaint when
    // nothing changed.
    if (Enabled == enabled) return;
    Enabled = enabled;
    Invalidate();
}

void TGadget::SetVisible(bool visible) {
    Visible = visible;
    if (Window) Window->LayoutSession();
}

// Borders and margins alone; derived gadgets call this first and add the size of their contents.
void TGadget::GetDesiredSize(TSize& size) {
    size.cx = Borders.Left + Borders.Right + Margins.Left + Margins.Right;
    size.cy = Borders.Top + Borders.Bottom + Margins.Top + Margins.Bottom;
}

void TGadget::SetBounds(const TRect& bounds) {
    if (bounds.left == Bounds.left && bounds.top == Bounds.top && bounds.right == Bounds.right &&
        bounds.bottom == Bounds.bottom)
        return;
    // Invalidated twice on purpose: once with the old bounds to clear the place it leaves, once
    // with the new ones to draw it there.
    Invalidate();
    Bounds = bounds;
    Invalidate();
}

// The bounds less borders and margins. With borders of 1 and margins of 2, bounds of (10, 2, 40,
// 28) give (13, 5, 37, 25).
void TGadget::GetInnerRect(TRect& rect) {
    rect = TRect(Bounds.left + Borders.Left + Margins.Left, Bounds.top + Borders.Top + Margins.Top,
                 Bounds.right - Borders.Right - Margins.Right, Bounds.bottom - Borders.Bottom - Margins.Bottom);
}

void TGadget::PaintBorder(TDC& dc) {
    if (BorderStyle == None) return;
    const TRect& r = Bounds;
    COLORREF topLeft = 0, bottomRight = 0;
    switch (BorderStyle) {
    case Plain: topLeft = bottomRight = GetSysColor(COLOR_WINDOWFRAME); break;
    case Raised:
        topLeft = GetSysColor(COLOR_BTNHIGHLIGHT);
        bottomRight = GetSysColor(COLOR_BTNSHADOW);
        break;
    case Recessed:
        topLeft = GetSysColor(COLOR_BTNSHADOW);
        bottomRight = GetSysColor(COLOR_BTNHIGHLIGHT);
        break;
    // Embossed is the two-line border and is left to TUIBorder; the styles above share the
    // one-line drawing below, which matches the width BordersOf gives them.
    default: TUIBorder(r, TUIBorder::Embossed).Paint(dc); return;
    }
    FillRectColour(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
    FillRectColour(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
    FillRectColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillRectColour(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::LButtonDown(unsigned, const TPoint&) {}
void TGadget::LButtonUp(unsigned, const TPoint&) {}
void TGadget::MouseMove(unsigned, const TPoint&) {}
void TGadget::MouseEnter(unsigned, const TPoint&) {}
void TGadget::MouseLeave(unsigned, const TPoint&) {}

void TGadget::Invalidate(bool erase) {
    // Before the window exists or the gadget has been placed there is nothing on the screen to
    // repaint.
    if (Window && Window->GetHandle() && !Bounds.IsEmpty()) InvalidateRect(Window->GetHandle(), &Bounds, erase);
}

bool TGadget::PtIn(const TPoint& p) const {
    // Right and bottom edges are outside, so a point on the line where two gadgets touch belongs
    // to one of them only.
    return p.x >= Bounds.left && p.x < Bounds.right && p.y >= Bounds.top && p.y < Bounds.bottom;
}

// A size of zero or less falls back to 6.
TSeparatorGadget::TSeparatorGadget(int size) : TGadget(0, None), size_(size > 0 ? size : 6) {}

// Equally large both ways, so the gap is the same in a horizontal and a vertical window.
void TSeparatorGadget::GetDesiredSize(TSize& size) { size = TSize(size_, size_); }

TTextGadget::TTextGadget(int id, TBorderStyle style, TAlign align, unsigned numChars, const char* text)
    : TGadget(id, style), Text(text ? text : ""), Align(align), NumChars(numChars) {
    Margins.Left = Margins.Right = 2;
}

HFONT TTextGadget::GetFont() const {
    return Window ? HFONT(Window->GetFont()) : HFONT(GetStockObject(DEFAULT_GUI_FONT));
}

// Repaints without a new layout, because the gadget's width depends on NumChars and not on the
// text.
void TTextGadget::SetText(const char* text) {
    std::string t = text ? text : "";
    if (t == Text) return;
    Text = t;
    Invalidate();
}

void TTextGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    // Measured on a screen context, since the size may be asked for before the window exists.
    HDC dc = GetDesktopWindowDC();
    HGDIOBJ old = SelectObject(dc, GetFont());
    TEXTMETRIC tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Room for NumChars characters of average width: 10 characters at an average of 6 pixels add
    // 60, whatever the text is.
    size.cx += int(NumChars) * tm.tmAveCharWidth;
    size.cy += tm.tmHeight + 2;
}

void TTextGadget::Paint(TDC& dc) {
    PaintBorder(dc);
    TRect inner;
    GetInnerRect(inner);
    HGDIOBJ old = SelectObject(dc, GetFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    unsigned format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                      (Align == Center ? DT_CENTER : Align == Right ? DT_RIGHT : DT_LEFT);
    DrawTextA(dc, Text.c_str(), int(Text.size()), &inner, format);
    SelectObject(dc, old);
}

TButtonGadget::TButtonGadget(ResId bitmapId, int id, TType type, bool enabled, TState state, bool)
    : TGadget(id, Raised), BitmapId(bitmapId), Type(type), State(state) {
    Enabled = enabled;
    Margins = {2, 2, 2, 2};
}

TButtonGadget::~TButtonGadget() { delete Bitmap; }

// Changes the look only; the command is sent by Activate.
void TButtonGadget::SetButtonState(TState state) {
    if (State == state) return;
    State = state;
    Invalidate();
}

void TButtonGadget::Inserted() {
    // The picture waits for insertion because the window supplies the module it is loaded from. A
    // button that moves to another window keeps the picture it has.
    if (!Bitmap && Window) Bitmap = new TBtnBitmap(Window->GetModule() ? Window->GetModule()->GetInstance() : nullptr, BitmapId);
}

void TButtonGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    // Without a picture the button reserves 16 by 15, which with borders of 1 and margins of 2
    // makes 22 by 21.
    TSize picture = Bitmap && Bitmap->Handle() ? Bitmap->Size() : TSize(16, 15);
    size.cx += picture.cx;
    size.cy += picture.cy;
}

void TButtonGadget::Paint(TDC& dc) {
    bool down = Pressed || State == Down;
    FillRectColour(dc, Bounds, GetSysColor(COLOR_BTNFACE));
    // The pattern marks a checked button at rest; while the mouse holds it, the plain face shows.
    if (down && !Pressed && State == Down) {
        // A checked button: a light pattern behind the picture.
        THatch8x8Brush pattern(THatch8x8Brush::Hatch11F1, GetSysColor(COLOR_BTNHIGHLIGHT),
                               GetSysColor(COLOR_BTNFACE));
        HGDIOBJ old = SelectObject(dc, HBRUSH(pattern));
        PatBlt(dc, Bounds.left + 1, Bounds.top + 1, Bounds.Width() - 2, Bounds.Height() - 2, PATCOPY);
        // The brush has to be deselected before pattern goes out of scope and deletes it.
        SelectObject(dc, old);
    }
    // BorderStyle is swapped directly for the drawing. SetBorderStyle would recompute the widths
    // and start a layout from within painting.
    TGadget::TBorderStyle saved = BorderStyle;
    BorderStyle = down ? Recessed : Raised;
    PaintBorder(dc);
    BorderStyle = saved;
    TRect inner;
    GetInnerRect(inner);
    // The picture moves one pixel right and down while the button is down, which together with the
    // sunken border makes it look pressed.
    if (Bitmap) Bitmap->Draw(dc, inner.left + (down ? 1 : 0), inner.top + (down ? 1 : 0), !Enabled);
}

void TButtonGadget::LButtonDown(unsigned, const TPoint&) {
    if (!Enabled || !Window) return;
    Pressed = true;
    // With the capture, the release reaches this button even if the pointer has left it by then.
    Window->GadgetSetCapture(this);
    Invalidate();
}

void TButtonGadget::LButtonUp(unsigned, const TPoint& point) {
    // A release that did not begin with a press on this button is ignored.
    if (!Pressed) return;
    Pressed = false;
    if (Window) Window->GadgetReleaseCapture(this);
    Invalidate();
    // Releasing outside the button cancels the press. Activate comes last, so the command's
    // receiver finds the button released and the capture given up.
    if (Enabled && PtIn(point)) Activate();
}

// The state changes before the command goes out, so the receiver already sees the new one.
// NonExclusive toggles, Exclusive goes down and stays down on further clicks, and Command keeps
// its state.
void TButtonGadget::Activate() {
    if (Type == NonExclusive) SetButtonState(State == Down ? Up : Down);
    if (Type == Exclusive) SetButtonState(Down);
    if (Window) Window->SendCommand(unsigned(Id));
}

void TButtonGadget::MouseEnter(unsigned, const TPoint&) {
    if (Window) Window->SetHintCommand(Id);
}

void TButtonGadget::MouseLeave(unsigned, const TPoint&) {
    if (Window) Window->SetHintCommand(-1);
}

void TButtonGadget::CommandEnable() {
    if (!Window) return;
    // The query starts from the present values, so an answer that sets just one of them leaves the
    // other as it was. If it returns false, the button is not touched.
    bool enabled = Enabled, checked = State == Down;
    if (!Window->QueryCommand(unsigned(Id), enabled, checked)) return;
    SetEnabled(enabled);
    if (Type != Command) SetButtonState(checked ? Down : Up);
}

TControlGadget::TControlGadget(TWindow& control, TBorderStyle style) : TGadget(int(control.GetId()), style), Control(&control) {}

void TControlGadget::GetDesiredSize(TSize& size) {
    TGadget::GetDesiredSize(size);
    // A control with a window is measured as it stands, one without by the size in its attributes.
    TRect r = Control->GetHandle() ? Control->GetWindowRect() : TRect(0, 0, Control->Attr.W, Control->Attr.H);
    size.cx += r.Width();
    size.cy += r.Height();
}

void TControlGadget::SetBounds(const TRect& bounds) {
    // The base returns early on unchanged bounds, but the control is still put in its place below,
    // so one that was moved by other code comes back at the next layout.
    TGadget::SetBounds(bounds);
    TRect inner;
    GetInnerRect(inner);
    if (Control->GetHandle())
        Control->SetWindowPos(nullptr, inner.left, inner.top, inner.Width(), inner.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
}

// An existing control window is moved under the host; a missing one is made at once if the host
// has a window, and otherwise waits for Created.
void TControlGadget::Inserted() {
    if (!Window) return;
    Control->SetParent(Window);
    if (Control->GetHandle())
        plat::SetParent(Control->GetHandle(), Window->GetHandle());
    else if (Window->GetHandle())
        Control->Create();
}

void TControlGadget::Created() {
    // Insert calls Inserted and then Created on a live window, so the control may already exist
    // here.
    if (!Control->GetHandle()) Control->Create();
}

// ---- Gadget windows -----------------------------------------------------------------

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), direction_(direction),
      font_(font ? font : new TFont("MS Sans Serif", -11)), commandTarget_(parent) {
    // WS_CLIPCHILDREN keeps the host's painting off the windows of control gadgets.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    Margins = {2, 2, 2, 2};
    // The window is made by whoever places it, not by its parent's set-up.
    DisableAutoCreate();
}

void TGadgetWindow::GetWindowClass(WNDCLASS& wc) {
    TWindow::GetWindowClass(wc);
    // A new size moves and stretches gadgets, so the whole window is redrawn instead of just the
    // strip that was uncovered.
    wc.style |= CS_HREDRAW | CS_VREDRAW;
}

// Deletes the gadgets still in the list and the font, whether that was passed in or made by the
// constructor. Gadgets given to Insert must therefore come from new.
TGadgetWindow::~TGadgetWindow() {
    if (GetHandle()) KillTimer(GetHandle(), kCommandTimer);
    for (TGadget* g : std::vector<TGadget*>(gadgets_)) {
        // With Window cleared, the gadget's destructor does not call back into Remove on a window
        // that is being destroyed.
        g->Window = nullptr;
        delete g;
    }
    gadgets_.clear();
    delete font_;
}

// Takes over the gadget. Without a sibling it goes to the start or the end; with one, beside it: C
// placed After A in [A, B] gives [A, C, B]. A sibling that is not in the list puts the gadget at
// the end for either placement.
void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
    auto at = sibling ? std::find(gadgets_.begin(), gadgets_.end(), sibling)
                      : (placement == After ? gadgets_.end() : gadgets_.begin());
    if (sibling && at != gadgets_.end() && placement == After) ++at;
    gadgets_.insert(at, &gadget);
    gadget.Window = this;
    gadget.Inserted();
    // Without a window these steps wait for SetupWindow, which does them for the whole list.
    if (GetHandle()) {
        gadget.Created();
        LayoutSession();
        UpdateTooltips();
    }
}

// Hands the gadget back to the caller, who owns it from then on; null if it was not in this
// window.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
    auto it = std::find(gadgets_.begin(), gadgets_.end(), &gadget);
    if (it == gadgets_.end()) return nullptr;
    // Must come while Window is still set, as Invalidate does nothing without it.
    gadget.Invalidate();
    gadgets_.erase(it);
    gadget.Removed();
    gadget.Window = nullptr;
    // The mouse pointers are cleared too, or the next mouse message would go to a gadget that may
    // be deleted.
    if (capture_ == &gadget) capture_ = nullptr;
    if (under_ == &gadget) under_ = nullptr;
    if (GetHandle()) LayoutSession();
    return &gadget;
}

// The first match in list order; ids may repeat.
TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (TGadget* g : gadgets_)
        if (g->GetId() == id) return g;
    return nullptr;
}

TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
    for (TGadget* g : gadgets_)
        if (g->IsVisible() && g->PtIn(point)) return g;
    return nullptr;
}

void TGadgetWindow::SetDirection(TTileDirection direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    if (GetHandle()) LayoutSession();
}

// Sums the visible gadgets along the direction and takes the largest across it. Two gadgets of 22
// by 21 side by side, with Spacing 4 and margins of 2, need 22 + 22 + 4 + 4 = 52 by 21 + 4 = 25.
// With no visible gadget the margins remain.
void TGadgetWindow::GetDesiredSize(TSize& size) {
    int along = 0, across = 0, count = 0;
    for (TGadget* g : gadgets_) {
        if (!g->IsVisible()) continue;
        TSize s;
        g->GetDesiredSize(s);
        along += direction_ == Horizontal ? s.cx : s.cy;
        across = std::max(across, direction_ == Horizontal ? s.cy : s.cx);
        ++count;
    }
    along += std::max(count - 1, 0) * Spacing;
    if (direction_ == Horizontal)
        size = TSize(along + Margins.Left + Margins.Right, across + Margins.Top + Margins.Bottom);
    else
        size = TSize(across + Margins.Left + Margins.Right, along + Margins.Top + Margins.Bottom);
}

// Works in three steps: fit the window to its contents where shrink wrapping asks for it, measure
// the gadgets, then place them one after another.
void TGadgetWindow::LayoutSession() {
    if (GetHandle() && (ShrinkWrapWidth || ShrinkWrapHeight)) {
        TSize want;
        GetDesiredSize(want);
        TRect r = GetClientRect();
        int w = ShrinkWrapWidth ? want.cx : r.Width(), h = ShrinkWrapHeight ? want.cy : r.Height();
        // Resizing can bring a WM_SIZE that runs this method again; by then the size matches,
        // which ends the recursion.
        if (w != r.Width() || h != r.Height())
            SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TRect client = GetHandle() ? GetClientRect() : TRect(0, 0, Attr.W, Attr.H);
    bool horizontal = direction_ == Horizontal;
    int length = horizontal ? client.Width() - Margins.Left - Margins.Right
                            : client.Height() - Margins.Top - Margins.Bottom;
    int across = horizontal ? client.Height() - Margins.Top - Margins.Bottom
                            : client.Width() - Margins.Left - Margins.Right;
    std::vector<TSize> sizes;
    int used = 0, wide = 0, count = 0;
    for (TGadget* g : gadgets_) {
        TSize s(0, 0);
        if (g->IsVisible()) {
            g->GetDesiredSize(s);
            used += horizontal ? s.cx : s.cy;
            if (g->WideAsPossible) ++wide;
            ++count;
        }
        // Hidden gadgets add an empty size, so that sizes and gadgets_ share their indexes.
        sizes.push_back(s);
    }
    used += std::max(count - 1, 0) * Spacing;
    // What the gadgets leave over is split among the wide ones: a length of 200 with 140 used and
    // two wide gadgets gives each 30 more. The remainder of the division stays free at the end. If
    // the gadgets need more than there is, spare is 0 and they run past the edge.
    int spare = std::max(length - used, 0);
    int pos = horizontal ? Margins.Left : Margins.Top;
    for (size_t i = 0; i < gadgets_.size(); ++i) {
        TGadget* g = gadgets_[i];
        if (!g->IsVisible()) {
            // Empty bounds keep a hidden gadget from being hit or invalidated, and skipping the
            // rest closes its gap.
            g->SetBounds(TRect(0, 0, 0, 0));
            continue;
        }
        int extent = horizontal ? sizes[i].cx : sizes[i].cy;
        if (g->WideAsPossible && wide > 0) extent += spare / wide;
        if (horizontal)
            g->SetBounds(TRect(pos, Margins.Top, pos + extent, Margins.Top + std::max(across, int(sizes[i].cy))));
        else
            g->SetBounds(TRect(Margins.Left, pos, Margins.Left + std::max(across, int(sizes[i].cx)), pos + extent));
        pos += extent + Spacing;
    }
    // The tooltip's areas have to follow the new bounds.
    UpdateTooltips();
}

void TGadgetWindow::SendCommand(unsigned id) {
    // Falls back to the parent window while the command target is missing or has no window.
    HWND target = commandTarget_ && commandTarget_->GetHandle() ? commandTarget_->GetHandle()
                                                                 : plat::GetParent(GetHandle());
    if (target) plat::SendMessage(target, WM_COMMAND, id, 0);
}

void TGadgetWindow::SetHintCommand(int id) {
    // The status bar of the decorated frame the window belongs to.
    auto* frame = dynamic_cast<TDecoratedFrame*>(commandTarget_);
    TStatusBar* status = frame ? frame->GetStatusBar() : nullptr;
    // Hints need a decorated frame as command target and a status bar in it; a status bar does not
    // show hints for its own gadgets.
    if (!status || status == this) return;
    // A negative id clears the hint. The temporary string lives until the call returns, and
    // SetHintText keeps a copy.
    status->SetHintText(id >= 0 ? GetHintText(unsigned(id), false).c_str() : nullptr);
}

// The command id doubles as the id of the string resource. Hints pass false and tooltips true;
// both get the same text here.
std::string TGadgetWindow::GetHintText(unsigned id, bool) {
    char text[256] = {};
    LoadString(Module ? Module->GetInstance() : nullptr, id, text, int(sizeof text));
    return text;
}

// False means no answer, so buttons in a plain gadget window keep the state they were given.
bool TGadgetWindow::QueryCommand(unsigned, bool&, bool&) { return false; }

void TGadgetWindow::UpdateCommands() {
    for (TGadget* g : gadgets_) g->CommandEnable();
}

void TGadgetWindow::GadgetSetCapture(TGadget* gadget) {
    capture_ = gadget;
    if (GetHandle()) SetCapture(GetHandle());
}

void TGadgetWindow::GadgetReleaseCapture(TGadget* gadget) {
    if (capture_ != gadget) return;
    // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows finds no gadget to
    // cancel.
    capture_ = nullptr;
    if (GetCapture() == GetHandle()) ReleaseCapture();
}

void TGadgetWindow::PaintGadgets(TDC& dc, bool, TRect& rect) {
    for (TGadget* g : gadgets_) {
        if (!g->IsVisible()) continue;
        const TRect& b = g->GetBounds();
        // Gadgets that merely touch the update area are skipped as well, since right and bottom
        // edges are exclusive.
        if (b.right <= rect.left || b.left >= rect.right || b.bottom <= rect.top || b.top >= rect.bottom) continue;
        g->Paint(dc);
    }
}

void TGadgetWindow::Paint(TDC& dc, bool erase, TRect& rect) { PaintGadgets(dc, erase, rect); }

void TGadgetWindow::SetupWindow() {
    TWindow::SetupWindow();
    SetBkgndColor(GetSysColor(COLOR_BTNFACE));
    // The font is set before the first layout, in which text gadgets measure themselves with the
    // window's font.
    plat::SendMessage(GetHandle(), WM_SETFONT, WPARAM(HFONT(*font_)), 0);
    if (tooltipsEnabled_ && !tooltip_) {
        tooltip_ = new TTooltip(this);
        tooltip_->Create();
    }
    // Controls get their windows before the layout that places them.
    for (TGadget* g : gadgets_) g->Created();
    LayoutSession();
    // Four times a second the timer runs UpdateCommands, so buttons follow the program's state
    // without being told.
    SetTimer(GetHandle(), kCommandTimer, 250, nullptr);
}

void TGadgetWindow::UpdateTooltips() {
    if (!tooltip_ || !tooltip_->GetHandle()) return;
    for (TGadget* g : gadgets_) {
        // Only buttons get a tooltip area, under their gadget id. The text is not stored but asked
        // for through WM_NOTIFY when it is needed.
        if (!dynamic_cast<TButtonGadget*>(g)) continue;
        TOOLINFO info;
        info.hwnd = GetHandle();
        info.uId = uintptr_t(g->GetId());
        info.rect = g->GetBounds();
        info.lpszText = LPSTR_TEXTCALLBACK;
        if (tooltip_->GetToolInfo(info))
            tooltip_->NewToolRect(info);
        else
            tooltip_->AddTool(info);
    }
}

void TGadgetWindow::MouseMoved(unsigned keys, const TPoint& point) {
    // While a gadget holds the capture it gets the moves alone, and enter and leave wait until it
    // lets go.
    if (capture_) {
        capture_->MouseMove(keys, point);
        return;
    }
    TGadget* now = GadgetFromPoint(point);
    if (now != under_) {
        // Leave goes before enter: leaving a button clears the hint and entering one sets it, so
        // the reverse order would wipe the new hint.
        if (under_) under_->MouseLeave(keys, point);
        under_ = now;
        if (under_) under_->MouseEnter(keys, point);
    }
    if (under_) under_->MouseMove(keys, point);
}

LRESULT TGadgetWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip has no mouse input of its own here, so it is shown the messages before the
    // gadgets act on them.
    if (tooltip_ && tooltip_->GetHandle() && message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        MSG msg;
        msg.hwnd = GetHandle();
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        tooltip_->RelayEvent(msg);
    }
    TPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_SIZE: LayoutSession(); return 0;
    case WM_TIMER:
        if (wParam == kCommandTimer) {
            UpdateCommands();
            return 0;
        }
        break;
    case WM_MOUSEMOVE: MouseMoved(unsigned(wParam), point); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A double click counts as a press, so quick clicks on a button are not lost. A press off
        // the gadgets goes on to the base class.
        if (TGadget* g = capture_ ? capture_ : GadgetFromPoint(point)) {
            g->LButtonDown(unsigned(wParam), point);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (TGadget* g = capture_ ? capture_ : GadgetFromPoint(point)) {
            g->LButtonUp(unsigned(wParam), point);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // The lParam names the window that gains the capture; if that is this one, nothing was
        // lost.
        if (capture_ && reinterpret_cast<HWND>(lParam) != GetHandle()) {
            // A release at (-1, -1) lies outside the button's bounds, so it comes up without
            // sending its command.
            if (auto* b = dynamic_cast<TButtonGadget*>(capture_)) b->LButtonUp(0, TPoint(-1, -1));
            capture_ = nullptr;
        }
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXT) {
            auto* text = reinterpret_cast<TTooltipText*>(lParam);
            // idFrom is the gadget id that UpdateTooltips registered.
            text->CopyText(GetHintText(unsigned(header->idFrom), true).c_str());
            return 0;
        }
        break;
    }
    case WM_DESTROY: KillTimer(GetHandle(), kCommandTimer); break;
    default: break;
    }
    return TWindow::WindowProc(message, wParam, lParam);
}

// ---- Status bar ---------------------------------------------------------------------

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), TGadgetWindow(parent, Horizontal, font, module), GadgetBorderStyle(style) {
    // The message gadget takes id 0, by which GetMessageGadget finds it, and the spare width,
    // which pushes gadgets added after it to the right end.
    auto* message = new TTextGadget(0, style, TTextGadget::Left, 10);
    message->WideAsPossible = true;
    Insert(*message);
}

TTextGadget* TStatusBar::GetMessageGadget() const {
    for (TGadget* g : Gadgets())
        if (g->GetId() == 0)
            if (auto* t = dynamic_cast<TTextGadget*>(g)) return t;
    return nullptr;
}

// While a hint is showing, the new text is kept and appears once the hint is cleared.
void TStatusBar::SetText(const char* text) {
    if (TTextGadget* g = GetMessageGadget()) g->SetText(text);
}

void TStatusBar::SetHintText(const char* text) {
    std::string t = text ? text : "";
    if (t == hint_) return;
    hint_ = t;
    // The hint replaces the gadgets across the whole bar, so the whole bar is repainted when it
    // comes, changes or goes.
    if (GetHandle()) Invalidate(true);
}

void TStatusBar::GetDesiredSize(TSize& size) {
    // Spacings is copied into the base's fields on each call, so a change to it takes effect at
    // the next measuring or layout, and values set directly in Spacing or the side margins are
    // overwritten.
    Spacing = Spacings.BetweenGadgets;
    Margins.Left = Margins.Right = Spacings.AtEnds;
    TGadgetWindow::GetDesiredSize(size);
}

void TStatusBar::LayoutSession() {
    // Copied here as well, since the base layout reads these fields itself and measures only when
    // shrink wrapping is on.
    Spacing = Spacings.BetweenGadgets;
    Margins.Left = Margins.Right = Spacings.AtEnds;
    TGadgetWindow::LayoutSession();
}

void TStatusBar::Paint(TDC& dc, bool erase, TRect& rect) {
    if (hint_.empty()) {
        TGadgetWindow::Paint(dc, erase, rect);
        return;
    }
    // The hint across the whole bar.
    TRect r = GetClientRect();
    r.left += Margins.Left + 2;
    HGDIOBJ old = SelectObject(dc, HFONT(GetFont()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, hint_.c_str(), int(hint_.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
}

} // namespace plat
