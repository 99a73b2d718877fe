/*
 * Hands the viewer's document to an editor program over automation and takes back the editor's
 * reports of saving and closing. CmEdit connects the proxy, gives the editor a viewer object,
 * sends the document by file name or as an image, and keeps the number the editor answers with.
 * The proxy's requests go out through Call, while the editor's own calls come in through Incoming
 * and the member table to SaveReport, CloseReport and QuitServer. The shared state is
 * heldDocumentNumber, which decides whether a report concerns this viewer. The number is cleared
 * before a request to close or quit goes out, so a report arriving meanwhile finds nothing to
 * match.
 */
#include "viewer/editing.h"

#include <cstdio>
#include <memory>

#include "documents/document.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "system/sys_utils.h"
#include "viewer/frame.h"
#include "viewer/open.h"
#include "viewer/strings.h"

using plat::VARIANT;

// The number the editor gave the document it holds for this process; 0 means none.
int32_t heldDocumentNumber = 0;

namespace {

// A failure of the hand-over, with its text.
struct HandOverFailure {
    std::string text;
};

// The cast to unsigned makes a negative code print as its bit pattern, padded to eight digits: 5
// gives "0x00000005". Ten characters and the terminator fit the buffer.
std::string HexCode(plat::HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

// The platform's text of an automation error code.
std::string ErrorText(plat::HRESULT hr) {
    switch (hr) {
    case plat::CO_E_CLASSSTRING: return "Invalid class string";
    case plat::REGDB_E_CLASSNOTREG: return "Class not registered";
    case plat::CO_E_SERVER_EXEC_FAILURE: return "Server execution failed";
    case plat::RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients";
    case plat::RPC_E_TIMEOUT: return "This operation returned because the timeout period expired";
    case plat::CO_E_OBJNOTCONNECTED: return "Object is not connected to server";
    case plat::DISP_E_UNKNOWNNAME: return "Unknown name";
    case plat::E_NOINTERFACE: return "No such interface supported";
    default: return "Error " + HexCode(hr);
    }
}

// Puts the text in place of the first "%s" by searching, not by printf, so percent signs in the
// text stay plain characters. With "A %s B" and "x", the mark is found at 2, and "A ", "x" and the
// rest from 4 join to "A x B". A format without the mark comes back as it is, and the text is not
// shown.
std::string Formatted(unsigned id, const std::string& text) {
    std::string format = ViewerString(id);
    size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + text + format.substr(at + 2);
}

// The one viewer object class; its objects reach their view through the
// view's shared self pointer.
using ViewRef = std::shared_ptr<MyZorvenView*>;

// The object is a heap copy of the shared pointer: the first star reaches that copy, the second
// the view pointer it shares. The callers test the result for null before using it.
MyZorvenView* ViewOf(void* object) { return **static_cast<ViewRef*>(object); }

} // namespace

// Hands out a copy of the view's shared pointer, so the slot holding the view's address lives as
// long as a viewer object still refers to it.
struct ViewerAutomationAccess {
    static ViewRef Self(MyZorvenView* view) { return view->self_; }
};

// ---- The proxy -------------------------------------------------------------------

ZorvenAutomation::ZorvenAutomation() { locale_ = 1049; }

// The input source was registered with this object's address, so it has to be removed before the
// object goes away.
ZorvenAutomation::~ZorvenAutomation() { Drop(); }

// Throws TXOle with the failing step and its code when the class or the object can't be had. A
// null progId is looked up as an empty one.
void ZorvenAutomation::Connect(const char* progId) {
    std::string clsid;
    if (plat::HRESULT hr = plat::CLSIDFromProgID(progId ? progId : "", clsid); hr != plat::S_OK)
        throw plat::TXOle("CLSIDFromProgID: " + ErrorText(hr), hr);
    void* object = nullptr;
    if (plat::HRESULT hr = plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER | plat::CLSCTX_LOCAL_SERVER,
                                                  plat::IID::IDispatch, &object);
        hr != plat::S_OK || !object)
        throw plat::TXOle("CoCreateInstance: " + ErrorText(hr), hr);
    // The former connection is dropped only once the new object exists, so a failed attempt leaves
    // it in place. Drop must also run before the two fields are set, as it resets fd_.
    Drop();
    dispatch_ = static_cast<plat::IDispatch*>(object);
    fd_ = plat::CoObjectConnection(dispatch_);
    // A negative descriptor means there is nothing to watch; Drop makes the same test, so adding
    // and removing stay paired.
    if (fd_ >= 0) plat::AddInputSource(fd_, &ZorvenAutomation::Incoming, this);
}

