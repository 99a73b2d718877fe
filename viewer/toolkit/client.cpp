// The document client window.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/ui/cursor.h"
#include "viewer/toolkit/resources.h"
#include "viewer/toolkit/toolkit.h"

using namespace plat;

// Find searches this table before those of the base classes, so these handlers win over inherited
// ones for the same message. The all-zero entry ends the table.
TResponseTableEntry<GENERIC> ItChildClient::__entries[] = {
    {WM_IT_SCROLLER_BEGIN, 0, &OwlWParamLParam<&ItChildClient::EvItScrollerBegin>},
    {WM_IT_SCROLLER_END, 0, &OwlWParamLParam<&ItChildClient::EvItScrollerEnd>},
    {WM_PAINT, 0, &OwlVoid<&ItChildClient::EvPaint>},
    {0, 0, nullptr},
};

namespace {
// A null rectangle becomes a default-constructed one, so the constructor may be called without a
// picture.
FRect ToF(const TRect* r) {
    return r ? FRect(float(r->left), float(r->top), float(r->right), float(r->bottom)) : FRect();
}
} // namespace

// Both extents start as the same rectangle: picture_ stays the bare picture, while combined_ is
// widened later to cover the window and the places scrolled to. The device context has to wait for
// SetupWindow, because SetDC needs a window handle.
ItChildClient::ItChildClient(TWindow* parent, char*, unsigned int id, TRect* picture, TModule* module)
    : TWindow(parent, nullptr, module), TOleWindow(parent, module),
      ItTools(this, iteNoHints, itePlaceClient, 0, 0), combined_(ToF(picture)), picture_(ToF(picture)) {
    ItChildClientFlags::InitFlags(0);
    TWindow::SetId(id);
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    ChangeFlag(kItToolKeepBits, true);
}

ItChildClient::~ItChildClient() {
    // The window goes first, while the context and the brush still exist for messages that arrive
    // during its destruction.
    TWindow::Destroy(0);
    delete dc_;
    dc_ = nullptr;
    delete brush_;
    brush_ = nullptr;
}

// ---- Window ------------------------------------------------------------------------------

bool ItChildClient::Find(TEventHandler::TEventInfo& info, TEventHandler::TEqualOperator equal) {
    // The first match wins: the class's own entries, then the tool's, then the OLE window's.
    return SearchEntries(__entries, info, equal) || ItTools::Find(info, equal) ||
           TOleWindow::Find(info, equal);
}

void ItChildClient::GetWindowClass(WNDCLASS& wc) {
    TOleWindow::GetWindowClass(wc);
    // CS_OWNDC gives the window a context of its own, on which SetDC relies when it keeps one for
    // the window's whole life. Without the two redraw styles a resize does not invalidate the
    // whole client area.
    wc.style = (wc.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_OWNDC | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
}

// The class differs from a plain window's (its own device context).
const char* ItChildClient::GetClassName() { return "ItChildClient"; }

void ItChildClient::SetupWindow() {
    // The context is made before the base class sets up, so code run from there can already use
    // GetDC.
    SetDC();
    TOleWindow::SetupWindow();
}

void ItChildClient::ShutDown() {}

void ItChildClient::SetHintMode(IteHintMode) {}

TWindow* ItChildClient::WhoAreYou(unsigned int code) {
    ItTools* parent = AsTool(Parent);
    // The question is passed up to the parent tool; a parent that is no tool ends the chain with
    // null.
    return parent ? parent->WhoAreYou(code) : nullptr;
}

void ItChildClient::DrawFocus() {}

GDC* ItChildClient::GetDC() { return dc_; }

void ItChildClient::ReleaseDC(GDC*) {}

void ItChildClient::SetDC() {
    // A second call keeps the existing context, and a call before the window exists does nothing.
    if (dc_ || !HWindow) return;
    dc_ = new GDC(HWindow, GDC::NoAutoDelete);
    // The class owns its context: releasing leaves it valid for the window's life.
    plat::ReleaseDC(HWindow, dc_->GetHDC());
}

void ItChildClient::SetBkBrush(unsigned long colour) {
    // The client owns the brush, so the old one is deleted before it is replaced; the destructor
    // deletes the last.
    delete brush_;
    brush_ = new TBrush(COLORREF(colour));
    SetBkgndColor(COLORREF(colour));
}

bool ItChildClient::IsDocumentReadOnly() { return false; }

// Here logical and real coordinates are the same; the way back, ConvertRealPosToLog, drops the
// fraction.
void ItChildClient::ConvertLogPosToReal(const Point_<long>& point, double& x, double& y) {
    x = double(point.x);
    y = double(point.y);
}

namespace {
// Toward zero, saturated to 32 bits; NaN gives 0.
long Truncate(double v) {
    // NaN has to be caught before the clamp, which would let it through to an undefined
    // conversion. For other values, -2.7 gives -2 and 1e12 gives 2147483647.
    if (std::isnan(v)) return 0;
    return long(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}
} // namespace

Point_<long> ItChildClient::ConvertRealPosToLog(double x, double y) { return {Truncate(x), Truncate(y)}; }

double ItChildClient::CVtoPP(double length) { return length; }

double ItChildClient::PPtoCV(double length) { return length; }

void ItChildClient::Paint(TDC& dc, bool erase, TRect& rect) { TOleWindow::Paint(dc, erase, rect); }

int ItChildClient::GetWindowType() { return 0; }

const char* ItChildClient::GetDocumentFileName() { return nullptr; }

bool ItChildClient::IsSibling(TWindow*) { return false; }

LRESULT ItChildClient::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return TWindow::WindowProc(message, wParam, lParam);
}

LRESULT ItChildClient::DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam) {
    return TWindow::DefWindowProcA(message, wParam, lParam);
}

