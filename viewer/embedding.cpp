/*
 * Answers an OLE container on behalf of a view window. The container talks to a MyRemView, which
 * passes drawing, activation, scaling and closing on to its MyZorvenView; the view reaches back
 * through ole_->remView to the container's site to report changes of size, data and picture.
 * Requests for IOleObject get a MyOleObject wrapper that forwards calls and keeps a second list of
 * sinks for rename, save and close notices. The last reference to a remote view is held back by a
 * timer, and PendingRemViews lists the views waiting that way. In-place activation must end by
 * returning the lent tool bars first, then hiding the view.
 */
#include "viewer/embedding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "documents/document.h"
#include "documents/smart_file_name.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "system/sys_utils.h"
#include "viewer/app.h"
#include "viewer/editing.h"
#include "viewer/frame.h"
#include "viewer/open.h"
#include "viewer/strings.h"
#include "viewer/toolkit/view_modules.h"

using plat::HRESULT;
using plat::S_OK;

// Remote views whose last reference is held back by a release timer. An entry goes in when the
// timer starts and must come out before the view is destroyed, because the timer procedure walks
// this list and uses the pointers.
std::vector<MyRemView*> PendingRemViews;

plat::TOcToolBarInfo LendFrameBars(MyZorvenView* view) {
    plat::TOcToolBarInfo info;
    MyFrame* frame = view ? view->Frame() : nullptr;
    if (!frame) return info;
    // The bars serve the view now; the view's record follows the frame's.
    frame->ToolSet().target = view;
    // The copy is taken after the target is set, so the view's record names the view as target
    // too.
    view->ToolSet() = frame->ToolSet();
    frame->ToolSet().GetBarWindows(info);
    return info;
}
// A replaceable hook; LendTools tests it for being empty before the call.
std::function<plat::TOcToolBarInfo(MyZorvenView*)> buildEmbeddedBars = LendFrameBars;

