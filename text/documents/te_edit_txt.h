#pragma once
// The editable text: a rich text together with what editing and layout need
// (caret, current character style, selection, the window that shows it, the
// box of the laid-out text, its shift and origin, and the lines waiting for
// background layout).
//
// The stream form is that of TeText; nothing added here is stored.
//
// Sources: te_edit_txt.cpp (construction, exchange, coordinates, caret),
// te_flow.cpp (line breaking and frames), te_edit_ops.cpp (typing, caret
// moves, constructs, the paste markup), te_relayout.cpp (re-layout,
// background layout, painting), te_queries.cpp (character and paragraph
// state), te_selecter.cpp (the selection).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/values/values.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "text/engine/te_text.h"

class AbstractFrgContainer;
class GDC;
class TeEditTxt;
class WsStyle;
class WsStyleDefinitionContainer;

// The style containers of a document that formatting and style lookups of a
// text use.
struct TeEditContainers {
    WsStyleDefinitionContainer* localStyles = nullptr;
    PArray<WsStyle>* optionsStyles = nullptr;
    AbstractFrgContainer* frgContainer = nullptr;
};

// Installs containers in the text-style bank for its life and puts the
// previous ones back however the scope is left.
class TeBankContainersInstalled {
public:
    explicit TeBankContainersInstalled(const TeEditContainers& containers);
    ~TeBankContainersInstalled();
    TeBankContainersInstalled(const TeBankContainersInstalled&) = delete;
    TeBankContainersInstalled& operator=(const TeBankContainersInstalled&) = delete;

    // The containers the bank has now.
    static TeEditContainers Current();

private:
    TeEditContainers previous_;
};

// The edit window that shows a text; it belongs to a view module.
class ApVirtEdit {
public:
    virtual ~ApVirtEdit() = default;
    // Bit 1 and bit 0 classify the window for TeEditTxt::IsParent.
    uint8_t kindBits = 0;

    virtual long* GetOriginX() = 0;
    virtual long* GetOriginY() = 0;
    virtual bool IsModified() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool IsTableCell() = 0;
    // Kind 6 places the text vertically by its frame's middle.
    virtual int GetEditKind() = 0;
    virtual bool IsRedrawOnShift() = 0;
    // The window keeps the layout: no box recalculation, no vertical
    // alignment, no widening of the redraw range.
    virtual bool IsLayoutFixed() = 0;
    // Bit 0: the text fills its box horizontally, bit 1 vertically.
    virtual void SetMaximised(TeEditTxt* text, int bits) = 0;
    virtual bool ShowsFormatSymbols() = 0;
    virtual void GetContainers(TeEditContainers& containers) = 0;
    // What a text document hands its window after reading: its new text
    // styles, option styles and fragment container, then the end of reading.
    virtual void SetDocLocalStyles(WsStyleDefinitionContainer*) {}
    virtual void SetDocOptionsStyles(PArray<WsStyle>*) {}
    virtual void SetDocFrgContainer(AbstractFrgContainer*) {}
    virtual void AfterDocumentRead() {}
};

enum TeeParentType : int {
    teParentClassified = 0,  // bits 0-1 not both clear
    teParentPlain = 1,       // bits 0-1 both clear
    teParentPages = 2,       // bit 1
    teParentNoNewFrames = 3, // bit 0
    teParentRedrawOnShift = 4,
};

enum TeeModifyCode : int {
    teModSupSub = 1,
    teModDrob = 2,
    teModUser = 3,
    teModUpDn = 4,
};

enum TeeOrientationCode : int {
    teOrientHorizontal = 1,
    teOrientVertical = 2,
};

// Parameters asked of TeEditTxt::GetFontParam.
enum TeeFP : int {
    teFPItalic = 0,
    teFPBold,
    teFPUnderline,
    teFPColour,
    teFPHeight,
    teFPWidthFactor,
    teFPFontName,
    teFPStep,
    teFPStepPre,
    teFPStepPst,
    teFPLeftEdge,
    teFPRightEdge,
    teFPPosKS,
};

