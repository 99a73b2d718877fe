#pragma once
// Angular dimensions and the text placement on a dimension arc that they
// share with the arc-length dimension.
//
// MdAngDim measures the angle between two straight lines: a dimension arc
// centred on the vertex, two extension lines, arrows and an angle text. Its
// local frame has the vertex as origin and the oriented first line as x
// axis; the arc runs from angle 0 through the nominal, counter-clockwise or
// clockwise. MdAngBreakDim is drawn for a symmetric angle whose second line
// is the axis: one arrow, one extension line, twice the angle. Either may
// follow two line segments of the view.
//
// The text position of an arc text is in hundredths of a radian: beyond the
// arc's start (text place 1), beyond its end (2), or from its start (0, 3).
//
// Stream form: MdBaseDimension part; f64 x, y of the first and of the second
// base point (model coordinates); from version 0x05300002 the two base
// segments (object pointers, null allowed); above 0x05400001 one u8 (the
// angular flags), from 0x05300002 to 0x05400001 two bools (bits 0 and 1)
// instead. Without the byte, bit 2 comes from dimension flag bit 5, which is
// then cleared.
#include "drawing/constraints/dimension_link.h"
#include "drawing/dimensions/dimension.h"

class MbArc;
class MdAnnArc;
class MdGeoLineSeg;

// The vertex of the angle between the line through a1, b1 and the one
// through a2, b2; for one line through all four, the middle of the gap
// between the two segments. False for parallel distinct lines.
bool GetDimAngleCentre(const MbCartPoint& a1, const MbCartPoint& b1, const MbCartPoint& a2, const MbCartPoint& b2,
                       MbCartPoint& centre);

// The text placement family on the dimension arc (the dimension line, an
// MdAnnArc centred at the local origin) of an angular or arc-length dimension.
namespace arc_text {

// The arc's start and end as angles of its circle, and its sense (+1
// counter-clockwise); false when the dimension line is no arc.
bool GetDimArcParameters(const MdBaseDimension& dim, double& t1, double& t2, int& sense);
// The text angle of the stored position; whole turns removed when cut.
float GetTextPosParam(const MdBaseDimension& dim, bool cut = true);
// Stores the text place and position for a text angle given by the user.
// arcLength: a text beyond the start of a counter-clockwise arc starting at
// angle 0 is measured from 2pi.
void AnalyseTextPosParam(MdBaseDimension& dim, float textAngle, double t1, double t2, int sense,
                         bool arcLength);
// With a shelf: the shelf at the text angle and the dimension-line extension;
// false without a shelf (nothing done).
bool PlaceOnShelf(MdBaseDimension& dim, const float* textAngle, bool arcLength);
// The text along the arc, and the dimension-line extension.
void PlaceWithoutShelf(MdBaseDimension& dim, const float* textAngle, bool arcLength);
// The arc's radius times the layout factor (a new double, the caller's), or
// null when the layout keeps its size.
double* CheckLayoutScaling(MdBaseDimension& dim, MdAbstractView* view, double oldScale, const MbMatrix* m);
// The dimension arc, or null.
MdAnnArc* DimArc(const MdBaseDimension& dim);
// Whether the dimension arc runs clockwise (false without one).
bool IsClockwise(const MdBaseDimension& dim);

} // namespace arc_text

class MdAngDim : public MdBaseDimension, public AngDimensionLink {
public:
    static constexpr uint32_t kSegmentsVersion = 0x05300002;
    static constexpr uint32_t kFlagsAfterVersion = 0x05400001;
    // Bit 0 (bit 1): the first (second) line runs from its first to its
    // second limit point, clear the reverse; bit 2: the text stands on the
    // extension line.
    enum AngFlag : uint8_t { kFirstForward = 0x01, kSecondForward = 0x02, kTextOnProjLine = 0x04 };

    // makeArc: the dimension arc with arrows at both ends.
    MdAngDim(MdAbstractView* view, bool makeArc);
    MdAngDim(const MdAngDim& other);
    explicit MdAngDim(TapeInit init);
    ~MdAngDim() override;

    PrObject* Duplicate() const override { return new MdAngDim(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_AngDim; }
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    // A zero or full-turn angle.
    bool IsDegenerate() override;
    void WritingBeginEnd(bool begin) override;
    // The base curves it measures.
    void LooseParts(std::vector<TapeBase*>& parts) override;
    void ReadingEnd(MdObjOwner& owner) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override;
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override;
    void ForgetAssociations(const List<MdViewObj>* objects) override;
    // True when the dimension followed its lines (RebuildFromBase() == 1).
    bool BaseObjectChanged() override { return RebuildFromBase() == 1; }
    void JustOut() override;
    void Rebuild(MdAbstractView* view) override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;
    void CalcTextPositionWithoutShelf(const float* textAngle) override;
    virtual void ConstructAllPrimitives(MdAbstractView* view, const double* radius, bool clockwise,
                                        const float* textAngle, bool force);

    // AngDimensionLink
    const MbCurve2D* GetDimLineCurve() override;
    MdViewObj* GetBaseLine(int index) override;
    unsigned char GetBaseLineFlags() const override { return angFlags & 3; }

    // 0 without a base segment, 2 when the lines give no angle, else 1.
    int RebuildFromBase();
    bool InitFromBaseCurves(const MbMatrix* annMatrix, const double* radius);
    void SetBasePointsFromBaseCurves(MdAbstractView& view);
    void ConstructProjLines(MdAbstractView& view);
    void ConstructProjLine(MdAbstractView& view, bool first, double overrun);
    void CalcTextPositionAndDimLineExtension(const float* textAngle);
    bool CreateAndPlaceZeroText();

    static void Read(reader& in, MdAngDim* obj);
    static void Write(writer& out, const MdAngDim* obj);

    MbCartPoint basePoint1;
    MbCartPoint basePoint2;
    MdBaseText* zeroText = nullptr;
    MdGeoLineSeg* baseSegment1 = nullptr;
    MdGeoLineSeg* baseSegment2 = nullptr;
    uint8_t angFlags = kFirstForward | kSecondForward;

protected:
    // A model point in the local frame and back.
    MbCartPoint ToLocal(const MdAbstractView& view, const MbCartPoint& p) const;
    MbCartPoint ToModel(const MdAbstractView& view, const MbCartPoint& p) const;
};

class MdAngBreakDim : public MdAngDim {
public:
    explicit MdAngBreakDim(MdAbstractView* view);
    MdAngBreakDim(const MdAngBreakDim& other) : TapeBase(other), MdAngDim(other) {}
    explicit MdAngBreakDim(TapeInit init) : TapeBase(init), MdAngDim(init) {}

    PrObject* Duplicate() const override { return new MdAngBreakDim(*this); }
    MdeObjectType GetObjType() const override { return mdt_AngBreakDim; }
    // The end terminator is always none.
    void SetTerminators(const WsStyleId& begin, const WsStyleId& end) override;
    void ConstructAllPrimitives(MdAbstractView* view, const double* radius, bool clockwise,
                                const float* textAngle, bool force) override;
};
