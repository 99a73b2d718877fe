/*
 * Turns mouse gestures in a window into view changes: zoom by frame, pan, 3D pan, rotation,
 * continuing rotation and zoom by dragging. The caller creates a process object for a command and
 * passes it mouse events; the object answers with records sent or posted to the window under the
 * command's own message number. The base class handles the start and end notices, the prompts and
 * the shown cursor, while the derived classes track the drag between first_ and last_. A process
 * started by command announces itself and waits for a press; one started from a mouse point only
 * shows its cursor. Destroying the object ends the action. The cursor number and the prompt text
 * are shared by all processes.
 */
#include "gui/view_process.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"

namespace {

enum : unsigned {
    kCursorZoomWaiting = 6400,
    kCursorZoomFrame = 6401,
    kCursorShift = 6402,
    kCursorRotate = 6403,
    kCursorPanorama = 6404,
};
// Ids go in pairs: the even one is the waiting prompt, and the next number is the prompt for the
// gesture under way.
enum : unsigned {
    kPromptFrameStart = 6250,
    kPromptShift = 6252,
    kPromptRotate = 6254,
    kPromptPanorama = 6256
};

// The prompts in this library's string table: each gesture's waiting prompt,
// then the one shown while its button is held.
const plat::StringDecl kPrompts[] = {
    {6250, "Укажите начальную точку прямоугольной рамки"},
    {6251, "Укажите конечную точку прямоугольной рамки"},
    {6252, "Переместите документ"},
    {6253, "Переместите документ и отпустите левую клавишу мыши"},
    {6254, "Поверните модель"},
    {6255, "Поверните модель и отпустите левую клавишу мыши"},
    {6256, "Приблизьте или отдалите изображение"},
    {6257, "Приблизьте или отдалите изображение и отпустите левую клавишу мыши"},
};

// The variable exists only for its initialiser, which adds the prompts to the string table during
// static initialisation.
[[maybe_unused]] const bool g_prompts = [] {
    plat::AddStrings(Z5View01Instance(), kPrompts);
    return true;
}();

// Only the number is kept here; ShownViewCursor hands it to whoever sets the real cursor. Zero
// means no process cursor.
unsigned g_shownCursor = 0;

// The prompt last handed to a window; valid until the next one is built.
std::string& PromptText() {
    static auto* text = new std::string;
    return *text;
}

// The cast cuts toward zero, so the half is added to the magnitude: 2.5 gives 3 and -2.5 gives -3.
long RoundHalfAway(double v) { return v < 0 ? -long(-v + 0.5) : long(v + 0.5); }

// Zero counts as positive, so a frame dragged straight up or down still opens to the right.
int Sign(long v) { return v < 0 ? -1 : 1; }

plat::RECT Intersect(const plat::RECT& a, const plat::RECT& b) {
    plat::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give an empty result at the larger left or top, not an inverted
    // one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Scrolls the window's contents inside `rect` by (dx, dy), as the window
// system would scroll a window without a clip rectangle: the bits move within
// the client area, and `uncovered` receives the part of `rect` that no
// scrolled bits cover.
void ScrollContents(plat::HWND window, const plat::RECT& rect, int dx, int dy, plat::HRGN uncovered) {
    plat::RECT client;
    plat::GetClientRect(window, &client);
    if (plat::HDC dc = plat::GetDC(window)) {
        plat::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        plat::BitBlt(dc, rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, dc,
                     rect.left, rect.top, plat::SRCCOPY);
        plat::ReleaseDC(window, dc);
    }
    // Uncovered is the old place minus the new one: a rectangle 100 wide moved by dx = 10 leaves
    // the strip from 0 to 10. The region must already exist, since SetRectRgn only changes it.
    plat::SetRectRgn(uncovered, rect.left, rect.top, rect.right, rect.bottom);
    plat::HRGN moved = plat::CreateRectRgn(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    plat::CombineRgn(uncovered, uncovered, moved, plat::RGN_DIFF);
    plat::DeleteObject(moved);
}

} // namespace

unsigned ShownViewCursor() { return g_shownCursor; }

ShiftInfo::~ShiftInfo() {
    if (region) plat::DeleteObject(region);
}

// ---- The rubber band ----------------------------------------------------------------

DCInfo::DCInfo(plat::HWND w)
    : window(w), dc(plat::GetDC(w)), previousRop(0), previousPen(nullptr), dotted_(nullptr) {
    if (!dc) return;
    previousRop = plat::SetROP2(dc, plat::R2_XORPEN);
    dotted_ = plat::CreatePen(plat::PS_DOT, 1, 0xFFFFFF);
    previousPen = plat::SelectObject(dc, dotted_);
}

DCInfo::~DCInfo() {
    if (!dc) return;
    // The old pen goes back first, because a pen still selected into a context must not be
    // deleted.
    if (previousPen) plat::SelectObject(dc, previousPen);
    plat::DeleteObject(dotted_);
    plat::SetROP2(dc, previousRop);
    plat::ReleaseDC(window, dc);
}

void DCInfo::rect(const plat::TPoint& a, const plat::TPoint& b) {
    if (!dc) return;
    plat::POINT p[2] = {a, b};
    // The corners arrive in device units, while the lines are drawn in whatever mapping the
    // context has.
    plat::DPtoLP(dc, p, 2);
    plat::MoveToEx(dc, p[0].x, p[0].y, nullptr);
    // LineTo leaves out its end point, so the four lines do not hit a corner twice, which under
    // XOR would wipe it out.
    plat::LineTo(dc, p[1].x, p[0].y);
    plat::LineTo(dc, p[1].x, p[1].y);
    plat::LineTo(dc, p[0].x, p[1].y);
    plat::LineTo(dc, p[0].x, p[0].y);
}

// ---- The base -------------------------------------------------------------------------

ViewerProcess::ViewerProcess(unsigned command, plat::HWND window, unsigned cursor)
    : command_(command), window_(window), byCommand_(true), cursor_(cursor) {
    if (!window_) return;
    // A last argument of 1 announces the start; SendEnd sends the same message with 0.
    plat::SendMessage(window_, WM_VIEW_PROCESS, command_, 1);
    SendPrompt(WaitingPrompt());
}

ViewerProcess::ViewerProcess(unsigned command, plat::HWND window, unsigned cursor, const plat::TPoint& point)
    : command_(command), window_(window), byCommand_(false), first_(point), last_(point), cursor_(cursor) {
    if (window_) ShowCursor(cursor_);
}

ViewerProcess::~ViewerProcess() {
    if (!window_) return;
    // Does nothing if a derived destructor has already sent the end notice.
    SendEnd();
    // The action is over: its prompt goes from the status bar.
    SendPrompt(0);
    ShowCursor(0);
}

unsigned ViewerProcess::WaitingPrompt() const {
    switch (command_) {
    case kCmdShift:
    case kCmdShift3D: return kPromptShift;
    case kCmdRotate:
    case kCmdRotateAuto: return kPromptRotate;
    case kCmdPanorama: return kPromptPanorama;
    default: return kPromptFrameStart;
    }
}

// Id 0, or an id with no string, sends an empty text, which clears the prompt. The message is
// sent, not posted, so the window reads the text before the shared buffer can change.
void ViewerProcess::SendPrompt(unsigned id) {
    if (!window_) return;
    const char* text = id ? static_cast<const char*>(ItResId(id, Z5View01Instance())) : nullptr;
    PromptText() = text ? text : "";
    plat::SendMessage(window_, WM_VIEW_PROMPT, 0, reinterpret_cast<plat::LPARAM>(PromptText().c_str()));
}

void ViewerProcess::ShowCursor(unsigned id) { g_shownCursor = id; }

// Sent once per object. Derived destructors call it before their own cleanup and the base
// destructor calls it again, so the flag keeps the window from getting a second notice.
void ViewerProcess::SendEnd() {
    if (!window_ || endSent_) return;
    endSent_ = true;
    plat::SendMessage(window_, WM_VIEW_PROCESS, command_, 0);
}

// The middle button counts only for a process started from a mouse point; one started by command
// takes the left button alone.
bool ViewerProcess::GestureButton(unsigned keys) const {
    return (keys & plat::MK_LBUTTON) || (!byCommand_ && (keys & plat::MK_MBUTTON));
}

void ViewerProcess::BeginDrag(const plat::TPoint& point) {
    first_ = last_ = point;
    // Capture keeps the moves and the release coming when the pointer leaves the window.
    plat::SetCapture(window_);
    SendPrompt(GesturePrompt());
}

// False for a release that had no accepted press, so callers send their closing record once per
// press.
bool ViewerProcess::EndDrag() {
    if (!window_ || !pressed_) return false;
    pressed_ = false;
    return true;
}

template <class Record>
void ViewerProcess::Deliver(Record* record, bool post) {
    auto lParam = reinterpret_cast<plat::LPARAM>(record);
    if (post) {
        if (!plat::PostMessage(window_, command_, 0, lParam)) delete record; // nobody will receive it
    } else {
        plat::SendMessage(window_, command_, 0, lParam);
    }
}

// ---- Zoom by frame --------------------------------------------------------------------

ZoomProcess::ZoomProcess(plat::HWND window) : ViewerProcess(kCmdZoomFrame, window, kCursorZoomWaiting) {}

ZoomProcess::ZoomProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdZoomFrame, window, kCursorZoomFrame, point) {}

// A frame still open is taken off the screen without a zoom.
ZoomProcess::~ZoomProcess() {
    if (!window_) return;
    SendEnd();
    if (frameShown_) EndFrame(false);
}

void ZoomProcess::DrawFrame() {
    // A frame of no extent is skipped both when drawing and when erasing, so the XOR pairs stay
    // matched from the first move on.
    if (first_.x == last_.x && first_.y == last_.y) return;
    DCInfo band(window_);
    band.rect(first_, last_);
}

void ZoomProcess::BeginFrame(const plat::TPoint& point) {
    if (byCommand_) ShowCursor(kCursorZoomFrame);
    SendPrompt(kPromptFrameStart + 1);
    first_ = last_ = point;
    frameShown_ = true;
}

void ZoomProcess::EndFrame(bool withResult) {
    if (byCommand_) ShowCursor(kCursorZoomWaiting);
    DrawFrame(); // the same outline again removes it
    long width = std::labs(long(last_.x) - first_.x), height = std::labs(long(last_.y) - first_.y);
    // A frame of 10 pixels or less either way is taken as a click and gives no zoom.
    if (withResult && width > 10 && height > 10) {
        plat::RECT client;
        plat::GetClientRect(window_, &client);
        // The frame has the window's proportions, so widths alone give the scale: a frame from x =
        // 100 to 300 in a client area 800 wide gives scale 4 about x = 200.
        auto* info = new (std::nothrow)
            ScaleInfo{double(client.right - client.left) / double(width),
                      int32_t((long(first_.x) + last_.x) / 2), int32_t((long(first_.y) + last_.y) / 2), 1, 1};
        // Posted, so that the window handles the zoom after the frame has been closed below.
        Deliver(info, true);
    }
    first_ = last_;
    frameShown_ = false;
    SendPrompt(kPromptFrameStart);
    plat::ReleaseCapture();
}

// There are two ways of working. Started from a mouse point, the press opens the frame and the
// release closes it. Started by command, the first click opens the frame on its release, the
// pointer then moves with no button held, and the next release closes it.
void ZoomProcess::MouseDown(unsigned, const plat::TPoint& point) {
    if (!window_) return;
    if (!byCommand_) BeginFrame(point);
    plat::SetCapture(window_);
}

void ZoomProcess::MouseUp(unsigned, const plat::TPoint& point) {
    if (!window_) return;
    plat::ReleaseCapture();
    if (byCommand_ && !frameShown_)
        BeginFrame(point);
    else
        EndFrame(true);
}

void ZoomProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    if (!window_) return;
    bool handled = byCommand_ ? frameShown_ : (keys & plat::MK_LBUTTON) != 0;
    if (!handled || !MovedTo(point)) return;
    plat::RECT client;
    plat::GetClientRect(window_, &client);
    long w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return; // no proportions to keep
    // The old outline must be erased before last_ changes, and the new one drawn after; otherwise
    // traces stay on the screen.
    DrawFrame();
    // In an 800 x 400 window a drag of (100, 30) becomes a frame of 100 x 50, and a drag of (100,
    // 80) one of 160 x 80. The frame thus always reaches at least as far as the pointer. A level
    // drag, with ay zero, takes the second branch and avoids the division.
    long dx = long(point.x) - first_.x, dy = long(point.y) - first_.y;
    long ax = std::labs(dx), ay = std::labs(dy);
    // The frame keeps the window's proportions: the side that is relatively
    // longer rules.
    if (ay != 0 && double(w) / double(h) >= double(ax) / double(ay))
        last_ = plat::TPoint(int(first_.x + Sign(dx) * RoundHalfAway(double(ay) * w / h)), point.y);
    else
        last_ = plat::TPoint(point.x, int(first_.y + Sign(dy) * RoundHalfAway(double(ax) * h / w)));
    DrawFrame();
}

