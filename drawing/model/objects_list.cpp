/*
 * Keeps the drawing objects of one owner in four linked groups and answers for their extents,
 * visibility and stream form. Changes only raise stale flags; CalculateGabarit recomputes later,
 * when the extents are asked for or written. Notifications are handed down to the objects, while
 * searches enter composites by calling the same method on the list GetObjs returns. Moving objects
 * between lists takes two steps: they are linked here first, then the source has to give them up,
 * or both lists would hold them. The iterator keeps bare node pointers, so the current node must
 * stay linked during a walk.
 */
#include "drawing/model/objects_list.h"

#include <cmath>

#include "drawing/model/abstract_view.h"
#include "drawing/model/layers.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"

namespace {

// Links the item in front of the node holding position; appends when the
// position is null or not in the list.
template <class T>
void InsertBefore(List<T>& list, T* item, const T* position) {
    if (position) {
        ListItem<T>* prev = nullptr;
        for (ListItem<T>* n = list.Head(); n; prev = n, n = n->next) {
            if (n->item != position) continue;
            // The new item goes in behind the node before position. In A, B, C with position C,
            // prev is B and the result is A, B, item, C; position A has no predecessor and needs
            // InsertHead.
            if (prev)
                list.Insert(item, prev->item);
            else
                list.InsertHead(item);
            // Without this return the item would be linked a second time by the append below.
            return;
        }
    }
    list.Insert(item);
}

// A side that differs by exactly LengthEps counts as moved. The negated form also makes a NaN
// coordinate count as moved, since its comparisons are false.
bool Moved(const MbRect& a, const MbRect& b) {
    const double e = Math::LengthEps;
    return !(std::fabs(a.xmin - b.xmin) < e && std::fabs(a.ymin - b.ymin) < e &&
             std::fabs(a.xmax - b.xmax) < e && std::fabs(a.ymax - b.ymax) < e);
}

// Appends the objects of a group (copies when asked) to another group with
// the owner; returns how many were appended.
template <class T>
int AppendGroup(const List<T>& from, List<T>& to, MdObjOwner& owner, bool copy) {
    // The source group is left as it was. Without copy the same objects are then linked in both
    // groups, and the caller must end the source's claim on them.
    int n = 0;
    for (ListItem<T>* node = from.Head(); node; node = node->next) {
        T* obj = node->item;
        if (copy) {
            obj = dynamic_cast<T*>(obj->Duplicate());
            if (!obj) continue;
        }
        obj->SetOwner(&owner);
        to.Insert(obj);
        ++n;
    }
    return n;
}

// Reads one group: u8 owns, count, pointers. A null pointer, an object of
// another class or a stream error ends the group with the bad-format bit; the
// object read last is not kept. An owning group takes only new objects, one
// that does not own only objects read before, so nothing read is left without
// an owner. A group that does not own takes no composite either: one read
// before may be the composite being read or one around it, and contents that
// hold their own holder would be walked without end.
template <class T>
void ReadGroup(reader& in, List<T>& group) {
    // The flush runs under the ownership the group had before. An error ahead of the count then
    // leaves an empty, owning group.
    group.Flush(DelDefault);
    group.SetOwns(true);
    if (!in.good()) return;
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    group.SetOwns(owns != 0);
    for (unsigned int i = 0; i < count; ++i) {
        // The object count before the read lets drop tell an object created by this read from one
        // known earlier.
        const std::size_t mark = in.objects().Count();
        TapeBase* obj = group.Owns() ? in.readOwnedObjectPointer() : in.readReference();
        T* typed = in.good() ? dynamic_cast<T*>(obj) : nullptr;
        if (!group.Owns() && dynamic_cast<MdCompObj*>(obj)) typed = nullptr;
        if (!typed) {
            // Only a new object is the group's to drop (a reference names
            // one read before, which the reader leaves alone).
            in.drop(obj, mark);
            in.setState(iobuf::kBadFormat);
            return;
        }
        group.Insert(typed);
    }
}

// Count and pointers go out in the order ReadGroup takes them. A group that does not own its
// objects is read back as references, so those objects must already stand earlier in the stream.
template <class T>
void WriteGroup(writer& out, const List<T>& group) {
    out << uint8_t(group.Owns() ? 1 : 0) << static_cast<unsigned int>(group.Count());
    for (ListItem<T>* n = group.Head(); n; n = n->next) out.writeObjectPointer(n->item);
}

} // namespace

