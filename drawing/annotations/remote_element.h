#pragma once
// The remote element sign: an outline (circle, rectangle with optional
// rounded corners, or slot) centred on the placement origin around a region
// of a view, a leader from the outline to a shelf and the designation
// letter written on the shelf. The knee of the shelf (`shelfPoint`, local
// frame) is the only stored position; every rebuild lays the leader, shelf
// and letter out from it and the outline.
//
// Outline kinds (`shape`): 0 circle of `radius`, 1 rectangle `width` x
// `height` (corners rounded by `cornerRadius` when it is below half of both
// sides), 2 slot (straight sides as long as the larger size, half circles
// beyond them); other values: no outline.
//
// Stream form ("MdRemoteElement"): the MdVplAnnObj part, the shelf pointer,
// u32 shape, four doubles (width, height, corner radius, radius), the label
// (TaText) in place and, from version 0x05900050, the shelf point (two
// doubles). Reading ends with a rebuild.
#include "drawing/annotations/base_text.h"
#include "drawing/annotations/shelf.h"
#include "storage/containers/parray.h"

class MbCurve2D;

class MdRemoteElement : public MdVplAnnObj, public MdShelfOwner {
public:
    static constexpr uint32_t kShelfPointVersion = 0x05900050;
    static constexpr int kLabelKind = 12;

    explicit MdRemoteElement(MdAbstractView& view);
    MdRemoteElement(const MdRemoteElement& other);
    explicit MdRemoteElement(TapeInit init);
    ~MdRemoteElement() override = default;

    PrObject* Duplicate() const override { return new MdRemoteElement(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_RemoteElement; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    void ReadingEnd(MdObjOwner& owner) override;
    // 12 rebuilds, 10 lays the label out again and rebuilds.
    bool OptionChanged(long id) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override { return label.ExistTrueType(); }
    bool ExistFilling() const override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override { ConstructAllPrimitives(view); }
    void RebuildAfterOwnerParametersChanged(double oldScale) override;

    // The outline as kernel curves in the local frame (the array emptied
    // first).
    void CreateSignMathCurves(PArray<MbCurve2D>& curves) const;
    // `primitives` anew from the outline.
    void CreateSignCurves();
    // The outline in the view's model coordinates (the caller owns it); null
    // without an outline.
    MbCurve2D* CreateSignContour() const;
    // Where the leader leaves the outline towards end (diagonal: towards
    // +x, +y); true when found.
    bool CalculateLeaderPoints(MbCartPoint& start, MbCartPoint& end, bool diagonal) const;
    // Lays the shelf out at the model point given (carried into the local
    // frame and kept), else at `shelfPoint`.
    void SetShelfPosition(const MbCartPoint* point, MdAbstractView* view);
    void ConstructAllPrimitives(MdAbstractView* view);
    void AddSignGabarit(MbRect& r) const;

    static void Read(reader& in, MdRemoteElement* obj);
    static void Write(writer& out, const MdRemoteElement* obj);

    uint32_t shape = 0;
    double width = 10.0;
    double height = 10.0;
    double cornerRadius = 0.0;
    double radius = 10.0;
    TaText label;
    MbCartPoint shelfPoint;
    PArray<TaCurve> primitives{0, 4, true};
};
