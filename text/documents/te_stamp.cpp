/*
 * Keeps a title block's tables, positions and names as three parallel arrays and moves them
 * between memory, streams and catalog entries. Copying and reading both add their items through
 * AddTable, so one index describes the same table in all three arrays. Both read paths replace the
 * fragment and style containers first, then install the new ones in the shared text-style bank
 * through TeStampBankSwitch, and only then read the body. ReadingEnd comes after that, when the
 * tables are in place. The addresses of the replaced containers go to the switch, so that the bank
 * does not get a deleted one back.
 */
#include "text/documents/te_stamp.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "documents/document.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "text/documents/te_catalog_entries.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "text/engine/te_viewi.h"

IMP_PERSISTENT_CLASS(TeStamp);

// Makes the title block's containers those of the text-style bank for its
// life. Containers the title block replaced while they were installed (given
// as `oldFragments` and `oldStyles`) come back as the new ones.
class TeStampBankSwitch {
public:
    explicit TeStampBankSwitch(TeStamp& s, uintptr_t oldFragments = 0, uintptr_t oldStyles = 0)
        : bank_(DataBank::GetTeBank()) {
        // Each setter hands back what was installed before, which the destructor needs for putting
        // it back.
        fragments_ = bank_->SetFrgContainer(s.fragments);
        options_ = bank_->SetOptionsStyles(nullptr);
        local_ = bank_->SetLocalStyles(s.textStyles.get());
        // If the bank was already using this title block's old container, that object is gone by
        // now, and restoring it would leave the bank with a dangling pointer. An old address of 0
        // means nothing was replaced.
        if (oldFragments && reinterpret_cast<uintptr_t>(fragments_) == oldFragments) fragments_ = s.fragments;
        if (oldStyles && reinterpret_cast<uintptr_t>(local_) == oldStyles) local_ = s.textStyles.get();
    }
    // Runs on early returns too, so a read or write that stops halfway still gives the bank its
    // previous containers.
    ~TeStampBankSwitch() {
        bank_->SetFrgContainer(fragments_);
        bank_->SetOptionsStyles(options_);
        bank_->SetLocalStyles(local_);
    }
    TeStampBankSwitch(const TeStampBankSwitch&) = delete;
    TeStampBankSwitch& operator=(const TeStampBankSwitch&) = delete;

private:
    TeBank* bank_;
    AbstractFrgContainer* fragments_;
    PArray<WsStyle>* options_;
    WsStyleDefinitionContainer* local_;
};

namespace {

std::unique_ptr<WsStyleDefinitionContainer> NewTextStyles() {
    return std::make_unique<WsStyleDefinitionContainer>(TeStamp::kTextRoot, nullptr, true);
}

// An address is kept as a number because it is compared after its object has been deleted, when
// the pointer itself may no longer be used.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

TeStamp::TeStamp(TapeInit t) : WsStyle(t) {}

TeStamp::TeStamp(const TeStamp* source)
    : positions(std::make_unique<PArray<TeTblPosition>>(0, 2, true)), textStyles(NewTextStyles()) {
    NewFragments();
    if (source) Assign(*source);
}

// The fragment container is a raw owning pointer; the other members free themselves.
TeStamp::~TeStamp() { delete fragments; }

void TeStamp::NewFragments() {
    delete fragments;
    // Cleared before the create call so that the field does not keep the deleted address.
    fragments = nullptr;
    ViewIFrgContainerCreate(&fragments, nullptr, false);
}

void TeStamp::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    const auto* o = dynamic_cast<const TeStamp*>(&other);
    // A source that is only a WsStyle gives just its base part. Assigning to itself must stop
    // here, before the flushes below would empty the source as well.
    if (!o || o == this) return;
    tables.Flush();
    names.Flush();
    if (!positions) positions = std::make_unique<PArray<TeTblPosition>>(0, 2, true);
    positions->Flush();
    for (uint32_t i = 0; i < o->tables.Count(); ++i) {
        const TeTblPosition* p = o->Position(i);
        // The table is a deep copy owned by this object. A missing position or name is replaced by
        // a default, which keeps the three arrays equally long. Fragments are not copied.
        AddTable(new TeTbl(*o->tables[i]), p ? *p : TeTblPosition{},
                 i < o->names.Count() ? *o->names[i] : "");
    }
    if (!textStyles) textStyles = NewTextStyles();
    if (o->textStyles) textStyles->Assign(*o->textStyles);
}

void TeStamp::AddTable(TeTbl* table, const TeTblPosition& position, const std::string& name) {
    if (!positions) positions = std::make_unique<PArray<TeTblPosition>>(0, 2, true);
    tables.Add(table);
    positions->Add(new TeTblPosition(position));
    names.Add(new std::string(name));
}

