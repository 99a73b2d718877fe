#pragma once
// The window system: an in-process system of windows of our own.
//
// Windows have handles, classes with a window procedure, a parent (child
// windows) or an owner (top-level windows), a position in the parent's client
// area (screen for top-level windows), a text, styles, an id and user data.
// Messages are sent (the procedure runs at once) or posted to the queue of
// the GUI thread; input (keys, the mouse) waits in a queue of its own. The
// message loop takes posted messages first, then input, then painting, then
// due timers, and between them waits on the queues, on timers and on the
// input sources (file descriptors) that other parts of the platform register.
// A key goes to the window that has the focus when it is taken: keys typed
// ahead of a window that a key before them opens reach that window.
//
// Every window owns a memory surface (a cairo image of its client size) into
// which it paints through the device contexts of the graphics layer; a window
// has no frame of its own, so its window and client rectangles have the same
// size. Headless is the default: nothing is shown, tests drive windows by
// messages and the input functions below and read their pixels. A presenter
// (see presenter.h) can show the same windows on a display without the window
// system changing.
//
// Texts are in the system's code page. Only the GUI thread calls these
// functions, except PostMessage and PostThreadMessage, which may come from any
// thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/types.h"
#include "platform/resources/resources.h"

typedef struct _cairo_surface cairo_surface_t;

namespace plat {

struct HWND__;
using HWND = HWND__*; // an id, never dereferenced: a stale handle is simply not a window
struct HMENU__;
using HMENU = HMENU__*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT = unsigned;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t, uint32_t);

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    POINT pt;
};

// ---- Messages -------------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SYSCOLORCHANGE = 0x0015,
    WM_SHOWWINDOW = 0x0018,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_NEXTDLGCTL = 0x0028,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_GETMINMAXINFO = 0x0024,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_HELP = 0x0053,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MENUSELECT = 0x011F,
    WM_MENUCHAR = 0x0120,
    WM_ENTERIDLE = 0x0121,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_PARENTNOTIFY = 0x0210,
    WM_DROPFILES = 0x0233,
    WM_CAPTURECHANGED = 0x0215,
    WM_USER = 0x0400,
};
// Registered messages are numbered from here.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;

// Window styles.
enum : uint32_t {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_TABSTOP = 0x00010000,
};
// Extended styles. A WS_EX_TRANSPARENT window shows its siblings below it
// wherever it paints nothing (group boxes are so made).
// A WS_EX_TOPMOST top-level window stays above all windows without it;
// SetWindowPos with HWND_TOPMOST or HWND_NOTOPMOST sets or clears it.
// WS_EX_CLIENTEDGE marks a frame's client window (no frame is drawn);
// WS_EX_ACCEPTFILES a window that takes dropped files. The keyboard of a
// dialog goes through the controls of a WS_EX_CONTROLPARENT child (a child
// dialog) as through the dialog's own.
enum : uint32_t {
    WS_EX_TOPMOST = 0x00000008,
    WS_EX_ACCEPTFILES = 0x00000010,
    WS_EX_TRANSPARENT = 0x00000020,
    WS_EX_CLIENTEDGE = 0x00000200,
    WS_EX_CONTROLPARENT = 0x00010000
};
// Class styles. A CS_OWNDC window keeps one device context for its life:
// GetDC hands out that context, ReleaseDC leaves it alone.
enum : uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_BYTEALIGNCLIENT = 0x1000,
    CS_BYTEALIGNWINDOW = 0x2000,
};

