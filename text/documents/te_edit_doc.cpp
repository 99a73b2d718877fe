// The text document: construction, its catalog entries, the page numbering
// and the reader.
#include "text/documents/te_edit_doc.h"

#include "documents/style_bank.h"
#include "documents/style_container.h"
#include "storage/catalog.h"
#include "text/documents/te_catalog_entries.h"
#include "text/documents/te_opt_styles.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_data.h"
#include "text/engine/te_style.h"
#include "text/engine/te_viewi.h"

namespace {

using tecatalog::InDirectory;
using tecatalog::InOrder;

FileEntry* FileNumbered(Catalog& c, uint16_t number) { return tecatalog::FindFile(c, EntryName(int(number))); }
DirEntry* DirNumbered(Catalog& c, uint16_t number) { return tecatalog::FindDir(c, EntryName(int(number))); }

// Writes a new file entry through fn; false when it cannot be made or
// opened.
template <class Fn>
bool WriteEntry(Catalog& c, uint16_t number, Fn fn) {
    // The result tells that the entry was created, opened and passed to fn. An error while fn
    // writes is not part of it, which is why Write asks InOrder again at the end.
    if (!InOrder(c)) return false;
    FileEntry* e = c.create(EntryName(int(number)), 0, iobuf::defaultVersion());
    if (!e) return false;
    writer* out = c.openWrite(e);
    if (!out) return false;
    fn(*out);
    c.closeEntry();
    return true;
}

// Reads an existing file entry through fn; false when it is absent or cannot
// be opened.
template <class Fn>
bool ReadEntry(Catalog& c, uint16_t number, Fn fn) {
    if (!InOrder(c)) return false;
    FileEntry* e = FileNumbered(c, number);
    if (!e) return false;
    reader* in = c.openRead(e);
    if (!in) return false;
    // The stream is usable only inside fn. Callers that care about its state copy in.good() to a
    // variable of their own before the entry is closed.
    fn(*in);
    c.closeEntry();
    return true;
}

std::unique_ptr<WsStyleDefinitionContainer> NewStyleDefinitions() {
    return std::make_unique<WsStyleDefinitionContainer>(TeEditDoc::kTextRoot, nullptr, true);
}

// Frees option styles without saving them into the option storage.
void DropOptions(std::unique_ptr<TeOptionsStyles>& o) {
    if (!o) return;
    o->flags = uint8_t(o->flags & ~ItOptionContainer::kSaveAtDestruction);
    o.reset();
}

// Puts the interpreter's message switch back however the scope is left.
class MessagesOff {
public:
    MessagesOff() : previous_(SpecSymbolInterpreter::SetEnableErrorMessage(false)) {}
    ~MessagesOff() { Restore(); }
    MessagesOff(const MessagesOff&) = delete;
    MessagesOff& operator=(const MessagesOff&) = delete;
    void Restore() {
        // Restore can be called early, to let messages through again before the scope ends; the
        // flag keeps the destructor from setting the switch a second time.
        if (restored_) return;
        SpecSymbolInterpreter::SetEnableErrorMessage(previous_);
        restored_ = true;
    }

private:
    bool previous_;
    bool restored_ = false;
};

} // namespace

// ---- page identifiers -------------------------------------------------------------

void TePageID::GetNum(const TeEditDoc& doc, unsigned& index, TeePageFormatInfoLayout& kind) const {
    // L is the number of leading pages, N the absolute number at which the text pages end and T
    // the number of trailing pages. With L = 1, N = 5 and T = 2, page 0 is leading 0, pages 1 to 4
    // have main index 0, 1, 2, 1, pages 5 and 6 are trailing 0 and 1, and page 7 has no layout.
    const uint32_t L = doc.LeadingCount(), N = doc.TextPageEnd(), T = doc.TrailingCount();
    if (page_ < L) {
        index = page_;
        kind = teBeforeLayout;
    } else if (page_ < N) {
        const unsigned k = page_ - L;
        // The first text page has a layout of its own; after it, layouts 1 and 2 alternate.
        index = k == 0 ? 0 : (k % 2 ? 1 : 2);
        // The 64-bit sum in the next test cannot wrap, so a very large page number still ends up
        // without a layout.
        kind = teMainLayout;
    } else if (uint64_t(page_) < uint64_t(N) + T) {
        index = page_ - N;
        kind = teAfterLayout;
    } else {
        index = unsigned(-1);
        kind = teMainLayout;
    }
}

