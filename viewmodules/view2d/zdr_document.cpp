/*
 * Holds a drawing as pages of views and moves it to and from a catalog of numbered entries.
 * Writing stores the document base's information first, then the extent, the sheet, the libraries
 * and a directory for each page; reading follows the same order but leaves the extent alone. Each
 * entry is closed before the next is opened, and the two directions have to agree on the order and
 * width of the fields. Both move the catalog's current directory about and put it back at the end.
 * A read that fails leaves no pages and the path of the entry it stopped at.
 */
#include "viewmodules/view2d/zdr_document.h"

#include <cmath>

#include "documents/doc_reader.h"
#include "documents/doc_writer.h"
#include "documents/external_files.h"
#include "documents/smart_file_name.h"
#include "drawing/model/objects_list.h"
#include "drawing/model/view_obj.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"

IMP_PERSISTENT_CLASS(ZdrView);

// A new view starts with layer 0, so there is a layer to draw on at once.
ZdrView::ZdrView() { layers_.CreateNewLayer(0, MoViewAndLayerState(0)); }

// Used when a view is built from a stream: no layer is made here, because Read brings the stored
// ones.
ZdrView::ZdrView(TapeInit init) : MdAbstractView(init) {}

void ZdrView::Read(reader& in, ZdrView* view) {
    MdAbstractView::Read(in, view);
    in >> view->layers_;
    // Called last, when the base part and the layers are both in place.
    view->ReadingEnd();
}

void ZdrView::Write(writer& out, const ZdrView* view) {
    // Read takes the base part and the layers in this order, so a field added here has to be added
    // there at the same position.
    MdAbstractView::Write(out, view);
    out << view->layers_;
}

ZdrDocument::ZdrDocument(SysDocumentType type, double width, double height)
    : type_(type), width_(width), height_(height) {}

// The page number is ignored: all pages share the one sheet size.
void ZdrDocument::GabRect(int, double& x1, double& y1, double& x2, double& y2, void*) {
    x1 = 0;
    y1 = 0;
    x2 = width_;
    y2 = height_;
}

// A refused size leaves the old one in force. Read applies the same conditions to a stored sheet,
// so a size accepted here is also accepted when the file is opened again.
bool ZdrDocument::SetSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    return true;
}

// The view lives on the heap, so the returned reference stays good when later pages make the
// vector move its elements. A reference to the ZdrPage itself would not.
ZdrView& ZdrDocument::AddPage(const std::string& name) {
    pages_.emplace_back();
    pages_.back().name = name;
    pages_.back().views.push_back(std::make_unique<ZdrView>());
    return *pages_.back().views.back();
}

MbRect ZdrDocument::Extent() const {
    MbRect extent;
    for (const ZdrPage& page : pages_)
        for (const auto& view : page.views) {
            // The first matrix joins the view's model matrix to its place on the sheet, the second
            // is the place alone. The resulting boxes are in sheet millimetres, which is what lets
            // those of different views be added together.
            MdCalcGabData data(view->GetModelMatrixFrom() * view->GetSheetPlacement().LocalToWorld(),
                               view->GetSheetPlacement().LocalToWorld());
            view->GetObjects().AddYourGabarit(data, true);
            AddRect(extent, data.gabarit);
        }
    return extent;
}

namespace {

// Moves to a numbered directory below the root, making it when asked.
DirEntry* RootDir(Catalog& catalog, uint16_t number, bool make) {
    // Directories are looked up and made from the current one, so the root is made current first.
    // It stays current afterwards, even when nothing is found, which is why Read and Write
    // remember where they started.
    catalog.setCurrentDir(&catalog);
    if (make) return catalog.md(number);
    Entry* e = catalog.find(EntryName(int(number)));
    return e ? e->asDir() : nullptr;
}

// Takes a null directory so that the result of RootDir can be passed straight in; a missing entry
// and one that is not a file both give null.
FileEntry* FileIn(DirEntry* dir, int number) {
    if (!dir) return nullptr;
    Entry* e = dir->find(EntryName(number));
    return e ? e->asFile() : nullptr;
}

bool Finite(double v) { return std::isfinite(v); }

} // namespace

