#pragma once
// The object list of a view, a composite or a macro object, and its iterator.
//
// Objects are kept in four groups by their kind and type: geometric (kind 1
// but auxiliary lines), annotation (kind 0), auxiliary lines (kind 1, type 1)
// and composites (kind 2). Two extents are cached, one per frame, each with a
// stale flag; every insertion, removal and notification marks only the extent
// of the frame it can change. Auxiliary lines are unbounded and never enter an
// extent.
//
// Stream form (in place): geometric extent, annotation extent (MbRect each),
// then the groups geometric, auxiliary, annotation, composite, each as u8 owns
// flag, unsigned int count and the object pointers.
#include <cstdint>

#include "drawing/model/comp_obj.h"
#include "drawing/model/view_obj.h"

class GrFilter;
class MdLayersContainer;
class MdObjOwner;

class MdObjectsList {
public:
    MdObjectsList() = default;
    MdObjectsList(const MdObjectsList&) = delete;
    MdObjectsList& operator=(const MdObjectsList&) = delete;
    ~MdObjectsList() = default;

    // Flushes this list and takes the source's objects (copies of them when
    // copy is set), its extents and stale flags; not copying leaves the
    // source empty, its objects now belonging here.
    void Init(MdObjectsList& source, MdObjOwner& owner, bool copy);
    // Inserts the object into its group in front of the position object (at
    // the end when the position is null or not in that group) and gives it
    // the owner; returns its kind. An object of kind 0 or 1 must be a
    // TaSimpObj and one of kind 2 an MdCompObj; another is not taken.
    int Add(MdViewObj& obj, MdObjOwner& owner, TaSimpObj* position = nullptr);
    // Appends the source's objects (copies when copy is set); macro objects
    // are replaced by their contents when explodeMacros is set.
    void Add(MdObjectsList& source, bool explodeMacros, MdObjOwner& owner, bool copy);
    // Removes the object from its group without deleting it; returns its kind.
    int Detach(MdViewObj& obj, bool* removed = nullptr);
    void Flush(int del = DelDefault);
    void SetOwnsObjects(bool owns);
    bool HasAuxLines() const;
    bool ExistObject(const MdViewObj* obj, bool topLevelOnly) const;

    // Recomputes the stale extents; true when one moved by LengthEps or more.
    bool CalculateGabarit();
    void AddYourGabarit(MdCalcGabData& data, bool detailed);
    // The extent of what the filter and the layers let through.
    void CalcViewedGab(MdCalcGabData& data, const MdLayersContainer& layers, GrFilter* filter);
    bool IsCompObjOnVisibleLayer(MdCompObj& comp, const MdLayersContainer& layers) const;

    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement);
    void ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale);
    void SetOwner(MdObjOwner& owner);
    void OwnerParametersChanged(bool placementChanged, bool scaleChanged, float previousScale);
    bool OptionChanged(long changes);
    void ReadingEnd(MdObjOwner& owner);
    void WritingBeginEnd(bool begin);

    // Calls fn(MdViewObj&) for every object of the four groups.
    template <class Fn>
    void ForEach(Fn fn) const {
        for (const List<TaSimpObj>* group : {&geo_, &ann_, &aux_})
            for (ListItem<TaSimpObj>* n = group->Head(); n; n = n->next)
                fn(static_cast<MdViewObj&>(*n->item));
        for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next) fn(static_cast<MdViewObj&>(*n->item));
    }

    const MbRect& GetGeoGabarit() const { return geoGabarit_; }
    const MbRect& GetAnnGabarit() const { return annGabarit_; }
    bool IsGeoStale() const { return geoStale_; }
    bool IsAnnStale() const { return annStale_; }
    void SetGeoStale() { geoStale_ = true; }
    void SetAnnStale() { annStale_ = true; }
    // Marks stale what a change of an object of this kind can change.
    void SetStaleByKind(int kind) {
        if (kind != mdk_Annotation) geoStale_ = true;
        if (kind != mdk_Geometric) annStale_ = true;
    }

    const List<TaSimpObj>& GeoObjects() const { return geo_; }
    const List<TaSimpObj>& AnnObjects() const { return ann_; }
    const List<TaSimpObj>& AuxObjects() const { return aux_; }
    const List<MdCompObj>& CompObjects() const { return comp_; }
    // Number of objects in the four groups.
    int32_t Count() const { return geo_.Count() + ann_.Count() + aux_.Count() + comp_.Count(); }

    friend reader& operator>>(reader& in, MdObjectsList& list);
    friend writer& operator<<(writer& out, MdObjectsList& list);

private:
    // The simple group an object of this kind and type goes to (null for composites).
    List<TaSimpObj>* SimpleGroup(int kind, MdeObjectType type);
    void CalcViewedGroup(const List<TaSimpObj>& group, MdCalcGabData& data, const MdLayersContainer& layers,
                         GrFilter* filter, bool ignoreLayers);

    MbRect geoGabarit_;
    bool geoStale_ = false;
    MbRect annGabarit_;
    bool annStale_ = false;
    List<TaSimpObj> geo_;
    List<TaSimpObj> ann_;
    List<TaSimpObj> aux_;
    List<MdCompObj> comp_;
};

// Walks one list, or a second list and then the main one, by a mask of
// groups: 1 geometric, 2 annotation, 4 auxiliary, 8 composite (15 all). Each
// list is walked in the group order geometric, annotation, auxiliary,
// composite.
class MdOLIterator {
public:
    enum Type : int { Geo = 1, Ann = 2, Aux = 4, Comp = 8, All = 15 };

    MdOLIterator(const MdObjectsList& main, int mask, const MdObjectsList* second = nullptr);

    // Starts over on the list (null: the second list when there is one, else the main one).
    MdOLIterator& Restart(const MdObjectsList* list = nullptr);
    // Moves on to the next wanted non-empty group when the current one is used up.
    MdOLIterator& CheckCurrent();

    // The current object, null when the walk has ended.
    MdViewObj* Current() const;
    MdViewObj* operator()() const { return Current(); }
    // Steps to the next object.
    MdOLIterator& Next();
    MdOLIterator& operator++() { return Next(); }
    bool AtEnd() const { return bit_ == 0; }
    explicit operator bool() const { return bit_ != 0; }
    // The group bit of the current object (0 at the end).
    int CurrentGroup() const { return bit_; }

private:
    const List<TaSimpObj>* Group(int bit) const;

    const MdObjectsList* main_;
    const MdObjectsList* second_;
    const MdObjectsList* list_ = nullptr;
    int mask_;
    int bit_ = 0;
    ListItem<TaSimpObj>* simple_ = nullptr;
    ListItem<MdCompObj>* comp_ = nullptr;
};
