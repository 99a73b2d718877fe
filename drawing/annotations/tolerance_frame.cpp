/*
 * Holds a table and its branches in position around the object's origin. Rebuild, Transform and
 * the option changes all end in ConstructAllPrimitives, which makes the table if there is none,
 * shifts it so that the chosen outline point falls on the origin, and then pulls both ends of each
 * branch line into place. Branch targets are kept in model coordinates but the lines in the
 * frame's local ones, so the lines can be updated only with a view. Transform hands a mirroring
 * matrix to that step through the mirror member, which is set just for the length of the call.
 */
#include "drawing/annotations/tolerance_frame.h"

#include <cmath>
#include <numbers>

#include "drawing/model/abstract_view.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/symbols/terminators.h"
#include "geometry/curves/math_tolerances.h"

IMP_PERSISTENT_CLASS(MdTolerance);

namespace {

const WsStyleId kArrow(51, WsStyleId::wsOptionStyle);
const WsStyleId kFrameDatumTriangle(60, WsStyleId::wsOptionStyle);
// The lines of the default cell: thin.
constexpr unsigned kCellLineKind = 1;

// Reads one branch record; null for an absent one or a broken record.
MdToleranceBranch* ReadBranch(reader& in) {
    if (in.readU8() == 0 || !in.good()) return nullptr;
    auto* b = new MdToleranceBranch(TapeInit());
    b->position = in.readU8();
    in >> b->target.x >> b->target.y;
    in.readObject(&b->leader);
    // One check covers the whole record: a branch cut short is deleted here, and the failed stream
    // then ends the caller's loop.
    if (!in.good()) {
        delete b;
        return nullptr;
    }
    return b;
}

} // namespace

MdToleranceBranch::MdToleranceBranch(unsigned char layer, unsigned char position, bool arrow)
    : position(position), leader(kNoTerminator, arrow ? kArrow : kFrameDatumTriangle) {
    leader.SetLayer(layer);
}

// Each table is its own inverse, so mirroring twice restores the number. Across x, 0 (bottom-left)
// and 6 (bottom-right) change places while 3 and 7 stay; across y, 0 and 2 change places while 1
// and 5 stay.
unsigned char MirrorOutlinePoint(unsigned char number, bool flipX) {
    static const unsigned char acrossX[8] = {6, 5, 4, 3, 2, 1, 0, 7};
    static const unsigned char acrossY[8] = {2, 1, 0, 7, 6, 5, 4, 3};
    if (number > 7) return number;
    return flipX ? acrossX[number] : acrossY[number];
}

MdTolerance::MdTolerance(MdAbstractView& view) : MdVplAnnObj(MbPlacement(), &view, 0) {}

// Table and branches are duplicated because each frame deletes its own. Null branch entries are
// dropped, so indices can differ from the source; the cached text and the mirror start empty.
MdTolerance::MdTolerance(const MdTolerance& other)
    : TapeBase(other), MdVplAnnObj(other), table(other.table ? new MdBaseTable(*other.table) : nullptr),
      tolFlags(other.tolFlags) {
    for (uint32_t i = 0; i < other.branches.Count(); ++i)
        if (const MdToleranceBranch* b = other.branches[i]) branches.Add(new MdToleranceBranch(*b));
}

MdTolerance::MdTolerance(TapeInit init) : TapeBase(init), MdVplAnnObj(init) {}

MdTolerance::~MdTolerance() { delete table; }

void MdTolerance::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdTolerance*>(&other);
    // Self-assignment has to stop here, since DeleteAll below would empty the very array that is
    // then copied.
    if (!o || o == this) return;
    tolFlags = o->tolFlags;
    // The copy is made before the old table goes, so that table never points at a deleted object
    // if copying throws.
    MdBaseTable* copy = o->table ? new MdBaseTable(*o->table) : nullptr;
    delete table;
    table = copy;
    cachedText.reset();
    branches.DeleteAll();
    for (uint32_t i = 0; i < o->branches.Count(); ++i)
        if (const MdToleranceBranch* b = o->branches[i]) branches.Add(new MdToleranceBranch(*b));
}

void MdTolerance::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.SetLayer(layer);
    if (table) table->SetLayer(layer);
}

void MdTolerance::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdVplAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.SetOwner(&owner);
    if (table) table->ViewOwnerChanged(owner, moved, oldScale);
    cachedText.reset();
}

bool MdTolerance::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    // Evaluated as a separate statement so that a change in the frame itself does not
    // short-circuit the one in the table.
    const bool inTable = table && table->ChangeInsertsOfFragment(definition, replacement);
    return own || inTable;
}

void MdTolerance::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.SetOwner(&owner);
    if (table) table->ReadingEnd(owner);
}

