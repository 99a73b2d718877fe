/*
 * Routes the program's open, save, close and access questions to one shared OpenSaveProvider, an
 * automation object that Provider() creates on first use and hands out only while it is bound. A
 * typed method such as JustSave goes through a converter such as CallBool to Call, which looks the
 * member up, invokes it and turns a raised TXOle into a fallback. In the other direction the
 * provider reads OSProviderSink and DocumentSink while a call runs. LiveSinks ties document sinks
 * to their documents, so OpenSaveProvider_DocumentGone must run before a document's memory goes.
 * OpenSaveProvider_SetParam has to come before an open call, because the sink is read during that
 * call.
 */
#include "documents/open_save_provider.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "documents/document.h"
#include "documents/provider_link.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "system/file_observer.h"
#include "system/folder_options.h"
#include "system/module01.h"
#include "system/sys_helpers.h"
#include "system/sys_utils.h"

using plat::VARIANT;

namespace {

// Ids 300 to 328 must stay without gaps: GetStampLinkAttribute adds its index to
// IDS_STAMP_CELL_FIRST, so index 5 reads string 305.
const plat::StringDecl kOpenSaveStrings[] = {
    {300, "Наименование изделия|1|"},
    {301, "Обозначение документа|2|"},
    {302, "Обозначение материала|3|"},
    {303, "Литера докум. (графа 1)|40|"},
    {304, "Литера докум. (графа 2)|41|"},
    {305, "Литера докум. (графа 3)|42|"},
    {306, "Масса изделия|5|"},
    {307, "Масштаб|6|"},
    {308, "Индекс предприятия|9|"},
    {309, "Фамилия разработавшего|110|"},
    {310, "Дата оконч. разработки|130|"},
    {311, "Фамилия проверившего|111|"},
    {312, "Дата проверки|131|"},
    {313, "Фамилия тех. контр.|112|"},
    {314, "Дата тех. контр.|132|"},
    {315, "Характер работы|10|"},
    {316, "Фамилия вып. работу|113|"},
    {317, "Дата выполнения|133|"},
    {318, "Фамилия норм. контр.|114|"},
    {319, "Дата норм. контр.|134|"},
    {320, "Фамилия утверждающего|115|"},
    {321, "Дата утверждения|135|"},
    {322, "Номер листа|7|"},
    {323, "Количество листов|8|"},
    {324, "Формат|32|"},
    {325, "Номер документа|50|"},
    {326, "Наименование документа|51|"},
    {327, "Код документа|52|"},
    {328, "Код ОКП|53|"},
    {IDS_ACCESS_DENIED, "Доступ к файлу\n%s\nзапрещен системой управления документами"},
    {IDS_ACCESS_READONLY,
     "Доступ к файлу\n%s\nустановленный системой управления документами - только на чтение"},
};

// The constant exists only for its initializer, which registers the strings while static objects
// are built. They go under the same instance that GetStampLinkAttribute and the access messages
// load from.
const bool kOpenSaveStringsAdded = [] {
    plat::AddStrings(Z5View01Instance(), kOpenSaveStrings);
    return true;
}();

// The program's texts are in its code page and the wire is UTF-8, so a text is converted exactly
// once in each direction. Converting a file name this way would garble its non-ASCII letters, as
// it is UTF-8 already.
std::string ToWire(const std::string& text) { return plat::CodePageToUtf8(text); }
std::string FromWire(const std::string& text) { return plat::Utf8ToCodePage(text); }

VARIANT Text(const std::string& codePageText) { return VARIANT::Str(ToWire(codePageText)); }
// File names are UTF-8 in the program as on the wire: they pass unchanged.
VARIANT Name(const std::string& fileName) { return VARIANT::Str(fileName); }

// Copies a text into a caller's buffer: at most size - 1 characters.
void CopyCut(const std::string& text, char* buffer, long size) {
    // A null buffer or a size of zero or less writes nothing. Otherwise the result is always
    // terminated: with size 5, "abcdefg" gives n = 4, so "abcd" is copied and the zero goes to
    // buffer[4].
    if (!buffer || size <= 0) return;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// Owned here: OpenSaveProvider_Create makes it and OpenSaveProvider_Release deletes it. It may
// point to an object that failed to bind, so code that wants to make calls goes through
// Provider().
OpenSaveProvider* g_current = nullptr;
// Set by OpenSaveProvider_Release(true) and not cleared again here; from then on IsProviderEnabled
// answers false and no shared provider is made.
bool g_released = false;

// Document sinks alive, by document: a document's end clears them.
std::multimap<ZorvenDocument*, DocumentSink*>& LiveSinks() {
    // Allocated once and not freed, so that a sink the provider lets go of late, during static
    // destruction, can still remove its entry.
    static auto* sinks = new std::multimap<ZorvenDocument*, DocumentSink*>;
    return *sinks;
}

// The bound provider after OpenSaveProvider_Create, else null.
OpenSaveProvider* Provider() {
    // A provider that failed to bind stays in g_current, so later calls get null at once instead
    // of trying to start the server again. Only a release followed by another call makes a new
    // attempt.
    if (!IsProviderEnabled()) return nullptr;
    OpenSaveProvider_Create();
    return g_current && g_current->IsBound() ? g_current : nullptr;
}

bool Named(const char* fileName) { return fileName && *fileName; }

// A document sink's automation object, one reference held by the caller.
plat::IDispatch* NewDocumentSink(ZorvenDocument* document) {
    // No document gives no sink, and callers pass the null on or choose another call:
    // OpenSaveProvider_SaveFile then uses SaveName instead of SaveNameDoc.
    if (!document) return nullptr;
    return new plat::TDispatch(new DocumentSink(document), DocumentSink::Class());
}

void ReleaseRef(plat::IDispatch* object) {
    if (object) object->Release();
}

// The window handle as a number for the provider.
int32_t HandleNumber(plat::HWND window) { return int32_t(reinterpret_cast<uintptr_t>(window) & 0x7FFFFFFF); }

} // namespace

// ---- The outgoing connection ----------------------------------------------------

ZgAutoProxy::~ZgAutoProxy() { Unbind(); }

void ZgAutoProxy::Bind(const char* progId) {
    std::string clsid;
    // A null or unregistered identifier returns before anything is released, so an existing
    // connection stays.
    if (!progId || plat::CLSIDFromProgID(progId, clsid) != plat::S_OK) return;
    void* object = nullptr;
    // The server may be a library loaded into this process or a program of its own. The reference
    // returned belongs to this proxy, and Unbind gives it back.
    if (plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER | plat::CLSCTX_LOCAL_SERVER,
                               plat::IID::IDispatch, &object) != plat::S_OK ||
        !object)
        return;
    // The old object is released only now that the new one is in hand.
    Unbind();
    dispatch_ = static_cast<plat::IDispatch*>(object);
}

