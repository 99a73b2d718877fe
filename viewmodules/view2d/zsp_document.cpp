/*
 * Holds a specification as rows of cells with column titles, stores it in catalog entries and lays
 * it out on a form for display. The layout object takes its text from the document through the
 * cell and title getters, so it holds a pointer back to the document that owns it. It is made
 * once, on the first call that needs it, and falls back to the standard form when the document's
 * own forms fail; forms and rows should therefore be in place before the first page count. The
 * reader class at the end accepts a specification only if it can be both read and laid out.
 */
#include "viewmodules/view2d/zsp_document.h"

#include <cstdio>
#include <string>

#include <algorithm>
#include <cmath>

#include "documents/doc_writer.h"
#include "documents/smart_file_name.h"
#include "storage/catalog.h"
#include "text/documents/spc_view_object.h"
#include "storage/file_buf.h"
#include "text/documents/te_catalog_entries.h"

namespace {

// Version 2 numbers the columns as the standard specification form has
// them (Формат, Зона, Поз., Обозначение, Наименование, Кол., Примечание);
// version 1 was written for a form of four (Поз., Обозначение,
// Наименование, Кол.), whose columns are the third to the sixth of those.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kFourColumnVersion = 1;
// Stored column 0 of the old form becomes 2 and its column 3 becomes 5.
constexpr int kFourColumnShift = 2;
constexpr char kInfoDir[] = "_ZD_I";

// The callback need not test the stream: the catalog's state is checked before the entry is made
// and again after it is closed, so a failure while closing counts too.
template <class Fn>
bool WriteEntry(Catalog& c, uint16_t number, Fn fn) {
    if (!tecatalog::InOrder(c)) return false;
    FileEntry* e = c.create(EntryName(int(number)), 0, iobuf::defaultVersion());
    writer* out = e ? c.openWrite(e) : nullptr;
    if (!out) return false;
    fn(*out);
    c.closeEntry();
    return tecatalog::InOrder(c);
}

// The callback judges the values and returns false for bad ones; running off the end of the entry
// is caught here by the stream's state. The entry is closed on either outcome, so callbacks may
// return early. A missing entry is a failure, which makes each entry read this way a required one.
template <class Fn>
bool ReadEntry(Catalog& c, uint16_t number, Fn fn) {
    if (!tecatalog::InOrder(c)) return false;
    FileEntry* e = tecatalog::FindFile(c, EntryName(int(number)));
    reader* in = e ? c.openRead(e) : nullptr;
    if (!in) return false;
    const bool ok = fn(*in) && in->good();
    c.closeEntry();
    return ok && tecatalog::InOrder(c);
}

int Int(reader& in) { return in.readI32(); }

} // namespace

// The text stays the document's property. Null means no such row, no such column in it, or a cell
// without text; the suffix is filled in whenever the cell exists and is otherwise left as it was.
TeBaseElmText* ZspDocument::GetCellText(int element, int column, int, bool, int*, std::string* suffix) {
    if (element < 0 || element >= int(elements.size())) return nullptr;
    for (ZspCell& c : elements[std::size_t(element)].cells)
        if (c.column == column) {
            if (suffix) *suffix = c.suffix;
            return c.text.get();
        }
    return nullptr;
}

// If two titles share a header and column, the first one in the list wins.
TeBaseElmText* ZspDocument::GetTitleText(int header, int column) {
    for (ZspTitle& t : titles)
        if (t.header == header && t.column == column) return t.text.get();
    return nullptr;
}

// No page starts are kept here: all three outputs are set to -1 so the caller has defined values,
// and none of the pointers may be null.
int ZspDocument::GetPageStart(int, int* header, int* from, int* to) {
    *header = -1, *from = -1, *to = -1;
    return -1;
}

// An index out of range is answered with a neutral value: false here and in IsObjectElm, -1 in
// GetElmBlock.
bool ZspDocument::IsNewPageElm(int element, int) {
    return element >= 0 && element < int(elements.size()) && elements[std::size_t(element)].newPage;
}

bool ZspDocument::IsObjectElm(int element) {
    return element >= 0 && element < int(elements.size()) && elements[std::size_t(element)].object;
}

int ZspDocument::GetElmBlock(int element) {
    return element >= 0 && element < int(elements.size()) ? elements[std::size_t(element)].block : -1;
}

