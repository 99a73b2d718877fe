#pragma once
// The roots of every drawing object and the object protocol.
//
// A view holds objects in two frames: geometric objects (kind 1) in the view's
// model coordinates, annotation objects (kind 0) in its annotation frame
// (millimetres on paper); composite objects (kind 2) hold both kinds. Every
// operation that takes two matrices or two rectangles takes the geometric one
// first and the annotation one second, and each object uses the one of its
// kind (kind 1 the first, any other the second).
//
// Stream form of MdViewObj and TaSimpObj: u8 layer. The owner is not stored;
// the holder restores it through ReadingEnd. Reading clears the flag byte.
#include <cstdint>

#include "drawing/model/filter.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "gui/flags.h"
#include "storage/containers/list.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

class MdAbstractView;
class MdFrgDefinition; // fragment definitions of the view modules
class MdLayersContainer;
class MdObjOwner;
class MdObjectsList;
class ParPoint; // parametric points of the constraint subsystem

// Object kinds, the values of GetType.
enum : int {
    mdk_Annotation = 0,
    mdk_Geometric = 1,
    mdk_Composite = 2,
};

// Adds the rectangle to the extent unless it is empty.
inline void AddRect(MbRect& extent, const MbRect& r) {
    if (!r.IsEmpty()) extent.Include(r);
}

// The accumulator of an extent calculation. Its creator pushes one base
// matrix on each stack before asking the first object; composites push the
// product for their contents and pop it afterwards. Objects read the last
// matrix of the stack of their kind and extend `gabarit`.
struct MdCalcGabData {
    MbRect gabarit;
    SArray<MbMatrix> annMatrices;
    SArray<MbMatrix> geoMatrices;
    bool withPictures = false;

    // Both stacks start with the given base matrices.
    explicit MdCalcGabData(const MbMatrix& geoBase = MbMatrix(), const MbMatrix& annBase = MbMatrix());

    const MbMatrix& Last(bool geometric) const {
        const SArray<MbMatrix>& s = geometric ? geoMatrices : annMatrices;
        return s[s.Count() - 1];
    }
    // Pushes local x last matrix on both stacks, and pops both.
    void Push(const MbMatrix& geoLocal, const MbMatrix& annLocal);
    void Pop();
    // Transforms the rectangle by the last matrix of the side and adds it.
    void AddTransformed(MbRect r, bool geometric);
};

// Bit 0 of the flag byte marks a selected object.
class PrObjectFlags : public ItFlags {
public:
    virtual void SetSelected(bool selected) { InitFlags(selected ? (GetFlags() | 1u) : (GetFlags() & ~1u)); }
    bool IsSelected() const { return (GetFlags() & 1u) != 0; }
};

class PrObject : public PrObjectFlags {
public:
    PrObject() = default;
    PrObject(const PrObject& other) : PrObjectFlags() { flags_ = other.flags_; }
    PrObject& operator=(const PrObject&) = delete;
    virtual ~PrObject() = default;
    // A new object with the same flag byte.
    virtual PrObject* Duplicate() const { return new PrObject(*this); }
    virtual void Assign(const PrObject& other) { flags_ = uint8_t(other.GetFlags()); }
};

class MdObj {
public:
    virtual ~MdObj() = default;
};

class MdViewObj : public PrObject, public MdObj, public virtual TapeBase {
public:
    MdViewObj(MdObjOwner* owner, unsigned char layer) : owner_(owner), layer_(layer) {}
    MdViewObj(const MdViewObj& other)
        : TapeBase(other), PrObject(other), MdObj(), owner_(other.owner_), layer_(other.layer_) {}
    explicit MdViewObj(TapeInit) {}
    ~MdViewObj() override = default;

