#pragma once
// What the program and its two view modules share: the view objects the
// modules make, the problem records of the graphic reader and the entry
// points, which the program looks up by their upper-case names at every call.
//
//   module "Z5VIEW05.DLL" (drawings, fragments, texts, specifications)
//     CREATEVIEW2D            () -> View2DObject*
//     CREATEGRQUIETREADER     (Catalog*, ViewProblemList**) -> ZorvenDocReader*
//     CREATETEXTREADER        (Catalog*) -> ZorvenDocReader* of text documents
//     CREATESPCREADER         (Catalog*) -> ZorvenDocReader* of specifications
//     DISABLETEXTASRECTANGLE  (bool) -> bool
//     PAINTTOPREVIEW          (ZorvenDocument*, const RECT*, HWND, bool) -> void:
//                             paints the document into the rectangle of the
//                             window (the Open dialog's preview) at once; the
//                             caller keeps the document and frees it after
//                             the call
//   module "Z5VIEW09.DLL" (parts, assemblies)
//     CREATEVIEW3D            () -> View3DObject*
//     CREATEREADER3D          (Catalog*, bool memoryImage) -> ZorvenDocReader*
//
// A missing module or entry point gives null, or does nothing.
#include <cstdint>
#include <string>

#include "platform/gdi/tgdi.h"
#include "storage/containers/parray.h"

namespace plat {
struct HWND__;
}
class Catalog;
class GDC;
class ZorvenDocReader;
class ZorvenDocument;

// The record of message 0x600: a scale (or a factor when relative), the
// centre in client pixels, who made it, whether it is relative. The receiver
// frees it.
struct ViewScaleRecord {
    double scale = 1.0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t who = 0;
    uint8_t relative = 0;
};

// One problem met while a drawing was read: a library or file that could not
// be opened.
struct ViewProblem {
    enum Kind : int {
        LineStyles = 1,
        TextStyles = 2,
        HatchStyles = 3,
        SheetFormatStyles = 5,
        ExternalInsert = 6,
        // Not a missing file: the read failed, and fileName names the entry of
        // the catalog where ("117/1/10").
        DamagedEntry = 100,
    };
    int kind = 0; // any other value: another file
    std::string fileName;
};
// The reader keeps the list; the caller reads it before deleting the reader.
using ViewProblemList = PArray<ViewProblem>;

class View2DObject {
public:
    // The operations in the order the program relies on.
    virtual void Destroy() = 0;
    virtual void Init() = 0;
    virtual void ApplyOptions() = 0;
    virtual bool UpdateLayout() = 0;
    virtual bool HasDocument() = 0;
    // Shows the document (kept by the caller), page -1 for the first; with
    // keepView the scale and place stay.
    virtual void SetDocument(ZorvenDocument* document, int page, bool keepView) = 0;
    virtual bool SetWindowRect(const plat::TRect& client) = 0;
    virtual const plat::TRect* GetPictureRect() = 0;
    virtual bool GetFitWindowRect(plat::TRect& rect) = 0;
    virtual void Resized(const plat::TSize& size) = 0;
    virtual ZorvenDocument* GetDocument(int) = 0;
    virtual void GetExtent(ZorvenDocument* document, double box[4]) = 0;
    virtual void GetVisibleBox(double box[4]) = 0;
    virtual bool Scrolled(double dx, double dy) = 0;
    virtual bool GetOptionValues(int& value, bool& flag) = 0;
    virtual bool CursorToModel(const plat::TPoint& point, double& x, double& y) = 0;
    virtual void ZoomBy(const double* factor, const plat::TPoint* centre, int) = 0;
    virtual void SetScale(const ViewScaleRecord& record, const plat::TPoint& centre, int) = 0;
    virtual int Rotate(int direction) = 0;
    virtual void SetPage(int page) = 0;
    virtual int Print() = 0;
    virtual void Paint(GDC& dc, const plat::TRect& rect) = 0;
    virtual void Reserved1(int, int) = 0;
    virtual void SetViewState(double a, double b, double c, double d, double e) = 0;
    virtual void GetViewState(double* a, double* b, double* c, double* d, double* e) = 0;
    virtual long double GetScale() = 0;
    virtual void GetPictureRectInto(plat::TRect& rect) = 0;
    virtual void GetPageRect(plat::TRect& rect, int page) = 0;
    virtual int GetPageNumberBase() = 0;
    virtual int Reserved2() = 0;

protected:
    // Deleted through Destroy only.
    virtual ~View2DObject() = default;
};

class View3DObject {
public:
    virtual void Destroy() = 0;
    virtual void Create(void* parentWindow, ZorvenDocument* document) = 0;
    virtual void SetDocument(ZorvenDocument* document) = 0;
    virtual bool WantsPictureRect() = 0;
    virtual void SetViewRect(const plat::TRect& rect) = 0;
    virtual bool GetFitWindowRect(plat::TRect& rect) = 0;
    virtual void KeyDown(unsigned key) = 0;
    virtual long HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool IsCommandEnabled(unsigned command, bool& checked) = 0;
    virtual void Paint(GDC& dc, bool inFrame) = 0;
    virtual void SaveViewport(Catalog* catalog) = 0;
    virtual void LoadViewport(Catalog* catalog) = 0;
    virtual void SetContainerScale(double scale) = 0;
    virtual void StopProcess() = 0;
    virtual void* GetWindow() = 0;
    virtual int FitWindow() = 0;
    virtual void SetViewBox(double a, double b, double c) = 0;

protected:
    virtual ~View3DObject() = default;
};

// The entry points' types.
extern "C" {
using CreateView2DFn = View2DObject* (*)();
using CreateGrQuietReaderFn = ZorvenDocReader* (*)(Catalog*, ViewProblemList**);
using CreateDocReaderFn = ZorvenDocReader* (*)(Catalog*);
using DisableTextAsRectangleFn = bool (*)(bool);
using PaintToPreviewFn = void (*)(ZorvenDocument*, const plat::RECT*, plat::HWND__*, bool);
using CreateView3DFn = View3DObject* (*)();
using CreateReader3DFn = ZorvenDocReader* (*)(Catalog*, bool);
}