// Key under which fill-in texts are kept for a page. It does not move when the text grows:
// trailing pages count -1, -2 and so on from the end, leading pages start at 0x4000 and text pages
// at 0. With L = 1 and N = 5, page 5 gives -1, page 0 gives 0x4000 and page 1 gives 0.
int TePageID::ToStampFillIndex(const TeEditDoc& doc) const {
    const uint32_t L = doc.LeadingCount(), N = doc.TextPageEnd();
    if (page_ >= N) return -int(page_ - N + 1);
    if (page_ < L) return int(page_ + 0x4000);
    return int(page_ - L);
}

// Reverse of ToStampFillIndex, working on the low 16 bits. For N = 5, 0xFFFF is -1 and gives 5 + 1
// - 1 = 5, the first trailing page. The value 0x8000 stands apart and leads to the first text
// page. Text page indexes have to stay below 0x4000 to be told from leading pages.
void TePageID::FromStampFillIndex(const TeEditDoc& doc, unsigned value) {
    const uint32_t L = doc.LeadingCount(), N = doc.TextPageEnd();
    const unsigned v = value & 0xFFFF;
    if (v == 0x8000)
        page_ = L;
    else if (v & 0x8000)
        page_ = unsigned(int(N) - int(int16_t(v)) - 1);
    else if (v & 0x4000)
        page_ = v & 0x3FFF;
    else
        page_ = v + L;
}

// ---- construction -----------------------------------------------------------------

TeEditDoc::TeEditDoc(TeText* source, TeText** result, float scale)
    : TeEditTxt(source, result, scale), options(std::make_unique<TeOptionsStyles>(nullptr)),
      pageFormat(*options), styleDefinitions(NewStyleDefinitions()) {
    AbstractFrgContainer* fragments = nullptr;
    ViewIFrgContainerCreate(&fragments, nullptr, true);
    SetFrgContainer(fragments);
    editFlags |= kEditBackground;
    nearBegin = nearEnd = kNoRange;
}

TeEditDoc::~TeEditDoc() {
    {
        // The lines are released while the document's styles and fragments are still alive and
        // installed; the containers go only after that.
        TeBankContainersInstalled installed(Containers());
        lines.Flush();
    }
    styleDefinitions.reset();
    DropOptions(options);
    SetFrgContainer(nullptr);
    links.reset();
    stampFill.Flush();
}

TeEditContainers TeEditDoc::Containers() {
    // The bank gets plain pointers here, so the result is good only as long as the options, style
    // definitions and fragments are not replaced.
    return {styleDefinitions.get(), options ? &options->styles : nullptr, FrgContainer()};
}

void TeEditDoc::GetExternalFilesNames(ZorDocExternalFiles& files) {
    ZorvenDocument::GetExternalFilesNames(files);
    TeEditTxt::GetExternalFilesNames(files);
    if (links) links->GetExternalFilesNames(files);
}

// ---- writing ----------------------------------------------------------------------

