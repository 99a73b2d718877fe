#pragma once
// View processes: the interactive view operations of a document window,
// driven by the mouse.
//
//   command  process             result (a record the window owns and frees)
//   1536     ZoomProcess         ScaleInfo posted with 1536 when a frame ends
//   1538     ShiftProcess        ShiftInfo posted with 1538 at the release
//   1539     Shift3DProcess      Shift3DInfo sent with 1539 on each move and the release
//   1540     RotateProcess       RotateInfo sent with 1540 on each move and the release
//   1541     RotateAutoProcess   RotateInfo sent with 1541 on each move, each timer
//                                tick after the release, and at the stop
//   1542     PanoramingProcess   PanoramingInfo sent with 1542 on each move and the release
//
// The window creates a process for a command (CreateViewerProcess), forwards
// its mouse presses, moves, releases and timer ticks, and deletes it when the
// command ends. The process draws its own feedback (an exclusive-or rubber
// band, scrolled contents), and tells the window its prompt (0x700, lParam
// the text) and its start and end (0x701, wParam the command, lParam 1 or 0).
// Records are allocated with new; the window deletes them.
//
// Cursors are named by their resource ids in this library (6400-6404; 0 is
// the standard arrow). The window system has no cursors of its own yet: the
// process records the cursor it shows, and ShownViewCursor reads it.
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "platform/ui/window.h"

// Messages to the window.
enum : plat::UINT {
    WM_VIEW_PROMPT = 0x700,  // lParam: the prompt text
    WM_VIEW_PROCESS = 0x701, // wParam: command; lParam: 1 starts, 0 ends
};

enum : unsigned {
    kCmdZoomFrame = 1536,
    kCmdShift = 1538,
    kCmdShift3D = 1539,
    kCmdRotate = 1540,
    kCmdRotateAuto = 1541,
    kCmdPanorama = 1542,
};

struct ScaleInfo {
    double factor;
    int32_t x; // centre
    int32_t y;
    uint8_t flag1;
    uint8_t flag2;
};

// The region is the record's: deleting the record deletes it.
struct ShiftInfo {
    int32_t dx;
    int32_t dy;
    plat::HRGN region;
    ShiftInfo(int32_t x, int32_t y, plat::HRGN r) : dx(x), dy(y), region(r) {}
    ~ShiftInfo();
    ShiftInfo(const ShiftInfo&) = delete;
    ShiftInfo& operator=(const ShiftInfo&) = delete;
};

struct Shift3DInfo {
    int32_t dx;
    int32_t dy;
    uint8_t moving;
};

struct RotateInfo {
    int32_t dx;
    int32_t dy;
    int32_t x;
    int32_t y;
    uint8_t moving;
};

struct PanoramingInfo {
    int32_t dx;
    int32_t dy;
    uint8_t moving;
};

// The rubber band: the window's device context drawing a dotted white pen in
// exclusive or, so that an outline drawn twice is gone.
class DCInfo {
public:
    explicit DCInfo(plat::HWND window);
    ~DCInfo();
    DCInfo(const DCInfo&) = delete;
    DCInfo& operator=(const DCInfo&) = delete;
    // The closed outline a -> (b.x, a.y) -> b -> (a.x, b.y) -> a.
    void rect(const plat::TPoint& a, const plat::TPoint& b);

    plat::HWND window;
    plat::HDC dc;
    int previousRop;
    plat::HGDIOBJ previousPen;

private:
    plat::HPEN dotted_;
};

class ViewerProcess {
public:
    // Started by the command: waits for clicks.
    ViewerProcess(unsigned command, plat::HWND window, unsigned cursor);
    // Started at a mouse press at point.
    ViewerProcess(unsigned command, plat::HWND window, unsigned cursor, const plat::TPoint& point);
    virtual ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    virtual void MouseDown(unsigned keys, const plat::TPoint& point) = 0;
    virtual void MouseMove(unsigned keys, const plat::TPoint& point) = 0;
    virtual void MouseUp(unsigned keys, const plat::TPoint& point) = 0;
    virtual void Timer(unsigned) {}

