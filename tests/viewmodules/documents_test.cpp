// Text documents and specifications in the 2D module: read through the
// module's entry points from the sample maker's files, shown as a column of
// pages (the first fitted), walked page by page, painted and previewed; and
// damaged files refused.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "../support/file_size_limit.h"
#include "../support/temp_dir.h"
#include "drawing_fixture.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "storage/catalog.h"
#include "system/screen_options.h"
#include "tools/layouts/layout_library.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/view_pages.h"
#include "viewmodules/view2d/zsp_document.h"

namespace documents_test {

extern "C" ZorvenDocReader* CREATETEXTREADER(Catalog* catalog);
extern "C" ZorvenDocReader* CREATESPCREADER(Catalog* catalog);

namespace {

using z5test::Png;

std::unique_ptr<ZorvenDocument> ReadWith(ZorvenDocReader* (*entry)(Catalog*), const std::string& path) {
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    std::unique_ptr<ZorvenDocReader> reader(entry(&catalog));
    return std::unique_ptr<ZorvenDocument>(reader ? reader->ReadDocument() : nullptr);
}

class DocumentViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new z5test::TempDir;
        lib_ = dir_->file("zorven.lyt");
        ASSERT_TRUE(layouts::WriteLayoutLibrary(lib_));
        for (const char* name : {"a.zdw", "a.zsp"})
            ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --layouts '" + lib_ + "' '" + dir_->file(name) + "'")
                                      .c_str()),
                      0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void TearDown() override {
        if (view_) view_->Destroy();
    }

    // Shows the document in a window of 400 x 300 pixels.
    void Show(ZorvenDocument* doc, int page = -1) {
        view_ = new View2D;
        view_->SetDocument(doc, page, false);
        view_->SetWindowRect(plat::TRect(0, 0, kWidth, kHeight));
    }
    plat::TRect Page(int page) {
        plat::TRect r;
        view_->GetPageRect(r, page);
        return r;
    }
    std::unique_ptr<Png> Picture() {
        plat::HDC dc = plat::CreateRecordingDC(kWidth, kHeight);
        {
            GDC gdc(dc, GDC::NoAutoDelete);
            view_->Paint(gdc, plat::TRect(0, 0, kWidth, kHeight));
        }
        std::string path = dir_->file("paint.png");
        EXPECT_TRUE(plat::WriteDCToPng(dc, path));
        plat::DeleteDC(dc);
        return std::make_unique<Png>(path);
    }
    static int Ink(const Png& png, const plat::TRect& r) {
        int n = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(png.Height(), int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(png.Width(), int(r.right)); ++x)
                if (png.DarkNear(x, y, 0)) ++n;
        return n;
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    static inline z5test::TempDir* dir_ = nullptr;
    static inline std::string lib_;
    View2D* view_ = nullptr;
};

TEST_F(DocumentViews, BothKindsReadThroughTheirEntriesAndShowTheFirstPageFitted) {
    struct Case {
        const char* file;
        ZorvenDocReader* (*entry)(Catalog*);
        SysDocumentType type;
        int pages;
    };
    for (const Case& c : {Case{"a.zdw", &CREATETEXTREADER, sdtText, 4}, Case{"a.zsp", &CREATESPCREADER, sdtSpecification, 2}}) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<ZorvenDocument> doc = ReadWith(c.entry, dir_->file(c.file));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetDocumentType(), c.type);
        Show(doc.get());
        ASSERT_TRUE(view_->ShowsColumn());
        ASSERT_EQ(view_->GetDocument(0), doc.get());
        EXPECT_EQ(view_->GetPageNumberBase(), 1);
        // Page 1 fills the window's height (an upright A4 sheet is the
        // narrower), in its middle.
        plat::TRect first = Page(0);
        EXPECT_NEAR(first.top, 0, 1);
        EXPECT_NEAR(first.bottom, kHeight, 1);
        EXPECT_NEAR(first.left + first.right, kWidth, 2);
        // Every page below the one before it, 5 mm apart, none past the last.
        int pages = 0;
        for (int page = 1; page < 100; ++page) {
            plat::TRect r = Page(page), above = Page(page - 1);
            if (r.IsEmpty()) break;
            pages = page + 1;
            EXPECT_NEAR(r.top - above.bottom, 5 * view_->PixelsPerMm(), 1.5) << page;
            EXPECT_EQ(r.Width(), above.Width());
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_TRUE(Page(c.pages).IsEmpty());
        // The picture is the column of them all.
        plat::TRect picture;
        view_->GetPictureRectInto(picture);
        EXPECT_EQ(picture.top, first.top);
        EXPECT_EQ(picture.bottom, Page(c.pages - 1).bottom);
        // Page 1 is drawn on, and only the white sheet and what is on it.
        auto png = Picture();
        ASSERT_TRUE(png->Ok());
        EXPECT_GT(Ink(*png, first), 200);
        EXPECT_EQ(png->At(5, kHeight / 2), z5test::AsRgb(GetWorkWindowColor())); // the ground beside the sheet
        // A page brought to the window's top; a page past the last changes
        // nothing.
        view_->SetPage(c.pages - 1);
        EXPECT_EQ(Page(c.pages - 1).top, 0);
        view_->SetPage(c.pages);
        view_->SetPage(-1);
        EXPECT_EQ(Page(c.pages - 1).top, 0);
        EXPECT_EQ(view_->Rotate(1), 0); // pages stay upright
        view_->Destroy();
        // One page alone, as an embedded object shows it.
        Show(doc.get(), 1);
        EXPECT_FALSE(view_->ShowsColumn());
        view_->GetPictureRectInto(picture);
        EXPECT_EQ(picture.top, Page(1).top);
        EXPECT_EQ(picture.bottom, Page(1).bottom);
        view_->SetDocument(nullptr, -1, false);
        view_->Destroy();
        view_ = nullptr;
    }
}

