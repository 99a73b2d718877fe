#pragma once
// The arc-length dimension: a dimension arc concentric with the measured
// arc, two extension lines (parallel to the arc's bisector, or radial for
// arcs longer than a half turn), arrows, the length text with the arc sign
// over it, and optionally a pointer line from the text to the measured arc
// (held as the further curve). Its local frame has the centre of the
// measured arc as origin and its x axis towards the arc's start. It may
// follow an arc of the view. The text sits on the dimension arc as the
// angular text does.
//
// Stream form: MdBaseLinDim part; f64 x, y of the first and of the second
// base point (the measured arc's ends, model coordinates); the base arc
// (object pointer, null allowed); the pointer line (object pointer, null
// allowed); u8 arc flags.
#include "drawing/dimensions/dimension.h"

class MbArc;
class MdGeoArc;

class MdArcDim : public MdBaseLinDim {
public:
    // Bit 0: the pointer line is drawn; bit 1: radial extension lines; bit 2:
    // bit 1 was set because the arc is longer than a half turn.
    enum ArcFlag : uint8_t { kPointer = 0x01, kRadial = 0x02, kAutoRadial = 0x04 };

    explicit MdArcDim(MdAbstractView* view);
    MdArcDim(const MdArcDim& other);
    explicit MdArcDim(TapeInit init);

    PrObject* Duplicate() const override { return new MdArcDim(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_ArcDim; }
    bool IsDegenerate() override;
    void WritingBeginEnd(bool begin) override;
    // The base curves it measures.
    void LooseParts(std::vector<TapeBase*>& parts) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override;
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override;
    void ForgetAssociations(const List<MdViewObj>* objects) override;
    // True when the dimension followed its arc (RebuildFromBase() == 1).
    bool BaseObjectChanged() override { return RebuildFromBase() == 1; }
    void Rebuild(MdAbstractView* view) override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;
    void CalcTextPositionWithoutShelf(const float* textAngle) override;
    virtual void ConstructAllPrimitives(MdAbstractView* view, const double* radius, const bool* clockwise,
                                        const float* textAngle);

    // 0 without a base arc, 2 when the arc has no length, else 1.
    int RebuildFromBase();
    // From an arc in model coordinates at the dimension radius.
    void InitFromArc(MdAbstractView* view, const MbArc& arc, double radius, bool keepText);
    void InitFromBaseCurve(const MbMatrix* matrix, bool recalcGabarit, const double* radius);
    void SetBaseCurve(TaCurve* curve, bool rebuild);
    void SetFromCentre(bool radial, bool rebuild);
    // The first (1) or the second base point in the local frame.
    void GetLocalBase(MbCartPoint& out, MdAbstractView& view, int which) const;
    void ConstructProjLines(MdAbstractView& view);
    void ConstructPointerToArc(MdAbstractView& view);
    void CalcTextPositionAndDimLineExtension(const float* textAngle);

    static void Read(reader& in, MdArcDim* obj);
    static void Write(writer& out, const MdArcDim* obj);

    MbCartPoint basePoint1;
    MbCartPoint basePoint2;
    MdGeoArc* baseArc = nullptr;
    uint8_t arcFlags = 0;
};
