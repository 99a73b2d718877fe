/*
 * Supplies view objects that draw nothing and answer from plain public fields, which a test may
 * set beforehand or read afterwards. MakeStubFrame installs the two factory functions and then
 * creates a frame, so that calls meant for real views land in these recorders. The override is not
 * tied to the frame's lifetime, so a test that made a frame calls ForgetStubFrame when it is done.
 * The document stub reports the type and page count it was given.
 */
#pragma once
// Quiet stand-ins for the view modules' objects and a document, and a frame
// whose view makes them: for tests of what the program does around a shown
// document (editing, embedding, storage).
#include <array>
#include <vector>

#include "documents/document.h"
#include "platform/ui/window.h"
#include "viewer/frame.h"
#include "viewer/modules.h"
#include "viewer/toolkit/view_modules.h"

namespace z5test {

class StubDocument : public ZorvenDocument {
public:
    StubDocument(SysDocumentType type, int pages) : type_(type), pages_(pages) {}
    SysDocumentType GetDocumentType() const override { return type_; }
    int CountPageInDocument() override { return pages_; }

private:
    SysDocumentType type_;
    int pages_;
};

class QuietView2D : public View2DObject {
public:
    // Frees the object itself, so it must come from new, as in MakeQuietView2D, and its recorded
    // fields have to be read before this call.
    void Destroy() override { delete this; }
    void Init() override {}
    void ApplyOptions() override {}
    bool UpdateLayout() override { return false; }
    bool HasDocument() override { return document != nullptr; }
    // Keeps the bare pointer without owning it: Destroy does not delete the document, and
    // HasDocument and GetDocument go by this field.
    void SetDocument(ZorvenDocument* d, int page, bool) override {
        document = d;
        shownPage = page;
    }
    bool SetWindowRect(const plat::TRect&) override { return false; }
    const plat::TRect* GetPictureRect() override { return &picture; }
    bool GetFitWindowRect(plat::TRect& r) override {
        r = picture;
        return true;
    }
    void Resized(const plat::TSize&) override {}
    ZorvenDocument* GetDocument(int) override { return document; }
    void GetExtent(ZorvenDocument*, double box[4]) override {
        for (int i = 0; i < 4; ++i) box[i] = extent[i];
    }
    // The visible box is a fixed 100 by 100 square and does not follow extent, which starts as 100
    // by 50.
    void GetVisibleBox(double box[4]) override { box[0] = box[1] = 0, box[2] = box[3] = 100; }
    bool Scrolled(double, double) override { return false; }
    bool GetOptionValues(int&, bool&) override { return false; }
    bool CursorToModel(const plat::TPoint&, double&, double&) override { return false; }
    // A null factor is logged as 0, so zooms gains one entry for each call.
    void ZoomBy(const double* factor, const plat::TPoint*, int) override { zooms.push_back(factor ? *factor : 0); }
    void SetScale(const ViewScaleRecord&, const plat::TPoint&, int) override {}
    int Rotate(int) override { return 0; }
    void SetPage(int page) override { shownPage = page; }
    int Print() override { return 0; }
    void Paint(GDC&, const plat::TRect&) override {
        ++paints;
        // Comparing this with zooms.size() shows whether a zoom came after the last paint: with
        // two zooms, a paint and a third zoom it stays 2 while the size is 3.
        zoomsAtPaint = zooms.size();
    }
    void Reserved1(int, int) override {}
    // The five numbers come back from GetViewState in the same order; a view whose state was never
    // set gives 0, 0, 1, 0, 1.
    void SetViewState(double a, double b, double c, double d, double e) override { state = {a, b, c, d, e}; }
    void GetViewState(double* a, double* b, double* c, double* d, double* e) override {
        *a = state[0], *b = state[1], *c = state[2], *d = state[3], *e = state[4];
    }
    long double GetScale() override { return 1; }
    void GetPictureRectInto(plat::TRect& r) override { r = picture; }
    void GetPageRect(plat::TRect& r, int) override { r = picture; }
    int GetPageNumberBase() override { return 1; }
    int Reserved2() override { return 0; }

    ZorvenDocument* document = nullptr;
    int shownPage = -1;
    int paints = 0;
    std::vector<double> zooms; // the factors of ZoomBy, in order
    size_t zoomsAtPaint = 0;   // how many came before the last paint
    plat::TRect picture{0, 0, 300, 200};
    std::array<double, 4> extent{0, 0, 100, 50};
    std::array<double, 5> state{0, 0, 1, 0, 1};
};

class QuietView3D : public View3DObject {
public:
    void Destroy() override { delete this; }
    void Create(void*, ZorvenDocument*) override {}
    void SetDocument(ZorvenDocument*) override {}
    bool WantsPictureRect() override { return false; }
    void SetViewRect(const plat::TRect&) override {}
    bool GetFitWindowRect(plat::TRect&) override { return false; }
    void KeyDown(unsigned) override {}
    long HandleMessage(unsigned, uintptr_t, intptr_t) override { return 0; }
    // Reports every command as enabled, and writes checked so that the caller does not read a
    // stale value.
    bool IsCommandEnabled(unsigned, bool& checked) override {
        checked = false;
        return true;
    }
    void Paint(GDC&, bool inFrame) override { paints.push_back(inFrame); }
    void SaveViewport(Catalog*) override { ++viewportsSaved; }
    void LoadViewport(Catalog*) override { ++viewportsLoaded; }
    void SetContainerScale(double scale) override { containerScale = scale; }
    void StopProcess() override {}
    void* GetWindow() override { return nullptr; }
    int FitWindow() override { return 0; }
    void SetViewBox(double a, double b, double c) override { box = {a, b, c}; }

    int viewportsSaved = 0, viewportsLoaded = 0;
    std::vector<bool> paints; // the in-frame flag of each paint
    double containerScale = 0;
    std::array<double, 3> box{0, 0, 0};
};

inline View2DObject* MakeQuietView2D() { return new QuietView2D; }
inline View3DObject* MakeQuietView3D() { return new QuietView3D; }

// A shown frame whose view makes the quiet objects.
inline MyFrame* MakeStubFrame() {
    // The factories go in before the frame is made, so that its view finds them whenever it asks
    // for its objects.
    OverrideViewEntries(MakeQuietView2D, MakeQuietView3D);
    auto* frame = new MyFrame(false);
    frame->Attr.Style |= plat::WS_VISIBLE;
    frame->Create();
    return frame;
}
inline void ForgetStubFrame() { OverrideViewEntries(nullptr, nullptr); }

} // namespace z5test