// The index is the column number itself, given only for columns 0 to 9 that have a title under
// some header. On false, *index is left unset.
bool ZspDocument::GetTitleCell(int column, int* index) {
    for (const ZspTitle& t : titles)
        if (t.column == column && column >= 0 && column < 10) {
            *index = column;
            return true;
        }
    return false;
}

// The reference is to a member refilled on each call, so text written through it does not rename
// the document and is lost at the next call.
std::string& ZspDocument::GetFileName(bool) {
    titleFileName_ = FileName();
    return titleFileName_;
}

ZspDocument::ZspDocument() = default;

ZspDocument::~ZspDocument() = default;

std::unique_ptr<SpcViewObject> ZspDocument::MakeLayout() {
    auto view = std::make_unique<SpcViewObject>(1.0f);
    // Set before InitEx, so that the view has its source of elements when it starts laying out. A
    // failed InitEx turns into a null pointer, the one thing callers have to test.
    view->source = this;
    if (!view->InitEx(nullptr, 1.0f)) view.reset();
    return view;
}

namespace {
// %g drops needless zeros: 7.0 becomes \"7\" and 7.5 stays \"7.5\".
std::string FormText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// The library a specification names, for a message.
std::string LibraryText(const std::string& library) {
    return library.empty() ? "the standard layout library" : "the layout library \"" + library + "\"";
}

// "the form 7 is no specification form", or of two forms.
std::string FormsText(const std::vector<double>& forms) {
    if (forms.size() == 1) return "the form " + FormText(forms[0]) + " is no specification form";
    return "the forms " + FormText(forms[0]) + " and " + FormText(forms[1]) + " are no specification forms";
}
} // namespace

// Tries each form by itself through trying_ and throws the trial layouts away. With forms 7 and 8,
// of which only 8 fails, the result is {8}. If each works alone and the layout still failed, both
// are returned, so the list is never empty and the message texts can rely on its first item.
std::vector<double> ZspDocument::UnusableForms() {
    const std::vector<double> own = form == nextForm ? std::vector<double>{form} : std::vector<double>{form, nextForm};
    std::vector<double> unusable;
    for (double f : own) {
        trying_ = f;
        if (!MakeLayout()) unusable.push_back(f);
    }
    // Has to happen before the next MakeLayout, which would otherwise still see the last form
    // tried.
    trying_.reset();
    return unusable.empty() ? own : unusable;
}

SpcViewObject* ZspDocument::Layout() {
    if (laidOut_) return layout_.get();
    // Set before the attempt, so a failure is remembered as well: later calls return null at once,
    // without a second try or a second message. A call that comes back here while the layout is
    // being made gets null instead of starting another.
    laidOut_ = true;
    layout_ = MakeLayout();
    if (layout_) return layout_.get();
    // Only the forms that fail are named: a first-page form and a
    // following-page form are tried one by one.
    unusable_ = UnusableForms();
    // With both forms already the standard one, the fallback would only repeat the attempt that
    // has just failed.
    if (form == kStandardForm && nextForm == kStandardForm) return nullptr;
    // Forms the library does not hold as specification forms: the text on
    // the library's own specification sheet rather than on blank pages.
    onStandardForm_ = true;
    layout_ = MakeLayout();
    if (!layout_) {
        // Taken back, so that the flag stays set only when the text really stands on the standard
        // form.
        onStandardForm_ = false;
        return nullptr;
    }
    // Laid out as it is read: named after the file being read.
    const char* file = OpSmartFileName::GetMainFileName();
    std::fprintf(stderr, "%s: %s of %s: shown on its standard specification form %s\n",
                 file && *file ? file : "specification", FormsText(unusable_).c_str(), LibraryText(library).c_str(),
                 FormText(kStandardForm).c_str());
    return layout_.get();
}

std::string ZspDocument::LayoutFault() const {
    const std::string where =
        library.empty() ? "в стандартной библиотеке оформлений" : "в библиотеке оформлений \"" + library + "\"";
    // Layout has to run first, as it fills unusable_. Without that the first-page form is named,
    // which also keeps forms[0] valid.
    const std::vector<double> forms = unusable_.empty() ? std::vector<double>{form} : unusable_;
    const std::string which = forms.size() == 1 ? " нет формы спецификации " + FormText(forms[0])
                                                : " нет форм спецификации " + FormText(forms[0]) + " и " +
                                                      FormText(forms[1]);
    return where + which + " (нет и стандартной формы " + FormText(kStandardForm) + ")";
}

