/*
 * Moves a tool bar between the frame's top, left and right edges and a floating window. A button
 * press in a slip calls BeginDrag, which measures the bar, works out the zones and captures the
 * mouse; the harbor's WindowProc then turns moves into DragMove and the release into DragDrop. The
 * outline is XORed onto the screen, so between calls outline_ and location_ must describe exactly
 * what is drawn there: the next call erases it by drawing it again. dockable_ is set only while a
 * drag runs.
 */
#include "viewer/harbor.h"

#include <memory>

#include "platform/ui/sysparams.h"
#include "viewer/bars.h"
#include "viewer/frame.h"
#include "viewer/strings.h"

using namespace plat;

namespace {
// The right and bottom edges lie outside, so an empty rectangle contains no point.
bool Contains(const TRect& r, const TPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A zone without thickness still counts when the rectangle straddles it: a zone with top and
// bottom at 100 is hit by a bar from 90 to 110, but not by one from 100 to 120.
bool Overlap(const TRect& a, const TRect& zone) {
    return a.left < zone.right && zone.left < a.right && a.top < zone.bottom && zone.top < a.bottom;
}

// The harbor of a slip's frame, as the program's harbor.
MyHarbor* HarborOf(TDockingSlip& slip) { return dynamic_cast<MyHarbor*>(slip.GetHarbor()); }

std::unique_ptr<THatch8x8Brush>& DragBrush() {
    static std::unique_ptr<THatch8x8Brush> brush; // kept until the program ends
    return brush;
}
} // namespace

// With an XOR operation a second call erases the first only if the rectangle, thickness and
// operation are the same.
void DrawDragFrame(HDC dc, const TRect& r, bool thick, uint32_t rop) {
    const int e = GetSystemMetrics(thick ? SM_CXSIZEFRAME : SM_CXBORDER);
    HBRUSH brush;
    if (thick) {
        if (!DragBrush()) DragBrush() = std::make_unique<THatch8x8Brush>(THatch8x8Brush::Hatch11F1);
        brush = *DragBrush();
    } else {
        brush = HBRUSH(GetStockObject(WHITE_BRUSH));
    }
    HGDIOBJ old = SelectObject(dc, brush);
    const int w = r.Width(), h = r.Height();
    // The four strips meet at the corners without overlapping, because a pixel covered twice would
    // cancel out under XOR. For a 10 by 10 rectangle and e = 2, the left strip covers rows 0 to 7,
    // and the bottom one takes over from row 8.
    PatBlt(dc, r.left, r.top, e, h - e, rop);
    PatBlt(dc, r.left + e, r.top, w - e, e, rop);
    PatBlt(dc, r.left, r.bottom - e, w - e, e, rop);
    PatBlt(dc, r.right - e, r.top + e, e, h - e, rop);
    SelectObject(dc, old);
}

// ---- Harbor -----------------------------------------------------------------------------

MyHarbor::MyHarbor(TDecoratedFrame& frame)
    : TWindow(&frame, nullptr, frame.GetModule()), THarbor(frame), frame_(dynamic_cast<MyFrame*>(&frame)) {}

// The screen DC is still held here only if the harbor goes away during a drag; DragDrop otherwise
// releases and clears it.
MyHarbor::~MyHarbor() {
    if (screen_) ReleaseDC(nullptr, screen_);
}

TEdgeSlip* MyHarbor::ConstructEdgeSlip(TDecoratedFrame& frame, int location) {
    return new MyEdgeSlip(frame, location);
}

TFloatingSlip* MyHarbor::ConstructFloatingSlip(TDecoratedFrame& frame, int x, int y, TWindow* dockableWindow) {
    return new MyFloatingSlip(&frame, x, y, dockableWindow);
}

int MyHarbor::StatusHeight() const {
    TStatusBar* status = GetFrame().GetStatusBar();
    return status && status->GetHandle() ? status->GetWindowRect().Height() : 0;
}

// Locations without a zone, such as alNone, get an empty rectangle, static because a reference is
// returned.
const TRect& MyHarbor::Zone(int location) const {
    static const TRect none(0, 0, 0, 0);
    int i = location == alTop ? 0 : location == alLeft ? 1 : location == alRight ? 2 : -1;
    return i < 0 ? none : zones_[i];
}

bool MyHarbor::ZoneValid(int location) const {
    int i = location == alTop ? 0 : location == alLeft ? 1 : location == alRight ? 2 : -1;
    return i >= 0 && valid_[i];
}

// Refuses a second drag while one runs, and any drag before the harbor has a window, since that
// window must capture the mouse.
bool MyHarbor::BeginDrag(TDockable& dockable, const TPoint& point, int location, TDockingSlip* slip) {
    if (dockable_ || !GetHandle()) return false;
    dockable_ = &dockable;
    startLocation_ = location_ = location;
    startSlip_ = slip;
    dockable.GetRect(outline_);
    // The pointer's offset in the bar, which DragMove subtracts again: grabbed 30 right of the
    // left edge, a pointer at x = 500 puts the corner at 470.
    grab_ = TSize(point.x - outline_.left, point.y - outline_.top);
    horizontal_ = dockable.ComputeSize(alTop);
    vertical_ = dockable.ComputeSize(alLeft);
    floating_ = dockable.ComputeSize(alNone);

    // The area whose edges serve as zones where no slip is visible, in screen coordinates: the
    // in-place frame if there is one, else the view's window, else the frame's client area.
    TRect client;
    if (!(frame_ && frame_->GetInPlaceFrameRect(client))) {
        TWindow* view = frame_ ? static_cast<TWindow*>(frame_->View()) : nullptr;
        if (view && view->GetHandle()) {
            client = view->GetWindowRect();
        } else {
            TPoint a(0, 0);
            GetFrame().ClientToScreen(a);
            TRect r = GetFrame().GetClientRect();
            client = TRect(a.x, a.y, a.x + r.Width(), a.y + r.Height());
        }
    }
    // The thickness a bar needs on each side. An edge without a visible slip becomes a zone only
    // if this border still holds the full thickness after the request; without a MyFrame it stays
    // as set here.
    TRect border(vertical_.cx, horizontal_.cy, vertical_.cx, StatusHeight());
    if (frame_) frame_->RequestInPlaceBorder(border);
    // This order fixes the indexes of zones_ and valid_ that Zone, ZoneValid and DragMove use.
    const int locations[3] = {alTop, alLeft, alRight};
    for (int i = 0; i < 3; ++i) {
        TEdgeSlip* edge = GetEdgeSlip(locations[i]);
        valid_[i] = true;
        if (edge && edge->GetHandle() && edge->IsWindowVisible()) {
            zones_[i] = edge->GetWindowRect();
        } else if (i == 0 && border.top >= horizontal_.cy) {
            zones_[i] = TRect(client.left, client.top, client.right, client.top);
        } else if (i == 1 && border.left >= vertical_.cx) {
            zones_[i] = TRect(client.left, client.top, client.left, client.bottom);
        } else if (i == 2 && border.right >= vertical_.cx) {
            zones_[i] = TRect(client.right, client.top, client.right, client.bottom);
        } else {
            valid_[i] = false;
            zones_[i] = TRect(0, 0, 0, 0);
        }
    }
    SetCapture(GetHandle());
    screen_ = CreateScreenDC();
    // The bar paints anything pending before the outline goes over it; painting later would spoil
    // the pixels that the second XOR has to restore.
    if (dockable.GetWindow()->GetHandle()) UpdateWindow(dockable.GetWindow()->GetHandle());
    DrawDragFrame(screen_, outline_, location_ == alNone, PATINVERT);
    ScreenChanged();
    return true;
}

void MyHarbor::DragMove(const TPoint& c) {
    if (!dockable_) return;
    TPoint corner(c.x - grab_.cx, c.y - grab_.cy);
    // One candidate per shape, all from the same corner: h for the top edge, v for the sides, f
    // for floating.
    TRect h(corner, TSize(horizontal_)), v(corner, TSize(vertical_)), f(corner, TSize(floating_));
    // A change of shape can leave the pointer outside the candidate, which is then centred on it.
    // A bar 30 high, dragged from a side by a point 200 down, would start 200 above the pointer;
    // it is moved to start 15 above.
    if (!Contains(h, c)) {
        h.top = c.y - horizontal_.cy / 2;
        h.bottom = h.top + horizontal_.cy;
    }
    if (!Contains(v, c)) {
        v.left = c.x - vertical_.cx / 2;
        v.right = v.left + vertical_.cx;
    }
    if (!Contains(f, c)) f = TRect(TPoint(c.x - floating_.cx / 2, c.y - floating_.cy / 2), TSize(floating_));
    int location = alNone;
    // The first match wins, so in a corner the top edge goes before the left one.
    if (valid_[0] && Overlap(h, zones_[0]))
        location = alTop;
    else if (valid_[1] && Overlap(v, zones_[1]))
        location = alLeft;
    else if (valid_[2] && Overlap(v, zones_[2]))
        location = alRight;
    TRect next = location == alTop ? h : location == alNone ? f : v;
    // Erasing comes before the two fields change, as the old rectangle and the old thickness are
    // both needed.
    DrawDragFrame(screen_, outline_, location_ == alNone, PATINVERT);
    location_ = location;
    outline_ = next;
    DrawDragFrame(screen_, outline_, location_ == alNone, PATINVERT);
    ScreenChanged();
}

void MyHarbor::DragDrop() {
    if (!dockable_) return;
    DrawDragFrame(screen_, outline_, location_ == alNone, PATINVERT);
    if (GetCapture() == GetHandle()) ReleaseCapture();
    ReleaseDC(nullptr, screen_);
    screen_ = nullptr;
    ScreenChanged();
    // The drag's state is cleared before any window is moved or shown, so messages arriving
    // meanwhile no longer count as part of a drag.
    TDockable& dockable = *std::exchange(dockable_, nullptr);
    TDockingSlip* startSlip = std::exchange(startSlip_, nullptr);
    int location = location_;
    TPoint at = outline_.TopLeft();
    // Dropped where it started, the bar keeps its slip, which only receives the new corner.
    if (location == startLocation_) {
        if (startSlip) startSlip->DockableMove(dockable, &at);
        return;
    }
    // Only the chosen side is asked for, plus the status bar's height at the bottom: a left drop
    // with a width of 40 and a status bar of 20 gives (40, 0, 0, 20). If the frame refuses, the
    // bar floats.
    TRect border(location == alLeft ? vertical_.cx : 0, location == alTop ? horizontal_.cy : 0,
                 location == alRight ? vertical_.cx : 0, StatusHeight());
    if (location != alNone && frame_ && !frame_->SetInPlaceBorder(border)) location = alNone;
    TWindow* window = dockable.GetWindow();
    if (window->GetHandle()) window->Show(SW_HIDE);
    // Read before Remove, since after Insert GetSlip answers with the new slip and the two are
    // compared.
    TDockingSlip* old = dockable.GetSlip();
    Remove(dockable);
    Insert(dockable, location, &at);
    if (old && old->GetSlipWindow()->GetHandle() && old != dockable.GetSlip()) old->GetSlipWindow()->Show(SW_HIDE);
    // The bar shows again in its new slip.
    if (window->GetHandle()) window->Show(SW_SHOWNA);
    if (TDockingSlip* now = dockable.GetSlip()) {
        now->GetSlipWindow()->Show(SW_SHOWNA);
        if (auto* edge = dynamic_cast<TEdgeSlip*>(now)) edge->LayoutDockables();
    }
    GetFrame().Layout();
    TRect container;
    if (location != alNone && frame_ && frame_->GetInPlaceFrameRect(container)) {
        if (TEdgeSlip* edge = GetEdgeSlip(location)) {
            // The side slips stop above the status bar. In a container of 800 by 600 at the
            // origin, with a status bar of 20 and a bar width of 40, the right slip runs from
            // (760, 0) to (800, 580).
            int bottom = container.bottom - StatusHeight();
            TRect r = location == alTop ? TRect(container.left, container.top, container.right,
                                                container.top + horizontal_.cy)
                      : location == alLeft
                          ? TRect(container.left, container.top, container.left + vertical_.cx, bottom)
                          : TRect(container.right - vertical_.cx, container.top, container.right, bottom);
            // The slip stands in the container's frame: its coordinates are that window's.
            POINT at{r.left, r.top};
            if (HWND parent = plat::GetParent(edge->GetHandle())) plat::ScreenToClient(parent, &at);
            edge->SetWindowPos(nullptr, at.x, at.y, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            edge->Show(SW_SHOWNA);
        }
    }
}

// Takes mouse messages only during a drag. The release position goes unused: DragDrop works from
// the outline of the last move.
LRESULT MyHarbor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (dockable_ && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
        TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(p);
        if (message == WM_MOUSEMOVE)
            DragMove(p);
        else
            DragDrop();
        return 0;
    }
    return THarbor::WindowProc(message, wParam, lParam);
}

// ---- Edge slips ------------------------------------------------------------------------------

MyEdgeSlip::MyEdgeSlip(TDecoratedFrame& frame, int location)
    : TWindow(&frame, nullptr, frame.GetModule()), TEdgeSlip(frame, location) {
    SetWindowText(location == alTop    ? "TopEdge"
                  : location == alLeft ? "LeftEdge"
                  : location == alRight ? "RightEdge"
                                        : "BottomEdge");
}

bool MyEdgeSlip::Create() {
    bool made = TEdgeSlip::Create();
    if (auto* frame = dynamic_cast<MyFrame*>(Frame); made && frame) frame->ShowInInPlaceFrame(GetHandle());
    return made;
}

// A slip whose parent is not a decorated frame is first brought back to the harbor's frame, or to
// the main window without a harbor. Both the object's parent and the native window's are changed,
// to keep them in step.
void MyEdgeSlip::DockableInsert(TDockable& dockable, const TPoint* topLeft) {
    if (!dynamic_cast<TDecoratedFrame*>(Parent)) {
        TWindow* home = GetHarbor() ? static_cast<TWindow*>(&GetHarbor()->GetFrame())
                                    : (GetApplication() ? GetApplication()->GetMainWindow() : nullptr);
        if (home) {
            SetParent(home);
            if (GetHandle() && home->GetHandle()) plat::SetParent(GetHandle(), home->GetHandle());
        }
    }
    TEdgeSlip::DockableInsert(dockable, topLeft);
    if (auto* frame = dynamic_cast<MyFrame*>(Frame)) frame->ShowInInPlaceFrame(GetHandle());
    Show(SW_SHOWNA);
    if (!Children().empty() && !GetClientRect().IsEmpty()) {
        for (TWindow* child : Children())
            if (child->GetHandle()) child->SetStyle(child->GetStyle() | WS_VISIBLE);
        LayoutDockables();
    }
    Frame->Layout();
}

LRESULT MyEdgeSlip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: {
        TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Yields the slip's own window when the point is on no child, hence the comparison below.
        HWND under = ChildWindowFromPoint(GetHandle(), p);
        auto* dockable = dynamic_cast<TDockable*>(TWindow::GetWindowPtr(under));
        MyHarbor* harbor = HarborOf(*this);
        if (under != GetHandle() && dockable && harbor) {
            TPoint screen = p;
            ClientToScreen(screen);
            if (dockable->ShouldBeginDrag(screen) && harbor->BeginDrag(*dockable, screen, GetLocation(), this))
                return 0;
        }
        break;
    }
    // Goes straight to TWindow, bypassing the handling in TEdgeSlip.
    case WM_SIZE: return TWindow::WindowProc(message, wParam, lParam);
    case WM_HIDE_EDGE_SLIP:
        if (GetHandle()) {
            Show(SW_HIDE);
            Frame->Layout();
        } else {
            // Without a window there is nothing to hide, so only the parent object is reset.
            SetParent(Frame);
        }
        return 0;
    default: break;
    }
    return TEdgeSlip::WindowProc(message, wParam, lParam);
}