// Null when there is no positions array or the index is past its end; Assign and WriteBody then
// use a default position.
TeTblPosition* TeStamp::Position(uint32_t i) const {
    return positions && i < positions->Count() ? (*positions)[i] : nullptr;
}

void TeStamp::GetExternalFilesNames(ZorDocExternalFiles& files) {
    for (TeTbl* t : tables) t->GetExternalFilesNames(files);
    if (textStyles) textStyles->GetExternalFilesNames(files, zdeTextStyles);
    if (fragments) fragments->GetExternalFilesNames(files);
}

void TeStamp::ReadingEnd() {
    // Read and ReadFromCatalog call this with their own switch still in force. The nested switch
    // then puts back the same containers, and the outer one restores the earlier ones.
    TeStampBankSwitch use(*this);
    for (TeTbl* t : tables) t->ReadingEnd();
}

bool TeStamp::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    bool changed = false;
    // There is no early exit: the replacement has to reach each table even after one has reported
    // a change.
    for (TeTbl* t : tables)
        if (t->ChangeInsertsOfFragment(old, replacement)) changed = true;
    return changed;
}

bool TeStamp::IsIdPresent(unsigned id) const { return GetCellFromID(id) != nullptr; }

TeBaseText* TeStamp::GetCellFromID(unsigned id) const {
    // Ids that differ only in their two kind bits match below: 0x8002 and 2 both have the number
    // 2. The first match in table order is returned, still owned by its table.
    if (id == 0) return nullptr;
    for (const TeTbl* t : tables)
        for (uint32_t i = 0; i < t->cells.Count(); ++i)
            if ((t->ids[i] & 0x3FFF) == (id & 0x3FFF)) return t->cells[i];
    return nullptr;
}

int TeStamp::GetNumTableForSpc() const {
    if (!positions) return -1;
    // Bounded by both arrays, so the result is the index of an existing table.
    for (uint32_t i = 0; i < positions->Count() && i < tables.Count(); ++i)
        if ((*positions)[i]->spcTable) return int(i);
    return -1;
}

void TeStamp::SetNumTableForSpc(int index) {
    if (!positions) return;
    // Sets one flag and clears the others, so at most one table is chosen. An index outside the
    // array, such as -1, clears them all.
    for (uint32_t i = 0; i < positions->Count(); ++i) (*positions)[i]->spcTable = int(i) == index;
}

// ---- the body -------------------------------------------------------------------

void TeStamp::ReadBody(reader& in) {
    tables.Flush();
    names.Flush();
    positions = std::make_unique<PArray<TeTblPosition>>(0, 2, true);
    // The three parts are first gathered separately, because the stream can fail in any of them
    // and a table may only be added together with its position and name.
    std::vector<TeTbl*> read;
    std::vector<TeTblPosition> places;
    std::vector<std::string> texts;
    // The flag byte is read just to step past it; its value is not used.
    uint8_t owns = 0;
    in >> owns;
    uint32_t count = in.readU32();
    for (uint32_t i = 0; in.good() && i < count; ++i) {
        auto* table = in.readOwnedOf<TeTbl>();
        if (!in.good()) break;
        read.push_back(table);
    }
    if (in.good()) {
        in >> owns;
        count = in.readU32();
        for (uint32_t i = 0; in.good() && i < count; ++i) {
            TeTblPosition p;
            TeTblPosition::Read(in, p);
            if (!in.good()) break;
            places.push_back(p);
        }
    }
    for (size_t i = 0; in.good() && i < read.size(); ++i) {
        std::string name;
        in >> name;
        if (!in.good()) break;
        texts.push_back(name);
    }
    // With 3 tables, 3 positions and 2 names, n is 2: two tables are added and the third is
    // deleted.
    const size_t n = std::min({read.size(), places.size(), texts.size()});
    for (size_t i = 0; i < read.size(); ++i) {
        // AddTable takes ownership, so the tables that are not added have to be deleted here. A
        // null table drops out along with its position and name, so later items stay matched.
        if (i < n && read[i])
            AddTable(read[i], places[i], texts[i]);
        else
            delete read[i];
    }
}

void TeStamp::WriteBody(writer& out) const {
    out << uint8_t(1) << static_cast<unsigned int>(tables.Count());
    for (const TeTbl* t : tables) {
        if (!out.good()) return;
        out.writeObjectPointer(t);
    }
    // The table count is written again for the positions, and one name follows per table. Gaps are
    // filled with defaults, so ReadBody finds three runs of equal length.
    out << uint8_t(1) << static_cast<unsigned int>(tables.Count());
    for (uint32_t i = 0; i < tables.Count(); ++i) {
        if (!out.good()) return;
        const TeTblPosition* p = Position(i);
        TeTblPosition::Write(out, p ? *p : TeTblPosition{});
    }
    for (uint32_t i = 0; i < tables.Count(); ++i) {
        if (!out.good()) return;
        out << (i < names.Count() ? *names[i] : std::string());
    }
}

