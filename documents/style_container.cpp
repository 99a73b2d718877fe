/*
 * Keeps style definitions under local numbers and merges equal ones. The main list is the
 * inherited array; a definition that matches an entry there takes its id and waits in merged_,
 * which keeps the object alive for its holders until RemoveTmpStyles or StoreTmpStyles empties
 * that list. A paste runs AddContainer first, then GetTrueIdAddedContainer for each pasted id,
 * then one of those two calls to keep or drop the result. The shared container counts users
 * instead of merging, and the collections keep three indices in step with their array.
 */
#include "documents/style_container.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

#include "documents/libwst/lib_style.h"
#include "documents/smart_file_name.h"
#include "storage/containers/stream_forms.h"
#include "storage/ios.h"

IMP_PERSISTENT_CLASS(WsStyleDefinitionContainer);

namespace {

// Gives null for a null pointer as well as for a plain definition, so callers need no null test of
// their own.
WsStyleLibDefinition* AsLibrary(WsStyleDefinition* def) { return dynamic_cast<WsStyleLibDefinition*>(def); }

// Neither marked bad nor standing for another id.
bool Usable(const WsStyleDefinition* def) { return def && !def->IsBad() && !def->IsRedirected(); }

} // namespace

// ---------------------------------------------------------------------------
// WsStyleDefinitionContainer

WsStyleDefinitionContainer::WsStyleDefinitionContainer(const char* root, const char* source, bool owner)
    : PArray<WsStyleDefinition>(0, 8, owner), sourceName(source ? source : ""), rootName(root ? root : "") {}

WsStyleDefinitionContainer::WsStyleDefinitionContainer()
    : WsStyleDefinitionContainer(nullptr, nullptr, true) {}

WsStyleDefinitionContainer::WsStyleDefinitionContainer(TapeInit) : WsStyleDefinitionContainer() {}

// Only the ownership flag goes to the array here; Assign fills in duplicates. The merged list, the
// added container and newLibraryMark start fresh in the copy.
WsStyleDefinitionContainer::WsStyleDefinitionContainer(const WsStyleDefinitionContainer& other)
    : TapeBase(other), PArray<WsStyleDefinition>(0, 8, other.Owns()) {
    Assign(other);
}

WsStyleDefinitionContainer::~WsStyleDefinitionContainer() = default;

WsStyleDefinitionContainer* WsStyleDefinitionContainer::Duplicate() const {
    return new WsStyleDefinitionContainer(*this);
}

void WsStyleDefinitionContainer::Assign(const WsStyleDefinitionContainer& other) {
    // Without this test the flush below would empty the source before it is copied.
    if (this == &other) return;
    sourceName = other.sourceName;
    Flush(DelDefault);
    // Null entries are left out, so indices can shift: a, null, b becomes a, b. PArray::Add stores
    // the duplicate without merging or renumbering it.
    for (WsStyleDefinition* def : other)
        if (def) PArray::Add(def->Duplicate());
    extraId = other.extraId;
    rootName = other.rootName;
}

WsStyleId WsStyleDefinitionContainer::NewId(WsStyleId::WsStyleType kind) const {
    // Numbers are marked whatever the kind of their id, so two definitions of different kinds do
    // not share a number either. With 0, 1 and 3 in use the next id gets 2.
    std::bitset<WsStyleId::kMaxNumber + 1> used;
    for (const WsStyleDefinition* def : *this)
        if (def) used.set(def->GetId().GetNumber());
    for (uint16_t n = 0; n <= WsStyleId::kMaxNumber; ++n) {
        if (used.test(n)) continue;
        WsStyleId id(n, kind);
        // Kind 3, number 16383 is the null id itself.
        return id.IsNull() ? GetNullId() : id;
    }
    return GetNullId();
}

int WsStyleDefinitionContainer::GetNumb(const WsStyleId& id) const {
    for (uint32_t i = 0; i < Count(); ++i)
        if ((*this)[i] && (*this)[i]->GetId() == id) return int(i);
    return -1;
}