// Stops the watching before unbinding, so Incoming isn't called for a connection that is gone.
// Setting fd_ to -1 lets a second call skip the removal.
void ZorvenAutomation::Drop() {
    if (fd_ >= 0) plat::RemoveInputSource(fd_);
    fd_ = -1;
    Unbind();
}

// The input source's callback; self is the proxy that Connect registered. When serving fails it
// drops the connection, but first looks at dispatch_ and fd_ again, because a served QuitServer
// has already dropped them.
void ZorvenAutomation::Incoming(int, void* self) {
    auto* proxy = static_cast<ZorvenAutomation*>(self);
    if (!proxy->dispatch_) return;
    // A report may drop the connection while it is served.
    if (!plat::CoServeIncoming(proxy->dispatch_) && proxy->dispatch_ && proxy->fd_ >= 0) proxy->Drop();
}

// The id is the caller's stored number: the first call looks it up and writes it back, later ones
// go straight to Invoke. If the lookup throws, the id stays unknown and the next call tries again.
VARIANT ZorvenAutomation::Call(const char* name, plat::DISPID& id, const std::vector<VARIANT>& args) {
    if (!dispatch_) throw plat::TXOle(std::string(name) + ": " + ErrorText(plat::CO_E_OBJNOTCONNECTED),
                                      plat::CO_E_OBJNOTCONNECTED);
    if (id == plat::DISPID_UNKNOWN) id = Lookup(name);
    return Invoke(plat::DISPATCH_METHOD, args, id);
}

namespace {
// Each method's number, looked up on its first call and kept for the process.
plat::DISPID idAutoConnect = plat::DISPID_UNKNOWN, idAutoDisconnect = plat::DISPID_UNKNOWN,
             idOpenAutoDocument = plat::DISPID_UNKNOWN, idOpenByBody = plat::DISPID_UNKNOWN,
             idNewAutoDocument = plat::DISPID_UNKNOWN, idGetFileName = plat::DISPID_UNKNOWN,
             idSaveAutoDocument = plat::DISPID_UNKNOWN, idCloseAutoDocument = plat::DISPID_UNKNOWN,
             idAttachLibrary = plat::DISPID_UNKNOWN, idDetachLibrary = plat::DISPID_UNKNOWN,
             idRunLibraryCommand = plat::DISPID_UNKNOWN, idStopLibraryCommand = plat::DISPID_UNKNOWN,
             idQuit = plat::DISPID_UNKNOWN;

// The result of the conversion isn't checked; a value it leaves unset reads as false.
bool AsBool(const VARIANT& v) {
    bool b = false;
    plat::VariantToBool(v, b);
    return b;
}
// A value the conversion leaves unset reads as 0, which CmEdit treats as no document opened.
int32_t AsLong(const VARIANT& v) {
    int32_t n = 0;
    plat::VariantToLong(v, n);
    return n;
}
} // namespace

