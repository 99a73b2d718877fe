#pragma once
// The OLE embedding server: the remote view MyRemView that a container talks
// to, with its delayed final release; the wrapper MyOleObject in front of the
// framework's IOleObject; the tool bars and border space while the object is
// active in place; the verbs; and the object's storage streams.
//
// Storage streams of an embedded object, in the order written (little-endian):
//   "Zorven_view_data"   5 doubles, the 2D view state (documents in 2D)
//   "Zorven_3Dvp_data"   a memory image of a catalog with the 3D viewport
//                        (parts and assemblies), else
//   "Zorven_view2_data"  int32 current page, -1 for none
//   "Zorven_view3_data"  the file name's bytes and a NUL (read: at most 1023)
//   "Zorven_document"    the document's memory image
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/embedding.h"
#include "viewer/registration.h"

class MyFrame;
class MyZorvenView;
class MyOleObject;

// The view's OLE state while it serves an embedded object.
struct ViewOleState {
    class MyRemView* remView = nullptr; // one reference, the view's
    RegLink link = nullptr;
    bool remote = false;
    int16_t presentationZoom = -1;
    bool shuttingDown = false;
    plat::TOcToolBarInfo lent; // the bars lent to the container
};

// The remote view of an embedded object.
class MyRemView : public plat::TOcRemView {
public:
    MyRemView(MyZorvenView* view, RegLink link);
    ~MyRemView() override;

    unsigned long AddRef() override;
    unsigned long Release() override;
    // IOleObject is answered with the wrapper.
    plat::HRESULT QueryInterface(plat::OleIID iid, void** out) override;

    // Open in the server's own window (open) or not.
    plat::HRESULT Open(bool open);
    // Initialises a link to the file at path.
    plat::HRESULT InitLink(const std::string& path);
    // Shows (info.show) or takes back the tool windows while in place.
    plat::HRESULT SetupToolBars(plat::TOcToolBarInfo& info);
    // The container's frame was resized: the bars are laid out again.
    void FrameResized();
    // The container frame's border rectangle on the screen.
    bool GetBorderRectScreen(plat::TRect& rect);
    // Border space asked of and taken from the container's in-place frame
    // (left, top, right, bottom widths); false when it refuses.
    bool RequestBorderSpace(const plat::TRect& widths);
    bool SetBorderSpace(const plat::TRect& widths);
    // In-place activation with the container's parent window (null: none).
    plat::HRESULT InPlaceActivate(plat::HWND parent);
    // The object ends its activation of its own accord (Escape, the return
    // to the container): active in place, lent tools go back (their return
    // comes here again), then the object leaves the container's window; open
    // in the program's frame, it leaves the frame. The container hears it.
    // S_FALSE when the object is not active.
    plat::HRESULT EndActivation();
    // The framework's close, then the view's.
    plat::HRESULT Close() override;
    // The presentation: the view paints into the context.
    plat::HRESULT Draw(plat::HDC dc, const plat::TRect& rect) override;
    void HostNames(const std::string& app, const std::string& object) override;
    plat::HRESULT MergeMenus(plat::TOcMenuDescr& shared) override;
    plat::HRESULT SetSiteScale(double factor, bool hasSiteSize) override;

    MyZorvenView* View() const { return view_; }
    void ForgetView() { view_ = nullptr; }
    MyOleObject* Wrapper() const { return wrapper_.get(); }
    uintptr_t ReleaseTimer() const { return timer_; }
    // The framework's release (for the timer).
    unsigned long ReleaseNow() { return plat::TOcRemView::Release(); }
    void KillReleaseTimer();

private:
    void PlaceBars(const plat::TRect& border, bool reparent);

    MyZorvenView* view_;
    RegLink link_;
    std::unique_ptr<MyOleObject> wrapper_;
    uintptr_t timer_ = 0;
    plat::TOcToolBarInfo bars_;
    plat::TRect widths_{0, 0, 0, 0};
};

// Remote views whose final release is held.
extern std::vector<MyRemView*> PendingRemViews;
void FreePendingRemViews();
// How long a final release is held (milliseconds).
constexpr unsigned kReleaseDelay = 50;

// The wrapper in front of the framework's IOleObject: every call passes to
// the wrapped object; without one the answers are fixed codes. Its advise
// holder tells the sinks of a rename, a save and a close.
class MyOleObject : public plat::IOleObject {
public:
    explicit MyOleObject(plat::IOleObject* wrapped) : wrapped_(wrapped) {}
    ~MyOleObject() override;
    void Forget() { wrapped_ = nullptr; }
    unsigned long LastCount() const { return count_; }
    plat::OleAdviseHolder* Holder() const { return holder_.get(); }

    plat::HRESULT QueryInterface(plat::OleIID iid, void** out) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    plat::HRESULT SetClientSite(void* site) override;
    plat::HRESULT GetClientSite(void** site) override;
    plat::HRESULT SetHostNames(const std::string& app, const std::string& object) override;
    plat::HRESULT Close(uint32_t saveOption) override;
    plat::HRESULT SetMoniker(uint32_t which, const std::string& moniker) override;
    plat::HRESULT GetMoniker(uint32_t assign, uint32_t which, std::string* moniker) override;
    plat::HRESULT InitFromData(void* data, bool creation, uint32_t reserved) override;
    plat::HRESULT GetClipboardData(uint32_t reserved, void** data) override;
    plat::HRESULT DoVerb(long verb) override;
    plat::HRESULT EnumVerbs(void** verbs) override;
    plat::HRESULT Update() override;
    plat::HRESULT IsUpToDate() override;
    plat::HRESULT GetUserClassID(std::string* clsid) override;
    plat::HRESULT GetUserType(uint32_t form, std::string* type) override;
    plat::HRESULT SetExtent(uint32_t aspect, const plat::TSize& size) override;
    plat::HRESULT GetExtent(uint32_t aspect, plat::TSize* size) override;
    plat::HRESULT Advise(plat::IAdviseSink* sink, uint32_t* cookie) override;
    plat::HRESULT Unadvise(uint32_t cookie) override;
    plat::HRESULT EnumAdvise(void** advise) override;
    plat::HRESULT GetMiscStatus(uint32_t aspect, uint32_t* status) override;
    plat::HRESULT SetColorScheme(const void* palette) override;

private:
    plat::IOleObject* wrapped_;
    std::unique_ptr<plat::OleAdviseHolder> holder_;
    // The caller's connection number -> the holder's.
    std::map<uint32_t, uint32_t> connections_;
    unsigned long count_ = 0;
};

// The embedded view's remote view for a container of the class, or null (a
// link that is no document class, or an OLE library too old: box 6317).
plat::TOcRemView* CreateOleObject(MyFrame* frame, const void* link);

// Fits a size to the proportions of an extent box (left, top, right, bottom);
// false when cx or cy is 0.
bool FitSizeToPicture(const double box[4], long cx, long cy, plat::TSize& size);

// The frame menu's groups for in-place merging: File, Edit, Container,
// Object, Window, Help; the embedded run's menu has no File group.
void FrameMenuGroups(bool embedded, int width[plat::kMenuGroups]);

// The bars lent to a container while the view is active in place: left tool
// window (the tool bar's docking window), top, right and bottom (the status
// bar). Null windows where there is none. LendFrameBars, the default, lends
// the frame's tool bar and status bar, which then serve the view; tests put
// windows of their own in.
plat::TOcToolBarInfo LendFrameBars(MyZorvenView* view);
extern std::function<plat::TOcToolBarInfo(MyZorvenView*)> buildEmbeddedBars;
