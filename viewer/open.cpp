/*
 * Turns a document file into a ZorvenDocument and words the reasons when that fails.
 * ReadDocumentFile checks the file, opens its catalog and passes it to ReadDocumentFromCatalog,
 * which may first copy it into memory and then hands it to the module reader for the document's
 * type. The readers' failures become texts through NoDocument, and ReasonInEnglish later
 * recognises those texts by comparing them with the same strings. The Open dialog and its preview
 * callback live here too, and the preview uses the same catalog path without the memory copy.
 */
#include "viewer/open.h"

#include <algorithm>
#include <memory>

#include "documents/doc_reader.h"
#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "documents/smart_file_name.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "viewer/frame.h"
#include "viewer/modules.h"
#include "viewer/strings.h"

namespace {

// Relative names inside a document resolve against its own file while it is
// read.
class MainFileScope {
public:
    // The earlier name is copied before the new one is set, because the pointer may not outlive
    // the change. A null earlier name comes back as an empty string.
    explicit MainFileScope(const char* path) {
        const char* before = OpSmartFileName::GetMainFileName();
        before_ = before ? before : "";
        OpSmartFileName::SetMainFileName(path);
    }
    // Restoring in the destructor covers every early return, and nested scopes unwind to the outer
    // file's name.
    ~MainFileScope() { OpSmartFileName::SetMainFileName(before_.c_str()); }
    MainFileScope(const MainFileScope&) = delete;
    MainFileScope& operator=(const MainFileScope&) = delete;

private:
    std::string before_;
};

// The order matters: the buffer is asked for its state only after it is known to exist.
bool CatalogUsable(Catalog& catalog) {
    return !catalog.isClosed() && catalog.buffer() && catalog.buffer()->good();
}

// Reads through the reader and names the document after the catalog's file.
ZorvenDocument* ReadWith(ZorvenDocReader* reader, Catalog& catalog) {
    // The caller owns the returned document.
    if (!reader) return nullptr;
    ZorvenDocument* doc = reader->ReadDocument();
    // A buffer with no file name leaves the document's name alone. For a memory image,
    // ReadDocumentFromCatalog sets the name from the original catalog instead.
    if (doc && catalog.buffer() && !catalog.buffer()->DOSFileName().empty())
        doc->ChangeFileName(catalog.buffer()->DOSFileName());
    return doc;
}

// Says why, when asked; null.
ZorvenDocument* NoDocument(std::string* why, unsigned id, const std::string& detail = {}) {
    // The detail follows the text with no separator, and ReasonInEnglish depends on that to cut it
    // off again. The null result lets callers fail in a single return statement.
    if (why) *why = ViewerString(id) + detail;
    return nullptr;
}

// Sheets and fragments come through here. The reader reports its problems through the list
// pointer, which is examined only while the reader is still alive.
ZorvenDocument* ReadGraphicDocument(Catalog& catalog, ProblemNames** names, ProblemKinds** kinds,
                                    std::string* why) {
    ViewProblemList* problems = nullptr;
    std::unique_ptr<ZorvenDocReader> reader(CreateGrQuietReader(&catalog, &problems));
    if (!reader) return NoDocument(why, IDS_WHY_NO_MODULE);
    ZorvenDocument* doc = ReadWith(reader.get(), catalog);
    if (!doc) {
        // The reader names the entry it failed at.
        for (std::size_t i = 0; problems && i < problems->Count(); ++i)
            if ((*problems)[i]->kind == ViewProblem::DamagedEntry && !(*problems)[i]->fileName.empty())
                return NoDocument(why, IDS_WHY_DAMAGED_AT, (*problems)[i]->fileName);
        // Reached when no problem of the damaged kind carries a name; otherwise the first one that
        // does decides the text.
        return NoDocument(why, IDS_WHY_DAMAGED);
    }
    // Arrays are made only for a document that was read and had problems. In other cases the
    // caller's pointers stay null, as ReadDocumentFromCatalog set them.
    if (doc && problems && problems->Count() > 0 && (names || kinds)) {
        std::size_t count = problems->Count();
        if (names) *names = new ProblemNames(count, 1, true);
        if (kinds) *kinds = new ProblemKinds(count, 1);
        // Both arrays are filled in step, so the same index gives a problem's name and its kind;
        // BuildOpenProblemsText pairs them that way. The names are copies, independent of the
        // reader's list.
        for (std::size_t i = 0; i < count; ++i) {
            const ViewProblem* problem = (*problems)[i];
            if (names) (*names)->Add(new std::string(problem->fileName));
            if (kinds) (*kinds)->Add(problem->kind);
        }
    }
    return doc;
}

// This reader hands back no problem list, so a null document is reported simply as damage.
ZorvenDocument* ReadTextDocument(Catalog& catalog, std::string* why) {
    std::unique_ptr<ZorvenDocReader> reader(CreateTextReader(&catalog));
    if (!reader) return NoDocument(why, IDS_WHY_NO_MODULE);
    ZorvenDocument* doc = ReadWith(reader.get(), catalog);
    return doc ? doc : NoDocument(why, IDS_WHY_DAMAGED);
}

ZorvenDocument* ReadSpecificationDocument(Catalog& catalog, std::string* why) {
    std::unique_ptr<ZorvenDocReader> reader(CreateSpcReader(&catalog));
    if (!reader) return NoDocument(why, IDS_WHY_NO_MODULE);
    ZorvenDocument* doc = ReadWith(reader.get(), catalog);
    // A refusal worded by the reader takes precedence over the general damage text. It arrives as
    // UTF-8 and is converted, since the reasons are kept in the program's code page.
    if (!doc && !reader->Refusal().empty()) {
        if (why) *why = plat::Utf8ToCodePage(reader->Refusal());
        return nullptr;
    }
    return doc ? doc : NoDocument(why, IDS_WHY_DAMAGED);
}

// The flag tells the module whether the catalog lies in a memory image or is read straight from
// the file.
ZorvenDocument* Read3DDocument(Catalog& catalog, bool memoryImage, std::string* why) {
    std::unique_ptr<ZorvenDocReader> reader(CreateReader3D(&catalog, memoryImage));
    if (!reader) return NoDocument(why, IDS_WHY_NO_MODULE);
    ZorvenDocument* doc = ReadWith(reader.get(), catalog);
    // The 3D module knows no stored form of parts and assemblies: what it
    // does not read is a kind the program does not show, not a damaged file.
    return doc ? doc : NoDocument(why, IDS_WHY_NOT_SHOWN);
}

} // namespace

