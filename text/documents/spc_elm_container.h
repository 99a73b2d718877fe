#pragma once
// The source of a specification document's content: its elements (the rows
// with their cell texts), blocks, sheet format and forms, fonts and page
// numbering. The document object deriving from it belongs to a view module;
// the specification view reads everything through these operations.
//
// Here: construction, the title-block texts kept in entry 150 of the
// document's catalog (the fill's stream, te_stamp_fill.h), the operations
// with a body of their own, and the measuring of element texts.
#include <cstdint>
#include <string>

#include "text/documents/te_stamp_fill.h"

class Catalog;
class TeBaseElmText;
class TeBaseElmTextLine;
class TeTsMod;

class SpcAbstractElmContainer {
public:
    static constexpr uint16_t kStampFillEntry = 150;

    SpcAbstractElmContainer() = default;
    virtual ~SpcAbstractElmContainer() = default;
    SpcAbstractElmContainer(const SpcAbstractElmContainer&) = delete;
    SpcAbstractElmContainer& operator=(const SpcAbstractElmContainer&) = delete;

    // The element count; 0 gives an empty specification of one page.
    virtual int CountElm() = 0;
    virtual void Reserved1() = 0;
    // A one-line cell text of the column stands on the first line of its
    // element (true) or on the last.
    virtual bool IsTopAlignedColumn(int column) = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    // The text of one cell (null or no lines: none). Elements from 0, and the
    // special -2 and -3; *style, set to 0 by the caller, may become a style
    // number (> 0: GetStyleFont; 0: the common font) or -1 (the cell is not
    // filled); *suffix may receive a text appended when the cell is loaded.
    virtual TeBaseElmText* GetCellText(int element, int column, int block, bool flag, int* style,
                                       std::string* suffix) = 0;
    // The title cell text of a column on a page whose block the header
    // element opened.
    virtual TeBaseElmText* GetTitleText(int header, int column) = 0;
    virtual int GetMulPerform(int value) = 0;
    // For the first element of a page: the element drawing starts from (-1:
    // that element), the header element (-1: the block's own), and an
    // inclusive range of elements neither counted nor drawn (-1, -1: none).
    virtual int GetPageStart(int element, int* header, int* firstSkipped, int* lastSkipped) = 0;
    virtual bool IsNewPageElm(int element, int block) = 0;
    virtual bool IsObjectElm(int element) = 0;
    virtual bool IsBottomUp() = 0;
    virtual double GetFormNumber() = 0;
    virtual std::string GetFormLibrary() = 0;
    virtual double GetNextFormNumber() = 0;
    virtual std::string GetNextFormLibrary() = 0;
    virtual bool IsCustomFormat() = 0;
    virtual int GetFormat() = 0;
    virtual int GetMultiplicity() = 0;
    virtual bool GetOrientation() = 0;
    virtual float GetWidth() = 0;
    virtual float GetHeight() = 0;
    virtual TeTsMod* GetStyleFont(int style, bool firstLine) = 0;
    virtual TeTsMod* GetFont() = 0;
    virtual int GetSourceColumn(int column) { return column; }
    // An empty name, whatever was done with the string returned before.
    virtual std::string& GetFileName(bool);
    virtual bool IsSheetSpesification() { return false; }
    virtual bool IsChangeList() { return false; }
    // The block the element opens; -1: the block of the element before it.
    virtual int GetElmBlock(int element) = 0;
    virtual void Reserved4() = 0;
    // Whether the column has a title cell; *index (0 to 9) picks the cell id
    // 34878 + index.
    virtual bool GetTitleCell(int column, int* index) = 0;
    virtual void Reserved5() = 0;
    // Pages to show in the title block; below 1: first page number + pages
    // - 1.
    virtual int GetPageCount() = 0;
    // The number of the first page; below 1: pages carry no number.
    virtual int GetStartPage() = 0;

    // Entry 150 of the catalog's current directory; true when the catalog
    // reports no error afterwards. An entry that cannot be made or opened
    // fails the write rather than losing the texts.
    bool WriteStampFill(Catalog& catalog);
    // Replaces the fill by entry 150 when present (a missing entry keeps
    // it); true when the catalog reports no error afterwards.
    bool ReadStampFill(Catalog& catalog);

    TeStampFill stampFill;
    uint8_t externalCount = 0;
    int firstFrameLines = -1;
    int nextFrameLines = -1;
    // Kept for the implementing module.
    int reserved1 = 0;
    int reserved2 = 0;
    float reserved3 = -25.0f;
    int reserved4 = 3;
    std::string reservedText;
};

// Whether the line holds a fraction of variant 1 (two table lines) before its
// last modifier.
bool IsMultilinePresent(const TeBaseElmTextLine* line);
// The table lines a text needs: 2 per line with a two-line fraction, else 1;
// at least 1 (a null text needs 1).
int CountLineText(const TeBaseElmText* text);
