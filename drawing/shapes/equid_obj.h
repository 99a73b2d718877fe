#pragma once
// Offset curves, object type 17: MdEquid keeps the curves that run at fixed
// distances beside a base curve object, in two lists of curve objects it
// owns and is the owner of. The base is its own, or, for an associative
// offset, another curve object of the drawing that it follows and does not
// own. Rebuild computes the parts anew through the kernel's Equid; between
// rebuilds the stored parts are what is painted.
//
// Flag byte: bits 0-1 sideMode (0 the side of distance1, 1 of distance2, 2
// both), bit 2 roundCorners, bit 3 curveWise (offset as single curves, not
// through a contour), bit 4 associative; bits 5 and 6 are copied by Assign
// and not stored.
//
// Stream form "MdEquid": u8 layer, f32 distance1, f32 distance2 (from
// 0x05100000; older streams have one distance for both), u8 flag bits 0-4,
// the base's object pointer (in a stream whose version has its top bit set,
// a kernel curve made into a curve object of style 0 on this layer), then
// curves1 and curves2 as pointer arrays (u8 owner flag, u32 count, object
// pointers). Parts that are not new curve objects, and a base that is no
// curve object, are dropped; an owned base must be new; a followed base is a
// reference to an object read before, and is stored only when its list has
// written it already (else the offset is stored without a base).
#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_obj.h"
#include "storage/containers/parray.h"

class MdEquid : public TaSimpObj, public MdObjOwner {
public:
    enum : uint8_t {
        kSideMode = 0x03,
        kRoundCorners = 0x04,
        kCurveWise = 0x08,
        kAssociative = 0x10,
        kStoredBits = 0x1F,
        kCopiedBits = 0x6F, // all but associative, which follows the base
    };

    explicit MdEquid(TapeInit init);
    // An owned base (or, associative, one it follows); no parts until
    // Rebuild.
    MdEquid(TaCurve* base, bool associative, double distance1, double distance2, int sideMode);
    MdEquid(const MdEquid& other);
    ~MdEquid() override;

    PrObject* Duplicate() const override { return new MdEquid(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_Equid; }
    bool IsDegenerate() override;
    bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) override;
    void AddYourGabarit(MdCalcGabData& data) override;
    void WritingBeginEnd(bool begin) override;
    void ReadingEnd(MdObjOwner& owner) override;
    void Out() override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void AddYourGabaritTo(MbRect& r) override;
    bool ExistFilling() const override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override;
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override;
    void ForgetAssociations(const List<MdViewObj>* objects) override;
    bool BaseObjectChanged() override;
    MdViewObj* ConvertToObj() override { return this; }

    // The style of the first part (curves1 first); style 0 without parts.
    WsStyleId GetStyle() const;
    void SetStyle(const WsStyleId& style);
    // Remakes the parts in the style (null: the present one).
    void Rebuild(const WsStyleId* style);
    // Whether the parts will be drawn; pushed tells that a null clip entry
    // was pushed for them, which EndDraw takes off again.
    bool WillDraw(bool& pushed);
    void EndDraw(bool pushed);

    int SideMode() const { return bits & kSideMode; }
    bool IsAssociative() const { return bits & kAssociative; }
    TaCurve* Base() const { return base; }

    static void Read(reader& in, MdEquid* obj);
    static void Write(writer& out, const MdEquid* obj);

    PArray<TaCurve> curves1{0, 1, true};
    PArray<TaCurve> curves2{0, 1, true};
    TaCurve* base = nullptr;
    float distance1 = 0.0f;
    float distance2 = 0.0f;
    uint8_t bits = 0;

private:
    // Deletes the base unless it is another object's.
    void DropBase();
    void ClearParts();
    template <class F>
    void ForEachPart(F f) const;
};