WsStyleId WsStyleDefinitionContainer::Add(WsStyleDefinition& def, bool temporary,
                                          WsStyleId::WsStyleType kind) {
    // A definition the container already holds keeps its id; adding it again would put one object
    // in the lists twice.
    if (merged_.IndexOf(&def) >= 0 || InMainList(&def)) return def.GetId();
    // A definition without a body has nothing to compare and goes on to get a number of its own.
    if (WsStyle* body = def.GetStyle(RootName())) {
        for (WsStyleDefinition* item : *this) {
            // Merging into a bad or redirected entry would hand out an id that does not stand for
            // the entry's own body.
            if (!Usable(item)) continue;
            WsStyle* itemBody = item->GetStyle(RootName());
            // The comparison is virtual, so a derived style decides what equal means; the base
            // looks at name and number.
            if (itemBody && *itemBody == *body) {
                def.SetId(item->GetId());
                // The object now belongs to merged_, while its id names the main-list entry.
                merged_.Add(&def);
                return def.GetId();
            }
        }
    }
    WsStyleId id = NewId(kind);
    if (id.IsNull()) return id; // every number taken: the definition stays the caller's
    def.SetId(id);
    def.SetFlag(WsStyleDefinition::kTemporary, temporary);
    PArray::Add(&def);
    return id;
}

WsStyleId WsStyleDefinitionContainer::AddWithCompareDate(bool adopt, WsStyleDefinition& def, bool temporary,
                                                         WsStyleId::WsStyleType kind) {
    // Only the main list is tested here: a definition waiting in merged_ may still be matched
    // again or move to the main list.
    if (InMainList(&def)) return def.GetId();
    if (adopt) {
        for (WsStyleDefinition* item : merged_) {
            // Skipping the definition itself matters when it is already in merged_, since it would
            // otherwise match itself and keep its old id.
            if (item && item != &def && item->IsEquivalent(def, RootName())) {
                def.SetId(item->GetId());
                // The owning list must hold the object once, or it would be deleted twice.
                if (merged_.IndexOf(&def) < 0) merged_.Add(&def);
                return item->GetId();
            }
        }
    }
    WsStyle* body = def.GetStyle(RootName());
    for (WsStyleDefinition* item : *this) {
        // Without a body no entry can match, so the definition gets a new number.
        if (!body || !Usable(item) || !item->GetStyle(RootName())) continue;
        if (item->IsEquivalent(def, RootName())) {
            // Without adopt the caller's definition is left unchanged, and only the returned id
            // tells it which entry matched.
            if (adopt) {
                def.SetId(item->GetId());
                if (merged_.IndexOf(&def) < 0) merged_.Add(&def);
            }
            return item->GetId();
        }
    }
    WsStyleId id = NewId(kind);
    if (id.IsNull()) return id;
    // Without adopt the new id and flag go to the duplicate, so the caller's object keeps its own.
    WsStyleDefinition* target = adopt ? &def : def.Duplicate();
    if (adopt && merged_.IndexOf(&def) >= 0) merged_.Detach(&def); // it moves to the main list
    target->SetId(id);
    target->SetFlag(WsStyleDefinition::kTemporary, temporary);
    PArray::Add(target);
    return id;
}

// Each pasted definition stays in added_ as a lookup entry whose redirect holds its new id. If the
// main list uses 0 to 2 and pasted number 5 matches nothing, its copy gets 3, and
// GetTrueIdAddedContainer later turns 5 into 3.
void WsStyleDefinitionContainer::AddContainer(reader& in) {
    added_ = ReadOwnedObjectAs<WsStyleDefinitionContainer>(in);
    if (!added_) return;
    for (WsStyleDefinition* def : *added_) {
        if (!def) continue;
        WsStyleDefinition* copy = def->Duplicate();
        WsStyleId id = Add(*copy, true, WsStyleId::wsLocalStyle);
        // Add took no ownership when no number was left, so the copy must be freed here. The null
        // id still becomes the redirect, and lookups then return it.
        if (id.IsNull()) delete copy;
        def->SetRedirectId(id);
        def->SetFlag(WsStyleDefinition::kRedirected, true);
    }
}

