#pragma once
// The surface-roughness sign: a V of two legs (closed by a bar or holding a
// circle by its kind), up to four texts around it, a writing line over and
// under which texts stand, and optionally a shelf in the middle of whose
// shelf segment the sign stands. The sign may stand on a base curve,
// perpendicular to it, and follows it when the curve changes.
//
// Local frame: the tip at the origin, the sign upright along +y. Text slots:
// 0 the value inside the V, left of the long leg; 1 over the writing line;
// 2 under it; 3 the foot text right of the sign at the height of the tip.
// Flags: bits 0-1 the kind (MdeRoughSign), bit 2 the knee mark (symbol 61 at
// the upper end of the long leg); the other bits are kept as they are.
//
// Stream form ("MdRough"): the MdVplAnnObj part; the shelf; the curves (u8
// owns, u32 count, object pointers); the four text pointers; u8 flags; from
// version 0x05300002 the base curve pointer and, with a base curve, its
// parameter (double) and the side (i8, 0 read as +1). Reading keeps the
// stored curves until the next rebuild.
#include <cstdint>

#include "drawing/annotations/base_text.h"
#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/shelf.h"
#include "storage/containers/parray.h"

enum MdeRoughSign : uint8_t {
    mrs_Legs = 0,   // the two legs only
    mrs_Bar = 1,    // closed by a bar across the top of the short leg
    mrs_Circle = 2, // a circle between the legs
    mrs_Legs3 = 3,  // as the legs only
};

// The legs (and bar or circle) of a sign of height h with its tip at p,
// appended to curves; pk receives the knee (the upper end of the long leg),
// whose length the texts of slots 2 and 3 (either may be null) set.
void ConstructRoughSign(MdeRoughSign kind, const MbCartPoint& p, float h, PArray<TaCurve>& curves,
                        bool kneeMark, bool thin, MbCartPoint& pk, TaText* t2, TaText* t3);

class MdRough : public MdVplAnnObj, public MdShelfOwner, public MdBaseCurveLink {
public:
    static constexpr uint8_t kKindMask = 0x03;
    static constexpr uint8_t kKneeMark = 0x04;
    // The first version whose stream carries the base curve.
    static constexpr uint32_t kBaseCurveVersion = 0x05300002;
    // The length of the shelf segment under a sign.
    static constexpr double kShelfLength = 12.0;

    // An empty sign of kind 0 in the view, built.
    explicit MdRough(MdAbstractView& view);
    MdRough(const MdRough& other);
    explicit MdRough(TapeInit init);
    ~MdRough() override;
    MdRough& operator=(const MdRough&) = delete;
    // The base curve it stands on.
    void LooseParts(std::vector<TapeBase*>& parts) override;

    PrObject* Duplicate() const override { return new MdRough(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_Rough; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    void WritingBeginEnd(bool begin) override { ShareLink(begin); }
    void ReadingEnd(MdObjOwner& owner) override;
    // 2: the texts reformatted and the sign rebuilt; 1 and 12 rebuild.
    bool OptionChanged(long id) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override;
    bool ExistFilling() const override;
    bool IsDependedFrom(const List<MdViewObj>* objects) const override { return LinkDependsOn(objects); }
    bool IsDependedFrom(const PArray<MdViewObj>& objects) const override { return LinkDependsOn(objects); }
    void ForgetAssociations(const List<MdViewObj>* objects) override { ForgetLink(objects); }
    bool BaseObjectChanged() override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override;
    void RebuildAfterOwnerParametersChanged(double oldScale) override;

    void Init(const MdRough& other);
    void RemoveText();
    void AddSignGabarit(MbRect& r);
    void ConstructAllPrimitives(MdAbstractView* view);
    void InitBasePoint(MbCartPoint* point, MbDirection* direction);
    void InitFromBaseCurve(MbCartPoint* point, MbDirection* direction);
    void InitWithoutBaseCurve(MbCartPoint& point, double angle, bool inView);
    void SetDirectionByShelf(MdAbstractView* view);
    void InitShelf(MbCartPoint& point, bool inView);
    // Puts a text into a slot (0-3), deleting the one there.
    void SetText(int slot, TaText* text);

    MdeRoughSign Kind() const { return MdeRoughSign(roughFlags & kKindMask); }

    static void Read(reader& in, MdRough* obj);
    static void Write(writer& out, const MdRough* obj);

    uint8_t roughFlags = 0;
    PArray<TaCurve> curves{0, 1, true};
    TaText* texts[4] = {nullptr, nullptr, nullptr, nullptr};
};