bool ZorvenAutomation::AutoConnect(plat::IDispatch* viewer) {
    return AsBool(Call("AutoConnect", idAutoConnect, {VARIANT::Disp(viewer)}));
}
void ZorvenAutomation::AutoDisconnect() { Call("AutoDisconnect", idAutoDisconnect, {}); }
int32_t ZorvenAutomation::OpenAutoDocument(const std::string& name, bool flag, plat::IDispatch* viewer) {
    return AsLong(Call("OpenAutoDocument", idOpenAutoDocument,
                       {VARIANT::Str(name), VARIANT::Bool(flag), VARIANT::Disp(viewer)}));
}
VARIANT ZorvenAutomation::OpenAutoDocumentByBody(const std::string& image, const std::string& name, bool flag,
                                                 plat::IDispatch* viewer) {
    // The answer goes back unconverted, so the caller has to check its type before taking a number
    // from it.
    return Call("OpenAutoDocumentByBody", idOpenByBody,
                {VARIANT::Str(image), VARIANT::Str(name), VARIANT::Bool(flag), VARIANT::Disp(viewer)});
}
int32_t ZorvenAutomation::NewAutoDocument(int32_t kind, bool flag, plat::IDispatch* viewer) {
    return AsLong(
        Call("NewAutoDocument", idNewAutoDocument, {VARIANT::I4(kind), VARIANT::Bool(flag), VARIANT::Disp(viewer)}));
}
std::string ZorvenAutomation::GetAutoDocumentFileName(int32_t number) {
    std::string name;
    plat::VariantToString(Call("GetAutoDocumentFileName", idGetFileName, {VARIANT::I4(number)}), name);
    return name;
}
bool ZorvenAutomation::SaveAutoDocument(int32_t number) {
    return AsBool(Call("SaveAutoDocument", idSaveAutoDocument, {VARIANT::I4(number)}));
}
bool ZorvenAutomation::CloseAutoDocument(int32_t number) {
    return AsBool(Call("CloseAutoDocument", idCloseAutoDocument, {VARIANT::I4(number)}));
}
int32_t ZorvenAutomation::AttachZorvenLibrary(const std::string& name) {
    return AsLong(Call("AttachZorvenLibrary", idAttachLibrary, {VARIANT::Str(name)}));
}
void ZorvenAutomation::DetachZorvenLibrary(int32_t library) {
    Call("DetachZorvenLibrary", idDetachLibrary, {VARIANT::I4(library)});
}
void ZorvenAutomation::RunZorvenLibraryCommand(int32_t library, int32_t command) {
    Call("RunZorvenLibraryCommand", idRunLibraryCommand, {VARIANT::I4(library), VARIANT::I4(command)});
}
void ZorvenAutomation::StopZorvenLibraryCommand() { Call("StopZorvenLibraryCommand", idStopLibraryCommand, {}); }
void ZorvenAutomation::Quit() { Call("Quit", idQuit, {}); }

// ---- The viewer object --------------------------------------------------------------

const plat::TAutoClass& ViewerAutoClass() {
    using M = plat::TAutoClass::Member;
    // Built on the first call and shared by the viewer objects. Each member receives the object's
    // ViewRef and does nothing when the view pointer is null; the last function frees the ViewRef.
    static const plat::TAutoClass cls(
        "MyZorvenView",
        {
            M{"SaveReport", {plat::VT_I4, plat::VT_EMPTY},
              [](void* o, const std::vector<VARIANT>& a) {
                  // The second argument is declared VT_EMPTY here; the view's SaveReport checks
                  // that it is a string.
                  if (MyZorvenView* view = ViewOf(o)) view->SaveReport(a[0].lVal, a[1]);
                  return VARIANT();
              }},
            M{"CloseReport", {plat::VT_I4},
              [](void* o, const std::vector<VARIANT>& a) {
                  if (MyZorvenView* view = ViewOf(o)) view->CloseReport(a[0].lVal);
                  return VARIANT();
              }},
            M{"QuitServer", {},
              [](void* o, const std::vector<VARIANT>&) {
                  if (MyZorvenView* view = ViewOf(o)) view->QuitServer();
                  return VARIANT();
              }},
        },
        [](void* o) { delete static_cast<ViewRef*>(o); });
    return cls;
}

