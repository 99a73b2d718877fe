#pragma once
// The frame's docking harbor and its slips, with the program's own drag of
// the tool bar: an outline follows the mouse, docking zones exist only at
// the top, left and right edges, and before a bar docks at an edge the
// border it needs is asked of the frame (a container may refuse it while the
// viewer works inside one; the bar then floats).
#include "platform/owl/docking.h"

class MyFrame;

enum : unsigned { WM_HIDE_EDGE_SLIP = 0x1401 };

// Draws (and, drawn again, erases) a drag outline with the raster
// operation: thick and hatched, or thin and white.
void DrawDragFrame(plat::HDC dc, const plat::TRect& rect, bool thick, uint32_t rop);

class MyHarbor : public plat::THarbor {
public:
    explicit MyHarbor(plat::TDecoratedFrame& frame);
    ~MyHarbor() override;
    plat::TEdgeSlip* ConstructEdgeSlip(plat::TDecoratedFrame& frame, int location) override;
    plat::TFloatingSlip* ConstructFloatingSlip(plat::TDecoratedFrame& frame, int x, int y,
                                               plat::TWindow* dockableWindow) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    // Starts the drag of a bar from its slip at the location; false when no
    // drag starts.
    bool BeginDrag(plat::TDockable& dockable, const plat::TPoint& screenPoint, int location,
                   plat::TDockingSlip* slip);
    void DragMove(const plat::TPoint& screenPoint);
    void DragDrop();
    bool Dragging() const { return dockable_ != nullptr; }
    int DragLocation() const { return location_; }
    const plat::TRect& Outline() const { return outline_; }
    // The zones of the running drag (screen), and whether each exists.
    const plat::TRect& Zone(int location) const;
    bool ZoneValid(int location) const;

private:
    int StatusHeight() const;
    MyFrame* frame_;
    plat::TDockable* dockable_ = nullptr;
    plat::HDC screen_ = nullptr;
    int startLocation_ = 0;
    int location_ = 0;
    plat::TRect outline_{0, 0, 0, 0};
    plat::TSize vertical_{0, 0}, horizontal_{0, 0}, floating_{0, 0};
    plat::TSize grab_{0, 0};
    plat::TDockingSlip* startSlip_ = nullptr;
    plat::TRect zones_[3] = {};
    bool valid_[3] = {};
};

class MyEdgeSlip : public plat::TEdgeSlip {
public:
    MyEdgeSlip(plat::TDecoratedFrame& frame, int location);
    const char* GetClassName() override { return "Zorven_View_EdgeSlip"; }
    bool Create() override;
    void DockableInsert(plat::TDockable& dockable, const plat::TPoint* topLeft) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

class MyFloatingSlip : public plat::TFloatingSlip {
public:
    MyFloatingSlip(plat::TWindow* parent, int x, int y, plat::TWindow* client);
    const char* GetClassName() override { return "Zorven_View_FloatingSlip"; }
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};