bool TeEditDoc::Write(Catalog& c, bool flag) {
    // Stores the document as numbered entries in the catalog. Whatever fails, control comes back
    // to the end of the method, where the editing state changed for the save is put back; new
    // exits belong inside the inner function, not around it.
    TeBankContainersInstalled installed(Containers());
    const uint16_t interactive = editFlags & kEditInteractive;
    if (!flag) {
        editFlags &= uint16_t(~kEditInteractive);
        SetSaveMode(true);
        // All lines are passed through WantBGFormat before anything is written, with the
        // interactive flag off.
        for (unsigned i = 0; i < lines.Count(); ++i) WantBGFormat(i, true, nullptr);
    }
    if (AbstractFrgContainer* f = FrgContainer()) f->BeginTransfer(flag);
    bool result = false;
    if (InOrder(c) && ZorvenDocument::Write(c, flag)) {
        result = [&] {
            // Options and title-block texts that cannot be stored fail the
            // write rather than being lost.
            if (!WriteEntry(c, kOptions, [&](writer& out) { options->SimpleWrite(out); })) return false;
            if (AbstractFrgContainer* f = FrgContainer()) {
                // An existing fragments directory is used again and a new one is made only when
                // there is none.
                DirEntry* dir = DirNumbered(c, kFragmentsDir);
                if (!dir) dir = c.md(EntryName(int(kFragmentsDir)));
                if (InOrder(c) && dir && (dir == c.currentDir() || c.mine(dir)))
                    InDirectory(c, dir, [&] { f->Write(c); });
            }
            if (!WriteEntry(c, kStyleSavers, [&](writer& out) { DataBank::GetTeBank()->WriteStyleSavers(out); }))
                return false;
            if (!WriteEntry(c, kLines, [&](writer& out) {
                    // Order on the stream: u8 owns flag, u32 count, then the lines as object
                    // pointers.
                    out << uint8_t(lines.Owns() ? 1 : 0) << static_cast<unsigned int>(lines.Count());
                    for (const TeTextLine* l : lines) out.writeObjectPointer(l);
                }))
                return false;
            if (!WriteEntry(c, kAttributes, [&](writer& out) { WriteAttrToFile(out); })) return false;
            if (!WriteEntry(c, kStampFill, [&](writer& out) { out << stampFill; })) return false;
            bool ok = InOrder(c);
            // The entry is written only when there are links; Read accepts a document without it.
            if (ok && links && links->links.Count()) {
                if (!WriteEntry(c, kLinks, [&](writer& out) { out << links.get(); })) return false;
                ok = InOrder(c);
            }
            return ok;
        }();
    }
    if (!flag) {
        SetSaveMode(saveMode != 0);
        editFlags = uint16_t((editFlags & ~kEditInteractive) | interactive);
    }
    return result;
}

// ---- reading ----------------------------------------------------------------------

