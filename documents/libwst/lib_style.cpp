/*
 * Opens a style library as a read-only catalog, finds its entries by number or by position, and
 * turns an entry's stream into a new style object. Lookups go through CdOrMd, which sets the
 * current directory that the iterators then walk, so no lookup depends on where an earlier one
 * stopped. Find passes the entry from FindEntry to ReadStyle or ReadStyleFromCatalog; both end in
 * ReadBody, which opens, reads and closes the entry's stream. The entry records and their
 * registrations by class name stand beside this.
 */
#include "documents/libwst/lib_style.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "documents/smart_file_name.h"
#include "documents/style.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"
#include "storage/containers/sarray.h"
#include "storage/ios.h"
#include "system/module01.h"
#include "system/sys_utils.h"

namespace {

const plat::StringDecl kLibStyleStrings[] = {
    {IDS_STYLE_LIB_OPEN_ERROR, "Ошибка открытия библиотеки\n\"%s\""},
    {IDS_STYLE_LIB_BAD_STRUCTURE, "Неверная структура библиотеки\n\"%s\""},
};

// The lambda runs for its side effect: the strings are added during static initialization, before
// OpenStyleLibrary needs them for a message.
[[maybe_unused]] const bool g_libStyleStrings = [] {
    plat::AddStrings(Z5View01Instance(), kLibStyleStrings);
    return true;
}();

// Lookups skip entries carrying either of these attribute bits.
constexpr uint8_t kSkipHidden = 0x80 | Entry::kProtectedAttrs;

// File names stored relative inside a style resolve against the library's
// folder while its body is read; the document's own main name comes back
// afterwards.
class MainFileNameScope {
public:
    // A null previous name is kept as an empty string, so the destructor then sets "" and not
    // null.
    explicit MainFileNameScope(const std::string& path) {
        const char* previous = OpSmartFileName::GetMainFileName();
        previous_ = previous ? previous : "";
        OpSmartFileName::SetMainFileName(path.c_str());
    }
    ~MainFileNameScope() { OpSmartFileName::SetMainFileName(previous_.c_str()); }
    // A copy would restore the old name a second time, when its own life ends, so copying is ruled
    // out.
    MainFileNameScope(const MainFileNameScope&) = delete;
    MainFileNameScope& operator=(const MainFileNameScope&) = delete;

private:
    std::string previous_;
};

// Registrations: "StyleFileEntry" is the older name of the _0 record; it is
// read only, the program writing "StyleFileEntry_0" or "StyleFileEntry_v".
TapeBase* createStyleFileEntry() { return new StyleFileEntry_0(TapeInit{}); }
// The cast must yield the StyleFileEntry_0 address itself: the read and write functions below
// static_cast the void pointer back to exactly that type, and with two base classes a base pointer
// may differ from it.
void* castStyleFileEntry(TapeBase* obj) { return dynamic_cast<StyleFileEntry_0*>(obj); }
void readStyleFileEntry(reader& in, void* obj) {
    StyleFileEntry_0::Read(in, static_cast<StyleFileEntry_0*>(obj));
}
void writeStyleFileEntry(writer& out, const void* obj) {
    StyleFileEntry_0::Write(out, static_cast<const StyleFileEntry_0*>(obj));
}

// The functions are bound by hand because this name shares its C++ class with the
// "StyleFileEntry_0" registration.
const TapeClass styleFileEntryClass("StyleFileEntry", nullptr, &createStyleFileEntry, &castStyleFileEntry,
                                    &readStyleFileEntry, &writeStyleFileEntry);
const TapeClassOf<StyleFileEntry_0> styleFileEntry0Class("StyleFileEntry_0");
const TapeClassOf<StyleFileEntry_v> styleFileEntryVClass("StyleFileEntry_v");

} // namespace

// Entry names are compared as text, so each lookup by number must build its name here. An encoding
// failure in snprintf gives an empty string.
std::string StyleEntryName(double number) {
    char small[64];
    int n = std::snprintf(small, sizeof small, "%f", number);
    if (n < 0) return {};
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    // snprintf returned the full length although it cut the text, so the second pass can size the
    // buffer exactly. 1e100 prints as 101 digits, a point and 6 decimals: n is 108, and the buffer
    // takes 109 for the closing zero, which resize drops.
    std::string text(size_t(n) + 1, '\0'); // a huge number: hundreds of digits
    std::snprintf(text.data(), text.size(), "%f", number);
    text.resize(size_t(n));
    return text;
}

// ---------------------------------------------------------------------------
// Style entries

void StyleFileEntry::ReadStylePart(reader& in, StyleFileEntry* e) {
    in >> e->styleName;
    // The low half comes first, as WriteStylePart puts it; swapping the two on one side would
    // change the value that Stamp() computes.
    e->stampLow = in.readU16();
    e->stampHigh = in.readU16();
}

void StyleFileEntry::WriteStylePart(writer& out, const StyleFileEntry* e) {
    out << e->styleName;
    out.writeU16(e->stampLow);
    out.writeU16(e->stampHigh);
}