// The caller owns the reference it gets and must release it, as CmEdit does.
plat::IDispatch* MakeViewerObject(MyZorvenView* view) {
    return new plat::TDispatch(new ViewRef(ViewerAutomationAccess::Self(view)), ViewerAutoClass());
}

// ---- The view's side ----------------------------------------------------------------

ZorvenAutomation& MyZorvenView::Editor() {
    // Made on first use, so editor_ is null in a view that never edited; the other methods test
    // for that.
    if (!editor_) editor_ = std::make_unique<ZorvenAutomation>();
    return *editor_;
}

// Failures found here come as HandOverFailure and those of automation as TXOle; both become a
// text, so releasing, reporting and undoing happen in one place below.
void MyZorvenView::CmEdit() {
    if (!IsWindowEnabled() || !HasDocument()) return;
    ZorvenAutomation& editor = Editor();
    // Remembers whether this call opened the connection, since a failure may only quit an editor
    // that was started here, not one already in use.
    bool connecting = false;
    plat::IDispatch* viewer = nullptr;
    std::string failure;
    try {
        if (!editor.Connected()) {
            connecting = true;
            editor.Connect(kEditorClassKey);
        }
        // A file document can be opened by the editor under its name; one embedded in a container
        // without a file can't.
        if (!IsOleServerView() || IsFileDocument()) {
            const std::string name = document_->FileName();
            if (name.empty()) throw HandOverFailure{ViewerString(IDS_DOCUMENT_NO_NAME)};
            viewer = MakeViewerObject(this);
            editor.AutoConnect(viewer);
            heldDocumentNumber = editor.OpenAutoDocument(name, true, viewer);
        } else {
            // A document that lives only in the container travels as its image.
            std::string image;
            if (document_->MemoryImage() && document_->MemoryImageLength()) {
                membuf buffer(reinterpret_cast<const uint8_t*>(document_->MemoryImage()),
                              document_->MemoryImageLength());
                if (buffer.good() && buffer.getMemLen()) {
                    image.resize(buffer.getMemLen());
                    uint8_t* block = reinterpret_cast<uint8_t*>(image.data());
                    // A short copy is emptied so that the test below reports it, instead of a
                    // truncated document being sent.
                    if (buffer.toMemory(block, image.size()) != image.size()) image.clear();
                }
            }
            if (image.empty()) throw HandOverFailure{ViewerString(IDS_NO_TRANSFER_BUFFER)};
            viewer = MakeViewerObject(this);
            editor.AutoConnect(viewer);
            VARIANT result = editor.OpenAutoDocumentByBody(image, OleTitle(), false, viewer);
            // An answer of another type counts as 0 and so fails the test below.
            heldDocumentNumber = result.vt == plat::VT_I4 ? result.lVal : 0;
        }
        if (heldDocumentNumber == 0) throw HandOverFailure{ViewerString(IDS_EDITOR_NO_DOCUMENT)};
    } catch (const HandOverFailure& f) {
        failure = f.text;
    } catch (const plat::TXOle& e) {
        failure = e.what();
    }
    // Gives up this method's own reference on success and failure alike; under COM rules an editor
    // that keeps the object holds its own.
    if (viewer) viewer->Release();
    if (failure.empty()) return;
    SetModalState(true);
    SysMessageBox(Formatted(IDS_CANNOT_START_EDITOR, failure).c_str(), nullptr, plat::MB_ICONHAND);
    SetModalState(false);
    if (connecting && editor.Connected()) {
        // Cleared before Quit, so a CloseReport arriving during that call returns early and posts
        // no WM_EDIT_ENDED.
        heldDocumentNumber = 0;
        try {
            editor.Quit();
        } catch (const plat::TXOle&) {
        }
        editor.Drop();
    }
}

