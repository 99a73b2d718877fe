#pragma once
// Parametric coordinates and points.
//
// A parametric drawing keeps, beside the plain geometry of its objects, the
// numbers an outside solver may move: ParCoord is one such number (an x or y
// of a point, a radius, a driving variable, an auxiliary value), ParPoint
// pairs two of them. Parametric objects create them on demand and share them
// (two segments that meet share one end point); the view's parametric model
// gives each registered coordinate its solver index and its own equation.
//
// Solver index: 0 or more the position in the view's model; -1 not
// registered (the initial value); -2 an auxiliary coordinate that its owner
// keeps for itself and never registers. Every negative value counts as not
// registered.
//
// The registration flag of a coordinate is its TapeBase shared flag: a
// flagged coordinate is written once and referred to afterwards, so that all
// its owners read back one object.
//
// Stream bodies: ParCoord f64 value (nothing else is stored); ParPoint the
// object pointers of x and y.
//
// Untyped coordinate collections (the `void*` of GetUsedCoords and its kin in
// the drawing-object protocol) are ParCoordList objects.
#include <cstdint>

#include "storage/containers/rparray.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

class Constraint;
class MbCartPoint;
class MdViewObj;
class ParCoord;

using ParCoordList = RPArray<ParCoord>;
using ParObjList = RPArray<MdViewObj>;
using TapeObjList = RPArray<TapeBase>;

// Appends c (when not null) to the untyped collection.
inline void AddUsedCoord(void* coordinates, ParCoord* c) {
    if (coordinates && c) static_cast<ParCoordList*>(coordinates)->Add(c);
}

// Reads a pointer (owned: null or an object in place only) and checks its
// class. An object of another class sets bad format and gives null; when this
// read made it, the reader drops it as what it is (reader::drop).
void RefuseClass(reader& in, TapeBase* obj, std::size_t tableBefore);

template <class T>
T* ReadTyped(reader& in, bool owned = false) {
    const std::size_t before = in.objects().Count();
    TapeBase* obj = owned ? in.readOwnedObjectPointer() : in.readObjectPointer();
    if (!obj) return nullptr;
    if (T* typed = dynamic_cast<T*>(obj)) return typed;
    RefuseClass(in, obj, before);
    return nullptr;
}

class ParCoord : public TapeBase {
public:
    ParCoord(MdViewObj& owner, double value);
    explicit ParCoord(double value) : value_(value) {}
    explicit ParCoord(TapeInit init) : TapeBase(init) {}
    ParCoord(const ParCoord&) = delete;
    ParCoord& operator=(const ParCoord&) = delete;
    // Deletes the own constraint; the objects in the lists are untouched.
    ~ParCoord() override;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    int32_t GetIndex() const { return index_; }
    void SetIndex(int32_t index) { index_ = index; }
    bool IsRegistered() const { return index_ >= 0; }

    // The own equation in the model; null until set.
    Constraint* GetConstraint() const { return constraint_; }
    // The type number of the own constraint, 0 when there is none.
    uint16_t GetConstrType() const;
    // Whether the own constraint fixes the coordinate (types 1 and 2).
    bool IsFixed() const;
    // Stores a copy of the constraint (null: none). Passing the own
    // constraint keeps an equal copy.
    void SetConstraint(const Constraint* constraint);
    // Takes the constraint itself (the model's reading does); the previous
    // one is deleted.
    void TakeConstraint(Constraint* constraint);
    // The own constraint becomes a free-coordinate equation of this one.
    void SetFreeCoordinate();
    // Exchanges the own-constraint pointers only.
    void SwapConstraints(ParCoord& other);

    const ParObjList& GetOwners() const { return owners_; }
    const ParObjList& GetUsers() const { return users_; }
    // Appends the object, even when it stands there already.
    void AddOwner(MdViewObj& obj) { owners_.Add(&obj); }
    void AddUser(MdViewObj& obj) { users_.Add(&obj); }
    // Remove the first entry of the object; true when there was one.
    bool RemoveOwner(const MdViewObj& obj) { return owners_.Remove(&obj); }
    bool RemoveUser(const MdViewObj& obj) { return users_.Remove(&obj); }