// The 4-byte answer of a state query: a bool in its low byte, a colour, a
// float, or a pointer to a font name.
union TeFPValue {
    bool b;
    uint32_t colour;
    float f;
    const std::string* name;
};

struct TeCaret {
    TeEditTxt* owner = nullptr;
    int column = 0;
    int line = 0;
    // Kept for the window.
    uint8_t flags = 0x01;
    int32_t windowValue1 = 0;
    int32_t windowValue2 = 0;
};

struct TePos {
    int column = 0;
    int line = 0;
    bool operator==(const TePos& o) const { return column == o.column && line == o.line; }
};

// The selection: begin and end (column, line) in no order. The window writes
// the fields; readers get them clamped into the text.
class TeSelecter {
public:
    explicit TeSelecter(TeEditTxt* owner) : owner_(owner) {}

    TePos GetBegSelect() const;
    TePos GetEndSelect() const;
    void GetBegAndEndY(int& begin, int& end) const;
    bool IsSelect() const;
    // Uses the stored positions: a reversed selection contains nothing.
    bool IsInSelect(TePos point) const;
    bool IsEquCarretAndBeg() const;
    bool IsEquCarretAndEnd() const;
    void ClearSelect(bool);
    void SortedBegEnd();

    // Corrections made before the lines change.
    void CorrectSelect(unsigned column, int line, int delta);
    void CorrectSelectRetStr(unsigned column, int line);
    void CorrectSelectDelStr(int line);
    void CorrectSelectInsertEmptyStr(int line);
    void CorrectSelectDeleteEmptyStr(int line);
    void CorrectPerenosSubstr(bool toNext, unsigned p, int line);

    int begColumn = 0;
    int begLine = 0;
    int endColumn = 0;
    int endLine = 0;
    SArray<Rect_<long>> highlight{0, 1};
    float windowFloat = 0.0f;
    int windowInt = 0;

private:
    TePos Clamped(int column, int line) const;
    bool IsEquCarretAnd(TePos p) const;
    TeEditTxt* owner_;
};

class TeEditTxt : public TeText {
public:
    // editFlags bits.
    enum : uint16_t {
        kEditInteractive = 1u << 1,
        kEditFormatSymbols = 1u << 2,
        kEditFillsWidth = 1u << 4,
        kEditFillsHeight = 1u << 5,
        kEditBackground = 1u << 6,
    };
    static constexpr uint32_t kNoRange = 0xFFFFFFFFu;
    // Frames the flow appends at most.
    static constexpr uint32_t kMaxFrameCount = 32767;

    TeEditTxt(TeText* source, TeText** result, float scale);
    explicit TeEditTxt(TapeInit);
    ~TeEditTxt() override;
    TeEditTxt(const TeEditTxt&) = delete;
    TeEditTxt& operator=(const TeEditTxt&) = delete;

    static void Read(reader& in, TeEditTxt* text) { TeText::Read(in, text); }
    static void Write(writer& out, const TeEditTxt* text) { TeText::Write(out, text); }

    // ---- the text's own operations ----
    void GetExternalFilesNames(ZorDocExternalFiles& names) override;
    TeCoordMM GetDistTxt() override { return {originX + shiftX, originY + shiftY}; }
    virtual int LoadData();
    float GetBegDX() override { return originX + shiftX; }
    float GetBegDY() override { return originY + shiftY; }
    int MMToWindowCoord(float x, float y, long& X, long& Y, TeTrasformStruct* info) override;
    virtual TeTextFrame GetNewFrameRect(int frame);
    virtual void Put(Rect_<long>& clip);
    // (width, height) of the first frame.
    virtual TeCoordMM GetFirstFrameSize();
    virtual void SetPageNum(int page);
    TeTsMod* PtrCurStyle() override { return curStyle.get(); }
    virtual bool IsPagedFrames() { return false; }
    virtual void SetSaveMode(bool) {}
    virtual void DrawBorderWindow(Rect_<long>*) {}
    bool EnableSymFormat() override { return (editFlags & kEditFormatSymbols) != 0; }

    // ---- persistence of the text document ----
    void WriteAttrToFile(writer& out) const;
    void ReadAttrFromFile(reader& in);
    void ReadTextLines(reader& in);