bool MdTolerance::ExistFilling() const {
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i] && IsFilledTerminator(branches[i]->leader.endTerminator)) return true;
    return false;
}

// The new table takes over the frame's layer and owner, as it is drawn as part of it. With a text
// height of 5 the cell is 10 wide and reaches down to y = -10. The frame owns the result.
MdBaseTable* MdTolerance::GetTable() {
    if (table) return table;
    const float h = GetTextKindHeight(kTextKind, 5.0f);
    // The cell hangs down from the table's origin, its top-left corner.
    TeTbl cell(kTextKind, kCellLineKind, 2 * h, -2 * h);
    table = new MdBaseTable(MbPlacement(), cell);
    table->SetLayer(GetLayer());
    table->SetOwner(GetOwner());
    cachedText.reset();
    SetGabaritDirty();
    return table;
}

// The halved coordinates rely on the table's top-left corner being at (0, 0). For a table from (0,
// -10) to (40, 0), point 1 is (0, -5), point 3 is (20, 0) and point 8 is (20, -5). An unknown
// number gives the same result as point 2.
void MdTolerance::GetPointOnTable(unsigned char number, MbCartPoint& point, bool inFrame) {
    point = MbCartPoint(0, 0);
    if (!table) return;
    MbRect r;
    table->GetLocalGabarit(r);
    if (!IsAnnRectNotEmpty(r)) return;
    switch (number) {
    case 0: point = MbCartPoint(r.xmin, r.ymin); break;
    case 1: point = MbCartPoint(r.xmin, 0.5 * r.ymin); break;
    case 2: point = MbCartPoint(0, 0); break;
    case 3: point = MbCartPoint(0.5 * r.xmax, r.ymax); break;
    case 4: point = MbCartPoint(r.xmax, r.ymax); break;
    case 5: point = MbCartPoint(r.xmax, 0.5 * r.ymin); break;
    case 6: point = MbCartPoint(r.xmax, r.ymin); break;
    case 7: point = MbCartPoint(0.5 * r.xmax, r.ymin); break;
    case 8: point = MbCartPoint((r.xmax - r.xmin) * 0.5, (r.ymin - r.ymax) * 0.5); break;
    default: break;
    }
    if (inFrame) point.Transform(table->GetPlacement().LocalToWorld());
}

void MdTolerance::ConstructAllPrimitives(MdAbstractView* view) {
    GetTable();
    MbCartPoint q;
    GetPointOnTable(tolFlags & kPointMask, q, false);
    // Moving the table by -q puts the chosen point on the origin: for point 4 of a table 40 wide,
    // q is (40, 0) and the table's corner goes to (-40, 0). This must precede the branch loop,
    // where GetPointOnTable goes through this placement.
    table->SetPlacement(MbPlacement(MbCartPoint(-q.x, -q.y), MbVector(1, 0), MbVector(0, 1)));
    table->SetModelBound(false);
    if (!view) view = GetView();
    if (view) {
        for (uint32_t i = 0; i < branches.Count(); ++i) {
            MdToleranceBranch* b = branches[i];
            if (!b) continue;
            MbPolyline& line = b->leader.polyline;
            const int n = line.GetPointsCount();
            // A line with fewer than two points has no separate start and end to set, so it is
            // left alone.
            if (n < 2) continue;
            MbCartPoint s, e = b->target;
            GetPointOnTable(b->position, s, true);
            // The target goes from model coordinates to those of the view and then into the
            // frame's local ones. It is a copy, so the stored target stays in model coordinates.
            e.Transform(view->GetModelMatrixFrom());
            e.Transform(placement_.WorldToLocal());
            line.ChangePoint(0, s);
            line.ChangePoint(n - 1, e);
            // The two ends were just computed afresh; the points between them are still in the old
            // local frame and need the mirror map, exactly once.
            if (mirror)
                for (int k = 1; k < n - 1; ++k) {
                    MbCartPoint p;
                    line.GetPoint(k, p);
                    p.Transform(*mirror);
                    line.ChangePoint(k, p);
                }
        }
    }
    SetGabaritDirty();
}

void MdTolerance::Rebuild(MdAbstractView* view) {
    const double a = (tolFlags & kVertical) ? std::numbers::pi / 2 : 0.0;
    // Only the origin survives from the old placement; the axes are set anew from the sheet angle,
    // which undoes whatever rotation the owner brought in.
    placement_ = MbPlacement::Turned(placement_.GetOrigin(), SheetAngleInto(a, false));
    ConstructAllPrimitives(view);
    if (IsGabaritDirty()) CalcGabarit();
    cachedText.reset();
}

