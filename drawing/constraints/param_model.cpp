/*
 * Keeps a list of coordinates in which position, solver index and equation row are one number, and
 * implements a named variable that holds one such coordinate. Register hands out indices by
 * appending, Read rebuilds them from the stored order, and Release takes them back. Who keeps a
 * coordinate alive is decided by its owners and users lists, so Release deletes only those with
 * both lists empty. Destruction and a new Read both go through Release for that reason.
 */
#include "drawing/constraints/param_model.h"

#include "drawing/model/curve_obj.h"

#include <cmath>
#include <unordered_set>

#include "drawing/constraints/constraint.h"
#include "geometry/curves/math_tolerances.h"

IMP_PERSISTENT_CLASS(ParVariable);

// ---- ParamModel ----

ParamModel::~ParamModel() { Release(); }

void ParamModel::Release() {
    const uint32_t n = coords_.Count();
    // All indices are reset before the first delete, because a coordinate at two positions would
    // otherwise be written to after its deletion. The reset also lets the last holder delete it
    // later: ReleaseParCoord does so only for an unregistered coordinate.
    for (uint32_t i = 0; i < n; ++i)
        if (ParCoord* c = coords_[i]) c->SetIndex(-1);
    // A coordinate is deleted once even if it stands at two positions.
    std::unordered_set<const ParCoord*> gone;
    for (uint32_t i = 0; i < n; ++i) {
        ParCoord* c = coords_[i];
        if (!c || gone.count(c)) continue;
        if (c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0) {
            gone.insert(c);
            delete c;
        }
    }
    coords_.DetachAll();
}

int ParamModel::Register(ParCoord& c) {
    const int32_t i = c.GetIndex();
    // The index alone proves nothing, since it may have been set for another model. With index 3
    // but a different coordinate at position 3 here, c is appended and its index overwritten.
    if (i >= 0 && uint32_t(i) < coords_.Count() && coords_[uint32_t(i)] == &c) return i;
    c.SetIndex(int32_t(coords_.Count()));
    coords_.Add(&c);
    return c.GetIndex();
}

bool ParamModel::IsPointOnCurve(const ParPoint& point, TaCurve& curve) const {
    for (const ParCoord* c : coords_) {
        const Constraint* k = c ? c->GetConstraint() : nullptr;
        if (k && k->GetConstrType() == cot_PointOnCurve && k->IsObjectUsed(curve) && k->IsPointUsed(point))
            return true;
    }
    return false;
}

void ParamModel::SetRegistrableObjects(bool on) {
    TapeObjList scratch;
    for (ParCoord* c : coords_) {
        if (!c) continue;
        c->shared = on;
        if (Constraint* k = c->GetConstraint()) {
            scratch.DetachAll();
            k->GetTapeObjects(scratch);
            for (TapeBase* obj : scratch)
                if (obj) obj->shared = on;
        }
    }
}

void ParamModel::Read(reader& in) {
    // Emptied the way the destructor empties it: coordinates that objects
    // hold are never deleted here, whatever the owns flag says.
    Release();
    if (!in.good()) return;
    uint8_t owns = 0;
    in >> owns;
    const uint32_t n = in.readU32();
    if (!in.good()) return;
    coords_.SetOwns(owns != 0);
    // The array grows as coordinates arrive; the stored count only bounds
    // the loop.
    std::unordered_set<const ParCoord*> seen;
    for (uint32_t i = 0; i < n && in.good(); ++i) {
        ParCoord* c = ReadTyped<ParCoord>(in);
        // A null pointer in a good stream still takes up a position, because constraint i below
        // must meet coordinate i.
        if (!c && !in.good()) break;
        if (c && !seen.insert(c).second) c = nullptr; // the second position stays empty
        coords_.Add(c);
    }
    for (uint32_t i = 0; i < coords_.Count() && in.good(); ++i) {
        ParCoord* c = coords_[i];
        if (c) c->SetIndex(int32_t(i));
        const std::size_t before = in.objects().Count();
        Constraint* k = ReadTyped<Constraint>(in, true);
        if (!in.good()) {
            // The row where the stream broke stays unregistered.
            if (c) c->SetIndex(-1);
            in.drop(k, before);
            break;
        }
        if (c)
            c->TakeConstraint(k);
        else
            in.drop(k, before); // a row without its coordinate
    }
}

void ParamModel::Write(writer& out) const {
    out << uint8_t(coords_.Owns() ? 1 : 0);
    out.writeU32(coords_.Count());
    for (uint32_t i = 0; i < coords_.Count() && out.good(); ++i) out << coords_[i];
    for (const ParCoord* c : coords_) out << (c ? c->GetConstraint() : nullptr);
}

// ---- ParVariable ----

ParVariable::ParVariable(const std::string& name, double value)
    : MdViewObj(nullptr, 0), name_(name), coord_(new ParCoord(*this, value)) {}

ParVariable::ParVariable(const ParVariable& other)
    : TapeBase(), MdViewObj(other), name_(other.name_), text_(other.text_),
      varFlags_(uint8_t(other.varFlags_ & 3)) {
    if (other.coord_) coord_ = new ParCoord(*this, other.coord_->GetValue());
}

ParVariable::~ParVariable() { ReleaseParCoord(coord_, *this); }

PrObject* ParVariable::Duplicate() const { return new ParVariable(*this); }

bool ParVariable::IsEqualValue(double value) const {
    return coord_ && std::fabs(coord_->GetValue() - value) < Math::LengthEps;
}

void ParVariable::Read(reader& in, ParVariable* v) {
    in >> v->name_;
    ParCoord* c = ReadTyped<ParCoord>(in);
    in >> v->text_;
    if (in.version() > 0x05400003) {
        bool bit0 = false;
        in >> bit0;
        // Streams up to 0x05400003 lack the flag and leave varFlags_ as it was. Otherwise only bit
        // 0 changes: flags 2 with a stored true become 3.
        v->varFlags_ = uint8_t(bit0 ? (v->varFlags_ | 1) : (v->varFlags_ & ~1));
    }
    ReleaseParCoord(v->coord_, *v);
    v->coord_ = c;
    // The stream body of a coordinate holds only its value, so the owner entry is made here.
    // Without it another holder's release could find both lists empty and delete the coordinate
    // under this variable.
    if (c) c->AddOwner(*v);
}

void ParVariable::Write(writer& out, const ParVariable* v) {
    out << v->name_ << v->coord_ << v->text_ << bool(v->varFlags_ & 1);
}
