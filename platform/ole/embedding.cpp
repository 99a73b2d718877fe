/*
 * Gives an embedded part's view its OLE face and merges the part's popups into a container's menu
 * bar. The view owns a small OLE object that forwards extent, host names and closing to it, and
 * both live on the view's one reference count. Renames and closing go out through an advise
 * holder, which maps cookies to sinks. Menu merging works on group widths: the widths say where a
 * group starts, so they must match the popups present in the bar at all times.
 */
#include "platform/ole/embedding.h"

#include "platform/ui/menu.h"

namespace plat {

namespace {
// A plain global shared by the whole process and not locked: set it before other threads read it.
OleBuildVersion g_buildVersion;

// The framework's own object: it keeps the part's extent and its sinks, and
// counts its references with its remote view's.
class OcOleObject final : public IOleObject {
public:
    // Stores the reference and calls nothing on the view, which is still under construction at
    // this point.
    explicit OcOleObject(TOcRemView& view) : view_(view) {}
    HRESULT QueryInterface(OleIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != OleIID::IOleObject && iid != OleIID::IUnknown) return E_NOINTERFACE;
        // The reference lands on the view, which owns this object; a client that holds this
        // interface alone therefore keeps both alive.
        AddRef();
        *out = static_cast<IOleObject*>(this);
        return S_OK;
    }
    unsigned long AddRef() override { return view_.AddRef(); }
    unsigned long Release() override { return view_.Release(); }
    // The site is kept as a bare pointer without a reference, and GetClientSite hands it back the
    // same way.
    HRESULT SetClientSite(void* site) override {
        site_ = site;
        return S_OK;
    }
    HRESULT GetClientSite(void** site) override {
        if (!site) return E_POINTER;
        *site = site_;
        return S_OK;
    }
    HRESULT SetHostNames(const std::string& app, const std::string& object) override {
        view_.HostNames(app, object);
        return S_OK;
    }
    HRESULT Close(uint32_t) override { return view_.Close(); }
    void SendOnClose() { holder_.SendOnClose(); }
    // The name is stored before the sinks hear of it, so a sink that asks for the moniker during
    // the call gets the new one.
    HRESULT SetMoniker(uint32_t, const std::string& moniker) override {
        moniker_ = moniker;
        holder_.SendOnRename(moniker);
        return S_OK;
    }
    HRESULT GetMoniker(uint32_t, uint32_t, std::string* moniker) override {
        if (!moniker) return E_POINTER;
        *moniker = moniker_;
        // Until a non-empty moniker has been set, the caller gets an empty text together with
        // E_FAIL.
        return moniker_.empty() ? E_FAIL : S_OK;
    }
    HRESULT InitFromData(void*, bool, uint32_t) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(uint32_t, void**) override { return E_NOTIMPL; }
    HRESULT DoVerb(long) override { return S_OK; }
    // OLE_S_USEREG tells the caller to take the answer from the class's registry entries.
    HRESULT EnumVerbs(void**) override { return OLE_S_USEREG; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(std::string*) override { return E_FAIL; }
    HRESULT GetUserType(uint32_t, std::string*) override { return OLE_S_USEREG; }
    HRESULT SetExtent(uint32_t, const TSize& size) override {
        view_.SetPartSize(size);
        return S_OK;
    }
    HRESULT GetExtent(uint32_t, TSize* size) override {
        if (!size) return E_INVALIDARG;
        *size = view_.PartSize();
        return S_OK;
    }
    HRESULT Advise(IAdviseSink* sink, uint32_t* cookie) override { return holder_.Advise(sink, cookie); }
    HRESULT Unadvise(uint32_t cookie) override { return holder_.Unadvise(cookie); }
    HRESULT EnumAdvise(void**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(uint32_t, uint32_t* status) override {
        if (status) *status = 0;
        return OLE_S_USEREG;
    }
    HRESULT SetColorScheme(const void*) override { return E_NOTIMPL; }

private:
    TOcRemView& view_;
    void* site_ = nullptr;
    std::string moniker_;
    OleAdviseHolder holder_;
};
} // namespace

OleBuildVersion OleGetBuildVersion() { return g_buildVersion; }
void OleSetBuildVersion(OleBuildVersion version) { g_buildVersion = version; }

// A null from the storage becomes a TXObjComp here, so callers need not test the result.
std::unique_ptr<TOcStream> OcOpenStream(OleStorage& storage, const std::string& name) {
    std::unique_ptr<TOcStream> stream = storage.OpenStream(name);
    if (!stream) throw TXObjComp("cannot open the stream \"" + name + "\"");
    return stream;
}

std::unique_ptr<TOcStream> OcCreateStream(OleStorage& storage, const std::string& name) {
    std::unique_ptr<TOcStream> stream = storage.CreateStream(name);
    if (!stream) throw TXObjComp("cannot create the stream \"" + name + "\"");
    return stream;
}

// The sink is stored without taking a reference, so it must outlive its entry or be unadvised
// first. A sink advised twice gets two cookies and hears each event twice.
HRESULT OleAdviseHolder::Advise(IAdviseSink* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_INVALIDARG;
    *cookie = next_++;
    sinks_[*cookie] = sink;
    return S_OK;
}

HRESULT OleAdviseHolder::Unadvise(uint32_t cookie) { return sinks_.erase(cookie) ? S_OK : OLE_E_NOCONNECTION; }

// A sink may unadvise while it hears: walk a copy.
void OleAdviseHolder::SendOnRename(const std::string& moniker) {
    // The lookup in the live map skips a sink removed during this round: if sink 1 of 1, 2 and 3
    // unadvises 2, then 3 is called next. One added meanwhile waits for the next event.
    for (auto [cookie, sink] : std::map<uint32_t, IAdviseSink*>(sinks_))
        if (sinks_.count(cookie)) sink->OnRename(moniker);
}
void OleAdviseHolder::SendOnSave() {
    for (auto [cookie, sink] : std::map<uint32_t, IAdviseSink*>(sinks_))
        if (sinks_.count(cookie)) sink->OnSave();
}
void OleAdviseHolder::SendOnClose() {
    for (auto [cookie, sink] : std::map<uint32_t, IAdviseSink*>(sinks_))
        if (sinks_.count(cookie)) sink->OnClose();
}

std::unique_ptr<OleAdviseHolder> CreateOleAdviseHolder() { return std::make_unique<OleAdviseHolder>(); }

TOcRemView::TOcRemView() : oleObject_(std::make_unique<OcOleObject>(*this)) {}
TOcRemView::~TOcRemView() = default;

unsigned long TOcRemView::Release() {
    // The count is copied to a local because refs_ is gone once the view has deleted itself.
    unsigned long left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT TOcRemView::Close() {
    // The state changes first, so sinks already find the view hidden when they hear of the close.
    state_ = kHidden;
    static_cast<OcOleObject*>(oleObject_.get())->SendOnClose();
    return S_OK;
}

HRESULT TOcRemView::Draw(HDC, const TRect&) { return E_NOTIMPL; }
void TOcRemView::HostNames(const std::string&, const std::string&) {}
HRESULT TOcRemView::MergeMenus(TOcMenuDescr&) { return E_NOTIMPL; }
HRESULT TOcRemView::SetSiteScale(double, bool) { return E_NOTIMPL; }

namespace {
// The position of a group's first popup in a menu of those widths.
int GroupStart(const int width[kMenuGroups], int group) {
    int at = 0;
    for (int g = 0; g < group; ++g) at += width[g];
    return at;
}
} // namespace

// Replaces whatever part menu was merged before. The checks come first, so a false return leaves
// the shared bar and its widths untouched.
bool OcMergeMenus(TOcMenuDescr& shared, const TOcMenuDescr& menu) {
    if (!IsMenu(shared.menu) || !IsMenu(menu.menu)) return false;
    for (int g = 0; g < kMenuGroups; ++g)
        if (shared.width[g] < 0 || menu.width[g] < 0) return false;
    // The widths may not claim more items than the part's menu has, or the copy below would read
    // past its end.
    if (GroupStart(menu.width, kMenuGroups) > GetMenuItemCount(menu.menu)) return false;
    OcUnmergeMenus(shared);
    for (int group : {kMenuEdit, kMenuObject, kMenuHelp}) {
        const int from = GroupStart(menu.width, group);
        // Computed anew for each group, since the widths written for groups merged earlier move
        // this one to the right.
        int to = GroupStart(shared.width, group);
        for (int i = 0; i < menu.width[group]; ++i) {
            char text[256] = {};
            GetMenuString(menu.menu, UINT(from + i), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(menu.menu, UINT(from + i), MF_BYPOSITION);
            // A popup's state carries its item count in the high byte, so just the grey and
            // disable bits are kept: 0x0511 gives 0x0001. The popup handle itself is shared by
            // both menus, not copied.
            if (HMENU sub = GetSubMenu(menu.menu, from + i))
                InsertMenu(shared.menu, UINT(to++), MF_BYPOSITION | MF_POPUP | (state & (MF_GRAYED | MF_DISABLED)),
                           reinterpret_cast<uintptr_t>(sub), text);
            else
                InsertMenu(shared.menu, UINT(to++), MF_BYPOSITION | (state & 0xFF), GetMenuItemID(menu.menu, from + i),
                           text);
        }
        shared.width[group] = menu.width[group];
    }
    return true;
}

void OcUnmergeMenus(TOcMenuDescr& shared) {
    for (int group : {kMenuHelp, kMenuObject, kMenuEdit}) {
        const int from = GroupStart(shared.width, group);
        // The position stays the same because the items behind move up after each removal.
        // RemoveMenu detaches a popup without destroying it, so the part's own menu can still use
        // it.
        for (int i = 0; i < shared.width[group]; ++i) RemoveMenu(shared.menu, UINT(from), MF_BYPOSITION);
        shared.width[group] = 0;
    }
}

HRESULT TOcRemView::QueryInterface(OleIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == OleIID::IOleObject) {
        // The OLE object counts on the view, so the reference is taken here for either interface.
        AddRef();
        *out = oleObject_.get();
        return S_OK;
    }
    if (iid == OleIID::IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return E_NOINTERFACE;
}

} // namespace plat