// ---- Pan with scrolling ----------------------------------------------------------------

ShiftProcess::ShiftProcess(plat::HWND window) : ViewerProcess(kCmdShift, window, kCursorShift) {}
ShiftProcess::ShiftProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdShift, window, kCursorShift, point) {}

ShiftProcess::~ShiftProcess() {
    SendEnd();
    // Set only when the process is destroyed in the middle of a drag; a finished drag has already
    // freed it.
    if (region_) plat::DeleteObject(region_);
}

// The part of the client area that lies on the screen, as only that part has pixels to copy. It is
// cut in screen coordinates and converted back: a client area 800 wide that begins 100 pixels left
// of the screen gives x from 100 to 800, if the screen reaches that far.
plat::RECT ShiftProcess::VisibleClientRect() const {
    plat::RECT client;
    plat::GetClientRect(window_, &client);
    plat::POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    plat::ClientToScreen(window_, &corners[0]);
    plat::ClientToScreen(window_, &corners[1]);
    plat::RECT screen{0, 0, 0, 0};
    if (plat::HDC dc = plat::GetDC(nullptr)) {
        screen.right = plat::GetDeviceCaps(dc, plat::HORZRES);
        screen.bottom = plat::GetDeviceCaps(dc, plat::VERTRES);
        plat::ReleaseDC(nullptr, dc);
    }
    plat::RECT visible = Intersect({corners[0].x, corners[0].y, corners[1].x, corners[1].y}, screen);
    plat::POINT back[2] = {{visible.left, visible.top}, {visible.right, visible.bottom}};
    plat::ScreenToClient(window_, &back[0]);
    plat::ScreenToClient(window_, &back[1]);
    return {back[0].x, back[0].y, back[1].x, back[1].y};
}