// The ground beside the sheets is the work-window colour of the options, read
// again when the options change, for every kind of document.
TEST_F(DocumentViews, TheGroundIsTheWorkWindowColourReadAgainWhenOptionsChange) {
    std::unique_ptr<BaseOpt> own;
    if (!BaseOpt::opt) own = std::make_unique<BaseOpt>();
    const ColorOverride kept = BaseOpt::opt->workFieldPreview;
    std::unique_ptr<ZorvenDocument> text = ReadWith(&CREATETEXTREADER, dir_->file("a.zdw"));
    std::unique_ptr<ZorvenDocument> spc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
    std::unique_ptr<ZorvenDocument> drawing = z5test::TestDrawing();
    for (ZorvenDocument* doc : {text.get(), spc.get(), drawing.get()}) {
        ASSERT_TRUE(doc);
        SCOPED_TRACE(doc->GetDocumentType());
        BaseOpt::opt->workFieldPreview = {true, plat::RGB(10, 200, 30)};
        Show(doc);
        EXPECT_EQ(Picture()->At(1, 1), 0x0AC81Eu);
        BaseOpt::opt->workFieldPreview = {true, plat::RGB(90, 20, 160)};
        EXPECT_EQ(Picture()->At(1, 1), 0x0AC81Eu); // until the view is told
        view_->ApplyOptions();
        auto png = Picture();
        EXPECT_EQ(png->At(1, 1), 0x5A14A0u);
        EXPECT_EQ(png->At(kWidth - 2, kHeight - 2), 0x5A14A0u);
        view_->Destroy();
        view_ = nullptr;
    }
    BaseOpt::opt->workFieldPreview = kept;
}

