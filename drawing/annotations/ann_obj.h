#pragma once
// The bases of every annotation object and dimension.
//
// MdAnnObj marks an object as an annotation (kind 0). MdPlAnnObj gives it a
// local frame (a placement in the owner's annotation frame) and the
// model-bound bit: with bit 0 of `flags` set the origin follows the geometry
// of the view (model transformations, changes of the view scale) while the
// axes follow the annotation transformation. MdPlGabAnnObj caches its local
// extent until it is marked dirty. MdVplAnnObj regenerates its primitives
// from its defining data after every transformation or change of its view.
//
// Painting enters through MdPlAnnObj::Out: the local extent is tested
// against the tool's clip rectangle (WillDraw), the local frame is pushed on
// the annotation matrix stack and JustOut draws the primitives in local
// coordinates; clip stack, matrix stack and the filter's pass-all level are
// as before afterwards.
//
// Stream forms (base part first):
//   MdAnnObj       the TaSimpObj part
//   MdPlAnnObj     MdAnnObj part; the placement (six doubles); u8 model-bound
//                  flag (0 or 1) from version 0x05000002 on
//   MdPlGabAnnObj  MdPlAnnObj part; the local extent (four doubles); the
//                  writer recomputes a dirty extent first, reading makes it
//                  clean
//   MdVplAnnObj    MdPlGabAnnObj part; before 0x05000002 two doubles (skipped)
//                  and the u8 model-bound flag
#include <cstdint>

#include "drawing/model/sheet_matrix.h"
#include "drawing/model/view_obj.h"
#include "geometry/curves/mb_placement.h"

class MbDirection;


class MdAnnObj : public TaSimpObj {
public:
    MdAnnObj(MdObjOwner* owner, unsigned char layer) : TaSimpObj(owner, layer) {}
    MdAnnObj(const MdAnnObj& other) : TapeBase(other), TaSimpObj(other) {}
    explicit MdAnnObj(TapeInit init) : TapeBase(init), TaSimpObj(init) {}

    int GetType() const override { return mdk_Annotation; }

    static void Read(reader& in, MdAnnObj* obj) { TaSimpObj::Read(in, obj); }
    static void Write(writer& out, const MdAnnObj* obj) { TaSimpObj::Write(out, obj); }
};

class MdPlAnnObj : public MdAnnObj {
public:
    // The first version whose stream carries the model-bound flag here.
    static constexpr uint32_t kFlagVersion = 0x05000002;

    // At the placement, owned by owner; bit 0 clear.
    MdPlAnnObj(const MbPlacement& placement, MdObjOwner* owner, unsigned char layer = 0)
        : MdAnnObj(owner, layer), placement_(placement) {}
    MdPlAnnObj(const MdPlAnnObj& other)
        : TapeBase(other), MdAnnObj(other), placement_(other.placement_), flags_(other.flags_) {}
    explicit MdPlAnnObj(TapeInit init) : TapeBase(init), MdAnnObj(init) {}

    // The layer and owner, then the placement and bit 0.
    void Assign(const PrObject& other) override;
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    void OwnerParametersChanged(bool rotated, bool scaled, float oldScale) override;
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void Out() override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    // The local extent carried into the owner frame.
    void AddYourGabaritTo(MbRect& r) override;

    // The extent in local coordinates (empty here).
    virtual void GetLocalGabarit(MbRect& r);
    // Adds the local extent carried by the top matrix of the data.
    virtual void JustAddGabarit(MdCalcGabData& data);
    // Draws the primitives in local coordinates (nothing here).
    virtual void JustOut() {}