void MdTolerance::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->target.Transform(geoMatrix);
    mirror.reset();
    if (annMatrix.IsLeft()) {
        MbPlacement moved = placement_;
        moved.Transform(annMatrix);
        // A sign change of an axis component shows which way the mirror flips. For an upright
        // frame mirrored left to right, the X axis goes from (1, 0) to (-1, 0) and Y stays, so
        // flipX is set and point 0 becomes 6. If both or neither flip, the numbers are kept.
        const bool flipX = placement_.GetAxisX().x * moved.GetAxisX().x < 0;
        const bool flipY = placement_.GetAxisY().y * moved.GetAxisY().y < 0;
        if (flipX != flipY) {
            tolFlags = uint8_t((tolFlags & ~kPointMask) | MirrorOutlinePoint(tolFlags & kPointMask, flipX));
            for (uint32_t i = 0; i < branches.Count(); ++i)
                if (branches[i]) branches[i]->position = MirrorOutlinePoint(branches[i]->position, flipX);
            // First half of the map, from old local coordinates through the transformation. It has
            // to be taken before the base call below changes the placement.
            mirror = placement_.LocalToWorld() * annMatrix;
        }
    }
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    const double a = (tolFlags & kVertical) ? std::numbers::pi / 2 : 0.0;
    placement_ = MbPlacement::Turned(placement_.GetOrigin(), SheetAngleInto(a, false));
    // Second half, into the new local frame, possible only now that the placement has its final
    // axes.
    if (mirror) mirror = *mirror * placement_.WorldToLocal();
    ConstructAllPrimitives(GetView());
    if (IsGabaritDirty()) CalcGabarit();
    cachedText.reset();
    // Left set, it would mirror the inner branch points again at the next rebuild.
    mirror.reset();
}

void MdTolerance::RebuildForOptions() {
    // With a null view the frame's own view is used; unlike in Rebuild, the placement keeps its
    // axes.
    ConstructAllPrimitives(nullptr);
    if (IsGabaritDirty()) CalcGabarit();
    cachedText.reset();
}

bool MdTolerance::OptionChanged(long id) {
    if (id == 6) {
        if (table) table->Reformat(true);
        RebuildForOptions();
        return true;
    }
    if (id == 1) return true;
    if (!table || !table->OptionChanged(id)) return false;
    RebuildForOptions();
    return true;
}

void MdTolerance::CalcGabarit() {
    gabarit_.SetEmpty();
    if (table) table->AddYourGabaritTo(gabarit_);
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.AddYourGabaritTo(gabarit_);
    gabFlags_ &= uint8_t(~1u);
}

void MdTolerance::JustAddGabarit(MdCalcGabData& data) {
    if (table) table->AddYourGabarit(data);
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.AddYourGabarit(data);
}

void MdTolerance::JustOut() {
    if (table) table->Out();
    for (uint32_t i = 0; i < branches.Count(); ++i)
        if (branches[i]) branches[i]->leader.Out();
}

void MdTolerance::Read(reader& in, MdTolerance* obj) {
    MdVplAnnObj::Read(in, obj);
    obj->tolFlags = in.readU8();
    obj->branches.DeleteAll();
    // The older form has neither the ownership byte nor a count. In both forms absent branches are
    // skipped, so fewer may be stored than the stream lists.
    if (in.version() < kBranchArrayVersion) {
        for (int i = 0; i < 2 && in.good(); ++i)
            if (MdToleranceBranch* b = ReadBranch(in)) obj->branches.Add(b);
    } else {
        (void)in.readU8(); // the array owns its branches whatever the stream says
        const uint32_t n = in.readU32();
        for (uint32_t i = 0; i < n && in.good(); ++i)
            if (MdToleranceBranch* b = ReadBranch(in)) obj->branches.Add(b);
    }
    // The object may already hold a table, which has to go before the pointer is replaced. The
    // owners of the table and the leaders are set later, in ReadingEnd.
    delete obj->table;
    obj->table = in.readPointer<MdBaseTable>(true);
    obj->cachedText.reset();
}

void MdTolerance::Write(writer& out, const MdTolerance* obj) {
    MdVplAnnObj::Write(out, obj);
    out.writeU8(obj->tolFlags);
    // The array form is written whatever version was read. Null entries count too and get a 0
    // byte, which keeps the count in step with the records.
    out.writeU8(1);
    out.writeU32(obj->branches.Count());
    for (uint32_t i = 0; i < obj->branches.Count(); ++i) {
        const MdToleranceBranch* b = obj->branches[i];
        out.writeU8(b ? 1 : 0);
        if (!b) continue;
        out.writeU8(b->position);
        out << b->target.x << b->target.y;
        out.writeObject(&b->leader);
    }
    out.writeObjectPointer(obj->table);
}
