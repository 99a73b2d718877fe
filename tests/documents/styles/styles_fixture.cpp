/*
 * Gives the style tests their sample styles, a writer of library files and a recorder of message
 * boxes. The writer puts each style into a catalog entry named by its number, with name and stamps
 * on the entry and the body in its stream, and the file is finished when the writer closes. While
 * a body is written, the process-wide main file name is switched to the library, so that file
 * names inside become relative to it. The methods that add entries move the catalog's current
 * directory, and each sets it anew before it starts.
 */
#include "tests/documents/styles/styles_fixture.h"

#include "documents/smart_file_name.h"
#include "storage/iobuf.h"

namespace stytest {

namespace {
// Constructing these two objects at start-up registers the classes under their tags, which lets a
// stream recreate the right class.
const TapeClassOf<TestStyle> testStyleClass("TestStyle");
const TapeClassOf<TestDirStyle> testDirStyleClass("TestDirStyle");
} // namespace

TestStyle::TestStyle(const char* name, double number, int color) : WsStyle(name), color(color) {
    // The base constructor takes only the name, and the parameter hides the field, hence the
    // explicit this.
    this->number = number;
}

void TestStyle::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    // From a style of another class only the base part is taken; colour and picture keep their
    // values.
    if (auto* t = dynamic_cast<const TestStyle*>(&other)) {
        color = t->color;
        picture = t->picture;
    }
}

// The order must mirror Write: base part, colour, file name.
void TestStyle::Read(reader& in, TestStyle* s) {
    WsStyle::Read(in, s);
    in >> s->color;
    OpSmartFileName name("", false);
    in >> name;
    s->picture = name.GetStringFileName();
}

void TestStyle::Write(writer& out, const TestStyle* s) {
    WsStyle::Write(out, s);
    out << s->color << OpSmartFileName(s->picture);
}

void TestDirStyle::ReadFromCatalog(Catalog& catalog) {
    // Counted before the search, so a call is recorded even when there is no "extra" entry. The
    // caller must have made the style's own directory current.
    ++readFromCatalogCalls;
    FileIterator it(*catalog.currentDir(), "extra");
    FileEntry* e = it.currentFile();
    if (reader* in = e ? catalog.openRead(e) : nullptr) {
        *in >> extra;
        catalog.closeEntry();
    }
}

// ---------------------------------------------------------------------------

LibWriter::LibWriter(const std::string& path, const EntryName& root, uint32_t rootVersion)
    : path_(path), cat_(std::make_unique<Catalog>(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, root)),
      rootVersion_(rootVersion) {}

LibWriter::~LibWriter() { Close(); }

// Closes at most once. The catalog is released even when writing failed, so only the first call
// reports the failure; a later one, such as the destructor's, returns true.
bool LibWriter::Close() {
    if (!cat_) return true;
    cat_->version = rootVersion_;
    cat_->setChanged();
    const bool written = cat_->closeCatalog();
    cat_.reset();
    return written;
}

DirEntry* LibWriter::Dir(unsigned dirNumber) {
    // The search and the creation both start from the root, whatever directory the previous call
    // left current.
    cat_->setCurrentDir(cat_.get());
    if (dirNumber == 0) return cat_.get();
    if (Entry* e = cat_->find(int(dirNumber), Entry::Dir)) return e->asDir();
    return cat_->md(int(dirNumber));
}

namespace {
// The factory passed to create makes the entry a StyleFileEntry_v, which is what allows the
// static_cast below.
StyleFileEntry_v* MakeStyleEntry(Catalog& cat, const EntryName& name, uint8_t attr) {
    FileEntry* e =
        cat.create(name, attr, 0, nullptr,
                   [](const EntryName& n, DirEntry* parent, uint8_t a, uint32_t v,
                      Entry* after) -> FileEntry* { return new StyleFileEntry_v(n, parent, a, v, after); });
    return static_cast<StyleFileEntry_v*>(e);
}

// The previous main file name is copied before it is replaced, and it is put back even when the
// entry cannot be opened.
void WriteObject(Catalog& cat, FileEntry* e, const TapeBase* obj, const std::string& libPath) {
    // File names inside are stored relative to the library.
    std::string previous = OpSmartFileName::GetMainFileName() ? OpSmartFileName::GetMainFileName() : "";
    OpSmartFileName::SetMainFileName(libPath.c_str());
    if (writer* out = cat.openWrite(e)) {
        // The object table is flushed before and after, so that an entry's stream does not refer
        // to objects noted for another entry.
        out->objects().Flush();
        out->writeObjectPointer(obj);
        out->objects().Flush();
        cat.closeEntry();
    }
    OpSmartFileName::SetMainFileName(previous.c_str());
}
} // namespace

