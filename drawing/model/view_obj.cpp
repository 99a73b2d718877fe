/*
 * Gives drawing objects their default behaviour, their climb through owners and the gathering of
 * their extents. An extent calculation runs from CalcViewedGab through AddYourGabarit to
 * AddYourGabaritTo, whose rectangle then passes through the last matrix of its side into the
 * shared gabarit. Owner queries follow owner_ upward until an owner converts to a view. The drop
 * scope is one pointer shared by all objects, so installing a scope replaces the one before.
 */
#include "drawing/model/view_obj.h"

#include "drawing/model/abstract_view.h"

MdCalcGabData::MdCalcGabData(const MbMatrix& geoBase, const MbMatrix& annBase) {
    geoMatrices.Add(geoBase);
    annMatrices.Add(annBase);
}

// The local matrix stands on the left and so applies first: a point of a part goes through it,
// then through the former last matrix. Both stacks grow together, so one Pop undoes one Push.
void MdCalcGabData::Push(const MbMatrix& geoLocal, const MbMatrix& annLocal) {
    const MbMatrix geo = geoLocal * Last(true);
    const MbMatrix ann = annLocal * Last(false);
    geoMatrices.Add(geo);
    annMatrices.Add(ann);
}

// The base pair must stay, as Last reads element Count() - 1, which is -1 on an emptied stack.
void MdCalcGabData::Pop() {
    geoMatrices.RemoveAt(geoMatrices.Count() - 1);
    annMatrices.RemoveAt(annMatrices.Count() - 1);
}

void MdCalcGabData::AddTransformed(MbRect r, bool geometric) {
    if (r.IsEmpty()) return;
    r.Transform(Last(geometric));
    AddRect(gabarit, r);
}

namespace {

MdViewObj::DropScope dropScope = nullptr;

// The qualified name bypasses virtual dispatch; a plain call would land in MdViewObj::DropRefused
// again and recurse without end.
void DropAsRead(reader& in, MdViewObj& obj, std::size_t tableMark) { obj.TapeBase::DropRefused(in, tableMark); }

} // namespace

void MdViewObj::SetDropScope(DropScope scope) { dropScope = scope; }

void MdViewObj::DropRefused(reader& in, std::size_t tableMark) {
    if (dropScope)
        dropScope(in, *this, tableMark, &DropAsRead);
    else
        DropAsRead(in, *this, tableMark);
}

void MdViewObj::Assign(const PrObject& other) {
    PrObject::Assign(other);
    if (const auto* obj = dynamic_cast<const MdViewObj*>(&other)) {
        layer_ = obj->layer_;
        // Only the pointer is copied; the owner is not told of the object.
        owner_ = obj->owner_;
    }
}

void MdViewObj::ViewOwnerChanged(MdObjOwner& owner, bool, float) { owner_ = &owner; }
void MdViewObj::OwnerParametersChanged(bool, bool, float) {}
bool MdViewObj::ChangeInsertsOfFragment(MdFrgDefinition&, MdFrgDefinition*) { return false; }
bool MdViewObj::IsVisibleInRect(const MbRect&, const MbRect&, bool) { return false; }
void MdViewObj::AddYourGabarit(MdCalcGabData&) {}
void MdViewObj::WritingBeginEnd(bool) {}
bool MdViewObj::OptionChanged(long) { return false; }
void MdViewObj::Transform(const MbMatrix&, const MbMatrix&) {}
void MdViewObj::GetUsedCoords(void*) {}
ParPoint* MdViewObj::GetOrCreateParPoint(int, void*) { return nullptr; }

void MdViewObj::SetOwner(MdAbstractView* view) { owner_ = view; }

bool MdViewObj::IsReadOnly() const { return owner_ && owner_->IsReadOnly(); }

bool MdViewObj::IsGeom() const { return GetType() == mdk_Geometric || GetObjType() == mdt_GeomComposite; }

bool MdViewObj::IsParametricEnable() const {
    const int kind = GetType();
    const MdeObjectType type = GetObjType();
    // Tested before the kind, so dimensions pass whatever GetType returns. The test relies on the
    // enum keeping the dimension types contiguous.
    if (type >= mdt_LinDim && type <= mdt_OrdinateDim) return true;
    if (kind == mdk_Composite) return type == mdt_GeomComposite;
    if (kind != mdk_Geometric) return false;
    switch (type) {
    case mdt_Point:
    case mdt_AuxLine:
    case mdt_LineSeg:
    case mdt_Circle:
    case mdt_Arc:
    case mdt_Ellipse:
    case mdt_EllipseArc:
    case mdt_NurbsPolyCurve: return true;
    default: return false;
    }
}

MdAbstractView* MdViewObj::GetView() const {
    const MdViewObj* obj = this;
    // Each step climbs one owner; a chain longer than any real nesting is a cycle.
    for (int depth = 0; obj && obj->owner_ && depth < 4096; ++depth) {
        if (MdAbstractView* view = obj->owner_->ConvertToView()) return view;
        obj = obj->owner_->ConvertToObj();
    }
    return nullptr;
}

void MdViewObj::GetViewAndGeneralOwner(MdAbstractView*& view, MdViewObj*& generalOwner) const {
    view = nullptr;
    generalOwner = nullptr;
    // The outermost object seen below the view is the general owner.
    const MdViewObj* obj = this;
    for (int depth = 0; obj && obj->owner_ && depth < 4096; ++depth) {
        // For an object in macro A, inside macro B, inside a view, generalOwner becomes A, then B,
        // and the third step finds the view. If the chain ends without a view, view is null but
        // generalOwner keeps the last object reached.
        if ((view = obj->owner_->ConvertToView()) != nullptr) return;
        MdViewObj* up = obj->owner_->ConvertToObj();
        if (!up) return;
        generalOwner = up;
        obj = up;
    }
}

void MdViewObj::Read(reader& in, MdViewObj* obj) {
    in >> obj->layer_;
    obj->flags_ = 0;
}

void MdViewObj::Write(writer& out, const MdViewObj* obj) { out << obj->layer_; }

void TaSimpObj::AddYourGabarit(MdCalcGabData& data) {
    MbRect r;
    AddYourGabaritTo(r);
    // Any kind but 1, composites included, takes the annotation matrix.
    data.AddTransformed(r, GetType() == mdk_Geometric);
}

void TaSimpObj::AddYourGabaritTo(MbRect&) {}

void TaSimpObj::CalcViewedGab(MdCalcGabData& data, GrFilter* filter) {
    if (filter) filter->EnterPassAll();
    AddYourGabarit(data);
    if (filter) filter->LeavePassAll();
}

bool TaSimpObj::IsDependedFrom(const List<MdViewObj>*) const { return false; }
bool TaSimpObj::IsDependedFrom(const PArray<MdViewObj>&) const { return false; }
void TaSimpObj::ForgetAssociations(const List<MdViewObj>*) {}