// Add and Detach both choose the group here, so an object is found again only while its kind and
// type stay as they were when it was added.
List<TaSimpObj>* MdObjectsList::SimpleGroup(int kind, MdeObjectType type) {
    if (kind == mdk_Annotation) return &ann_;
    if (kind == mdk_Geometric) return type == mdt_AuxLine ? &aux_ : &geo_;
    return nullptr;
}

// Add raises stale flags for what it appends, so the source's extents and flags are copied after
// it; extents that were current stay usable. Forgetting the source comes last because Flush also
// empties its extents and flags.
void MdObjectsList::Init(MdObjectsList& source, MdObjOwner& owner, bool copy) {
    if (&source == this) return;
    Flush(DelDefault);
    Add(source, false, owner, copy);
    geoGabarit_ = source.geoGabarit_;
    annGabarit_ = source.annGabarit_;
    geoStale_ = source.geoStale_;
    annStale_ = source.annStale_;
    if (!copy) source.Flush(DelForget);
}

// The owner is set before the object is sorted in, so one that is not taken has it too. The
// returned kind is no proof of insertion. Composites are appended whatever the position.
int MdObjectsList::Add(MdViewObj& obj, MdObjOwner& owner, TaSimpObj* position) {
    obj.SetOwner(&owner);
    const int kind = obj.GetType();
    if (kind == mdk_Composite) {
        if (auto* comp = dynamic_cast<MdCompObj*>(&obj)) {
            comp_.Insert(comp);
            geoStale_ = annStale_ = true;
        }
        return kind;
    }
    auto* simple = dynamic_cast<TaSimpObj*>(&obj);
    List<TaSimpObj>* group = SimpleGroup(kind, obj.GetObjType());
    if (!simple || !group) return kind;
    InsertBefore(*group, simple, position);
    if (group == &ann_) annStale_ = true;
    if (group == &geo_) geoStale_ = true;
    return kind;
}

// With copy false the source still links the simple objects and the composites not exploded when
// this returns. Init then flushes it with DelForget, and the explosion below clears its ownership.
void MdObjectsList::Add(MdObjectsList& source, bool explodeMacros, MdObjOwner& owner, bool copy) {
    if (&source == this) return;
    if (AppendGroup(source.geo_, geo_, owner, copy)) geoStale_ = true;
    AppendGroup(source.aux_, aux_, owner, copy);
    if (AppendGroup(source.ann_, ann_, owner, copy)) annStale_ = true;
    for (ListItem<MdCompObj>* node = source.comp_.Head(); node;) {
        MdCompObj* comp = node->item;
        // Step on before the macro is detached and deleted, as its node does not outlive that.
        node = node->next;
        if (explodeMacros && comp->GetObjType() == mdt_Macro) {
            source.comp_.Detach(comp);
            if (MdObjectsList* contents = comp->GetObjs()) {
                // The contents are moved up, not copied, and nested macros dissolve the same way:
                // a macro holding one geometric object and an inner macro with one annotation
                // object adds one entry to geo_ and one to ann_.
                Add(*contents, true, owner, false);
                // Must come before the delete, or the macro would take the objects now linked here
                // with it.
                contents->SetOwnsObjects(false);
            }
            delete comp;
            continue;
        }
        MdCompObj* obj = comp;
        if (copy) {
            obj = dynamic_cast<MdCompObj*>(comp->Duplicate());
            if (!obj) continue;
        }
        obj->SetOwner(&owner);
        comp_.Insert(obj);
        geoStale_ = annStale_ = true;
    }
}

// The kind is returned even when nothing was found; only removed tells. The object keeps its owner
// pointer, and taking out an auxiliary line leaves both extents valid.
int MdObjectsList::Detach(MdViewObj& obj, bool* removed) {
    const int kind = obj.GetType();
    bool found = false;
    if (kind == mdk_Composite) {
        auto* comp = dynamic_cast<MdCompObj*>(&obj);
        found = comp && comp_.Detach(comp);
        if (found) geoStale_ = annStale_ = true;
    } else if (List<TaSimpObj>* group = SimpleGroup(kind, obj.GetObjType())) {
        auto* simple = dynamic_cast<TaSimpObj*>(&obj);
        found = simple && group->Detach(simple);
        if (found && group == &ann_) annStale_ = true;
        if (found && group == &geo_) geoStale_ = true;
    }
    if (removed) *removed = found;
    return kind;
}