void ShiftProcess::FillRegion(plat::HRGN region, uint32_t colour) {
    plat::HDC dc = plat::GetDC(window_);
    if (!dc) return;
    // Device units whatever mapping the window's context has.
    int saved = plat::SaveDC(dc);
    plat::SetMapMode(dc, plat::MM_TEXT);
    plat::SetWindowOrgEx(dc, 0, 0, nullptr);
    plat::SetViewportOrgEx(dc, 0, 0, nullptr);
    plat::HGDIOBJ pen = plat::SelectObject(dc, plat::GetStockObject(plat::NULL_PEN));
    plat::HBRUSH brush = plat::CreateSolidBrush(colour);
    plat::FillRgn(dc, region, brush);
    plat::SelectObject(dc, pen);
    plat::RestoreDC(dc, saved);
    // FillRgn takes the brush as an argument without leaving it selected, so it can be deleted
    // here.
    plat::DeleteObject(brush);
    plat::ReleaseDC(window_, dc);
}

void ShiftProcess::MouseDown(unsigned keys, const plat::TPoint& point) {
    if (!window_ || !GestureButton(keys)) return;
    pressed_ = true;
    first_ = last_ = point;
    if (region_) plat::DeleteObject(region_);
    // Gathers the area whose picture is out of date: first what was already waiting for a paint at
    // the press, then each strip uncovered by a move.
    region_ = plat::CreateRectRgn(0, 0, 0, 0);
    plat::RECT pending;
    if (plat::GetUpdateRect(window_, &pending, false))
        plat::SetRectRgn(region_, pending.left, pending.top, pending.right, pending.bottom);
    scroll_ = VisibleClientRect();
    plat::SetCapture(window_);
    SendPrompt(GesturePrompt());
}

void ShiftProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    // Without region_ no press has prepared the drag, and scroll_ would have no meaning.
    if (!Dragging(keys) || !region_ || !MovedTo(point)) return;
    int dx = point.x - last_.x, dy = point.y - last_.y;
    plat::HRGN uncovered = plat::CreateRectRgn(0, 0, 0, 0);
    ScrollContents(window_, scroll_, dx, dy, uncovered);
    FillRegion(uncovered, GetWorkWindowColor());
    plat::CombineRgn(region_, region_, uncovered, plat::RGN_OR);
    plat::DeleteObject(uncovered);
    // scroll_ follows the pixels that are still good. From x 0 to 800, a move of 30 uncovers 0 to
    // 30 and leaves 30 to 800; a move back by 30 then uncovers 770 to 800 and leaves 0 to 770.
    // What was pushed off the edge does not return, so both strips are in region_ for repainting.
    plat::RECT moved{scroll_.left + dx, scroll_.top + dy, scroll_.right + dx, scroll_.bottom + dy};
    scroll_ = Intersect(moved, VisibleClientRect());
    last_ = point;
}

void ShiftProcess::MouseUp(unsigned, const plat::TPoint&) {
    if (!EndDrag()) return;
    if (region_) {
        plat::ReleaseCapture();
        // The record gets its own copy of the region, which its destructor deletes, so region_ can
        // be freed here while the posted message is still waiting.
        plat::HRGN copy = plat::CreateRectRgn(0, 0, 0, 0);
        plat::CombineRgn(copy, region_, nullptr, plat::RGN_COPY);
        // The shift is measured to the last handled move, not to the release point, so it matches
        // what the screen already shows.
        auto* info = new (std::nothrow) ShiftInfo(last_.x - first_.x, last_.y - first_.y, copy);
        // With no record to own it, the copy would otherwise leak.
        if (!info) plat::DeleteObject(copy);
        Deliver(info, true);
        plat::DeleteObject(region_);
        region_ = nullptr;
    }
    SendPrompt(WaitingPrompt());
}

