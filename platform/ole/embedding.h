#pragma once
// Embedding: the server side of an object that a container shows inside its
// own document, in one process. No container program on this platform embeds
// another program, so the protocol is in-process: a container (a test's, for
// one) implements TOcContainerSite and talks to the server's TOcRemView and
// its IOleObject.
//
// The remote view has a kind (2 loaded from a file, 3 a link, 0 embedded)
// and a state (2 open for editing in the server's own frame, 3 active in
// place). Its IOleObject answers result codes; advise sinks hear of a rename,
// a save and a close through an advise holder, which maps each connection
// number (cookie) to its sink.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ole/automation.h"
#include "platform/ole/ole_stream.h"
#include "platform/gdi/tgdi.h"
#include "platform/ui/window.h"

namespace plat {

constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT OLE_E_NOCONNECTION = HRESULT(0x80040004);
constexpr HRESULT OLE_E_NOTRUNNING = HRESULT(0x80040005);
constexpr HRESULT OLE_E_CANT_BINDTOSOURCE = HRESULT(0x8004000A);
constexpr HRESULT OLEOBJ_E_NOVERBS = HRESULT(0x80040180);
constexpr HRESULT OLE_S_USEREG = HRESULT(0x00040000);

// The OLE library's build version: major and minor part.
struct OleBuildVersion {
    unsigned major = 23;
    unsigned minor = 700;
};
OleBuildVersion OleGetBuildVersion();
// Tests stand in another version.
void OleSetBuildVersion(OleBuildVersion version);

// A stream of an object's storage could not be opened.
class TXObjComp : public std::runtime_error {
public:
    explicit TXObjComp(const std::string& what) : std::runtime_error(what) {}
};
// The named stream of a storage opened for reading; raises TXObjComp when it
// is missing.
std::unique_ptr<TOcStream> OcOpenStream(OleStorage& storage, const std::string& name);
// A new stream of a created storage; raises TXObjComp when it cannot be made.
std::unique_ptr<TOcStream> OcCreateStream(OleStorage& storage, const std::string& name);

// ---- Advise sinks -------------------------------------------------------------------

class IAdviseSink {
public:
    virtual ~IAdviseSink() = default;
    virtual void OnRename(const std::string& moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

// Sinks by connection number; numbers start at 1 and are never reused.
class OleAdviseHolder {
public:
    HRESULT Advise(IAdviseSink* sink, uint32_t* cookie);
    // OLE_E_NOCONNECTION for a number that is not connected.
    HRESULT Unadvise(uint32_t cookie);
    void SendOnRename(const std::string& moniker);
    void SendOnSave();
    void SendOnClose();
    size_t Count() const { return sinks_.size(); }

private:
    std::map<uint32_t, IAdviseSink*> sinks_;
    uint32_t next_ = 1;
};
std::unique_ptr<OleAdviseHolder> CreateOleAdviseHolder();

// ---- The object ---------------------------------------------------------------------

enum class OleIID { IUnknown, IOleObject, IViewObject, IPersistStorage, IDataObject };
constexpr const char* kIID_IOleObject = "{00000112-0000-0000-C000-000000000046}";

class IOleObject {
public:
    virtual ~IOleObject() = default;
    virtual HRESULT QueryInterface(OleIID iid, void** out) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    virtual HRESULT SetClientSite(void* site) = 0;
    virtual HRESULT GetClientSite(void** site) = 0;
    virtual HRESULT SetHostNames(const std::string& app, const std::string& object) = 0;
    virtual HRESULT Close(uint32_t saveOption) = 0;
    virtual HRESULT SetMoniker(uint32_t which, const std::string& moniker) = 0;
    virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, std::string* moniker) = 0;
    virtual HRESULT InitFromData(void* data, bool creation, uint32_t reserved) = 0;
    virtual HRESULT GetClipboardData(uint32_t reserved, void** data) = 0;
    virtual HRESULT DoVerb(long verb) = 0;
    virtual HRESULT EnumVerbs(void** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(std::string* clsid) = 0;
    virtual HRESULT GetUserType(uint32_t form, std::string* type) = 0;
    virtual HRESULT SetExtent(uint32_t aspect, const TSize& size) = 0;
    virtual HRESULT GetExtent(uint32_t aspect, TSize* size) = 0;
    virtual HRESULT Advise(IAdviseSink* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
    virtual HRESULT EnumAdvise(void** advise) = 0;
    virtual HRESULT GetMiscStatus(uint32_t aspect, uint32_t* status) = 0;
    virtual HRESULT SetColorScheme(const void* palette) = 0;
};

// ---- The container's side -------------------------------------------------------------

// What a container offers the object it embeds: its site (size, zoom, save,
// modal state, names) and, while the object is active in place, its frame
// with border space for the object's tool bars. Widths and rectangles are
// left, top, right, bottom.
class TOcContainerSite {
public:
    virtual ~TOcContainerSite() = default;
    // In-place frame.
    virtual HWND InPlaceFrame() = 0;
    virtual bool GetBorder(TRect& rect) = 0; // in the frame's client coordinates
    virtual bool RequestBorderSpace(const TRect& widths) = 0;
    virtual bool SetBorderSpace(const TRect& widths) = 0;
    // Site.
    virtual bool GetZoom(double& factor) = 0; // false: no zoom known
    virtual void SaveObject() = 0;
    virtual void OnDataChange() {}
    virtual void OnViewChange() {}
    virtual void OnPosRectChange(const TSize&) {}
    virtual void EnableModeless(bool) {}
    // The object ended its activation (in place or open) of its own accord:
    // the container takes its tools, border and menu back.
    virtual void OnDeactivate() {}
    virtual HWND ContainerFrame() { return nullptr; }
    virtual std::string DocumentName() { return {}; }
    virtual std::string Moniker() { return {}; }
};

// The tool windows an object shows while in place.
struct TOcToolBarInfo {
    bool show = false;
    HWND frame = nullptr;
    HWND left = nullptr, top = nullptr, right = nullptr, bottom = nullptr;
};

// A shared menu of in-place editing and how many of its popups each group
// has, in the groups' order: File, Edit, Container, Object, Window, Help. The
// container owns File, Container and Window, the object Edit, Object and Help.
enum OcMenuGroup { kMenuFile, kMenuEdit, kMenuContainer, kMenuObject, kMenuWindow, kMenuHelp, kMenuGroups };
struct TOcMenuDescr {
    HMENU menu = nullptr;
    int width[kMenuGroups] = {0, 0, 0, 0, 0, 0};
};
// Merges the popups of the object's groups (Edit, Object, Help) of menu into
// shared, each after the container's group before it; shared's widths of
// those groups become menu's. The popups are shared, not copied: the
// container takes them out again (OcUnmergeMenus) before it destroys its menu.
bool OcMergeMenus(TOcMenuDescr& shared, const TOcMenuDescr& menu);
// Takes the object's groups out of a merged menu again.
void OcUnmergeMenus(TOcMenuDescr& shared);

// The framework's remote view: reference counted, with its kind, state, part
// size, site and the framework's IOleObject.
class TOcRemView {
public:
    enum Kind { kEmbedded = 0, kLoadedFromFile = 2, kLink = 3 };
    enum State { kHidden = 0, kOpenEditing = 2, kInPlaceActive = 3 };

    TOcRemView();
    virtual ~TOcRemView();

    virtual unsigned long AddRef() { return ++refs_; }
    virtual unsigned long Release();
    unsigned long RefCount() const { return refs_; }
    virtual HRESULT QueryInterface(OleIID iid, void** out);

    // The container's requests.
    // Closes the object: its sinks hear of it and it is hidden.
    virtual HRESULT Close();
    // Draws the object's presentation into a context (a metafile's, usually)
    // over the rectangle.
    virtual HRESULT Draw(HDC dc, const TRect& rect);
    // The names the container shows the object under (from SetHostNames).
    virtual void HostNames(const std::string& app, const std::string& object);
    // Merges the object's menu groups into the container's shared menu.
    virtual HRESULT MergeMenus(TOcMenuDescr& shared);
    // The container's scale of the site: the factor, and whether the site
    // has a size to scale.
    virtual HRESULT SetSiteScale(double factor, bool hasSiteSize);

    int Kind() const { return kind_; }
    int State() const { return state_; }
    void SetKind(int kind) { kind_ = kind; }
    void SetState(int state) { state_ = state; }
    TOcContainerSite* Site() const { return site_; }
    void SetSite(TOcContainerSite* site) { site_ = site; }
    const TSize& PartSize() const { return partSize_; }
    void SetPartSize(const TSize& size) { partSize_ = size; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

protected:
    unsigned long refs_ = 1;
    int kind_ = kEmbedded;
    int state_ = kHidden;
    TOcContainerSite* site_ = nullptr;
    TSize partSize_{0, 0};
    std::string title_;
    std::unique_ptr<IOleObject> oleObject_; // the framework's
};

} // namespace plat