bool TeEditDoc::Read(Catalog& c) {
    if (!ZorvenDocument::Read(c)) return false;
    // Taken before the options can be replaced: their destructor forgets
    // being the document's options worked on.
    TeOptionsStyles* const docOptBefore = TeOptStyles::docOpt;
    // These old addresses are only compared later on, never followed, because the objects behind
    // them may be gone by then.
    const TeOptionsStyles* oldOptions = options.get();
    const PArray<WsStyle>* oldOptionStyles = options ? &options->styles : nullptr;
    const AbstractFrgContainer* oldFragments = FrgContainer();
    const WsStyleDefinitionContainer* oldStyles = styleDefinitions.get();
    offsets_.clear();

    // Options.
    DirEntry* optionsDir = DirNumbered(c, kOptionsDir);
    // Options come either from a directory of their own or from the single entry that Write makes.
    // If neither exists, the options already present are kept.
    if (optionsDir && InOrder(c)) {
        DropOptions(options);
        InDirectory(c, optionsDir, [&] { options = std::make_unique<TeOptionsStyles>(&c); });
    } else {
        if (!options) options = std::make_unique<TeOptionsStyles>(nullptr);
        ReadEntry(c, kOptions, [&](reader& in) { options->SimpleRead(in); });
    }
    // The options object may have just been replaced, so the page format has to be set up again
    // from the present one.
    pageFormat.Init(*options);
    // If the old options were the ones worked on, the new ones take their place, so that the
    // pointer put back at the end is not a dangling one.
    TeOptionsStyles* previousDocOpt = docOptBefore == oldOptions ? options.get() : docOptBefore;
    TeOptStyles::docOpt = options.get();

    // Fragments and text styles: new containers.
    SetFrgContainer(nullptr);
    AbstractFrgContainer* fragments = nullptr;
    ViewIFrgContainerCreate(&fragments, nullptr, true);
    SetFrgContainer(fragments);
    if (DirEntry* dir = DirNumbered(c, kFragmentsDir); dir && fragments && InOrder(c))
        InDirectory(c, dir, [&] { fragments->Read(c, true); });
    styleDefinitions = NewStyleDefinitions();
    // The parent must learn of the new containers, since those it was given before have been
    // replaced.
    if (parent) {
        parent->SetDocLocalStyles(styleDefinitions.get());
        parent->SetDocOptionsStyles(&options->styles);
        parent->SetDocFrgContainer(FrgContainer());
    }

    bool result = false;
    // Without the style entry nothing further is read and the result is false.
    if (InOrder(c) && FileNumbered(c, kStyleSavers)) {
        TeBank* bank = DataBank::GetTeBank();
        const TeEditContainers mine = Containers();
        TeEditContainers previous;
        // The bank is switched by hand here instead of with TeBankContainersInstalled, because
        // what is put back may need to differ from what was taken out.
        previous.frgContainer = bank->SetFrgContainer(mine.frgContainer);
        previous.optionsStyles = bank->SetOptionsStyles(mine.optionsStyles);
        previous.localStyles = bank->SetLocalStyles(mine.localStyles);
        // The bank never gets back a container this read destroyed.
        if (previous.frgContainer == oldFragments) previous.frgContainer = mine.frgContainer;
        if (previous.optionsStyles && previous.optionsStyles == oldOptionStyles)
            previous.optionsStyles = mine.optionsStyles;
        if (previous.localStyles == oldStyles) previous.localStyles = mine.localStyles;

        result = [&] {
            bool good = true;
            ReadEntry(c, kStyleSavers, [&](reader& in) {
                // Styles are read before the lines, and the added container stays in place until
                // all entries have been read.
                bank->GetLocalStyles()->AddContainer(in);
                good = in.good();
            });
            if (!good) return false;
            // Lines and attributes are required, and their absence fails the read; the title-block
            // texts and the links may be missing.
            if (!ReadEntry(c, kLines, [&](reader& in) {
                    ReadTextLines(in);
                    good = in.good();
                }) ||
                !good)
                return false;
            if (!ReadEntry(c, kAttributes, [&](reader& in) {
                    ReadAttrFromFile(in);
                    good = in.good();
                }) ||
                !good)
                return false;
            RenumTT();
            offsets_.clear();
            if (!InOrder(c)) return false;
            ReadEntry(c, kStampFill, [&](reader& in) {
                in >> stampFill;
                good = in.good();
                // The conversion needs the page counts, so it has to come after the lines and
                // attributes.
                if (good && in.version() <= kOldPageTagsVersion) ConvertOldPageTags();
            });
            if (!good || !InOrder(c)) return false;
            if (FileNumbered(c, kLinks)) {
                links = std::make_unique<BaseDocumentLinkerContainer>(static_cast<ZorvenDocument*>(this));
                BaseDocumentLinkerContainer* read = links.get();
                ReadEntry(c, kLinks, [&](reader& in) {
                    in >> read;
                    good = in.good();
                });
                // The stream holds no reference to the document, so it is set here.
                links->document = this;
                if (!good) return false;
                return InOrder(c);
            }
            return true;
        }();
        // Must run while the bank still has this document's styles; after the next lines
        // GetLocalStyles would return someone else's.
        if (WsStyleDefinitionContainer* local = bank->GetLocalStyles()) local->DeleteAddedContainer();
        bank->SetFrgContainer(previous.frgContainer);
        bank->SetOptionsStyles(previous.optionsStyles);
        bank->SetLocalStyles(previous.localStyles);
    }
    TeOptStyles::docOpt = previousDocOpt;
    return result;
}

// Brings page keys of older documents to the form of ToStampFillIndex. Trailing pages used to
// count 0, -1, -2 and move down by one. The others had N added, with leading pages first: for L =
// 1 and N = 5, tag 5 becomes 0x4000, tag 6 becomes 0, and tag 0 becomes 0xFFFFFFFF, whose low half
// is -1. The mark 0x8000 stays.
void TeEditDoc::ConvertOldPageTags() {
    const uint32_t N = TextPageEnd(), L = LeadingCount();
    for (TeBaseElmText* item : stampFill) {
        if (!item) continue;
        uint32_t& tag = item->firstKey;
        const uint32_t low = tag & 0xFFFF;
        if (low == 0x8000) continue;
        if (low == 0 || (low & 0x8000)) {
            --tag;
            continue;
        }
        const uint32_t u = tag - N;
        tag = u < L ? u + 0x4000 : u - L;
    }
}