    // ---- exchange with the owner ----
    void SaveData();
    void UpdateData();
    bool IsTextModifyed();
    void SetModifyText(bool modified);
    void SetText(TeText* text);
    void GetText(TeText& out);

    // ---- window ----
    void SetParent(ApVirtEdit* window);
    void LoadParamWindow(ApVirtEdit* window, GDC* gdc);
    bool IsParent(int type);
    bool IsTable();
    // The parent's containers, or the bank's present ones without a parent.
    TeEditContainers ParentContainers();

    // ---- coordinates ----
    TeCoordMM WindowToMMCoord(const Point_<long>& p);
    Rect_<long> MMToWindowRect(const TeRect& r);

    // ---- frames ----
    int GetNumFrameForLine(int line) const;

    // ---- caret ----
    void SetNewCur(int column, int line, bool loadStyle);
    void LoadCurStyle(bool heightOnly);
    void DeleteCaret() {}
    void MakeCaret(bool) {}
    void SbrosSelect(bool flag) { selecter->ClearSelect(flag); }
    bool IsSelect() const { return selecter->IsSelect(); }

    // ---- flow (te_flow.cpp) ----
    void ArrangeStr(int line, float width, bool& changed);
    int GetWaitingCountLineForStyle(float width);
    void ArrangeText(bool force, unsigned first, unsigned& last, unsigned kind, float* height);
    int CalculateGabarit(unsigned first, unsigned last, float* height);
    void MultiFrameFormat();
    void CreateNewFrame(int firstLine);
    void DeletePrevSpace(int line);
    void DeletePostSpace(int line);
    void PastPrevSpace(int line);
    void PastPostSpace(int line);

    // ---- editing (te_edit_ops.cpp) ----
    bool ChKeyChar(const std::string& chars, bool);
    bool ChReturn(bool, bool, bool) { return true; }
    bool ChMoveCaret(unsigned code, bool user);
    void SetModify(int code, uint8_t size);
    uint8_t SetUserModify(uint8_t code);
    bool SetUserSymbol(uint8_t code, const std::string* font);
    void EditPastTextFromPopupMenu(const std::string& text, bool paragraphs, bool wrap, bool hashSymbols);
    static bool IsEnableMultilinePast(ApVirtEdit* window, unsigned cell);

    // ---- re-layout and painting (te_relayout.cpp) ----
    void InvalRect(TeRect* rect, bool several, int first, int last, unsigned kind);
    void InvalFG(bool several, int first, int last, unsigned kind);
    void InvalBG(bool several, int first, int last, unsigned kind);
    void InvalidateParentWindow(int first);
    void FullInvalidate();
    void SetGabaritLinesInvalid();
    void SetGabaritLinesInvalid(unsigned first, unsigned last);
    void SetGabaritSelectLinesInvalid();
    bool SetWidthFactorForString(int line, float width);
    void VerticalAlignText(float height);
    void PreInvalText();
    void PostInvalText();
    float GetMinGran(int code);
    bool IsTextMaximised(int code);
    virtual bool WantBGFormat(unsigned line, bool, Rect_<long>*) {
        (void)line;
        return true;
    }
    int PreBGArrangeText(unsigned first, unsigned last);
    bool BGArrangeText(unsigned line, Rect_<long>* rect);
    void SetBad(unsigned first, unsigned last);
    void SetGood(unsigned line);
    void PutStr(unsigned line);
    // A derived document adds a page when background layout runs past its
    // last frame; false when it adds none.
    virtual bool AddNewPage(bool) { return false; }

    // ---- queries (te_queries.cpp) ----
    TeFPValue GetFontParam(int p);
    static TeFPValue Exit_if_Mixed(int p);
    uint8_t GetAlign();
    const SArray<TeTabs>* GetPosTab(float* step);
    bool IsNumerate();
    int GetLevelNumerate();
    WsStyleId GetTextStyle();
    bool IsPosInModify(TePos point, unsigned kind) const;
    bool IsCurInModify(unsigned kind) const;
    bool IsEraseModify() const;
    bool GetSelectAbs(int& begin, int& end) const;

