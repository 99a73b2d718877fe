// The tool-window mixin.
#include <cstring>
#include <string>
#include <utility>

#include "platform/kernel/files.h"
#include "platform/ui/sysparams.h"
#include "gui/draw_rect.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"
#include "viewer/toolkit/toolkit.h"

using namespace plat;

// ---- ItToolFlags ---------------------------------------------------------------------

void ItToolFlags::InitFlags(unsigned short flags) {
    // The word is split by bytes: with both change flags and place 5 it is 0x0185, so ItFlags gets
    // 0x85 and highFlags_ gets 0x01. The size-changed and keep-bits flags live in the high byte
    // and would be lost without the second store.
    ItFlags::InitFlags(flags);
    highFlags_ = uint8_t(flags >> 8);
}

unsigned short ItToolFlags::GetFlags() const {
    return (unsigned short)(ItFlags::GetFlags() | (unsigned(highFlags_) << 8));
}

// ---- Helpers ----------------------------------------------------------------------------

namespace {

TWindow* MainWindow() {
    TApplication* app = TApplication::Current();
    return app ? app->GetMainWindow() : nullptr;
}

// A window object can exist without a system window, before creation or after destruction, so the
// object pointer alone does not allow a message to be sent.
bool HasHandle(const TWindow* w) { return w && w->HWindow; }

// Hint n in the main window's status bar, or the hint cleared (n < 0).
void SendHint(TWindow* to, long id) {
    if (!HasHandle(to)) return;
    // The id fills the low word and the flags word stays 0: hint 6252 goes out as 0x0000186C. This
    // holds for ids up to 0xFFFF; a larger one would spill into the flags.
    WPARAM select = id < 0 ? MAKEWPARAM(0, 0xFFFF) : WPARAM(unsigned(id));
    to->SendMessage(WM_MENUSELECT, select, 0);
    to->SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
}

void ClearHint(TWindow* to) { SendHint(to, -1); }

TPoint CursorPos() {
    TPoint p;
    GetCursorPos(&p);
    return p;
}

// In w's tree: a child that fits, else the first fit through the tool children.
TWindow* FindInTree(TWindow* w, bool (*test)(TWindow*, void*), void* argument) {
    // w itself is not tested. Its direct children all come before any deeper window, so the
    // nearest level wins; children that are not tools are tested but not entered.
    if (!w) return nullptr;
    if (TWindow* found = w->FirstThat(test, argument)) return found;
    for (TWindow* child : w->Children())
        if (AsTool(child))
            if (TWindow* found = FindInTree(child, test, argument)) return found;
    return nullptr;
}

bool IsSelfOrDescendant(TWindow* root, TWindow* w) {
    for (; w; w = w->Parent)
        if (w == root) return true;
    return false;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------

TWindow* ItTools::atMouse = nullptr;

// The hint id is copied from the window here, so a later SetId leaves the hint as it was.
ItTools::ItTools(TWindow* w, IteHintMode mode, ItePlace place, int x, int y)
    : window(w), anchor{x, y}, hintMode(mode), hintId(w->GetId()) {
    InitFlags((unsigned short)(unsigned(place) & kItToolPlaceMask));
    // The attribute serves a window still to be created; one that already exists needs its live
    // style changed as well.
    window->Attr.Style |= WS_CLIPSIBLINGS;
    if (window->HWindow) window->SetStyle(window->GetStyle() | WS_CLIPSIBLINGS);
}

ItTools::~ItTools() {
    // The derived parts are gone: messages that moving the focus sends to
    // this window must not reach them.
    window->StopDispatch();
    TWindow* parent = window->Parent;
    if (HasHandle(parent)) {
        if (ItTools* p = AsTool(parent)) {
            // A focused tool lets the parent pass the focus to another child and names itself so
            // that it is skipped. An unfocused one only has to vanish from the parent's
            // activeChild, which would otherwise point to a destroyed object.
            if (HasFlag(kItToolFocused))
                p->TakeFocus(window);
            else if (p->activeChild == window)
                p->SetActive(nullptr);
        }
    }
    // atMouse is shared by the whole program and would outlive this window, so it is cleared
    // together with the hint it stands for.
    if (atMouse == window) {
        ClearHint(MainWindow());
        atMouse = nullptr;
    }
}

// The bit may be a mask of several flags, in either byte: SetPosFromAttr clears 0x0080 and 0x0100
// in one call.
void ItTools::ChangeFlag(unsigned short bit, bool on) {
    unsigned short f = GetFlags();
    InitFlags(on ? (unsigned short)(f | bit) : (unsigned short)(f & ~bit));
}

// ---- Geometry ----------------------------------------------------------------------------

TPoint ItTools::GetClPos() const { return TPoint(0, 0); }

TSize ItTools::GetClSize() const {
    if (window->HWindow) return window->GetClientRect().Size();
    // Without a system window the height is worked out from the attributes: 200 with a thick frame
    // and a caption, at metrics of 1 and 20, gives 200 - 2 - 20 = 178.
    int h = window->Attr.H;
    if (window->Attr.Style & WS_THICKFRAME) h -= 2 * GetSystemMetrics(SM_CYBORDER);
    if (Place() == itePlaceCaption) h -= GetSystemMetrics(SM_CYCAPTION);
    return TSize(window->Attr.W, h);
}

TRect ItTools::GetClRect() const { return TRect(GetClPos(), GetClSize()); }

TPoint ItTools::GetPos(ItePosParam param) const {
    // Only itePosAnchor yields the anchor; the two other values both yield the position
    // attributes.
    if (param == itePosAnchor) return TPoint(int(anchor.x), int(anchor.y));
    return TPoint(window->Attr.X, window->Attr.Y);
}

TSize ItTools::GetSize() const { return TSize(window->Attr.W, window->Attr.H); }

TRect ItTools::GetRect() const {
    TRect r = GetScreenRect();
    TWindow* parent = window->Parent;
    // Without a parent window the rectangle stays in screen coordinates.
    if (HasHandle(parent)) {
        TPoint a = r.TopLeft(), b = r.BottomRight();
        parent->ScreenToClient(a);
        parent->ScreenToClient(b);
        r = TRect(a, b);
    }
    return r;
}

TRect ItTools::GetScreenRect() const { return window->GetWindowRect(); }

unsigned int ItTools::GetId() const { return window->GetId(); }

char* ItTools::GetText(char* buffer, int size) const {
    window->GetWindowText(buffer, size);
    return buffer;
}

int ItTools::GetTextLen() const { return window->GetWindowTextLength(); }

// Null when there is no system window, so callers must test the result; ReleaseDC accepts that
// null, since deleting it does nothing.
GDC* ItTools::GetDC() { return window->HWindow ? new GDC(window->HWindow, GDC::AutoDelete) : nullptr; }

void ItTools::ReleaseDC(GDC* dc) { delete dc; }

void ItTools::SetHintMode(IteHintMode mode) { hintMode = mode; }

// A hint id of 0 means that none is set: SetHintId(0) makes the hint follow the window's current
// id again.
unsigned int ItTools::GetHintId() const { return hintId ? hintId : GetId(); }

void ItTools::SetHintId(unsigned int id) { hintId = id; }

unsigned int ItTools::GetHelpId(bool& flag) {
    flag = false;
    return GetHintId();
}

const char* ItTools::ToolsGetTipText(HINSTANCE module) {
    bool flag;
    return ItResId(ResId(GetHelpId(flag)), module).Text();
}

// ---- Placement --------------------------------------------------------------------------

namespace {
// Replaces the attributes by the values other than "no change"; true when one differs.
bool ReplaceAttr(int& first, int& second, Int a, Int b) {
    bool changed = false;
    // Only a real difference counts as a change. With 10 and 20 stored, the pair (-32767, 25)
    // leaves 10, stores 25 and returns true; repeating it returns false, and no move is requested.
    if (a != kItNoChange && a != first) first = a, changed = true;
    if (b != kItNoChange && b != second) second = b, changed = true;
    return changed;
}
} // namespace

// This only records the wish: the window stays where it is until SetPosFromAttr runs, so several
// changes can be gathered into one move.
void ItTools::SetPosAttr(Int x, Int y) {
    if (ReplaceAttr(window->Attr.X, window->Attr.Y, x, y)) ChangeFlag(kItToolPosChanged, true);
}

void ItTools::SetSizeAttr(Int width, Int height) {
    if (ReplaceAttr(window->Attr.W, window->Attr.H, width, height)) ChangeFlag(kItToolSizeChanged, true);
}

bool ItTools::Convert(const TPoint& in, TPoint& out, const TSize* size, const TSize* parentSize) {
    // The eight places come down to four corners: 0 top left, 1 bottom left, 2 bottom right, 3 top
    // right. Where the result is false, out is left untouched.
    int corner;
    switch (Place()) {
    case 0:
    case 2: corner = 0; break;
    case 3:
    case 4: corner = 1; break;
    case 5:
    case 6: corner = 2; break;
    case 1:
    case 7: corner = 3; break;
    default: return false;
    }
    // At the top left the anchor is the position, so this case works even before the parent has a
    // window.
    if (corner == 0) {
        out = in;
        return true;
    }
    TSize p;
    if (parentSize) {
        p = *parentSize;
    } else {
        if (!HasHandle(window->Parent)) return false;
        p = window->Parent->GetClientRect().Size();
    }
    TSize s = size ? *size : GetSize();
    switch (corner) {
    case 1: out = TPoint(in.x, p.cy - s.cy - in.y); break;
    // With a parent of 800 x 600, a tool of 100 x 40 and the anchor (10, 5), the position is (690,
    // 555). Putting (690, 555) in gives (10, 5) again, which is why one function serves both
    // directions.
    case 2: out = TPoint(p.cx - s.cx - in.x, p.cy - s.cy - in.y); break;
    default: out = TPoint(p.cx - s.cx - in.x, in.y); break;
    }
    return true;
}

void ItTools::__SetPos(TPoint& point, ItePosParam param) {
    if (param == itePosAnchor) {
        // The anchor is kept even when no position can be computed yet, so a later __SetSize can
        // still place the tool from it.
        anchor = {point.x, point.y};
        TPoint pos;
        if (Convert(point, pos, nullptr, nullptr)) SetPosAttr(pos.x, pos.y);
    } else {
        SetPosAttr(point.x, point.y);
        TPoint a;
        // Convert uses the size attributes here, so a new size must be stored before an anchor is
        // derived.
        if (param == itePosDerive && Convert(point, a, nullptr, nullptr)) anchor = {a.x, a.y};
    }
}

void ItTools::__SetSize(TSize& size) {
    TPoint pos;
    // The position is recomputed for the new size so that the anchored corner stays put. At the
    // bottom right of an 800 x 600 parent with anchor (10, 5), growing from 100 to 150 wide moves
    // x from 690 to 640, and the right edge stays at 790.
    if (Convert(TPoint(int(anchor.x), int(anchor.y)), pos, &size, nullptr)) SetPosAttr(pos.x, pos.y);
    SetSizeAttr(size.cx, size.cy);
}

bool ItTools::__SetLocFromAttr() {
    TPoint a;
    // The way back from __SetPos: the anchor is derived from the position attributes, and it is
    // left alone when the place has no corner.
    if (!Convert(GetPos(itePosAbsolute), a, nullptr, nullptr)) return false;
    anchor = {a.x, a.y};
    return true;
}

void ItTools::SetPos(TPoint& point, bool redraw, ItePosParam param) {
    // An absolute position leaves the anchor as it was, so for an anchored place the next
    // __SetSize puts the tool back at its anchor.
    if (param == itePosAbsolute)
        SetPosAttr(point.x, point.y);
    else
        __SetPos(point, param);
    SetPosFromAttr(redraw);
}

void ItTools::SetSize(TSize& size, bool redraw) {
    __SetSize(size);
    SetPosFromAttr(redraw);
}

void ItTools::SetPos(TPoint& point, TSize& size, bool redraw, ItePosParam param) {
    // The size goes first: __SetSize moves the position to the old anchor, which the given point
    // then overrides, and converting that point needs the new size.
    __SetSize(size);
    if (param == itePosAbsolute)
        SetPosAttr(point.x, point.y);
    else
        __SetPos(point, param);
    SetPosFromAttr(redraw);
}

void ItTools::SetPosFromAttr(bool redraw) {
    bool posChanged = HasFlag(kItToolPosChanged), sizeChanged = HasFlag(kItToolSizeChanged);
    if (!posChanged && !sizeChanged) return;
    if (window->HWindow) {
        const TWindowAttr& a = window->Attr;
        bool move = true;
        TWindow* parent = window->Parent;
        // GetRect asks the system and so still gives the old place, while the attributes already
        // hold the new one. This must therefore run before SetWindowPos. The result decides
        // whether a pure move is carried out; a change of size is carried out in either case.
        if (redraw && HasFlag(kItToolVisible) && HasHandle(parent))
            move = Invalidate(parent->HWindow, TRect(a.X, a.Y, a.X + a.W, a.Y + a.H), GetRect());
        if (sizeChanged || move) {
            UINT flags = SWP_NOZORDER;
            if (!redraw)
                flags |= SWP_NOREDRAW;
            else if (!HasFlag(kItToolKeepBits))
                flags |= SWP_NOCOPYBITS;
            // The part that did not change is masked out, so its attributes cannot disturb the
            // live window.
            if (!posChanged) flags |= SWP_NOMOVE;
            if (!sizeChanged) flags |= SWP_NOSIZE;
            plat::SetWindowPos(window->HWindow, nullptr, a.X, a.Y, a.W, a.H, flags);
        }
    }
    // The flags are also cleared when there is no system window yet: the attributes are then what
    // the window will be created with.
    ChangeFlag(kItToolPosChanged | kItToolSizeChanged, false);
}

void ItTools::CorrectAttr(ItLayoutArray* rules) {
    if (!layoutCallback) return;
    const TWindowAttr& a = window->Attr;
    ItLayoutRecord r{a.X, a.Y, a.W, a.H};
    // The callback edits a copy, and the setters then flag only what differs. A field it sets to
    // -32767 keeps its old value. The anchor is not adjusted, and nothing moves before
    // SetPosFromAttr.
    layoutCallback(window, &r, rules);
    SetPosAttr(Int(r.x), Int(r.y));
    SetSizeAttr(Int(r.width), Int(r.height));
}

// ---- Text, id, state -----------------------------------------------------------------------

void ItTools::SetText(char* text) {
    if (window->HWindow) window->SetWindowText(text);
}

void ItTools::SetId(unsigned int id) { window->SetId(id); }

// Returns the previous active child, so that a caller can restore it.
TWindow* ItTools::SetActive(TWindow* child) { return std::exchange(activeChild, child); }

bool ItTools::SetGrayed(bool grayed) {
    // A tool already in the wanted state ends the call here, and its children are not visited.
    if (grayed == HasFlag(kItToolGrayed)) return false;
    ChangeFlag(kItToolGrayed, grayed);
    if (window->HWindow) window->EnableWindow(!grayed);
    // The loop runs over a copy of the child list, because an override called from it may add or
    // remove children.
    for (TWindow* child : std::vector<TWindow*>(window->Children()))
        if (ItTools* t = AsTool(child)) t->SetGrayed(grayed);
    return true;
}

void ItTools::SetMessageReceiver(TWindow*) {}

void ItTools::SetFont(TFont*, bool) {}

void ItTools::LateGrayed() {
    // SetGrayed before creation can only record the flag. EvPaint gets here through GrayWindow and
    // brings the system window into line with it.
    if (window->HWindow) window->EnableWindow(!HasFlag(kItToolGrayed));
}

void ItTools::GrayWindow() { LateGrayed(); }

TWindow* ItTools::WhoAreYou(unsigned int) { return window; }

TWindow* ItTools::NextObject(TWindow* w) { return w ? w->Next() : nullptr; }

TWindow* ItTools::PreviousObject(TWindow* w) { return w ? w->Previous() : nullptr; }

void ItTools::MoveWindowOnParentScroll(Size_<long>&) {}

void ItTools::ScrollNotification(const Size_<long>& offset) {
    if (!window->HWindow) return;
    for (TWindow* child : std::vector<TWindow*>(window->Children()))
        if (ItTools* t = AsTool(child)) {
            // Each child gets its own copy: MoveWindowOnParentScroll takes a changeable reference,
            // and one child's changes must not reach the next.
            Size_<long> o = offset;
            t->MoveWindowOnParentScroll(o);
        }
}

// ---- Showing and hiding --------------------------------------------------------------------

void ItTools::WillShow(bool now) {
    // The flag is set by painting, not by showing, so a second call before the first paint sends
    // the notice again.
    if (HasFlag(kItToolVisible)) return;
    TWindow* parent = window->Parent;
    if (HasHandle(parent) && Place() != itePlaceClient)
        parent->SendMessage(WM_PARENTNOTIFY, kItParentNotifyShow, reinterpret_cast<LPARAM>(window->HWindow));
    if (now) window->Show(SW_SHOWNORMAL);
}

namespace {
// Walks through children that are not tools as well, since tools may lie below them. It changes
// flags only and sends no notices.
void ClearVisible(TWindow* w) {
    if (ItTools* t = AsTool(w)) t->ChangeFlag(kItToolVisible, false);
    for (TWindow* child : w->Children()) ClearVisible(child);
}
} // namespace

void ItTools::WillHide(bool now) {
    // The system is asked here rather than the flag, because a window that is shown but not yet
    // painted must be hidden too.
    if (!window->HWindow || !window->IsWindowVisible()) return;
    // Cleared before the window goes, so that DrawFocus paints no frame on it meanwhile and the
    // next WillShow does not take it for shown.
    ClearVisible(window);
    TWindow* parent = window->Parent;
    if (HasHandle(parent) && Place() != itePlaceClient)
        parent->SendMessage(WM_PARENTNOTIFY, kItParentNotifyHide, reinterpret_cast<LPARAM>(window->HWindow));
    if (now) window->Show(SW_HIDE);
}

void ItTools::JustShow() { window->Show(SW_SHOWNORMAL); }

void ItTools::JustHide() {
    // Unlike WillHide, this sends the parent no notice and clears only this tool's own flag.
    ChangeFlag(kItToolVisible, false);
    window->Show(SW_HIDE);
}

// ---- Focus --------------------------------------------------------------------------------

void ItTools::TakeFocus(TWindow* leaving) {
    // The first tool child other than the leaving one is activated and the search ends there; with
    // no such child the parent has no active child left.
    for (TWindow* child : window->Children()) {
        if (child == leaving) continue; // may be under destruction: never cast it
        if (ItTools* t = AsTool(child)) {
            t->WillActivate();
            return;
        }
    }
    activeChild = nullptr;
}

// Follows the activeChild chain downwards and gives the system focus to the window at its end. A
// tool without an active child first tries its first child; one whose activeChild is itself keeps
// the focus.
void ItTools::WillActivate() {
    if (!window->HWindow || HasFlag(kItToolGrayed)) return;
    if (!activeChild && window->GetFirstChild()) {
        TWindow* first = window->GetFirstChild();
        if (AsTool(first)) activeChild = first;
    }
    if (HasHandle(activeChild) && activeChild != window) {
        if (ItTools* t = AsTool(activeChild))
            t->WillActivate();
        else
            plat::SetFocus(activeChild->HWindow);
    } else {
        plat::SetFocus(window->HWindow);
    }
    // Set on the way back out of the recursion, so inner tools are flagged and framed before the
    // tools around them.
    ChangeFlag(kItToolFocused, true);
    DrawFocus();
}

// Keeps the focus flags along the parent chain. On gain, other is the window that lost the focus
// or the child reporting upwards; on loss it is the window that gets it. When the focus goes from
// child A to sibling B in panel P, A asks P, which finds B inside itself and stays focused, and A
// drops its flag. Then B reports to P, which only makes B its active child, and B sets its flag.
void ItTools::SetFocus(TWindow* other, bool gained) {
    TWindow* found =
        gained ? window->FirstThat(FindForPWO, other) : (IsSelfOrDescendant(window, other) ? other : nullptr);
    bool focused = HasFlag(kItToolFocused);
    // The focus stays inside this tool, so neither its flag nor those of its parents change; at
    // most the active child does.
    if (found && (!gained || focused)) {
        if (gained && activeChild != window) activeChild = found;
        return;
    }
    TWindow* parent = window->Parent;
    // At the top of the tree a known other window means that the focus only moves within the
    // program, so the flag is left alone. A null other goes on to the flag change below.
    if (!parent && other) {
        if (gained && activeChild != window) activeChild = found;
        return;
    }
    if (ItTools* p = AsTool(parent)) {
        if (gained) {
            // The parent hears of this window, not of the one that lost the focus, so that it
            // finds its own direct child and can make it active.
            p->SetFocus(window, true);
            p->SetActive(window);
        } else {
            p->SetFocus(other, false);
        }
    }
    if (focused != gained) {
        ChangeFlag(kItToolFocused, gained);
        DrawFocus();
    }
}

bool ItTools::LateFocused() {
    // Repairs a tool that is flagged as focused while the system focus is neither on it nor below
    // it. True means that the focus was moved just now.
    if (!HasFlag(kItToolFocused) || !window->HWindow) return false;
    HWND focus = GetFocus();
    if (focus == window->HWindow || IsChild(window->HWindow, focus)) return false;
    plat::SetFocus(window->HWindow);
    return true;
}

void ItTools::DrawFocus() {
    // Before the first paint there is nothing to frame, which is why EvPaint sets the visible flag
    // before it calls this.
    if (!window->HWindow || !HasFlag(kItToolVisible) || !(window->GetStyle() & WS_BORDER)) return;
    WindowGDC dc(window->HWindow);
    // The context covers the whole window, so (0, 0) is the corner of the border and not of the
    // client area. Losing the focus draws the same rectangle again in colour 0.
    DrawRect(dc, TRect(0, 0, window->Attr.W, window->Attr.H), HasFlag(kItToolFocused) ? 0xFFFF : 0, PS_SOLID,
             1);
}

// ---- Finding and messaging -------------------------------------------------------------------

TWindow* ItTools::FindObject(bool (*test)(TWindow*, void*), void* argument) {
    return FindInTree(window, test, argument);
}

TWindow* ItTools::GetPtr(HWND hwnd, TWindow* start) { return ::GetPtr(hwnd, start); }

namespace {
LRESULT SendIfWindow(TWindow* w, unsigned message, unsigned wParam, long lParam) {
    // A missing receiver also gives 0, so callers cannot tell it from a receiver that answers 0.
    return HasHandle(w) ? w->SendMessage(message, wParam, LPARAM(lParam)) : 0;
}
} // namespace

long ItTools::ToolsSendMessage(TWindow* target, unsigned int message, unsigned int wParam, long lParam) {
    // The target is only compared with the windows in the tree and is not used before it is found
    // there, so a pointer in neither tree simply gives 0.
    TWindow* found = window->HWindow ? FindObject(FindForPWO, target) : nullptr;
    if (!found) found = FindInTree(MainWindow(), FindForPWO, target);
    return long(SendIfWindow(found, message, wParam, lParam));
}

long ItTools::ToolsSendMessage(char* name, unsigned int message, unsigned int wParam, long lParam) {
    // The tool's own tree comes first, so of two tools with the same text the one below this tool
    // gets the message.
    TWindow* found = window->HWindow ? FindObject(FindForName, name) : nullptr;
    if (!found) found = FindInTree(MainWindow(), FindForName, name);
    return long(SendIfWindow(found, message, wParam, lParam));
}

long ItTools::ToolsSendMessage(unsigned int id, unsigned int message, unsigned int wParam, long lParam) {
    TWindow* found;
    if (id == 0xFFFE)
        found = window;
    else if (id == 0xFFFF)
        found = window->Parent;
    else {
        void* arg = reinterpret_cast<void*>(uintptr_t(id));
        // FindForId does not ask for a tool, so an ordinary control with this id can receive the
        // message too.
        found = FindObject(FindForId, arg);
        if (!found) found = FindInTree(MainWindow(), FindForId, arg);
    }
    return long(SendIfWindow(found, message, wParam, lParam));
}

void ItTools::ParentForwardMessage(unsigned int message, unsigned int wParam, long lParam) {
    for (TWindow* p = window->Parent; HasHandle(p); p = p->Parent) {
        // A nonzero answer counts as handled and ends the climb. The first parent that is not a
        // tool still gets the message, but nothing above it does.
        if (p->SendMessage(message, wParam, LPARAM(lParam)) != 0 || !AsTool(p)) return;
    }
}

void ItTools::ChildForwardMessage(unsigned int message, unsigned int wParam, long lParam) {
    if (!window->HWindow) return;
    window->SendMessage(message, wParam, LPARAM(lParam));
    // The list is copied after the tool has handled the message itself, so children it created
    // while doing so are included.
    for (TWindow* child : std::vector<TWindow*>(window->Children()))
        if (ItTools* t = AsTool(child)) t->ChildForwardMessage(message, wParam, lParam);
}

// ---- Hints --------------------------------------------------------------------------------

void ItTools::HintsProcessing() {
    // The hint of this tool is already on show; without this test each mouse move would send it
    // again.
    if (atMouse == window) return;
    TWindow* main = MainWindow();
    if (atMouse && main) ClearHint(main);
    TPoint cursor = CursorPos();
    // The search can end in a child of this window, or at null, so the hint shown need not be this
    // window's.
    atMouse = FindLowerChildForPos(window, cursor);
    if (atMouse && atMouse->IsWindowVisible())
        if (ItTools* t = AsTool(atMouse)) SendHint(main, long(t->GetHintId()));
}

void ItTools::HintsMouseMove(unsigned int keys, TPoint&) {
    // The point handed in is not used: FindLowerChildForPos needs screen coordinates, which the
    // cursor position has.
    TPoint cursor = CursorPos();
    if (hintMode == iteHintsOnMove || (hintMode == iteHintsWhilePressed && (keys & MK_LBUTTON) &&
                                       FindLowerChildForPos(window, cursor) == window)) {
        HintsProcessing();
    } else if (atMouse != window) {
        // No hint is due in this mode, but the tool is remembered, so that further moves over it
        // do not clear the status bar each time.
        atMouse = FindLowerChildForPos(window, cursor);
        ClearHint(MainWindow());
    }
}

void ItTools::HintsLButtonDown(unsigned int, TPoint&) {
    if (hintMode == iteHintsWhilePressed) HintsProcessing();
}

void ItTools::HintsLButtonUp(unsigned int, TPoint&) {
    if (hintMode == iteHintsWhilePressed && window->Parent) {
        ClearHint(MainWindow());
        // Forgetting the tool lets the next press show the hint again, as HintsProcessing does
        // nothing while atMouse is still this window.
        atMouse = nullptr;
    }
}

void ItTools::ToolsIdleAction(long count) {
    // Only the main window does this, on the first idle call of a row. It catches a mouse that has
    // left the hinted tool for a place where no tool handles the move.
    if (count != 0 || !atMouse || window != MainWindow()) return;
    TPoint cursor = CursorPos();
    if (FindLowerChildForPos(window, cursor) != atMouse) {
        ClearHint(window);
        atMouse = nullptr;
    }
}

// ---- Message handlers ------------------------------------------------------------------------

TResponseTableEntry<GENERIC> ItTools::__entries[] = {
    {WM_PAINT, 0, &OwlVoid<&ItTools::EvPaint>},
    {WM_SETFOCUS, 0, &OwlHwnd<&ItTools::EvSetFocus>},
    {WM_KILLFOCUS, 0, &OwlHwnd<&ItTools::EvKillFocus>},
    {WM_MOUSEMOVE, 0, &OwlMouse<&ItTools::EvMouseMove>},
    {WM_LBUTTONDOWN, 0, &OwlMouse<&ItTools::EvLButtonDown>},
    {WM_LBUTTONUP, 0, &OwlMouse<&ItTools::EvLButtonUp>},
    {WM_NCHITTEST, 0,
     [](TEventHandler& h, WPARAM, LPARAM l) -> LRESULT {
         // These macros keep the sign, since screen coordinates are negative on a monitor to the
         // left of or above the main one.
         TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
         // TEventHandler is a virtual base of ItTools, and the language allows no static_cast down
         // from one, hence the run-time cast here and in the entries below.
         return LRESULT(dynamic_cast<ItTools&>(h).EvNCHitTest(p));
     }},
    {WM_MENUSELECT, 0,
     [](TEventHandler& h, WPARAM w, LPARAM l) -> LRESULT {
         dynamic_cast<ItTools&>(h).EvMenuSelect(LOWORD(w), HIWORD(w), reinterpret_cast<HMENU>(l));
         return 0;
     }},
    {WM_ENTERIDLE, 0,
     [](TEventHandler& h, WPARAM w, LPARAM l) -> LRESULT {
         dynamic_cast<ItTools&>(h).EvEnterIdle(unsigned(w), reinterpret_cast<HWND>(l));
         return 0;
     }},
    {WM_IT_SETCURSOR, 0, &OwlWParamLParam<&ItTools::EvItSetCursor>},
    {0, 0, nullptr},
};

bool ItTools::Find(TEventHandler::TEventInfo& info, TEventHandler::TEqualOperator equal) {
    return TEventHandler::SearchEntries(__entries, info, equal);
}

void ItTools::EvPaint() {
    // The order matters: the flag must be set for DrawFocus to draw, and the frame comes after the
    // default painting so that it is not painted over.
    ChangeFlag(kItToolVisible, true);
    LateFocused();
    GrayWindow();
    window->DefaultProcessing();
    DrawFocus();
}

void ItTools::EvSetFocus(HWND lost) {
    // A grayed tool skips the default handling, but the focus flags are still updated so that
    // those of its parents stay right.
    if (!HasFlag(kItToolGrayed)) window->DefaultProcessing();
    SetFocus(::GetPtr(lost, nullptr), true);
}

void ItTools::EvKillFocus(HWND gets) {
    if (!HasFlag(kItToolGrayed)) window->DefaultProcessing();
    SetFocus(::GetPtr(gets, nullptr), false);
}

void ItTools::EvMouseMove(unsigned int keys, TPoint& point) {
    HintsMouseMove(keys, point);
    window->DefaultProcessing();
}

void ItTools::EvLButtonDown(unsigned int keys, TPoint& point) {
    HintsLButtonDown(keys, point);
    window->DefaultProcessing();
}

void ItTools::EvLButtonUp(unsigned int keys, TPoint& point) {
    HintsLButtonUp(keys, point);
    window->DefaultProcessing();
}

unsigned int ItTools::EvNCHitTest(TPoint&) { return unsigned(window->DefaultProcessing()); }

// The whole menu and window handles go on: a handle cut to 16 bits could
// name another window or none.
void ItTools::EvMenuSelect(unsigned int item, unsigned int flags, HMENU menu) {
    TWindow* main = MainWindow();
    // The main window must not forward to itself, as the message would come back here without end.
    if (!HasHandle(main) || main == window) {
        window->DefaultProcessing();
        return;
    }
    // Puts back together the item and flags that the table entry took apart, item in the low word.
    main->SendMessage(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
}

void ItTools::EvEnterIdle(unsigned int source, HWND w) {
    TWindow* main = MainWindow();
    if (!HasHandle(main) || main == window) {
        window->DefaultProcessing();
        return;
    }
    main->SendMessage(WM_ENTERIDLE, source, reinterpret_cast<LPARAM>(w));
}

long ItTools::EvItSetCursor(unsigned int wParam, long lParam) {
    if (window->HWindow) window->SendMessage(WM_SETCURSOR, wParam, LPARAM(lParam));
    // The answer is 1 whatever WM_SETCURSOR returned, and also when there is no window.
    return 1;
}

// ---- Predicates ----------------------------------------------------------------------------

ItTools* AsTool(TWindow* w) { return w ? dynamic_cast<ItTools*>(w) : nullptr; }

// The address is compared before the cast, so only w, which comes from the tree, is looked into
// and never the object searched for.
bool FindForPWO(TWindow* w, void* object) { return w && w == object && AsTool(w); }

bool FindForName(TWindow* w, void* name) {
    ItTools* t = AsTool(w);
    if (!t || !name) return false;
    // One more character for the terminating zero, which the size given to GetText includes. The
    // whole text must match, case included.
    std::string text(size_t(t->GetTextLen()) + 1, '\0');
    t->GetText(text.data(), int(text.size()));
    return std::strcmp(text.c_str(), static_cast<const char*>(name)) == 0;
}

// A null handle would match any window not yet created; GetPtr turns null away before it searches.
bool FindForHWND(TWindow* w, void* hwnd) { return w && w->HWindow == hwnd; }

bool FindForId(TWindow* w, void* id) { return w && w->GetId() == unsigned(reinterpret_cast<uintptr_t>(id)); }

namespace {
bool InRange(unsigned id, void* range) {
    auto r = unsigned(reinterpret_cast<uintptr_t>(range));
    // Both bounds belong to the range: 0x00C80064 accepts ids 100 to 200. An id above 0xFFFF
    // cannot match.
    return id >= (r & 0xFFFF) && id <= (r >> 16);
}
} // namespace

bool FindForIdRange(TWindow* w, void* range) { return w && InRange(w->GetId(), range); }

bool FindForIdRangeVisible(TWindow* w, void* range) {
    ItTools* t = AsTool(w);
    // Visible means painted since last hidden, so a tool just shown is not found before its first
    // paint.
    return t && InRange(t->GetId(), range) && t->HasFlag(kItToolVisible);
}

bool FindForPos(TWindow* w, void* screenPoint) {
    ItTools* t = AsTool(w);
    // Only windows without children match, so a container never hides the tool inside it.
    if (!t || !screenPoint || w->NumChildren() != 0) return false;
    const auto* p = static_cast<const TPoint*>(screenPoint);
    TRect r = t->GetScreenRect();
    // The right and bottom edges lie outside: a tool from 10 to 20 has x = 19 but not x = 20.
    return p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom;
}

TWindow* GetPtr(HWND hwnd, TWindow* start) {
    if (!hwnd) return nullptr;
    // An object that is not a tool gives null at once; the tree is searched only when the handle
    // leads to no object.
    if (TWindow* object = TWindow::GetWindowPtr(hwnd)) return AsTool(object) ? object : nullptr;
    if (!start) start = MainWindow();
    if (!start || hwnd == start->HWindow) return start;
    ItTools* t = AsTool(start);
    return t ? t->FindObject(FindForHWND, hwnd) : nullptr;
}

// Goes down one window level at a time, turning the screen point into client coordinates at each.
// ChildWindowFromPoint also returns hidden windows, so callers that need a visible one must test
// for it. If the innermost window is not a tool, the result is null and not the nearest tool above
// it.
TWindow* FindLowerChildForPos(TWindow* w, TPoint& screenPoint) {
    if (!w) w = MainWindow();
    if (!HasHandle(w)) return nullptr;
    HWND current = w->HWindow, result = nullptr;
    for (;;) {
        POINT local = screenPoint;
        ScreenToClient(current, &local);
        HWND child = ChildWindowFromPoint(current, local);
        if (!child) break;
        if (child == current) {
            result = current;
            break;
        }
        current = child;
    }
    // The point lies outside the client area reached last, so the answer falls back to the
    // starting window.
    if (!result) result = w->HWindow;
    return GetPtr(result, nullptr);
}

// ---- Mouse wheel -------------------------------------------------------------------------

bool IsOSSupportMouseWheel() {
    uint32_t v = plat::GetVersion();
    bool consumer = v & 0x80000000u;
    // The low byte is the major and the next byte the minor version: 4.0 reads 0x0004 and 4.10
    // reads 0x0A04, so the first test below matches Windows 95 but not 98.
    unsigned low = v & 0xFFFF;
    return !((consumer && low == 4) || (!consumer && low == 3));
}

unsigned int RegisterMouseWheel() {
    // The system gives every program the same number for the same string, and that number is at
    // least 0xC000, so 0 is free to mean that no registered message is needed.
    return IsOSSupportMouseWheel() ? 0 : RegisterWindowMessage("MSWHEEL_ROLLMSG");
}

long B_U_S_POINT_Dispatch(GENERIC& object, bool (GENERIC::*handler)(unsigned int, short, TPoint&),
                          unsigned int wParam, long lParam) {
    // Going through 16 bits keeps the sign: a low word of 0xFFF6 is x = -10, not 65526.
    TPoint p(int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
    // The high word is the signed wheel movement, so 0xFF88 becomes -120; the low word holds the
    // key flags.
    return (object.*handler)(wParam & 0xFFFF, short(int16_t(wParam >> 16)), p) ? 1 : 0;
}
