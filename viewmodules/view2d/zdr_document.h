#pragma once
// Drawing sheets and fragments (document types 1 and 2) as the 2D view
// module holds them: pages, each with its views, every view an object list
// with its layers, and the size of the sheet.
//
// Catalog layout (viewmodules/README.md gives it in full). In the root:
//   "_ZD_I"        the document information (the document base)
//   115 / 122      the extent: x1, y1, x2, y2 (doubles) of every object on
//                  every page, in sheet millimetres, then nothing else
//   116 / 1        the sheet: u32 layout version (1), width and height in
//                  millimetres (doubles), u32 page count
//   116 / 2        the libraries the drawing names: u32 count, then for each
//                  i32 kind (ViewProblem kinds) and the file name (text)
//   117 / p        page p (1, 2, ...): entry 1 the page name (text) and the
//                  u32 view count; entry 2 (optional) the views' numbers and
//                  names: u32 view count, then for each view a u8 number and
//                  the name (text); entry 10 + v the view v as one object
//                  record of class "ZdrView"
#include <memory>
#include <string>
#include <vector>

#include "documents/document.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/layers.h"

// One view of a page: its placement, scale and objects (MdAbstractView) and
// its layers. Stream form: the view's, then the layers.
class ZdrView : public MdAbstractView {
public:
    ZdrView();
    explicit ZdrView(TapeInit init);

    MdLayersContainer& Layers() { return layers_; }
    const MdLayersContainer& Layers() const { return layers_; }

    static void Read(reader& in, ZdrView* view);
    static void Write(writer& out, const ZdrView* view);

    // The view's number on its sheet (0 the sheet's own view) and its name;
    // both are kept in the page's entry 2, not in the view's record.
    uint8_t number = 0;
    std::string name;

private:
    MdLayersContainer layers_;
};

struct ZdrPage {
    std::string name;
    std::vector<std::unique_ptr<ZdrView>> views;
};

struct ZdrLibrary {
    int kind = 0;
    std::string fileName;
};

class ZdrDocument : public ZorvenDocument {
public:
    // Limits that a stored drawing must keep; more is a damaged file.
    static constexpr uint32_t kMaxPages = 4096;
    static constexpr uint32_t kMaxViews = 4096;
    static constexpr uint32_t kMaxLibraries = 4096;
    static constexpr uint32_t kLayoutVersion = 1;
    static constexpr uint16_t kSheetDir = 116;
    static constexpr uint16_t kPagesDir = 117;

    // A sheet (type 1) or fragment (type 2) of the given size in millimetres.
    explicit ZdrDocument(SysDocumentType type, double width = 420, double height = 297);

    SysDocumentType GetDocumentType() const override { return type_; }
    int CountPageInDocument() override { return int(pages_.size()); }
    int GetNumStartPage() override { return 0; }
    void GabRect(int page, double& x1, double& y1, double& x2, double& y2, void*) override;
    bool Write(Catalog& catalog, bool flag) override;
    bool Read(Catalog& catalog) override;
    // The files of the base, and the style and layout libraries the drawing names.
    void GetExternalFilesNames(ZorDocExternalFiles& files) override;
    // After a read that failed, the entry it failed at, named by the path of
    // numbers above ("116/1", "117/2/10"; "_ZD_I" for the document
    // information); empty after one that did not.
    const std::string& DamagedEntry() const { return damagedEntry_; }

    double Width() const { return width_; }
    double Height() const { return height_; }
    // A new size in millimetres; sizes that are not above 0 are refused.
    bool SetSize(double width, double height);
    std::vector<ZdrPage>& Pages() { return pages_; }
    const std::vector<ZdrPage>& Pages() const { return pages_; }
    std::vector<ZdrLibrary>& Libraries() { return libraries_; }

    // A new page with one view at the sheet's origin, scale 1, layer 0
    // visible; its view.
    ZdrView& AddPage(const std::string& name);
    // The extent of every object of every page in sheet millimetres (empty
    // rectangle when there is none).
    MbRect Extent() const;

    // Writes the document as the named file; false when it could not be
    // written (the old file stays as it was).
    bool WriteFile(const char* path);

private:
    SysDocumentType type_;
    double width_;
    double height_;
    std::vector<ZdrPage> pages_;
    std::vector<ZdrLibrary> libraries_;
    std::string damagedEntry_;
};
