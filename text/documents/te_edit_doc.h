#pragma once
// The text document (".zdw", root number 3): an editable text that is a
// document, with its own text options and page format, the texts filled into
// the title blocks of its pages, its own text styles, its fragment container
// (made by the view module; without one its calls are skipped) and its links
// to other documents.
//
// Entries after the document base's, in the directory it is read from:
//   105  directory  text options in option-catalog form (read only; wins
//                   over 106)
//   106  file       text options (TeOptionsStyles::SimpleWrite)
//   110  directory  the fragment container, written by the container
//   120  file       the text style savers of the text-style bank   (needed)
//   130  file       lines: u8 owns flag, u32 count, object pointers (needed)
//   140  file       the editable text's attributes and frames      (needed)
//   150  file       the title-block fill (te_stamp_fill.h)
//   155  file       the links (te_doc_links.h), only with a link
//
// Pages: L leading sheets (the page format's), then the text pages up to N
// (the text's frame count, counted from page 0), then T trailing sheets; the
// document has N + T pages, stacked downward 5 mm apart. A page beyond them
// has no layout: its values are 0 and nothing of it is drawn.
//
// Stamp-fill index of a page: trailing -(page - N + 1), leading page +
// 0x4000, text page - L. Fills of version 0x05900059 and older counted pages
// otherwise and are converted when read.
//
// Every operation that installs the document's containers in the text-style
// bank, sets TeOptStyles::docOpt, the interpreter's message switch, the
// transform stack or the text's drawing context, angle and scale gives them
// back before it returns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documents/doc_reader.h"
#include "documents/document.h"
#include "text/documents/te_doc_links.h"
#include "text/documents/te_edit_txt.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp_fill.h"

class TeEditDoc;
class TeOptionsStyles;
class WsStyleDefinitionContainer;
namespace plat {
struct TPoint;
}

class TePageID {
public:
    explicit TePageID(unsigned page = 0) : page_(page) {}
    TePageID(const TePageID&) = default;
    TePageID& operator=(const TePageID&) = default;

    bool IsFirst() const { return page_ == 0; }
    void Prev(TeEditDoc&) {
        if (page_) --page_;
    }
    unsigned ToAbsoluteNum(TeEditDoc&) const { return page_; }
    // Layout index (-1 for none) and kind of the page.
    void GetNum(const TeEditDoc& doc, unsigned& index, TeePageFormatInfoLayout& kind) const;
    int ToStampFillIndex(const TeEditDoc& doc) const;
    void FromStampFillIndex(const TeEditDoc& doc, unsigned index);

private:
    unsigned page_;
};

class TeEditDoc : public TeEditTxt, public ZorvenDocument {
public:
    static constexpr uint16_t kOptionsDir = 105;
    static constexpr uint16_t kOptions = 106;
    static constexpr uint16_t kFragmentsDir = 110;
    static constexpr uint16_t kStyleSavers = 120;
    static constexpr uint16_t kLines = 130;
    static constexpr uint16_t kAttributes = 140;
    static constexpr uint16_t kStampFill = 150;
    static constexpr uint16_t kLinks = 155;
    // Fills of this version and older carry the old page tags.
    static constexpr uint32_t kOldPageTagsVersion = 0x05900059;
    static constexpr float kPageGap = 5.0f;
    static constexpr char kTextRoot[] = "text user style library";

    TeEditDoc(TeText* source, TeText** result, float scale);
    ~TeEditDoc() override;

    // ---- the document ----
    SysDocumentType GetDocumentType() const override { return sdtText; }
    int GetDocumentType2() override { return 0; }
    bool IsExistRasterObjects(void*, SArray<unsigned>*, SArray<unsigned>*) override { return false; }
    void SetScreenPenMode() override {}
    void SetPaperPenMode(float, bool, bool) override {}
    bool EraseBkgnd(plat::HDC) { return false; }
    void GetExternalFilesNames(ZorDocExternalFiles& files) override;
    TeBaseText* Duplicate() override { return new TeText(*this, true); }

    bool Write(Catalog& catalog, bool flag) override;
    bool Read(Catalog& catalog) override;
    void ReadingEnd() override;
    bool DocumentReadingEnd(bool showErrors);
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) override;

    // ---- pages ----
    uint32_t LeadingCount() const { return pageFormat.BeforeCount(); }
    uint32_t TextPageEnd() const { return frames.Count(); }
    uint32_t TrailingCount() const { return pageFormat.AfterCount(); }
    float GetParamLayout(const TePageID& page, unsigned kind, TeRectMM* out);
    TeRectMM GetRectTableLayout(unsigned table, const TePageID& page, unsigned char& rotation, float& angle,
                                TeCoordMM* origin);
    void GabRect(int page, double& left, double& top, double& right, double& bottom, void*) override;
    int CountPageInDocument() override;
    int GetNumStartPage() override;
    bool AddNewPage(bool) override;

    // ---- output ----
    void DrawBorderWindow(Rect_<long>* clip) override;
    bool DrawLayoutFrame(const TePageID& page, Rect_<long>& clip);
    void DrawBasisInscriptions(const TePageID& page, Rect_<long>& clip);
    void OutPageToPRN(const TePageID& page, Rect_<long>& clip);
    void OutPage(int page, GDC* gdc, double scale, int rotation, plat::TPoint& offset, void*) override;

    // ---- title-block texts ----
    bool GetStampText(TeBaseElmText& text, unsigned id);
    bool SetStampText(const TeBaseElmText* text, unsigned id, bool);
    bool GetStampAttribute(long id, std::string& text) override;
    bool SetStampAttribute(long id, const std::string& text) override;
    bool IsSupportStampAttribute(long id) override;
    bool UpdateSystemCellOfStamp(unsigned id) override;

    // The document's containers for the text-style bank.
    TeEditContainers Containers();

    std::unique_ptr<TeOptionsStyles> options;
    TeStampFill stampFill;
    TePageFormatInfo pageFormat;
    std::unique_ptr<WsStyleDefinitionContainer> styleDefinitions;
    uint8_t saveMode = 0;
    std::unique_ptr<BaseDocumentLinkerContainer> links;

    // Tables the last DrawBasisInscriptions filled and drew (by index).
    std::vector<unsigned> drawnTables;

private:
    // Vertical offset of a page: 0 for page 0, else 5 mm below the previous
    // page's sheet. Kept for every page asked for until the pages change.
    float Offset(unsigned page);
    bool HasLayout(const TePageID& page) const;
    void ConvertOldPageTags();

    std::vector<float> offsets_;
    uint32_t offsetKey_[3] = {0, 0, 0};
};

// The reader of text documents (root number 3).
class TeTextDocumentReader : public ZorvenDocReader {
public:
    TeTextDocumentReader(const char* fileName, bool messages);
    TeTextDocumentReader(Catalog& catalog, bool messages);

    bool JustRead(SysDocumentType root) override;
    bool HasReadErrors() override { return readWithErrors_; }
    bool IsReadWithErrors() { return HasReadErrors(); }

private:
    bool readWithErrors_ = false;
    bool messages_;
};