namespace {

constexpr unsigned kRequiredOleMajor = 23;
constexpr unsigned kRequiredOleMinor = 639;

// Does nothing for a view that is not listed, so callers need not check, and the destructor can
// repeat it after an earlier removal.
void Unpend(MyRemView* view) {
    PendingRemViews.erase(std::remove(PendingRemViews.begin(), PendingRemViews.end(), view),
                          PendingRemViews.end());
}

// The timers belong to no window, so the timer's id is the one link back to the view: the list is
// searched for the view that holds it.
void ReleaseTimerProc(plat::HWND, plat::UINT, uintptr_t id, uint32_t) {
    for (MyRemView* view : PendingRemViews)
        if (view->ReleaseTimer() == id) {
            // The timer and the list entry go first, since the view is gone after ReleaseNow.
            // Erasing also invalidates the loop's iterator, so the function must return here and
            // not go on with the loop.
            view->KillReleaseTimer();
            Unpend(view);
            view->ReleaseNow(); // destroys it
            return;
        }
    // No pending view owns this timer any more, so it is stopped here; otherwise it would keep
    // firing.
    plat::KillTimer(nullptr, id);
}

// A null window or a failed query counts as size 0, which Asked then turns into no border at all:
// a 30 pixel bar asks for 29, a missing one for 0.
int Width(plat::HWND w) {
    plat::RECT r{};
    return w && plat::GetWindowRect(w, &r) ? int(r.right - r.left) : 0;
}
int Height(plat::HWND w) {
    plat::RECT r{};
    return w && plat::GetWindowRect(w, &r) ? int(r.bottom - r.top) : 0;
}
// A border width asked for a tool window: its size less one, 0 for none.
long Asked(int size) { return size > 0 ? size - 1 : 0; }

// Negative values are mirrored before rounding: 2.5 gives 3 and -2.5 gives -3, where a plain
// floor(v + 0.5) would give -2.
long RoundHalfAway(double v) { return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// A container's scale factor in percent; a factor that gives no usable
// percentage (not a number, not positive, past what a percentage holds)
// counts as 100 %.
int ZoomPercent(double factor) {
    // The bounds are those of the rounded result: 0.5 rounds up to 1, so the percentage is never 0
    // and can be divided by, and values below 32767.5 round to at most 32767, which fits the
    // int16_t presentationZoom. A factor of 1.5 gives 150; 0.004 would give 0.4 and so counts as
    // 100.
    const double percent = factor * 100;
    return std::isfinite(percent) && percent >= 0.5 && percent < 32767.5 ? int(RoundHalfAway(percent)) : 100;
}

// Reads up to n bytes of a stream; the count read.
unsigned long ReadUpTo(plat::TOcStream& stream, void* data, unsigned long n) {
    // A failed read counts as 0 bytes even if some arrived; callers compare the count with the
    // size they need.
    unsigned long done = 0;
    return plat::Failed(stream.Read(data, n, &done)) ? 0 : done;
}

// A short write is an error as well, not just a failed call. SavePart does not catch the
// exception, so it reaches SavePart's caller.
void WriteAll(plat::TOcStream& stream, const void* data, unsigned long n) {
    unsigned long done = 0;
    if (plat::Failed(stream.Write(data, n, &done)) || done != n) throw plat::TXObjComp("write failed");
}

// A memory image from a stream; null when it is not a sound one.
std::unique_ptr<membuf> ReadImage(plat::OleStorage& storage, const char* name) {
    // Null covers an image that was read but is unsound. An exception from opening the stream is
    // not caught here and goes on to the caller.
    std::unique_ptr<plat::TOcStream> stream = plat::OcOpenStream(storage, name);
    auto image = std::make_unique<membuf>();
    if (!image->read(*stream) || !image->good()) return nullptr;
    return image;
}

} // namespace

// ---- The remote view -------------------------------------------------------------

MyRemView::MyRemView(MyZorvenView* view, RegLink link) : view_(view), link_(link) {}

// The timer and the list entry must not outlive the object. The view's pointer is cleared only if
// it still names this object, as the view may have let go of it already.
MyRemView::~MyRemView() {
    KillReleaseTimer();
    Unpend(this);
    if (view_ && view_->Ole() && view_->Ole()->remView == this) view_->Ole()->remView = nullptr;
}

// A timer_ of 0 means that none is running, so a repeated call is harmless. AddRef and Release
// read the same field to tell whether the last reference is being held back.
void MyRemView::KillReleaseTimer() {
    if (timer_) plat::KillTimer(nullptr, timer_);
    timer_ = 0;
}

// While the timer runs, refs_ still stands at 1 for the reference given up last. The new caller
// inherits that one and gets 1 back; counting up to 2 would leave a reference that nobody
// releases.
unsigned long MyRemView::AddRef() {
    if (timer_) {
        // Takes over the held reference.
        KillReleaseTimer();
        Unpend(this);
        return refs_;
    }
    return plat::TOcRemView::AddRef();
}

// The last release does not destroy the object at once: refs_ stays at 1, a timer starts, and the
// caller is told 1. An AddRef before the timer fires revives the object; otherwise
// ReleaseTimerProc ends it. If no timer can be had, the release takes effect immediately.
unsigned long MyRemView::Release() {
    if (refs_ == 1 && !timer_) {
        timer_ = plat::SetTimer(nullptr, 0, kReleaseDelay, ReleaseTimerProc);
        if (timer_) {
            PendingRemViews.push_back(this);
            return refs_;
        }
    } else if (refs_ == 1) {
        // A further release while the last reference is already held back is carried out now. The
        // timer goes first, so that it cannot fire for an object that no longer exists.
        KillReleaseTimer();
        Unpend(this);
    }
    return plat::TOcRemView::Release();
}

// Callers asking for IOleObject get the wrapper in place of the object's own interface. The base
// call has already counted the reference, and the wrapper forwards AddRef and Release, so nothing
// more is counted here.
HRESULT MyRemView::QueryInterface(plat::OleIID iid, void** out) {
    HRESULT hr = plat::TOcRemView::QueryInterface(iid, out);
    if (iid == plat::OleIID::IOleObject && hr == S_OK && out && *out) {
        // Made once and kept: each later query yields the same pointer, and the sinks registered
        // through the wrapper stay with it.
        if (!wrapper_) wrapper_ = std::make_unique<MyOleObject>(static_cast<plat::IOleObject*>(*out));
        *out = wrapper_.get();
    }
    return hr;
}

HRESULT MyRemView::Open(bool open) {
    if (!open) {
        // Open editing ends: the view window leaves the frame.
        if (state_ == kOpenEditing && view_) {
            // The state changes first, because AttachToFrame(false) notifies the container's site,
            // and a call coming back from there should find the object hidden already.
            state_ = kHidden;
            view_->AttachToFrame(false);
        }
        return S_OK;
    }
    if (!view_ || !view_->EnsureDocument()) return plat::E_FAIL;
    // A busy view is not opened in its frame. The edit command runs instead, and success is judged
    // by whether the application now holds a document, that is, by a number other than 0.
    if (view_->Busy()) {
        view_->CmEdit();
        return heldDocumentNumber != 0 ? S_OK : plat::E_FAIL;
    }
    // Must come before AttachToFrame, which calls FitToOpenObject; that resizes the frame only in
    // the open editing state.
    state_ = kOpenEditing;
    view_->AttachToFrame(true);
    return S_OK;
}

HRESULT MyRemView::InitLink(const std::string& path) {
    // Kind and state are set before the file is opened, so IsFileDocument already answers true
    // during the opening, and FitToOpenObject finds the state it needs later.
    kind_ = kLoadedFromFile;
    state_ = kOpenEditing;
    if (!view_ || !view_->Frame() || !view_->Frame()->OpenCommandLineFiles(path.c_str())) return plat::E_FAIL;
    title_ = path;
    view_->Invalidate(true);
    view_->AttachToFrame(true);
    return S_OK;
}

// The bars overlap by one pixel and stick out one pixel past the border rectangle. With a height
// of 600, a top bar of 30 and a bottom bar of 20, widths_ holds 29 and 19: the top bar covers -1
// to 29, the side bars start at 28 and are 600 - 29 - 19 + 2 = 554 high, ending at 582, and the
// bottom bar starts at 581. Null windows are skipped.
void MyRemView::PlaceBars(const plat::TRect& b, bool reparent) {
    const long top = widths_.top, bottom = widths_.bottom;
    const long leftHeight = b.Height() - top - bottom + 2;
    auto place = [&](plat::HWND w, long x, long y, long cx, long cy) {
        if (!w) return;
        // The new parent comes before the move, because a child window's position counts from its
        // parent's client area.
        if (reparent) plat::SetParent(w, bars_.frame);
        plat::MoveWindow(w, int(x), int(y), int(cx), int(cy), true);
        if (reparent) plat::ShowWindow(w, plat::SW_SHOWNA);
    };
    place(bars_.left, -1, top - 1, Width(bars_.left), leftHeight);
    place(bars_.top, -1, -1, b.Width() + 2, Height(bars_.top));
    place(bars_.right, b.right - Width(bars_.right) + 1, top - 1, Width(bars_.right), leftHeight);
    place(bars_.bottom, -1, b.bottom - Height(bars_.bottom) + 1, b.Width() + 2, Height(bars_.bottom));
}

// Two directions in one call: with info.show set the bars move into the container's frame, without
// it they return. Lending needs an in-place active object with a site, while returning needs just
// the view.
HRESULT MyRemView::SetupToolBars(plat::TOcToolBarInfo& info) {
    if (!view_) return plat::E_FAIL;
    if (!info.show) {
        // The bars go back to the view's own frame, hidden.
        plat::HWND own = view_->Frame() ? view_->Frame()->GetHandle() : nullptr;
        for (plat::HWND w : {bars_.left, bars_.top, bars_.right, bars_.bottom})
            if (w) {
                // Hidden before the parent changes, so that the bar does not show up in its new
                // place; with no frame the parent would be the desktop.
                plat::ShowWindow(w, plat::SW_HIDE);
                plat::SetParent(w, own);
            }
        view_->LendTools(info);
        // Cleared before the posted command is handled: EndActivation looks at bars_ to decide
        // whether tools are still out, and would otherwise return them again instead of ending the
        // activation.
        bars_ = {};
        if (plat::HWND main = own) plat::PostMessage(main, plat::WM_COMMAND, kCmdLeaveEmbedded, 0);
        return S_OK;
    }
    if (state_ != kInPlaceActive || !site_) return plat::E_FAIL;
    // PlaceBars later takes this window as the bars' parent, through the copy in bars_.
    info.frame = site_->InPlaceFrame();
    view_->LendTools(info);
    bars_ = info;
    plat::TRect asked(Asked(Width(info.left)), Asked(Height(info.top)), Asked(Width(info.right)),
                      Asked(Height(info.bottom)));
    // A refusing container is asked without the bottom bar, then without the
    // right one; then the left is dropped too and the request fails.
    if (!RequestBorderSpace(asked)) {
        asked.bottom = 0;
        // With its handle cleared, a refused bar is passed over by PlaceBars and by the return
        // loop above. The view's own record in ole_->lent still names it.
        bars_.bottom = nullptr;
        if (!RequestBorderSpace(asked)) {
            asked.right = 0;
            bars_.right = nullptr;
            if (!RequestBorderSpace(asked)) {
                // With no bars recorded, a later EndActivation goes straight on to hiding the
                // view.
                bars_ = {};
                return plat::E_FAIL;
            }
        }
    }
    // Set here because SetBorderSpace records the widths only when the container accepts them,
    // whereas PlaceBars reads widths_ in either case.
    widths_ = asked;
    SetBorderSpace(asked);
    plat::TRect border;
    if (!site_->GetBorder(border)) border = plat::TRect(0, 0, 0, 0);
    PlaceBars(border, true);
    return S_OK;
}

// The bars already are children of the container's frame, so a resize only moves them. Outside
// in-place activation there is nothing to lay out.
void MyRemView::FrameResized() {
    plat::TRect border;
    if (state_ == kInPlaceActive && site_ && site_->GetBorder(border)) PlaceBars(border, false);
}

// Without a site the answer is a refusal, unlike MyFrame::RequestInPlaceBorder, where having
// nobody to ask counts as consent.
bool MyRemView::RequestBorderSpace(const plat::TRect& widths) { return site_ && site_->RequestBorderSpace(widths); }

bool MyRemView::SetBorderSpace(const plat::TRect& widths) {
    if (!site_ || !site_->SetBorderSpace(widths)) return false;
    widths_ = widths; // the bars are laid out in what the container holds now
    return true;
}

// The site gives its border in client coordinates of the in-place frame; both corners are
// converted to screen coordinates. GetBorder fills rect before the conversion can fail, so after a
// false result rect must not be used.
bool MyRemView::GetBorderRectScreen(plat::TRect& rect) {
    if (!site_ || !site_->GetBorder(rect)) return false;
    plat::POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    plat::HWND frame = site_->InPlaceFrame();
    if (!frame || !plat::ClientToScreen(frame, &topLeft) || !plat::ClientToScreen(frame, &bottomRight))
        return false;
    rect = plat::TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    return true;
}

// A window activates the object inside it; null takes the object out again and hides the view. The
// frame is told in both cases, and gets no rectangle if the container's border cannot be found: it
// then notes the parent but does not move.
HRESULT MyRemView::InPlaceActivate(plat::HWND parent) {
    if (!view_) return plat::E_FAIL;
    if (parent) {
        plat::SetParent(view_->GetHandle(), parent);
        state_ = kInPlaceActive;
    } else {
        // Out of the container's window: the container shows the picture.
        if (state_ == kInPlaceActive && view_->GetHandle()) plat::ShowWindow(view_->GetHandle(), plat::SW_HIDE);
        state_ = kHidden;
    }
    if (view_->Frame()) {
        plat::TRect border;
        bool have = parent && GetBorderRectScreen(border);
        view_->Frame()->TrackInPlaceActivation(parent, have ? &border : nullptr);
    }
    return S_OK;
}

// Runs twice when tools are lent. The first pass only gives them back and leaves the site
// uninformed; the posted commands lead here again, bars_ is then empty, and the second pass hides
// the view and reports the deactivation. An object that is neither in place nor open gives
// S_FALSE.
HRESULT MyRemView::EndActivation() {
    if (!view_) return plat::E_FAIL;
    if (state_ == kInPlaceActive) {
        // Lent tools go back first; their return (6080, then 24310) comes
        // here again to end the activation.
        if (bars_.left || bars_.top || bars_.right || bars_.bottom) {
            plat::TOcToolBarInfo none;
            return SetupToolBars(none);
        }
        InPlaceActivate(nullptr);
    } else if (state_ == kOpenEditing) {
        Open(false);
    } else {
        return plat::S_FALSE;
    }
    if (site_) site_->OnDeactivate();
    return S_OK;
}

HRESULT MyRemView::Close() {
    // Kept in a local, so that no member needs reading after the base class has closed the object.
    MyZorvenView* view = view_;
    plat::TOcRemView::Close();
    // Last: the view's close may let go of this remote view.
    if (view) view->CloseRemote();
    return S_OK;
}

HRESULT MyRemView::Draw(plat::HDC dc, const plat::TRect& rect) {
    if (!view_ || !dc) return plat::E_FAIL;
    plat::TDC context(dc);
    plat::TRect area = rect;
    view_->Paint(context, false, area);
    return S_OK;
}

// The container application's name is not used. An empty object name leaves the title as it is,
// see SetFrameTitle.
void MyRemView::HostNames(const std::string&, const std::string& object) {
    if (view_) view_->SetFrameTitle(object.c_str());
}

HRESULT MyRemView::MergeMenus(plat::TOcMenuDescr& shared) {
    return view_ && view_->MergeServerMenus(shared) ? S_OK : plat::E_FAIL;
}

HRESULT MyRemView::SetSiteScale(double factor, bool hasSiteSize) {
    if (!view_) return plat::E_FAIL;
    view_->ApplySiteScale(factor, hasSiteSize);
    return S_OK;
}

// Releases the waiting views without waiting for their timers. The list is swapped out first,
// because destroying a view calls Unpend on the global list, which would otherwise change under
// the loop.
void FreePendingRemViews() {
    std::vector<MyRemView*> pending;
    pending.swap(PendingRemViews);
    for (MyRemView* view : pending) {
        view->KillReleaseTimer();
        view->ReleaseNow();
    }
    PendingRemViews.shrink_to_fit();
}

// ---- The wrapper -------------------------------------------------------------------

MyOleObject::~MyOleObject() {
    // Only the registrations in the wrapper's own holder are undone here; those made with the
    // wrapped object are not touched.
    if (holder_)
        for (auto [cookie, held] : connections_) holder_->Unadvise(held);
}

// This and the methods below pass the call to the wrapped object. Without one, each gives a fixed
// answer of its own, which may be success (SetHostNames), an error (SetClientSite) or a special
// code (EnumVerbs), so callers cannot expect one common failure.
HRESULT MyOleObject::QueryInterface(plat::OleIID iid, void** out) {
    return wrapped_ ? wrapped_->QueryInterface(iid, out) : plat::E_NOINTERFACE;
}
// The wrapper has no lifetime of its own: references are counted by the wrapped object, and count_
// merely mirrors the last number it returned.
unsigned long MyOleObject::AddRef() { return count_ = wrapped_ ? wrapped_->AddRef() : 0; }
unsigned long MyOleObject::Release() { return count_ = wrapped_ ? wrapped_->Release() : 0; }
HRESULT MyOleObject::SetClientSite(void* site) {
    return wrapped_ ? wrapped_->SetClientSite(site) : plat::E_UNEXPECTED;
}
HRESULT MyOleObject::GetClientSite(void** site) { return wrapped_ ? wrapped_->GetClientSite(site) : S_OK; }
HRESULT MyOleObject::SetHostNames(const std::string& app, const std::string& object) {
    return wrapped_ ? wrapped_->SetHostNames(app, object) : S_OK;
}
HRESULT MyOleObject::Close(uint32_t saveOption) { return wrapped_ ? wrapped_->Close(saveOption) : S_OK; }
HRESULT MyOleObject::SetMoniker(uint32_t which, const std::string& moniker) {
    return wrapped_ ? wrapped_->SetMoniker(which, moniker) : plat::E_FAIL;
}
HRESULT MyOleObject::GetMoniker(uint32_t assign, uint32_t which, std::string* moniker) {
    return wrapped_ ? wrapped_->GetMoniker(assign, which, moniker) : plat::E_UNEXPECTED;
}
HRESULT MyOleObject::InitFromData(void* data, bool creation, uint32_t reserved) {
    return wrapped_ ? wrapped_->InitFromData(data, creation, reserved) : plat::E_NOTIMPL;
}
HRESULT MyOleObject::GetClipboardData(uint32_t reserved, void** data) {
    return wrapped_ ? wrapped_->GetClipboardData(reserved, data) : plat::E_NOTIMPL;
}
HRESULT MyOleObject::DoVerb(long verb) { return wrapped_ ? wrapped_->DoVerb(verb) : plat::E_NOTIMPL; }
HRESULT MyOleObject::EnumVerbs(void** verbs) { return wrapped_ ? wrapped_->EnumVerbs(verbs) : plat::OLEOBJ_E_NOVERBS; }
HRESULT MyOleObject::Update() { return wrapped_ ? wrapped_->Update() : plat::OLE_E_CANT_BINDTOSOURCE; }
HRESULT MyOleObject::IsUpToDate() { return wrapped_ ? wrapped_->IsUpToDate() : S_OK; }
HRESULT MyOleObject::GetUserClassID(std::string* clsid) {
    return wrapped_ ? wrapped_->GetUserClassID(clsid) : plat::E_FAIL;
}
HRESULT MyOleObject::GetUserType(uint32_t form, std::string* type) {
    return wrapped_ ? wrapped_->GetUserType(form, type) : plat::OLE_S_USEREG;
}
HRESULT MyOleObject::SetExtent(uint32_t aspect, const plat::TSize& size) {
    return wrapped_ ? wrapped_->SetExtent(aspect, size) : plat::OLE_E_NOTRUNNING;
}
HRESULT MyOleObject::GetExtent(uint32_t aspect, plat::TSize* size) {
    return wrapped_ ? wrapped_->GetExtent(aspect, size) : plat::E_INVALIDARG;
}
HRESULT MyOleObject::Advise(plat::IAdviseSink* sink, uint32_t* cookie) {
    if (!wrapped_) return plat::E_OUTOFMEMORY;
    HRESULT hr = wrapped_->Advise(sink, cookie);
    // Without a cookie the caller could never undo the connection, so it is not mirrored in the
    // holder.
    if (hr != S_OK || !cookie) return hr;
    // The wrapper's own holder hears the same sink; each of the caller's
    // connections keeps its own registration there.
    if (!holder_) holder_ = plat::CreateOleAdviseHolder();
    uint32_t held = 0;
    // The holder numbers its connections independently, hence the map. If the wrapped object
    // answers cookie 5 and the holder 2, connections_[5] is 2, and Unadvise(5) ends both. A
    // refusal by the holder does not change the caller's result.
    if (holder_->Advise(sink, &held) == S_OK) connections_[*cookie] = held;
    return hr;
}
HRESULT MyOleObject::Unadvise(uint32_t cookie) {
    if (!wrapped_) return plat::OLE_E_NOCONNECTION;
    HRESULT hr = wrapped_->Unadvise(cookie);
    // The holder's registration goes whatever the wrapped object answered, so a sink that was
    // signed off gets no more notices from the wrapper.
    auto it = connections_.find(cookie);
    if (it != connections_.end()) {
        if (holder_) holder_->Unadvise(it->second);
        connections_.erase(it);
    }
    return hr;
}
HRESULT MyOleObject::EnumAdvise(void** advise) { return wrapped_ ? wrapped_->EnumAdvise(advise) : plat::E_NOTIMPL; }
HRESULT MyOleObject::GetMiscStatus(uint32_t aspect, uint32_t* status) {
    return wrapped_ ? wrapped_->GetMiscStatus(aspect, status) : plat::OLE_S_USEREG;
}
HRESULT MyOleObject::SetColorScheme(const void* palette) {
    return wrapped_ ? wrapped_->SetColorScheme(palette) : plat::E_NOTIMPL;
}

// ---- The factory and helpers -----------------------------------------------------------

plat::TOcRemView* CreateOleObject(MyFrame* frame, const void* link) {
    if (!IsDocumentRegLink(link) || !frame) return nullptr;
    const plat::OleBuildVersion version = plat::OleGetBuildVersion();
    // Checked before a view or remote view is made, so a refusal leaves nothing to undo.
    if (version.major != kRequiredOleMajor || version.minor < kRequiredOleMinor) {
        char text[500];
        // The resource text must take four integers in this order: found major and minor, then
        // required major and minor. A longer text is cut to the buffer.
        std::snprintf(text, sizeof text, ViewerString(IDS_OLE_VERSION).c_str(), int(version.major),
                      int(version.minor), int(kRequiredOleMajor), int(kRequiredOleMinor));
        SysMessageBox(text, nullptr, plat::MB_ICONINFORMATION);
        return nullptr;
    }
    MyZorvenView* view = frame->View();
    if (!view) {
        view = new MyZorvenView(frame);
        view->Create();
        frame->SetClientWindow(view);
    }
    // An existing OLE state is kept as it is. If it was built without a remote view, the result is
    // null.
    if (!view->Ole()) view->BuildOcView(static_cast<RegLink>(link), true);
    return view->Ole() ? view->Ole()->remView : nullptr;
}

// The number of popup menus in the groups File, Edit, Container, Object, Window and Help, in that
// order. An embedded run gives 0, 1, 0, 0, 0, 1, because it has no File menu to count. A change of
// the frame's menu bar needs matching counts here.
void FrameMenuGroups(bool embedded, int width[plat::kMenuGroups]) {
    const int groups[plat::kMenuGroups] = {embedded ? 0 : 1, 1, 0, 0, 0, 1};
    std::copy(std::begin(groups), std::end(groups), width);
}

// Shrinks one side of the size to the picture's proportions, so that the picture fills it. A
// picture of 200 by 100 in a size of 100 by 100 gives kx = 2 and ky = 1, so cy becomes 100 / 2 =
// 50; a picture of 100 by 200 makes cx 50 instead. False only for a zero size, which could not be
// divided by.
bool FitSizeToPicture(const double box[4], long cx, long cy, plat::TSize& size) {
    if (cx == 0 || cy == 0) return false;
    const double width = box[2] - box[0], height = box[3] - box[1];
    size = plat::TSize(cx, cy);
    // A picture with almost no width or height, or an inverted box from an empty one, has no
    // usable proportions: the size stays as given and still counts as a result.
    if (width >= 0.01 && height >= 0.01) {
        const double kx = width / double(cx), ky = height / double(cy);
        if (kx > ky) size.cy = RoundHalfAway(height / kx);
        else size.cx = RoundHalfAway(width / ky);
    }
    return true;
}

// ---- The view's OLE side ------------------------------------------------------------------

void MyZorvenView::BuildOcView(const RegClass* link, bool remote) {
    // The first call decides: a later one with another class or another remote flag changes
    // nothing.
    if (ole_) return;
    ole_ = std::make_unique<ViewOleState>();
    // Without a class of its own the view takes the first document class, so link is not null from
    // here on.
    ole_->link = link ? link : &DocumentClasses()[0];
    ole_->remote = remote;
    if (remote) ole_->remView = new MyRemView(this, ole_->link);
}

void MyZorvenView::ShutDownOleState() {
    if (!ole_) return;
    if (MyRemView* rem = ole_->remView) {
        // The links are cut in both directions before anyone is notified. A call coming back into
        // the view then finds IsOleServerView false and cannot release the object a second time.
        ole_->remView = nullptr;
        rem->ForgetView();
        // (A shut-down closed the object already and its sinks heard it.)
        if (MyOleObject* wrapper = rem->Wrapper())
            if (wrapper->Holder() && !ole_->shuttingDown) wrapper->Holder()->SendOnClose();
        // The view's reference goes now: nothing is left to hold it for.
        rem->KillReleaseTimer();
        Unpend(rem);
        rem->ReleaseNow();
    }
    ole_.reset();
}

// The guard for the methods below: they use ole_->remView without a further check once this is
// true.
bool MyZorvenView::IsOleServerView() const { return ole_ && ole_->remView; }

// True for an embedded object whose window sits in the viewer's own frame and not in the
// container's. The window is then fitted to the picture; otherwise the object's extent is adapted.
bool MyZorvenView::InFrameNotLinked() const {
    return IsOleServerView() && frame_ && plat::GetParent(GetHandle()) == frame_->GetHandle() &&
           ole_->remView->Kind() != plat::TOcRemView::kLink;
}

// An object loaded from a file counts only while it is open for editing, the state InitLink puts
// it in; a link counts in any state.
bool MyZorvenView::IsFileDocument() const {
    if (!IsOleServerView()) return false;
    const int kind = ole_->remView->Kind(), state = ole_->remView->State();
    return kind == plat::TOcRemView::kLink ||
           (kind == plat::TOcRemView::kLoadedFromFile && state == plat::TOcRemView::kOpenEditing);
}

std::string MyZorvenView::OleTitle() const { return IsOleServerView() ? ole_->remView->Title() : std::string(); }

std::string MyZorvenView::ContainerDocumentName() const {
    plat::TOcContainerSite* site = IsOleServerView() ? ole_->remView->Site() : nullptr;
    return site ? site->DocumentName() : std::string();
}

void MyZorvenView::AskContainerSave() {
    if (IsOleServerView() && ole_->remView->Site()) ole_->remView->Site()->SaveObject();
}

// Calls must come in pairs: after true the container's frame takes no input until false is passed.
void MyZorvenView::SetModalState(bool on) {
    if (!IsOleServerView()) return;
    if (plat::TOcContainerSite* site = ole_->remView->Site()) {
        site->EnableModeless(!on);
        if (plat::HWND frame = site->ContainerFrame()) plat::EnableWindow(frame, !on);
    }
}

bool MyZorvenView::GetPartRect(plat::TRect& rect) {
    if (HasDocument()) {
        if (const plat::TRect* picture = view2d_->GetPictureRect()) {
            rect = *picture;
            return true;
        }
    }
    // Without a picture the size is 2 by about 2.83 inches at the screen's resolution: at 96 dots
    // per inch 192 by 272 pixels, the height rounded from 271.54. The function therefore always
    // has a rectangle to give.
    plat::HDC dc = plat::GetDC(nullptr);
    const int dx = plat::GetDeviceCaps(dc, plat::LOGPIXELSX), dy = plat::GetDeviceCaps(dc, plat::LOGPIXELSY);
    plat::ReleaseDC(nullptr, dc);
    rect = plat::TRect(0, 0, RoundHalfAway(2.0 * dx), RoundHalfAway(2.8285714285714287 * dy));
    return true;
}

// True means the verb was turned away, because the window is disabled or an edit is under way.
// Otherwise the answer is false, also for verbs other than 2, which start nothing here.
bool MyZorvenView::HandleVerb(long verb) {
    if (!IsWindowEnabled() || busy_) return true;
    if (verb == 2) {
        if (HasDocument()) {
            // Set before the command is posted, so a second verb that arrives before the message
            // is handled is turned away and the edit is not started twice.
            busy_ = true;
            plat::PostMessage(GetHandle(), plat::WM_COMMAND, kCmdEdit, 0);
        } else {
            plat::PostMessage(GetHandle(), plat::WM_COMMAND, kCmdOpen, 0);
        }
    }
    return false;
}

bool MyZorvenView::LendTools(plat::TOcToolBarInfo& info) {
    if (!info.show) {
        // The presentation is declared changed: the container draws it anew.
        Invalidate(false);
        if (IsOleServerView())
            if (plat::TOcContainerSite* site = ole_->remView->Site()) site->OnViewChange();
        return true;
    }
    if (!ole_) return true;
    // The bars are fetched once and kept in lent for later activations, until CloseRemote clears
    // the record.
    if (!ole_->lent.left && !ole_->lent.top && !ole_->lent.right && !ole_->lent.bottom && buildEmbeddedBars)
        ole_->lent = buildEmbeddedBars(this);
    info.left = ole_->lent.left;
    info.top = ole_->lent.top;
    info.right = ole_->lent.right;
    info.bottom = ole_->lent.bottom;
    return true;
}

void MyZorvenView::CloseRemote() {
    if (!IsOleServerView()) return;
    // The lent bars are the frame's: they go back to it, hidden, for the
    // next activation.
    plat::HWND own = frame_ ? frame_->GetHandle() : nullptr;
    // The bars may still be children of the container's frame, and Windows destroys child windows
    // with their parent, so each handle is tested before use.
    for (plat::HWND w : {ole_->lent.left, ole_->lent.top, ole_->lent.right, ole_->lent.bottom})
        if (w && plat::IsWindow(w)) {
            plat::ShowWindow(w, plat::SW_HIDE);
            if (own) plat::SetParent(w, own);
        }
    ole_->lent = {};
    // Must stay last: for an object loaded from a file this drops the view's reference and the
    // whole OLE state. Other kinds keep their state here.
    if (ole_->remView->Kind() == plat::TOcRemView::kLoadedFromFile) ShutDownOleState();
}

void MyZorvenView::ApplySiteScale(double factor, bool hasSiteSize) {
    if (!ole_) return;
    if (view3d_) view3d_->SetContainerScale(factor);
    const int percent = hasSiteSize ? ZoomPercent(factor) : 100;
    // The picture is scaled by the change alone: going from 100 to 150 percent zooms by 1.5. While
    // presentationZoom is negative no earlier zoom is known, so the new value is only recorded.
    if (percent != ole_->presentationZoom && HasDocument() && ole_->presentationZoom > 0) {
        const double by = double(percent) / ole_->presentationZoom;
        const plat::TPoint centre(0, 0);
        view2d_->ZoomBy(&by, &centre, 0);
    }
    ole_->presentationZoom = int16_t(percent);
}

int MyZorvenView::GetContainerZoom() {
    if (!ole_) return 100;
    // A negative value means the site has not been asked yet. The answer is kept, so later calls
    // do not ask again; ApplySiteScale replaces it when the container changes its scale.
    if (ole_->presentationZoom < 0) {
        double factor = 1;
        plat::TOcContainerSite* site = IsOleServerView() ? ole_->remView->Site() : nullptr;
        ole_->presentationZoom = int16_t(site && site->GetZoom(factor) ? ZoomPercent(factor) : 100);
    }
    return ole_->presentationZoom;
}

void MyZorvenView::AttachToFrame(bool attach) {
    plat::HWND frame = frame_ ? frame_->GetHandle() : nullptr;
    if (attach) {
        if (frame) plat::SetForegroundWindow(frame);
    } else {
        // A document handed over to the full CAD application is closed there.
        AskCloseEditedDocument();
        // The site is told before the window is looked at, so the container redraws its picture
        // even when the view has no window.
        if (IsOleServerView())
            if (plat::TOcContainerSite* site = ole_->remView->Site()) site->OnViewChange();
    }
    if (!GetHandle()) return;
    if (attach && frame) {
        plat::SetParent(GetHandle(), frame);
        plat::ShowWindow(GetHandle(), plat::SW_SHOWNA);
        // A view that is not the frame's current one must not resize the frame.
        if (frame_->View() == this) frame_->FitToOpenObject();
    } else if (!attach) {
        // Out of the frame's sight until it is attached again.
        plat::ShowWindow(GetHandle(), plat::SW_HIDE);
    }
}

void MyZorvenView::SetFrameTitle(const char* title) {
    if (title && *title && frame_ && frame_->GetHandle()) plat::SetWindowText(frame_->GetHandle(), title);
}

bool MyZorvenView::MergeServerMenus(plat::TOcMenuDescr& shared) {
    if (!frame_ || !frame_->Menu()) return false;
    plat::TOcMenuDescr own;
    own.menu = frame_->Menu();
    // The counts must describe the same menu bar as own.menu, since the merge picks the popups by
    // them.
    FrameMenuGroups(embeddedRun, own.width);
    // Only the object's groups travel: File, Container and Window stay out.
    return plat::OcMergeMenus(shared, own);
}

// Without a remote view the state is simply dropped. With one, the object first gets its final
// size and is then closed through the same path a container would use.
void MyZorvenView::ShutDownOle() {
    if (!ole_) return;
    if (!ole_->remote || !ole_->remView) {
        ShutDownOleState();
        return;
    }
    // Closing notifies the container, which may call back into this function; the flag stops the
    // second round. ShutDownOleState reads it too, so as not to send the close notice twice.
    if (ole_->shuttingDown) return;
    ole_->shuttingDown = true;
    MyRemView* rem = ole_->remView;
    // The window's size serves as the extent first; the picture's size, if there is one, replaces
    // it below.
    if (frame_ && GetHandle() && plat::GetParent(GetHandle()) == frame_->GetHandle()) {
        plat::RECT r{};
        plat::GetWindowRect(GetHandle(), &r);
        SetObjectExtent(plat::TSize(r.right - r.left, r.bottom - r.top));
    }
    if (plat::TRect fit; GetPictureWindowRect(fit)) {
        // The margin is taken off on each side: a picture window 210 wide with a margin of 5 gives
        // 210 - 10 = 200. A 3D view has no such margin.
        const int grow = view3d_ ? 0 : -PictureMargin();
        const plat::TSize size(fit.Width() + 2 * grow, fit.Height() + 2 * grow);
        // A linked object keeps its own part size, and only the site hears of the new one.
        if (rem->Kind() != plat::TOcRemView::kLink) SetObjectExtent(size);
        else ResizeSite(size);
    }
    rem->Close();
}

void MyZorvenView::CloseObject() {
    if (IsOleServerView()) ole_->remView->Close();
}

void MyZorvenView::ResizeSite(const plat::TSize& size) {
    if (!IsOleServerView()) return;
    if (plat::TOcContainerSite* site = ole_->remView->Site()) site->OnPosRectChange(size);
}

void MyZorvenView::PaintPresentation(GDC& dc, const plat::TRect& rect) {
    if (view3d_) {
        const bool inFrame = frame_ && plat::GetParent(GetHandle()) == frame_->GetHandle() &&
                             !(IsOleServerView() && ole_->remView->Kind() == plat::TOcRemView::kLink);
        view3d_->Paint(dc, inFrame);
        return;
    }
    if (!view2d_) return;
    // The picture at the container's zoom: the site scales it back.
    const int zoom = GetContainerZoom() > 0 ? GetContainerZoom() : 100;
    // The two factors cancel out: at 200 percent the view is zoomed by 0.5, painted, then zoomed
    // by 2. Nothing may leave the function between the two calls, or the view would stay scaled.
    const double in = 100.0 / zoom, out = zoom * 0.01;
    const plat::TPoint centre(0, 0);
    view2d_->ZoomBy(&in, &centre, 0);
    view2d_->Paint(dc, rect);
    view2d_->ZoomBy(&out, &centre, 0);
}

void MyZorvenView::SyncObjectName() {
    if (!IsOleServerView()) return;
    MyOleObject* wrapper = ole_->remView->Wrapper();
    plat::TOcContainerSite* site = ole_->remView->Site();
    // The holder exists only after a container has asked for IOleObject and registered a sink
    // through the wrapper; before that there is nobody to notify. The same holds for NotifySaved
    // and NotifyClosed.
    if (wrapper && wrapper->Holder()) wrapper->Holder()->SendOnRename(site ? site->Moniker() : std::string());
}

void MyZorvenView::NotifySaved() {
    if (!IsOleServerView()) return;
    MyOleObject* wrapper = ole_->remView->Wrapper();
    if (wrapper && wrapper->Holder()) wrapper->Holder()->SendOnSave();
}

void MyZorvenView::NotifyClosed() {
    if (!IsOleServerView()) return;
    MyOleObject* wrapper = ole_->remView->Wrapper();
    if (wrapper && wrapper->Holder()) wrapper->Holder()->SendOnClose();
}

// The size is filled in even when the answer is false, so callers must look at the answer and not
// at the numbers alone.
bool MyZorvenView::GetObjectSize(plat::TSize& size) {
    if (!IsOleServerView()) return false;
    size = ole_->remView->PartSize();
    return size.cx > 0 && size.cy > 0;
}

void MyZorvenView::SetObjectExtent(const plat::TSize& size) {
    if (!IsOleServerView()) return;
    // Stored before the site hears of it, so a container that asks for the size during the notice
    // gets the new one.
    ole_->remView->SetPartSize(size);
    if (plat::TOcContainerSite* site = ole_->remView->Site()) site->OnPosRectChange(size);
}

plat::TRect MyZorvenView::EmbeddedPictureRect() {
    plat::TSize size;
    if (!view2d_ || !GetObjectSize(size)) return plat::TRect(0, 0, 0, 0);
    // Starts inverted, so that any point of the picture widens it. If nothing does, the width
    // stays negative and FitSizeToPicture leaves the size unchanged.
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    view2d_->GetExtent(document_.get(), box);
    if (InFrameNotLinked()) {
        FitWindowToPicture();
    } else if (plat::TSize fitted; FitSizeToPicture(box, size.cx, size.cy, fitted)) {
        SetObjectExtent(fitted);
        size = fitted;
        Invalidate(true);
        if (plat::TOcContainerSite* site = ole_->remView->Site()) {
            site->OnDataChange();
            site->OnViewChange();
        }
    }
    const int m = PictureMargin();
    // The margin goes outside the object on all sides: a size of 100 by 50 with a margin of 5
    // gives -5, -5, 105, 55.
    return plat::TRect(-m, -m, size.cx + m, size.cy + m);
}

// Follows the return of the tools: the sinks and the container bring the object up to date while
// it is still active.
void MyZorvenView::CmLeaveEmbedded() {
    NotifySaved();
    AskContainerSave();
    Invalidate(true);
    if (IsOleServerView())
        if (plat::TOcContainerSite* site = ole_->remView->Site()) {
            site->OnDataChange();
            site->OnViewChange();
        }
    // Posted, so that this command is finished before the activation is taken down.
    plat::PostMessage(GetHandle(), plat::WM_COMMAND, kCmdBackToContainer, 0);
}

// ---- Storage ------------------------------------------------------------------------

bool MyZorvenView::SavePart(plat::OleStorage* storage) {
    if (!storage || !HasDocument() || !IsOleServerView() || !storage->IsWritable()) return false;
    // Open in the frame, an embedded object takes the picture's size first.
    if (InFrameNotLinked()) {
        FitWindowToPicture();
        plat::MessageBeep(0);
    }
    // The defaults stand for a view that fills in nothing. The five numbers are stored as raw
    // doubles, and LoadPart relies on their order.
    double state[5] = {0, 0, 1, 0, 1};
    view2d_->GetViewState(&state[0], &state[1], &state[2], &state[3], &state[4]);
    auto stream = plat::OcCreateStream(*storage, "Zorven_view_data");
    WriteAll(*stream, state, sizeof state);
    stream->Close();
    if (view3d_) {
        view3d_->SetViewBox(state[0], state[1], state[2]);
        membuf image;
        {
            // The inner block ends the catalogue before the image goes to the stream, so that
            // anything it still writes on its way out is included.
            Catalog viewport(image, iobuf::kModeWrite, EntryName(0));
            view3d_->SaveViewport(&viewport);
        }
        stream = plat::OcCreateStream(*storage, "Zorven_3Dvp_data");
        image.write(*stream);
        stream->Close();
    } else {
        // Copied into a fixed 32-bit variable because its bytes are the stored format; LoadPart
        // accepts the page only if all four are there.
        const int32_t page = currentPage_;
        stream = plat::OcCreateStream(*storage, "Zorven_view2_data");
        WriteAll(*stream, &page, sizeof page);
        stream->Close();
    }
    stream = plat::OcCreateStream(*storage, "Zorven_view3_data");
    // The terminating zero is stored too; LoadPart ends the name there, or after 1023 characters.
    WriteAll(*stream, fileName_.c_str(), static_cast<unsigned long>(fileName_.size() + 1));
    stream->Close();
    stream = plat::OcCreateStream(*storage, "Zorven_document");
    bool written = false;
    // The document is stored from its memory image, not written anew. Without an image the stream
    // stays empty and the result is false, although the view's streams have been written by then.
    if (document_->MemoryImage() && document_->MemoryImageLength()) {
        membuf image(reinterpret_cast<const uint8_t*>(document_->MemoryImage()), document_->MemoryImageLength());
        written = image.good() && image.write(*stream);
    }
    stream->Close();
    return written;
}

bool MyZorvenView::LoadPart(plat::OleStorage* storage) {
    if (!storage || !IsOleServerView()) return false;
    try {
        std::string name;
        // The name is optional: without its stream the load goes on with an empty one.
        try {
            auto stream = plat::OcOpenStream(*storage, "Zorven_view3_data");
            char buffer[1024] = {};
            unsigned long n = ReadUpTo(*stream, buffer, sizeof buffer - 1);
            name.assign(buffer, strnlen(buffer, n));
        } catch (const plat::TXObjComp&) {
        }
        fileName_ = name;
        std::unique_ptr<ZorvenDocument> doc;
        {
            const std::string mainName = OpSmartFileName::GetMainFileName() ? OpSmartFileName::GetMainFileName() : "";
            // The document is read with its stored name as the main file name; the name that
            // applied before is kept in mainName.
            OpSmartFileName::SetMainFileName(name.c_str());
            std::unique_ptr<membuf> image = ReadImage(*storage, "Zorven_document");
            if (image) {
                Catalog catalog(*image, iobuf::kModeRead, EntryName(0));
                // The catalogue's numeric name gives the document type to read, so one with a text
                // name is not accepted.
                if (!catalog.isClosed() && catalog.buffer() && catalog.buffer()->good() && !catalog.name().isText())
                    doc.reset(ReadDocumentFromCatalog(SysDocumentType(catalog.name().number()), catalog, nullptr,
                                                      nullptr, false));
            }
            OpSmartFileName::SetMainFileName(mainName.c_str());
        }
        if (!doc) return false;
        const int type = doc->GetDocumentType();
        const bool is3D = type == sdtPart || type == sdtAssembly;
        int32_t page = -1;
        // Only documents that are not 3D have a stored page. The inner try lets one without that
        // stream load all the same, with -1 for no stored page.
        if (!is3D) try {
                auto stream = plat::OcOpenStream(*storage, "Zorven_view2_data");
                if (ReadUpTo(*stream, &page, sizeof page) != sizeof page) page = -1;
            } catch (const plat::TXObjComp&) {
            }
        // Ownership of the document passes to the view here. The saved view state is applied
        // afterwards, to the views that now show this document.
        ShowDocument(name.c_str(), doc.release(), false, page);
        {
            double state[5] = {0, 0, 1.0, 0, 1.0};
            auto stream = plat::OcOpenStream(*storage, "Zorven_view_data");
            // Stops at the first bad value, and those after it keep their defaults too: if the
            // third is not finite, the first two come from the stream and the rest stay 1, 0, 1.
            for (double& v : state) {
                double read = 0;
                if (ReadUpTo(*stream, &read, sizeof read) != sizeof read) break;
                if (!std::isfinite(read)) break; // an unreadable value keeps its default
                v = read;
            }
            if (view2d_) view2d_->SetViewState(state[0], state[1], state[2], state[3], state[4]);
            if (view3d_) view3d_->SetViewBox(state[0], state[1], state[2]);
        }
        // Loaded after SetViewBox, so the stored viewport is applied on top of the plain view box.
        if (is3D && view3d_) {
            std::unique_ptr<membuf> image = ReadImage(*storage, "Zorven_3Dvp_data");
            if (image) {
                Catalog viewport(*image, iobuf::kModeRead, EntryName(0));
                if (!viewport.isClosed() && viewport.buffer() && viewport.buffer()->good())
                    view3d_->LoadViewport(&viewport);
            }
        }
    } catch (const plat::TXObjComp&) {
        // A missing stream ends the load here.
    }
    Invalidate(true);
    return true;
}

// ---- The frame while the object is active in place --------------------------------------

void MyFrame::TrackInPlaceActivation(plat::HWND parent, const plat::TRect* rect) {
    // The end of the activation: the menu bar comes back only if it was this function that hid it.
    if (!parent) {
        if (menuBar_ && inPlaceMenuTaken_) plat::ShowWindow(menuBar_, plat::SW_SHOWNA);
        inPlaceMenuTaken_ = false;
        inPlaceParent_ = nullptr;
        return;
    }
    inPlaceParent_ = parent;
    if (!view_ || !rect) return;
    // Hidden once per activation. The layout must be redone before the rectangles are measured
    // below, because the client view moves when the menu bar goes.
    if (menuBar_ && !inPlaceMenuTaken_) {
        plat::ShowWindow(menuBar_, plat::SW_HIDE);
        inPlaceMenuTaken_ = true;
        LayoutView();
    }
    // Each edge moves by the distance between the client's edge and the
    // rectangle's.
    plat::RECT client{}, frame{};
    plat::GetWindowRect(view_->GetHandle(), &client);
    plat::GetWindowRect(GetHandle(), &frame);
    // The view's client window, not the frame, is to land on the rectangle. With the frame at 100,
    // the client at 104 and the rectangle at 304, the frame goes to 300; the other three edges are
    // found the same way.
    const long left = frame.left + rect->left - client.left, top = frame.top + rect->top - client.top;
    const long right = frame.right + rect->right - client.right, bottom = frame.bottom + rect->bottom - client.bottom;
    SetWindowPos(nullptr, int(left), int(top), int(right - left), int(bottom - top),
                 plat::SWP_NOZORDER | plat::SWP_NOACTIVATE | plat::SWP_NOREDRAW);
}

// A result other than null has a site, and callers use Site() without testing it again.
MyRemView* MyFrame::InPlaceRemView() const {
    if (!view_ || !view_->IsOleServerView()) return nullptr;
    MyRemView* rem = view_->Ole()->remView;
    return rem->State() == plat::TOcRemView::kInPlaceActive && rem->Site() ? rem : nullptr;
}

bool MyFrame::GetInPlaceFrameRect(plat::TRect& rect) {
    MyRemView* rem = InPlaceRemView();
    return rem && rem->GetBorderRectScreen(rect);
}

// True also when there is no container to ask: outside an embedded run, or while no object is
// active in place. On a refusal the border is set to zero, so the caller can lay out without it.
bool MyFrame::RequestInPlaceBorder(plat::TRect& border) {
    if (!embeddedRun || !view_) return true;
    MyRemView* rem = InPlaceRemView();
    if (!rem || rem->RequestBorderSpace(border)) return true;
    border = plat::TRect(0, 0, 0, 0);
    return false;
}

bool MyFrame::SetInPlaceBorder(const plat::TRect& border) {
    if (!embeddedRun || !view_) return true;
    MyRemView* rem = InPlaceRemView();
    return !rem || rem->SetBorderSpace(border);
}

void MyFrame::ShowInInPlaceFrame(plat::HWND window) {
    MyRemView* rem = InPlaceRemView();
    plat::HWND container = rem ? rem->Site()->InPlaceFrame() : nullptr;
    if (!window || !container) return;
    plat::SetParent(window, container);
    plat::ShowWindow(window, plat::SW_SHOWNA);
}

// Changes the frame's size so that the view gets the object's size: a frame 420 wide around a view
// of 400 becomes 420 + 300 - 400 = 320 for an object of 300. The position stays. It acts only in
// the open editing state.
void MyFrame::FitToOpenObject() {
    if (!view_ || !view_->GetHandle() || !view_->IsOleServerView() ||
        view_->Ole()->remView->State() != plat::TOcRemView::kOpenEditing)
        return;
    plat::TSize object;
    if (!view_->GetObjectSize(object)) return;
    const plat::TRect frame = GetWindowRect(), client = view_->GetWindowRect();
    SetWindowPos(nullptr, 0, 0, int(frame.Width() + object.cx - client.Width()),
                 int(frame.Height() + object.cy - client.Height()), plat::SWP_NOMOVE | plat::SWP_NOZORDER);
}