void ZgAutoProxy::Unbind() {
    if (dispatch_) {
        // The member is cleared before Release, so code reached from inside Release sees the proxy
        // as unbound. It also makes a second Unbind, such as the base destructor's after the
        // derived one, do nothing.
        plat::IDispatch* d = dispatch_;
        dispatch_ = nullptr;
        d->Release();
    }
}

plat::DISPID ZgAutoProxy::Lookup(const char* name) {
    plat::DISPID id = plat::DISPID_UNKNOWN;
    // An unbound proxy raises the same exception type as a missing member, so Call handles both
    // alike.
    plat::HRESULT hr = dispatch_ ? dispatch_->GetIDsOfNames(name, locale_, &id) : plat::CO_E_OBJNOTCONNECTED;
    if (hr != plat::S_OK) throw plat::TXOle(name, hr);
    return id;
}

VARIANT ZgAutoProxy::Invoke(uint16_t kind, const std::vector<VARIANT>& args, plat::DISPID id) {
    if (!dispatch_) throw plat::TXOle("Invoke", plat::CO_E_OBJNOTCONNECTED);
    plat::DISPPARAMS params;
    // Automation expects arguments in reverse: SetAccess's {name, flag} goes out with the flag at
    // index 0 and the name at index 1.
    params.args.assign(args.rbegin(), args.rend()); // the first argument last
    // A property put must mark its value with this named argument, as automation servers tell the
    // new value from index arguments by it. Such a call also asks for no result.
    if (kind == plat::DISPATCH_PROPERTYPUT) params.named.push_back(plat::DISPID_PROPERTYPUT);
    VARIANT result;
    plat::EXCEPINFO exception;
    unsigned argError = 0;
    plat::HRESULT hr =
        dispatch_->Invoke(id, locale_, kind, params, kind == plat::DISPATCH_PROPERTYPUT ? nullptr : &result,
                          &exception, &argError);
    if (hr != 0) {
        char text[101];
        // The server's own error carries either a wCode or an scode. A nonzero wCode wins, and the
        // text names which of the two it shows.
        if (hr == plat::DISP_E_EXCEPTION) {
            bool w = exception.wCode != 0;
            std::snprintf(text, sizeof text, "Invoke ID= %ld/%lX (%s) %s=%X", long(id), (unsigned long)id,
                          exception.description.c_str(), w ? "wCode" : "scode",
                          w ? unsigned(exception.wCode) : unsigned(exception.scode));
        } else if (hr == plat::DISP_E_TYPEMISMATCH || hr == plat::DISP_E_PARAMNOTFOUND) {
            // The index counts in the reversed list, so 0 stands for the last argument of the call
            // as written.
            std::snprintf(text, sizeof text, "Invoke ID= %ld/%lX, arg Index:%d", long(id), (unsigned long)id,
                          int(argError));
        } else {
            std::snprintf(text, sizeof text, "Invoke Id= %ld/%lX", long(id), (unsigned long)id);
        }
        // Only negative codes are failures. A positive one such as S_FALSE is a success with a
        // remark, and the result is still returned. The text is cut at 100 characters by the
        // buffer.
        if (hr < 0) throw plat::TXOle(text, hr);
    }
    return result;
}