// The base record is read before the style part, in the order Write uses; the fields carry no tags
// here, so both sides must change together.
void StyleFileEntry_0::Read(reader& in, StyleFileEntry_0* e) {
    FileEntry::Read(in, e);
    ReadStylePart(in, e);
}

void StyleFileEntry_0::Write(writer& out, const StyleFileEntry_0* e) {
    FileEntry::Write(out, e);
    WriteStylePart(out, e);
}

void StyleFileEntry_v::Read(reader& in, StyleFileEntry_v* e) {
    FileEntry_v::Read(in, e);
    ReadStylePart(in, e);
}

void StyleFileEntry_v::Write(writer& out, const StyleFileEntry_v* e) {
    FileEntry_v::Write(out, e);
    WriteStylePart(out, e);
}

// ---------------------------------------------------------------------------
// WsLibStyle

WsLibStyle::WsLibStyle(const std::string& path, unsigned dirNumber)
    : Catalog(path.c_str(), iobuf::kModeRead, EntryName(0)), path_(path) {
    // The result is dropped on purpose of use: a missing directory leaves the root current and the
    // library open, and each lookup enters its directory again.
    CdOrMd(dirNumber);
}

WsLibStyle::~WsLibStyle() = default;

bool WsLibStyle::IsSound() const {
    iobuf* buf = buffer();
    return !isClosed() && buf && buf->good();
}

// Starts from the catalog root each time, so a number is looked for below the root and not below
// the directory entered last. The found directory is made current only after all tests pass; on a
// missing one the root stays current.
int WsLibStyle::CdOrMd(unsigned dirNumber) {
    if (!IsSound()) return -1;
    setCurrentDir(this);
    if (dirNumber == 0) return 0;
    if (dirNumber >= EntryName::kNoName) return -1; // no directory can carry that name
    DirIterator it(*this, EntryName(int(dirNumber)), kSkipHidden);
    DirEntry* dir = it.currentDir();
    // Soundness is asked again because the iterator has walked the catalog since the first test.
    if (!dir || !IsSound() || !currentDir()->mine(dir)) return -1;
    setCurrentDir(dir);
    return int(dirNumber);
}

// Three visible entries give 2, the last valid index for FindEntry. An empty directory gives 0 - 1
// = -1, the same answer as a missing one.
int WsLibStyle::MaxIndex(unsigned dirNumber) {
    if (CdOrMd(dirNumber) < 0) return -1;
    int count = 0;
    for (AnyIterator it(*currentDir(), 0, kSkipHidden); it.current(); ++it) ++count;
    return count - 1;
}

bool WsLibStyle::IsFindStyle(double number, unsigned dirNumber) {
    return FindEntry(number, dirNumber) != nullptr;
}

Entry* WsLibStyle::FindEntry(double number, unsigned dirNumber) {
    if (CdOrMd(dirNumber) < 0) return nullptr;
    AnyIterator it(*currentDir(), EntryName(StyleEntryName(number)), kSkipHidden);
    return it.current();
}

Entry* WsLibStyle::FindEntry(int index, unsigned dirNumber) {
    if (index < 0 || CdOrMd(dirNumber) < 0) return nullptr;
    AnyIterator it(*currentDir(), 0, kSkipHidden);
    // The loop also stops at the end of the directory, so index 5 among three entries yields null.
    for (int i = 0; i < index && it.current(); ++i) ++it;
    return it.current();
}

namespace {
// The kind of entry picks the reader: a file entry holds the body itself, a directory holds it in
// a file of the same name.
std::unique_ptr<WsStyle> ReadFound(WsLibStyle& lib, Entry* entry) {
    if (!entry) return nullptr;
    if (FileEntry* file = entry->asFile()) return lib.ReadStyle(file);
    if (DirEntry* dir = entry->asDir()) return lib.ReadStyleFromCatalog(dir);
    return nullptr;
}
} // namespace

std::unique_ptr<WsStyle> WsLibStyle::Find(double number, unsigned dirNumber) {
    return ReadFound(*this, FindEntry(number, dirNumber));
}

std::unique_ptr<WsStyle> WsLibStyle::Find(int index, unsigned dirNumber) {
    return ReadFound(*this, FindEntry(index, dirNumber));
}

StyleFileEntry* WsLibStyle::StylePart(Entry* entry) {
    if (!entry) return nullptr;
    if (DirEntry* dir = entry->asDir()) {
        FileIterator it(*dir, entry->name(), kSkipHidden);
        // This is a cast between sibling bases, since StyleFileEntry does not derive from the file
        // entry classes. A plain file entry without a style part gives null.
        return dynamic_cast<StyleFileEntry*>(it.currentFile());
    }
    return dynamic_cast<StyleFileEntry*>(entry);
}

// With entries "1.000000", "2.500000" and "4.000000", 2.5 gives 1 while 9 gives 2, the last
// position. So the last position alone does not prove a match; IsFindStyle does tell. Entries
// named by a number are counted but never match.
int WsLibStyle::GetIntNumb(double number, unsigned dirNumber) {
    if (CdOrMd(dirNumber) < 0) return -1;
    const std::string name = StyleEntryName(number);
    int position = -1;
    for (AnyIterator it(*currentDir(), 0, kSkipHidden); it.current(); ++it) {
        ++position;
        const EntryName& n = it.current()->name();
        if (n.isText() && n.text() == name) return position;
    }
    return position;
}

