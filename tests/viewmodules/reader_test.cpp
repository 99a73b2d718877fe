// The 2D module's document reader: drawings of the sample maker read back,
// the problems of absent libraries, and damaged files refused.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "../support/temp_dir.h"
#include "documents/smart_file_name.h"
#include "drawing_fixture.h"

namespace reader_test {

namespace {

using z5test::ReadDrawing;

int CountObjects(const ZdrDocument& doc) {
    int n = 0;
    for (const ZdrPage& page : doc.Pages())
        for (const auto& view : page.views) n += view->GetObjects().Count();
    return n;
}

TEST(ZdrReader, ReadsBackTheSampleMakersDrawings) {
    z5test::TempDir dir;
    std::string demo = dir.file("demo.zdr"), bench = dir.file("bench.zdr");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo + "'").c_str()), 0);
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --objects 300 '" + bench + "'").c_str()), 0);
    EXPECT_EQ(GetDocType(demo.c_str(), false), sdtSheet);

    auto doc = ReadDrawing(demo);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDocumentType(), sdtSheet);
    EXPECT_EQ(doc->CountPageInDocument(), 1);
    EXPECT_EQ(doc->Width(), 420);
    EXPECT_EQ(doc->Height(), 297);
    EXPECT_EQ(CountObjects(*doc), 109); // 35 drawn shapes, 3 texts, a view pointer, 10 dimensions,
                                        // 9 point symbols, 19 terminated segments, a picture,
                                        // 5 leaders, a remote element, a cut line, 3 signs,
                                        // 5 hatches and the 16 outline segments of four of them
    MbRect extent = doc->Extent();
    EXPECT_NEAR(extent.xmin, 20, 1e-9);
    EXPECT_NEAR(extent.ymin, 5, 1e-9);
    EXPECT_NEAR(extent.xmax, 415, 1e-9);
    EXPECT_NEAR(extent.ymax, 292, 1e-9);

    // The extent entry that others read without the module.
    Catalog catalog(demo.c_str(), iobuf::kModeRead, EntryName(0));
    ZdrQuietReader reader(catalog);
    double width = 0, height = 0;
    unsigned long length = 0;
    EXPECT_EQ(reader.GetInfo(width, height, length), sdtSheet);
    EXPECT_NEAR(width, 395, 1e-9);
    EXPECT_NEAR(height, 287, 1e-9);

    auto big = ReadDrawing(bench);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Width(), 841);
    EXPECT_EQ(big->Height(), 594);
    EXPECT_EQ(CountObjects(*big), 300);
}

// A drawing's objects are read into an arena of the document's own; one
// taken out of the document lives on after the document is gone, and the
// rest go with it.
TEST(ZdrReader, ObjectsTakenOutOutliveTheDocument) {
    z5test::TempDir dir;
    const std::string bench = dir.file("bench.zdr");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --objects 3000 '" + bench + "'").c_str()), 0);
    auto doc = ReadDrawing(bench);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->ObjectPool());
    auto& view = *doc->Pages()[0].views[0];
    std::vector<MdViewObj*> taken;
    for (int i = 0; i < 3; ++i) {
        MdViewObj* obj = view.GetObjects().GeoObjects().Head()->item;
        view.GetObjects().Detach(*obj);
        obj->SetOwner(static_cast<MdObjOwner*>(nullptr));
        taken.push_back(obj);
    }
    doc.reset();
    std::unique_ptr<PrObject> copy(taken[1]->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<MdViewObj*>(copy.get())->GetObjType(), taken[1]->GetObjType());
    for (MdViewObj* obj : taken) delete obj;
    // A second reading gets an arena of its own.
    auto again = ReadDrawing(bench);
    ASSERT_TRUE(again);
    EXPECT_EQ(CountObjects(*again), 3000);
}

TEST(ZdrReader, ListsTheLibrariesThatCannotBeOpened) {
    z5test::TempDir dir;
    std::ofstream(dir.file("here.lsl")) << "x";
    auto doc = z5test::TestDrawing();
    doc->Libraries() = {
        {1, "lines.lsl"}, {3, "/nowhere/hatches.hsl"}, {6, "insert.zfr"}, {1, "here.lsl"}, {4, "other.dat"}};
    ASSERT_TRUE(doc->WriteFile(dir.file("a.zdr").c_str()));
    ViewProblemList problems(0, 1, true);
    OpSmartFileName::SetMainFileName(dir.file("a.zdr").c_str());
    auto read = ReadDrawing(dir.file("a.zdr"), &problems);
    OpSmartFileName::SetMainFileName("");
    ASSERT_TRUE(read);
    ASSERT_EQ(problems.Count(), 4u);
    EXPECT_EQ(problems[0]->kind, 1);
    EXPECT_EQ(problems[0]->fileName, "lines.lsl");
    EXPECT_EQ(problems[1]->kind, 3);
    EXPECT_EQ(problems[2]->kind, 6);
    EXPECT_EQ(problems[3]->kind, 4);
}

// Damaged drawings: every one is refused, none crashes.
class DamagedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("a.zdr");
        ASSERT_TRUE(z5test::TestDrawing()->WriteFile(path_.c_str()));
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::vector<char>& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Rewrites one entry of the drawing.
    template <class Fn>
    void Rewrite(uint16_t dir, int entry, Fn write) {
        ASSERT_TRUE(z5test::RewriteEntry(path_, dir, entry, write));
    }

    z5test::TempDir dir_;
    std::string path_;
    std::vector<char> bytes_;
};

TEST_F(DamagedDrawing, TruncatedFilesAreRefused) {
    for (std::size_t keep : {bytes_.size() / 2, bytes_.size() - 100, std::size_t(600), std::size_t(10)}) {
        Write(std::vector<char>(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(keep)));
        EXPECT_FALSE(ReadDrawing(path_)) << keep;
    }
}

TEST_F(DamagedDrawing, AHugePageCountIsRefused) {
    Rewrite(ZdrDocument::kSheetDir, 1, [](writer& out) {
        out.writeU32(1);
        out << 200.0 << 100.0;
        out.writeU32(0xFFFFFFFFu);
    });
    EXPECT_FALSE(ReadDrawing(path_));
    EXPECT_EQ(z5test::DamagedEntry(path_), "116/1");
}

TEST_F(DamagedDrawing, ASheetOfNoSizeIsRefused) {
    Rewrite(ZdrDocument::kSheetDir, 1, [](writer& out) {
        out.writeU32(1);
        out << 0.0 << 100.0;
        out.writeU32(1);
    });
    EXPECT_FALSE(ReadDrawing(path_));
}

TEST_F(DamagedDrawing, AnEntryOfTheWrongClassIsRefused) {
    Rewrite(ZdrDocument::kPagesDir, 10, [](writer& out) {
        MdLayer layer(3, MoViewAndLayerState(0));
        out.writeObject(&layer);
    });
    EXPECT_FALSE(ReadDrawing(path_));
    EXPECT_EQ(z5test::DamagedEntry(path_), "117/1/10");
}

TEST_F(DamagedDrawing, ARootOfAnotherKindIsRefused) {
    {
        Catalog catalog(dir_.file("text.zdw").c_str(), iobuf::kModeWrite, EntryName(3));
        ZdrDocument doc(sdtSheet);
        doc.AddPage("x");
        ASSERT_TRUE(doc.Write(catalog, false));
    }
    EXPECT_FALSE(ReadDrawing(dir_.file("text.zdw")));
}

} // namespace

}  // namespace reader_test
