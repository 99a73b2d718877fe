#pragma once
// The tolerance frame: a table of text cells placed so that a chosen point of
// its outline lies at the object's origin, and branches running from points
// of the outline to the toleranced feature, ending in an arrow or a datum
// triangle. The frame stays upright on the sheet (or a quarter turn with the
// vertical bit); a mirror renumbers the outline points instead of mirroring
// the frame.
//
// Outline points: 0 bottom-left, 1 middle of the left side, 2 top-left,
// 3 middle of the top, 4 top-right, 5 middle of the right side,
// 6 bottom-right, 7 middle of the bottom, 8 the centre. The table's local
// origin is its top-left corner.
//
// Flags: bits 0-2 the outline point at the origin, bit 3 the vertical frame,
// bits 4-7 kept as they are.
//
// Stream form ("MdTolerance"): the MdVplAnnObj part; u8 flags; the branches
// (u8 owns, u32 count, then per branch u8 present (0: nothing follows), u8
// position, two doubles of the target, the polyline in place); the table as
// an object pointer. Before version 0x0590001D exactly two branch records
// stand in place of the array.
#include <cstdint>
#include <memory>
#include <optional>

#include "drawing/annotations/base_table.h"
#include "drawing/shapes/polyline_obj.h"
#include "storage/containers/parray.h"

class MdToleranceBranch {
public:
    // An empty polyline from the frame (no terminator) to the target (an
    // arrow, or the datum triangle when arrow is false).
    MdToleranceBranch(unsigned char layer, unsigned char position, bool arrow);
    MdToleranceBranch(const MdToleranceBranch& other) = default;
    explicit MdToleranceBranch(TapeInit init) : leader(init) {}
    MdToleranceBranch& operator=(const MdToleranceBranch&) = delete;

    bool IsTriangleSign() const { return leader.endTerminator.GetNumber() == 60; }

    unsigned char position = 0;
    MbCartPoint target; // in the model coordinates of the view
    MdAnnPolyline leader;
};

// The outline point of a table after a mirror that exchanges left and right
// (flipX) or top and bottom; the centre and larger numbers stay.
unsigned char MirrorOutlinePoint(unsigned char number, bool flipX);

class MdTolerance : public MdVplAnnObj {
public:
    static constexpr uint8_t kPointMask = 0x07;
    static constexpr uint8_t kVertical = 0x08;
    // The first version whose stream carries an array of branches.
    static constexpr uint32_t kBranchArrayVersion = 0x0590001D;
    // The text kind of the cells (the style of form tolerances and datums).
    static constexpr int kTextKind = 8;

    // An empty frame in the view: no table, no branch; built at the first
    // rebuild.
    explicit MdTolerance(MdAbstractView& view);
    MdTolerance(const MdTolerance& other);
    explicit MdTolerance(TapeInit init);
    ~MdTolerance() override;
    MdTolerance& operator=(const MdTolerance&) = delete;

    PrObject* Duplicate() const override { return new MdTolerance(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_Tolerance; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    bool IsDegenerate() override { return table == nullptr; }
    void ReadingEnd(MdObjOwner& owner) override;
    // 6: the cells reformatted and the frame rebuilt; 1: nothing to do.
    bool OptionChanged(long id) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override { return table && table->ExistTrueType(); }
    bool ExistFilling() const override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;
    void Rebuild(MdAbstractView* view) override;

    // The table, the default one-cell table made first when there is none.
    MdBaseTable* GetTable();
    // An outline point of the table in its own frame, or in the frame's
    // local frame (inFrame); (0, 0) without a table or with an empty one.
    void GetPointOnTable(unsigned char number, MbCartPoint& point, bool inFrame);
    void ConstructAllPrimitives(MdAbstractView* view);

    uint8_t Flags() const { return tolFlags; }
    void SetFlags(uint8_t flags) { tolFlags = flags; }

    static void Read(reader& in, MdTolerance* obj);
    static void Write(writer& out, const MdTolerance* obj);

    PArray<MdToleranceBranch> branches{0, 1, true};
    MdBaseTable* table = nullptr;

private:
    // The rebuild after a change of options.
    void RebuildForOptions();

    uint8_t tolFlags = 0;
    // Never filled here; dropped whenever the frame is rebuilt.
    std::unique_ptr<MdBaseText> cachedText;
    // Maps old local points to new ones while a mirroring Transform runs.
    std::optional<MbMatrix> mirror;
};
