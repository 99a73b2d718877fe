#pragma once
// A minimal element source of our own for specification files (".zsp",
// catalog root number 5), read by the print tool until the viewer's view
// modules take specifications over, and written by the sample maker.
// Entries (see tools/README.md):
//   150  file  the title-block texts (the element source's own entry)
//   160  file  format: u32 version 1, library name, f64 form, f64 next form,
//              u8 custom, i32 format, i32 multiplicity, u8 landscape,
//              f32 width, f32 height, i32 first page number, i32 page
//              count, u8 upward
//   161  file  elements: u32 count (at most 1000000), per element u8 flags
//              (1 new page, 2 object element), i32 block, u32 cell count
//              (at most 64), per cell i32 column, i32 merge left, i32 merge
//              right, suffix text, compact text
//   162  file  titles: u32 count (at most 4096), per title i32 header
//              element, i32 column, compact text
#include <memory>
#include <string>
#include <vector>

#include "text/documents/spc_elm_container.h"
#include "text/engine/te_compact.h"

class Catalog;

namespace spcfile {

struct Cell {
    int column = 0;
    std::string suffix;
    std::unique_ptr<TeBaseElmText> text;
};

struct Element {
    bool newPage = false;
    bool object = false;
    int block = -1;
    std::vector<Cell> cells;
};

struct Title {
    int header = -1;
    int column = 0;
    std::unique_ptr<TeBaseElmText> text;
};

class SpcFileSource : public SpcAbstractElmContainer {
public:
    static constexpr uint16_t kRoot = 5;
    static constexpr uint16_t kFormatEntry = 160;
    static constexpr uint16_t kElementsEntry = 161;
    static constexpr uint16_t kTitlesEntry = 162;

    // Reads a file; false (with nothing kept) when it is not a
    // specification of ours.
    bool ReadFile(const char* path);
    bool Read(Catalog& catalog);
    bool WriteFile(const char* path);
    bool Write(Catalog& catalog);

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
    double GetFormNumber() override { return form; }
    std::string GetFormLibrary() override { return library; }
    double GetNextFormNumber() override { return nextForm; }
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
    std::vector<Element> elements;
    std::vector<Title> titles;
};

} // namespace spcfile