WsStyleId WsStyleDefinitionContainer::GetTrueIdAddedContainer(const WsStyleId& id) const {
    // Before a paste, or for option and bank ids, there is nothing to map.
    if (!added_ || id.GetType() != WsStyleId::wsLocalStyle) return id;
    int i = added_->GetNumb(id);
    return i < 0 ? GetNullId() : (*added_)[uint32_t(i)]->GetRedirectId();
}

void WsStyleDefinitionContainer::RemoveTmpStyles() {
    // Going backwards keeps the indices still to be visited valid when an entry is removed.
    for (uint32_t i = Count(); i-- > 0;)
        if ((*this)[i] && (*this)[i]->IsTemporary()) DetachAt(i, DelDefault);
    // Pointers to merged definitions end here; holders must have switched to ids by now.
    merged_.Flush(DelAlways);
}

bool WsStyleDefinitionContainer::StoreTmpStyles() {
    // The paths of permanent definitions are gathered before any flag is cleared; otherwise a
    // newly stored library would count as known and newLibraryMark would stay unset.
    std::vector<std::string> knownPaths;
    for (WsStyleDefinition* def : *this)
        if (auto* lib = AsLibrary(def); lib && !lib->IsTemporary())
            if (std::find(knownPaths.begin(), knownPaths.end(), lib->GetPath()) == knownPaths.end())
                knownPaths.push_back(lib->GetPath());
    bool stored = false;
    for (WsStyleDefinition* def : *this) {
        if (!def || !def->IsTemporary()) continue;
        // The mark is set once and not cleared here, so a caller that wants a fresh answer resets
        // it first.
        if (auto* lib = AsLibrary(def);
            lib && !newLibraryMark &&
            std::find(knownPaths.begin(), knownPaths.end(), lib->GetPath()) == knownPaths.end())
            newLibraryMark = true;
        def->SetFlag(WsStyleDefinition::kTemporary, false);
        stored = true;
    }
    // The ids of merged definitions were taken from main-list entries, so users that refer by id
    // do not depend on these objects.
    merged_.Flush(DelAlways);
    return stored;
}

void WsStyleDefinitionContainer::ClearBadDefinition() {
    for (uint32_t i = Count(); i-- > 0;) {
        WsStyleDefinition* def = (*this)[i];
        // A null entry matches neither branch below and is dropped.
        bool drop = !def;
        if (auto* lib = AsLibrary(def)) {
            // Only a library that opened and lacks the number proves the
            // style gone; an unreachable library (an offline drive) keeps its
            // definitions as they are.
            if (lib->LookupStyleInLib(RootName()) == WsLibLookup::styleMissing)
                lib->SetFlag(WsStyleDefinition::kBad, true);
            // A redirected library definition is kept, unlike a redirected plain one, because
            // GetUserId in the bank follows it even when it is not bad.
            drop = lib->IsBad();
        } else if (def) {
            drop = def->IsBad() || def->IsRedirected();
        }
        if (drop) DetachAt(i, DelDefault);
    }
}

bool WsStyleDefinitionContainer::Shake(const char* fileName) {
    bool result = false;
    for (WsStyleDefinition* def : *this) {
        auto* lib = AsLibrary(def);
        // FileNameCompare gives a nonzero result for the same file, so other files are skipped.
        if (!lib || (fileName && !FileNameCompare(lib->GetPath().c_str(), fileName))) continue;
        // Reloaded earlier and not yet cleared by ClearRefresh: it counts as changed without
        // another look at the library.
        if (lib->IsRefreshed()) {
            result = true;
        } else if (!lib->Accordance(RootName())) {
            lib->RefreshStyleBody(RootName());
            result = true;
        }
    }
    return result;
}

// The first user to ask triggers the reload, and the countdown passes the news to the others. With
// three users useCount is 2, so the countdown starts at 1; while the stamps agree, the next two
// calls return 1 and take it to 0 and -1, and the call after that returns 0.
int WsStyleDefinitionContainer::Shake(WsStyleLibDefinition* def) {
    if (!def || !InMainList(def)) return -1;
    if (def->Accordance(RootName())) {
        if (def->refreshCountdown < 0) return 0;
        --def->refreshCountdown;
        return 1;
    }
    def->RefreshStyleBody(RootName());
    if (!def->Body()) return -1;
    // useCount leaves out the first user, so a sole user gives -1 and no report stays pending.
    def->refreshCountdown = def->useCount - 1;
    return 1;
}

