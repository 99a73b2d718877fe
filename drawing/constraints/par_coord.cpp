#include "drawing/constraints/par_coord.h"

#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/param_model.h"
#include "drawing/model/view_obj.h"
#include "geometry/curves/mb_cart_point.h"

IMP_PERSISTENT_CLASS(ParCoord);
IMP_PERSISTENT_CLASS(ParPoint);

namespace {

bool IsGeomObj(const MdViewObj* obj) { return obj && obj->IsGeom(); }

int CountGeom(const ParObjList& list) {
    int n = 0;
    for (const MdViewObj* obj : list)
        if (IsGeomObj(obj)) ++n;
    return n;
}

bool HasSeveralOwnerEntries(const ParCoord* c) { return c && c->GetOwners().Count() > 1; }

} // namespace

ParCoord::ParCoord(MdViewObj& owner, double value) : value_(value) { owners_.Add(&owner); }

ParCoord::~ParCoord() { delete constraint_; }

uint16_t ParCoord::GetConstrType() const { return constraint_ ? constraint_->GetConstrType() : 0; }

bool ParCoord::IsFixed() const {
    const uint16_t type = GetConstrType();
    return constraint_ && (type == cot_FixedCoordinate || type == cot_FixedPoint);
}

void ParCoord::SetConstraint(const Constraint* constraint) {
    // The copy is made before the old one goes: the argument may be it.
    Constraint* copy = constraint ? constraint->Duplicate() : nullptr;
    delete constraint_;
    constraint_ = copy;
}

void ParCoord::TakeConstraint(Constraint* constraint) {
    if (constraint == constraint_) return;
    delete constraint_;
    constraint_ = constraint;
}

void ParCoord::SetFreeCoordinate() { TakeConstraint(new CoFreeCoordinate(*this)); }

void ParCoord::SwapConstraints(ParCoord& other) { std::swap(constraint_, other.constraint_); }

MdViewObj* ParCoord::GetLinkedGeomExceptObj(const MdViewObj& obj) const {
    for (MdViewObj* owner : owners_)
        if (owner != &obj && IsGeomObj(owner)) return owner;
    return nullptr;
}

void ParCoord::CheckSetRegistrable(bool on) {
    if (!on)
        shared = false;
    else if (owners_.Count() > 1)
        shared = true;
}

int ParCoord::DifferentOwnersCount() const {
    int n = 0;
    for (uint32_t i = 0; i < owners_.Count(); ++i)
        if (owners_.IndexOf(owners_[i]) == int(i)) ++n;
    return n;
}

void ParCoord::Read(reader& in, ParCoord* c) { in >> c->value_; }

void ParCoord::Write(writer& out, const ParCoord* c) { out << c->value_; }

namespace {

// What a drawing object that a reader drops took of the coordinates read
// before its record is held by a guard while it is deleted, as an object
// still being read may name one without having taken it yet; its destructor
// would free one that nobody else has taken.
void DropHoldingCoords(reader& in, MdViewObj& drawn, std::size_t tableBefore,
                       void (*drop)(reader&, MdViewObj&, std::size_t)) {
    static MdViewObj guard(nullptr, 0);
    std::vector<ParCoord*> guarded;
    for (std::size_t i = 0; i < tableBefore && i < in.objects().Count(); ++i) {
        auto* c = dynamic_cast<ParCoord*>(in.objects()[i]);
        if (c && (c->GetOwners().IsExist(&drawn) || c->GetUsers().IsExist(&drawn))) {
            c->AddOwner(guard);
            guarded.push_back(c);
        }
    }
    drop(in, drawn, tableBefore);
    for (ParCoord* c : guarded) c->RemoveOwner(guard);
}

[[maybe_unused]] const bool kHoldingCoords = (MdViewObj::SetDropScope(&DropHoldingCoords), true);

} // namespace

void RefuseClass(reader& in, TapeBase* obj, std::size_t tableBefore) {
    in.setState(iobuf::kBadFormat);
    in.drop(obj, tableBefore);
}

