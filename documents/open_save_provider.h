#pragma once
// The client of an outside document-management provider.
//
// A site may keep its documents in a document-management system. Its
// provider is an automation server (a program of its own) chosen in the
// configuration: FileOpt's "use provider" flag and the provider's program
// identifier. When one is configured, the file dialogs let it choose names,
// it is told which files are opened, saved and closed, it says how far a
// file may be accessed, and it keeps relation texts of external files.
//
// Only classes registered with the "ZorvenOpenSaveProvider" marker below
// HKEY_CLASSES_ROOT\CLSID\{class} are bound: a configuration file cannot make
// the client start any other program.
//
// Every provider call is looked up by name on each call; a name the provider
// lacks, a failed call or a provider that has gone gives the call's fallback,
// and nothing reaches the user. Texts travel in UTF-8 and are the code page's
// here.
//
// The provider may call back, during a call, on two kinds of sink: the
// provider sink (the application, the file dialog in progress) and a
// document sink per document handed over. A document sink whose document is
// destroyed answers as one without a document.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ole/automation.h"
#include "platform/ui/window.h"

class ZorvenDocument;

// Messages the client sends or posts to the main window.
enum : unsigned {
    WM_Z5_PROVIDER_OPEN = 1549, // sent before the provider chooses names (wParam 4, lParam 0)
    WM_Z5_DIRECT_ACCESS = 1551, // posted by a document sink: wParam access mode, lParam the document
};

// Access modes of a file (GetAccessMode): any other value is full access.
enum : int16_t { kAccessReadOnly = 1, kAccessNone = 3 };

// Strings of the client.
enum : unsigned {
    IDS_STAMP_CELL_FIRST = 300, // 300..328: the stamp cell descriptions
    IDS_ACCESS_DENIED = 20679,  // "Доступ к файлу\n%s\nзапрещен ..."
    IDS_ACCESS_READONLY = 20680,
};

// An outgoing automation connection.
class ZgAutoProxy {
public:
    ZgAutoProxy() = default;
    virtual ~ZgAutoProxy();
    ZgAutoProxy(const ZgAutoProxy&) = delete;
    ZgAutoProxy& operator=(const ZgAutoProxy&) = delete;

    // Binds to a new object of the class the program identifier names; keeps
    // what it had when that fails.
    void Bind(const char* progId);
    void Unbind();
    bool IsBound() const { return dispatch_ != nullptr; }
    // The member's number; raises plat::TXOle when the object lacks it.
    plat::DISPID Lookup(const char* name);
    // Calls a member with its arguments in call order; raises plat::TXOle
    // with the formatted error when the call fails.
    plat::VARIANT Invoke(uint16_t kind, const std::vector<plat::VARIANT>& args, plat::DISPID id);

protected:
    plat::IDispatch* dispatch_ = nullptr;
    uint16_t locale_ = 1033;
};

// The provider sink: what the provider may ask about the application and the
// file dialog in progress.
class OSProviderSink {
public:
    std::string filter; // of the file dialog in progress (Save: its default extension)
    bool enPreview = false;

    static const plat::TAutoClass& Class();
    // The letters of the document kinds whose extensions occur in the filter.
    static std::string DocTypes(const std::string& filter);
};

// A document handed to the provider.
class DocumentSink {
public:
    explicit DocumentSink(ZorvenDocument* document);
    ~DocumentSink();
    ZorvenDocument* document; // null once the document is gone

    static const plat::TAutoClass& Class();
};

class OpenSaveProvider : public ZgAutoProxy {
public:
    // Bound to the program identifier (the configured one when null).
    explicit OpenSaveProvider(const char* progId = nullptr);
    ~OpenSaveProvider() override;

    OSProviderSink& Sink() { return *sink_; }
    const std::string& ProgId() const { return progId_; }

