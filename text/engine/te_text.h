#pragma once
// Rich texts: TeBaseText, the body of every rich text (lines, frames, style,
// kind, step factor, flags), and TeText, which adds paragraph numbering.
//
// TeBaseText stream:
//   lines     u8 owner flag, u32 count, count object pointers (TeTextLine)
//   frames    u8 owner flag, u32 count, per frame float left, top, right,
//             bottom and i16 page
//   u16 style id (through the text-style bank), i16 text kind, float step
//   factor, u8 text flags, u8 alignment override, u8 reserved (0)
// TeText stream: the TeBaseText part, then the numbering (te_num.h).
//
// The text owns its lines and frames. Reading drops null lines and frames,
// refuses a line referred to twice, and gives a text without frames its
// frame 0 (all sides 0, page -1).
#include <cstdint>

#include "documents/external_files.h"
#include "storage/containers/parray.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_num.h"

class MdFrgDefinition;
class TeTextLine;
class TeBank;

// One frame the text is laid out in: mm, top >= bottom; page is the index of
// the first line shown in it, -1 while it has none.
struct TeTextFrame {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    int page = -1;
};

// Frame kinds (text flags bits 0-1).
enum TeeTypFrame : int {
    teFrameFree = 0,
    teFrameOne = 1,
    teFrameMultiPage = 2,
};

class TeBaseText : public virtual TapeBase {
public:
    // Text flag bits.
    enum : uint8_t {
        kFrameKindMask = 0x03,
        kWidthModeMask = 0x0C,
        kHeightFromFrame = 0x10,
        kFillAllowed = 0x20,
        kEditorFlag = 0x40,
        kStoredFlags = 0x7F,
    };
    static constexpr uint8_t kNoAlign = 255;

    // An empty text of a kind: no line, frame 0 of a free text.
    explicit TeBaseText(int textKind);
    TeBaseText(TeBaseText& source, bool duplicate);
    explicit TeBaseText(TapeInit);
    TeBaseText(const TeBaseText&) = delete;
    TeBaseText& operator=(const TeBaseText&) = delete;
    ~TeBaseText() override;

    // The font state of the text's style (process-wide record).
    virtual TeTsMod* PtrCurStyle();
    virtual bool EnableSymFormat() { return false; }
    virtual bool GetInsertStatus() { return true; }
    virtual float GetBegDX() { return 0.0f; }
    virtual float GetBegDY() { return 0.0f; }
    virtual void RenumTT() {}
    virtual TeBaseText* Duplicate();
    // Copies the source; duplicate false moves its lines (their slots in the
    // source become null). Returns this text (TeText: null for a source that
    // is not a TeText).
    virtual TeBaseText* Init(TeBaseText& source, bool duplicate);
    virtual void GetExternalFilesNames(ZorDocExternalFiles& names);
    virtual void ReadingEnd();
    virtual bool ChangeInsertsFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);

    WsStyleId GetGlbStyle() const;
    WsStyleId GetStyle() const;
    // Stores the null id when id is the default in force, so the text keeps
    // following the default.
    void SetStyle(WsStyleId id);
    WsStyleId GetStoredStyle() const { return style_; }

    void CreateEmptyTextForTyp(int frameKind);
    void Erase();

    // Style variant of the text: 0 with more than three lines, else the line
    // count plus one per line holding an index, fraction or stacked group
    // begin before its last modifier, 0 once above 3.
    int CountLineExtend() const;
    // Whether a paragraph-starting line has this style.
    bool IsStylePresent(WsStyleId id) const;

    uint8_t FrameKind() const { return flags & kFrameKindMask; }
    // The index of one of the text's lines, -1 when it is none of them. Walks
    // over the lines in order find each next one at once.
    int IndexOfLine(const TeTextLine* line) const;

    // ---- painting (te_paint.cpp) ----
    // Text mm to device pixels through the current transform.
    virtual int MMToWindowCoord(float x, float y, long& X, long& Y, TeTrasformStruct* info);
    virtual void SetScale(float scale) { outScale = scale; }
    virtual void DrawGeoLine(float x1, float y1, float x2, float y2, bool flag);
    virtual void DrawGeoCircle(float cx, float cy, float r);
    virtual void DrawGeoArc(float cx, float cy, float x1, float y1, float x2, float y2);
    // Paints every line (or one) on dc at a scale and angle; colours, when
    // given, replace the styles' colours.
    void Draw(GDC* dc, float scale, float angle, unsigned long* colours);
    void DrawLine(GDC* dc, float scale, float angle, int index, unsigned long* colours);
    // Fonts stay in the font cache.
    void FlushFonts() {}
    // The font of a state for the text's output angle and scale.
    plat::HFONT GetFont(TeTsMod* style, float& extra, bool& trueType);
    void SelectFont(plat::HFONT font, bool select);
    bool IsEmpty() const;
    bool IsTTFontPresent();
    bool IsFillingPresent() const;

    // ---- formatting (te_format.cpp) ----
    // Lowers y from line index - 1's origin to line index's.
    void CalculateYForLine(int index, float& y);
    // Lays the lines out from y = 0; frame 0 becomes their union.
    TeTextFrame FormatText();
    // Distributes the lines of a multi-page text over its frames.
    void PostFormatMultiPageText();
    TeRect GabaritLinesInFrame(int frame) const;
    virtual TeCoordMM GetDistTxt();

    static void Read(reader& in, TeBaseText* text);
    static void Write(writer& out, const TeBaseText* text);
    // The frames array of the stream (reading replaces the old frames).
    static void ReadFrames(reader& in, PArray<TeTextFrame>& frames);
    static void WriteFrames(writer& out, const PArray<TeTextFrame>& frames);

    uint8_t flags = 0;
    PArray<TeTextLine> lines;
    PArray<TeTextFrame> frames;
    float stepFactor = 1.0f;
    int textKind = 0;
    uint8_t alignment = kNoAlign;
    float outScale = -1.0f;
    float outAngle = 5.0f;
    unsigned long* curColours = nullptr; // during a drawing call only
    class GDC* curGdc = nullptr;
    mutable uint32_t lineIndexHint = 0;

protected:
    WsStyleId style_;

private:
    void RemoveLines();
};

// A text (a table cell) that the filling of stamps and tables may write: not
// null and marked kFillAllowed.
inline bool FillAllowed(const TeBaseText* t) { return t && (t->flags & TeBaseText::kFillAllowed); }

class TeText : public TeBaseText {
public:
    explicit TeText(int textKind);
    TeText(TeText& source, bool duplicate);
    explicit TeText(TapeInit);
    ~TeText() override = default;

    TeBaseText* Init(TeBaseText& source, bool duplicate) override;
    TeBaseText* Duplicate() override { return new TeText(*this, true); }
    // Recomputes the numbers of the numbered paragraphs.
    void RenumTT() override;
    // The deepest numbering level counted (deeper ones count at this one).
    static constexpr uint16_t kMaxLevel = 63;

    static void Read(reader& in, TeText* text);
    static void Write(writer& out, const TeText* text);

    TeNum numbering;
};
