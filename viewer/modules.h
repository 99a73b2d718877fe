#pragma once
// The two view modules: "Z5VIEW05.DLL" (drawings, fragments, texts,
// specifications) and "Z5VIEW09.DLL" (parts, assemblies), loaded from the
// program's folder only. A missing module leaves its features unavailable
// without a message. Entry points are looked up by name at every call
// (viewer/toolkit/view_modules.h).
#include <memory>

#include "platform/resources/resources.h"
#include "viewer/toolkit/view_modules.h"

// A loaded module; the handle is null when the module is absent. Destroying
// the holder frees the module.
class AppViewModule {
public:
    explicit AppViewModule(const char* name);
    ~AppViewModule();
    AppViewModule(const AppViewModule&) = delete;
    AppViewModule& operator=(const AppViewModule&) = delete;

    plat::HINSTANCE Handle() const { return handle_; }
    // The entry point, or null (no module, no entry).
    void* Entry(const char* name) const;

private:
    plat::HINSTANCE handle_ = nullptr;
};

class App2DVDefinition : public AppViewModule {
public:
    App2DVDefinition() : AppViewModule("Z5VIEW05.DLL") {}
};
class App3DVDefinition : public AppViewModule {
public:
    App3DVDefinition() : AppViewModule("Z5VIEW09.DLL") {}
};

extern std::unique_ptr<App2DVDefinition> app2DV;
extern std::unique_ptr<App3DVDefinition> app3DV;

// Start-up and exit routines.
void InitViewerModules();
void FreeViewerModules();
// Load the module when there is no holder yet; true when it is loaded.
bool LoadView2DModule();
bool LoadView3DModule();
void LoadViewerModules();
// The project's options, then the configuration's, when they wait to be read
// (a module loaded late brings option containers of its own).
void ReadWaitingOptions();

// The entry points; null or nothing without the module or entry.
View2DObject* CreateView2D();
ZorvenDocReader* CreateGrQuietReader(Catalog* catalog, ViewProblemList** problems);
ZorvenDocReader* CreateTextReader(Catalog* catalog);
ZorvenDocReader* CreateSpcReader(Catalog* catalog);
View3DObject* CreateView3D();
ZorvenDocReader* CreateReader3D(Catalog* catalog, bool memoryImage);
bool DisableTextAsRectangle(bool disable);
// Paints the document into the rectangle of the preview window; false when
// the module has no such entry.
bool PaintToPreview(ZorvenDocument* document, const plat::RECT& rect, plat::HWND__* window);
// Entries that stand in for the modules' view objects (null: the modules').
void OverrideViewEntries(CreateView2DFn view2D, CreateView3DFn view3D);