// Window long indices.
enum : int {
    GWLP_WNDPROC = -4,
    GWLP_HINSTANCE = -6,
    GWLP_ID = -12,
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GWLP_USERDATA = -21
};
// GetWindow relations.
enum : UINT {
    GW_HWNDFIRST = 0,
    GW_HWNDLAST = 1,
    GW_HWNDNEXT = 2,
    GW_HWNDPREV = 3,
    GW_OWNER = 4,
    GW_CHILD = 5
};
// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8 };
// SetWindowPos places.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));
// SetWindowPos flags.
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOCOPYBITS = 0x0100,
};
// Scroll bars of a window (SB_HORZ, SB_VERT; SB_BOTH where both are meant),
// their request codes (wParam of WM_HSCROLL and WM_VSCROLL: the code in the
// low and the thumb position in the high 16 bits) and EnableScrollBar arrows.
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8
};
enum : UINT { ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3 };
// ScrollWindowEx flags.
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };
// Where WM_ENTERIDLE comes from (wParam).
enum : UINT { MSGF_DIALOGBOX = 0, MSGF_MENU = 2 };
// WM_NCHITTEST answers. Mouse input passes through a child that answers
// HTTRANSPARENT at the point to the siblings below it.
enum : LRESULT { HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1 };
// PeekMessage flags: whether the message is taken, and the kinds of message
// looked at (without any of these, every kind): posted messages (with due
// timers and WM_QUIT), input, painting.
enum : UINT {
    PM_NOREMOVE = 0,
    PM_REMOVE = 1,
    PM_QS_INPUT = 0x04070000,
    PM_QS_POSTMESSAGE = 0x00980000,
    PM_QS_PAINT = 0x00200000
};
// Mouse key state bits of wParam.
enum : WPARAM { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
// Virtual keys the system tests.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21, // Page Up
    VK_NEXT = 0x22,  // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60, // to VK_NUMPAD9 = 0x69
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, // to VK_F24 = 0x87
    VK_F3 = 0x72,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F24 = 0x87,
    // The keys of punctuation, by their place on a US keyboard.
    VK_OEM_1 = 0xBA, // ;:
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, // /?
    VK_OEM_3 = 0xC0, // `~
    VK_OEM_4 = 0xDB, // [{
    VK_OEM_5 = 0xDC, // \|
    VK_OEM_6 = 0xDD, // ]}
    VK_OEM_7 = 0xDE, // '"
};
// Command notification of a button.
enum : UINT { BN_CLICKED = 0 };

inline WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return WPARAM((lo & 0xFFFF) | (hi & 0xFFFF) << 16); }
inline LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(uint32_t((lo & 0xFFFF) | (hi & 0xFFFF) << 16)); }
inline int GET_X_LPARAM(LPARAM l) { return int16_t(l & 0xFFFF); }
inline int GET_Y_LPARAM(LPARAM l) { return int16_t((l >> 16) & 0xFFFF); }
inline unsigned LOWORD(uintptr_t v) { return unsigned(v & 0xFFFF); }
inline unsigned HIWORD(uintptr_t v) { return unsigned((v >> 16) & 0xFFFF); }

struct CREATESTRUCT {
    void* createParams;
    HINSTANCE instance;
    HMENU menu; // the control id for child windows
    HWND parent;
    int cy, cx, y, x;
    uint32_t style;
    const char* name;
    const char* className;
    uint32_t exStyle;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
};

// The x of a top-level window made without a place of its own (y is then
// not used): it stands at the screen's corner until the desktop's window
// manager places it (see WindowPlacedByDefault).
inline constexpr int CW_USEDEFAULT = int(0x80000000u);

// WM_GETMINMAXINFO asks a top-level window with a sizing border for the
// smallest size the user may give it (minTrackSize, 0 by 0 unless it
// answers): a presenter tells the desktop, whose window manager keeps to it;
// the program's own SetWindowPos does not.
struct MINMAXINFO {
    POINT reserved{};
    POINT maxSize{};
    POINT maxPosition{};
    POINT minTrackSize{};
    POINT maxTrackSize{};
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool erase = false;
    RECT rcPaint;
};

struct WNDCLASS {
    uint32_t style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    COLORREF background = CLR_INVALID; // erase colour; CLR_INVALID: no erasing
    const char* className = nullptr;
};

// ---- Classes and windows ------------------------------------------------------
bool RegisterClass(const WNDCLASS& windowClass); // false when the name is taken
bool UnregisterClass(const char* className);
bool GetClassInfo(const char* className, WNDCLASS* out);

// A top-level window with a caption or a sizing border is made, and sized by
// SetWindowPos, no larger than all the screens together (VirtualScreen of
// sysparams.h), whatever size is asked for.
HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* text, uint32_t style, int x, int y,
                    int width, int height, HWND parent, uintptr_t idOrMenu, HINSTANCE instance, void* param);
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// A top-level window made at CW_USEDEFAULT that the program has not moved
// since: the desktop chooses its place.
bool WindowPlacedByDefault(HWND hwnd);
// The smallest size the user may give a top-level window with a sizing
// border (its answer to WM_GETMINMAXINFO); 0 by 0 for other windows.
SIZE MinimumWindowSize(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDesktopWindow();

int GetClassName(HWND hwnd, char* buffer, int size);
intptr_t GetWindowLongPtr(HWND hwnd, int index);
// The window's style bits (GWL_STYLE).
inline uint32_t WindowStyle(HWND hwnd) { return uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)); }
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value);
bool SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
std::string WindowText(HWND hwnd);
// File names in windows. A window text is in the ANSI code page; a file name
// (UTF-8, in any script) is shown there as DisplayName gives it, and the
// window keeps the name itself: while its text still shows it, reading gives
// the name back unchanged, also where the code page lacks some of its
// characters. A text edited since keeps what it still shows of the name in
// place (its folder, say) as the name's own, and the rest is read from the
// code page. A field tells each replacement of its text (NoteTextReplaced),
// so that what was typed is told from what was shown: a '?' typed is a '?',
// and a '?' shown for letters the page lacks stands for them only while all
// of their run is shown where it was.
bool SetWindowFileName(HWND hwnd, std::string_view name);
void NoteTextReplaced(HWND hwnd, size_t first, size_t removed, std::string_view added);
std::string WindowFileName(HWND hwnd);