// ---- Pan 3D -------------------------------------------------------------------------------

Shift3DProcess::Shift3DProcess(plat::HWND window) : ViewerProcess(kCmdShift3D, window, kCursorShift) {}
Shift3DProcess::Shift3DProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdShift3D, window, kCursorShift, point) {}

void Shift3DProcess::MouseDown(unsigned keys, const plat::TPoint& point) {
    if (!window_ || !GestureButton(keys)) return;
    pressed_ = true;
    BeginDrag(point);
}

void Shift3DProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    if (!Dragging(keys) || !MovedTo(point)) return;
    // Sent, not posted: the window finishes each step before the next move is taken. The steps are
    // relative to the last move, and the final 1 says the drag is still going on.
    Deliver(new (std::nothrow) Shift3DInfo{point.x - last_.x, point.y - last_.y, 1}, false);
    last_ = point;
}

void Shift3DProcess::MouseUp(unsigned, const plat::TPoint&) {
    if (!EndDrag()) return;
    // A record of zeros closes the drag. It carries no movement, as the steps have already been
    // sent.
    Deliver(new (std::nothrow) Shift3DInfo{0, 0, 0}, false);
    plat::ReleaseCapture();
}

// ---- Rotate -------------------------------------------------------------------------------

RotateProcess::RotateProcess(plat::HWND window) : ViewerProcess(kCmdRotate, window, kCursorRotate) {}
RotateProcess::RotateProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdRotate, window, kCursorRotate, point) {}

void RotateProcess::MouseDown(unsigned keys, const plat::TPoint& point) {
    if (!window_ || !GestureButton(keys)) return;
    pressed_ = true;
    BeginDrag(point);
}

void RotateProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    if (!Dragging(keys) || !MovedTo(point)) return;
    dx_ = point.x - last_.x;
    dy_ = point.y - last_.y;
    // Carries the pointer position beside the step; the closing record has zeros in all fields.
    Deliver(new (std::nothrow) RotateInfo{dx_, dy_, point.x, point.y, 1}, false);
    last_ = point;
}

void RotateProcess::MouseUp(unsigned, const plat::TPoint&) {
    if (!EndDrag()) return;
    plat::ReleaseCapture();
    Deliver(new (std::nothrow) RotateInfo{0, 0, 0, 0, 0}, false);
}

// ---- Rotate automatically -------------------------------------------------------------------

RotateAutoProcess::RotateAutoProcess(plat::HWND window)
    : ViewerProcess(kCmdRotateAuto, window, kCursorRotate) {}
RotateAutoProcess::RotateAutoProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdRotateAuto, window, kCursorRotate, point) {}

RotateAutoProcess::~RotateAutoProcess() {
    if (!window_) return;
    // The end notice goes out before the stop record. The timer is then killed, since it belongs
    // to the window and would go on ticking after this object is gone.
    SendEnd();
    SendStep(0, 0, 0);
    plat::KillTimer(window_, kTimerId);
}

