/*
 * Loads the 2D and 3D view libraries and forwards calls to functions they export. Each library
 * belongs to one global object, which loads it on construction and frees it on destruction. The
 * forwarding functions look their entry up by name on every call and return null or false when the
 * library or entry is absent, so callers must check.
 */
#include "viewer/modules.h"

#include "platform/kernel/library.h"
#include "storage/ios.h"
#include "system/opt_container.h"

std::unique_ptr<App2DVDefinition> app2DV;
std::unique_ptr<App3DVDefinition> app3DV;

AppViewModule::AppViewModule(const char* name) {
    // The module's file in the program's folder, and nowhere else.
    char path[260] = {};
    // If the file is not found the object still exists, but without a library.
    if (IOSFindFile(plat::SharedObjectName(name).c_str(), path, sizeof path, "1") != 0) return;
    handle_ = plat::LoadLibrary(path);
}

// Entry pointers and code from the library must not be used after this.
AppViewModule::~AppViewModule() {
    if (handle_) plat::FreeLibrary(handle_);
}

void* AppViewModule::Entry(const char* name) const {
    return handle_ ? plat::GetProcAddress(handle_, name) : nullptr;
}

void InitViewerModules() {
    app2DV = std::make_unique<App2DVDefinition>();
    app3DV = std::make_unique<App3DVDefinition>();
}

void FreeViewerModules() {
    app3DV.reset();
    app2DV.reset();
}

void ReadWaitingOptions() { ItOptionsObserver::ReadWaiting(); }

// Constructs the object only if there is none, so a failed load is not retried while that object
// lives. Waiting options are read only after a construction here, not after InitViewerModules.
bool LoadView2DModule() {
    if (!app2DV) {
        app2DV = std::make_unique<App2DVDefinition>();
        ReadWaitingOptions();
    }
    return app2DV->Handle() != nullptr;
}

bool LoadView3DModule() {
    if (!app3DV) {
        app3DV = std::make_unique<App3DVDefinition>();
        ReadWaitingOptions();
    }
    return app3DV->Handle() != nullptr;
}

void LoadViewerModules() {
    LoadView2DModule();
    LoadView3DModule();
}

namespace {
// The cast is unchecked: Fn must match the exported function's real signature.
template <class Fn>
Fn EntryOf(const AppViewModule* module, const char* name) {
    return module ? reinterpret_cast<Fn>(module->Entry(name)) : nullptr;
}
} // namespace

namespace {
CreateView2DFn view2DOverride = nullptr;
CreateView3DFn view3DOverride = nullptr;
} // namespace

// An override is used even when no library is loaded; passing null restores the library's entry.
void OverrideViewEntries(CreateView2DFn view2D, CreateView3DFn view3D) {
    view2DOverride = view2D;
    view3DOverride = view3D;
}

View2DObject* CreateView2D() {
    if (view2DOverride) return view2DOverride();
    auto fn = EntryOf<CreateView2DFn>(app2DV.get(), "CREATEVIEW2D");
    return fn ? fn() : nullptr;
}

ZorvenDocReader* CreateGrQuietReader(Catalog* catalog, ViewProblemList** problems) {
    auto fn = EntryOf<CreateGrQuietReaderFn>(app2DV.get(), "CREATEGRQUIETREADER");
    return fn ? fn(catalog, problems) : nullptr;
}

ZorvenDocReader* CreateTextReader(Catalog* catalog) {
    auto fn = EntryOf<CreateDocReaderFn>(app2DV.get(), "CREATETEXTREADER");
    return fn ? fn(catalog) : nullptr;
}

ZorvenDocReader* CreateSpcReader(Catalog* catalog) {
    auto fn = EntryOf<CreateDocReaderFn>(app2DV.get(), "CREATESPCREADER");
    return fn ? fn(catalog) : nullptr;
}

View3DObject* CreateView3D() {
    if (view3DOverride) return view3DOverride();
    auto fn = EntryOf<CreateView3DFn>(app3DV.get(), "CREATEVIEW3D");
    return fn ? fn() : nullptr;
}

ZorvenDocReader* CreateReader3D(Catalog* catalog, bool memoryImage) {
    auto fn = EntryOf<CreateReader3DFn>(app3DV.get(), "CREATEREADER3D");
    return fn ? fn(catalog, memoryImage) : nullptr;
}

// False can mean a missing entry as well as the entry's own answer.
bool DisableTextAsRectangle(bool disable) {
    auto fn = EntryOf<DisableTextAsRectangleFn>(app2DV.get(), "DISABLETEXTASRECTANGLE");
    return fn ? fn(disable) : false;
}

// True means only that the entry was found and called.
bool PaintToPreview(ZorvenDocument* document, const plat::RECT& rect, plat::HWND__* window) {
    auto fn = EntryOf<PaintToPreviewFn>(app2DV.get(), "PAINTTOPREVIEW");
    if (!fn) return false;
    fn(document, &rect, window, false);
    return true;
}
