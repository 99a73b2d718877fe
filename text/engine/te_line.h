#pragma once
// A line of rich text: 8-bit characters (Windows Cyrillic), a sorted list of
// inline modifiers keyed by character position, an optional inline object,
// the line's origin and its gabarit.
//
// Stream:
//   float begX, float begY, float kfSP, float widthScale, string text,
//   modifiers (u8 owner flag, u32 count, count object pointers),
//   gabarit (four floats), line object (object pointer, null when none)
// Reading drops null modifiers, modifiers whose stored kind is not their
// class's, and repairs the list (ModifyDoctor); the gabarit read is taken as
// valid.
//
// Order of the modifier list (SortedModify):
//   1. ascending positions (unsigned);
//   2. every paragraph modifier first, the first one at position 0;
//   3. at one position a tabulation or special symbol after the others;
//   4. at one position at most one modifier of each kind 1, 2, 4, 5, 6;
//   5. no colour repeats the colour before it, no italic, bold or underline
//      repeats the state before it (the first of each kind is never 0).
#include <cmath>
#include <string>

#include "storage/containers/parray.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_line_data.h"
#include "text/engine/te_modifiers.h"

class TeBaseText;
class TeTextStyle;

// The value that setters take for "not given".
inline const float kTeNotGiven = float(HUGE_VAL);

class TeTextLine : public virtual TapeBase {
public:
    explicit TeTextLine(TeBaseText* owner);
    TeTextLine(TeBaseText* owner, TeTextLine* source);
    explicit TeTextLine(TapeInit);
    TeTextLine(const TeTextLine&) = delete;
    TeTextLine& operator=(const TeTextLine&) = delete;
    ~TeTextLine() override;

