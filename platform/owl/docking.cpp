/*
 * Arranges bars and other decorations around a frame's client area and lets bars move between its
 * edges and floating windows. The harbor picks or makes a slip for the wanted location, and the
 * slip adopts the bar, which means taking it as a child, turning it to the new direction and
 * creating missing windows. The frame then gives the edge slips their thickness, measured from the
 * bars they hold, and a slip lines its bars up without overlap. Removing a bar parks it under the
 * hidden harbor window before the slip closes the gap.
 */
#include "platform/owl/docking.h"

#include <algorithm>

#include "platform/ui/sysparams.h"

namespace plat {

namespace {
// alNone counts as horizontal, so a floating bar is measured and laid out like one at the top.
bool AlongWidth(int location) { return location == alTop || location == alBottom || location == alNone; }

// The thickness a decoration needs across its edge.
int ThicknessOf(TWindow& window, int location) {
    // Slips and gadget windows are asked what their contents need, since their present size may be
    // out of date. Other windows keep the size they have.
    if (auto* slip = dynamic_cast<TEdgeSlip*>(&window)) return slip->Thickness();
    if (auto* gadgets = dynamic_cast<TGadgetWindow*>(&window)) {
        TSize size;
        gadgets->GetDesiredSize(size);
        return AlongWidth(location) ? size.cy : size.cx;
    }
    TRect r = window.GetWindowRect();
    return AlongWidth(location) ? r.Height() : r.Width();
}

// Tests the window's own style bit, so a decoration still counts while the frame itself is hidden.
bool Shown(TWindow* w) { return w->GetHandle() && (w->GetStyle() & WS_VISIBLE); }
} // namespace

// ---- Decorated frame ------------------------------------------------------------------

void TDecoratedFrame::Insert(TWindow& decoration, int location) {
    // Taking out an earlier entry first keeps a window from being listed twice; inserting it again
    // moves it to the end of the order at its new location.
    RemoveDecoration(decoration);
    decorations_.push_back({&decoration, location});
    if (decoration.GetParentO() != this) decoration.SetParent(this);
    // Before the frame has a window nothing is created here; SetupWindow does it for the whole
    // list later.
    if (GetHandle()) {
        if (!decoration.GetHandle())
            decoration.Create();
        else if (plat::GetParent(decoration.GetHandle()) != GetHandle())
            plat::SetParent(decoration.GetHandle(), GetHandle());
        Layout();
    }
}

void TDecoratedFrame::RemoveDecoration(TWindow& decoration) {
    // Compares addresses only, without calling into the decoration.
    auto it = std::remove_if(decorations_.begin(), decorations_.end(),
                             [&](const Decoration& d) { return d.window == &decoration; });
    if (it == decorations_.end()) return;
    decorations_.erase(it, decorations_.end());
    if (GetHandle()) Layout();
}

int TDecoratedFrame::DecorationLocation(const TWindow& decoration) const {
    for (const Decoration& d : decorations_)
        if (d.window == &decoration) return d.location;
    return -1;
}

// Hands out strips of the area in insertion order and returns what is left. For 400 by 300 with a
// top bar of 30, a bottom bar of 20 and a left bar of 50, the left bar gets y 30 to 280, and the
// rectangle (50, 30, 400, 280) remains.
TRect TDecoratedFrame::LayoutDecorations(const TRect& area) {
    TRect left = area;
    // Top and bottom first across the whole width, then the sides between them.
    for (int pass = 0; pass < 2; ++pass)
        for (const Decoration& d : decorations_) {
            bool across = d.location == alTop || d.location == alBottom;
            // Hidden decorations and those without a window take no space.
            if (across != (pass == 0) || !Shown(d.window)) continue;
            int t = std::max(ThicknessOf(*d.window, d.location), 0);
            TRect r;
            switch (d.location) {
            case alTop:
                r = TRect(left.left, left.top, left.right, left.top + t);
                left.top += t;
                break;
            case alBottom:
                r = TRect(left.left, left.bottom - t, left.right, left.bottom);
                left.bottom -= t;
                break;
            case alLeft:
                r = TRect(left.left, left.top, left.left + t, left.bottom);
                left.left += t;
                break;
            default:
                r = TRect(left.right - t, left.top, left.right, left.bottom);
                left.right -= t;
                break;
            }
            d.window->SetWindowPos(nullptr, r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    // When the decorations need more than the frame has, the rest becomes empty rather than
    // inverted.
    if (left.right < left.left) left.right = left.left;
    if (left.bottom < left.top) left.bottom = left.top;
    return left;
}

// Adds up heights of top and bottom decorations and widths of the others, by the same rules as
// LayoutDecorations, so the result is what they take from the client area.
TSize TDecoratedFrame::DecorationsSize() {
    TSize size(0, 0);
    for (const Decoration& d : decorations_) {
        if (!Shown(d.window)) continue;
        const int t = std::max(ThicknessOf(*d.window, d.location), 0);
        if (d.location == alTop || d.location == alBottom)
            size.cy += t;
        else
            size.cx += t;
    }
    return size;
}

void TDecoratedFrame::SetupWindow() {
    TWindow::SetupWindow();
    // Walks a copy, because creating a window can run code that inserts or removes decorations and
    // would invalidate the iteration.
    for (const Decoration& d : std::vector<Decoration>(decorations_))
        if (!d.window->GetHandle()) d.window->Create();
    Layout();
}

void TDecoratedFrame::Layout() {
    if (GetHandle()) LayoutDecorations(GetClientRect());
}

TStatusBar* TDecoratedFrame::GetStatusBar() const {
    for (const Decoration& d : decorations_)
        if (d.location == alBottom)
            if (auto* status = dynamic_cast<TStatusBar*>(d.window)) return status;
    return nullptr;
}

// ---- Slips -----------------------------------------------------------------------------

void TDockingSlip::Adopt(TDockable& dockable, int location) {
    TWindow* w = dockable.GetWindow();
    TWindow* slip = GetSlipWindow();
    dockable.slip_ = this;
    dockable.location_ = location;
    dockable.ChangeLocation(location);
    w->SetParent(slip);
    if (!slip->GetHandle()) slip->Create();
    if (w->GetHandle())
        plat::SetParent(w->GetHandle(), slip->GetHandle());
    else
        w->Create();
}

// ---- Edge slips ---------------------------------------------------------------------------

TEdgeSlip::TEdgeSlip(TDecoratedFrame& frame, int location, TModule* module)
    : TWindow(&frame, nullptr, module), Frame(&frame), location_(location) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // The slip is created by the frame when it is inserted as a decoration, or by Adopt, and not
    // by the parent's automatic creation of children.
    DisableAutoCreate();
}

void TEdgeSlip::SetupWindow() {
    TWindow::SetupWindow();
    SetBkgndColor(GetSysColor(COLOR_BTNFACE));
    for (TWindow* child : std::vector<TWindow*>(Children()))
        if (!child->GetHandle()) child->Create();
    LayoutDockables();
}

void TEdgeSlip::Paint(TDC& dc, bool, TRect&) { FillRectColour(dc, GetClientRect(), GetSysColor(COLOR_BTNFACE)); }

// The slip is as thick as its thickest visible bar: heights of 26 and 30 on a top slip give 30.
// Without visible bars it is 0, and the frame gives the slip no room.
int TEdgeSlip::Thickness() {
    int t = 0;
    for (TWindow* child : Children()) {
        auto* d = dynamic_cast<TDockable*>(child);
        if (!d || !child->GetHandle() || !(child->GetStyle() & WS_VISIBLE)) continue;
        TSize s = d->ComputeSize(location_);
        t = std::max(t, int(AlongWidth(location_) ? s.cy : s.cx));
    }
    return t;
}

void TEdgeSlip::LayoutDockables() {
    if (!GetHandle()) return;
    TRect client = GetClientRect();
    int length = AlongWidth(location_) ? client.Width() : client.Height();
    int end = 0;
    // Each after the one before it, at its own place when there is room.
    std::vector<TWindow*> windows;
    for (TWindow* child : Children())
        if (dynamic_cast<TDockable*>(child) && child->GetHandle()) windows.push_back(child);
    // Sorted by where the bars are on the screen now, not by child order, so a bar dragged past
    // its neighbour's start changes places with it.
    std::sort(windows.begin(), windows.end(), [this](TWindow* a, TWindow* b) {
        TRect ra = a->GetWindowRect(), rb = b->GetWindowRect();
        return AlongWidth(location_) ? ra.left < rb.left : ra.top < rb.top;
    });
    for (TWindow* w : windows) {
        TSize s = dynamic_cast<TDockable*>(w)->ComputeSize(location_);
        TPoint at(0, 0);
        TRect r = w->GetWindowRect();
        at = r.TopLeft();
        ScreenToClient(at);
        int along = AlongWidth(location_) ? at.x : at.y;
        int extent = AlongWidth(location_) ? s.cx : s.cy;
        // The bar stays where it is if it can, but not before the end of the previous one and not
        // past the slip's end. With a length of 300, a bar 120 wide at 50 after one ending at 100
        // goes to 100. If the room runs out, the upper bound rises to end, so bars run off the
        // edge rather than overlap, and clamp keeps valid bounds.
        along = std::clamp(along, end, std::max(end, length - extent));
        if (AlongWidth(location_))
            w->SetWindowPos(nullptr, along, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        else
            w->SetWindowPos(nullptr, 0, along, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        end = along + extent;
    }
}

void TEdgeSlip::DockableInsert(TDockable& dockable, const TPoint* topLeft) {
    TWindow* w = dockable.GetWindow();
    Adopt(dockable, location_);
    TSize s = dockable.ComputeSize(location_);
    TPoint at(0, 0);
    if (topLeft) {
        // The point is in screen coordinates; without one the bar starts at the beginning of the
        // slip.
        at = *topLeft;
        ScreenToClient(at);
    }
    if (AlongWidth(location_))
        at.y = 0;
    else
        at.x = 0;
    w->SetWindowPos(nullptr, std::max(0, int(at.x)), std::max(0, int(at.y)), s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame goes first, since the new bar may change the thickness. The bars are then laid out
    // explicitly, because a slip whose size stays the same gets no WM_SIZE.
    Frame->Layout();
    LayoutDockables();
}

void TEdgeSlip::DockableMove(TDockable& dockable, const TPoint* topLeft) {
    TWindow* w = dockable.GetWindow();
    if (!topLeft || !w->GetHandle()) return;
    TPoint at = *topLeft;
    ScreenToClient(at);
    // A move keeps the bar's present size; LayoutDockables then measures it again and settles
    // overlaps with its neighbours.
    TRect r = w->GetClientRect();
    if (AlongWidth(location_))
        w->SetWindowPos(nullptr, std::max(0, int(at.x)), 0, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    else
        w->SetWindowPos(nullptr, 0, std::max(0, int(at.y)), r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutDockables();
}

void TEdgeSlip::DockableRemoved(const TRect&) {
    // The bar has already left the slip, so the frame measures the slip without it and can shrink
    // it, to nothing if it was the last.
    Frame->Layout();
    LayoutDockables();
}

LRESULT TEdgeSlip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A new slip length changes how far along the bars may sit, so they are placed again.
    if (message == WM_SIZE) {
        LayoutDockables();
        return 0;
    }
    return TWindow::WindowProc(message, wParam, lParam);
}

// ---- Floating slips --------------------------------------------------------------------

TFloatingSlip::TFloatingSlip(TWindow* parent, int x, int y, TWindow* client, bool, int captionHeight, bool,
                             TModule* module)
    : TWindow(parent, nullptr, module), client_(client), captionParameter_(captionHeight) {
    Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    Attr.X = x;
    Attr.Y = y;
    // A provisional size; FitToClient replaces it once the bar is in place.
    Attr.W = 100;
    Attr.H = 40;
    DisableAutoCreate();
}

int TFloatingSlip::CaptionHeight() const {
    // The parameter is the small caption's height in tenths of the normal one.
    int normal = GetSystemMetrics(SM_CYCAPTION);
    // A positive parameter works as a percentage of the normal caption height, with a floor of 8
    // pixels: 50 with a normal height of 22 gives 11. Zero or less gives the normal height.
    return captionParameter_ > 0 ? std::max(normal * captionParameter_ / 100, 8) : normal;
}

// Sizes the slip from the bar, not the other way round: the bar keeps its size below the caption
// strip, and the slip gets a border on both sides plus the caption height.
void TFloatingSlip::FitToClient() {
    if (!GetHandle() || !client_ || !client_->GetHandle()) return;
    TRect r = client_->GetWindowRect();
    client_->SetWindowPos(nullptr, kBorder, kBorder + CaptionHeight(), r.Width(), r.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, r.Width() + 2 * kBorder, r.Height() + 2 * kBorder + CaptionHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFloatingSlip::DockableInsert(TDockable& dockable, const TPoint* topLeft) {
    TWindow* w = dockable.GetWindow();
    client_ = w;
    Adopt(dockable, alNone);
    TSize s = dockable.ComputeSize(alNone);
    w->SetWindowPos(nullptr, kBorder, kBorder + CaptionHeight(), s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The point is where the bar itself should appear on the screen, so the slip starts further
    // left and up by the border and caption. Without a point the slip stays where it was made.
    if (topLeft) SetWindowPos(nullptr, topLeft->x - kBorder, topLeft->y - kBorder - CaptionHeight(), 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitToClient();
    // A hidden bar keeps its slip hidden.
    if (w->GetStyle() & WS_VISIBLE) Show(SW_SHOWNA);
}

void TFloatingSlip::DockableMove(TDockable&, const TPoint* topLeft) {
    if (topLeft) SetWindowPos(nullptr, topLeft->x - kBorder, topLeft->y - kBorder - CaptionHeight(), 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFloatingSlip::DockableRemoved(const TRect&) {
    // With client_ cleared, a later FitToClient does nothing instead of reaching for a bar that
    // now belongs elsewhere.
    client_ = nullptr;
    Show(SW_HIDE);
}

// Draws the caption inside the client area, in the same strip that WindowProc tests for presses;
// the two must agree on kBorder and CaptionHeight.
void TFloatingSlip::Paint(TDC& dc, bool, TRect&) {
    TRect r = GetClientRect();
    FillRectColour(dc, r, GetSysColor(COLOR_BTNFACE));
    TUIBorder(r, TUIBorder::Raised).Paint(dc);
    TRect caption(kBorder, kBorder, r.right - kBorder, kBorder + CaptionHeight());
    FillRectColour(dc, caption, GetSysColor(COLOR_ACTIVECAPTION));
    // Longer titles are cut to what fits the buffer with its terminating zero.
    char text[256] = {};
    GetWindowText(text, int(sizeof text));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    caption.left += 3;
    // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
    DrawTextA(dc, text, -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The former font goes back in, so the device context is handed back as it came.
    SelectObject(dc, old);
}

LRESULT TFloatingSlip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        int y = GET_Y_LPARAM(lParam);
        // The strip is half open: its first row counts, the row just below it belongs to the bar.
        if (y >= kBorder && y < kBorder + CaptionHeight()) {
            // The caption strip: as a press on a frame's caption.
            TPoint p(GET_X_LPARAM(lParam), y);
            // WM_NCLBUTTONDOWN carries screen coordinates, while WM_LBUTTONDOWN gave client ones.
            // With HTCAPTION, default processing starts the usual window move.
            ClientToScreen(p);
            return plat::SendMessage(GetHandle(), WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(p.x, p.y));
        }
    }
    return TWindow::WindowProc(message, wParam, lParam);
}

// ---- Harbor -------------------------------------------------------------------------------

THarbor::THarbor(TDecoratedFrame& frame) : TWindow(&frame, nullptr, frame.GetModule()), frame_(&frame) {
    // The harbor's window exists to be a parent for bars that are in no slip, so their windows
    // survive while they are out of sight.
    Attr.Style = WS_CHILD; // never shown
    Attr.W = Attr.H = 0;
}

TEdgeSlip* THarbor::ConstructEdgeSlip(TDecoratedFrame& frame, int location) {
    return new TEdgeSlip(frame, location);
}

TFloatingSlip* THarbor::ConstructFloatingSlip(TDecoratedFrame& frame, int x, int y, TWindow* dockableWindow) {
    return new TFloatingSlip(&frame, x, y, dockableWindow);
}

TEdgeSlip* THarbor::GetEdgeSlip(int location) const {
    // The location is used directly as an index into edges_, so the range check also keeps alNone
    // and unknown values out of the array.
    return location >= alTop && location <= alRight ? edges_[location] : nullptr;
}

TDockingSlip* THarbor::Insert(TDockable& dockable, int location, const TPoint* where) {
    // An unknown location floats the bar instead of failing.
    if (location < alNone || location > alRight) location = alNone;
    TDockingSlip* slip = nullptr;
    if (location == alNone) {
        // The screen point only places the new slip. The bar gets the caller's own pointer below,
        // so a null where leaves the slip at 100, 100.
        TPoint at = where ? *where : TPoint(100, 100);
        TFloatingSlip* floating = ConstructFloatingSlip(*frame_, at.x, at.y, dockable.GetWindow());
        floating->SetHarbor(this);
        floating->Create();
        slip = floating;
    } else {
        TEdgeSlip* edge = edges_[location];
        // An edge slip is made on first use and then kept for later bars at that edge. It joins
        // the frame's decorations before the bar arrives, so that the layout in DockableInsert
        // includes it.
        if (!edge) {
            edge = edges_[location] = ConstructEdgeSlip(*frame_, location);
            edge->SetHarbor(this);
            frame_->Insert(*edge, location);
        }
        slip = edge;
    }
    slip->DockableInsert(dockable, where);
    return slip;
}

// Takes a bar out of its slip and parks it in the harbor; a bar in no slip is left alone. The
// rectangle is read before the change of parent, and the slip is told last, so that its new layout
// no longer counts the bar.
void THarbor::Remove(TDockable& dockable) {
    TDockingSlip* slip = dockable.slip_;
    if (!slip) return;
    TRect r;
    dockable.GetRect(r);
    TWindow* w = dockable.GetWindow();
    w->SetParent(this);
    if (w->GetHandle()) plat::SetParent(w->GetHandle(), GetHandle());
    dockable.slip_ = nullptr;
    slip->DockableRemoved(r);
}

// ---- Dockable control bar -----------------------------------------------------------------

TDockableControlBar::TDockableControlBar(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), TGadgetWindow(parent, direction, font, module) {}

// Answers how large the bar would be at a location without moving or turning it. Slips call it
// during layout, so it must leave the bar as it was.
TSize TDockableControlBar::ComputeSize(int location) {
    TTileDirection saved = GetDirection();
    TGadget::TMargins margins = Margins;
    TTileDirection want = AlongWidth(location) ? TGadgetWindow::Horizontal : TGadgetWindow::Vertical;
    // Without laying the gadgets out again.
    TSize size;
    {
        struct Restore {
            TDockableControlBar* bar;
            TTileDirection direction;
            TGadget::TMargins margins;
            // Puts the margins back on each way out, even when measuring a gadget throws.
            ~Restore() { bar->Margins = margins; }
        } restore{this, saved, margins};
        Margins = {2, 2, 2, 2};
        // A docked bar has room for the grip at its leading end, on the left when horizontal and
        // at the top when vertical; a floating bar has none.
        if (location != alNone) (want == TGadgetWindow::Horizontal ? Margins.Left : Margins.Top) += kGrip;
        // GetDesiredSize measures in the current direction only, so the other one is added up by
        // hand. Three visible gadgets of 20 by 20 with a spacing of 2 give 64 along and 20 across,
        // before margins.
        if (want != saved) {
            // Measure in the other direction by summing the other way.
            int along = 0, across = 0, count = 0;
            for (TGadget* g : Gadgets()) {
                if (!g->IsVisible()) continue;
                TSize s;
                g->GetDesiredSize(s);
                along += want == TGadgetWindow::Horizontal ? s.cx : s.cy;
                across = std::max(across, int(want == TGadgetWindow::Horizontal ? s.cy : s.cx));
                ++count;
            }
            // Spacing lies between gadgets only; the max keeps a bar without visible gadgets from
            // getting a negative length.
            along += std::max(count - 1, 0) * Spacing;
            size = want == TGadgetWindow::Horizontal
                       ? TSize(along + Margins.Left + Margins.Right, across + Margins.Top + Margins.Bottom)
                       : TSize(across + Margins.Left + Margins.Right, along + Margins.Top + Margins.Bottom);
        } else {
            GetDesiredSize(size);
        }
    }
    return size;
}

void TDockableControlBar::GetRect(TRect& rect) { rect = GetHandle() ? GetWindowRect() : TRect(0, 0, 0, 0); }

// Margins and direction are set here for good, with the same rule ComputeSize uses for its trial.
// As the direction then already matches, the ComputeSize call below takes the GetDesiredSize
// branch.
void TDockableControlBar::ChangeLocation(int location) {
    Margins = {2, 2, 2, 2};
    bool horizontal = AlongWidth(location);
    if (location != alNone) (horizontal ? Margins.Left : Margins.Top) += kGrip;
    SetDirection(horizontal ? TGadgetWindow::Horizontal : TGadgetWindow::Vertical);
    if (GetHandle()) {
        TSize s = ComputeSize(location);
        SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The gadgets are placed again after the resize, because their positions depend on the new
        // size and direction.
        LayoutSession();
        Invalidate(true);
    }
}

LRESULT TDockableControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && Parent && Parent->GetHandle()) {
        TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A press on the grip or a gap is passed to the slip in the slip's own coordinates; a
        // press on a gadget stays with the bar.
        if (!GadgetFromPoint(p)) {
            ClientToScreen(p);
            Parent->ScreenToClient(p);
            return plat::SendMessage(Parent->GetHandle(), message, wParam, MAKELPARAM(p.x, p.y));
        }
    }
    return TGadgetWindow::WindowProc(message, wParam, lParam);
}

// Takes a screen point and leaves it unchanged by converting a copy. Points outside the client
// area do not start a drag, and the right and bottom edges count as outside.
bool TDockableControlBar::ShouldBeginDrag(TPoint& screenPoint) {
    if (!GetHandle()) return false;
    TPoint p = screenPoint;
    ScreenToClient(p);
    TRect r = GetClientRect();
    if (p.x < 0 || p.y < 0 || p.x >= r.right || p.y >= r.bottom) return false;
    // Anywhere but on a gadget: the grip and the gaps.
    return GadgetFromPoint(p) == nullptr;
}

} // namespace plat