    // The first geometric owner that is not obj; null when none.
    MdViewObj* GetLinkedGeomExceptObj(const MdViewObj& obj) const;
    // on false clears the registration flag; on true sets it when the owners
    // list holds more than one entry.
    void CheckSetRegistrable(bool on);
    // The number of distinct objects in the owners list.
    int DifferentOwnersCount() const;

    static void Read(reader& in, ParCoord* c);
    static void Write(writer& out, const ParCoord* c);

private:
    double value_ = 0.0;
    int32_t index_ = -1;
    Constraint* constraint_ = nullptr;
    ParObjList owners_;
    ParObjList users_;
};

// Releases the coordinate that obj holds: removes the first entry of obj from
// the owners and from the users list, deletes the coordinate when it is
// unregistered and both lists are empty, and forgets the pointer.
void ReleaseParCoord(ParCoord*& c, const MdViewObj& obj);

// A point of two coordinates. A point belongs to the one object that holds
// it and does not own its coordinates: the holder releases them.
class ParPoint : public virtual TapeBase {
public:
    // Two new coordinates owned by owner.
    ParPoint(MdViewObj& owner, const MbCartPoint& p);
    explicit ParPoint(TapeInit init) : TapeBase(init) {}
    ParPoint(const ParPoint&) = delete;
    ParPoint& operator=(const ParPoint&) = delete;
    ~ParPoint() override = default;

    // The x coordinate when axis is 0, else y.
    ParCoord* Selected(unsigned axis) const { return axis == 0 ? x : y; }
    // Takes the new coordinates with owner as their owner and releases the
    // ones held before; holding the same coordinate again changes nothing.
    void ReplaceCoords(ParCoord& newX, ParCoord& newY, MdViewObj& owner);
    // The first geometric owner of x that is not obj and also owns y.
    MdViewObj* GetLinkedGeomExceptObj(const MdViewObj& obj) const;
    // False when a coordinate is registered or one geometric object owns both.
    bool IsSimple() const;
    // Geometric entries in x's owners plus those in y's owners.
    int GetLinkedGeomObject() const;
    // Entries of x's owners that stand in objs, plus entries of y's owners
    // that stand in objs and not in x's owners.
    int GetLinkedObjectsCount(const ParObjList& objs) const;
    void CheckSetRegistrableCoords(bool on);
    // Its coordinates that nothing holds.
    void LooseParts(std::vector<TapeBase*>& parts) override;

    static void Read(reader& in, ParPoint* p);
    static void Write(writer& out, const ParPoint* p);

    ParCoord* x = nullptr;
    ParCoord* y = nullptr;
};

// Whether a point or coordinate carries anything beyond its owner's own
// geometry: registered, or shared by more than one owner entry.
bool IsParPointWritable(const ParPoint* p);
bool IsParCoordWritable(const ParCoord* c);
// Writes the pointer when it is writable, else a null pointer.
void CheckWriteParPoint(writer& out, const ParPoint* p);
void CheckWriteParCoord(writer& out, const ParCoord* c);

// Reads a non-owning reference of class T. An object that comes in place
// with the reference rather than as a reference to one read before has
// nobody to hold it: points and drawing objects belong only to the object or
// list that reads them in place. It is dropped with what came in with it, and
// the reference stays null. A shared coordinate is kept (a point read later
// may take it), and so is a variable (its holder lies outside the drawing).
bool DeleteIfOrphan(reader& in, TapeBase* obj, std::size_t tableBefore);

template <class T>
T* ReadReference(reader& in) {
    const std::size_t before = in.objects().Count();
    T* obj = ReadTyped<T>(in);
    if (obj && DeleteIfOrphan(in, dynamic_cast<TapeBase*>(obj), before)) return nullptr;
    return obj;
}