    // A direction angle on the sheet expressed in the owner frame, or in the
    // local frame when intoLocal is set.
    double SheetAngleInto(double angle, bool intoLocal) const;
    // A direction of the local frame on the sheet.
    double AngleToSheet(double angle) const;
    void AngleToSheet(MbDirection& d) const;
    // Turns the placement so that its X axis is horizontal on the sheet.
    void SetHorizontalDirection();
    // Makes pl readable on the sheet (pl lies in this object's local frame
    // when inLocalFrame is set, else in its owner frame) by reversing axes
    // that point backwards; true when the X axis was reversed.
    bool CheckTextDirection(MbPlacement& pl, bool inLocalFrame) const;
    // The clipping bracket around painting.
    bool WillDraw(bool& pushed);
    void EndDraw(bool pushed);

    const MbPlacement& GetPlacement() const { return placement_; }
    void SetPlacement(const MbPlacement& placement) { placement_ = placement; }
    bool IsModelBound() const { return (flags_ & 1u) != 0; }
    void SetModelBound(bool on) { flags_ = on ? uint8_t(flags_ | 1u) : uint8_t(flags_ & ~1u); }

    static void Read(reader& in, MdPlAnnObj* obj);
    static void Write(writer& out, const MdPlAnnObj* obj);

protected:
    // Moves the origin, keeping the axes and handedness.
    void SetOrigin(const MbCartPoint& origin);
    // Carries the origin to the view's current model matrix for the old scale.
    void RescaleOrigin(const MdAbstractView& view, double oldScale);

    MbPlacement placement_;
    uint8_t flags_ = 0;

    friend class MdVplAnnObj;
};

class MdPlGabAnnObj : public MdPlAnnObj {
public:
    MdPlGabAnnObj(const MbPlacement& placement, MdObjOwner* owner, unsigned char layer = 0)
        : MdPlAnnObj(placement, owner, layer) {}
    MdPlGabAnnObj(const MdPlGabAnnObj& other)
        : TapeBase(other), MdPlAnnObj(other), gabarit_(other.gabarit_), gabFlags_(other.gabFlags_) {}
    explicit MdPlGabAnnObj(TapeInit init) : TapeBase(init), MdPlAnnObj(init) {}

    // Also the extent and the dirty bit.
    void Assign(const PrObject& other) override;
    // The cached extent, recomputed first when dirty.
    void GetLocalGabarit(MbRect& r) override;
    // Recomputes `gabarit_` from the primitives.
    virtual void CalcGabarit() = 0;

    bool IsGabaritDirty() const { return (gabFlags_ & 1u) != 0; }
    void SetGabaritDirty() { gabFlags_ |= 1u; }

    static void Read(reader& in, MdPlGabAnnObj* obj);
    static void Write(writer& out, const MdPlGabAnnObj* obj);

protected:
    MbRect gabarit_;
    uint8_t gabFlags_ = 1;
};

class MdVplAnnObj : public MdPlGabAnnObj {
public:
    MdVplAnnObj(const MbPlacement& placement, MdObjOwner* owner, unsigned char layer = 0)
        : MdPlGabAnnObj(placement, owner, layer) {}
    MdVplAnnObj(const MdVplAnnObj& other) : TapeBase(other), MdPlGabAnnObj(other) {}
    explicit MdVplAnnObj(TapeInit init) : TapeBase(init), MdPlGabAnnObj(init) {}

    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    void OwnerParametersChanged(bool rotated, bool scaled, float oldScale) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;

    // Regenerates the primitives from the defining data.
    virtual void Rebuild(MdAbstractView* view) = 0;
    virtual void RebuildAfterRotate(MdAbstractView* view) { Rebuild(view); }
    virtual void RebuildAfterOwnerParametersChanged(double) { RebuildAfterRotate(nullptr); }

    static void Read(reader& in, MdVplAnnObj* obj);
    static void Write(writer& out, const MdVplAnnObj* obj) { MdPlGabAnnObj::Write(out, obj); }
};

// Whether the rectangle is not empty by the annotations' measure (a side may
// be short of zero by LengthEps).
bool IsAnnRectNotEmpty(const MbRect& r);
// The overlap test of annotation extents.
bool AnnRectsOverlap(const MbRect& a, const MbRect& b);