bool DeleteIfOrphan(reader& in, TapeBase* obj, std::size_t tableBefore) {
    if (!obj || !in.objects().CameAfter(obj, tableBefore)) return false;
    if (auto* coord = dynamic_cast<ParCoord*>(obj)) {
        // A shared coordinate may still be taken by a point read later.
        if (coord->shared) return false;
    } else if (dynamic_cast<MdViewObj*>(obj)) {
        // A variable may belong to a holder outside the drawing that reads it
        // later; any other drawing object belongs only to the list that reads
        // it in place.
        if (dynamic_cast<ParVariable*>(obj)) return false;
    } else if (!dynamic_cast<ParPoint*>(obj)) {
        return false;
    }
    in.drop(obj, tableBefore);
    return true;
}

void ReleaseParCoord(ParCoord*& c, const MdViewObj& obj) {
    if (!c) return;
    ParCoord* coord = c;
    c = nullptr;
    coord->RemoveOwner(obj);
    coord->RemoveUser(obj);
    if (!coord->IsRegistered() && coord->GetOwners().Count() == 0 && coord->GetUsers().Count() == 0)
        delete coord;
}

ParPoint::ParPoint(MdViewObj& owner, const MbCartPoint& p)
    : x(new ParCoord(owner, p.x)), y(new ParCoord(owner, p.y)) {}

void ParPoint::ReplaceCoords(ParCoord& newX, ParCoord& newY, MdViewObj& owner) {
    // Both new coordinates are taken before either old one is released, so
    // that a coordinate moving from y to x (or staying) is never released
    // while the point still needs it.
    ParCoord* oldX = x;
    ParCoord* oldY = y;
    if (&newX != oldX) newX.AddOwner(owner);
    if (&newY != oldY) newY.AddOwner(owner);
    x = &newX;
    y = &newY;
    if (oldX && oldX != &newX) ReleaseParCoord(oldX, owner);
    if (oldY && oldY != &newY) ReleaseParCoord(oldY, owner);
}

MdViewObj* ParPoint::GetLinkedGeomExceptObj(const MdViewObj& obj) const {
    if (!x || !y) return nullptr;
    for (MdViewObj* owner : x->GetOwners())
        if (owner != &obj && IsGeomObj(owner) && y->GetOwners().IsExist(owner)) return owner;
    return nullptr;
}

bool ParPoint::IsSimple() const {
    if ((x && x->IsRegistered()) || (y && y->IsRegistered())) return false;
    if (!x || !y) return true;
    for (const MdViewObj* owner : x->GetOwners())
        if (IsGeomObj(owner) && y->GetOwners().IsExist(owner)) return false;
    return true;
}

int ParPoint::GetLinkedGeomObject() const {
    return (x ? CountGeom(x->GetOwners()) : 0) + (y ? CountGeom(y->GetOwners()) : 0);
}

int ParPoint::GetLinkedObjectsCount(const ParObjList& objs) const {
    int n = 0;
    if (x)
        for (const MdViewObj* owner : x->GetOwners())
            if (objs.IsExist(owner)) ++n;
    if (y)
        for (const MdViewObj* owner : y->GetOwners())
            if (objs.IsExist(owner) && !(x && x->GetOwners().IsExist(owner))) ++n;
    return n;
}

void ParPoint::LooseParts(std::vector<TapeBase*>& parts) {
    for (ParCoord* c : {x, y})
        if (c && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0) parts.push_back(c);
}

void ParPoint::CheckSetRegistrableCoords(bool on) {
    if (x) x->CheckSetRegistrable(on);
    if (y) y->CheckSetRegistrable(on);
}

void ParPoint::Read(reader& in, ParPoint* p) {
    p->x = ReadTyped<ParCoord>(in);
    p->y = ReadTyped<ParCoord>(in);
}

void ParPoint::Write(writer& out, const ParPoint* p) { out << p->x << p->y; }

bool IsParCoordWritable(const ParCoord* c) { return c && (c->IsRegistered() || HasSeveralOwnerEntries(c)); }

bool IsParPointWritable(const ParPoint* p) {
    if (!p) return false;
    return (p->x && p->x->IsRegistered()) || (p->y && p->y->IsRegistered()) || HasSeveralOwnerEntries(p->x) ||
           HasSeveralOwnerEntries(p->y);
}

void CheckWriteParPoint(writer& out, const ParPoint* p) {
    out.writeObjectPointer(IsParPointWritable(p) ? p : nullptr);
}

void CheckWriteParCoord(writer& out, const ParCoord* c) {
    out.writeObjectPointer(IsParCoordWritable(c) ? c : nullptr);
}