bool ZdrDocument::Write(Catalog& catalog, bool flag) {
    DirEntry* start = catalog.currentDir();
    if (!ZorvenDocument::Write(catalog, flag)) return false;

    MbRect extent = Extent();
    // With no objects, four zeros are stored in place of the bounds of an empty rectangle.
    if (extent.IsEmpty()) extent = MbRect(0, 0, 0, 0);
    catalog.setCurrentDir(RootDir(catalog, kExtentDir, true));
    if (writer* out = catalog.openWrite(catalog.create(kExtentEntry))) {
        *out << extent.xmin << extent.ymin << extent.xmax << extent.ymax;
        catalog.closeEntry();
    }

    catalog.setCurrentDir(RootDir(catalog, kSheetDir, true));
    if (writer* out = catalog.openWrite(catalog.create(1))) {
        out->writeU32(kLayoutVersion);
        *out << width_ << height_;
        out->writeU32(uint32_t(pages_.size()));
        catalog.closeEntry();
    }
    if (writer* out = catalog.openWrite(catalog.create(2))) {
        out->writeU32(uint32_t(libraries_.size()));
        for (const ZdrLibrary& library : libraries_) {
            // Written unsigned and read back with readI32: the 32 bits are the same, so a kind of
            // -1 comes back as -1.
            out->writeU32(uint32_t(library.kind));
            *out << OpSmartFileName::StoredText(library.fileName);
        }
        catalog.closeEntry();
    }

    DirEntry* pagesDir = RootDir(catalog, kPagesDir, true);
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        // The previous round left its own page directory current, so the step back to 117 is
        // needed before the next one is made. Page index 0 goes to directory 1.
        catalog.setCurrentDir(pagesDir);
        catalog.setCurrentDir(catalog.md(int(p + 1)));
        if (writer* out = catalog.openWrite(catalog.create(1))) {
            *out << pages_[p].name;
            out->writeU32(uint32_t(pages_[p].views.size()));
            catalog.closeEntry();
        }
        if (writer* out = catalog.openWrite(catalog.create(2))) {
            // The view count is stored a second time here; Read compares it with the one in entry
            // 1 and refuses the file if they differ.
            out->writeU32(uint32_t(pages_[p].views.size()));
            for (const auto& view : pages_[p].views) {
                out->writeU8(view->number);
                *out << view->name;
            }
            catalog.closeEntry();
        }
        for (std::size_t v = 0; v < pages_[p].views.size(); ++v) {
            ZdrView& view = *pages_[p].views[v];
            // The two calls bracket the writing of the record; the closing one is reached even
            // when the entry could not be opened.
            view.WritingBeginEnd(true);
            // View entries start at 10, clear of entries 1 and 2: the third view (v = 2) goes to
            // entry 12.
            if (writer* out = catalog.openWrite(catalog.create(int(10 + v)))) {
                out->writeObject(&view);
                catalog.closeEntry();
            }
            view.WritingBeginEnd(false);
        }
    }
    catalog.setCurrentDir(start);
    return catalog.buffer() && catalog.buffer()->good();
}