void WsStyleDefinitionContainer::ClearRefresh() {
    for (WsStyleDefinition* def : *this)
        if (def) def->SetFlag(WsStyleDefinition::kRefreshed, false);
}

void WsStyleDefinitionContainer::GetExternalFilesNames(ZorDocExternalFiles& files,
                                                       ZorDocExternalFileType kind) {
    for (uint32_t i = Count(); i-- > 0;)
        if (auto* lib = AsLibrary((*this)[i])) AddFileNameWithCheck(files, kind, lib->GetPath());
}

void WsStyleDefinitionContainer::Read(reader& in, WsStyleDefinitionContainer* c) {
    // The old contents go first, so a failed read leaves only what was read before the error. The
    // root name is not in the stream and stays as the constructor set it.
    c->added_.reset();
    c->Flush(DelDefault);
    // The flag is read only to keep the stream position right.
    uint8_t owner = 0;
    unsigned int count = 0;
    in >> owner >> count;
    (void)owner;
    // The definitions read are new objects that nobody else holds: the list
    // owns them whatever flag was stored. A definition of another class, or a
    // count past the data, ends the list at the stream's first error; every
    // pointer takes a byte, so a huge count ends with the data.
    c->SetOwns(true);
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        WsStyleDefinition* def = in.readPointer<WsStyleDefinition>(true);
        // An object returned with a failed stream is in no list yet, so it is deleted here.
        if (!in.good()) {
            delete def;
            break;
        }
        if (def) c->PArray::Add(def);
    }
    in >> c->sourceName;
    c->extraId = GetNullId();
}

void WsStyleDefinitionContainer::Write(writer& out, const WsStyleDefinitionContainer* c) {
    // Definitions whose library style has gone are not written: the purge
    // belongs to writing.
    const_cast<WsStyleDefinitionContainer*>(c)->ClearBadDefinition();
    // Read loops exactly this many times, so the count must cover just the pointers written below.
    uint32_t count = 0;
    for (const WsStyleDefinition* def : *c) count += def ? 1 : 0;
    out << static_cast<unsigned char>(c->Owns() ? 1 : 0) << static_cast<unsigned int>(count);
    for (const WsStyleDefinition* def : *c)
        if (def) out.writeObjectPointer(def);
    out << c->sourceName;
}

// ---------------------------------------------------------------------------
// WsMultiDefContainer

WsMultiDefContainer::~WsMultiDefContainer() = default;

WsStyleLibDefinition* WsMultiDefContainer::FindDefinition(double number, const std::string& path,
                                                          unsigned dirNumber) {
    // Number, file and directory must all match: the same number in another directory of one
    // library is a separate definition.
    for (WsStyleDefinition* def : *this) {
        auto* lib = AsLibrary(def);
        if (lib && std::fabs(lib->GetNumber() - number) < WsStyle::kNumberTolerance &&
            FileNameCompare(lib->GetPath().c_str(), path.c_str()) && lib->GetDirNumber() == dirNumber)
            return lib;
    }
    return nullptr;
}

WsStyleLibDefinition* WsMultiDefContainer::FindDefinition(WsStyle* body) {
    if (!body) return nullptr;
    for (WsStyleDefinition* def : *this) {
        auto* lib = AsLibrary(def);
        // This looks for the very object, not an equal style. Testing Body first keeps the search
        // from loading definitions that have no body yet.
        if (lib && lib->Body() && lib->GetStyle(RootName()) == body) return lib;
    }
    return nullptr;
}