TEST_F(DocumentViews, ThePreviewShowsTheFirstPage) {
    for (const char* file : {"a.zdw", "a.zsp"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<ZorvenDocument> doc =
            ReadWith(std::string(file) == "a.zdw" ? &CREATETEXTREADER : &CREATESPCREADER, dir_->file(file));
        ASSERT_TRUE(doc);
        plat::HDC dc = plat::CreateRecordingDC(200, 200);
        View2D::PaintPreview(*ViewPages::For(doc.get()), dc, plat::TRect(0, 0, 200, 200));
        std::string path = dir_->file("preview.png");
        ASSERT_TRUE(plat::WriteDCToPng(dc, path));
        plat::DeleteDC(dc);
        Png png(path);
        ASSERT_TRUE(png.Ok());
        // An upright sheet 141 pixels wide in the middle, drawn on.
        EXPECT_EQ(png.At(100, 100) == 0xFFFFFFu || png.DarkNear(100, 100), true);
        EXPECT_GT(Ink(png, plat::TRect(29, 0, 171, 200)), 50);
    }
}

// Damaged files: the readers give no document, whatever they are handed.
TEST_F(DocumentViews, DamagedFilesAreRefused) {
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* file : {"a.zdw", "a.zsp"}) {
        std::vector<char> all = bytes(dir_->file(file));
        for (std::size_t keep : {all.size() / 2, all.size() - 200, std::size_t(100)}) {
            const std::string cut = dir_->file(std::string("cut_") + file);
            std::ofstream(cut, std::ios::binary | std::ios::trunc).write(all.data(), std::streamsize(keep));
            EXPECT_FALSE(ReadWith(&CREATETEXTREADER, cut)) << file << " " << keep;
            EXPECT_FALSE(ReadWith(&CREATESPCREADER, cut)) << file << " " << keep;
        }
    }
    // Each reader refuses the other kind, and a drawing's entries under
    // their roots.
    EXPECT_FALSE(ReadWith(&CREATETEXTREADER, dir_->file("a.zsp")));
    EXPECT_FALSE(ReadWith(&CREATESPCREADER, dir_->file("a.zdw")));
    for (int root : {3, 5}) {
        const std::string path = dir_->file("drawing_under_" + std::to_string(root));
        {
            Catalog catalog(path.c_str(), iobuf::kModeWrite, EntryName(root));
            ASSERT_TRUE(z5test::TestDrawing()->Write(catalog, false));
        }
        EXPECT_FALSE(ReadWith(root == 3 ? &CREATETEXTREADER : &CREATESPCREADER, path)) << root;
    }
    // An element count far beyond the elements stored.
    const std::string wild = dir_->file("wild.zsp");
    std::filesystem::copy_file(dir_->file("a.zsp"), wild, std::filesystem::copy_options::overwrite_existing);
    {
        Catalog catalog(wild.c_str(), iobuf::kModeWrite | iobuf::kModeRead, EntryName(0));
        catalog.del(catalog.find(EntryName(int(ZspDocument::kElementsEntry))));
        writer* out = catalog.openWrite(catalog.create(int(ZspDocument::kElementsEntry)));
        ASSERT_TRUE(out);
        *out << uint32_t(999999) << uint8_t(0) << int32_t(-1) << uint32_t(0);
        catalog.closeEntry();
    }
    EXPECT_FALSE(ReadWith(&CREATESPCREADER, wild));
}

// A sheet of no known size would print empty pages: a standard format
// outside A0 to A5, or a sheet of its own without a size, is refused.
TEST_F(DocumentViews, ASpecificationSheetOfNoKnownSizeIsRefused) {
    struct Case {
        bool custom;
        int format;
        float width, height;
        bool reads;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{false, 0, 0, 0, true},    {false, 5, 0, 0, true},    {false, 6, 0, 0, false},
                          {false, -1, 0, 0, false},  {true, 6, 210, 297, true}, {true, 4, 0, 297, false},
                          {true, 4, 210, -1, false}, {true, 4, nan, 297, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.custom << " " << c.format << " " << c.width << "x" << c.height);
        std::unique_ptr<ZorvenDocument> doc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
        auto* spc = dynamic_cast<ZspDocument*>(doc.get());
        ASSERT_TRUE(spc);
        spc->custom = c.custom;
        spc->format = c.format;
        spc->width = c.width;
        spc->height = c.height;
        const std::string path = dir_->file("format.zsp");
        std::filesystem::remove(path);
        ASSERT_TRUE(spc->WriteFile(path.c_str()));
        EXPECT_EQ(ReadWith(&CREATESPCREADER, path) != nullptr, c.reads);
    }
}

// A specification written for the four-column form (format version 1) reads
// its columns as the standard form's third to sixth.
TEST_F(DocumentViews, FourColumnSpecificationsReadIntoTheStandardColumns) {
    std::unique_ptr<ZorvenDocument> doc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
    auto* spc = dynamic_cast<ZspDocument*>(doc.get());
    ASSERT_TRUE(spc);
    const std::string old = dir_->file("four_columns.zsp");
    std::filesystem::copy_file(dir_->file("a.zsp"), old, std::filesystem::copy_options::overwrite_existing);
    {
        Catalog catalog(old.c_str(), iobuf::kModeWrite | iobuf::kModeRead, EntryName(0));
        catalog.del(catalog.find(EntryName(int(ZspDocument::kFormatEntry))));
        writer* out = catalog.openWrite(catalog.create(int(ZspDocument::kFormatEntry)));
        ASSERT_TRUE(out);
        *out << uint32_t(1) << spc->library << spc->form << spc->nextForm << uint8_t(spc->custom)
             << int32_t(spc->format) << int32_t(spc->multiplicity) << uint8_t(spc->landscape) << spc->width
             << spc->height << int32_t(spc->startPage) << int32_t(spc->pageCount) << uint8_t(spc->upward);
        catalog.closeEntry();
    }
    std::unique_ptr<ZorvenDocument> read = ReadWith(&CREATESPCREADER, old);
    auto* four = dynamic_cast<ZspDocument*>(read.get());
    ASSERT_TRUE(four);
    ASSERT_EQ(four->elements.size(), spc->elements.size());
    for (std::size_t e = 0; e < spc->elements.size(); ++e) {
        ASSERT_EQ(four->elements[e].cells.size(), spc->elements[e].cells.size());
        for (std::size_t c = 0; c < spc->elements[e].cells.size(); ++c)
            EXPECT_EQ(four->elements[e].cells[c].column, spc->elements[e].cells[c].column + 2) << e << ' ' << c;
    }
    ASSERT_EQ(four->titles.size(), spc->titles.size());
    for (std::size_t t = 0; t < spc->titles.size(); ++t) EXPECT_EQ(four->titles[t].column, spc->titles[t].column + 2);
}