void TeEditDoc::ReadingEnd() {
    TeBaseText::ReadingEnd();
    stampFill.ReadingEnd();
    pageFormat.ReadingEnd();
}

bool TeEditDoc::DocumentReadingEnd(bool showErrors) {
    TeBankContainersInstalled installed(Containers());
    bool result = true;
    if (AbstractFrgContainer* f = FrgContainer()) {
        f->EndTransfer(false);
        // A false result means that something was wrong with the fragments; the rest of the work
        // is still done and the document stays usable to the caller.
        result = f->EndReading(!showErrors, 0, 0);
    }
    ReadingEnd();
    if (AbstractFrgContainer* f = FrgContainer()) f->BeginTransfer(0);
    for (TeTextLine* l : lines) {
        if (!l || !l->lineData) continue;
        const TeRect r = l->lineData->GetGabarit();
        const float w = r.right - r.left, h = r.top - r.bottom;
        // The extents are taken from the size of the line's data and placed at the origin: 100
        // wide and 5 high gives left 0, top 0, right 100, bottom -5. Marking them valid lets these
        // values stand.
        l->gabarit[0] = std::min(0.0f, w);
        l->gabarit[1] = std::max(0.0f, -h);
        l->gabarit[2] = std::max(0.0f, w);
        l->gabarit[3] = std::min(0.0f, -h);
        l->gabaritValid = true;
    }
    if (parent) parent->AfterDocumentRead();
    return result;
}

bool TeEditDoc::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    // Three separate calls, joined only afterwards: with || between the calls, the first success
    // would skip the other places and leave the old fragment in use there.
    const bool a = ChangeInsertsFragment(old, replacement);
    const bool b = stampFill.ChangeInsertsOfFragment(old, replacement);
    const bool d = pageFormat.ChangeInsertsOfFragment(old, replacement);
    return a || b || d;
}

// ---- the reader -------------------------------------------------------------------

TeTextDocumentReader::TeTextDocumentReader(const char* fileName, bool messages)
    : ZorvenDocReader(fileName, sdtText, messages), messages_(messages) {}

TeTextDocumentReader::TeTextDocumentReader(Catalog& catalog, bool messages)
    : ZorvenDocReader(true, catalog, sdtText, messages), messages_(messages) {}

// Builds the document, reads it and finishes the reading, with messages held back throughout. Only
// a failed Read gives false and no document; errors found at the end are noted in readWithErrors_
// and the document is kept.
bool TeTextDocumentReader::JustRead(SysDocumentType root) {
    if (root != sdtText) return false;
    auto* doc = new TeEditDoc(nullptr, nullptr, 1.0f);
    document = doc;
    if (doc->LineCount()) doc->WantBGFormat(unsigned(doc->LineCount() - 1), true, nullptr);
    doc->editFlags &= uint16_t(~TeEditTxt::kEditBackground);
    doc->nearBegin = doc->nearEnd = TeEditTxt::kNoRange;
    // An error left over from earlier work must not be counted against this document.
    SpecSymbolInterpreter::SetPostError(false);
    MessagesOff quiet;
    if (!doc->Read(*GetCatalog())) {
        quiet.Restore();
        // The document pointer is cleared after the deletion so that the reader does not keep the
        // address of a freed object.
        delete static_cast<ZorvenDocument*>(doc);
        document = nullptr;
        return false;
    }
    readWithErrors_ = !doc->DocumentReadingEnd(messages_);
    // The switch goes back before the check below, since messages turned off would also silence
    // the result of the loading.
    quiet.Restore();
    if (messages_) {
        SpecSymbolInterpreter::CheckLoadingResult();
    } else if (SpecSymbolInterpreter::IsPostError()) {
        readWithErrors_ = true;
        SpecSymbolInterpreter::SetPostError(false);
    }
    // A reader made from a catalog may have no file name, and the document then keeps its own.
    if (!FileName().empty()) doc->ChangeFileName(FileName());
    doc->SetSaveMode(true);
    return true;
}
