#pragma once
// Texts on a drawing: a rich text of the text engine placed by its own local
// frame (MdPlAnnObj), painted through the current drawing tool, measured and
// kept readable when the drawing is transformed.
//
// MdBaseText is the text inside other annotations (table cells, view-pointer
// letters, designations, leader and dimension texts); TaText is the free text
// a user places, with a horizontal alignment about its origin (alignMode: 0
// the origin at the left end, 1 at the middle, 2 at the right end; other
// values act as 0).
//
// A text object made for reading has no rich text until its stream is read;
// a stored pointer of another class leaves it without one. A text object
// without a rich text behaves as an empty text everywhere: empty extent,
// nothing drawn, degenerate, and it is written as a null pointer.
//
// Stream forms (base part first):
//   MdBaseText  MdPlAnnObj part; object pointer to the rich text
//   TaText      MdBaseText part; i32 alignMode from version 0x05900002 on
//               (older streams: 0)
#include "drawing/annotations/ann_obj.h"

class GDC;
class TeBaseText;
class TeText;
struct TeTrasformStruct;

class MdBaseText : public MdPlAnnObj {
public:
    // What DrawTextA is asked to draw; passed through, not interpreted here.
    enum TaeTextDrawingFlag : int { tdf_Text = 0 };

    // At the origin, an empty rich text of kind 0.
    MdBaseText();
    // At the placement, a new rich text of the kind; firstLine, when given,
    // becomes its measured first line.
    MdBaseText(const MbPlacement& placement, int textKind, const char* firstLine);
    // At the placement, holding the text itself (take) or a duplicate of it.
    MdBaseText(const MbPlacement& placement, TeBaseText& text, bool take);
    MdBaseText(const MdBaseText& other);
    explicit MdBaseText(TapeInit init);
    ~MdBaseText() override;

    PrObject* Duplicate() const override { return new MdBaseText(*this); }
    // The placement part, then a copy of the other's text.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Text; }
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override;
    void ReadingEnd(MdObjOwner& owner) override;
    // 14: reformats when the text uses a changed local text style.
    bool OptionChanged(long id) override;
    // Keeps the text readable: a mirroring transformation turns it round
    // over the mirrored interval instead of mirroring it.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override;
    bool ExistFilling() const override;
    void GetLocalGabarit(MbRect& r) override;
    void JustOut() override { DrawTextA(tdf_Text); }
    // Paints the lines through the current drawing tool in the local frame.
    virtual void DrawTextA(TaeTextDrawingFlag flag);

    // Replaces the first line and measures it at scale 1 on the screen.
    void SetFirstLine(const char* s);
    // Erases the text (kind 0 keeps the kind) and resets the placement.
    void Clear(int textKind);
    // Drops the fonts and lays the text out again.
    void Reformat();
    // Copies the given text into the held one.
    void Init(TeBaseText& source);
    // Frame 0 becomes the extent of its lines.
    void CalculateGabarit();
    // Paints the first line into dc at the text's own scale.
    void DrawFirstLine(GDC* dc);
    // A designation letter (of a view pointer, a cut line): the editor bit
    // of the text set and its first line aligned about the middle.
    void MakeDesignation();

    TeBaseText* GetText() const { return text_; }

    static void Read(reader& in, MdBaseText* obj);
    static void Write(writer& out, const MdBaseText* obj);

protected:
    TeBaseText* text_ = nullptr;
};

// The converter installed while a text is painted: text millimetres through
// the current drawing tool's annotation mapping, truncated toward zero.
void MdBaseTextMMToWindowCoord(float x, float y, long& X, long& Y, TeBaseText* text, TeTrasformStruct* info);

class TaText : public MdBaseText {
public:
    // The first version whose stream carries the alignment.
    static constexpr uint32_t kAlignVersion = 0x05900002;

    TaText(const MbPlacement& placement, bool modelBound, int textKind, const char* firstLine);
    // At (x, y) with the axes of the sheet, one line "А" (Cyrillic).
    TaText(double x, double y, int textKind);
    TaText(const MbPlacement& placement, bool modelBound, const TeText& text);
    // At the model point p of the view turned by angle; model-bound.
    TaText(MdAbstractView& view, const MbCartPoint& p, double angle, const TeText& text);
    TaText(const TaText& other) : TapeBase(other), MdBaseText(other), alignMode(other.alignMode) {}
    explicit TaText(TapeInit init) : TapeBase(init), MdBaseText(init) {}

    PrObject* Duplicate() const override { return new TaText(*this); }
    void Assign(const PrObject& other) override;
    // 0: reformats; others as MdBaseText.
    bool OptionChanged(long id) override;
    // The MdBaseText extent shifted by the alignment.
    void GetLocalGabarit(MbRect& r) override;
    void DrawTextA(TaeTextDrawingFlag flag) override;

    // The x shift of the text relative to its origin for the alignment.
    double XShiftTP();

    static void Read(reader& in, TaText* obj);
    static void Write(writer& out, const TaText* obj);

    int32_t alignMode = 0;
};