// A specification written over an old one on a disk that takes no more than
// a part of it: the write fails and the old file stays as it was, with
// nothing left beside it.
TEST_F(DocumentViews, ASpecificationThatCannotBeWrittenWholeLeavesTheOldFile) {
    std::unique_ptr<ZorvenDocument> doc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
    auto* spc = dynamic_cast<ZspDocument*>(doc.get());
    ASSERT_TRUE(spc);
    const std::string path = dir_->file("kept.zsp");
    std::filesystem::copy_file(dir_->file("a.zsp"), path, std::filesystem::copy_options::overwrite_existing);
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(dir_->path()), {});
    };
    const auto before = files();
    std::ifstream in(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(old.size(), 600u);
    spc->pageCount += 1;
    {
        z5test::FileSizeLimit full(512);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(spc->WriteFile(path.c_str()));
    }
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), old);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(spc->WriteFile(path.c_str()));
}

// A specification whose layout library cannot be found has no form to be
// laid out on: it would show as one empty sheet, so it is refused, with the
// library named in the reason.
TEST_F(DocumentViews, ASpecificationWithoutItsFormsIsRefusedWithTheReason) {
    std::unique_ptr<ZorvenDocument> doc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
    auto* spc = dynamic_cast<ZspDocument*>(doc.get());
    ASSERT_TRUE(spc);
    spc->library = dir_->file("nowhere.lyt");
    const std::string path = dir_->file("no_forms.zsp");
    ASSERT_TRUE(spc->WriteFile(path.c_str()));
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    std::unique_ptr<ZorvenDocReader> reader(CREATESPCREADER(&catalog));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->ReadDocument(), nullptr);
    EXPECT_NE(reader->Refusal().find("nowhere.lyt"), std::string::npos) << reader->Refusal();
}

// A specification whose first-page or following-page form is no
// specification form of its library (the library's only one is 2; its
// graphic form 1 has no line table, 7 and 9 are none of its forms) is shown
// on the standard form with a warning that names just the forms it lacks.
TEST_F(DocumentViews, TheStandardFormWarningNamesOnlyTheMissingForms) {
    struct Case {
        double form, nextForm;
        const char* warning; // none: empty
    };
    const Case cases[] = {
        {2, 2, nullptr},
        {7, 2, ": the form 7 is no specification form of the layout library"},
        {2, 7, ": the form 7 is no specification form of the layout library"},
        {1, 2, ": the form 1 is no specification form of the layout library"},
        {7, 7, ": the form 7 is no specification form of the layout library"},
        {7, 9, ": the forms 7 and 9 are no specification forms of the layout library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.form << " " << c.nextForm);
        std::unique_ptr<ZorvenDocument> doc = ReadWith(&CREATESPCREADER, dir_->file("a.zsp"));
        auto* spc = dynamic_cast<ZspDocument*>(doc.get());
        ASSERT_TRUE(spc);
        spc->form = c.form;
        spc->nextForm = c.nextForm;
        const std::string path = dir_->file("forms.zsp");
        std::filesystem::remove(path);
        ASSERT_TRUE(spc->WriteFile(path.c_str()));
        ::testing::internal::CaptureStderr();
        std::unique_ptr<ZorvenDocument> read = ReadWith(&CREATESPCREADER, path);
        const std::string said = ::testing::internal::GetCapturedStderr();
        auto* shown = dynamic_cast<ZspDocument*>(read.get());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->Layout());
        if (!c.warning) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_NE(said.find(c.warning), std::string::npos) << said;
        EXPECT_NE(said.find(": shown on its standard specification form 2\n"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

} // namespace

}  // namespace documents_test