    unsigned Command() const { return command_; }
    bool StartedByCommand() const { return byCommand_; }

protected:
    // Prompts of the command: the waiting one, and the one during a gesture.
    unsigned WaitingPrompt() const;
    unsigned GesturePrompt() const { return WaitingPrompt() + 1; }
    void SendPrompt(unsigned id);
    void ShowCursor(unsigned id);
    // The end notice (0x701 with 0), sent once, before the process's own cleanup.
    void SendEnd();
    // A press or move counts with the left button, or the middle one in a
    // process started by a press.
    bool GestureButton(unsigned keys) const;
    // The press that starts a drag at point: takes the mouse and shows the
    // gesture prompt.
    void BeginDrag(const plat::TPoint& point);
    // A drag begun by a press goes on while a gesture button is held.
    bool Dragging(unsigned keys) const { return window_ && pressed_ && GestureButton(keys); }
    // The point differs from the last one seen.
    bool MovedTo(const plat::TPoint& point) const { return point.x != last_.x || point.y != last_.y; }
    // The release that ends a drag; false when no drag was going on.
    bool EndDrag();
    // Sends a record to the window (posts it with post); the window frees it.
    template <class Record>
    void Deliver(Record* record, bool post);

    unsigned command_;
    plat::HWND window_;
    bool byCommand_;
    plat::TPoint first_;
    plat::TPoint last_;
    unsigned cursor_;
    bool pressed_ = false;

private:
    bool endSent_ = false;
};

class ZoomProcess : public ViewerProcess {
public:
    ZoomProcess(plat::HWND window);
    ZoomProcess(plat::HWND window, const plat::TPoint& point);
    ~ZoomProcess() override;
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;
    bool FrameShown() const { return frameShown_; }

private:
    void BeginFrame(const plat::TPoint& point);
    void EndFrame(bool withResult);
    void DrawFrame(); // first -> last, when it is more than a point

    bool frameShown_ = false;
};

class ShiftProcess : public ViewerProcess {
public:
    ShiftProcess(plat::HWND window);
    ShiftProcess(plat::HWND window, const plat::TPoint& point);
    ~ShiftProcess() override;
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;
    bool HoldsRegion() const { return region_ != nullptr; }

private:
    plat::RECT VisibleClientRect() const;
    void FillRegion(plat::HRGN region, uint32_t colour);

    plat::RECT scroll_{};
    plat::HRGN region_ = nullptr;
};

class Shift3DProcess : public ViewerProcess {
public:
    Shift3DProcess(plat::HWND window);
    Shift3DProcess(plat::HWND window, const plat::TPoint& point);
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;
};

class RotateProcess : public ViewerProcess {
public:
    RotateProcess(plat::HWND window);
    RotateProcess(plat::HWND window, const plat::TPoint& point);
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;

private:
    int32_t dx_ = 0, dy_ = 0;
};

class RotateAutoProcess : public ViewerProcess {
public:
    static constexpr unsigned kTimerId = 1541;
    static constexpr unsigned kPeriodMs = 10;

    RotateAutoProcess(plat::HWND window);
    RotateAutoProcess(plat::HWND window, const plat::TPoint& point);
    ~RotateAutoProcess() override;
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;
    void Timer(unsigned id) override;

private:
    void SendStep(int32_t dx, int32_t dy, uint8_t moving);
    int32_t dx_ = 0, dy_ = 0;
};

class PanoramingProcess : public ViewerProcess {
public:
    PanoramingProcess(plat::HWND window);
    PanoramingProcess(plat::HWND window, const plat::TPoint& point);
    void MouseDown(unsigned keys, const plat::TPoint& point) override;
    void MouseMove(unsigned keys, const plat::TPoint& point) override;
    void MouseUp(unsigned keys, const plat::TPoint& point) override;
};

// The process of a command, waiting for clicks; null for a command outside
// 1536 and 1538-1542 or when memory runs out.
ViewerProcess* CreateViewerProcess(unsigned command, plat::HWND window);
// The same, started at a mouse press at point.
ViewerProcess* CreateViewerProcess(unsigned command, plat::HWND window, const plat::TPoint& point);

// The cursor the processes show now (its resource id; 0 the standard arrow).
unsigned ShownViewCursor();