bool ItChildClient::IsEqualWindowType(ItChildClient* other) {
    // typeid of the dereferenced objects compares their run-time classes, so a derived client
    // equals only a client of exactly its own class. Null gives false.
    return other && typeid(*this) == typeid(*other);
}

TWindow* ItChildClient::GetFrameParent() { return Parent; }

// Null when there is no scroller or it is of another class; callers have to test for it.
ItScroller* ItChildClient::GetItScroller() const { return dynamic_cast<ItScroller*>(Scroller); }

// ---- Picture and extent -------------------------------------------------------------------

FRect ItChildClient::ClientF() const {
    TRect r = GetClientRect();
    return FRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
}

void ItChildClient::SetPicture(const FRect& picture) {
    picture_ = picture;
    // Starting again from the bare picture drops the extent that earlier scrolling added.
    combined_ = picture_;
    CombinePictureWithWindowAndCursorPos();
}

void ItChildClient::SetPictureSize(const Size_<float>& size) {
    picture_.right = picture_.left + size.cx;
    picture_.bottom = picture_.top + size.cy;
    combined_ = picture_;
    CombinePictureWithWindowAndCursorPos();
}

namespace {
// Grows the first rectangle to enclose both; it expects left <= right and top <= bottom in each.
void Unite(FRect& into, const FRect& r) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}
} // namespace

// Afterwards combined_ covers at least the whole client area, so it is never narrower than the
// window. The cursor position plays no part.
void ItChildClient::CombinePictureWithWindowAndCursorPos() { Unite(combined_, ClientF()); }

// h holds half extents around p: p.x = 500 with h.cx = 50 means 450 to 550. combined_ is widened
// first because the scroller clips its target to it; a place outside the picture would otherwise
// be cut away.
void ItChildClient::ScrollToVisiblePosition(Point_<long>& p, Size_<long>& h) {
    FRect target(float(p.x - h.cx), float(p.y - h.cy), float(p.x + h.cx), float(p.y + h.cy));
    Unite(target, ClientF());
    Unite(combined_, target);
    if (ItScroller* s = GetItScroller()) s->ScrollToVisiblePosition(p, h);
}

void ItChildClient::ScrollToVisibleRect(Rect_<long>& r) {
    TRect client = GetClientRect();
    // A rectangle larger than the window is cut to the window's size from its left top corner.
    // With r from 100 to 1100 and a client 400 wide, w is 400, p.x is 300 and h.cx is 200, so 100
    // to 500 is brought into view.
    long w = std::min(std::labs(r.right - r.left), long(client.Width()));
    long v = std::min(std::labs(r.top - r.bottom), long(client.Height()));
    Point_<long> p(r.left + w / 2, r.top + v / 2);
    Size_<long> h(w / 2, v / 2);
    ScrollToVisiblePosition(p, h);
}

// ---- Queries ------------------------------------------------------------------------------

bool ItChildClient::GetScalingCentre(TPoint& centre) {
    TPoint p(0, 0);
    bool inside = true;
    TRect client = GetClientRect();
    if (HasFlag(kItToolFocused) && GetFocus() != HWindow) {
        for (TWindow* child : Children()) {
            ItTools* tool = AsTool(child);
            if (!tool || !tool->HasFlag(kItToolFocused)) continue;
            if (auto* inner = dynamic_cast<ItChildClient*>(child)) {
                GetCursorPos(&p);
                ScreenToClient(p);
                inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
                // The inner client answers in its own client coordinates, so the point travels
                // through screen coordinates into this window's. Its return value is not used:
                // inside was measured against this window.
                inner->GetScalingCentre(p);
                inner->ClientToScreen(p);
                ScreenToClient(p);
            } else {
                // A child that is not a document client gives its middle. Window rectangles are in
                // screen coordinates, hence the conversion below.
                TRect r = child->GetWindowRect();
                p = TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                ScreenToClient(p);
            }
            break;
        }
    } else {
        GetCursorPos(&p);
        ScreenToClient(p);
        // The right and bottom edges do not belong to the client area. In a client of 800 by 600 a
        // cursor outside gives (400, 300) and false.
        if (!(p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)) {
            p = TPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2);
            inside = false;
        }
    }
    centre = p;
    return inside;
}