void MdObjectsList::Flush(int del) {
    geo_.Flush(del);
    ann_.Flush(del);
    aux_.Flush(del);
    comp_.Flush(del);
    // An empty extent is exact for an empty list, so the flags can be cleared instead of raised.
    geoGabarit_.SetEmpty();
    annGabarit_.SetEmpty();
    geoStale_ = annStale_ = false;
}

void MdObjectsList::SetOwnsObjects(bool owns) {
    geo_.SetOwns(owns);
    ann_.SetOwns(owns);
    aux_.SetOwns(owns);
    comp_.SetOwns(owns);
}

bool MdObjectsList::HasAuxLines() const {
    if (!aux_.IsEmpty()) return true;
    for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next) {
        const MdObjectsList* contents = n->item->GetObjs();
        if (contents && contents->HasAuxLines()) return true;
    }
    return false;
}

// Compares addresses, not contents. The whole top level is searched before any composite is
// entered.
bool MdObjectsList::ExistObject(const MdViewObj* obj, bool topLevelOnly) const {
    if (!obj) return false;
    for (const List<TaSimpObj>* group : {&geo_, &aux_, &ann_})
        for (ListItem<TaSimpObj>* n = group->Head(); n; n = n->next)
            if (n->item == obj) return true;
    for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next)
        if (n->item == obj) return true;
    if (topLevelOnly) return false;
    for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next) {
        const MdObjectsList* contents = n->item->GetObjs();
        if (contents && contents->ExistObject(obj, false)) return true;
    }
    return false;
}

// Each extent is compared with the one stored by the previous recompute. A smaller shift is stored
// but not reported, so a series of tiny moves can add up without a true result.
bool MdObjectsList::CalculateGabarit() {
    bool changed = false;
    for (bool geometric : {true, false}) {
        bool& stale = geometric ? geoStale_ : annStale_;
        if (!stale) continue;
        MbRect& extent = geometric ? geoGabarit_ : annGabarit_;
        const MbRect old = extent;
        extent.SetEmpty();
        for (ListItem<TaSimpObj>* n = (geometric ? geo_ : ann_).Head(); n; n = n->next)
            n->item->AddYourGabaritTo(extent);
        for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next)
            n->item->AddYourGabaritTo(geometric, extent);
        stale = false;
        if (Moved(old, extent)) changed = true;
    }
    return changed;
}

void MdObjectsList::AddYourGabarit(MdCalcGabData& data, bool detailed) {
    // A list with only geometric objects and auxiliary lines takes the short way through the
    // cached rectangles even when detailed is asked for.
    if (detailed && (!ann_.IsEmpty() || !comp_.IsEmpty())) {
        for (const List<TaSimpObj>* group : {&geo_, &ann_})
            for (ListItem<TaSimpObj>* n = group->Head(); n; n = n->next) n->item->AddYourGabarit(data);
        for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next) n->item->AddYourGabarit(data);
        return;
    }
    // Brings the rectangles up to date first. The result is dropped, so a move found here is not
    // reported by a later CalculateGabarit.
    CalculateGabarit();
    data.AddTransformed(geoGabarit_, true);
    data.AddTransformed(annGabarit_, false);
}

void MdObjectsList::CalcViewedGroup(const List<TaSimpObj>& group, MdCalcGabData& data,
                                    const MdLayersContainer& layers, GrFilter* filter, bool ignoreLayers) {
    for (ListItem<TaSimpObj>* n = group.Head(); n; n = n->next) {
        TaSimpObj* obj = n->item;
        if (filter && !filter->IsType(obj->GetObjType())) continue;
        if (!ignoreLayers && !layers.IsVisibleLayer(obj->GetLayer())) continue;
        obj->CalcViewedGab(data, filter);
    }
}