// Picks the reader by type and, unless noMirror is set, has it read from a memory copy of the
// catalog. The caller owns the result, and the passed catalog stays open.
ZorvenDocument* ReadDocumentFromCatalog(SysDocumentType type, Catalog& catalog, ProblemNames** names,
                                        ProblemKinds** kinds, bool noMirror, std::string* why) {
    // Cleared before anything can fail, so that an early return never leaves the caller with stale
    // pointers to delete.
    if (names) *names = nullptr;
    if (kinds) *kinds = nullptr;
    if (!CatalogUsable(catalog)) return NoDocument(why, IDS_WHY_DAMAGED);
    // The declaration order is deliberate: the memory catalog uses the buffer and the buffer uses
    // the image, and locals are destroyed in reverse, so each goes before what it rests on.
    std::unique_ptr<const char[]> image;
    std::size_t imageLength = 0;
    std::unique_ptr<membuf> buffer;
    std::unique_ptr<Catalog> memory;
    Catalog* from = &catalog;
    if (!noMirror) {
        image.reset(ReadMirrorToMemory(catalog, imageLength));
        if (!image) return NoDocument(why, IDS_WHY_DAMAGED);
        // Read in place: the document keeps the image, unchanged.
        buffer = std::make_unique<membuf>(membuf::InPlace{}, reinterpret_cast<const uint8_t*>(image.get()),
                                          imageLength);
        memory = std::make_unique<Catalog>(*buffer, iobuf::kModeRead, EntryName(0));
        from = memory.get();
        // The copy is checked like the original, so an image that does not open as a catalog is
        // reported as damaged.
        if (!CatalogUsable(*from)) return NoDocument(why, IDS_WHY_DAMAGED);
    }
    ZorvenDocument* doc = nullptr;
    // Only the graphic reader fills the names and kinds. An unlisted type leaves the document null
    // and just sets the reason.
    switch (type) {
    case sdtSheet:
    case sdtFragment: doc = ReadGraphicDocument(*from, names, kinds, why); break;
    case sdtText: doc = ReadTextDocument(*from, why); break;
    case sdtSpecification: doc = ReadSpecificationDocument(*from, why); break;
    case sdtPart:
    case sdtAssembly: doc = Read3DDocument(*from, !noMirror, why); break;
    default: NoDocument(why, IDS_WHY_NOT_SHOWN); break;
    }
    // If reading failed, the image stays with its smart pointer and is freed on return.
    if (doc && image) {
        // The document keeps the image under the file's name.
        if (catalog.buffer() && !catalog.buffer()->DOSFileName().empty())
            doc->ChangeFileName(catalog.buffer()->DOSFileName());
        // The release passes on the same block without copying it, so the bytes the document was
        // read from keep their address.
        doc->SetMemoryImage(image.release(), imageLength);
    }
    // The memory catalog is closed before the buffer under it goes away.
    memory.reset();
    return doc;
}