// ---- The provider sink ----------------------------------------------------------

std::string OSProviderSink::DocTypes(const std::string& filter) {
    // Letters come out in table order, not in filter order: "*.dxf;*.zas" gives "Ac", because the
    // "zas" row stands first. The test is a plain substring search, so the extension may stand
    // anywhere in the filter, and one found twice still gives one letter.
    static const char* const kKinds[][2] = {
        {"zas", "A"}, {"zpt", "B"}, {"zdr", "C"}, {"zfr", "D"}, {"zdw", "E"}, {"zsp", "F"}, {"tdp", "G"},
        {"tbl", "H"}, {"sss", "I"}, {"bss", "J"}, {"pdt", "K"}, {"lat", "L"}, {"lyt", "M"}, {"lcs", "N"},
        {"lts", "O"}, {"lhs", "P"}, {"rtw", "Q"}, {"lss", "R"}, {"lfr", "S"}, {"bmp", "T"}, {"pcx", "U"},
        {"dcx", "V"}, {"jpg", "W"}, {"tif", "X"}, {"cv4", "Y"}, {"vc4", "Z"}, {"vc5", "a"}, {"zsf", "b"},
        {"dxf", "c"}, {"dwg", "d"}, {"igs", "e"}, {"x_t", "f"}, {"sat", "g"},
    };
    std::string letters;
    for (const auto& k : kKinds)
        if (filter.find(k[0]) != std::string::npos) letters += k[1];
    return letters;
}

// Builds the member table once. An entry holds a member's name, its parameter types and the
// function that answers it, and the last argument deletes the sink. The functions get the sink as
// void*, so the pointer given to TDispatch must be exactly an OSProviderSink*.
const plat::TAutoClass& OSProviderSink::Class() {
    using Args = const std::vector<VARIANT>&;
    auto self = [](void* o) { return static_cast<OSProviderSink*>(o); };
    // Kept to the process's end: sinks may go after the static objects.
    static const auto* cls = new plat::TAutoClass(
        "OSProviderSink",
        {
            {"ZGOSPSink_GetAppName",
             {},
             [](void*, Args) {
                 if (!GetMainWindow()) return Text("");
                 std::string program = plat::ProgramFileName();
                 // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole
                 // name is kept. "/opt/z5/view" gives "view".
                 return VARIANT::Str(program.substr(program.find_last_of('/') + 1));
             }},
            {"ZGOSPSink_GetFilter", {}, [self](void* o, Args) { return Text(self(o)->filter); }},
            {"ZGOSPSink_GetDocTypes", {}, [self](void* o, Args) { return Text(DocTypes(self(o)->filter)); }},
            {"ZGOSPSink_GetMainHWnd",
             {},
             [](void*, Args) { return VARIANT::I4(HandleNumber(GetMainWindow())); }},
            {"ZGOSPSink_GetEnPreview",
             {},
             [self](void* o, Args) { return VARIANT::Bool(self(o)->enPreview); }},
            {"ZGOSPSink_GetAttrDescription",
             {plat::VT_I4},
             [](void*, Args a) { return Text(GetStampLinkAttribute(a[0].lVal)); }},
            {"ZGOSPSink_IsDocEditing",
             {plat::VT_BSTR},
             [](void*, Args a) { return VARIANT::Bool(IsDocumentEditing(a[0].bstrVal.c_str())); }},
        },
        [](void* o) { delete static_cast<OSProviderSink*>(o); });
    return *cls;
}

// ---- Document sinks ----------------------------------------------------------------

DocumentSink::DocumentSink(ZorvenDocument* d) : document(d) {
    // Only a sink with a document is listed, and the destructor relies on that when it returns
    // early for a null document.
    if (document) LiveSinks().emplace(document, this);
}