void MdObjectsList::CalcViewedGab(MdCalcGabData& data, const MdLayersContainer& layers, GrFilter* filter) {
    // No filter means no layer test. The nested call below relies on this.
    const bool ignoreLayers =
        !filter || filter->GetPassAll() != 0 || filter->IsEnabled(GrFilter::kHiddenLayersPass);
    CalcViewedGroup(geo_, data, layers, filter, ignoreLayers);
    CalcViewedGroup(ann_, data, layers, filter, ignoreLayers);
    for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next) {
        MdCompObj* comp = n->item;
        if (filter && !filter->IsType(comp->GetObjType())) continue;
        if (!ignoreLayers && !IsCompObjOnVisibleLayer(*comp, layers)) continue;
        comp->BeginDraw(nullptr, nullptr, false);
        MbMatrix geo, ann;
        // The contents are measured in the composite's own frames, so its matrices stay pushed
        // just for the nested call; each Push needs its Pop before the next composite.
        comp->GetMatrixFrom(geo, true);
        comp->GetMatrixFrom(ann, false);
        data.Push(geo, ann);
        // The null filter counts all geometric and annotation contents once the composite has
        // passed. With one object on a visible layer and one on a hidden layer, both enter the
        // extent.
        if (MdObjectsList* contents = comp->GetObjs()) contents->CalcViewedGab(data, layers, nullptr);
        data.Pop();
        comp->EndDraw(false);
    }
}

bool MdObjectsList::IsCompObjOnVisibleLayer(MdCompObj& comp, const MdLayersContainer& layers) const {
    // Layer 255 leaves the decision to the contents: one visible geometric or annotation object,
    // or nested composite, is enough. Auxiliary lines are not asked, so a composite holding
    // nothing else counts as not visible.
    if (comp.GetLayer() != 255) return layers.IsVisibleLayer(comp.GetLayer());
    const MdObjectsList* contents = comp.GetObjs();
    if (!contents) return false;
    for (const List<TaSimpObj>* group : {&contents->geo_, &contents->ann_})
        for (ListItem<TaSimpObj>* n = group->Head(); n; n = n->next)
            if (layers.IsVisibleLayer(n->item->GetLayer())) return true;
    for (ListItem<MdCompObj>* n = contents->comp_.Head(); n; n = n->next)
        if (IsCompObjOnVisibleLayer(*n->item, layers)) return true;
    return false;
}

bool MdObjectsList::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    bool any = false;
    // The walk goes on after the first change, because each object may hold inserts of the
    // definition.
    ForEach([&](MdViewObj& obj) {
        if (obj.ChangeInsertsOfFragment(definition, replacement)) any = true;
    });
    return any;
}

void MdObjectsList::ViewOwnerChanged(MdObjOwner& owner, bool changed, float scale) {
    ForEach([&](MdViewObj& obj) { obj.ViewOwnerChanged(owner, changed, scale); });
    if (changed) geoStale_ = annStale_ = true;
}

void MdObjectsList::SetOwner(MdObjOwner& owner) {
    ForEach([&](MdViewObj& obj) { obj.SetOwner(&owner); });
}

// Geometric objects and auxiliary lines are not told. The loop step sets any, so one annotation
// object or composite is enough to make both extents stale.
void MdObjectsList::OwnerParametersChanged(bool placementChanged, bool scaleChanged, float previousScale) {
    bool any = false;
    for (ListItem<TaSimpObj>* n = ann_.Head(); n; n = n->next, any = true)
        n->item->OwnerParametersChanged(placementChanged, scaleChanged, previousScale);
    for (ListItem<MdCompObj>* n = comp_.Head(); n; n = n->next, any = true)
        n->item->OwnerParametersChanged(placementChanged, scaleChanged, previousScale);
    if (any) geoStale_ = annStale_ = true;
}

// Tracks whether the objects that reacted share one kind. Two annotation objects make only the
// annotation extent stale; an annotation and a geometric object set mixed and make both stale.
bool MdObjectsList::OptionChanged(long changes) {
    int kind = -1;
    bool mixed = false, any = false;
    ForEach([&](MdViewObj& obj) {
        if (!obj.OptionChanged(changes)) return;
        const int k = obj.GetType();
        if (any && k != kind) mixed = true;
        kind = k;
        any = true;
    });
    if (mixed)
        geoStale_ = annStale_ = true;
    else if (any)
        SetStaleByKind(kind);
    return any;
}

