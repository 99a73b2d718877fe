#pragma once
// The page format of a text document or specification: the sheet size and,
// for every page layout, its form and title block (held in the form bank),
// the pens of the sheet outline and the frame line, the frame line rectangle
// and the free zone left for text. Coordinates are mm on the sheet, x to the
// right from the left edge, y upward from the top edge (the sheet lies from
// 0 down to minus its height); after InitPageFreeZone both rectangles are in
// zone coordinates (relative to the free zone's top-left corner).
//
// Layouts: kind 0 the three main layouts (first, even, odd text page), kind 1
// the sheets placed before the text, kind 2 those after it. An index outside
// its kind answers an empty layout: no form, no title block, pens 6 (not
// drawn), zero rectangles and distances.
#include <cstdint>
#include <functional>

#include "documents/style_definition.h"
#include "storage/containers/parray.h"
#include "text/documents/te_tbl.h"

class TeTblPosition;

class AddFormArray;
class FormSheet;
class MdFrgDefinition;
class TeFormSheet;
class TeOptionsStyles;
class TeStamp;

enum TeePageFormatInfoLayout : int { teMainLayout = 0, teBeforeLayout = 1, teAfterLayout = 2 };

class TePageFormatInfoParam {
public:
    static constexpr int kNoPen = 6;

    TePageFormatInfoParam() = default;
    TePageFormatInfoParam(const TePageFormatInfoParam&) = delete;
    TePageFormatInfoParam& operator=(const TePageFormatInfoParam&) = delete;
    // Releases the form and the title block in the form bank.
    ~TePageFormatInfoParam();

    void Clear();
    // Fetches a text (or graphic) sheet form of that number; a null library
    // gives none, an empty one is the standard library.
    void InitDefinition(bool text, int number, const char* library);
    TeStamp* GetStamp() const;
    FormSheet* Form() const;
    void ReadingEnd();
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);

    WsStyleLibDefinition* form = nullptr;
    WsStyleLibDefinition* stamp = nullptr;
    TeRectMM freeZone;
    TeRectMM frameRect;
    int internalPen = kNoPen;
    int externalPen = kNoPen;
};

class TePageFormatInfo {
public:
    TePageFormatInfo();
    explicit TePageFormatInfo(TeOptionsStyles& options);
    TePageFormatInfo(bool text, bool custom, int format, int multiplicity, bool landscape, float width,
                     float height, const char* library1, double form1, const char* library2, double form2,
                     const char* library3, double form3, const AddFormArray* additional);
    TePageFormatInfo(const TePageFormatInfo&) = delete;
    TePageFormatInfo& operator=(const TePageFormatInfo&) = delete;
    ~TePageFormatInfo();

    void Init(TeOptionsStyles& options);
    void Init(bool text, bool custom, int format, int multiplicity, bool landscape, float width, float height,
              const char* library1, double form1, const char* library2, double form2, const char* library3,
              double form3, const AddFormArray* additional);
    void ReadingEnd();
    bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);

    // The layout, or null outside its kind.
    TePageFormatInfoParam* Layout(int index, int kind) const;
    WsStyleLibDefinition* GetLayout(int index, int kind) const;
    TeRectMM RectFrame(int index, int kind) const;
    TeRectMM RectBorder(int index, int kind) const;
    TeStamp* GetStamp(int index, int kind) const;
    int PenTypeInternal(int index, int kind) const;
    int PenTypeExternal(int index, int kind) const;
    // Distances of the frame line from the sheet edges (a FormSheet with its
    // frame on), else 0.
    float LZazorBorder(int index, int kind) const;
    float TZazorBorder(int index, int kind) const;
    float RZazorBorder(int index, int kind) const;
    float BZazorBorder(int index, int kind) const;
    // Text-area margins (a TeFormSheet), else 0.
    float LZazorFrame(int index, int kind) const;
    float TZazorFrame(int index, int kind) const;
    float RZazorFrame(int index, int kind) const;
    float BZazorFrame(int index, int kind) const;

    // Corner 9 becomes 7 on a turned sheet, else 6; with turnWithSheet on a
    // turned sheet the angle becomes 3 minus the angle.
    void ConvertCornerAndAngle(int& corner, int& angle, bool turnWithSheet) const;
    // Where a title-block table of W x H mm stands by its position: at its
    // corner of the frame (whose edges 1-8 `edge` gives), held by its anchor,
    // moved by its offset; `turns` its quarter turns, `angle` their angle.
    TeCoordMM PlaceTable(const TeTblPosition& pos, float W, float H, const std::function<float(unsigned)>& edge,
                         int& turns, float& angle) const;
    // With id 0: any title-block cell carries a system id; else a title
    // block has the id.
    bool IsSystemCellPresent(unsigned id) const;
    void InitStampAndPen(TePageFormatInfoParam& layout);
    void InitPageFreeZone(TePageFormatInfoParam& layout);

    uint32_t BeforeCount() const { return before.Count(); }
    uint32_t AfterCount() const { return after.Count(); }

    TePageFormatInfoParam main[3];
    PArray<TePageFormatInfoParam> before{0, 2, true};
    PArray<TePageFormatInfoParam> after{0, 2, true};
    float height = 0.0f;
    float width = 0.0f;
    bool turned = false;

    // System cell ids of title blocks.
    static unsigned GetIdCellNumPage() { return 0xC007; }
    static unsigned GetIdCellCountPage() { return 0xC008; }
    static unsigned GetIdCellFormat() { return 0xC020; }
    static unsigned GetIdCellFullFileName() { return 0xC02B; }
    static unsigned GetIdCellShortFileName() { return 0xC02C; }
    static unsigned GetIdCellDesignationAndDefis() { return 0xC02D; }
    static unsigned GetIdCellScale() { return 0x8006; }
    static unsigned GetIdCellDesignation() { return 0x8002; }
    static unsigned GetIdCellMaterial() { return 0x8003; }

private:
    TeRectMM SheetRect() const;
};

// The computed system cells (the page number only when asked for).
bool IsSystemIdCell(unsigned id, bool withPageNumber);
