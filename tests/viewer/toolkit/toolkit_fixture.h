#pragma once
// Windows for the toolkit's tests: a main frame that records what it is sent,
// a tool window, and a document client window that moves its picture on
// scroll notices and answers the scroll bracket.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/window.h"
#include "viewer/toolkit/toolkit.h"

struct Sent {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// The messages a window was sent.
struct SentLog {
    std::vector<Sent> Of(plat::UINT message) const {
        std::vector<Sent> out;
        for (const Sent& s : log)
            if (s.message == message) out.push_back(s);
        return out;
    }
    std::vector<Sent> log;
};

// Records every message and keeps them for the test; the flags of a
// WM_WINDOWPOSCHANGING are copied as it arrives (its record lives on the
// sender's stack).
template <class Base>
struct Recording : Base, SentLog {
    using Base::Base;
    plat::LRESULT WindowProc(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        log.push_back({m, w, l});
        if (m == plat::WM_WINDOWPOSCHANGING && l)
            windowPosFlags.push_back(reinterpret_cast<plat::WINDOWPOS*>(l)->flags);
        return Base::WindowProc(m, w, l);
    }
    std::vector<plat::UINT> windowPosFlags;
};

class FrameWindow : public TWindow {
public:
    FrameWindow() : TWindow(nullptr, "frame") {
        Attr.Style = plat::WS_VISIBLE;
        Attr.W = 800;
        Attr.H = 600;
    }
};
using Frame = Recording<FrameWindow>;

class ToolWindow : public TWindow, public ItTools {
public:
    ToolWindow(TWindow* parent, ItePlace place = itePlaceTopLeft, int x = 0, int y = 0, int w = 100,
               int h = 30, unsigned id = 0, IteHintMode hints = iteNoHints)
        : TWindow(parent), ItTools(this, hints, place, x, y) {
        Attr.X = x;
        Attr.Y = y;
        Attr.W = w;
        Attr.H = h;
        Attr.Id = id;
    }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return ItTools::Find(info, equal) || TWindow::Find(info, equal);
    }
    void MoveWindowOnParentScroll(Size_<long>& offset) override { moved.push_back(offset); }
    using ItTools::GetId;
    using ItTools::SetFocus;
    using ItTools::SetId;
    using TWindow::SetFocus;
    std::vector<Size_<long>> moved;
};
using Tool = Recording<ToolWindow>;

// A document window names its window base itself: TWindow is a virtual base.
class ClientWindow : public ItChildClient, public SentLog {
public:
    ClientWindow(TWindow* parent, plat::TRect* picture = nullptr, int w = 800, int h = 600)
        : TWindow(parent, nullptr, nullptr), ItChildClient(parent, nullptr, 5, picture, nullptr) {
        Attr.W = w;
        Attr.H = h;
    }
    plat::LRESULT WindowProc(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        log.push_back({m, w, l});
        return ItChildClient::WindowProc(m, w, l);
    }
    // The picture follows the scroll, as a document window moves it.
    void ScrollNotification(const Size_<long>& d) override {
        shifts.push_back(d);
        picture_.Offset(float(d.cx), float(d.cy));
        combined_.Offset(float(d.cx), float(d.cy));
        ItChildClient::ScrollNotification(d);
    }
    unsigned ClientFlags() const { return ItChildClientFlags::GetFlags(); }
    std::vector<Size_<long>> shifts;
};
using Client = ClientWindow;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new Frame;
        ASSERT_TRUE(frame->Create());
        app.SetMainWindow(frame);
    }
    void TearDown() override {
        delete frame;
        ItTools::atMouse = nullptr;
        plat::TApplication::ResumeThrow();
    }
    // A client window over the whole frame with its scroller.
    Client* MakeClient(plat::TRect* picture = nullptr, ItScroller::iteVisible horz = ItScroller::iteShown,
                       ItScroller::iteVisible vert = ItScroller::iteShown, bool pictureMode = false) {
        auto* c = new Client(frame, picture);
        c->Scroller = new ItScroller(c, pictureMode, false, horz, vert, true, 10);
        EXPECT_TRUE(c->Create());
        return c;
    }

    plat::TApplication app;
    Frame* frame = nullptr;
};