void MdObjectsList::ReadingEnd(MdObjOwner& owner) {
    ForEach([&](MdViewObj& obj) { obj.ReadingEnd(owner); });
}

void MdObjectsList::WritingBeginEnd(bool begin) {
    ForEach([&](MdViewObj& obj) { obj.WritingBeginEnd(begin); });
}

reader& operator>>(reader& in, MdObjectsList& list) {
    // The stored extents are taken as current, which holds because the writer recomputes stale
    // ones first. After a stream error the remaining ReadGroup calls still run and leave their
    // groups empty.
    list.geoStale_ = list.annStale_ = false;
    in >> list.geoGabarit_ >> list.annGabarit_;
    ReadGroup(in, list.geo_);
    ReadGroup(in, list.aux_);
    ReadGroup(in, list.ann_);
    ReadGroup(in, list.comp_);
    return in;
}

writer& operator<<(writer& out, MdObjectsList& list) {
    list.CalculateGabarit();
    out << list.geoGabarit_ << list.annGabarit_;
    WriteGroup(out, list.geo_);
    WriteGroup(out, list.aux_);
    WriteGroup(out, list.ann_);
    WriteGroup(out, list.comp_);
    return out;
}

// ---- MdOLIterator ----

MdOLIterator::MdOLIterator(const MdObjectsList& main, int mask, const MdObjectsList* second)
    : main_(&main), second_(second == &main ? nullptr : second), mask_(mask) {
    // A second list equal to the main one was set to null above, so it is not walked twice.
    Restart(nullptr);
}

const List<TaSimpObj>* MdOLIterator::Group(int bit) const {
    switch (bit) {
    case MdOLIterator::Geo: return &list_->GeoObjects();
    case MdOLIterator::Ann: return &list_->AnnObjects();
    case MdOLIterator::Aux: return &list_->AuxObjects();
    default: return nullptr;
    }
}

// The composite pointer is set even when a simple group comes first, because CheckCurrent later
// only switches the bit to reach it. A mask without group bits ends the walk at once.
MdOLIterator& MdOLIterator::Restart(const MdObjectsList* list) {
    list_ = list ? list : (second_ ? second_ : main_);
    bit_ = 0;
    for (int b : {Geo, Ann, Aux})
        if (mask_ & b) {
            bit_ = b;
            break;
        }
    if (!bit_ && (mask_ & Comp)) bit_ = Comp;
    const List<TaSimpObj>* group = Group(bit_);
    simple_ = group ? group->Head() : nullptr;
    comp_ = list_->CompObjects().Head();
    return CheckCurrent();
}

MdOLIterator& MdOLIterator::CheckCurrent() {
    while (bit_ != 0) {
        const bool usedUp = bit_ == Comp ? comp_ == nullptr : simple_ == nullptr;
        if (!usedUp) return *this;
        // With mask 9 (geometric and composite) and the geometric group used up, the bit goes 1,
        // 2, 4, 8 and stops at 8, the next one in the mask.
        do bit_ <<= 1;
        while (bit_ <= Comp && !(mask_ & bit_));
        if (bit_ > Comp) {
            bit_ = 0;
            // Runs at most once per walk, since the list is the main one afterwards and never
            // equals second_.
            if (list_ == second_ && second_) return Restart(main_);
            return *this;
        }
        if (bit_ == Ann || bit_ == Aux) simple_ = Group(bit_)->Head();
    }
    return *this;
}

MdViewObj* MdOLIterator::Current() const {
    if (bit_ == 0) return nullptr;
    if (bit_ == Comp) return comp_ ? comp_->item : nullptr;
    return simple_ ? simple_->item : nullptr;
}

MdOLIterator& MdOLIterator::Next() {
    if (bit_ == 0) return *this;
    if (bit_ == Comp) {
        if (comp_) comp_ = comp_->next;
    } else if (simple_) {
        // Reads the link of the current node, so the current object may be detached only after
        // stepping past it.
        simple_ = simple_->next;
    }
    return CheckCurrent();
}
