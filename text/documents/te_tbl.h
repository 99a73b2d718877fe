#pragma once
// Text tables: rich-text cells, each with a rectangle in millimetres, an
// optional name and a cell id, plus straight table lines drawn with the
// system pens. Tables are the bodies of title blocks and the tables drawn on
// text pages; the inline table object of text lines holds one.
//
// Stream form of a table (TeTbl::Read / TeTbl::Write):
//   cells       u8 owns flag, u32 count, count object pointers (TeBaseText)
//   rectangles  u8 owns flag, u32 count, per cell float left, top, right, bottom
//   names       one text per cell; an empty text is a cell without a name
//   ids         u32 count, count u32 values (0xFFFF: no id)
//   lines       u8 owns flag, u32 count, per line float x1, y1, x2, y2, i16 type
//   flags       u8
// A table kept as a whole catalog entry (ReadFromFile) of a version below
// 0x05900001 starts with an object pointer to the text styles its cells use.
//
// Reading keeps cell i described by item i of every array: a cell that is
// not a rich text is dropped with its items, and the four arrays are cut to
// the shortest one.
//
// Line types and the system pens that draw them: 0 pen 0, 1 pen 1, 3 pen 3
// dashed, 4 pen 4, 5 pen 7 dashed; 2, 6 and any other type draw nothing.
#include <cstdint>
#include <string>

#include "documents/external_files.h"
#include "documents/style_id.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"
#include "gui/values/values.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_text.h"  // the table owns its cells' texts

class GDC;
class MdFrgDefinition;
class TeTbl;

// {left, top, right, bottom} in mm, y upward (top >= bottom when well formed).
struct TeRectMM {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const TeRectMM&) const = default;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    // Left the smaller x, top the larger y.
    TeRectMM Normalized() const;
};

class TeTblLine {
public:
    TeTblLine() = default;
    TeTblLine(float x1, float y1, float x2, float y2, int type)
        : x1(x1), y1(y1), x2(x2), y2(y2), type(type) {}

    // The system pen of the type, -1 for none.
    int PenIndex() const;
    // Colour and width (pixels) of the type's pen; 0 and 1 without a pen.
    unsigned long GetColor() const;
    int GetWidth() const;
    // The width in device pixels the line is drawn with where a millimetre
    // of the table takes pixelsPerMm pixels: the pen's width on paper at
    // that scale, rounded, at least a pixel, and on the screen at least the
    // pen's screen width; 1 without a pen.
    int DeviceWidth(double pixelsPerMm) const;
    // Orders the ends along the line: a horizontal line (|y1 - y2| <= 0.01)
    // from the smaller x, any other from the smaller y.
    void Normalize();
    void PutLine(TeTbl* table, GDC* dc, unsigned long* colour);

    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    int type = 0;
};

// An affine placement: X = m0 x + m1 y + m2, Y = m3 x + m4 y + m5 (truncated).
class TeMatrix {
public:
    // The table origin goes to (x0, y0), the point 1000 mm along x to
    // (x1, y1), the point 1000 mm along y to (x2, y2).
    TeMatrix(double x0, double y0, double x1, double y1, double x2, double y2);
    void MMToWindowCoord(float x, float y, long& X, long& Y) const;

    double m[6];
};

class TeTbl : public virtual TapeBase {
public:
    enum : uint8_t { kFlagBits = 0x07 };
    static constexpr uint32_t kNoId = 0xFFFF;
    static constexpr uint32_t kAppend = 0xFFFFFFFF;

    // Empty, flag bits 0-2 set.
    TeTbl();
    explicit TeTbl(TapeInit);
    TeTbl(const TeTbl& other);
    // One cell of a text kind framed by four lines of a type, w x h mm.
    TeTbl(int textKind, unsigned lineType, float width, float height);
    TeTbl& operator=(const TeTbl& other);
    ~TeTbl() override;

    virtual void GetExternalFilesNames(ZorDocExternalFiles& names);
    // mm to device units, rounded half away from zero; no offset.
    virtual void MMToWindowCoord(float x, float y, long& X, long& Y);
    virtual bool ReadFromFile(reader& in);
    virtual bool WriteToFile(writer& out);
    // Aligns the cell rectangles on a common grid and merges collinear lines;
    // once after reading.
    virtual void ReadingEnd();
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);

    // Takes the text, rectangle and name (may be null); appends when the
    // index is kAppend or not below the count.
    void AddCell(TeBaseText* text, TeRectMM* rect, std::string* name, unsigned id, unsigned index = kAppend);
    void AddLine(TeTblLine* line);
    void Erase();
    // True when the table has content: a cell with text, or a line longer
    // than 0.01 mm.
    bool IsEmpty() const;
    bool IsFillingPresent() const;
    bool IsStylePresent(WsStyleId id) const;
    // The union of the cell rectangles; all 0 without cells.
    TeRectMM TableGabarit() const;
    void Draw(GDC* dc, float scale, float angle, unsigned long* colour);

    uint32_t CellCount() const { return cells.Count(); }
    uint8_t Flags() const { return flags; }
    void SetFlags(uint8_t f) { flags = uint8_t(f & kFlagBits); }

    static void Read(reader& in, TeTbl* table);
    static void Write(writer& out, const TeTbl* table);

    uint8_t flags = kFlagBits;
    PArray<TeBaseText> cells{0, 5, true};
    PArray<TeRectMM> rects{0, 5, true};
    PArray<std::string> names{0, 5, true};
    SArray<unsigned int> ids{0, 5};
    PArray<TeTblLine> lines{0, 5, true};
};

// Draws one line of a table, its points (dx + x, dy + y) converted by the
// table, the text or the matrix. A forced colour replaces the pen's.
void PutTblLine(TeTbl* table, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour);
// Draws the outline of a window rectangle with a solid pen of a system pen
// (the frame pens of sheets).
void DrawPenOutline(GDC& dc, const Rect_<long>& r, int systemPen, double pixelsPerMm);
void PutTblLine(TeBaseText* text, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour);
void PutTblLine(TeMatrix* matrix, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour);
