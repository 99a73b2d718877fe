// A recording stand-in for both view modules, loaded by the program under the
// modules' file names: every call on its entries and view objects is written,
// one line each, to the file named by Z5_STUB_LOG. Its readers make a document
// of the catalog's root type with Z5_STUB_PAGES pages (1 when unset). A name
// that the program calls in the wrong slot shows up in the log.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/doc_reader.h"
#include "documents/document.h"
#include "viewer/toolkit/view_modules.h"

// C linkage keeps the names unmangled, so the program can look them up as they are written. The
// visibility exports them even when the module is built with hidden symbols.
#define Z5_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
    const char* path = std::getenv("Z5_STUB_LOG");
    if (!path) return;
    // The file is opened for appending and closed again for each line. A line is thus handed over
    // before the call goes on, and two loaded copies of the module can add to one log. If the file
    // does not open, the line is dropped.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Flags pass through here as well and come out as 0 or 1.
std::string S(long v) { return std::to_string(v); }
std::string R(const plat::TRect& r) {
    return S(r.left) + "," + S(r.top) + "," + S(r.right) + "," + S(r.bottom);
}

class StubDocument : public ZorvenDocument {
public:
    explicit StubDocument(SysDocumentType type) : type_(type) {
        const char* pages = std::getenv("Z5_STUB_PAGES");
        // The count is fixed when the document is made. A text that is not a number gives 0 pages,
        // as atoi returns 0 for it.
        pages_ = pages ? std::atoi(pages) : 1;
    }
    SysDocumentType GetDocumentType() const override { return type_; }
    int CountPageInDocument() override { return pages_; }

private:
    SysDocumentType type_;
    int pages_;
};

class StubReader : public ZorvenDocReader {
public:
    // The reader starts with sdtNone; the document's type comes only with the root passed to
    // JustRead.
    explicit StubReader(Catalog& catalog) : ZorvenDocReader(false, catalog, sdtNone, false) {}
    bool JustRead(SysDocumentType root) override {
        // Nothing is read from the catalog: a new document of the asked type is left in the base
        // class's field, and the read always succeeds.
        document = new StubDocument(root);
        return true;
    }
};

// Queries such as HasDocument, GetPictureRect and GetScale answer without a line in the log, so a
// test must not wait for one.
class Stub2D : public View2DObject {
public:
    void Destroy() override {
        Log("Destroy");
        // The object frees itself, so the caller's pointer is dead after this call and the line
        // has to be logged before it.
        delete this;
    }
    void Init() override { Log("Init"); }
    void ApplyOptions() override { Log("ApplyOptions"); }
    bool UpdateLayout() override {
        Log("UpdateLayout");
        return false;
    }
    bool HasDocument() override { return document_ != nullptr; }
    void SetDocument(ZorvenDocument* d, int page, bool keep) override {
        Log("SetDocument " + std::string(d ? "document" : "none") + " " + S(page) + " " + S(keep));
        // Only the pointer is kept and the document is not freed here. It must outlive its use
        // through GetDocument; null clears it, and HasDocument then says false.
        document_ = d;
    }
    bool SetWindowRect(const plat::TRect& r) override {
        Log("SetWindowRect " + R(r));
        return false;
    }
    // Points into the object itself, so it is valid only until Destroy.
    const plat::TRect* GetPictureRect() override { return &picture_; }
    bool GetFitWindowRect(plat::TRect&) override {
        Log("GetFitWindowRect");
        return false;
    }
    void Resized(const plat::TSize& size) override { Log("Resized " + S(size.cx) + "," + S(size.cy)); }
    ZorvenDocument* GetDocument(int) override { return document_; }
    void GetExtent(ZorvenDocument*, double box[4]) override {
        Log("GetExtent");
        // A fixed square from 0,0 to 10,10, the same as the visible box, so a caller that divides
        // by its width or height does not meet a zero.
        box[0] = box[1] = 0, box[2] = box[3] = 10;
    }
    void GetVisibleBox(double box[4]) override {
        Log("GetVisibleBox");
        box[0] = box[1] = 0, box[2] = box[3] = 10;
    }
    bool Scrolled(double dx, double dy) override {
        // The conversion cuts off the fraction towards zero: 2.7 is logged as 2 and -2.7 as -2.
        Log("Scrolled " + S(long(dx)) + " " + S(long(dy)));
        return false;
    }
    bool GetOptionValues(int& value, bool& flag) override {
        Log("GetOptionValues");
        value = 0, flag = false;
        return false;
    }
    bool CursorToModel(const plat::TPoint&, double& x, double& y) override {
        // Both results are set although the answer is false, so the caller never reads
        // uninitialized values.
        x = y = 0;
        return false;
    }
    void ZoomBy(const double* factor, const plat::TPoint*, int) override {
        // Logged in whole percent: a factor of 1.25 gives "ZoomBy 125". The factor is read through
        // the pointer, so it must not be null.
        Log("ZoomBy " + S(long(*factor * 100)));
    }
    void SetScale(const ViewScaleRecord& r, const plat::TPoint&, int) override {
        // Only the whole part of the scale is logged, so 0.5 appears as 0.
        Log("SetScale " + S(long(r.scale)));
    }
    int Rotate(int direction) override {
        Log("Rotate " + S(direction));
        return 0;
    }
    void SetPage(int page) override { Log("SetPage " + S(page)); }
    int Print() override {
        Log("Print");
        return 1;
    }
    void Paint(GDC&, const plat::TRect&) override { Log("Paint"); }
    void Reserved1(int, int) override { Log("Reserved1"); }
    void SetViewState(double, double, double, double, double) override { Log("SetViewState"); }
    void GetViewState(double*, double*, double*, double*, double*) override { Log("GetViewState"); }
    long double GetScale() override { return 1; }
    void GetPictureRectInto(plat::TRect& r) override { r = picture_; }
    void GetPageRect(plat::TRect& r, int) override { r = picture_; }
    int GetPageNumberBase() override { return 1; }
    int Reserved2() override {
        Log("Reserved2");
        return 0;
    }

private:
    ZorvenDocument* document_ = nullptr;
    // One fixed rectangle answers GetPictureRect, GetPictureRectInto and GetPageRect alike,
    // whatever the page.
    plat::TRect picture_{0, 0, 100, 100};
};