// Adds to the catalog read what only a path can tell: faults found before opening, and disk errors
// during the read.
ZorvenDocument* ReadDocumentFile(const char* path, ProblemNames** names, ProblemKinds** kinds,
                                 bool noMirror, std::string* why) {
    if (names) *names = nullptr;
    if (kinds) *kinds = nullptr;
    SysDocumentType type = sdtNone;
    // Every fault returns before a catalog is opened; only a file without fault goes on, with its
    // type filled in.
    switch (CheckDocumentFile(path, &type)) {
    case DocFileFault::none: break;
    case DocFileFault::missing: return NoDocument(why, IDS_WHY_MISSING);
    case DocFileFault::noAccess: return NoDocument(why, IDS_WHY_NO_ACCESS);
    case DocFileFault::folder: return NoDocument(why, IDS_WHY_FOLDER);
    case DocFileFault::notAFile: return NoDocument(why, IDS_WHY_NOT_A_FILE);
    case DocFileFault::empty: return NoDocument(why, IDS_WHY_EMPTY);
    case DocFileFault::notADocument: return NoDocument(why, IDS_WHY_NOT_DOCUMENT);
    case DocFileFault::damaged: return NoDocument(why, IDS_WHY_DAMAGED);
    case DocFileFault::ioError: return NoDocument(why, IDS_WHY_IO_ERROR);
    }
    // Set before the catalog is opened and undone after it is closed, since the scope was declared
    // first.
    MainFileScope scope(path);
    // An older error code is cleared here, so that it cannot pass for a disk error of this read.
    plat::SetLastError(plat::ERROR_SUCCESS);
    Catalog catalog(path, iobuf::kModeRead, EntryName(0));
    ZorvenDocument* doc = ReadDocumentFromCatalog(type, catalog, names, kinds, noMirror, why);
    // A disk that failed to give the file up is told as such, not as a
    // damaged file.
    if (!doc && ReadFaultOr(DocFileFault::none) == DocFileFault::ioError) return NoDocument(why, IDS_WHY_IO_ERROR);
    if (doc) {
        // The catalog's file name is applied once more after this call, so it is the last one set.
        OpenSaveProvider_JustOpen(path, doc);
        if (catalog.buffer() && !catalog.buffer()->DOSFileName().empty())
            doc->ChangeFileName(catalog.buffer()->DOSFileName());
    }
    return doc;
}

// Parts fall under the default together with 0, so with no document shown the dialog proposes
// 20435.
unsigned OpenExtensionFor(int type) {
    switch (type) {
    case sdtSheet: return 20431;        // "zdr"
    case sdtFragment: return 20432;     // "zfr"
    case sdtText: return 20433;         // "zdw"
    case sdtSpecification: return 20434; // "zsp"
    case sdtAssembly: return 20436;     // "zas"
    default: return 20435;              // "zpt"
    }
}

