#pragma once
// Decorated frames and docking: a frame whose client area is framed by
// decorations (windows along its top, bottom, left and right edges), bars
// that dock into slips along those edges or float in small windows of their
// own, and the harbor that makes the slips and moves bars between them.
//
// Locations are absolute: 0 none (floating), 1 top, 2 bottom, 3 left,
// 4 right. A docked bar lies in an edge slip, a decoration of the frame that
// is as thick as its thickest bar; a floating bar lies in a floating slip, a
// popup owned by the frame with a caption strip of its own (windows here
// have no frames: a press on the strip arrives as WM_NCLBUTTONDOWN with the
// hit-test code 2).
#include "platform/owl/gadgets.h"

namespace plat {

enum : UINT { WM_NCLBUTTONDOWN = 0x00A1 };
enum : LRESULT { HTCAPTION = 2 };

enum TAbsLocation { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4 };

class THarbor;
class TDockingSlip;
class TStatusBar;

// A frame with decorations around its client area.
class TDecoratedFrame : public virtual TWindow {
public:
    explicit TDecoratedFrame(TWindow* parent = nullptr, const char* title = nullptr, TModule* module = nullptr)
        : TWindow(parent, title, module) {}
    // Adds a decoration (a child of the frame) along an edge; later ones lie
    // nearer the client area.
    void Insert(TWindow& decoration, int location);
    void RemoveDecoration(TWindow& decoration);
    // Places the visible decorations inside the area (client coordinates)
    // and returns what is left for the client window.
    TRect LayoutDecorations(const TRect& area);
    // The room the visible decorations take: the top and bottom ones
    // together in height, the left and right ones together in width,
    // whatever the frame's size and however it was laid out last.
    TSize DecorationsSize();
    // Lays the frame out again (decorations changed); the default places the
    // decorations over the whole client area.
    virtual void Layout();
    // The status bar among the bottom decorations, or null.
    TStatusBar* GetStatusBar() const;
    int DecorationLocation(const TWindow& decoration) const;
    // Creates the decorations that have no window yet.
    void SetupWindow() override;

private:
    struct Decoration {
        TWindow* window;
        int location;
    };
    std::vector<Decoration> decorations_;
};

// A window that can dock.
class TDockable {
public:
    virtual ~TDockable() = default;
    // The size the window takes at a location.
    virtual TSize ComputeSize(int location) = 0;
    // The window's rectangle on the screen.
    virtual void GetRect(TRect& rect) = 0;
    // Lays the window out for a location.
    virtual void ChangeLocation(int location) = 0;
    // Whether a press at the screen point starts dragging the window.
    virtual bool ShouldBeginDrag(TPoint& screenPoint) = 0;
    virtual TWindow* GetWindow() = 0;
    TDockingSlip* GetSlip() const { return slip_; }
    int GetLocation() const { return location_; }

private:
    friend class TDockingSlip;
    friend class THarbor;
    TDockingSlip* slip_ = nullptr;
    int location_ = alNone;
};

// A window that holds dockables.
class TDockingSlip {
public:
    virtual ~TDockingSlip() = default;
    // Takes the dockable in; topLeft (screen) where it goes, null: at the start.
    virtual void DockableInsert(TDockable& dockable, const TPoint* topLeft) = 0;
    // Moves a dockable within the slip to the screen point.
    virtual void DockableMove(TDockable& dockable, const TPoint* topLeft) = 0;
    // A dockable (whose rectangle was that) has left the slip.
    virtual void DockableRemoved(const TRect& rect) = 0;
    virtual int GetLocation() const = 0;
    virtual TWindow* GetSlipWindow() = 0;
    THarbor* GetHarbor() const { return harbor_; }
    void SetHarbor(THarbor* harbor) { harbor_ = harbor; }

protected:
    // Makes the dockable's window a child of the slip's (both made when
    // missing), laid out for the location.
    void Adopt(TDockable& dockable, int location);

private:
    THarbor* harbor_ = nullptr;
};

class TEdgeSlip : public virtual TWindow, public TDockingSlip {
public:
    TEdgeSlip(TDecoratedFrame& frame, int location, TModule* module = nullptr);
    const char* GetClassName() override { return "OwlEdgeSlip"; }
    void DockableInsert(TDockable& dockable, const TPoint* topLeft) override;
    void DockableMove(TDockable& dockable, const TPoint* topLeft) override;
    void DockableRemoved(const TRect& rect) override;
    int GetLocation() const override { return location_; }
    TWindow* GetSlipWindow() override { return this; }
    // The thickness the slip needs: its thickest visible dockable.
    int Thickness();
    // Places the dockables along the slip.
    void LayoutDockables();
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    TDecoratedFrame* Frame;

private:
    int location_;
};

class TFloatingSlip : public virtual TWindow, public TDockingSlip {
public:
    // A popup at (x, y) on the screen, owned by the parent, for the dockable's window.
    TFloatingSlip(TWindow* parent, int x, int y, TWindow* client, bool shrinkToClient = true,
                  int captionHeight = 0, bool popupPalette = true, TModule* module = nullptr);
    const char* GetClassName() override { return "OwlFloatingSlip"; }
    void GetWindowClass(WNDCLASS& windowClass) override {
        TWindow::GetWindowClass(windowClass);
        windowClass.style |= CS_HREDRAW | CS_VREDRAW;
    }
    void DockableInsert(TDockable& dockable, const TPoint* topLeft) override;
    void DockableMove(TDockable& dockable, const TPoint* topLeft) override;
    void DockableRemoved(const TRect& rect) override;
    int GetLocation() const override { return alNone; }
    TWindow* GetSlipWindow() override { return this; }
    // The caption strip and the border, in pixels.
    int CaptionHeight() const;
    static constexpr int kBorder = 3;
    // Sizes the slip to its dockable.
    void FitToClient();
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TWindow* client_;
    int captionParameter_;
};

// The frame's harbor: a hidden child of the frame that makes the slips.
class THarbor : public virtual TWindow {
public:
    explicit THarbor(TDecoratedFrame& frame);
    const char* GetClassName() override { return "OwlHarbor"; }
    // Docks the dockable at the location (0: floating at where, screen
    // coordinates); returns the slip that holds it.
    TDockingSlip* Insert(TDockable& dockable, int location, const TPoint* where = nullptr);
    // Takes the dockable out of its slip.
    void Remove(TDockable& dockable);
    TEdgeSlip* GetEdgeSlip(int location) const;
    TDecoratedFrame& GetFrame() const { return *frame_; }
    // The slips' factories.
    virtual TEdgeSlip* ConstructEdgeSlip(TDecoratedFrame& frame, int location);
    virtual TFloatingSlip* ConstructFloatingSlip(TDecoratedFrame& frame, int x, int y, TWindow* dockableWindow);

private:
    TDecoratedFrame* frame_;
    TEdgeSlip* edges_[5] = {};
};

// A tool bar that docks: horizontal at the top and bottom and when floating,
// vertical at the left and right; a grip at its start.
class TDockableControlBar : public TGadgetWindow, public TDockable {
public:
    TDockableControlBar(TWindow* parent, TTileDirection direction = Horizontal, TFont* font = nullptr,
                        TModule* module = nullptr);
    const char* GetClassName() override { return "OwlDockableBar"; }
    TSize ComputeSize(int location) override;
    void GetRect(TRect& rect) override;
    void ChangeLocation(int location) override;
    bool ShouldBeginDrag(TPoint& screenPoint) override;
    TWindow* GetWindow() override { return this; }
    // A press off the gadgets goes to the slip (which may start a drag).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static constexpr int kGrip = 6;
};

} // namespace plat