WsStyleLibDefinition* WsMultiDefContainer::GetDefinition(double number, std::string& path, const char* root,
                                                         WsError& error, unsigned dirNumber) {
    error = wsNoError;
    // A known definition is shared without opening its library.
    if (WsStyleLibDefinition* found = FindDefinition(number, path, dirNumber)) {
        ++found->useCount;
        return found;
    }
    auto lib = OpenStyleLibrary(path, root, dirNumber);
    if (!lib) {
        error = wsLibraryNotOpened;
        return nullptr;
    }
    std::unique_ptr<WsStyle> body = lib->Find(number, dirNumber);
    if (!body) {
        error = wsStyleNotFound;
        return nullptr;
    }
    // The stamps stay 0 when the entry has no style part. They are copied out because the entry is
    // reached through the library, which is closed before the definition is built.
    uint16_t low = 0, high = 0;
    if (StyleFileEntry* part = lib->StylePart(lib->FindEntry(number, dirNumber))) {
        low = part->stampLow;
        high = part->stampHigh;
    }
    lib.reset();
    auto* def = new WsStyleLibDefinition(body.release(), path, low, high, dirNumber);
    // useCount counts the users beyond the first, so a new definition with one user has 0.
    def->useCount = 0;
    PArray::Add(def);
    return def;
}

bool WsMultiDefContainer::Release(WsStyleLibDefinition* def) {
    // With two users the count is 1: the first release leaves 0 and keeps the definition, the
    // second reaches -1 and removes it.
    if (--def->useCount >= 0) return true;
    Detach(def, DelDefault);
    return true;
}

bool WsMultiDefContainer::FreeDefinition(double number, std::string& path, unsigned dirNumber) {
    WsStyleLibDefinition* def = FindDefinition(number, path, dirNumber);
    return def ? Release(def) : false;
}

bool WsMultiDefContainer::FreeDefinition(WsStyleLibDefinition* def) {
    // The list is searched by pointer value, so a definition that is no longer in it is refused
    // before it is dereferenced.
    return def && InMainList(def) ? Release(def) : false;
}

// ---------------------------------------------------------------------------
// WsStyleCollections

WsStyleCollections::WsStyleCollections(TResId section, TResId key, TResId def, bool loadAtStart,
                                       plat::HINSTANCE instance)
    : ItConfigItem(section, key, def, loadAtStart, instance) {}

WsStyleCollections::WsStyleCollections(const WsStyleCollections& other) : ItConfigItem(other) {
    *this = other;
}

WsStyleCollections::~WsStyleCollections() = default;

int WsStyleCollections::SetLeft(int index) {
    // The two sides cannot share an index: with left 0 and right 1, SetLeft(1) clears the left
    // side to -1. To swap them, clear one side first.
    left_ = (index < 0 || index >= Count() || index == right_) ? -1 : index;
    return left_;
}

int WsStyleCollections::SetRight(int index) {
    right_ = (index < 0 || index >= Count() || index == left_) ? -1 : index;
    return right_;
}

int WsStyleCollections::SetCurrent(int index) {
    current_ = (index < 0 || index >= Count()) ? -1 : index;
    return current_;
}

int WsStyleCollections::IndexOf(WsStyleDefinitionContainer* c) const {
    return c ? containers_.IndexOf(c) : -1;
}

int WsStyleCollections::SetLeft(WsStyleDefinitionContainer* c) { return left_ = IndexOf(c); }
int WsStyleCollections::SetRight(WsStyleDefinitionContainer* c) { return right_ = IndexOf(c); }
int WsStyleCollections::SetCurrent(WsStyleDefinitionContainer* c) { return current_ = IndexOf(c); }

WsStyleDefinitionContainer* WsStyleCollections::operator[](int index) const {
    return index < 0 || index >= Count() ? nullptr : containers_[uint32_t(index)];
}

void WsStyleCollections::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    // The indices move with the entries behind the removed one. With left 0, current 1 and right
    // 2, removing 1 leaves left 0, current -1 and right 1.
    for (int* side : {&left_, &right_, &current_}) {
        if (*side == index)
            *side = -1;
        else if (*side > index)
            --*side;
    }
    containers_.DetachAt(uint32_t(index), DelDefault);
}

void WsStyleCollections::Shake() {
    // The cast picks the file name overload, since a bare nullptr would fit the one taking a
    // definition just as well; the null name means all files.
    for (WsStyleDefinitionContainer* c : containers_)
        if (c) c->Shake(static_cast<const char*>(nullptr));
}