// ---- Relations ------------------------------------------------------------------
HWND GetParent(HWND hwnd); // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd); // first child; null: the first top-level window
bool IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetAncestorRoot(HWND hwnd); // the top-level window above hwnd (or hwnd)
using WNDENUMPROC = bool (*)(HWND, LPARAM);
bool EnumWindows(WNDENUMPROC proc, LPARAM lParam);                   // top-level windows, top to bottom
bool EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam); // all descendants
uint32_t GetWindowThreadProcessId(HWND hwnd, uint32_t* processId);
HWND GetLastActivePopup(HWND owner);

// ---- Geometry and state ---------------------------------------------------------
bool GetWindowRect(HWND hwnd, RECT* rect); // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect);
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool ShowWindow(HWND hwnd, int command);   // returns whether it was visible
bool IsWindowVisible(HWND hwnd);           // the window and all its ancestors
bool EnableWindow(HWND hwnd, bool enable); // returns whether it was disabled
bool IsWindowEnabled(HWND hwnd);
HWND WindowFromPoint(POINT screenPoint); // visible windows only
// The child of parent that contains the point (parent's client coordinates),
// hidden and disabled children included; parent itself when no child does,
// null when the point lies outside parent's client area.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// ---- Scroll bars --------------------------------------------------------------------
// The standard bars of a window are state the window system keeps: a range, a
// position, shown (the WS_HSCROLL or WS_VSCROLL style) and enabled. A window
// has no frame, so a shown bar takes nothing from the client area.
// Setting an empty range (min == max) hides the bar, any other range shows it;
// a window starts with the range 0 to 100.
bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
bool GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// The share of the content the window shows at once, in the bar's units (a
// page): the thumb is that share of the track long, page / (page + max -
// min), but never shorter than a usable minimum; 0 (the start) keeps it a
// square. Positions keep to the range.
bool SetScrollPage(HWND hwnd, int bar, int page, bool redraw);
int GetScrollPage(HWND hwnd, int bar);
// Clamped to the range; returns the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND hwnd, int bar);
bool ShowScrollBar(HWND hwnd, int bar, bool show); // SB_HORZ, SB_VERT or SB_BOTH
bool IsScrollBarShown(HWND hwnd, int bar);
bool EnableScrollBar(HWND hwnd, UINT bar, UINT arrows); // ESB_ENABLE_BOTH or ESB_DISABLE_BOTH
bool IsScrollBarEnabled(HWND hwnd, int bar);
// Moves the client area's contents by (dx, dy). SW_SCROLLCHILDREN moves the
// children with them, SW_INVALIDATE invalidates the uncovered strips (erased
// with SW_ERASE). The scroll and clip rectangles are the client area when null.
// Returns 1 when nothing was uncovered, 2 otherwise.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, void* updateRegion,
                   RECT* updateRect, UINT flags);

// ---- Messages -------------------------------------------------------------------
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Waits for a message; false for WM_QUIT.
bool GetMessage(MSG* msg, HWND filter = nullptr);
bool PeekMessage(MSG* msg, HWND filter, UINT flags);
LRESULT DispatchMessage(const MSG* msg);
// WM_KEYDOWN of a character key posts WM_CHAR, WM_SYSKEYDOWN WM_SYSCHAR.
bool TranslateMessage(const MSG* msg);
// Runs the loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Dispatches everything that is waiting (posted, input, painting, due
// timers), or only the kinds asked for (PM_QS_ flags), and returns. A window
// about to open for the keys typed after the one that asked for it leaves
// the input waiting (PM_QS_POSTMESSAGE | PM_QS_PAINT).
void PumpWaitingMessages(UINT kinds = 0);
UINT RegisterWindowMessage(const char* name); // same number for the same name (no case)