    virtual void Init(TeTextLine& source);
    virtual TeTextLine* StrDuplicate(TeBaseText* owner);
    virtual bool is_null() const { return text.empty(); }
    virtual void ReadingEnd();
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition& def, MdFrgDefinition* newDef, bool& remove);
    virtual void GetExternalFilesNames(ZorDocExternalFiles& names);

    // Sets the back pointers after the owner text was read.
    void TextJustRead(TeBaseText* owner);
    // The sub-kind of the first modifier (the paragraph type when the line
    // begins a paragraph); 0 without modifiers.
    int GetTypBegParagraph() const;
    bool IsBeginParagraph() const { return modifiers.Count() && modifiers[0]->kind == teKS; }
    void SetNewStr(const std::string& s, bool withParagraph);

    void SortedModify();
    void ModifyDoctor();

    // Placing modifiers. Index results: the new modifier's index after the
    // operation, -1 when sorting removed it.
    int ModifyFont(uint32_t pos, float height, float widthFactor, const char* fontName, bool sort);
    int ModifyFont(uint32_t pos, const TeTsMod& state, bool sort);
    int ModifyColor(uint32_t pos, uint32_t colour, bool sort);
    void ModifyItalic(uint32_t pos, bool on, bool sort);
    void ModifyBold(uint32_t pos, bool on, bool sort);
    void ModifyUnderline(uint32_t pos, bool on, bool sort);
    void ModifyTab(uint32_t pos);
    int ModifyKS(uint32_t pos, uint8_t type, const TeAttrParagraph* attr);
    int ModifySym(uint32_t pos, uint8_t code, const char* fontName);
    void ModifySupSub(uint32_t begin, uint32_t middle, uint32_t end, int subKind);
    void ModifyDrob(uint32_t begin, uint32_t middle, uint32_t end, int subKind);
    void ModifyUpDn(uint32_t begin, uint32_t upper, uint32_t lower, uint32_t end, int subKind);
    void ModifyRetB(uint32_t pos);
    void ModifyRet2(uint32_t pos);
    void ModifyRetE(uint32_t pos);
    void ModifyUser(uint32_t begin, uint32_t end, int subKind);
    void ModifySys(uint32_t begin, uint32_t end, int subKind);
    void Insert01(uint32_t pos, bool = false);
    void removeLight(uint32_t pos, uint32_t count);
    void CopyModify(uint32_t pos, const TeModify* m);
    uint32_t FindNomToPos(uint32_t pos) const;
    void CreateNDATModify(uint32_t pos, uint8_t kind, uint8_t subKind);

    // ---- editing (te_edit.cpp) ----
    // Makes the formatting at pos give wanted where it differs from
    // reference: font values, colour, italic, bold, underline in turn.
    void SetModifyIfSostNotEquSost(uint32_t pos, const TeTsMod& wanted, const TeTsMod& reference);
    // The same between the style's state (Def) or the owner text's current
    // state (Tec) and the given one; the Tec forms need an owner text.
    void SetModifyIfDefNotEquSost(uint32_t pos, const TeTsMod& state);
    void SetModifyIfSostNotEquDef(uint32_t pos, const TeTsMod& state);
    void SetModifyIfTecNotEquSost(uint32_t pos, const TeTsMod& state);
    void SetModifyIfSostNotEquTec(uint32_t pos, const TeTsMod& state);
    // The font state of the line's style (sizes of the owner text's variant).
    TeTsMod StyleState();
    // Inserts count characters of chars at pos: simple modifiers at pos and
    // after move, structural ones only after pos, the paragraph start never.
    void insert(uint32_t pos, const std::string& chars, uint32_t count);
    // Removes count characters and the modifiers inside them; the text after
    // keeps its formatting.
    void remove(uint32_t pos, uint32_t count);
    // Every tab character becomes a placeholder with a tab modifier.
    void ConvertSlachT_TAB();
    // Replaces the paragraph start (kind 255: none).
    void ChangeBegParagraph(uint8_t kind, const TeAttrParagraph* attributes);
    // Types chars at pos (insert or overwrite mode of the owner text) in the
    // editor's current state; returns the position after them.
    uint32_t ChKeyChar(uint32_t pos, std::string chars);
    uint32_t ChKeyChar(uint32_t pos, unsigned int character);
    // Removes the modifiers of a kind at positions from..to, both included.
    void DeleteModifyInDiapozon(uint32_t from, uint32_t to, uint8_t kind);
    // Inserts count characters of source from `from` at pos with the
    // source's modifiers of that range; this line's paragraph start gives
    // way only to the source's, when that is copied.
    void InsSubstr(TeTextLine& source, uint32_t pos, uint32_t from, uint32_t count);
    // Copies from..to-1 with its modifiers into the empty target and sets at
    // its start the formatting that was in force at from.
    void CreateSelectSubstr(TeTextLine& target, uint32_t from, uint32_t to);

    // ---- formatting a range, from..to (te_edit_range.cpp) ----
    // The text after the range keeps its formatting. A height or width factor
    // of HUGE_VALF or NaN and an empty name change nothing.
    void SetModifyFont(const TeTsMod& state, uint32_t from, uint32_t to);
    void SetModifyFontHeight(float height, uint32_t from, uint32_t to);
    void SetModifyFontWidthFactor(float factor, uint32_t from, uint32_t to);
    void SetModifyFontName(const std::string& name, uint32_t from, uint32_t to);
    void SetModifyColor(uint32_t colour, uint32_t from, uint32_t to);
    void SetModifyItalic(bool on, uint32_t from, uint32_t to);
    void SetModifyBold(bool on, uint32_t from, uint32_t to);
    void SetModifyUnderline(bool on, uint32_t from, uint32_t to);
    // Structures around from..to; at the caret (from == to) the empty
    // structure takes the editor's state and the text after keeps its own.
    void SetModifyUser(int number, uint32_t from, uint32_t to);
    void SetModifyDrob(int kind, uint32_t from, uint32_t to);
    void SetModifySupSub(int kind, uint32_t from, uint32_t to);
    void SetModifyUpDn(int kind, uint32_t from, uint32_t to);
    // A special symbol in its own font at pos, in the editor's state.
    void SetModifySym(char code, uint32_t pos, const char* fontName);
    // A row break at pos inside a structure; nothing outside structures.
    void SetModifyRet(uint32_t pos);

    // Paragraph values: the paragraph's when defined, else the style's.
    const TeAttrParagraph& GetAttrParagraph() const;
    TeAttrParagraph* GetAttrParagraphForChange();
    bool IsEndParagraph() const;
    int GetTypEndParagraph() const;
    WsStyleId GetDefStyle() const;
    uint8_t GetDefAlign() const;
    float GetDefStep(int variant) const;
    float GetDefStepParPre() const;
    float GetDefStepParPst() const;
    float GetDefLeftEdge() const;
    float GetDefRightEdge() const;
    float GetDefPosKS() const;
    const SArray<TeTabs>& GetDefPosTab(float* step) const;
    void GetAllStep(int variant, float& step, float& before, float& after) const;
    void GetAlignAndEdge(uint8_t& align, float& left, float& right) const;
    float GetHeightFontString() const;
    void SetDefStep(float value, int variant);
    void SetDefStepParPre(float value);
    void SetDefStepParPst(float value);
    void SetDefLeftEdge(float value);
    void SetDefRightEdge(float value);
    void SetDefPosKS(float value);
    void SetDefAlign(uint8_t value);
    void SetDefStyle(WsStyleId id);
    void SetDefPosTab(const SArray<TeTabs>& tabs, const float* step);

    // The style of the line and its size record (variant of the owner
    // text's CountLineExtend, 0 without owner).
    TeTextStyle& LineStyle() const;
    const TeTextStyleExt& LineStyleExt() const;

    // ---- measuring and painting (te_measure.cpp) ----
    // Paints the line (a colour given replaces the text's colours).
    virtual void PutStr(unsigned long* colour);
    virtual void CreateGabaritLine();
    // Paints one run at (x, y), moving x past it.
    virtual void OutBlockText(float& x, float& y, std::string& run, bool prepare);
    virtual void DrawLine(float x1, float y1, float x2, float y2, bool flag);
    virtual void DrawCircle(float cx, float cy, float r);
    virtual void DrawArc(float cx, float cy, float x1, float y1, float x2, float y2);
    // Drawing primitives of modifiers: they grow the measuring rectangle
    // while the engine measures and draw while it paints.
    void CreateLine(float x1, float y1, float x2, float y2, bool flag);
    void CreateCircle(float cx, float cy, float r);
    void CreateArc(float cx, float cy, float x1, float y1, float x2, float y2);
    // The box of an arc around (cx, cy) from (x1, y1) to (x2, y2).
    static TeRect RectArc(float cx, float cy, float x1, float y1, float x2, float y2);

    // Sets the draw style to the line's style (variant 0: the owner text's)
    // and the cursor, when given, to the line origin; returns the alignment.
    int InitDrawStyle(TeCoordMM* cursor, int variant = 0);
    // The gabarit, recomputed when not valid.
    const float* Gabarit();
    // Characters [first, first + count) (count -1: to the end) without
    // placeholders.
    void GetSubstr(std::string& out, uint32_t first, uint32_t count) const;
    // Width and height (mm) of a run in the draw style.
    void GetExtent(const std::string& run, float& width, float& height);
    float GetTextExtentX(unsigned char c, bool prepare);
    float GetLenFontSP(bool prepare);
    // Places a string at the cursor and advances it.
    void PutText(TeCoordMM& cursor, const std::string& s);
    void TextOutA(float& x, float& y, const char* chars, unsigned first, unsigned last, bool prepare);
    // The font state at a position; returns its alignment bits.
    int GetSostToPos(uint32_t pos, TeTsMod& out);
    // The next modifier of a kind after the current one at nesting depth 0;
    // 0xFFFFFFFF when none.
    uint32_t GetLastPos(uint8_t kind, uint8_t beginKind, uint8_t endKind) const;
    // The extent of a structural sub-range after modifier index, and of the
    // characters [first, last), relative to their start at (0, 0).
    TeRect GetRectBase(uint32_t index, uint8_t endKind, uint8_t beginKind, uint8_t endKind2);
    TeRect GetRectStr(uint32_t first, uint32_t last);
    bool IsEquModify(const PArray<TeModify>& other) const;
    bool GabaritOverhangAllowed() const;
    float GetKfSP() const { return kfSP > 1.0f ? kfSP : 1.0f; }

    // ---- line breaking (te_format.cpp) ----
    // The width of the line set in a variant (1-3) of its style; structured
    // is set when a fraction, index or stacked group is in it. A variant's
    // width is measured once while the gabarit stays valid.
    float CalculateWidthExt(bool& structured, int variant);
    // Where to break so that the line fits width mm: its length when it
    // fits, -1 when it cannot be broken (unless forced).
    int GetPosPerenos(float width, bool force, int variant);

    // ---- positions (te_positions.cpp) ----
    bool IsModifyToLeftOfPos(uint32_t pos, uint8_t beginKind, uint8_t endKind, uint32_t after) const;
    bool IsPosInModify(uint32_t pos, uint32_t after) const;
    uint8_t SectionKindAt(uint32_t pos) const;
    uint32_t GetRightPosOutsideCurModify(uint32_t pos) const;
    int GetLeftPosOutsideCurModify(uint32_t pos) const;
    uint32_t GetLeftPosOuterModify(uint32_t pos) const;
    bool IsSetModifyInDiapozon(uint32_t from, uint32_t to, uint8_t kind, uint8_t subKind) const;
    bool IsEnableTextForCurrentModify(uint32_t pos) const;
    uint32_t GetLeft(uint32_t pos) const;
    uint32_t GetRight(uint32_t pos) const;
    uint32_t ChCtrlRight(uint32_t pos) const;
    uint32_t ChCtrlLeft(uint32_t pos) const;
    // The last blank before pos outside structures: -1 for 0, 0 when none.
    int LastBreakBlank(uint32_t pos) const;
    void GetSostToPosExt(uint32_t pos, TeTsMod& state);
    int GetSostToPosTrueCountLine(uint32_t pos, TeTsMod& state);
    void PrepareDrawStyleForEndParagraph();
    uint32_t GetLenSP(const std::string& run, float& total, bool selectFont);
    float GetExtentSpace();
    void SetBegXY(float x, float y);
    TeRect GetRect(uint32_t from, uint32_t to);
    TeRect GetRectTo(uint32_t pos);

    static void Read(reader& in, TeTextLine* line);
    static void Write(writer& out, const TeTextLine* line);
    // Reads the modifier list of a line: null items and modifiers stored with
    // another class's kind are dropped (the list is not repaired here).
    static void ReadModifiers(reader& in, TeTextLine* line);

    TeLineData* lineData = nullptr;
    std::string text;
    PArray<TeModify> modifiers;
    float kfSP = 1.0f;
    float widthScale = 1.0f;
    float begX = 0.0f;
    float begY = 0.0f;
    float gabarit[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
    TeBaseText* ownerText = nullptr;
    bool gabaritValid = false;

private:
    // The widths of variants 1-3 (bit v-1 of widthsKnown), measured for the
    // owner text widthsOwner; dropped whenever the gabarit is made anew.
    float widthsExt[3] = {0.0f, 0.0f, 0.0f};
    uint8_t widthsKnown = 0;
    const TeBaseText* widthsOwner = nullptr;

    // Inserts at FindNomToPos and takes the modifier in; returns its index.
    uint32_t InsertModify(TeModify* m);
    int IndexAfterSort(const TeModify* m);
    void PlaceStructure(const uint32_t* positions, const uint8_t* kinds, int count, int subKind);
    void ModifyOnOff(uint8_t kind, uint32_t pos, bool on, bool sort);
    // Editing helpers (te_edit.cpp, te_edit_range.cpp).
    enum class FontValue { height, width, name };
    void SetFontValue(FontValue which, float value, const std::string& name, uint32_t from, uint32_t to);
    void SetOnOff(uint8_t kind, bool on, uint32_t from, uint32_t to);
    // The state left of pos (the style's at 0) and at pos are taken, change
    // runs and returns how many characters it put at pos; the editor's state
    // is set at pos and the former state at pos restored after them.
    template <class Change>
    uint32_t AtCaret(uint32_t pos, Change&& change);
    void ClearModifiers();
    // The paragraph line whose attributes apply, or null.
    const TeTextLine* ParagraphLine() const;
    // Stores value (mm) into the paragraph's field, or not defined when it is
    // the style's value; nothing for the not-given value or without paragraph.
    void SetParagraphValue(float value, float styleValue, uint16_t TeAttrParagraph::*field, int bias);
};
