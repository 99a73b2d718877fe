#pragma once
// The dimensions of circles and arcs: MdDiamDim the diameter, MdRadiusDim the
// radius and MdRadBreakDim a radius drawn as a stepped line. They share the
// base MdCircleDim: the placement lies at the centre of the circle, its x
// axis points to where the dimension line meets the circle, and lengths of
// the local frame are sheet millimetres. Bound to a circle or arc object of
// the view (the base curve), a dimension takes centre and radius from it and
// follows its changes. Where the dimension points outside an arc, a thin
// extension arc (the further curve) prolongs the arc up to the dimension
// line.
//
// Bit 7 of the dimension flags is the kinds' own: a broken dimension line for
// the diameter (one arrow, the line stops just past the centre), a line not
// drawn from the centre for the radius.
//
// Stream form (all three kinds): MdBaseLinDim part; from version 0x05300002
// the base curve (object pointer, null allowed); from 0x05400002 the
// extension arc (object pointer, null allowed).
#include "drawing/constraints/dimension_link.h"
#include "drawing/dimensions/dimension.h"

class MbArc;
class MdAnnLineSeg;

class MdCircleDim : public MdBaseLinDim, public CircleDimensionLink {
public:
    static constexpr uint32_t kBaseVersion = 0x05300002;
    static constexpr uint32_t kExtensionVersion = 0x05400002;

    MdCircleDim(MdAbstractView* view, const char* designation, bool withLine);
    MdCircleDim(const MdCircleDim& other);
    explicit MdCircleDim(TapeInit init);

    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override;
    // The base curves it measures.
    void LooseParts(std::vector<TapeBase*>& parts) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override;
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override;
    void ForgetAssociations(const List<MdViewObj>* objects) override;
    bool BaseObjectChanged() override;
    void Rebuild(MdAbstractView* view) override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;
    // The x axis turns to the angle (pi more for a reversed shelf); the text
    // goes offset along the dimension line from its anchor end.
    void ChangeShelfParameters(double offset, double angle, MdAbstractView* view) override;

    // CircleDimensionLink
    ParCoord* GetParamRadius(void* constraints) override;

    virtual void ConstructDimLine(MdAbstractView*, bool) {}
    virtual void CalcTextPositionAndDimLineExtension(MdAbstractView* view, const float* textX) = 0;

    // Takes c when it is a circle or arc object of the view (else none).
    void SetBaseCurve(TaCurve* c, bool init);
    void InitFromBaseCurve(bool forceText, bool calcGabarit);
    // p: the user's point for the line and the text (model coordinates);
    // arc: the measured arc when there is no base curve.
    void ConstructAllPrimitives(MdAbstractView* view, const MbCartPoint* p, const MbArc* arc);
    // Builds or drops the extension arc; true when a radius turned its x axis
    // round instead.
    bool ConstructArcExtension(MdAbstractView* view, const MbArc* arc, bool fromBase);

    // The first and second point of the dimension line when it is a
    // segment (false otherwise).
    bool LinePoints(MbCartPoint& a, MbCartPoint& e) const;
    bool IsBroken() const { return (flags & kKindBit) != 0; }
    // The view's scale, 1 without a view.
    static double ScaleOf(const MdAbstractView* view);

    static void Read(reader& in, MdCircleDim* obj);
    static void Write(writer& out, const MdCircleDim* obj);

    TaCurve* baseCurve = nullptr;

protected:
    // The x axis at the angle, the origin kept.
    void TurnTo(double angle);
    // The knee's x for a rebuild after the kind bit changed.
    bool ShelfKneeX(float& x) const;
    // Without a dimension-line extension, the shelf from the end of the
    // dimension line nearer to the text point (the start only when allowed;
    // the text position 0 at the start, 100 at the end).
    void PlaceShelf(MdAbstractView* view, const float* textX, bool startAllowed);
};

class MdDiamDim : public MdCircleDim {
public:
    MdDiamDim(MdAbstractView* view, const char* designation);
    MdDiamDim(const MdDiamDim& other) : TapeBase(other), MdCircleDim(other) {}
    explicit MdDiamDim(TapeInit init) : TapeBase(init), MdCircleDim(init) {}

    PrObject* Duplicate() const override { return new MdDiamDim(*this); }
    MdeObjectType GetObjType() const override { return mdt_DiamDim; }
    // A broken line has no begin terminator.
    void SetTerminators(const WsStyleId& begin, const WsStyleId& end) override;
    void ConstructDimLine(MdAbstractView* view, bool checkArrows) override;
    void CalcTextPositionAndDimLineExtension(MdAbstractView* view, const float* textX) override;

    void ChangeTerminatorsAfterToggleBreakDimLine();
    void RebuildAfterToggleBreakDimLine(MdAbstractView* view);
};

class MdRadiusDim : public MdCircleDim {
public:
    MdRadiusDim(MdAbstractView* view, const char* designation);
    MdRadiusDim(const MdRadiusDim& other) : TapeBase(other), MdCircleDim(other) {}
    explicit MdRadiusDim(TapeInit init) : TapeBase(init), MdCircleDim(init) {}

    PrObject* Duplicate() const override { return new MdRadiusDim(*this); }
    MdeObjectType GetObjType() const override { return mdt_RadiusDim; }
    // The begin terminator is always none.
    void SetTerminators(const WsStyleId& begin, const WsStyleId& end) override;
    void CalcTextPositionWithoutShelf(const float* textX) override;
    void ConstructDimLine(MdAbstractView* view, bool checkArrows) override;
    void CalcTextPositionAndDimLineExtension(MdAbstractView* view, const float* textX) override;

    // Whether the shelf's knee lies inside the circle (both: also beyond the
    // centre side).
    bool ShelfInsideCircle(bool both) const;
    void ToggleTerminator();
    static void SetInvisibleOrThin(TaCurve& curve, bool invisible);
    void RebuildAfterChangeFromCentre(MdAbstractView* view);
};

class MdRadBreakDim : public MdCircleDim {
public:
    MdRadBreakDim(MdAbstractView* view, const char* designation);
    MdRadBreakDim(const MdRadBreakDim& other) : TapeBase(other), MdCircleDim(other) {}
    explicit MdRadBreakDim(TapeInit init) : TapeBase(init), MdCircleDim(init) {}

    PrObject* Duplicate() const override { return new MdRadBreakDim(*this); }
    MdeObjectType GetObjType() const override { return mdt_RadBreakDim; }
    void CalcTextPositionWithoutShelf(const float* textX) override;
    void CalcTextPositionAndDimLineExtension(MdAbstractView*, const float* textX) override {
        CalcTextPositionWithoutShelf(textX);
    }

    // A four-point polyline with the start mark 58 and the end terminator.
    void CreateDefaultDimLine(const WsStyleId& endTerminator);
};