// May trigger the layout. A specification that cannot be laid out still counts as one page.
int ZspDocument::CountPageInDocument() {
    SpcViewObject* view = Layout();
    return view ? std::max(1, view->GetCountPages()) : 1;
}

bool ZspDocument::Write(Catalog& c, bool flag) {
    if (!tecatalog::InOrder(c) || !ZorvenDocument::Write(c, flag)) return false;
    if (!WriteStampFill(c)) return false;
    // ReadEntries takes these fields in the same order and widths, and accepts versions 1 and 2
    // alone. Columns were already shifted when a version 1 file was read, so such a document is
    // saved in the version 2 numbering.
    if (!WriteEntry(c, kFormatEntry, [&](writer& out) {
            out << kVersion << library << form << nextForm << uint8_t(custom) << int32_t(format)
                << int32_t(multiplicity) << uint8_t(landscape) << width << height << int32_t(startPage)
                << int32_t(pageCount) << uint8_t(upward);
        }))
        return false;
    if (!WriteEntry(c, kElementsEntry, [&](writer& out) {
            out << uint32_t(elements.size());
            for (const ZspElement& e : elements) {
                // Bit 1 marks a new page and bit 2 an object, so a row that is both stores 3.
                out << uint8_t((e.newPage ? 1 : 0) | (e.object ? 2 : 0)) << int32_t(e.block)
                    << uint32_t(e.cells.size());
                for (const ZspCell& cell : e.cells) {
                    // A key of 0xFFFFFFFF means none and is stored as -1, which is also what a
                    // cell without text stores for both keys.
                    const int left = cell.text && cell.text->firstKey != 0xFFFFFFFFu ? int(cell.text->firstKey) : -1;
                    const int right =
                        cell.text && cell.text->secondKey != 0xFFFFFFFFu ? int(cell.text->secondKey) : -1;
                    out << int32_t(cell.column) << int32_t(left) << int32_t(right) << cell.suffix
                        << static_cast<const TeBaseElmText*>(cell.text.get());
                }
            }
        }))
        return false;
    return WriteEntry(c, kTitlesEntry, [&](writer& out) {
        out << uint32_t(titles.size());
        for (const ZspTitle& t : titles)
            out << int32_t(t.header) << int32_t(t.column) << static_cast<const TeBaseElmText*>(t.text.get());
    });
}

bool ZspDocument::Read(Catalog& c) {
    // The information of the document base, when the file keeps one.
    if (!tecatalog::InOrder(c)) return false;
    if (c.currentDir()->find(EntryName(kInfoDir), Entry::Dir) && !ZorvenDocument::Read(c)) return false;
    return ReadEntries(c);
}