// Calls that the flat view has too, such as Destroy, SetDocument and Paint, are logged here with
// the suffix 3D, so one log can hold both views and still tell them apart.
class Stub3D : public View3DObject {
public:
    void Destroy() override {
        Log("Destroy3D");
        delete this;
    }
    void Create(void*, ZorvenDocument*) override { Log("Create3D"); }
    void SetDocument(ZorvenDocument*) override { Log("SetDocument3D"); }
    bool WantsPictureRect() override {
        Log("WantsPictureRect");
        return false;
    }
    void SetViewRect(const plat::TRect& r) override { Log("SetViewRect " + R(r)); }
    bool GetFitWindowRect(plat::TRect&) override {
        Log("GetFitWindowRect3D");
        return false;
    }
    void KeyDown(unsigned key) override { Log("KeyDown3D " + S(key)); }
    long HandleMessage(unsigned message, uintptr_t w, intptr_t l) override {
        Log("HandleMessage " + S(message) + " " + S(long(w)));
        // With this message the last argument is a ViewScaleRecord on the heap that passes to the
        // receiver, so it is freed here. For other messages the argument is left alone.
        if (message == 0x600) delete reinterpret_cast<ViewScaleRecord*>(l);
        return message == 0x111 && w == 6002 ? 1 : 0; // printed
    }
    bool IsCommandEnabled(unsigned, bool& checked) override {
        // Every command counts as enabled and unchecked, so no command is held back on this view's
        // account.
        checked = false;
        return true;
    }
    void Paint(GDC&, bool) override { Log("Paint3D"); }
    void SaveViewport(Catalog*) override { Log("SaveViewport"); }
    void LoadViewport(Catalog*) override { Log("LoadViewport"); }
    void SetContainerScale(double) override { Log("SetContainerScale"); }
    void StopProcess() override { Log("StopProcess"); }
    void* GetWindow() override { return nullptr; }
    int FitWindow() override {
        Log("FitWindow");
        return 0;
    }
    void SetViewBox(double, double, double) override { Log("SetViewBox"); }
};

} // namespace

Z5_EXPORT View2DObject* CREATEVIEW2D() {
    Log("CREATEVIEW2D");
    // The caller owns the object and ends it through Destroy, which keeps allocation and release
    // inside the same module.
    return new Stub2D;
}

Z5_EXPORT ZorvenDocReader* CREATEGRQUIETREADER(Catalog* catalog, ViewProblemList** problems) {
    Log("CREATEGRQUIETREADER");
    // The caller may pass null when it wants no problem list; otherwise its pointer is cleared,
    // which reports no problems.
    if (problems) *problems = nullptr;
    // The reader holds on to a reference in its constructor's terms, so a null catalog has to be
    // turned away before it is dereferenced.
    return catalog ? new StubReader(*catalog) : nullptr;
}

Z5_EXPORT bool DISABLETEXTASRECTANGLE(bool disable) {
    Log("DISABLETEXTASRECTANGLE " + S(disable));
    return false;
}

Z5_EXPORT View3DObject* CREATEVIEW3D() {
    Log("CREATEVIEW3D");
    return new Stub3D;
}

Z5_EXPORT ZorvenDocReader* CREATEREADER3D(Catalog* catalog, bool memoryImage) {
    Log("CREATEREADER3D " + S(memoryImage));
    // The flag is only logged. The reader is the same as that of CREATEGRQUIETREADER, so both
    // modules give the same kind of document.
    return catalog ? new StubReader(*catalog) : nullptr;
}