    // The provider's calls; each answers its fallback when it fails.
    void PutName(const std::string& name);
    std::string GetName();
    int16_t SaveName();
    int16_t SaveNameDoc(plat::IDispatch* documentSink);
    int16_t OpenName(bool flag);
    int16_t OpenNames(bool flag);
    bool SetAccess(const std::string& name, bool flag);
    std::string StartOpenDoc(const std::string& name, bool flag);
    bool SetSink(plat::IDispatch* sink);
    bool Shutdown();
    bool JustOpen(const std::string& name, plat::IDispatch* documentSink);
    bool JustSave(const std::string& name, plat::IDispatch* documentSink);
    bool JustClose(const std::string& name);
    bool IsRelationSupport();
    std::string GetProviderID();
    bool IsProviderID(const std::string& id);
    std::string SaveRelation(const std::string& mainFile, const std::string& externalFile);
    bool OpenRelation(const std::string& mainFile, const std::string& externalFile,
                      const std::string& relation);
    std::string Title(const std::string& name);
    bool IsProvided(const std::string& name);
    int16_t GetAccessMode(const std::string& name);
    bool IsEnableTuning();
    bool Tuning(int32_t owner);

private:
    plat::VARIANT Call(const char* name, uint16_t kind, const std::vector<plat::VARIANT>& args, bool& ok);
    int16_t CallShort(const char* name, const std::vector<plat::VARIANT>& args, int16_t fallback);
    bool CallBool(const char* name, const std::vector<plat::VARIANT>& args, bool fallback);
    std::string CallText(const char* name, const std::vector<plat::VARIANT>& args,
                         const std::string& fallback);
    // The same for a file name, which the wire carries as it is (UTF-8).
    std::string CallName(const char* name, const std::vector<plat::VARIANT>& args,
                         const std::string& fallback);

    OSProviderSink* sink_ = nullptr;
    plat::IDispatch* sinkDispatch_ = nullptr; // the reference held for this object's life
    std::string progId_;
};

// Whether a provider is configured and not released for good.
bool IsProviderEnabled();
// The provider in use (made by OpenSaveProvider_Create), or null.
OpenSaveProvider* CurrentOpenSaveProvider();

void OpenSaveProvider_Create();
void OpenSaveProvider_Release(bool forever);
int OpenSaveProvider_OpenFile(char* buffer, unsigned size, const char* initialName, bool flag);
int OpenSaveProvider_OpenFiles(char* buffer, unsigned size, const char* initialName, bool flag);
void OpenSaveProvider_SetParam(const char* filter, bool preview);
bool OpenSaveProvider_SetAccessToOpenedDocument(const char* fileName, bool flag);
void OpenSaveProvider_StartOpenDocument(const char* fileName, char* buffer, int size, bool flag);
bool OpenSaveProvider_JustClose(const char* fileName);
bool OpenSaveProvider_UndoSelectFileName(const char* fileName, bool);
void OpenSaveProvider_ConvertTitle(const char* fileName, char* buffer, int size);
bool OpenSaveProvider_IsProvided(const char* fileName);
int16_t OpenSaveProvider_GetAccessMode(const char* fileName);
bool OpenSaveProvider_IsEnableTuning(const char* progId);
bool OpenSaveProvider_Tuning(plat::HWND owner, const char* progId);
bool IsEnableAccesToFile(const char* fileName, bool forWriting);
bool OpenSaveProvider_CheckBeforeWrite(const char* fileName);
const char* GetStampLinkAttribute(int index);
bool IsDocumentEditing(const char* fileName);

// The calls that hand a document to the provider.
int OpenSaveProvider_SaveFile(char* buffer, unsigned size, const char* initialName, ZorvenDocument* document);
void OpenSaveProvider_JustOpen(const char* fileName, ZorvenDocument* document);
void OpenSaveProvider_JustSave(const char* fileName, ZorvenDocument* document);

// A document is being destroyed: its sinks answer as without a document.
void OpenSaveProvider_DocumentGone(ZorvenDocument* document);

// The marker a provider's class key carries.
inline constexpr const char* kProviderMarker = "ZorvenOpenSaveProvider";
