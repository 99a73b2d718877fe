#pragma once
// Specifications (".zsp", document type 5) as the 2D view module holds them:
// the document object is the element source that the specification view
// lays out and paints. What a specification file of ours stores (the
// catalog's root, numbered 5; viewmodules/README.md gives it in full):
//   "_ZD_I"  directory  the document information (the document base), when
//                       present
//   150  file  the title-block texts (the element source's own entry)
//   160  file  format: u32 version 2 (1: columns of a four-column form,
//              read as the standard form's columns 2 to 5), library name, f64 form, f64 next form,
//              u8 custom, i32 format, i32 multiplicity, u8 landscape,
//              f32 width, f32 height, i32 first page number, i32 page
//              count, u8 upward
//   161  file  elements: u32 count (at most 1000000), per element u8 flags
//              (1 new page, 2 object element), i32 block, u32 cell count
//              (at most 64), per cell i32 column, i32 merge left, i32 merge
//              right, suffix text, compact text
//   162  file  titles: u32 count (at most 4096), per title i32 header
//              element, i32 column, compact text
// Nothing else is stored, so the source answers the rest as a plain
// specification does: no common or per-style fonts, no skipped ranges or
// headers of its own at page starts, no change list, not placed on a drawing
// sheet, every one-line cell text on its element's first line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/doc_reader.h"
#include "documents/document.h"
#include "text/documents/spc_elm_container.h"
#include "text/engine/te_compact.h"

class Catalog;
class SpcViewObject;

struct ZspCell {
    int column = 0;
    std::string suffix;
    std::unique_ptr<TeBaseElmText> text;
};

struct ZspElement {
    bool newPage = false;
    bool object = false;
    int block = -1;
    std::vector<ZspCell> cells;
};

struct ZspTitle {
    int header = -1;
    int column = 0;
    std::unique_ptr<TeBaseElmText> text;
};

class ZspDocument : public ZorvenDocument, public SpcAbstractElmContainer {
public:
    static constexpr uint16_t kRoot = 5;
    static constexpr uint16_t kFormatEntry = 160;
    static constexpr uint16_t kElementsEntry = 161;
    static constexpr uint16_t kTitlesEntry = 162;
    static constexpr uint32_t kMaxElements = 1000000;
    static constexpr uint32_t kMaxCells = 64;
    static constexpr uint32_t kMaxTitles = 4096;

    ZspDocument();
    ~ZspDocument() override;

    // ---- the document ----
    SysDocumentType GetDocumentType() const override { return sdtSpecification; }
    // The frames of the layout; 1 when it cannot be laid out.
    int CountPageInDocument() override;
    int GetNumStartPage() override { return startPage >= 1 ? startPage : 1; }
    // The base's information when the file holds it, then the entries of the
    // specification; false (with nothing kept) for a file that is not a
    // specification of ours.
    bool Read(Catalog& catalog) override;
    bool Write(Catalog& catalog, bool flag) override;
    // Reads the named file; false when it is not a specification of ours.
    bool ReadFile(const char* path);
    // Writes the named file; false when it could not be written (the old
    // file then stays as it was).
    bool WriteFile(const char* path);

    // ---- the element source ----
    int CountElm() override { return int(elements.size()); }
    void Reserved1() override {}
    bool IsTopAlignedColumn(int) override { return true; }
    void Reserved2() override {}
    void Reserved3() override {}
    TeBaseElmText* GetCellText(int element, int column, int block, bool flag, int* style,
                               std::string* suffix) override;
    TeBaseElmText* GetTitleText(int header, int column) override;
    int GetMulPerform(int value) override { return value; }
    int GetPageStart(int, int* header, int* from, int* to) override;
    bool IsNewPageElm(int element, int) override;
    bool IsObjectElm(int element) override;
    bool IsBottomUp() override { return upward; }
    double GetFormNumber() override { return LaidOutForm(form); }
    std::string GetFormLibrary() override { return library; }
    double GetNextFormNumber() override { return LaidOutForm(nextForm); }
    std::string GetNextFormLibrary() override { return library; }
    bool IsCustomFormat() override { return custom; }
    int GetFormat() override { return format; }
    int GetMultiplicity() override { return multiplicity; }
    bool GetOrientation() override { return landscape; }
    float GetWidth() override { return width; }
    float GetHeight() override { return height; }
    TeTsMod* GetStyleFont(int, bool) override { return nullptr; }
    TeTsMod* GetFont() override { return nullptr; }
    int GetElmBlock(int element) override;
    void Reserved4() override {}
    bool GetTitleCell(int column, int* index) override;
    void Reserved5() override {}
    // The document's file name, which the title block's file name cells show.
    std::string& GetFileName(bool) override;
    int GetPageCount() override { return pageCount; }
    int GetStartPage() override { return startPage; }

    std::string library;
    double form = 2.0;
    double nextForm = 2.0;
    bool custom = false;
    int format = 4;
    int multiplicity = 1;
    bool landscape = false;
    float width = 0.0f;
    float height = 0.0f;
    int startPage = 1;
    int pageCount = 0;
    bool upward = false;
    std::vector<ZspElement> elements;
    std::vector<ZspTitle> titles;

    // The library's standard specification form: its specification sheet.
    static constexpr double kStandardForm = 2.0;

    // The specification view laid out on this document, made at the first
    // call: on the document's own forms, or, when they are no specification
    // forms of its library, on the library's standard one (with a warning on
    // standard error that names the forms the library lacks); null when the
    // library holds no specification form at all. The document keeps it
    // until it goes.
    SpcViewObject* Layout();
    // Why the document cannot be laid out (UTF-8, for the user).
    std::string LayoutFault() const;
    // The last read failed on a page format that is none of A0 to A5.
    bool UnknownFormat() const { return unknownFormat_; }

private:
    bool ReadEntries(Catalog& catalog);
    std::unique_ptr<SpcViewObject> MakeLayout();
    // The form that a page of the given own form is laid out on.
    double LaidOutForm(double own) const { return trying_ ? *trying_ : onStandardForm_ ? kStandardForm : own; }
    // The document's own forms (each once) that lay out no page of it on
    // their own; both when each does and they do not together.
    std::vector<double> UnusableForms();
    std::unique_ptr<SpcViewObject> layout_;
    bool laidOut_ = false;
    bool onStandardForm_ = false; // laid out on the standard form in place of its own
    std::optional<double> trying_; // the one form every page is laid out on while it is tried
    std::vector<double> unusable_; // the own forms that could not lay it out
    bool unknownFormat_ = false;
    std::string titleFileName_; // what GetFileName answers
};

// The reader of specifications (root number 5) on the caller's catalog,
// which stays open; it shows nothing.
class ZspReader : public ZorvenDocReader {
public:
    explicit ZspReader(Catalog& catalog);
    bool JustRead(SysDocumentType root) override;
};