bool WsStyleCollections::operator!=(const WsStyleCollections& other) const {
    // The plain fields and the count come first, which spares the costly comparison of definitions
    // and makes the shared index below valid for both arrays.
    if (left_ != other.left_ || right_ != other.right_ || current_ != other.current_ ||
        firstFile != other.firstFile || secondFile != other.secondFile || flag != other.flag ||
        Count() != other.Count())
        return true;
    // Containers and definitions are compared by position, so the same entries in another order
    // count as different.
    for (int i = 0; i < Count(); ++i) {
        const WsStyleDefinitionContainer* mine = containers_[uint32_t(i)];
        const WsStyleDefinitionContainer* theirs = other.containers_[uint32_t(i)];
        if (!mine || !theirs) {
            if (mine != theirs) return true;
            continue;
        }
        // Equal counts are also needed for the loop below, which uses one index for both
        // containers.
        if (mine->Count() != theirs->Count() || mine->sourceName != theirs->sourceName) return true;
        for (uint32_t k = 0; k < mine->Count(); ++k) {
            const WsStyleDefinition* a = (*mine)[k];
            const WsStyleDefinition* b = (*theirs)[k];
            if (!a || !b) {
                if (a != b) return true;
                continue;
            }
            if (b->IsNotFullEquivalent(*a, mine->RootName())) return true;
        }
    }
    return false;
}

WsStyleCollections& WsStyleCollections::operator=(const WsStyleCollections& other) {
    // Assigning an equal value returns before MarkAssigned, so the option is not marked and its
    // containers keep their addresses.
    if (this == &other || !(*this != other)) return *this;
    MarkAssigned();
    left_ = other.left_;
    right_ = other.right_;
    current_ = other.current_;
    firstFile = other.firstFile;
    secondFile = other.secondFile;
    flag = other.flag;
    containers_.Flush(DelDefault);
    // Null slots are copied as null so that the left, right and current indices still name the
    // same positions. Duplicate is virtual and keeps a derived container's class.
    for (WsStyleDefinitionContainer* c : other.containers_) containers_.Add(c ? c->Duplicate() : nullptr);
    return *this;
}

bool WsStyleCollections::Read(reader& in) {
    containers_.Flush(DelDefault);
    uint8_t owner = 0;
    unsigned int count = 0;
    in >> owner >> count;
    (void)owner; // containers read are new objects: the array owns them
    // Set before the first Add, so containers already read are freed with the array even if the
    // stream fails later.
    containers_.SetOwns(true);
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        auto* c = in.readOwnedWhole<WsStyleDefinitionContainer>();
        if (!in.good()) break;
        if (c) containers_.Add(c);
    }
    // The indices are 16-bit in the stream, so they are read into shorts and widened after the
    // check.
    short left = -1, right = -1, current = -1;
    in >> left >> right >> current >> flag;
    firstFile = ReadStyleLibFileName(in);
    secondFile = ReadStyleLibFileName(in);
    // Indices that name no container read as none.
    auto checked = [this](int i) { return i >= 0 && i < Count() ? i : -1; };
    left_ = checked(left);
    right_ = checked(right);
    current_ = checked(current);
    // On false the containers read before the error remain, with indices that are -1 or within the
    // array.
    return in.good();
}

void WsStyleCollections::Write(writer& out) {
    // Null slots are not written, so the count leaves them out, matching the loop in Read.
    uint32_t count = 0;
    for (WsStyleDefinitionContainer* c : containers_) count += c ? 1 : 0;
    out << static_cast<unsigned char>(containers_.Owns() ? 1 : 0) << static_cast<unsigned int>(count);
    for (WsStyleDefinitionContainer* c : containers_)
        if (c) out.writeObjectPointer(c);
    // The casts fix the stored width at 16 bits; the order here must stay the one Read expects.
    out << short(left_) << short(right_) << short(current_) << flag;
    out << OpSmartFileName(firstFile) << OpSmartFileName(secondFile);
}
