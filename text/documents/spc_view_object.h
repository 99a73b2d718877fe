#pragma once
// The view of a specification document: it reads the sheet format and forms
// from the element source, measures the forms' specification tables, keeps
// the line table and the page fill, stacks the pages on one plane 5 mm
// apart and paints frames, title blocks, the specification table's title
// cells and the element lines. Millimetres reach window pixels through a
// process-wide stack of placement records that the owner pushes and pops.
//
// The page fill (SpcViewObjectInfoArray) decides on which frame every line
// of every element falls, which lines of a frame stay empty, and where the
// drawing of a page starts; it draws the lines of one page through the line
// table.
//
// Page kind: page 0 and negative pages take the first page's form, every
// other page the following pages' form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/values/values.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "text/documents/te_edit_txt.h"
#include "text/documents/te_tbl.h"

class GDC;
class SpcAbstractElmContainer;
class SpcViewObject;
class TeBaseElmText;
class TeFormater;
class TePageFormatInfo;
class TeSpcStringTable;
class TeStamp;
class TeTextStyle;
class TeTsMod;
class WsStyleDefinitionContainer;

struct SpcViewObjectInfoArrayItem {
    TeRectMM rect;
    bool rectValid = false;
    int firstFrame = -1;
    int lastFrame = -1;
    int countedStart = -1;
    int lineStart = -1;
    bool skipped = false;
    int lineCount = 1;
    int fill = 0;
    bool newPage = false;
    bool objectElm = false;
    int block = -1;
    int startElm = -1;
    int header = -1;
    int skipFrom = -1;
    int skipTo = -1;
};

class SpcViewObjectInfoArray {
public:
    explicit SpcViewObjectInfoArray(SpcViewObject* view) : view(view) {}

    // Makes the layout current; nothing to do while the item `last` holds a
    // computed rectangle.
    void CreateElm(int last);
    void Clear() { items.clear(); }
    bool IsEnableFillToEndPage();
    int CountLineFrame(int frame, bool laidOut, bool counted);
    int CountFrame(bool laidOut);
    const TeRectMM& GetGabarit(int element);
    // With found: the element whose line band holds the height *y (-1 and
    // zeros without elements).
    TeRectMM GabaritElm(int element, float* y, int* found);
    TeRectMM GabaritFrame(int frame);
    int CountLineElm(int element);
    int GetBlockNumber(int element);
    bool IsObjectStartOnNewPage(int element);
    bool IsElmObjType(int element);
    void GetStartParamPage(int page, int& block, int& start, int& skipLines, int& header, int& from, int& to);
    void PutFillSpc(int page, bool draw, Rect_<long>* clip, TeCoordMM& pos, int block, int start, int skipLines,
                    int lines, unsigned long* colour, int from, int to);
    void FillToEndPage(bool, Rect_<long>* clip, int from, int to, TeCoordMM& pos, unsigned long* colour);

    SpcViewObject* view;
    std::vector<SpcViewObjectInfoArrayItem> items;
    std::vector<int> countedLines;
    std::vector<int> allLines;

private:
    int LastIndex() const { return int(items.size()) - 1; }
    void MakeCurrent() { CreateElm(LastIndex()); }
    const SpcViewObjectInfoArrayItem* Item(int element);
};

// One record of the placement stack: quarter turns, origin and shift (mm),
// pixel offset.
struct SpcTransformRecord {
    uint8_t turns = 0;
    float originX = 0.0f, originY = 0.0f;
    float shiftX = 0.0f, shiftY = 0.0f;
    long pixelX = 0, pixelY = 0;
};

struct TeFspcStruct {
    std::vector<SpcTransformRecord> records;
    int current = -1;
};

// Appends a record and makes it current.
void SetSPCTransformMatrix(float originX, float originY, float shiftX, float shiftY, long pixelX, long pixelY,
                           unsigned char turns);
// Removes the last record (nothing on an empty stack).
void ReSetSPCTransformMatrix();
// The process-wide stack (tests look at it).
TeFspcStruct& SpcTransformStack();

// Copies a common font into a text style: its sizes into the first
// variant, font name, colour and the bold, italic and underline flags.
void ApplySpcFont(TeTextStyle& style, const TeTsMod& font);

// Maps text points (x + ox, y + oy) to window pixels through a view for
// its life, then puts the previous mapping back.
class SpcTextHook {
public:
    SpcTextHook(SpcViewObject* view, float ox, float oy);
    ~SpcTextHook();
    SpcTextHook(const SpcTextHook&) = delete;
    SpcTextHook& operator=(const SpcTextHook&) = delete;
    void SetOffset(float ox, float oy);

private:
    static void Map(float x, float y, long& X, long& Y, TeBaseText*, TeTrasformStruct*);
    TeTransform kept_ = nullptr;
    SpcViewObject* keptView_ = nullptr;
    float keptX_ = 0.0f, keptY_ = 0.0f;
};

class SpcViewObject {
public:
    static constexpr float kPageGap = 5.0f;

    explicit SpcViewObject(float scale);
    ~SpcViewObject();
    SpcViewObject(const SpcViewObject&) = delete;
    SpcViewObject& operator=(const SpcViewObject&) = delete;

