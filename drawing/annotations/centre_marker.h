#pragma once
// The centre marker: two axis lines crossing at the centre of a circle, arc,
// ellipse, elliptic arc, rectangle or regular polygon (the base curve), drawn
// in the axial-line style from the centre outwards; without axes a small
// centre cross (symbol 58).
//
// The placement's origin is the centre; axis 1 lies along local x (both ends
// y = 0, start x <= end x), axis 2 along local y. Each end of an axis is
// automatic (2 mm outside the base curve drawn at the view scale) or free
// (carried along when the marker moves or is rescaled):
//   bit 0 the end of axis 1, bit 1 its start, bit 2 the end of axis 2,
//   bit 3 its start.
// The marker has axes when axis 1 exists; axis 2 alone is neither drawn nor
// moved.
//
// Stream form ("MdCentreMarker"): the MdVplAnnObj part, axis 1 and axis 2 as
// object pointers, u8 flags (bits 0-3), the base curve as an object pointer.
#include <cstdint>

#include "drawing/annotations/ann_obj.h"
#include "drawing/annotations/datum_sign.h"
#include "drawing/shapes/line_seg_obj.h"

class MdCentreMarker : public MdVplAnnObj, public MdBaseCurveLink {
public:
    static constexpr uint8_t kAxis1End = 0x01;
    static constexpr uint8_t kAxis1Start = 0x02;
    static constexpr uint8_t kAxis2End = 0x04;
    static constexpr uint8_t kAxis2Start = 0x08;
    static constexpr uint8_t kAllAutomatic = 0x0F;
    // How far automatic ends stand outside the base curve, in mm.
    static constexpr double kOverhang = 2.0;

    // What the marker takes from its base curve: centre and axes, the half
    // extents along them (model units) and whether axes may be drawn.
    struct BaseCurveInfo {
        MbPlacement place;
        double a = 0.0;
        double b = 0.0;
        bool axesAllowed = true;
    };

    // In the view with two automatic axes, on the base curve (which may be
    // refused: see SetBaseCurve).
    MdCentreMarker(MdAbstractView& view, TaCurve* base);
    MdCentreMarker(const MdCentreMarker& other);
    explicit MdCentreMarker(TapeInit init);
    ~MdCentreMarker() override;
    MdCentreMarker& operator=(const MdCentreMarker&) = delete;
    // The base curve it stands on.
    void LooseParts(std::vector<TapeBase*>& parts) override;

    PrObject* Duplicate() const override { return new MdCentreMarker(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_CentreMarker; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    void OwnerParametersChanged(bool rotated, bool scaled, float oldScale) override;
    void WritingBeginEnd(bool begin) override { ShareLink(begin); }
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override { return LinkDependsOn(objects); }
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override { return LinkDependsOn(objects); }
    void ForgetAssociations(const List<MdViewObj>* objects) override { ForgetLink(objects); }
    // 0 without a base curve, else 1 after following it (the owner told).
    int BaseObjectChangedState();
    bool BaseObjectChanged() override { return BaseObjectChangedState() != 0; }
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override { PutMarker(false, false); }
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override;

    // Scales the free ends by k about the centre (ratios within LengthEps of
    // 1 are ignored).
    void ProcessChangeScale(double k);
    void PutMarker(bool continuous, bool hidden);
    // True when the curve is the base curve afterwards.
    bool SetBaseCurve(TaCurve* curve);
    // Deletes the axes asked for; their ends become automatic.
    void DeleteAxis(bool first, bool second);
    // Puts the axis on its local axis, sets the ends given and orders them.
    void CorrectAxis(MdAnnLineSeg& axis, const double* start, const double* end);
    bool GetBaseCurveInfo(BaseCurveInfo& info, const MbDirection* direction) const;
    void InitFromBaseCurve(const MbDirection* direction, const MbMatrix* motion);

    bool HasAxes() const { return axis1 != nullptr; }
    uint8_t Flags() const { return markerFlags; }
    void SetFlags(uint8_t flags) { markerFlags = uint8_t(flags & kAllAutomatic); }

    static void Read(reader& in, MdCentreMarker* obj);
    static void Write(writer& out, const MdCentreMarker* obj);

    MdAnnLineSeg* axis1 = nullptr;
    MdAnnLineSeg* axis2 = nullptr;

private:
    // Drops the axes and takes duplicates of the other's.
    void CopyAxes(const MdCentreMarker& other);

    uint8_t markerFlags = 0;
};
