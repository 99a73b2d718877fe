/*
 * Implements a drawing object made of other objects, with an optional placement of its own and an
 * optional block of library parameters. Most calls are passed on to the member list, with the
 * macro standing in as the owner of its members. If there is a placement, members are held in its
 * local coordinates, and extents, drawing and transformations go through matrices derived from it.
 * Geometric and annotation coordinates have separate matrices, which can differ when the owner is
 * a view.
 */
#include "drawing/model/macro_obj.h"

#include <cmath>
#include <cstring>

#include "drawing/model/draw_tool.h"
#include "drawing/model/objects_list.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"

IMP_PERSISTENT_CLASS(MdMacroObj);

bool MdMacroObj::interfaceProhibition = false;

// Returns the previous setting so that a caller can restore it afterwards.
bool SetMacroInterfaceProhibition(bool prohibition) {
    const bool previous = MdMacroObj::interfaceProhibition;
    MdMacroObj::interfaceProhibition = prohibition;
    return previous;
}

// ---- MdLibParametersOwner ----

namespace {

// Streams older than this keep the block size as a signed 16-bit value.
constexpr uint32_t kWideBlockSizeVersion = 0x05900002;
// Streams above this one store the flag byte of a block.
constexpr uint32_t kBlockFlagsAfterVersion = 0x05900021;
// Streams from this one store the placement byte.
constexpr uint32_t kPlacementVersion = 0x058000F6;

} // namespace

MdLibParametersOwner::~MdLibParametersOwner() { delete[] block_; }

// Without copy the block is taken over and later released with delete[], so it must come from new
// uint8_t[]. With copy the caller keeps its block. A null block, or a copy of size 0, leaves no
// block and size 0.
void MdLibParametersOwner::SetLibParsContainer(void* block, unsigned size, bool copy) {
    uint8_t* taken = static_cast<uint8_t*>(block);
    if (block && copy) {
        taken = size ? new uint8_t[size] : nullptr;
        if (size) std::memcpy(taken, block, size);
    }
    // The old block is released after the copy is made, so the source may be the block held now.
    // Handing back that same block without copy changes just the size.
    if (block_ != taken) delete[] block_;
    block_ = taken;
    size_ = taken ? size : 0;
}

void MdLibParametersOwner::Init(const MdLibParametersOwner& other) {
    if (&other == this) return;
    SetLibParsContainer(other.block_, other.size_, true);
    flags_ = other.flags_;
}

void MdLibParametersOwner::ReadLibParameters(reader& in) {
    // Emptied first, so that every early return below leaves no block, size 0 and no flags.
    SetLibParsContainer(nullptr, 0, false);
    flags_ = 0;
    uint64_t size = 0;
    if (in.version() < kWideBlockSizeVersion) {
        short narrow = 0;
        in >> narrow;
        // A negative size must be refused before the conversion to unsigned, which would turn -1
        // into a huge number.
        if (narrow < 0) {
            in.setState(iobuf::kBadFormat);
            return;
        }
        size = uint64_t(narrow);
    } else {
        size = in.readU32();
    }
    if (!in.good() || size == 0) return;
    // The block cannot be larger than what is left of the stream.
    if (size > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return;
    }
    uint8_t* block = new uint8_t[size];
    // The new block is not yet held by the object, so it has to be freed here when the stream ends
    // early.
    if (in.readBytes(block, size) != size || !in.good()) {
        delete[] block;
        in.setState(iobuf::kBadFormat);
        return;
    }
    block_ = block;
    size_ = uint32_t(size);
    // The flag byte follows a block that is not empty, and is absent from older streams, where the
    // flags stay 0.
    if (in.version() > kBlockFlagsAfterVersion) {
        uint8_t flags = 0;
        in >> flags;
        flags_ = flags;
    }
}

void MdLibParametersOwner::WriteLibParameters(writer& out) const {
    out.writeU32(size_);
    // An empty block is written as its zero size alone. The reader stops at that size too, so a
    // flag byte here would shift everything after it.
    if (size_ == 0) return;
    out.writeBytes(block_, size_);
    out << uint8_t(flags_);
}

// ---- MdMacroObj ----

MdMacroObj::MdMacroObj(MdAbstractView* owner, unsigned char layer)
    : MdCompObj(owner, layer), objects_(new MdObjectsList), points_(0, 1) {}

MdMacroObj::MdMacroObj(TapeInit init)
    : TapeBase(init), MdCompObj(init), objects_(new MdObjectsList), points_(0, 1) {}

MdMacroObj::MdMacroObj(MdMacroObj& other, bool copyContents)
    : TapeBase(other), MdCompObj(other), MdObjOwner(), MdLibParametersOwner(other),
      objects_(new MdObjectsList),
      placement_(other.placement_ ? new MbPlacement(*other.placement_) : nullptr), points_(0, 1) {
    // Done in the body because the members need this macro as their owner, and its bases and list
    // must exist by then.
    objects_->Init(*other.objects_, *this, copyContents);
}