    bool Init();
    bool InitEx(GDC* gdc, float scale);
    void SetDC(GDC* gdc) { dc = gdc; }
    void LoadParamWindow(GDC* gdc) { dc = gdc; }
    void SetScale(float s) { scale = s; }
    void SetExternalCountLine(int first, int next, bool flag);
    void UpdateInfoArray();

    // Page kind: 0 for page 0 and negative pages, else 1; layout 0.
    static void GetNum(int page, int& num, int& layout);

    int GetCountPages();
    int CountFrame();
    int CountLineFrame(int frame);
    TeRectMM GabaritFrame(int frame);
    TeRectMM GabaritElm(int element, float* y, int* found);
    void GetStartParamPage(int page, int& block, int& start, int& skipLines, int& header, int& from, int& to);
    bool IsObjectStartOnNewPage(int element);
    bool IsElmObjType(int element);
    int GetCountLineFrameFromDescr(int frame) const { return frame == 0 ? firstLines : nextLines; }
    int CountElm();
    int GetMulPerform(int value);
    float GetBaseHeight() const;
    float GetParamLayout(int page, unsigned code, TeRectMM* rect);
    void GetPageRect(int page, TeRectMM& rect) { GetParamLayout(page, 13, &rect); }
    long GetTitleHeight();
    void CreateGabaritDoc();
    void GabRect(int page, double& left, double& top, double& right, double& bottom);
    TeRectMM GetRectTableLayout(int table, int page, unsigned char& turns, float& angle, TeCoordMM* origin,
                                bool header);
    // The title-block table under a point: a filled copy owned by the
    // caller, or null.
    TeTbl* GetParamLayoutTable(TeCoordMM& point, TeStamp*& stamp, TeCoordMM& origin);
    TeEditContainers GetTeEditContainers(int page, bool formStyles);
    TeBaseElmText* GetTextForCell(int element, int column, int block, bool flag, int* style,
                                  std::string* suffix);
    TeBaseElmText* GetTextForTitle(int header, int column);
    int CountLineForElmSpc(int element);
    bool EraseBkgnd(void*) { return false; }
    void* GetParentWindow() { return nullptr; }

    void Put(Rect_<long>& clip);
    void PutWithLayout(Rect_<long>& clip);
    bool DrawPage(int page, Rect_<long>& clip);
    void DrawBasisInscriptions(int page, Rect_<long>& clip);
    int DrawFillOfTable(TeCoordMM& origin, unsigned char turns, int page, Rect_<long>& clip);
    void DrawLineOfTable(TeCoordMM& origin, unsigned char turns, TeTbl& table, bool specTable, int page);
    void DrawTextOfTable(TeCoordMM& origin, unsigned char turns, TeTbl& table, float angle);
    void UpdateTitleOfSpcTable(TeTbl& table, int header);
    // The angle that texts are drawn at for the view's rotation.
    float RotationAngle() const;
    int UpdateTextOfStrTable(int block, int element, int line, TeFormater& formater);
    void PutFillSpc(int page, Rect_<long>* clip, TeCoordMM& pos, int block, int start, int skipLines, int lines,
                    unsigned long* colour, int from, int to);
    void ClearImageElm(int element, bool);

    void MMToWindowCoord(float x, float y, long& px, long& py);
    TeCoordMM WindowToMMCoord(const Point_<long>& p) const;
    Rect_<long> MMToWindowRect(const TeRectMM& r);
    TeRectMM WindowToMMRect(const Rect_<long>& r) const;

    // For printing: bit 0 when a cell text of an element uses a TrueType
    // font (15 is then added to trueType), bit 1 when one holds a filling
    // (15 is then added to filling).
    int IsExistRasterObjects(void*, SArray<unsigned>* trueType, SArray<unsigned>* filling);
    bool IsTTPresentInFill();
    bool IsFillingPresentInFill();
    bool IsTTPresentInStamp() { return false; }
    bool IsFillingPresentInStamp() { return false; }

    // Measures a specification table into the lines and bands of a page
    // kind; the override replaces the count unless it is -1.
    static void Measure(TeTbl& table, int override, int& lines, float* bands);
    // Bands of a page kind: body top, body bottom, header top, header bottom.
    const float* Bands(int num) const { return num ? nextBands : firstBands; }

    GDC* dc = nullptr;
    SpcAbstractElmContainer* source = nullptr;
    std::unique_ptr<SpcViewObjectInfoArray> fill;
    float scale = 1.0f;
    TeRectMM docRect;
    std::unique_ptr<TeSpcStringTable> lineTable;
    int pageCount = 0;
    std::unique_ptr<TePageFormatInfo> pageFormat;
    std::unique_ptr<WsStyleDefinitionContainer> styleCopy;
    int firstLines = 0;
    int nextLines = 0;
    float firstBands[4] = {0, 0, 0, 0};
    float nextBands[4] = {0, 0, 0, 0};
    std::unique_ptr<TeTbl> firstTable;
    std::unique_ptr<TeTbl> nextTable;
    bool flag = true;
    int rotation = 0;

private:
    TeStamp* Form(int num) const;
    float PageTop(int page);
    void FillTableCopy(TeTbl& copy, int page, int table, const TeEditContainers& containers);
    bool AnyCellText(bool (*test)(TeBaseText&));

    std::vector<float> pageTops_;
    bool initEx_ = false;
};