    // ---- the object protocol, in slot order ----
    PrObject* Duplicate() const override { return nullptr; }
    // Also the layer and the owner when the other is a drawing object.
    void Assign(const PrObject& other) override;
    virtual void SetLayer(unsigned char layer) { layer_ = layer; }
    virtual int GetType() const { return mdk_Geometric; }
    virtual MdeObjectType GetObjType() const { return mdt_Default; }
    // changed: the owner's placement or scale changed; scale: the view scale
    // for objects that rebuild themselves.
    virtual void ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale);
    virtual void OwnerParametersChanged(bool placementChanged, bool scaleChanged, float previousScale);
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement);
    virtual bool IsDegenerate() { return false; }
    virtual bool IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact);
    virtual void AddYourGabarit(MdCalcGabData& data);
    virtual void WritingBeginEnd(bool begin);
    virtual void ReadingEnd(MdObjOwner& owner) { owner_ = &owner; }
    virtual void Out() {}
    // Change bits of the drawing options; true when the object's appearance changed.
    virtual bool OptionChanged(long changes);
    virtual void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix);
    virtual void GetUsedCoords(void* coordinates);
    virtual void ParamCoordChanged() {}
    virtual ParPoint* GetOrCreateParPoint(int index, void* coordinates);
    virtual bool IsObjWithPriority() const { return false; }

    // Dropped by a reader that will not keep it: deleted as what it is with
    // its loose parts (TapeBase::DropRefused), within the drop scope that a
    // library may install (the constraint model holds the coordinates read
    // before the object's record that the object took, as an object still
    // being read may name one without having taken it yet). What goes with
    // an object is told by its LooseParts, never by an override here.
    void DropRefused(reader& in, std::size_t tableMark) final;
    using DropScope = void (*)(reader& in, MdViewObj& obj, std::size_t tableMark,
                               void (*drop)(reader&, MdViewObj&, std::size_t));
    static void SetDropScope(DropScope scope);

    // ---- non-virtual ----
    unsigned char GetLayer() const { return layer_; }
    MdObjOwner* GetOwner() const { return owner_; }
    void SetOwner(MdObjOwner* owner) { owner_ = owner; }
    void SetOwner(MdAbstractView* view);
    bool IsReadOnly() const;
    // Kind 1, or object type 29.
    bool IsGeom() const;
    // Whether the object may take part in a parametric model.
    bool IsParametricEnable() const;
    // The view above the object, climbing through composite owners; null for
    // a free object.
    MdAbstractView* GetView() const;
    // The view and the outermost composite lying directly in it (null when
    // the object lies directly in the view).
    void GetViewAndGeneralOwner(MdAbstractView*& view, MdViewObj*& generalOwner) const;

    static void Read(reader& in, MdViewObj* obj);
    static void Write(writer& out, const MdViewObj* obj);

    // The layers of the view being painted, set by the view modules; null
    // until then. Defined with the layers.
    static MdLayersContainer* currentLayersContainer;

protected:
    // The layer last: a derived class's small fields (a curve's style) share
    // its word.
    MdObjOwner* owner_ = nullptr;
    unsigned char layer_ = 0;
};

// A drawing object without contents of its own.
class TaSimpObj : public MdViewObj {
public:
    using MdViewObj::MdViewObj;

    // Adds the own extent, transformed by the last matrix of the kind.
    void AddYourGabarit(MdCalcGabData& data) override;

    // Collects the own extent in the object's own frame.
    virtual void AddYourGabaritTo(MbRect& r);
    // The extent of what would be shown: the own extent with the filter
    // opened for the object's parts.
    virtual void CalcViewedGab(MdCalcGabData& data, GrFilter* filter);
    virtual bool ExistTrueType() { return false; }
    virtual bool ExistFilling() const { return false; }
    virtual bool IsDependedFrom(const List<MdViewObj>* objects) const;
    virtual bool IsDependedFrom(const PArray<MdViewObj>& objects) const;
    virtual void ForgetAssociations(const List<MdViewObj>* objects);
    virtual bool BaseObjectChanged() { return false; }

    static void Read(reader& in, TaSimpObj* obj) { MdViewObj::Read(in, obj); }
    static void Write(writer& out, const TaSimpObj* obj) { MdViewObj::Write(out, obj); }
};