// A release call or a call without a file name has nothing to paint and counts as success. A file
// of no known type fails before it is opened.
bool PreviewDocumentCallback(OpPreviewInfo& info) {
    if (info.release || !info.fileName) return true;
    SysDocumentType type = GetDocType(info.fileName, false);
    if (type == sdtNone) return false;
    // Declared outside the block so that the document outlives the catalog: the file is closed,
    // and the main file name restored, before painting starts.
    std::unique_ptr<ZorvenDocument> doc;
    std::unique_ptr<ProblemKinds> kinds;
    {
        MainFileScope scope(info.fileName);
        Catalog catalog(info.fileName, iobuf::kModeRead, EntryName(0));
        ProblemKinds* read = nullptr;
        doc.reset(ReadDocumentFromCatalog(type, catalog, nullptr, &read, true));
        kinds.reset(read);
    }
    // The module paints at once; the document is not kept for it.
    if (doc) PaintToPreview(doc.get(), info.rect, info.window);
    // A document with problems is still painted, yet the result is false.
    return doc && (!kinds || kinds->Count() == 0);
}

// Walks the text as description|pattern pairs. For "A|*.*|B|*.x;*.y" the first pattern has no
// semicolon, the second has one, and the result is 2.
int AllDocumentsFilterIndex(const std::string& filter) {
    int pair = 0;
    for (size_t i = 0; i < filter.size();) {
        size_t bar = filter.find('|', i);
        if (bar == std::string::npos) break;
        // The last pattern may lack a closing bar; the search then gives npos, which the minimum
        // turns into the end of the text.
        size_t end = std::min(filter.find('|', bar + 1), filter.size());
        ++pair;
        if (filter.compare(bar + 1, end - bar - 1, "*.*") != 0 &&
            filter.substr(bar + 1, end - bar - 1).find(';') != std::string::npos)
            return pair;
        i = end + 1;
    }
    return 0;
}

// The name serves as the dialog's starting value and changes only when a file is chosen; on cancel
// it stays as it was.
bool MyFrame::SelectDocumentFile(std::string& name) {
    int type = view_ && view_->Document() ? int(view_->Document()->GetDocumentType()) : 0;
    // With no document shown the dialog lists every kind of document.
    const char* filter = GetTextFileFilter(1);
    int filterIndex = type == 0 && filter ? AllDocumentsFilterIndex(filter) : 0;
    // What waits is done first; keys typed after the one that asked for the
    // dialog wait for it.
    plat::PumpWaitingMessages(plat::PM_QS_POSTMESSAGE | plat::PM_QS_PAINT);
    // Must be paired with the call after the dialog, or the view stays in its modal state.
    if (view_) view_->SetModalState(true);
    // The dialog function takes the address of the pointer and may put another array there. The
    // name therefore goes in as a heap array, and whatever the pointer holds afterwards is freed
    // with delete[].
    std::unique_ptr<char[]> given(new char[name.size() + 1]);
    name.copy(given.get(), name.size());
    // std::string::copy writes no terminator.
    given[name.size()] = '\0';
    char* chosen = given.release();
    bool ok = SelectFileName(&chosen, sfeWork, true, plat::TResId(OpenExtensionFor(type)),
                             plat::TResId(unsigned(kOpenDocumentsFilter)), true, nullptr, this, nullptr, nullptr,
                             0, &filterIndex, &PreviewDocumentCallback, nullptr);
    if (view_) view_->SetModalState(false);
    // The frame takes the focus back, in its document window.
    if (view_ && view_->GetHandle())
        view_->SetFocus();
    else if (GetHandle())
        SetFocus();
    if (ok && chosen) name = chosen;
    delete[] chosen;
    return ok;
}