bool ZspDocument::ReadEntries(Catalog& c) {
    // Everything from an earlier read is cleared first, since the rows and titles below are
    // appended.
    unknownFormat_ = false;
    elements.clear();
    titles.clear();
    if (!ReadStampFill(c)) return false;
    uint32_t version = 0;
    const bool format = ReadEntry(c, kFormatEntry, [&](reader& in) {
        // Kept outside the lambda, because the elements and titles need the version to number
        // their columns.
        version = in.readU32();
        if (version != kVersion && version != kFourColumnVersion) return false;
        in >> library >> form >> nextForm;
        custom = in.readU8() != 0;
        // The local bool being initialised by this call hides the member of the same name, hence
        // the explicit this.
        this->format = Int(in);
        multiplicity = Int(in);
        landscape = in.readU8() != 0;
        in >> width >> height;
        startPage = Int(in);
        pageCount = Int(in);
        upward = in.readU8() != 0;
        // A sheet of no known size would print as empty pages: a standard
        // format is one of A0 to A5, a sheet of its own has a size.
        if (!custom) {
            // Remembered apart from the plain failure, so that ZspReader can tell an unknown
            // format, such as 6, from a damaged entry.
            unknownFormat_ = this->format < 0 || this->format > 5;
            return !unknownFormat_;
        }
        return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
    });
    if (!format) return false;
    const int columnShift = version == kFourColumnVersion ? kFourColumnShift : 0;
    auto column = [&](reader& in) {
        const int stored = Int(in);
        // Negative columns are kept as stored: -1 stays -1 in either version.
        return stored >= 0 ? stored + columnShift : stored;
    };
    const bool read = ReadEntry(c, kElementsEntry, [&](reader& in) {
        const uint32_t n = in.readU32();
        // An element takes at least 9 bytes, so a count above the bytes left cannot be true.
        // Testing it before reserve keeps a damaged count from claiming a great deal of memory.
        if (n > kMaxElements || n > in.remaining()) return false;
        elements.reserve(n);
        for (uint32_t i = 0; i < n && in.good(); ++i) {
            ZspElement e;
            const uint8_t flags = in.readU8();
            e.newPage = flags & 1;
            e.object = flags & 2;
            e.block = Int(in);
            const uint32_t cells = in.readU32();
            if (cells > kMaxCells || !in.good()) return false;
            for (uint32_t k = 0; k < cells && in.good(); ++k) {
                ZspCell cell;
                cell.column = column(in);
                // The initialisers run from left to right, which matches the order in which Write
                // puts the keys.
                const int left = Int(in), right = Int(in);
                in >> cell.suffix;
                TeBaseElmText* text = nullptr;
                in >> text;
                // The cell takes over the bare pointer at once, so the text is freed if a later
                // step gives up.
                cell.text.reset(text);
                if (cell.text) {
                    // The keys are stored beside the text and put on it once it exists. A stored
                    // 70 is cut to 64, and a negative value turns back into the \"none\" mark.
                    cell.text->firstKey = left < 0 ? 0xFFFFFFFFu : uint32_t(std::min(left, 64));
                    cell.text->secondKey = right < 0 ? 0xFFFFFFFFu : uint32_t(std::min(right, 64));
                }
                e.cells.push_back(std::move(cell));
            }
            elements.push_back(std::move(e));
        }
        return true;
    });
    // Rows read before the fault are dropped. The format fields keep what was read, which lets
    // ZspReader name the format it refuses.
    if (!read) {
        elements.clear();
        return false;
    }
    const bool titled = ReadEntry(c, kTitlesEntry, [&](reader& in) {
        const uint32_t n = in.readU32();
        if (n > kMaxTitles) return false;
        for (uint32_t i = 0; i < n && in.good(); ++i) {
            ZspTitle t;
            t.header = Int(in);
            t.column = column(in);
            TeBaseElmText* text = nullptr;
            in >> text;
            t.text.reset(text);
            titles.push_back(std::move(t));
        }
        return true;
    });
    // Titles that fail take the rows with them, so a failed read leaves neither.
    if (!titled) {
        elements.clear();
        titles.clear();
        return false;
    }
    return true;
}

bool ZspDocument::ReadFile(const char* path) {
    // Opened for reading with kRoot as the root entry; the catalog is closed whether or not the
    // read succeeds.
    Catalog c(path, iobuf::kModeRead, EntryName(int(kRoot)));
    if (c.isClosed()) return false;
    const bool ok = Read(c);
    c.closeCatalog();
    return ok;
}

bool ZspDocument::WriteFile(const char* path) {
    // A new file that takes the old one's place only once it is whole: a
    // write that fails leaves the old file as it was.
    ZorvenWCatalog c(path, sdtSpecification, false);
    if (c.isClosed() || !c.buffer() || !c.buffer()->good()) return false;
    return Write(c, false) && c.Commit();
}

ZspReader::ZspReader(Catalog& catalog) : ZorvenDocReader(false, catalog, sdtSpecification, false) {}

// Only two failures fill in a reason: an unknown sheet format and a specification that no form can
// hold. Others return false and leave refusal as it was.
bool ZspReader::JustRead(SysDocumentType root) {
    if (root != sdtSpecification) return false;
    Catalog* catalog = GetCatalog();
    if (!catalog) return false;
    auto doc = std::make_unique<ZspDocument>();
    if (!doc->Read(*catalog)) {
        if (doc->UnknownFormat()) refusal = "неизвестный формат листа " + std::to_string(doc->format);
        return false;
    }
    // A specification with no form to lay it out on would show as one
    // empty page: it is refused, with the reason.
    if (!doc->Layout()) {
        refusal = doc->LayoutFault();
        return false;
    }
    // The unique_ptr frees the document on the failures above; only an accepted one is handed
    // over, as a bare pointer.
    document = doc.release();
    return true;
}
