// The window toolkit: scrolling a full-HD client by small steps, the smart
// range update, and walks over a chain of 1,000 nested tool windows.
#include <benchmark/benchmark.h>

#include "viewer/toolkit/toolkit.h"

using namespace plat;

namespace {

class Tool : public TWindow, public ItTools {
public:
    // Every tool sits at (1, 1) in its parent unless the caller moves it. Without a parent the
    // style is replaced by WS_VISIBLE alone.
    Tool(TWindow* parent, int size) : TWindow(parent), ItTools(this, iteNoHints, itePlaceTopLeft, 0, 0) {
        Attr.X = Attr.Y = 1;
        Attr.W = Attr.H = size;
        if (!parent) Attr.Style = WS_VISIBLE;
    }
    // The tools' own table is asked first; the window's is searched only when that finds nothing.
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return ItTools::Find(info, equal) || TWindow::Find(info, equal);
    }
};

class Client : public ItChildClient {
public:
    // Client names TWindow in its initialisers without deriving from it directly, which C++ allows
    // only for a virtual base; the most derived class has to construct it.
    explicit Client(TWindow* parent)
        : TWindow(parent, nullptr, nullptr), ItChildClient(parent, nullptr, 1, nullptr, nullptr) {
        Attr.W = 1920;
        Attr.H = 1080;
    }
    // Both rectangles move by the same step, so they keep their position relative to each other.
    void ScrollNotification(const Size_<long>& d) override {
        picture_.Offset(float(d.cx), float(d.cy));
        combined_.Offset(float(d.cx), float(d.cy));
    }
};

struct Scene {
    Scene() : frame(new Tool(nullptr, 2000)) {
        // Undoes the (1, 1) offset that the Tool constructor sets.
        frame->Attr.X = frame->Attr.Y = 0;
        client = new Client(frame);
        client->Scroller = new ItScroller(client, false, false, ItScroller::iteSmart, ItScroller::iteSmart, true, 10);
        frame->Create();
        client->SetPicture(FRect(0, 0, 100000, 100000));
        client->GetItScroller()->setRange();
    }
    ~Scene() { delete frame; }
    Tool* frame;
    Client* client;
};

void BM_SmallStepScrollTo(benchmark::State& state) {
    Scene scene;
    ItScroller* s = scene.client->GetItScroller();
    long x = 0;
    for (auto _ : state) {
        // Steps of 4 up to 89996, then back to 0, so one pass in 22,500 is a long jump. The limit
        // stays below 100000 - 1920 = 98080, the furthest the picture can scroll.
        x = (x + 4) % 90000;
        s->ScrollTo(x, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallStepScrollTo);

void BM_SmartSetRange(benchmark::State& state) {
    Scene scene;
    ItScroller* s = scene.client->GetItScroller();
    float w = 3000;
    for (auto _ : state) {
        // The width runs 3997, 4994 and so on up to 60826, the first value above 60000, then
        // starts again at 3000: 59 different widths, so each call meets a changed picture.
        w = w > 60000 ? 3000 : w + 997;
        scene.client->SetPicture(FRect(0, 0, w, w / 2));
        s->setRange();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmartSetRange);

// A chain of tools, each inside the one before.
struct Chain {
    explicit Chain(int n) : root(new Tool(nullptr, 4000)) {
        root->Attr.X = root->Attr.Y = 0;
        Tool* t = root;
        // Each tool is 2 smaller than the one before and offset by 1, which leaves a margin of 1
        // on every side. With n = 1000 the last has size 3000 - 1998 = 1002.
        for (int i = 0; i < n; ++i) t = new Tool(t, 3000 - 2 * i);
        deepest = t;
        root->Create();
    }
    ~Chain() { delete root; }
    Tool* root;
    Tool* deepest;
};

void BM_FindLowerChildForPos(benchmark::State& state) {
    Chain chain(1000);
    // The offsets add up to 1000 at the deepest tool, so this point lies 5 inside it and inside
    // every tool around it, and the search has to go down the whole chain.
    TPoint p(1005, 1005);
    for (auto _ : state) benchmark::DoNotOptimize(FindLowerChildForPos(chain.root, p));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindLowerChildForPos);

void BM_ChildForwardMessage(benchmark::State& state) {
    Chain chain(1000);
    // Tool has no handler of its own for this message. One item is one call on the root, not one
    // window reached.
    for (auto _ : state) chain.root->ChildForwardMessage(WM_USER + 1, 0, 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChildForwardMessage);

} // namespace