// ---- Messages -----------------------------------------------------------------------------

void ItChildClient::EvPaint() {
    // Set before the base class paints, so drawing code already finds the window marked visible.
    ChangeFlag(kItToolVisible, true);
    TWindow::EvPaint();
}

// Whatever is returned here comes back as the lParam of the matching WM_IT_SCROLLER_END, so a
// derived window can carry state across the scroll.
long ItChildClient::EvItScrollerBegin(unsigned int, long) { return 0; }

long ItChildClient::EvItScrollerEnd(unsigned int, long) { return 0; }

namespace {

// Input swallowed while the drag runs, so that presses and keys cannot start another action in the
// middle of it. Mouse moves, the ending button and Escape are handled before this test.
bool DroppedDuringShift(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEACTIVATE:
    case WM_KEYUP:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL: return true;
    default: return false;
    }
}

} // namespace

// Runs the whole drag in a message loop of its own and returns when it is over. False means that
// no drag began and the caller still has to handle the press.
bool ItChildClient::ManualShiftProcessing(unsigned int keys, TPoint& point) {
    bool middle = keys & MK_MBUTTON;
    // The left button counts only with both Ctrl and Shift held: all three bits have to survive
    // the mask.
    bool left = (keys & (MK_LBUTTON | MK_CONTROL | MK_SHIFT)) == (MK_LBUTTON | MK_CONTROL | MK_SHIFT);
    ItScroller* scroller = GetItScroller();
    if ((!middle && !left) || !scroller || !HWindow) return false;
    // The drag ends with the button that began it; the middle one takes precedence when both
    // conditions hold.
    UINT endMessage = middle ? WM_MBUTTONUP : WM_LBUTTONUP;

    DefaultProcessing();
    LRESULT saved = SendMessage(WM_IT_SCROLLER_BEGIN, 0, 0);
    ItChildClientFlags::InitFlags((unsigned short)(ItChildClientFlags::GetFlags() | kItClientShifting));
    HCURSOR cursor = LoadCursor(ToolkitModule(), kItShiftCursorId);
    // Noted before the fallback replaces the cursor: only the one loaded from the module is
    // destroyed later, the system's is shared.
    bool ownCursor = cursor != nullptr;
    if (!cursor) cursor = LoadCursor(nullptr, IDC_SIZEALL);
    SetCursor(cursor);
    SendMessage(WM_IT_PROCESS, kItManualShiftProcess, 1);
    SendMessage(WM_IT_PROMPT, 0, reinterpret_cast<LPARAM>(ItToolkitString(kItShiftPromptId)));
    TPoint last = point;
    // With the capture, moves and the button's release still arrive when the mouse leaves the
    // window.
    SetCapture(HWindow);
    {
        // Whatever ends the drag, the window gets its capture, cursor, flag
        // and notices back before an exception moves on.
        struct Restore {
            ItChildClient* self;
            HCURSOR cursor;
            bool ownCursor;
            LRESULT saved;
            ~Restore() {
                // The capture may have passed to another window during the drag, and then it is
                // not this one's to release.
                if (self->HWindow && GetCapture() == self->HWindow) ReleaseCapture();
                self->SendMessage(WM_IT_PROCESS, kItManualShiftProcess, 0);
                self->SendMessage(WM_IT_PROMPT, 0, reinterpret_cast<LPARAM>(""));
                if (ownCursor) DestroyCursor(cursor);
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
                self->ItChildClientFlags::InitFlags(
                    (unsigned short)(self->ItChildClientFlags::GetFlags() & ~kItClientShifting));
                // Sent last, when the shifting flag is already cleared, with the value that the
                // opening notice returned.
                self->SendMessage(WM_IT_SCROLLER_END, 0, saved);
            }
        } restore{this, cursor, ownCursor, saved};

        for (;;) {
            MSG msg;
            // Waits for the next message instead of spinning.
            if (!GetMessage(&msg)) {
                // The loop has consumed WM_QUIT, so it is posted again with the same exit code.
                PostQuitMessage(int(msg.wParam)); // for the outer loop
                break;
            }
            if (!HWindow) break; // the window went away under the drag
            if (msg.message == endMessage || (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_ESCAPE)))
                break;
            if (msg.message == WM_MOUSEMOVE) {
                // The signed macros matter: under capture the coordinates go negative left of or
                // above the window.
                TPoint now(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
                // The picture follows the mouse: a move from x = 100 to 130 gives dx = -30, and a
                // scroll position 30 lower puts the picture 30 pixels further right.
                long dx = last.x - now.x, dy = last.y - now.y;
                if (dx || dy) scroller->ScrollTo(scroller->XPos + dx, scroller->YPos + dy);
                last = now;
                continue;
            }
            if (DroppedDuringShift(msg.message)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // An exception a handler threw during the drag goes on from here.
    TApplication::ResumeThrow();
    return true;
}