MdMacroObj::MdMacroObj(const MdMacroObj& other) : MdMacroObj(const_cast<MdMacroObj&>(other), true) {}

MdMacroObj::~MdMacroObj() {
    delete objects_;
    delete placement_;
}

PrObject* MdMacroObj::Duplicate() const { return new MdMacroObj(*this); }

// An object of another class passes on just its common view object part. For a macro the placement
// comes last, so a change of it is announced to the members copied just before.
void MdMacroObj::Assign(const PrObject& other) {
    if (&other == static_cast<const PrObject*>(this)) return;
    MdViewObj::Assign(other);
    const auto* macro = dynamic_cast<const MdMacroObj*>(&other);
    if (!macro) return;
    objects_->Init(*macro->objects_, *this, true);
    MdLibParametersOwner::Init(*macro);
    SetPlacement(macro->placement_);
}

void MdMacroObj::ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) {
    owner_ = &owner;
    // The members are given the macro as their owner, not the owner passed in.
    objects_->ViewOwnerChanged(*this, changed, scale);
}

void MdMacroObj::OwnerParametersChanged(bool placementChanged, bool scaleChanged, float previousScale) {
    objects_->OwnerParametersChanged(placementChanged, scaleChanged, previousScale);
}

bool MdMacroObj::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    return objects_->ChangeInsertsOfFragment(definition, replacement);
}

bool MdMacroObj::IsDegenerate() {
    // A macro with library parameters is kept even if it has no members. Without them an empty
    // list counts as degenerate, as no member proves otherwise.
    if (GetLibParametersSize() > 0) return false;
    bool all = true;
    objects_->ForEach([&](MdViewObj& obj) {
        if (all && !obj.IsDegenerate()) all = false;
    });
    return all;
}

void MdMacroObj::AddYourGabarit(MdCalcGabData& data) {
    if (!placement_) {
        objects_->AddYourGabarit(data, false);
        return;
    }
    MbMatrix geo, ann;
    GetMatrixFrom(geo, true);
    GetMatrixFrom(ann, false);
    // The matrices are in force just while the members add their extents. The pop must follow, or
    // later objects would be measured in this macro's coordinates.
    data.Push(geo, ann);
    objects_->AddYourGabarit(data, false);
    data.Pop();
}

void MdMacroObj::WritingBeginEnd(bool begin) { objects_->WritingBeginEnd(begin); }

void MdMacroObj::ReadingEnd(MdObjOwner& owner) {
    // The owner is set before the members are told, since from then on they reach their view
    // through this macro.
    owner_ = &owner;
    objects_->ReadingEnd(*this);
}

bool MdMacroObj::OptionChanged(long changes) {
    const bool changed = objects_->OptionChanged(changes);
    if (changed) objects_->SetStaleByKind(mdk_Composite);
    return changed;
}

void MdMacroObj::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MbMatrix geo = geoMatrix, ann = annMatrix;
    if (placement_) {
        // The "from" matrices are taken before the placement moves and the "into" matrices after
        // it. Read from left to right, each product leaves the old local system, applies the
        // change and enters the new one. With the origin at x = 5 and a shift of 10, a member
        // point at local 2 goes to 7, then 17, and back to 2 from the new origin 15. Swapping
        // these steps would move the members twice or not at all.
        MbMatrix fromGeo, fromAnn, intoGeo, intoAnn;
        GetMatrixFrom(fromGeo, true);
        GetMatrixFrom(fromAnn, false);
        placement_->Transform(geoMatrix);
        GetMatrixInto(intoGeo, true);
        GetMatrixInto(intoAnn, false);
        geo = fromGeo * geoMatrix * intoGeo;
        ann = fromAnn * annMatrix * intoAnn;
    }
    objects_->ForEach([&](MdViewObj& obj) { obj.Transform(geo, ann); });
    objects_->SetStaleByKind(mdk_Composite);
}

void MdMacroObj::ParamCoordChanged() {
    objects_->ForEach([](MdViewObj& obj) { obj.ParamCoordChanged(); });
    objects_->SetStaleByKind(mdk_Composite);
}

void MdMacroObj::AddYourGabaritTo(MbRect& geoExtent, MbRect& annExtent) {
    AddYourGabaritTo(true, geoExtent);
    AddYourGabaritTo(false, annExtent);
}

void MdMacroObj::AddYourGabaritTo(bool geometric, MbRect& extent) {
    // The extents must be brought up to date before either of them is read.
    objects_->CalculateGabarit();
    MbRect own = geometric ? objects_->GetGeoGabarit() : objects_->GetAnnGabarit();
    // An empty extent adds nothing and must not be transformed as if it had corners.
    if (own.IsEmpty()) return;
    if (placement_) {
        MbMatrix m;
        GetMatrixFrom(m, geometric);
        own.Transform(m);
    }
    AddRect(extent, own);
}

