#pragma once
// The linear break dimension: one extension line prolonging a straight base
// object (a line segment of the view, or two points) and a dimension line
// perpendicular to it with an arrow at the extension line and no terminator
// at its far end. It measures nothing: its nominal is 0 and its text is
// typed by hand.
//
// The local frame has its origin S at the chosen end of the base segment,
// its x axis perpendicular to the segment (towards the side of bit 1) and
// its y axis along the segment.
//
// Stream form: MdBaseLinDim part; from version 0x05300002 the base segment
// (object pointer, null allowed) and, with a base segment, its bits: from
// 0x05400002 one u8 (bits 0 and 1), before that two bools.
#include "drawing/dimensions/dimension.h"

class MdGeoLineSeg;

class MdLinBreakDim : public MdBaseLinDim {
public:
    static constexpr uint32_t kBaseVersion = 0x05300002;
    static constexpr uint32_t kByteVersion = 0x05400002;
    // Bit 0: at the start of the base segment (its point at the smaller
    // parameter), clear at its end; bit 1: the dimension line goes to the
    // left of the segment's direction, clear to the right.
    enum BreakFlag : uint8_t { kAtStart = 0x01, kLeft = 0x02 };

    MdLinBreakDim(MdAbstractView* view, const char* designation);
    MdLinBreakDim(const MdLinBreakDim& other);
    explicit MdLinBreakDim(TapeInit init);

    PrObject* Duplicate() const override { return new MdLinBreakDim(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_LinBreakDim; }
    bool IsDegenerate() override { return false; }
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
    bool GetRealNominal(double& value) const override {
        value = 0.0;
        return false;
    }
    // The end terminator is always none.
    void SetTerminators(const WsStyleId& begin, const WsStyleId& end) override;

    // From user input (model coordinates): the base segment or the points p
    // and q, and the point the dimension line goes through.
    void Init(MdGeoLineSeg* segment, const MbCartPoint& p, const MbCartPoint& q, MbCartPoint where);
    void InitFromBaseCurve();
    void ConstructAllPrimitives(MdAbstractView* view, const double* y, const double* x);
    void ConstructProjLine(double y);
    // New values (the caller's) for y and x when the layout scales.
    bool CheckLayoutScaling(MdAbstractView* view, double oldScale, const MbMatrix* m, double*& y, double*& x);

    static void Read(reader& in, MdLinBreakDim* obj);
    static void Write(writer& out, const MdLinBreakDim* obj);

    MdGeoLineSeg* baseSegment = nullptr;
    uint8_t breakFlags = kAtStart | kLeft;

private:
    // The placement at S (model coordinates) with its x axis at the angle.
    void PlaceAt(const MbCartPoint& s, double angle);
    void PlaceFromSegment();
};
