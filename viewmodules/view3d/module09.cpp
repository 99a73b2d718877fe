// The 3D view module: parts and assemblies. Their stored form is not known
// to this system, so the reader reads nothing and the view shows nothing;
// opening a part or an assembly fails as any unreadable document does.
#include "documents/doc_reader.h"
#include "viewer/toolkit/view_modules.h"

#define Z5_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Reader3D : public ZorvenDocReader {
public:
    explicit Reader3D(Catalog& catalog) : ZorvenDocReader(false, catalog, sdtNone, false) {}
    bool JustRead(SysDocumentType) override { return false; }
};

class View3D : public View3DObject {
public:
    void Destroy() override { delete this; }
    void Create(void*, ZorvenDocument* document) override { document_ = document; }
    void SetDocument(ZorvenDocument* document) override { document_ = document; }
    bool WantsPictureRect() override { return false; }
    void SetViewRect(const plat::TRect&) override {}
    bool GetFitWindowRect(plat::TRect&) override { return false; }
    void KeyDown(unsigned) override {}
    long HandleMessage(unsigned message, uintptr_t, intptr_t lParam) override {
        if (message == 0x600) delete reinterpret_cast<ViewScaleRecord*>(lParam);
        return 0;
    }
    bool IsCommandEnabled(unsigned, bool& checked) override {
        checked = false;
        return false;
    }
    void Paint(GDC&, bool) override {}
    void SaveViewport(Catalog*) override {}
    void LoadViewport(Catalog*) override {}
    void SetContainerScale(double) override {}
    void StopProcess() override {}
    void* GetWindow() override { return nullptr; }
    int FitWindow() override { return 0; }
    void SetViewBox(double, double, double) override {}

private:
    ~View3D() override = default;
    ZorvenDocument* document_ = nullptr;
};

} // namespace

Z5_EXPORT View3DObject* CREATEVIEW3D() { return new View3D; }

Z5_EXPORT ZorvenDocReader* CREATEREADER3D(Catalog* catalog, bool) {
    return catalog ? new Reader3D(*catalog) : nullptr;
}