StyleFileEntry_v* LibWriter::Put(const WsStyle& body, unsigned dirNumber, uint16_t stampLow,
                                 uint16_t stampHigh, const EntryName* name, uint8_t attr) {
    cat_->setCurrentDir(Dir(dirNumber));
    // Without a given name the body's number is used, so 2.5 becomes "2.500000", the text that
    // lookups by number search for.
    StyleFileEntry_v* e = MakeStyleEntry(*cat_, name ? *name : EntryName(StyleEntryName(body.number)), attr);
    if (!e) return nullptr;
    e->styleName = body.name;
    e->stampLow = stampLow;
    e->stampHigh = stampHigh;
    WriteObject(*cat_, e, &body, path_);
    return e;
}

void LibWriter::PutAsDir(const TestDirStyle& body, const std::string& extra, unsigned dirNumber,
                         uint16_t stampLow, uint16_t stampHigh) {
    cat_->setCurrentDir(Dir(dirNumber));
    const std::string name = StyleEntryName(body.number);
    // The directory and the style entry inside it have the same name; "extra" is then created
    // beside that entry.
    DirEntry* dir = cat_->md(name);
    cat_->setCurrentDir(dir);
    StyleFileEntry_v* e = MakeStyleEntry(*cat_, name, 0);
    e->styleName = body.name;
    e->stampLow = stampLow;
    e->stampHigh = stampHigh;
    WriteObject(*cat_, e, &body, path_);
    FileEntry* x = cat_->create("extra");
    if (writer* out = cat_->openWrite(x)) {
        *out << extra;
        cat_->closeEntry();
    }
}

StyleFileEntry_v* LibWriter::PutInCatalog(WsStyle& body, unsigned dirNumber, uint16_t stampLow,
                                          uint16_t stampHigh) {
    cat_->setCurrentDir(Dir(dirNumber));
    const std::string name = StyleEntryName(body.number);
    DirEntry* dir = cat_->md(name);
    if (!dir) return nullptr;
    cat_->setCurrentDir(dir);
    StyleFileEntry_v* e = MakeStyleEntry(*cat_, name, 0);
    if (!e) return nullptr;
    e->styleName = body.name;
    e->stampLow = stampLow;
    e->stampHigh = stampHigh;
    WriteObject(*cat_, e, &body, path_);
    // The style adds its entries to whatever directory is current, so this has to come before the
    // return to the root.
    body.WriteToCatalog(*cat_);
    cat_->setCurrentDir(cat_.get());
    return e;
}

FileEntry* LibWriter::PutRaw(const EntryName& name, const std::vector<uint8_t>& bytes, unsigned dirNumber) {
    cat_->setCurrentDir(Dir(dirNumber));
    FileEntry* e = MakeStyleEntry(*cat_, name, 0);
    if (writer* out = cat_->openWrite(e)) {
        // The bytes go in as they are, with no object record around them, so a reader meets
        // exactly this content.
        out->writeBytes(bytes.data(), bytes.size());
        cat_->closeEntry();
    }
    return e;
}

FileEntry* LibWriter::PutObject(const EntryName& name, const TapeBase* obj, unsigned dirNumber) {
    cat_->setCurrentDir(Dir(dirNumber));
    FileEntry* e = MakeStyleEntry(*cat_, name, 0);
    WriteObject(*cat_, e, obj, path_);
    return e;
}

void LibWriter::Truncate(FileEntry* entry, uint32_t keep) { cat_->buffer()->truncate(&entry->space(), keep); }

uint32_t LibWriter::Length(FileEntry* entry) { return cat_->buffer()->length(entry->space()); }

// ---------------------------------------------------------------------------

BoxLog::BoxLog() {
    // The hook holds a pointer to this object, so a log cannot be copied, and nested logs must end
    // in reverse order for the right hook to return.
    previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
        boxes.push_back(r);
        return plat::IDOK;
    });
}

BoxLog::~BoxLog() { plat::SetMessageBoxHook(previous_); }

} // namespace stytest