DocumentSink::~DocumentSink() {
    if (!document) return;
    // A document may have several sinks at once, so the range is searched for this very object.
    // Erasing by key would unlist the others, and they would keep their pointer after the
    // document's end.
    auto [from, to] = LiveSinks().equal_range(document);
    for (auto it = from; it != to; ++it)
        if (it->second == this) {
            LiveSinks().erase(it);
            break;
        }
}

void OpenSaveProvider_DocumentGone(ZorvenDocument* document) {
    auto [from, to] = LiveSinks().equal_range(document);
    // The pointers are cleared before the entries go. The sinks themselves live on while the
    // provider holds references, and their destructors then see a null document and do not look
    // for an entry.
    for (auto it = from; it != to; ++it) it->second->document = nullptr;
    LiveSinks().erase(document);
}

// The member functions test the document on each call instead of keeping it, because
// OpenSaveProvider_DocumentGone may clear it between two calls of the provider.
const plat::TAutoClass& DocumentSink::Class() {
    using Args = const std::vector<VARIANT>&;
    auto doc = [](void* o) { return static_cast<DocumentSink*>(o)->document; };
    static const auto* cls = new plat::TAutoClass(
        "DocumentSink",
        {
            {"ZGDocSink_IsSupportAttribute",
             {plat::VT_I4},
             [doc](void* o, Args a) {
                 return VARIANT::Bool(doc(o) && doc(o)->IsSupportStampAttribute(a[0].lVal));
             }},
            {"ZGDocSink_GetAttribute",
             {plat::VT_I4},
             [doc](void* o, Args a) {
                 std::string text;
                 // Whatever a failed read left in the text is dropped, so the provider gets an
                 // empty text for an unknown attribute or a vanished document.
                 if (!doc(o) || !doc(o)->GetStampAttribute(a[0].lVal, text)) text.clear();
                 return Text(text);
             }},
            {"ZGDocSink_SetAttribute",
             {plat::VT_I4, plat::VT_BSTR},
             [doc](void* o, Args a) {
                 // The provider's value arrives in UTF-8 and is converted before the document sees
                 // it. The answer is false when the document is gone or refuses the value.
                 return VARIANT::Bool(doc(o) && doc(o)->SetStampAttribute(a[0].lVal, FromWire(a[1].bstrVal)));
             }},
            {"ZGDocSink_SetDirectAccessMode",
             {plat::VT_I4},
             [doc](void* o, Args a) {
                 plat::HWND main = GetMainWindow();
                 if (!doc(o) || !main) return VARIANT::Bool(false);
                 // Posted and not sent: the provider's call returns before the main window acts on
                 // it. A true answer therefore says that the request was handed on, not that the
                 // mode has changed.
                 plat::PostMessage(main, WM_Z5_DIRECT_ACCESS, plat::WPARAM(a[0].lVal),
                                   reinterpret_cast<plat::LPARAM>(doc(o)));
                 return VARIANT::Bool(true);
             }},
        },
        [](void* o) { delete static_cast<DocumentSink*>(o); });
    return *cls;
}

// ---- The provider object -------------------------------------------------------------