    // Frame kind and width mode of the text flags.
    int WidthMode() const { return (flags & kWidthModeMask) >> 2; }
    bool FixedHeight() const { return (flags & kHeightFromFrame) != 0; }
    TeTextLine* Line(int i) const {
        return i >= 0 && uint32_t(i) < lines.Count() ? lines[uint32_t(i)] : nullptr;
    }
    int LineCount() const { return int(lines.Count()); }
    // The caret's line, kept inside the text.
    int CaretLine() const { return std::clamp(caret->line, 0, std::max(LineCount() - 1, 0)); }
    int LineLength(int i) const;

    ApVirtEdit* parent = nullptr;
    TeText* sourceText = nullptr;
    TeText** resultText = nullptr;
    TeRect gabarit;
    float boxHeight = 0.0f;
    float boxWidth = 0.0f;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    std::unique_ptr<TeTsMod> curStyle;
    std::unique_ptr<TeSelecter> selecter;
    std::unique_ptr<TeCaret> caret;
    uint16_t editFlags = 0;
    uint32_t nearBegin = kNoRange;
    uint32_t nearEnd = kNoRange;
    uint32_t farBegin = kNoRange;
    uint32_t farEnd = kNoRange;

    // Set by the title block fill around its formatting: every text is then
    // a table cell.
    static bool cellFormatting;

private:
    void Construct(TeText* source, TeText** result, float scale);
    // Box of the laid-out lines (te_flow.cpp).
    void UnionBox(bool fromEmpty);
    void FinishBox(float* height);
    void PlaceBox(float* height);
    void SplitLine(int line, float width, bool& changed);
    void PullLines(int line, float width, bool& changed);
    // Trailing spaces (down to column from) become hidden or back again;
    // whether any did.
    bool HideTrailingSpaces(TeTextLine& l, bool hide, uint32_t from);
    void ResetSpaceFactor(TeTextLine& l);
    void FixCaretAfterHiddenSpace();
    bool MustStartNewFrame(TeTextLine& l, int line, float bottom, int frame);
    // Where a flow from line `first` begins: the frame of the line before
    // it, the offset of that frame, and the frame-local base line.
    float FlowStart(unsigned first, int& frame, float& acc);
    // Moves the flow on to the next frame, appending one when allowed (the
    // background path as a document adds pages); false when the line stays.
    bool NextFrame(int& frame, int line, float& y, float& acc, float topOffset, bool background);
    bool AddBackgroundFrame(int frame);
    bool AppendFrame(int index);
    void PlaceInFrame(TeTextLine& l, float frameWidth);
    // x of a line by its alignment within width a (te_relayout.cpp).
    void PlaceLineX(TeTextLine& l, float width, float a);
    // The near range joins the far one when they touch or begin together.
    void MergeRanges();
};

// Clears bits of a word for a scope and puts their previous state back
// however the scope is left.
class TeFlagsCleared {
public:
    TeFlagsCleared(uint16_t& flags, uint16_t bits) : flags_(flags), saved_(flags & bits), bits_(bits) {
        flags_ &= uint16_t(~bits);
    }
    ~TeFlagsCleared() { flags_ = uint16_t((flags_ & ~bits_) | saved_); }
    TeFlagsCleared(const TeFlagsCleared&) = delete;
    TeFlagsCleared& operator=(const TeFlagsCleared&) = delete;

private:
    uint16_t& flags_;
    uint16_t saved_;
    uint16_t bits_;
};

// The module-wide stack of coordinate transforms through which texts are
// mapped to window pixels: each element turns by quarter turns and shifts,
// then hands the point to the transform in force before it was pushed.
struct TeElmSteckFtxt {
    uint8_t turn = 0;
    float baseX = 0.0f;
    float baseY = 0.0f;
    float shiftDX = 0.0f;
    float shiftDY = 0.0f;
    long pixelDX = 0;
    long pixelDY = 0;
    TeTransform prevTransform = nullptr;
};

namespace TeFtxtStruct {
// Elements on the stack now.
uint32_t Depth();
// Pops every element (library exit, tests).
void Clear();
} // namespace TeFtxtStruct
