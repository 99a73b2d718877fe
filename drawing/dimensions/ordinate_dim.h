#pragma once
// The level mark: the height of a marked point above a zero point, shown as
// an ordinate text with sign (thousandths). The local frame has the marked
// point as origin (kept in the view frame) and its x axis horizontal on the
// sheet. The form is kept in the text place bits of the dimension flags:
//   0   a level mark on a shelf: an extension line from the point, a vertical
//       leader to the shelf, the text on the shelf;
//   8   the text alone at the marked point;
//   16  the text anywhere, joined to the point by a straight leader;
//   24  nothing is rebuilt.
// The marked point and the zero point can be parametric, for the ordinate
// driving constraint.
//
// Stream form: MdBaseDimension part; f64 x, f64 y of the zero point (model
// coordinates); from version 0x05400002 the zero and the marked parametric
// points (object pointers written only when they carry anything).
#include "drawing/constraints/dimension_link.h"
#include "drawing/dimensions/dimension.h"
#include "drawing/shapes/curve_frame.h"

class ParPoint;

class MdOrdinateDim : public MdBaseDimension, public MdParObj, public OrdinateDimensionLink {
public:
    static constexpr uint32_t kParPointsVersion = 0x05400002;
    enum Form : int { kOnShelf = 0, kTextOnly = 8, kWithLeader = 16, kFixed = 24 };

    explicit MdOrdinateDim(MdAbstractView* view);
    MdOrdinateDim(const MdOrdinateDim& other);
    explicit MdOrdinateDim(TapeInit init);
    ~MdOrdinateDim() override;

    PrObject* Duplicate() const override { return new MdOrdinateDim(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_OrdinateDim; }
    bool IsDegenerate() override { return false; }
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    // 0 the zero point, 1 the marked point.
    ParPoint* GetOrCreateParPoint(int index, void* coordinates) override;
    void Rebuild(MdAbstractView* view) override;
    // The arguments are ignored: the leader gets the mark of the form.
    void SetTerminators(const WsStyleId& begin, const WsStyleId& end) override;
    void CalcTextPositionWithoutShelf(const float*) override {}

    int GetForm() const { return flags & kPlaceMask; }
    void SetCoordSystem(const MbCartPoint& p, bool inView, MdAbstractView* view);
    // From user input (model coordinates): the marked point and the zero
    // point; then the point for the shelf or the text.
    void BaseInit(MdAbstractView* view, const MbCartPoint& marked, const MbCartPoint* zero);
    void InitTextPos(MdAbstractView* view, MbCartPoint t);
    void ConstructAllPrimitives(MdAbstractView* view, bool recalc, const MbCartPoint* k);
    void CreateShelf();
    void ChangeType(int form, MdAbstractView* view);
    // Whether the mark hangs under its level.
    bool LtIsCeiling() const;

    static void Read(reader& in, MdOrdinateDim* obj);
    static void Write(writer& out, const MdOrdinateDim* obj);

    ParPoint* zeroParPoint = nullptr;
    ParPoint* markedParPoint = nullptr;
    MbCartPoint zeroPoint;

private:
    MbCartPoint MarkedPoint() const;
    void ReleaseParams();
    // The text at a new origin of the local frame, no longer model-bound.
    void MoveTextTo(const MbCartPoint& origin);
};
