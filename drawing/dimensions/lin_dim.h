#pragma once
// Linear dimensions.
//
// MdLinDim measures the distance between two defining points along a
// measuring direction: aligned (the direction follows the line through the
// points) or of fixed direction (an angle of its own). Its local frame has
// the first defining point as origin (kept in the view frame, bound to the
// model) and the measuring direction as x axis; the second point is kept in
// model coordinates. The dimension line lies at a local y, the extension
// lines run from the defining points to it and overrun it by the extension
// overrun option. The defining points and the direction can be parametric,
// so that driving dimensions can use them.
//
// MdLinDim2Obj measures the distance of a point c from a straight object
// through a and b, perpendicular to it: always of fixed direction, with a
// third parametric point on the straight object.
//
// Stream forms (base part first):
//   MdLinDim      MdBaseLinDim part; f64 x, f64 y of the second point; i16
//                 oblique angle; from version 0x05400001: u8 flags (bit 0
//                 aligned, bit 1 text on the extension line), the two
//                 parametric points; from 0x05400002 i16 extension-line
//                 length. Streams from 0x05300002 to before 0x05400001 hold
//                 one ignored u8 after the angle.
//   MdLinDim2Obj  MdBaseLinDim part; f64 x, f64 y of the second point; from
//                 0x05400001 three parametric points (before: one ignored
//                 i16); from 0x05400002 i16 extension-line length.
#include "drawing/constraints/dimension_link.h"
#include "drawing/dimensions/dimension.h"

class ParCoord;
class ParPoint;

class MdLinDim : public MdBaseLinDim, public LinDimensionLink {
public:
    static constexpr uint32_t kOldLayoutVersion = 0x05300002;
    static constexpr uint32_t kParPointsVersion = 0x05400001;
    static constexpr uint32_t kLengthVersion = 0x05400002;

    enum LinFlag : uint8_t { kAligned = 0x01, kTextOnProjLine = 0x02, kOldLayout = 0x04 };

    MdLinDim(MdAbstractView& view, const char* designation);
    MdLinDim(const MdLinDim& other);
    explicit MdLinDim(TapeInit init);
    ~MdLinDim() override;

    PrObject* Duplicate() const override { return new MdLinDim(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_LinDim; }
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    void WritingBeginEnd(bool begin) override;
    void ReadingEnd(MdObjOwner& owner) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* coordinates) override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void Rebuild(MdAbstractView*) override { RebuildByType(nullptr, nullptr, nullptr, nullptr); }
    void RebuildAfterRotate(MdAbstractView* view) override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;

    // LinDimensionLink
    bool IsStraightDistance() const override { return (linFlags & kAligned) != 0; }
    bool IsBetweenTwoObjects() const override { return false; }
    ParCoord* GetOrCreateParamDir(bool create) override;

    void BaseInit(const MbCartPoint& p1, const MbCartPoint& p2);
    void InitDimLineAndText(MbCartPoint& where);
    void SetPlaceByDimensionType(const MbCartPoint& p1, const double* angle);
    void CheckDimType(MdAbstractView* view);
    bool CalculateDimValueAndText(MdAbstractView* view);
    double CalcDimLineYAndtanShift(const double* y, double& tanShift) const;
    void ConstructAllPrimitives(MdAbstractView* view, bool recalc, const double* y, const float* textX);
    void ConstructProjLines(MdAbstractView* view, const MbCartPoint* q);
    void CalcTextPositionAndDimLineExtension(const float* textX);
    void CreateAndPlaceZeroText();
    void RebuildByType(const MbCartPoint* p1, const double* angle, const MbMatrix* m, const double* y);
    // A new double (the caller's) or null when nothing changes.
    double* CheckLayoutScaling(double oldScale, const MbMatrix* m);

    // The first defining point in model coordinates.
    MbCartPoint FirstPoint() const;
    // A point between model coordinates and the local frame.
    MbCartPoint ModelToLocal(const MbCartPoint& p) const;

    static void Read(reader& in, MdLinDim* obj);
    static void Write(writer& out, const MdLinDim* obj);

    ParPoint* parPoint1 = nullptr;
    ParPoint* parPoint2 = nullptr;
    ParCoord* parDir = nullptr;
    MbCartPoint point2;
    MdBaseText* zeroText = nullptr;
    int32_t obliqueAngle = 0;
    int32_t projLength = 0;
    uint8_t linFlags = kAligned;

protected:
    // The points from their parametric forms or through geoMatrix; a fixed
    // direction takes the angle given, else the x axis through annMatrix.
    void TransformWith(const MbMatrix& geoMatrix, const MbMatrix& annMatrix, const double* angle, bool fixed);
    void ReleaseParams();
    // The placement at the model point p1 with its x axis at the angle;
    // model-bound.
    void PlaceAt(const MbCartPoint& p1, double angle);
    void FitProjLine(MdAnnLineSeg*& line, MbCartPoint from, MbCartPoint to, bool skip, double overrun);
};

class MdLinDim2Obj : public MdLinDim {
public:
    MdLinDim2Obj(MdAbstractView& view, const char* designation);
    MdLinDim2Obj(const MdLinDim2Obj& other);
    explicit MdLinDim2Obj(TapeInit init);
    ~MdLinDim2Obj() override;

    PrObject* Duplicate() const override { return new MdLinDim2Obj(*this); }
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* coordinates) override;
    bool IsBetweenTwoObjects() const override { return true; }

    void Init1(const MbCartPoint& a, const MbCartPoint& b, const MbCartPoint& c, const MbCartPoint& d,
               MdAbstractView* view);
    bool CalculateP3(MbCartPoint& out) const;
    // Whether the third point is solved or linked to a geometric object.
    bool IsThirdActive() const;

    static void Read(reader& in, MdLinDim2Obj* obj);
    static void Write(writer& out, const MdLinDim2Obj* obj);

    ParPoint* parPoint3 = nullptr;

private:
    bool AngleFromThird(double& angle) const;
};