// ---- Floating slips -----------------------------------------------------------------------------

MyFloatingSlip::MyFloatingSlip(TWindow* parent, int x, int y, TWindow* client)
    : TWindow(parent, nullptr, parent ? parent->GetModule() : nullptr),
      TFloatingSlip(parent, x, y, client, true, 58, true) {
    SetWindowText(ViewerString(IDS_BAR_FLOATING).c_str());
    // Cleared before the window is created, so its caption has no system menu or close button.
    Attr.Style &= ~uint32_t(WS_SYSMENU);
}

LRESULT MyFloatingSlip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Screen coordinates for the non-client press, client coordinates for WM_LBUTTONDOWN, which is
    // why only the latter is converted.
    TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    MyHarbor* harbor = HarborOf(*this);
    TDockable* dockable = nullptr;
    for (TWindow* child : Children())
        if ((dockable = dynamic_cast<TDockable*>(child)) != nullptr) break;
    switch (message) {
    case WM_NCLBUTTONDOWN:
        // Returning 0 keeps the system's own window move from starting; if no drag begins, the
        // press takes its normal course.
        if (wParam == WPARAM(HTCAPTION) && harbor && dockable && harbor->BeginDrag(*dockable, p, alNone, this))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        if (p.y >= kBorder + CaptionHeight() && harbor && dockable) {
            TPoint screen = p;
            ClientToScreen(screen);
            if (dockable->ShouldBeginDrag(screen) && harbor->BeginDrag(*dockable, screen, alNone, this)) return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        // The base class handles the new position first, so the tooltip is placed after it.
        LRESULT result = TFloatingSlip::WindowProc(message, wParam, lParam);
        auto* frame = harbor ? dynamic_cast<MyFrame*>(&harbor->GetFrame()) : nullptr;
        if (!runsEmbedded && frame) frame->ToolSet().PlaceTooltip();
        return result;
    }
    default: break;
    }
    return TFloatingSlip::WindowProc(message, wParam, lParam);
}
