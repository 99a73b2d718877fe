#pragma once
// The base of every dimension of a drawing, and the base of the dimensions
// whose dimension line runs straight along their local x axis.
//
// MdBaseDimension owns the measured value (the nominal), the dimension text
// (held in place), the dimension line with its two terminators, a piece of
// dimension line under a text standing outside (the extension), two extension
// lines, one further curve of some kinds, an optional shelf, the text
// position and the dimension flags. The kinds build the lines in Rebuild.
//
// Dimension flags: bit 0 first extension line left out, bit 1 second left
// out, bit 2 text position fixed by hand, bits 3-4 text place (0 between the
// extension lines, 1 beyond the first end, 2 beyond the second end, 3 on the
// extension line), bits 5 and 6 the begin and end terminator switched to the
// outside arrow by CheckArrowInside.
//
// The text position is kept within the 16 bits it is stored in.
//
// Stream forms (base part first):
//   MdBaseDimension  MdVplAnnObj part; f64 nominal; u8 flags; object pointers
//                    of the dimension line, the extension, the first and the
//                    second extension line; the shelf (u8 present, shelf);
//                    the text in place; i16 text position
//   MdBaseLinDim     MdBaseDimension part; string fit designation
#include <string>

#include "drawing/annotations/shelf.h"
#include "drawing/dimensions/dim_text.h"

class MdAnnLineSeg;
class TaCurve;

class MdBaseDimension : public MdVplAnnObj, public MdShelfOwner {
public:
    enum Flag : uint8_t {
        kNoFirstLine = 0x01,
        kNoSecondLine = 0x02,
        kHandPosition = 0x04,
        kPlaceMask = 0x18,
        kBeginSwitched = 0x20,
        kEndSwitched = 0x40,
        kKindBit = 0x80,
    };
    static constexpr uint16_t kNoTerminator = 50, kArrow = 51, kOutsideArrow = 52;

    // Whether shelves and hand-set offsets follow scale changes; false at
    // load, set from outside the library.
    static bool dimensionLayoutScaling;

    MdBaseDimension(MdAbstractView* view, unsigned textKind);
    MdBaseDimension(const MdBaseDimension& other);
    explicit MdBaseDimension(TapeInit init);
    ~MdBaseDimension() override;

    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override;
    void ReadingEnd(MdObjOwner& owner) override;
    bool OptionChanged(long id) override;
    bool ExistTrueType() override { return text.ExistTrueType(); }
    bool ExistFilling() const override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;

    virtual bool GetRealNominal(double& value) const {
        value = nominal;
        return true;
    }
    virtual void SetTerminators(const WsStyleId& begin, const WsStyleId& end);
    virtual void ChangeShelfParameters(double length, double angle, MdAbstractView* view);
    virtual void CalcTextPositionWithoutShelf(const float* x) = 0;
    virtual bool RegenerateText();

    // 1 the begin terminator, other values the end's; 50 without a line.
    WsStyleId GetTerminator(int which) const;
    bool CheckArrowInside();
    void InitShelfAndText(MdAbstractView* view, const MbCartPoint* anchor, const MbCartPoint* knee);
    void InitShelf(MdAbstractView* view, const MbCartPoint& knee);
    void PlaceTextOverProjLine(const MbCartPoint& p, MdBaseText* text, MdAbstractView* view);

    int TextPlace() const { return (flags & kPlaceMask) >> 3; }
    void SetTextPlace(int place) { flags = uint8_t((flags & ~kPlaceMask) | ((place & 3) << 3)); }
    // The text position, kept within 16 bits.
    void SetTextPosition(double value);
    // The view given, else the owning one.
    MdAbstractView* ViewOf(MdAbstractView* view) const { return view ? view : GetView(); }

    static void Read(reader& in, MdBaseDimension* obj);
    static void Write(writer& out, const MdBaseDimension* obj);

    double nominal = 0.0;
    uint8_t flags = 0;
    TaCurve* dimLine = nullptr;
    TaCurve* dimLineExt = nullptr;
    MdAnnLineSeg* projLine1 = nullptr;
    MdAnnLineSeg* projLine2 = nullptr;
    TaCurve* further = nullptr;
    MdDimensionText text;
    int32_t textPosition = 0;

protected:
    void DeleteCurves();
    // The parts that make the extent, in order: the dimension line (when its
    // style is visible), its extension, the extension lines, the further
    // curve, the shelf's leader and shelf, the text.
    template <class Visit>
    void ForEachMeasuredPart(Visit visit);
};

// The text place of an angular text: 0 inside, 8 beyond the first side, 16
// beyond the second side.
int CalcTextPlaceByAngles(double a1, double a2, int sense, double t);
// Removes whole turns: the result lies strictly between -2pi and 2pi.
void CutWholeTurns(float& angle);

class MdTolerancedDim {
public:
    MdTolerancedDim() = default;
    explicit MdTolerancedDim(const char* designation);
    virtual ~MdTolerancedDim() = default;

    std::string designation;
};

class MdBaseLinDim : public MdBaseDimension, public MdTolerancedDim {
public:
    // withLine: a dimension line from (0, 0) to (0, 0) with arrows.
    MdBaseLinDim(MdAbstractView* view, const char* designation, bool withLine);
    MdBaseLinDim(const MdBaseLinDim& other);
    explicit MdBaseLinDim(TapeInit init);

    void Assign(const PrObject& other) override;
    void CalcTextPositionWithoutShelf(const float* x) override;
    bool RegenerateText() override;

    void CorrectHandTextPosition(MdAbstractView* view, double oldScale);

    static void Read(reader& in, MdBaseLinDim* obj);
    static void Write(writer& out, const MdBaseLinDim* obj);
};