void MdMacroObj::PlacementMatrix(MbMatrix& m, bool geometric, bool into) {
    // Without a placement the members already use the owner's coordinates, so the matrix is just
    // reset.
    if (!placement_) {
        m.Init();
        return;
    }
    // The annotation matrix needs the view's model matrix applied to a copy of the placement. With
    // no owner, or one that does not convert to a view, the placement is used as it stands, as in
    // the geometric case.
    MdAbstractView* view = !geometric && owner_ ? owner_->ConvertToView() : nullptr;
    if (view) {
        MbPlacement mapped = *placement_;
        mapped.Transform(view->GetModelMatrixFrom());
        m = into ? mapped.WorldToLocal() : mapped.LocalToWorld();
        return;
    }
    m = into ? placement_->WorldToLocal() : placement_->LocalToWorld();
}

void MdMacroObj::GetMatrixInto(MbMatrix& m, bool geometric) { PlacementMatrix(m, geometric, true); }

void MdMacroObj::GetMatrixFrom(MbMatrix& m, bool geometric) { PlacementMatrix(m, geometric, false); }

// Pairs with RemoveMatrixFromDTool. Both test the placement and the current tool, so neither may
// be set or cleared between the two calls, or pushes and pops would no longer match.
void MdMacroObj::AddMatrixToDTool() {
    GrDraw* tool = GrDraw::Tool;
    if (!placement_ || !tool) return;
    MbMatrix m;
    GetMatrixFrom(m, false);
    tool->PushMatrix(m, false);
    GetMatrixFrom(m, true);
    tool->PushMatrix(m, true);
}

void MdMacroObj::RemoveMatrixFromDTool() {
    GrDraw* tool = GrDraw::Tool;
    if (!placement_ || !tool) return;
    tool->PopMatrix(false);
    tool->PopMatrix(true);
}

// A changed member makes the list's data for its own kind stale, and leaves the other kinds alone.
void MdMacroObj::YourObjectChanged(MdViewObj& obj) { objects_->SetStaleByKind(obj.GetType()); }

namespace {

bool SamePlacement(const MbPlacement& a, const MbPlacement& b) {
    const double e = Math::LengthEps;
    const auto near = [e](double u, double v) { return std::fabs(u - v) < e; };
    return near(a.GetOrigin().x, b.GetOrigin().x) && near(a.GetOrigin().y, b.GetOrigin().y) &&
           near(a.GetAxisX().x, b.GetAxisX().x) && near(a.GetAxisX().y, b.GetAxisX().y) &&
           near(a.GetAxisY().x, b.GetAxisY().x) && near(a.GetAxisY().y, b.GetAxisY().y);
}

} // namespace

// The placement is copied and stays the caller's; null removes the present one. The member
// coordinates are not converted, so the members appear moved with the new placement.
void MdMacroObj::SetPlacement(const MbPlacement* placement) {
    if (placement && placement_) {
        // A placement equal within the tolerance changes nothing, and the members are not
        // notified.
        if (placement == placement_ || SamePlacement(*placement_, *placement)) return;
        *placement_ = *placement;
    } else if (placement) {
        placement_ = new MbPlacement(*placement);
    } else if (placement_) {
        delete placement_;
        placement_ = nullptr;
    } else {
        return;
    }
    // The scale comes from the owner if it is a view, or from the view of the owning object when
    // this macro lies inside another one. If neither gives a view, 1 is used.
    MdAbstractView* view = nullptr;
    if (owner_) {
        view = owner_->ConvertToView();
        if (!view)
            if (MdViewObj* up = owner_->ConvertToObj()) view = up->GetView();
    }
    objects_->ViewOwnerChanged(*this, true, view ? view->GetScale() : 1.0f);
}

void MdMacroObj::Read(reader& in, MdMacroObj* obj) {
    MdCompObj::Read(in, obj);
    in >> *obj->objects_;
    obj->ReadLibParameters(in);
    // The old placement is dropped before the version check, so a stream without one leaves the
    // macro without a placement.
    delete obj->placement_;
    obj->placement_ = nullptr;
    if (in.version() < kPlacementVersion) return;
    uint8_t hasPlacement = 0;
    in >> hasPlacement;
    if (!in.good() || hasPlacement == 0) return;
    // Read into a local first, so a stream that fails halfway does not leave a partly read
    // placement in the macro.
    MbPlacement placement;
    in >> placement;
    if (in.good()) obj->placement_ = new MbPlacement(placement);
}

void MdMacroObj::Write(writer& out, const MdMacroObj* obj) {
    MdCompObj::Write(out, obj);
    out << *obj->objects_;
    obj->WriteLibParameters(out);
    // The byte tells the reader whether a placement follows.
    out << uint8_t(obj->placement_ ? 1 : 0);
    if (obj->placement_) out << *obj->placement_;
}