// ---- Timers ---------------------------------------------------------------------
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT milliseconds, TIMERPROC proc);
bool KillTimer(HWND hwnd, uintptr_t id);
// Milliseconds since the window system started; tests may substitute a clock.
uint32_t GetTickCount();
using TickSource = uint64_t (*)();
void SetTickSource(TickSource source); // null: the real monotonic clock

// ---- Focus, activation, capture ---------------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// ---- Painting ------------------------------------------------------------------
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
bool UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd); // null: a context of the screen; a CS_OWNDC window's own one
// The context of the whole window; null or the desktop: GetDesktopWindowDC.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// The window's own surface (its client area), owned by the window.
cairo_surface_t* GetWindowSurface(HWND hwnd);
// The window with its visible children composed, as the screen would show it.
cairo_surface_t* RenderWindow(HWND hwnd); // a new surface; the caller destroys it
bool RenderWindowToPng(HWND hwnd, const std::string& path);
// One pixel of the composed window, CLR_INVALID outside it.
COLORREF GetWindowPixel(HWND hwnd, int x, int y);
// A context that draws on the screen above every window (outlines dragged
// across windows): what it draws is an overlay, black where nothing was
// drawn, that every composed top-level picture is XORed with at its place.
// Delete it with ReleaseDC(nullptr, dc); ScreenChanged shows a change on a
// display. The overlay has the screen's size when first made.
HDC CreateScreenDC();
cairo_surface_t* GetScreenSurface(); // the overlay, null before the first context
void ScreenChanged();

// ---- Input (what a display delivers; tests call these) --------------------------------
// Posts a mouse message at a screen point to the capturing window or to the
// window under the point, in its client coordinates, with the key state. A
// press that follows a press of the same button on the same window within the
// double-click time (at `time`, in milliseconds of the caller's clock; 0:
// now) and SM_CXDOUBLECLK by SM_CYDOUBLECLK pixels is a double-click
// (WM_LBUTTONDBLCLK and its kin) for a window whose class has CS_DBLCLKS, a
// plain press for any other; the press after it begins anew.
void InjectMouse(UINT message, POINT screenPoint, WPARAM keys = 0, uint32_t time = 0);
// The longest time between the two presses of a double-click (500 ms unless set).
unsigned GetDoubleClickTime();
bool SetDoubleClickTime(unsigned milliseconds); // 0: the default
// Posts WM_MOUSEWHEEL (wParam: the keys in the low word, the signed delta in
// the high word, 120 a notch away from the user; lParam: the screen point) to
// the capturing window or the window under the point.
void InjectWheel(POINT screenPoint, int delta, WPARAM keys = 0);
// Posts WM_KEYDOWN or WM_KEYUP to the focus window (without one, to the
// active window) and keeps the key state;
// with Alt (VK_MENU) held, or for F10, WM_SYSKEYDOWN or WM_SYSKEYUP. A display
// that knows what character its keyboard layout gives the key passes it (in
// the system's code page; 0: the key gives none, as a dead key or F1), and
// TranslateMessage then posts exactly that character; -1 leaves the
// character to TranslateMessage's own table of letters and digits.
void InjectKey(int virtualKey, bool down, int character = -1);
// The character a key message carries (see InjectKey), or -1 when it carries none.
int KeyMessageCharacter(LPARAM lParam);
// Shift, Ctrl and Alt as they were held when an injected key message was
// made (however long it waited in the queue); false for a message that does
// not carry them.
bool KeyMessageModifiers(LPARAM lParam, bool& shift, bool& control, bool& alt);
// Keeps a key's state as a display knows it (a modifier pressed while another
// program had the keyboard), posting nothing.
void SyncKeyState(int virtualKey, bool down);
int16_t GetAsyncKeyState(int virtualKey);
// The mouse position on the screen: where the last injected mouse message was.
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);
int16_t GetKeyState(int virtualKey);

// ---- Application --------------------------------------------------------------
// The main window of the application, which message boxes are owned by.
void SetAppMainWindow(HWND hwnd);
HWND GetAppMainWindow();

// ---- Input sources ------------------------------------------------------------
// The loop polls fd for reading while it waits and calls handler(fd, context)
// when it is readable. Handlers run on the GUI thread, from the loop.
using IoHandler = void (*)(int fd, void* context);
void AddInputSource(int fd, IoHandler handler, void* context);
void RemoveInputSource(int fd);
// While set, the loop also calls a source's handler when fd can be written
// (a source with output waiting for its peer).
void SetInputSourceWritable(int fd, bool writable);
// While cleared, the loop no longer polls fd for reading (a source whose
// peer has sent its last byte, and that still has output for it: a socket at
// its end stays readable).
void SetInputSourceReadable(int fd, bool readable);

} // namespace plat