bool BuildOpenProblemsText(const char* name, std::string& text, ProblemNames*& names, ProblemKinds*& kinds) {
    // Ownership is taken before any check, so the arrays are freed and the caller's pointers
    // cleared even when the result is false.
    std::unique_ptr<ProblemNames> ownedNames(names);
    std::unique_ptr<ProblemKinds> ownedKinds(kinds);
    names = nullptr;
    kinds = nullptr;
    if (!ownedNames || !ownedKinds || ownedNames->Count() == 0) return false;
    // The shorter count bounds all loops, so no index runs past either array.
    std::size_t count = std::min<std::size_t>(ownedNames->Count(), ownedKinds->Count());
    text = ViewerString(IDS_PROBLEMS_HEAD) + plat::DisplayName(name ? name : "") + ViewerString(IDS_PROBLEMS_MET);
    auto fileName = [&](std::size_t i) {
        return (*ownedNames)[i] ? plat::DisplayName(*(*ownedNames)[i]) : std::string();
    };
    // Three passes over the same list group the problems under separate headings. Each flag makes
    // its heading appear once, and later groups use the flags to decide whether a blank line must
    // come first.
    bool styles = false, inserts = false, others = false;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned id = 0;
        switch ((*ownedKinds)[i]) {
        case ViewProblem::LineStyles: id = IDS_LINE_STYLES; break;
        case ViewProblem::TextStyles: id = IDS_TEXT_STYLES; break;
        case ViewProblem::HatchStyles: id = IDS_HATCH_STYLES; break;
        case ViewProblem::SheetFormatStyles: id = IDS_SHEET_STYLES; break;
        default: continue;
        }
        if (!styles) text += ViewerString(IDS_STYLE_LIBRARIES);
        styles = true;
        text += ViewerString(id) + fileName(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if ((*ownedKinds)[i] != ViewProblem::ExternalInsert) continue;
        if (!inserts) text += std::string(styles ? "\r\n\n" : "") + ViewerString(IDS_INSERTS);
        inserts = true;
        text += "\r\n - " + fileName(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        int kind = (*ownedKinds)[i];
        // The kinds are tested by number: 4 or 7, for example, is listed here, while 1, 2, 3, 5
        // and 6 are not.
        if (kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6) continue;
        if (!others) text += std::string(styles || inserts ? "\r\n\n" : "") + ViewerString(IDS_OTHER_FILES);
        others = true;
        text += "\r\n - " + fileName(i);
    }
    return true;
}

// Works backwards from the text to the reason, so a new reason string needs a row in this table;
// without one its own wording comes out, converted to UTF-8.
std::string ReasonInEnglish(const std::string& why) {
    static const std::pair<unsigned, const char*> reasons[] = {
        {IDS_WHY_MISSING, "no such file"},
        {IDS_WHY_NO_ACCESS, "no permission to read it"},
        {IDS_WHY_FOLDER, "it is a folder, not a file"},
        {IDS_WHY_NOT_A_FILE, "it is not a regular file"},
        {IDS_WHY_EMPTY, "the file is empty"},
        {IDS_WHY_NOT_DOCUMENT, "it is not a ZORVEN document"},
        {IDS_WHY_DAMAGED, "the file is damaged"},
        {IDS_WHY_IO_ERROR, "input/output error"},
        {IDS_WHY_NO_MODULE, "no view module for documents of this kind"},
        {IDS_WHY_NOT_SHOWN, "the program does not show documents of this kind"},
    };
    for (const auto& [id, words] : reasons)
        if (why == ViewerString(id)) return words;
    // The damaged entry is named after the words.
    const std::string at = ViewerString(IDS_WHY_DAMAGED_AT);
    // The text must be longer than the prefix, so that an entry name is left to show. The prefix
    // followed by "5" gives "the file is damaged: entry 5".
    if (why.size() > at.size() && why.compare(0, at.size(), at) == 0)
        return "the file is damaged: entry " + plat::CodePageToUtf8(why.substr(at.size()));
    return why.empty() ? "it cannot be opened" : plat::CodePageToUtf8(why);
}

// The reasons are added as they stand, already in the code page; an empty list still yields the
// heading and the closing words.
std::string BuildFailedFilesText(const std::vector<FailedFile>& files) {
    std::string text = ViewerString(IDS_FILES);
    for (const FailedFile& file : files) {
        text += "\r\n   " + plat::DisplayName(file.path);
        if (!file.why.empty()) text += "\r\n      " + file.why;
    }
    return text + ViewerString(IDS_CANNOT_OPEN);
}
