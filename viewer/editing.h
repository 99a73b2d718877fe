#pragma once
// Editing in the full CAD application: the viewer edits nothing itself. The
// hand-over (command 6000) starts the application or connects to it by its
// program identifier, passes the viewer's own automation object and the
// document's file name (or, for a document that lives only in an OLE
// container, its memory image), and keeps the number under which the
// application holds the document. The application reports back through the
// viewer object: SaveReport, CloseReport, QuitServer.
//
// The connection's incoming calls are served by the program's message loop
// (the connection is one of its input sources), also while the viewer waits
// for nothing of its own.
#include <cstdint>
#include <string>

#include "documents/open_save_provider.h"
#include "platform/ole/automation.h"

class MyZorvenView;

// The number under which the application holds the handed-over document; 0
// when it holds none.
extern int32_t heldDocumentNumber;

// The automation proxy of the full CAD application, one per view window.
class ZorvenAutomation : public ZgAutoProxy {
public:
    ZorvenAutomation();
    ~ZorvenAutomation() override;

    bool Connected() const { return IsBound(); }
    // Binds to the application by program identifier (starting it when it is
    // not running); raises plat::TXOle naming the failed call.
    void Connect(const char* progId);
    // Drops the connection without calling the application.
    void Drop();

    // The application's methods; failures raise plat::TXOle.
    bool AutoConnect(plat::IDispatch* viewer);
    void AutoDisconnect();
    int32_t OpenAutoDocument(const std::string& name, bool flag, plat::IDispatch* viewer);
    // Invoked directly: the answer as it comes.
    plat::VARIANT OpenAutoDocumentByBody(const std::string& image, const std::string& name, bool flag,
                                         plat::IDispatch* viewer);
    int32_t NewAutoDocument(int32_t kind, bool flag, plat::IDispatch* viewer);
    std::string GetAutoDocumentFileName(int32_t number);
    bool SaveAutoDocument(int32_t number);
    bool CloseAutoDocument(int32_t number);
    int32_t AttachZorvenLibrary(const std::string& name);
    void DetachZorvenLibrary(int32_t library);
    void RunZorvenLibraryCommand(int32_t library, int32_t command);
    void StopZorvenLibraryCommand();
    void Quit();

private:
    plat::VARIANT Call(const char* name, plat::DISPID& id, const std::vector<plat::VARIANT>& args);
    static void Incoming(int fd, void* self);
    int fd_ = -1; // the connection watched by the message loop
};

// The automation class "MyZorvenView" of the viewer object, and a new
// viewer object over a view (one reference, the caller's). The object
// outlives its view harmlessly: its reports then do nothing.
const plat::TAutoClass& ViewerAutoClass();
plat::IDispatch* MakeViewerObject(MyZorvenView* view);
