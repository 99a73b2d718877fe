#pragma once
// The shelf under the text of an annotation: a leader from the anchor (the
// point the text refers to) to the knee and a shelf segment from the knee
// along the shelf direction. The direction is horizontal or vertical on the
// sheet and forward or backward (the flags), whatever the owner's rotation;
// both segments lie in the owner's local frame and are drawn by the owner.
//
// Points of a shelf: 1 the anchor, 2 the knee, 3 the end of the shelf.
//
// Stream of a shelf pointer (in place in the owner's record): u8 present
// (0: no shelf, nothing follows), u8 flags, the leader and the shelf segment
// as MdAnnLineSeg objects in place.
#include "drawing/annotations/ann_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "gui/flags.h"

class MdShelfFlags : public ItFlags {
public:
    enum : uint8_t {
        kReversed = 0x01, // the shelf points the other way (+pi)
        kVertical = 0x02, // vertical on the sheet (pi/2 instead of 0)
    };
    MdShelfFlags() = default;
    MdShelfFlags(const MdShelfFlags& other) : ItFlags() { flags_ = other.flags_; }
    MdShelfFlags& operator=(const MdShelfFlags& other) {
        flags_ = other.flags_;
        return *this;
    }
    virtual ~MdShelfFlags() = default;

    bool IsReversed() const { return (flags_ & kReversed) != 0; }
    bool IsVertical() const { return (flags_ & kVertical) != 0; }
};

class MdShelf : public MdShelfFlags {
public:
    static constexpr double kDefaultLength = 10.0;

    // Both segments on the layer; the flags copied when given; then Init with
    // the anchor (the origin when none), the knee (0, 1), no owner, length 10.
    MdShelf(unsigned char layer, const MbCartPoint* anchor, const MdShelfFlags* flags);
    MdShelf(const MdShelf& other);
    // Flags 0, two default segments (for the reader).
    MdShelf();

    // The leader from anchor to knee and the shelf from the knee; angle, when
    // given, receives the sheet angle of the flags (pi/2 vertical, else 0).
    void Init(const MbCartPoint& anchor, const MbCartPoint& knee, const MdPlAnnObj* owner, double length,
              double* angle = nullptr);
    // The leader keeps its start and ends at the new knee; the shelf is rebuilt.
    void SetShelfPoint(const MbCartPoint& knee, const MdPlAnnObj* owner, double length);
    // The end of a shelf of that length starting at start.
    MbCartPoint GetShelfEnd(const MbCartPoint& start, const MdPlAnnObj* owner, double length) const;
    // Toggles the reversed bit when the transformation would turn the shelf
    // round on the sheet; true when it toggled.
    bool CheckDirection(const MdPlAnnObj& owner, const MbMatrix& m);
    // Transforms the leader; the owner rebuilds the shelf segment.
    void TransformLeader(const MbMatrix& m);
    void SetLayer(unsigned char layer);

    MdAnnLineSeg leader;
    MdAnnLineSeg shelf;
};

// Whether a shelf of these flags would point against them on the sheet after
// the transformation m (taken on sheet directions when a view is given).
bool IsShelfDirectionReversed(const MdAbstractView* view, const MbMatrix& m, bool horizontal, bool reversed);

class MdShelfOwner {
public:
    MdShelfOwner() = default;
    MdShelfOwner(const MdShelfOwner& other) : shelf(other.shelf ? new MdShelf(*other.shelf) : nullptr) {}
    MdShelfOwner& operator=(const MdShelfOwner&) = delete;
    virtual ~MdShelfOwner() { delete shelf; }

    // 1 the anchor, 3 the shelf end, any other number the knee; false (p
    // unchanged) without a shelf.
    bool GetShelfPoint(int which, MbCartPoint& p) const;
    // Rescales the leader from its anchor by the factor given, or by the
    // layout scale factor of the view's scale change when none is.
    void ScaleShelf(MdAbstractView* view, double oldScale, const double* factor);

    MdShelf* shelf = nullptr;
};

reader& operator>>(reader& in, MdShelf*& shelf);
writer& operator<<(writer& out, const MdShelf* shelf);

// The layout scale factor of the dimensions; defined with them
// (drawing/dimensions/layout_scale.cpp).
bool CalcLayoutScaleFactor(MdAbstractView* view, double oldScale, double& factor, const MbMatrix* m);