void RotateAutoProcess::SendStep(int32_t dx, int32_t dy, uint8_t moving) {
    Deliver(new (std::nothrow) RotateInfo{dx, dy, 0, 0, moving}, false);
}

void RotateAutoProcess::MouseDown(unsigned, const plat::TPoint& point) {
    if (!window_) return;
    // A press stops a rotation that is still running. Clearing the step means that a click without
    // movement also leaves it stopped at the release.
    plat::KillTimer(window_, kTimerId);
    dx_ = dy_ = 0;
    BeginDrag(point);
}

void RotateAutoProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    if (!window_ || !(keys & plat::MK_LBUTTON) || !MovedTo(point)) return;
    // The step is kept after it is sent, because the timer repeats the last one.
    dx_ = point.x - last_.x;
    dy_ = point.y - last_.y;
    SendStep(dx_, dy_, 1);
    last_ = point;
}

void RotateAutoProcess::MouseUp(unsigned, const plat::TPoint&) {
    if (!window_) return;
    plat::ReleaseCapture();
    // If the last move was (4, -1), each tick sends (4, -1) again until the next press or the
    // destructor kills the timer.
    if (dx_ != 0 || dy_ != 0)
        plat::SetTimer(window_, kTimerId, kPeriodMs, nullptr); // the rotation goes on
    else
        SendStep(0, 0, 0);
}

void RotateAutoProcess::Timer(unsigned id) {
    // The window may have other timers, so ticks with a different id are ignored.
    if (window_ && id == kTimerId) SendStep(dx_, dy_, 1);
}

// ---- Zoom by dragging ---------------------------------------------------------------------

PanoramingProcess::PanoramingProcess(plat::HWND window)
    : ViewerProcess(kCmdPanorama, window, kCursorPanorama) {}
PanoramingProcess::PanoramingProcess(plat::HWND window, const plat::TPoint& point)
    : ViewerProcess(kCmdPanorama, window, kCursorPanorama, point) {}

void PanoramingProcess::MouseDown(unsigned, const plat::TPoint& point) {
    if (!window_) return;
    BeginDrag(point);
}

void PanoramingProcess::MouseMove(unsigned keys, const plat::TPoint& point) {
    if (!window_ || !(keys & plat::MK_LBUTTON) || !MovedTo(point)) return;
    Deliver(new (std::nothrow) PanoramingInfo{point.x - last_.x, point.y - last_.y, 1}, false);
    last_ = point;
}

void PanoramingProcess::MouseUp(unsigned, const plat::TPoint& point) {
    if (!window_) return;
    // The closing record also carries the movement since the last handled move, so the steps of a
    // drag add up to the whole way from press to release.
    Deliver(new (std::nothrow) PanoramingInfo{point.x - last_.x, point.y - last_.y, 0}, false);
    plat::ReleaseCapture();
}

// ---- Creation -------------------------------------------------------------------------------

ViewerProcess* CreateViewerProcess(unsigned command, plat::HWND window) {
    switch (command) {
    case kCmdZoomFrame: return new (std::nothrow) ZoomProcess(window);
    case kCmdShift: return new (std::nothrow) ShiftProcess(window);
    case kCmdShift3D: return new (std::nothrow) Shift3DProcess(window);
    case kCmdRotate: return new (std::nothrow) RotateProcess(window);
    case kCmdRotateAuto: return new (std::nothrow) RotateAutoProcess(window);
    case kCmdPanorama: return new (std::nothrow) PanoramingProcess(window);
    default: return nullptr;
    }
}

// Starts a process from a mouse point. The constructors only store the point and show the cursor;
// capture and the drag begin in MouseDown, so the press must still be passed on to the new object.
ViewerProcess* CreateViewerProcess(unsigned command, plat::HWND window, const plat::TPoint& point) {
    switch (command) {
    case kCmdZoomFrame: return new (std::nothrow) ZoomProcess(window, point);
    case kCmdShift: return new (std::nothrow) ShiftProcess(window, point);
    case kCmdShift3D: return new (std::nothrow) Shift3DProcess(window, point);
    case kCmdRotate: return new (std::nothrow) RotateProcess(window, point);
    case kCmdRotateAuto: return new (std::nothrow) RotateAutoProcess(window, point);
    case kCmdPanorama: return new (std::nothrow) PanoramingProcess(window, point);
    default: return nullptr;
    }
}