// Ignores a report for another document number or without a string. An embedded document is
// rebuilt from the image in the string; otherwise the string is a file name.
void MyZorvenView::SaveReport(int32_t docId, const VARIANT& document) {
    if (docId != heldDocumentNumber || document.vt != plat::VT_BSTR) return;
    if (IsOleServerView() && !IsFileDocument()) {
        // The image comes after one byte of the application's own; an empty
        // or bad image leaves the document as it is.
        if (document.bstrVal.size() < 2) return;
        // A string of 10 bytes yields a 9-byte image starting at offset 1. The container is asked
        // to save only when the reload succeeded.
        if (ReloadFromImage(document.bstrVal.data() + 1, document.bstrVal.size() - 1)) AskContainerSave();
        return;
    }
    // The file is read again only if the reported name equals the shown document's name exactly.
    if (HasDocument() && !document_->FileName().empty() && document_->FileName() == document.bstrVal)
        RereadDocument(false);
}

// The number is cleared first, so a repeated report does nothing. The window is told by a posted
// message, which is handled later and not inside the editor's call.
void MyZorvenView::CloseReport(int32_t docId) {
    if (heldDocumentNumber == 0 || docId != heldDocumentNumber) return;
    heldDocumentNumber = 0;
    if (GetHandle()) plat::PostMessage(GetHandle(), WM_EDIT_ENDED, 0, 0);
}

// Counts the held document as closed, then drops the connection. This runs while Incoming is still
// serving the call.
void MyZorvenView::QuitServer() {
    CloseReport(heldDocumentNumber);
    if (editor_) editor_->Drop();
}

// Embedded in a container, the document is closed without asking. Otherwise the user decides, and
// after a No the editor isn't asked to close it.
void MyZorvenView::AskCloseEditedDocument() {
    if (!editor_ || !editor_->Connected() || heldDocumentNumber == 0) return;
    bool close = true;
    if (!IsOleServerView()) {
        SetModalState(true);
        close = SysMessageBox(ViewerString(IDS_CLOSE_EDITED).c_str(), nullptr,
                              plat::MB_YESNO | plat::MB_ICONEXCLAMATION) == plat::IDYES;
        SetModalState(false);
    }
    const int32_t number = heldDocumentNumber;
    // Cleared whatever the answer was, so later reports about this document no longer match.
    heldDocumentNumber = 0;
    if (close) {
        try {
            editor_->CloseAutoDocument(number);
        } catch (const plat::TXOle&) {
        }
    }
}

// Lets the base class refuse first, before the editor is touched. With no document held, closed
// stays true and the editor is told to quit; if it declines to close its document, it is only
// disconnected. An automation error skips the remaining requests, but the connection is dropped
// and the view still closes.
bool MyZorvenView::CanClose() {
    if (!ItChildClient::CanClose()) return false;
    if (editor_ && editor_->Connected()) {
        bool closed = true;
        try {
            if (heldDocumentNumber != 0) {
                const int32_t number = heldDocumentNumber;
                heldDocumentNumber = 0;
                closed = editor_->CloseAutoDocument(number);
            }
            if (closed) editor_->Quit();
            else editor_->AutoDisconnect();
        } catch (const plat::TXOle&) {
        }
        editor_->Drop();
        plat::PumpWaitingMessages();
    }
    StopViewerProcess();
    return true;
}

// Returns false with the shown document untouched when the image is empty, unreadable or yields no
// document; the replacement happens only in ShowDocument at the end.
bool MyZorvenView::ReloadFromImage(const char* image, size_t length) {
    if (!image || !length) return false;
    membuf buffer(reinterpret_cast<const uint8_t*>(image), length);
    if (!buffer.good()) return false;
    // The catalog reads from the local buffer, and its name must be a number, because that number
    // selects the document type below.
    Catalog catalog(buffer, iobuf::kModeRead, EntryName(0));
    if (catalog.isClosed() || !catalog.buffer() || !catalog.buffer()->good() || catalog.name().isText())
        return false;
    ZorvenDocument* doc =
        ReadDocumentFromCatalog(SysDocumentType(catalog.name().number()), catalog, nullptr, nullptr, false);
    if (!doc) return false;
    ShowDocument(fileName_.c_str(), doc, true, -1);
    return true;
}