void TeStamp::Read(reader& in, TeStamp* s) {
    WsStyle::Read(in, s);
    // From this version on the body is not in the stream, and ReadFromCatalog reads it instead.
    if (in.version() >= 0x05400000 || !in.good()) return;
    // Both addresses must be taken before the containers are replaced in the lines below.
    const uintptr_t oldStyles = Address(s->textStyles.get());
    const uintptr_t oldFragments = Address(s->fragments);
    s->textStyles = ReadOwnedObjectAs<WsStyleDefinitionContainer>(in);
    if (!s->textStyles) s->textStyles = NewTextStyles();
    s->NewFragments();
    // Comes after both containers are new and before the tables are read, so the tables are read
    // with the new containers in the bank.
    TeStampBankSwitch use(*s, oldFragments, oldStyles);
    if (in.good()) s->ReadBody(in);
    s->ReadingEnd();
}

void TeStamp::Write(writer& out, const TeStamp* s) { WsStyle::Write(out, s); }

// ---- the catalog ----------------------------------------------------------------

namespace {

using tecatalog::InDirectory;
using tecatalog::InOrder;

FileEntry* FileNamed(Catalog& c, const char* name) { return tecatalog::FindFile(c, EntryName(name)); }

} // namespace

void TeStamp::WriteToCatalog(Catalog& c) {
    if (!textStyles) textStyles = NewTextStyles();
    if (!positions) positions = std::make_unique<PArray<TeTblPosition>>(0, 2, true);
    TeStampBankSwitch use(*this);
    if (!InOrder(c)) return;
    if (fragments) {
        fragments->BeginTransfer(0);
        // A directory that is already there is reused, otherwise one is made. A failure here skips
        // the fragments, but the styles and the body are still written.
        Entry* found = c.currentDir()->find(EntryName(kFrgDir), Entry::Dir);
        DirEntry* dir = found ? found->asDir() : c.md(kFrgDir);
        if (dir && (dir == c.currentDir() || c.mine(dir))) InDirectory(c, dir, [&] { fragments->Write(c); });
    }
    FileEntry* styles = c.create(kTextStyles, 0, iobuf::defaultVersion());
    if (!styles) return;
    if (writer* out = c.openWrite(styles)) {
        // The styles go out through the bank, not through textStyles directly, so the switch above
        // has to be in force.
        DataBank::GetTeBank()->WriteStyleSavers(*out);
        c.closeEntry();
    }
    FileEntry* body = c.create(kBody, 0, iobuf::defaultVersion());
    if (!body) return;
    if (writer* out = c.openWrite(body)) {
        WriteBody(*out);
        c.closeEntry();
    }
}

void TeStamp::ReadFromCatalog(Catalog& c) {
    const uintptr_t oldFragments = Address(fragments);
    // The old container is dropped even if the catalog has no fragment directory, which leaves an
    // empty new one.
    NewFragments();
    if (InOrder(c)) {
        Entry* found = c.currentDir()->find(EntryName(kFrgDir), Entry::Dir);
        DirEntry* dir = found ? found->asDir() : nullptr;
        if (dir && fragments) InDirectory(c, dir, [&] { fragments->Read(c, false); });
    }
    const uintptr_t oldStyles = Address(textStyles.get());
    // Replaced before the entry is looked up. When the entry is missing or cannot be opened, the
    // function returns with empty styles and with the tables as they were.
    textStyles = NewTextStyles();
    if (!InOrder(c)) return;
    FileEntry* styles = FileNamed(c, kTextStyles);
    if (!styles) return;
    reader* in = c.openRead(styles);
    if (!in) return;
    if (!positions) positions = std::make_unique<PArray<TeTblPosition>>(0, 2, true);
    TeStampBankSwitch use(*this, oldFragments, oldStyles);
    // The styles must be in before the body is read, as the table cells use them. The container
    // added here stays until ReadingEnd has run and is removed as the last step.
    textStyles->AddContainer(*in);
    c.closeEntry();
    textStyles->StoreTmpStyles();
    if (FileEntry* body = FileNamed(c, kBody)) {
        if (reader* b = c.openRead(body)) {
            ReadBody(*b);
            c.closeEntry();
        }
    }
    // The fragments finish their own reading before the tables finish theirs.
    if (fragments) {
        fragments->EndTransfer(false);
        fragments->EndReading(false, 0, 0);
    }
    ReadingEnd();
    textStyles->DeleteAddedContainer();
}
