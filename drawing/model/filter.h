#pragma once
// The object filter of an output pass and the sorted set of style ids it uses.
//
// GrFilter answers two questions: whether an object type is enabled and
// whether a line style is enabled. While its pass-all counter is above 0 every
// question is answered with "passes": an object that draws parts of its own
// raises the counter before its parts and lowers it after them, so the parts
// are not filtered a second time. The filter draws nothing and knows no
// objects.
//
// Bits of the enable mask read by the drawing objects (the constructor stores
// the complement of the flags it is given):
//   0x0080  objects on hidden layers pass (lists and composites ignore layers)
//   0x0100  curves of styles of a kind other than 0 (user, library, hidden) pass
//   0x0400  a composite that passes filters its members one by one
#include <cstdint>

#include "documents/style_id.h"
#include "storage/containers/sarray.h"

// The type number of every drawing class (GetObjType of the drawing object
// protocol); -1 is never a type and ends a list of types.
enum MdeObjectType : int {
    mdt_None = -1,
    mdt_Point = 0,
    mdt_AuxLine = 1,
    mdt_LineSeg = 2,
    mdt_Polyline = 3,
    mdt_Circle = 4,
    mdt_Arc = 5,
    mdt_Ellipse = 6,
    mdt_EllipseArc = 7,
    mdt_BezierPolyCurve = 8,
    mdt_NurbsPolyCurve = 9,
    mdt_Contour = 10,
    mdt_Rectangle = 11,
    mdt_RegularPolygon = 12,
    mdt_Hatching = 13,
    mdt_Colouring = 14,
    mdt_Text = 15,
    mdt_Macro = 16,
    mdt_Equid = 17,
    mdt_LinDim = 18,
    mdt_LinBreakDim = 19,
    mdt_AngDim = 20,
    mdt_AngBreakDim = 21,
    mdt_DiamDim = 22,
    mdt_RadiusDim = 23,
    mdt_RadBreakDim = 24,
    mdt_OrdinateDim = 25,
    mdt_BaseTable = 26,
    mdt_Rough = 27,
    mdt_Base = 28,
    mdt_GeomComposite = 29, // returned by no class here; counts as geometric
    mdt_Leader = 30,
    mdt_MarkLeader = 31,
    mdt_BrandLeader = 32,
    mdt_PositionLeader = 33,
    mdt_Tolerance = 34,
    mdt_CutLine = 35,
    mdt_ViewPointer = 36,
    mdt_CentreMarker = 37,
    mdt_ArcDim = 38,
    mdt_Raster = 39,
    mdt_RemoteElement = 40,
    mdt_ChangeLeader = 41,
    mdt_Default = 42,
};

// Number of object types (0 to 42).
constexpr int kObjectTypeCount = 43;

// Style ids in ascending order of their 16-bit value, each once.
class IDArray : public SArray<WsStyleId> {
public:
    IDArray() : SArray<WsStyleId>(0, 5) {}

    // Inserts the id at its sorted place; null when it is already present.
    WsStyleId* Add(const WsStyleId& id);
    // Index of the id, -1 when absent.
    int Find(const WsStyleId& id) const;

private:
    using SArray<WsStyleId>::InsertAt;
    using SArray<WsStyleId>::InsertAfter;
    using SArray<WsStyleId>::InsertBefore;
    using SArray<WsStyleId>::AppendItems;
};

class GrFilter {
public:
    // Slots of the disabled-type array: 43 types and the terminator.
    static constexpr int kTypeSlots = kObjectTypeCount + 1;

    enum : uint16_t {
        kHiddenLayersPass = 0x0080,
        kUserStylesPass = 0x0100,
        kMembersFiltered = 0x0400,
    };

    // types: a list ended by -1 (null: none disabled); styles: the disabled
    // system style ids (null: none); flags: the complement of the enable mask.
    explicit GrFilter(const MdeObjectType* types = nullptr, const IDArray* styles = nullptr,
                      unsigned short flags = 0);
    GrFilter(const GrFilter& other);
    GrFilter& operator=(const GrFilter& other);
    virtual ~GrFilter();

    // Equal when both counters are zero or both are not, and the masks, the
    // type arrays and the id sets are equal.
    bool operator==(const GrFilter& other) const;

    // Replaces the disabled types by the list (ended by -1, at most 43 taken);
    // null or an empty list removes type filtering.
    void SetDisableTypes(const MdeObjectType* types);
    // True when the counter is raised, no types are disabled or the type is
    // not among them.
    bool IsType(MdeObjectType type) const;
    void EnableType(MdeObjectType type, bool enable);
    // The null id is ignored.
    void EnableStyle(const WsStyleId& id, bool enable);
    // Whether a curve of this style passes (the curves' rule).
    bool IsStyle(const WsStyleId& id) const;

    // Counter + 1, saturating at 255.
    virtual void EnterPassAll();
    // Counter - 1 while above 0.
    void LeavePassAll() {
        if (passAll_ > 0) --passAll_;
    }

    uint8_t GetPassAll() const { return passAll_; }
    uint16_t GetEnableMask() const { return mask_; }
    bool IsEnabled(uint16_t bits) const { return (mask_ & bits) != 0; }
    // The disabled types (kTypeSlots values ended by -1) or null.
    const int32_t* GetDisabledTypes() const { return types_; }
    const IDArray& GetDisabledStyles() const { return styles_; }

private:
    uint8_t passAll_ = 0;
    uint16_t mask_ = 0xFFFF;
    int32_t* types_ = nullptr;
    IDArray styles_;
};
