// A view module as the outside ones are built: against the toolkit's header
// alone, linked to nothing; the program that loads it supplies the toolkit.
#include <string>

#include "viewer/toolkit/toolkit.h"

namespace {

std::string g_events;

// A panel tool of the module.
class ModuleTool : public TWindow, public ItTools {
public:
    explicit ModuleTool(TWindow* parent)
        : TWindow(parent), ItTools(this, iteHintsOnMove, itePlaceTopLeft, 4, 4) {
        Attr.X = 60;
        Attr.W = 40;
        Attr.H = 20;
        Attr.Id = 901;
    }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return ItTools::Find(info, equal) || TWindow::Find(info, equal);
    }
    void MoveWindowOnParentScroll(Size_<long>& d) override {
        g_events += "tool moved " + std::to_string(d.cx) + "," + std::to_string(d.cy) + ";";
    }
};

// A document window of the module with its own answers to the scroll bracket.
class ModuleClient : public ItChildClient {
public:
    explicit ModuleClient(TWindow* parent)
        : TWindow(parent, nullptr, nullptr), ItChildClient(parent, nullptr, 900, nullptr, nullptr) {
        Attr.W = 800;
        Attr.H = 600;
        Scroller = new ItScroller(this, false, false, ItScroller::iteShown, ItScroller::iteShown, true, 10);
    }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return SearchEntries(entries, info, equal) || ItChildClient::Find(info, equal);
    }
    void ScrollNotification(const Size_<long>& d) override {
        g_events += "notified " + std::to_string(d.cx) + "," + std::to_string(d.cy) + ";";
        picture_.Offset(float(d.cx), float(d.cy));
        combined_.Offset(float(d.cx), float(d.cy));
        ItChildClient::ScrollNotification(d);
    }
    long Begin(unsigned, long) {
        g_events += "begin;";
        return 31;
    }
    long End(unsigned, long saved) {
        g_events += "end " + std::to_string(saved) + ";";
        return 0;
    }
    static TResponseTableEntry<GENERIC> entries[];
};

TResponseTableEntry<GENERIC> ModuleClient::entries[] = {
    {WM_IT_SCROLLER_BEGIN, 0, &plat::OwlWParamLParam<&ModuleClient::Begin>},
    {WM_IT_SCROLLER_END, 0, &plat::OwlWParamLParam<&ModuleClient::End>},
    {0, 0, nullptr},
};

} // namespace

extern "C" {

// A document window with one tool inside, not yet created.
ItChildClient* ModuleCreateClient(TWindow* parent) {
    auto* client = new ModuleClient(parent);
    new ModuleTool(client);
    return client;
}

// The module's view of the shared hint pointer.
TWindow** ModuleAtMouse() { return &ItTools::atMouse; }

const char* ModuleEvents() { return g_events.c_str(); }
}