namespace {
// Whether the class of the program identifier is registered as a provider.
bool IsMarkedProvider(const std::string& progId) {
    // Both tests must pass before Bind may create anything: the identifier has to resolve to a
    // class, and that class's key has to carry the marker. The constructor is the place that asks.
    std::string clsid;
    return plat::CLSIDFromProgID(progId, clsid) == plat::S_OK &&
           plat::RegKey::Exists(plat::RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\" + kProviderMarker);
}
} // namespace

OpenSaveProvider::OpenSaveProvider(const char* progId) {
    // The sink is made before any binding, so Sink() is valid and the destructor has something to
    // release even when no provider could be bound.
    sink_ = new OSProviderSink;
    sinkDispatch_ = new plat::TDispatch(sink_, OSProviderSink::Class());
    // A null identifier means the configured one. With no options loaded it stays null, progId_
    // becomes empty and the object remains unbound.
    if (!progId && FileOpt::opt) progId = FileOpt::opt->provider;
    progId_ = progId ? progId : "";
    if (!progId_.empty() && IsMarkedProvider(progId_)) Bind(progId_.c_str());
    if (!IsBound()) return;
    void* persist = nullptr;
    // The interface is optional: a provider without it is used as it is. Where it exists, InitNew
    // has to come first, as it puts the object into its starting state before other calls reach
    // it.
    if (dispatch_->QueryInterface(plat::IID::IPersistStreamInit, &persist) == plat::S_OK && persist) {
        static_cast<plat::IPersistStreamInit*>(persist)->InitNew();
        static_cast<plat::IPersistStreamInit*>(persist)->Release();
    }
    // Done last, when the provider is initialized and may start asking the sink questions. The
    // answer is not used, so a provider that takes no sink stays bound.
    SetSink(sinkDispatch_);
}

OpenSaveProvider::~OpenSaveProvider() {
    if (IsBound()) {
        // Shutdown travels over the connection and so must come before Unbind. The sink is
        // released after both, since the provider may still question it while shutting down.
        Shutdown();
        Unbind();
    }
    sinkDispatch_->Release(); // the sink goes with the last reference
}

VARIANT OpenSaveProvider::Call(const char* name, uint16_t kind, const std::vector<VARIANT>& args, bool& ok) {
    // Set first so that a caller's uninitialized flag is defined on each path. Only TXOle is
    // caught here; another exception type passes through to the caller.
    ok = false;
    try {
        VARIANT r = Invoke(kind, args, Lookup(name));
        ok = true;
        return r;
    } catch (const plat::TXOle&) {
        return VARIANT();
    }
}

int16_t OpenSaveProvider::CallShort(const char* name, const std::vector<VARIANT>& args, int16_t fallback) {
    bool ok;
    VARIANT r = Call(name, plat::DISPATCH_METHOD, args, ok);
    int16_t v;
    // The fallback covers two cases: the call failed, or it succeeded with a value that does not
    // convert to a short. The other converters follow the same pattern.
    return ok && plat::VariantToShort(r, v) ? v : fallback;
}

bool OpenSaveProvider::CallBool(const char* name, const std::vector<VARIANT>& args, bool fallback) {
    bool ok;
    VARIANT r = Call(name, plat::DISPATCH_METHOD, args, ok);
    bool v;
    return ok && plat::VariantToBool(r, v) ? v : fallback;
}

std::string OpenSaveProvider::CallText(const char* name, const std::vector<VARIANT>& args,
                                       const std::string& fallback) {
    bool ok;
    VARIANT r = Call(name, plat::DISPATCH_METHOD, args, ok);
    std::string v;
    // The provider's text becomes code page text, while the fallback is returned as it is and so
    // must already be in the code page. CallName leaves its result in UTF-8.
    return ok && plat::VariantToString(r, v) ? FromWire(v) : fallback;
}

std::string OpenSaveProvider::CallName(const char* name, const std::vector<VARIANT>& args,
                                       const std::string& fallback) {
    bool ok;
    VARIANT r = Call(name, plat::DISPATCH_METHOD, args, ok);
    std::string v;
    return ok && plat::VariantToString(r, v) ? v : fallback;
}

void OpenSaveProvider::PutName(const std::string& name) {
    bool ok;
    // A failure is ignored, and the name call that follows then reports its own result.
    Call("ZGOSP_Name", plat::DISPATCH_PROPERTYPUT, {Name(name)}, ok);
}

std::string OpenSaveProvider::GetName() {
    bool ok;
    VARIANT r = Call("ZGOSP_Name", plat::DISPATCH_PROPERTYGET, {}, ok);
    std::string v;
    return ok && plat::VariantToString(r, v) ? v : std::string();
}

// The fallback -1 equals what the exported functions return when there is no provider, so callers
// treat a failed call and an absent provider alike.
int16_t OpenSaveProvider::SaveName() { return CallShort("ZGOSP_SaveName", {}, -1); }
int16_t OpenSaveProvider::SaveNameDoc(plat::IDispatch* sink) {
    return CallShort("ZGOSP_SaveNameDoc", {VARIANT::Disp(sink)}, -1);
}
int16_t OpenSaveProvider::OpenName(bool flag) {
    return CallShort("ZGOSP_OpenName", {VARIANT::Bool(flag)}, -1);
}
int16_t OpenSaveProvider::OpenNames(bool flag) {
    return CallShort("ZGOSP_OpenNames", {VARIANT::Bool(flag)}, -1);
}
bool OpenSaveProvider::SetAccess(const std::string& name, bool flag) {
    // A provider that cannot answer does not forbid: the fallback is true, unlike that of most
    // yes-or-no calls here.
    return CallBool("ZGOSP_SetAccess", {Name(name), VARIANT::Bool(flag)}, true);
}
std::string OpenSaveProvider::StartOpenDoc(const std::string& name, bool flag) {
    // The fallback is the name itself, so a document still opens under its own name when the
    // provider fails to answer.
    return CallName("ZGOSP_StartOpenDoc", {Name(name), VARIANT::Bool(flag)}, name);
}
bool OpenSaveProvider::SetSink(plat::IDispatch* sink) {
    return CallBool("ZGOSP_SetSink", {VARIANT::Disp(sink)}, false);
}
bool OpenSaveProvider::Shutdown() { return CallBool("ZGOSP_Shutdown", {}, true); }
bool OpenSaveProvider::JustOpen(const std::string& name, plat::IDispatch* sink) {
    return CallBool("ZGOSP_JustOpen", {Name(name), VARIANT::Disp(sink)}, false);
}
bool OpenSaveProvider::JustSave(const std::string& name, plat::IDispatch* sink) {
    return CallBool("ZGOSP_JustSave", {Name(name), VARIANT::Disp(sink)}, false);
}
bool OpenSaveProvider::JustClose(const std::string& name) {
    return CallBool("ZGOSP_JustClose", {Name(name)}, false);
}
bool OpenSaveProvider::IsRelationSupport() { return CallBool("ZGOSP_IsRelationSupport", {}, false); }
std::string OpenSaveProvider::GetProviderID() { return CallText("ZGOSP_GetProviderID", {}, progId_); }
bool OpenSaveProvider::IsProviderID(const std::string& id) {
    // When the provider does not answer, the id is compared with the program identifier. This
    // matches GetProviderID, whose fallback is that same identifier.
    return CallBool("ZGOSP_IsProviderID", {Text(id)}, id == progId_);
}
std::string OpenSaveProvider::SaveRelation(const std::string& mainFile, const std::string& externalFile) {
    return CallText("ZGOSP_SaveRelation", {Name(mainFile), Name(externalFile)}, "");
}
bool OpenSaveProvider::OpenRelation(const std::string& mainFile, const std::string& externalFile,
                                    const std::string& relation) {
    return CallBool("ZGOSP_OpenRelation", {Name(mainFile), Name(externalFile), Text(relation)}, false);
}
std::string OpenSaveProvider::Title(const std::string& name) {
    return CallName("ZGOSP_Title", {Name(name)}, name);
}
bool OpenSaveProvider::IsProvided(const std::string& name) {
    return CallBool("ZGOSP_IsProvided", {Text(name)}, false);
}
int16_t OpenSaveProvider::GetAccessMode(const std::string& name) {
    // The fallback 0 is neither kAccessReadOnly nor kAccessNone, so a failed call leaves the file
    // fully accessible.
    return CallShort("ZGOSP_GetAccessMode", {Text(name)}, 0);
}
bool OpenSaveProvider::IsEnableTuning() { return CallBool("ZGOSP_IsEnableTuning", {}, false); }
bool OpenSaveProvider::Tuning(int32_t owner) { return CallBool("ZGOSP_Tuning", {VARIANT::I4(owner)}, false); }

// ---- Exported functions ------------------------------------------------------------------

bool IsProviderEnabled() {
    // The options pointer is tested before it is used, as calls may come before the options are
    // loaded.
    if (g_released || !FileOpt::opt || !FileOpt::opt->useProvider) return false;
    const char* id = FileOpt::opt->provider;
    return id && *id;
}

OpenSaveProvider* CurrentOpenSaveProvider() { return g_current; }

void OpenSaveProvider_Create() {
    // Does nothing while a provider exists, bound or not. A changed program identifier therefore
    // takes effect only after OpenSaveProvider_Release.
    if (IsProviderEnabled() && !g_current) g_current = new OpenSaveProvider(nullptr);
}

void OpenSaveProvider_Release(bool forever) {
    // The global is cleared before the delete, because the destructor calls out to the provider
    // and nothing reached from there should find the object being destroyed. With forever false,
    // the next call may make a new provider.
    OpenSaveProvider* p = g_current;
    g_current = nullptr;
    delete p;
    if (forever) g_released = true;
}

namespace {
int OpenProtocol(bool several, char* buffer, unsigned size, const char* initialName, bool flag) {
    OpenSaveProvider* p = Provider();
    if (!p) return -1;
    // Sent, not posted, so the main window has finished handling it before the provider starts
    // choosing names.
    if (plat::HWND main = GetMainWindow()) plat::SendMessage(main, WM_Z5_PROVIDER_OPEN, 4, 0);
    // The name is a property of the provider used in both directions: set here as the proposal,
    // then read back with GetName once a choice is made. The three steps must keep this order.
    p->PutName(initialName ? initialName : "");
    int r = several ? p->OpenNames(flag) : p->OpenName(flag);
    // Only a result of 1 or more carries a name. With 0 or -1 the caller's buffer is left
    // untouched, so it must not be read then.
    if (r >= 1) CopyCut(p->GetName(), buffer, long(size));
    return r;
}
} // namespace

int OpenSaveProvider_OpenFile(char* buffer, unsigned size, const char* initialName, bool flag) {
    return OpenProtocol(false, buffer, size, initialName, flag);
}

int OpenSaveProvider_OpenFiles(char* buffer, unsigned size, const char* initialName, bool flag) {
    return OpenProtocol(true, buffer, size, initialName, flag);
}

void OpenSaveProvider_SetParam(const char* filter, bool preview) {
    // The values live in the shared provider's sink: without a provider they are dropped, and a
    // release loses them. A null filter is stored as empty text.
    if (OpenSaveProvider* p = Provider()) {
        p->Sink().filter = filter ? filter : "";
        p->Sink().enPreview = preview;
    }
}

bool OpenSaveProvider_SetAccessToOpenedDocument(const char* fileName, bool flag) {
    OpenSaveProvider* p = Provider();
    // Without a provider the answer is false, whereas a bound provider whose call fails gives
    // SetAccess's fallback, true.
    return p && p->SetAccess(fileName ? fileName : "", flag);
}

void OpenSaveProvider_StartOpenDocument(const char* fileName, char* buffer, int size, bool flag) {
    const std::string name = fileName ? fileName : "";
    OpenSaveProvider* p = Provider();
    // The buffer is filled in either case: with the provider's name for the file, or with the
    // given name when there is no provider.
    CopyCut(p ? p->StartOpenDoc(name, flag) : name, buffer, size);
}

bool OpenSaveProvider_JustClose(const char* fileName) {
    if (!Named(fileName)) return false;
    OpenSaveProvider* p = Provider();
    return p && p->JustClose(fileName);
}

bool OpenSaveProvider_UndoSelectFileName(const char* fileName, bool) {
    return OpenSaveProvider_JustClose(fileName);
}

void OpenSaveProvider_ConvertTitle(const char* fileName, char* buffer, int size) {
    const std::string name = fileName ? fileName : "";
    // An empty name does not create or ask the provider; the buffer just receives an empty text.
    OpenSaveProvider* p = name.empty() ? nullptr : Provider();
    CopyCut(p ? p->Title(name) : name, buffer, size);
}

bool OpenSaveProvider_IsProvided(const char* fileName) {
    if (!Named(fileName)) return false;
    OpenSaveProvider* p = Provider();
    return p && p->IsProvided(fileName);
}

int16_t OpenSaveProvider_GetAccessMode(const char* fileName) {
    if (!Named(fileName)) return 0;
    OpenSaveProvider* p = Provider();
    return p ? p->GetAccessMode(fileName) : 0;
}

bool OpenSaveProvider_IsEnableTuning(const char* progId) {
    if (!progId) {
        OpenSaveProvider* p = Provider();
        return p && p->IsEnableTuning();
    }
    // A named provider is tried out in a temporary object, apart from the shared one and without
    // regard to the "use provider" flag. It still needs the marker to bind, and it is shut down on
    // return. An empty identifier stays unbound and gives false.
    OpenSaveProvider temporary(progId);
    return temporary.IsBound() && temporary.IsEnableTuning();
}

bool OpenSaveProvider_Tuning(plat::HWND owner, const char* progId) {
    if (!progId) {
        OpenSaveProvider* p = Provider();
        return p && p->Tuning(HandleNumber(owner));
    }
    // As in OpenSaveProvider_IsEnableTuning, the temporary lives just for this call, so the
    // provider is shut down once its tuning returns.
    OpenSaveProvider temporary(progId);
    return temporary.IsBound() && temporary.Tuning(HandleNumber(owner));
}

bool IsEnableAccesToFile(const char* fileName, bool forWriting) {
    // Mode 3 refuses reading and writing, mode 1 refuses writing only, and other values pass. So
    // mode 1 with forWriting false returns true without a message. An empty or null name gets mode
    // 0 and passes too.
    int16_t mode = OpenSaveProvider_GetAccessMode(fileName);
    if (mode == kAccessNone || (mode == kAccessReadOnly && forWriting)) {
        SysMessageBoxName(fileName, mode == kAccessNone ? IDS_ACCESS_DENIED : IDS_ACCESS_READONLY,
                         Z5View01Instance(), plat::MB_OK);
        return false;
    }
    return true;
}

bool OpenSaveProvider_CheckBeforeWrite(const char* fileName) {
    // The file observer is asked only after the provider has allowed writing, so a refusal shows
    // the access message and goes no further.
    return IsEnableAccesToFile(fileName, true) && SyFileObserver::CheckBeforeWrite(fileName);
}

const char* GetStampLinkAttribute(int index) {
    // The limit follows the string table: 300 + 28 = 328 is the last description.
    if (index < 0 || index > 28) return "";
    // Static so that the returned pointer outlives the call. The next call with a valid index
    // overwrites it, so a caller that needs two descriptions must copy the first.
    static std::string text;
    char buffer[256];
    plat::LoadString(Z5View01Instance(), IDS_STAMP_CELL_FIRST + unsigned(index), buffer, sizeof buffer);
    text = buffer;
    return text.c_str();
}

bool IsDocumentEditing(const char*) { return false; }

// ---- Handing a document to the provider -------------------------------------------------

int OpenSaveProvider_SaveFile(char* buffer, unsigned size, const char* initialName,
                              ZorvenDocument* document) {
    OpenSaveProvider* p = Provider();
    if (!p) return -1;
    // The reference is held over the whole exchange, as the provider may read the document's
    // attributes while it chooses a name.
    plat::IDispatch* sink = NewDocumentSink(document);
    p->PutName(initialName ? initialName : "");
    int r = sink ? p->SaveNameDoc(sink) : p->SaveName();
    if (r >= 1) CopyCut(p->GetName(), buffer, long(size));
    // Gives back this function's reference only. If the provider took its own, the sink lives on
    // and stays listed in LiveSinks until it goes or its document does.
    ReleaseRef(sink);
    return r;
}

namespace {
// Tells the provider of an opened or saved file, with a sink of its document.
void HandOver(const char* fileName, ZorvenDocument* document,
              bool (OpenSaveProvider::*call)(const std::string&, plat::IDispatch*)) {
    if (!Named(fileName)) return;
    OpenSaveProvider* p = Provider();
    if (!p) return;
    plat::IDispatch* sink = NewDocumentSink(document);
    (p->*call)(fileName, sink);
    // The provider's answer is dropped, and a sink it kept remains usable after this release.
    ReleaseRef(sink);
}
} // namespace

void OpenSaveProvider_JustOpen(const char* fileName, ZorvenDocument* document) {
    HandOver(fileName, document, &OpenSaveProvider::JustOpen);
}

void OpenSaveProvider_JustSave(const char* fileName, ZorvenDocument* document) {
    HandOver(fileName, document, &OpenSaveProvider::JustSave);
}

// ---- The documents' link --------------------------------------------------------------------

namespace {

// Documents, readers and writers reach the provider through this link.
class ClientLink final : public DocProviderLink {
public:
    bool IsProvided(const std::string& fileName) override {
        return OpenSaveProvider_IsProvided(fileName.c_str());
    }
    bool IsRelationSupport() override {
        OpenSaveProvider* p = Provider();
        return p && p->IsRelationSupport();
    }
    std::string SaveRelation(const std::string& mainFile, const std::string& externalFile) override {
        OpenSaveProvider* p = Provider();
        return p ? p->SaveRelation(mainFile, externalFile) : std::string();
    }
    std::string GetProviderID() override {
        OpenSaveProvider* p = Provider();
        return p ? p->GetProviderID() : std::string();
    }
    bool IsProviderID(const std::string& id) override {
        OpenSaveProvider* p = Provider();
        return p && p->IsProviderID(id);
    }
    bool OpenRelation(const std::string& mainFile, const std::string& externalFile,
                      const std::string& relation) override {
        OpenSaveProvider* p = Provider();
        return p && p->OpenRelation(mainFile, externalFile, relation);
    }
    bool JustOpen(const std::string& fileName, ZorvenDocument* document) override {
        OpenSaveProvider_JustOpen(fileName.c_str(), document);
        // True is returned whatever the provider said, since HandOver does not pass its answer on;
        // JustSave does the same.
        return true;
    }
    bool JustSave(const std::string& fileName, ZorvenDocument* document) override {
        OpenSaveProvider_JustSave(fileName.c_str(), document);
        return true;
    }
    bool JustClose(const std::string& fileName) override {
        return OpenSaveProvider_JustClose(fileName.c_str());
    }
};

ClientLink g_link;

// The library's end shuts the provider down.
struct ReleaseAtExit {
    // Defined after g_link, so it is destroyed first and the link still exists while the provider
    // shuts down.
    ~ReleaseAtExit() { OpenSaveProvider_Release(false); }
} g_releaseAtExit;
const bool kLinkInstalled = [] {
    // A link that is already installed is kept, and this one is set only when there is none.
    if (!CurrentDocProvider()) SetDocProvider(&g_link);
    return true;
}();

} // namespace