// With 1, 2 and 4 taken the walk returns 3.0: it fills the first gap and does not go past the
// highest number.
double WsLibStyle::FreeDoubleNumb(unsigned dirNumber) {
    if (CdOrMd(dirNumber) < 0) return 0.0;
    SSArray<double> taken(0, 16);
    for (AnyIterator it(*currentDir(), 0, kSkipHidden); it.current(); ++it) {
        const EntryName& n = it.current()->name();
        if (!n.isText()) {
            taken.AddUnique(double(n.number()));
            continue;
        }
        const char* text = n.text().c_str();
        char* end = nullptr;
        double value = std::strtod(text, &end);
        // The text must be a number to its last character: "2.500000" counts, while "2a" and an
        // empty name are passed over.
        if (end != text && *end == '\0') taken.AddUnique(value);
    }
    // The array holds finitely many numbers, so the walk ends within its count.
    double value = 1.0;
    while (taken.IsExist(value)) value += 1.0;
    return value;
}

// Each path reaches closeEntry, also when the stream never opened. A body whose stream failed
// midway is still returned after the message, so a non-null result does not prove a complete read.
std::unique_ptr<WsStyle> WsLibStyle::ReadBody(FileEntry* entry, const char* caption) {
    reader* in = nullptr;
    if (IsSound() && entry && (buffer()->mode() & iobuf::kModeRead)) in = openRead(entry);
    std::unique_ptr<WsStyle> body;
    if (!in || !in->good()) {
        SysMessageBox("Bad instream before read", caption, plat::MB_TASKMODAL);
    } else {
        // Each body is a stream of its own: no back-reference reaches into
        // another entry's objects, nor outlives this read.
        in->objects().Flush();
        // Any object may stand there; only a style is kept.
        body = ReadOwnedObjectAs<WsStyle>(*in);
        in->objects().Flush();
        if (!in->good()) SysMessageBox("Bad read instream after read", caption, plat::MB_TASKMODAL);
    }
    // Closing clears the stream's own error bits (a short or damaged body),
    // so the next lookup finds the library sound again.
    closeEntry();
    return body;
}

std::unique_ptr<WsStyle> WsLibStyle::ReadStyle(FileEntry* entry) {
    MainFileNameScope scope(path_);
    return ReadBody(entry, "file libwst WsLibStyle::ReadStyle");
}

// The file name scope covers ReadFromCatalog too, so names in the further entries resolve against
// the library's folder as well. If the directory is not one of the current directory's, file stays
// null, and ReadBody reports it and returns null.
std::unique_ptr<WsStyle> WsLibStyle::ReadStyleFromCatalog(DirEntry* entry) {
    MainFileNameScope scope(path_);
    FileEntry* file = nullptr;
    const bool entered = IsSound() && entry && currentDir()->mine(entry);
    if (entered) {
        setCurrentDir(entry);
        FileIterator it(*entry, entry->name(), kSkipHidden);
        file = it.currentFile();
    }
    std::unique_ptr<WsStyle> body = ReadBody(file, "file libwst WsLibStyle::ReadStyleFromCatalog");
    if (body) body->ReadFromCatalog(*this); // the style's directory is current
    // Goes back up only if the directory was entered; otherwise the current directory was never
    // changed.
    if (entered) setCurrentDir(entry->parent());
    return body;
}

void WsLibStyle::GetName(std::string& out) const {
    char name[kMaxPathName];
    out = IOSFileExtract(path_.c_str(), name, sizeof name) == 0 ? name : "";
}

// ---------------------------------------------------------------------------
// Opening

std::unique_ptr<WsLibStyle> OpenStyleLibrary(const std::string& path, const char* rootName,
                                             unsigned dirNumber, bool, bool messages, void*) {
    if (path.empty()) return nullptr;
    std::unique_ptr<WsLibStyle> lib;
    unsigned message = IDS_STYLE_LIB_OPEN_ERROR;
    try {
        // Whether dirNumber exists is not checked here: a library without that directory still
        // opens, and its lookups then find nothing.
        lib = std::make_unique<WsLibStyle>(path, dirNumber);
        if (lib->IsSound()) {
            // Older roots return before their name is looked at, so this test must stay ahead of
            // the name check.
            if (lib->version < kStyleLibNamedRootVersion) return lib;
            // A root named by a number fails even when any name would do.
            const EntryName& root = lib->name();
            if (root.isText() && (!rootName || !*rootName || root.text() == rootName)) return lib;
            message = IDS_STYLE_LIB_BAD_STRUCTURE;
        }
    } catch (...) {
        message = IDS_STYLE_LIB_OPEN_ERROR;
    }
    // The library is released before the message box, so it is not held open while the message
    // waits for an answer.
    lib.reset();
    if (messages) FileErrorStrMessage(message, path.c_str());
    return nullptr;
}