bool ZdrDocument::Read(Catalog& catalog) {
    DirEntry* start = catalog.currentDir();
    pages_.clear();
    libraries_.clear();
    // Set before the base reads, since a failure there returns at once and skips the assignment at
    // the end.
    damagedEntry_ = "_ZD_I";
    if (!ZorvenDocument::Read(catalog)) return false;
    std::string at; // the entry being read
    // The lambda gives all failures below one way out: each just returns false, and the code after
    // it drops the pages, records the entry and restores the directory. For that to name the right
    // entry, \"at\" must be set before an entry is opened.
    bool ok = [&] {
        // The sheet.
        at = "116/1";
        reader* in = catalog.openRead(FileIn(RootDir(catalog, kSheetDir, false), 1));
        if (!in) return false;
        uint32_t version = in->readU32();
        double width = 0, height = 0;
        *in >> width >> height;
        uint32_t pageCount = in->readU32();
        bool good = in->good();
        catalog.closeEntry();
        // Checked on local copies, so a refused sheet leaves the document's size untouched. A page
        // count of 0 is refused, as is one of 4097.
        if (!good || version != kLayoutVersion || !Finite(width) || !Finite(height) || width <= 0 ||
            height <= 0 || pageCount == 0 || pageCount > kMaxPages)
            return false;
        width_ = width;
        height_ = height;

        // The libraries: optional.
        at = "116/2";
        if (reader* lin = catalog.openRead(FileIn(RootDir(catalog, kSheetDir, false), 2))) {
            uint32_t count = lin->readU32();
            // Marking the stream bad keeps the loop from running and lets an excessive count leave
            // by the same path as a short entry, with the entry closed.
            if (count > kMaxLibraries) lin->setState(iobuf::kBadFormat);
            for (uint32_t i = 0; i < count && lin->good(); ++i) {
                ZdrLibrary library;
                library.kind = lin->readI32();
                std::string stored;
                *lin >> stored;
                library.fileName = OpSmartFileName::FromStoredText(stored);
                if (lin->good()) libraries_.push_back(std::move(library));
            }
            good = lin->good();
            catalog.closeEntry();
            if (!good) return false;
        }

        at = "117";
        DirEntry* pagesDir = RootDir(catalog, kPagesDir, false);
        if (!pagesDir) return false;
        for (uint32_t p = 0; p < pageCount; ++p) {
            const std::string pageEntry = "117/" + std::to_string(p + 1) + "/";
            at = pageEntry + "1";
            Entry* e = pagesDir->find(EntryName(int(p + 1)));
            DirEntry* pageDir = e ? e->asDir() : nullptr;
            reader* pin = catalog.openRead(FileIn(pageDir, 1));
            if (!pin) return false;
            ZdrPage page;
            *pin >> page.name;
            uint32_t viewCount = pin->readU32();
            good = pin->good();
            catalog.closeEntry();
            if (!good || viewCount > kMaxViews) return false;
            for (uint32_t v = 0; v < viewCount; ++v) {
                at = pageEntry + std::to_string(10 + v);
                reader* vin = catalog.openRead(FileIn(pageDir, int(10 + v)));
                if (!vin) return false;
                // Tells drop how many objects the reader held before this record, so that a failed
                // one can be undone without touching those before it.
                const std::size_t mark = vin->objects().Count();
                TapeBase* obj = vin->readObject();
                auto* view = dynamic_cast<ZdrView*>(obj);
                // A record of some other class makes the cast null and counts as damage, just like
                // a stream error. The object is dropped while the entry is still open, because
                // that needs the reader.
                good = vin->good() && view;
                if (!good) vin->drop(obj, mark);
                catalog.closeEntry();
                if (!good) return false;
                // From here the page owns the view; until now it was a bare pointer.
                page.views.emplace_back(view);
            }
            // The views' numbers and names: optional, but whole when there.
            at = pageEntry + "2";
            if (reader* nin = catalog.openRead(FileIn(pageDir, 2))) {
                const uint32_t count = nin->readU32();
                // The counts must match, because the loop uses the stored one to index page.views.
                // If the entry is absent, the views keep number 0 and an empty name.
                if (count != viewCount) nin->setState(iobuf::kBadFormat);
                for (uint32_t v = 0; v < count && nin->good(); ++v) {
                    page.views[v]->number = nin->readU8();
                    *nin >> page.views[v]->name;
                }
                good = nin->good();
                catalog.closeEntry();
                if (!good) return false;
            }
            // A page joins the document only when all its views have been read.
            pages_.push_back(std::move(page));
        }
        return true;
    }();
    if (!ok) pages_.clear();
    damagedEntry_ = ok ? std::string() : at;
    catalog.setCurrentDir(start);
    return ok;
}

bool ZdrDocument::WriteFile(const char* path) {
    ZorvenDocWriter out(*this, path, false, false);
    return out.Write(false, true);
}

// Read takes a library's kind from the file as it is, so the range is tested here before the cast
// to the enumeration. Libraries without a name are passed over.
void ZdrDocument::GetExternalFilesNames(ZorDocExternalFiles& files) {
    ZorvenDocument::GetExternalFilesNames(files);
    // The kinds of the libraries are those of the external files (1 to 5).
    for (const ZdrLibrary& library : libraries_)
        if (library.kind >= zdeCurveStyles && library.kind <= zdeLayouts && !library.fileName.empty())
            AddFileNameWithCheck(files, ZorDocExternalFileType(library.kind), library.fileName);
}
