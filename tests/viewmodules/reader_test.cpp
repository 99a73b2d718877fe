// The 2D module's document reader: drawings of the sample maker read back,
// the problems of absent libraries, and damaged files refused.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "../support/temp_dir.h"
#include "documents/smart_file_name.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "storage/membuf.h"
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

// The bytes of entry `entry` of the first page's folder.
std::vector<uint8_t> PageEntryBytes(const std::string& path, int entry) {
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    Entry* pages = catalog.find(EntryName(int(ZdrDocument::kPagesDir)));
    Entry* page = pages && pages->asDir() ? pages->asDir()->find(EntryName(1)) : nullptr;
    Entry* file = page && page->asDir() ? page->asDir()->find(EntryName(entry)) : nullptr;
    reader* in = file && file->asFile() ? catalog.openRead(file->asFile()) : nullptr;
    if (!in) return {};
    std::vector<uint8_t> bytes(in->remaining());
    in->readBytes(bytes.data(), bytes.size());
    catalog.closeEntry();
    return bytes;
}

template <class Fn>
std::vector<uint8_t> Written(Fn write) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        write(out);
    }
    reader in(image, iobuf::kModeRead);
    std::vector<uint8_t> bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

std::size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
    return std::size_t(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) - bytes.begin());
}

// A hatch whose filling is, in place of its colour fill, a hatch that follows
// one curve twice, that curve coming in with it: the reader refuses the
// filling with that curve, once, and the drawing is refused as damaged in the
// view's entry; the file stays as it was.
TEST_F(DamagedDrawing, AHatchFilledWithAHatchIsRefused) {
    const unsigned long kFirst = 0x00A1B2C3, kSecond = 0x00C3B2A1;
    auto doc = z5test::TestDrawing();
    ZdrView& view = *doc->Pages()[0].views[0];
    MdViewObj* segment = view.GetObjects().GeoObjects().Head()->item;
    auto* first = new MdHatch(view, kFirst);
    first->AddBoundary(*dynamic_cast<TaCurve*>(segment), false);
    view.GetObjects().Add(*first, view);
    // The second follows a curve of no list: it comes in with the hatch.
    std::unique_ptr<MdGeoLineSeg> stray(dynamic_cast<MdGeoLineSeg*>(
        NewSampleSegment(MbCartPoint(20, 20), MbCartPoint(180, 20))));
    auto* second = new MdHatch(view, kSecond);
    second->FillArea().assCurves.Add(stray.get());
    second->FillArea().assCurves.Add(stray.get());
    view.GetObjects().Add(*second, view);
    ASSERT_TRUE(doc->WriteFile(path_.c_str()));
    second->FillArea().assCurves.DetachAll();

    // Where the records stand: each hatch's filling is the colour fill of its
    // own colour; a hatch's record starts `head` bytes before its filling.
    const std::vector<uint8_t> entry = PageEntryBytes(path_, 10);
    MdColouring one(kFirst), two(kSecond);
    const auto fill1 = Written([&](writer& o) { o.writeObjectPointer(&one); });
    const auto fill2 = Written([&](writer& o) { o.writeObjectPointer(&two); });
    MdHatch lone(view, kFirst);
    const std::size_t head = Find(Written([&](writer& o) { o.writeObjectPointer(&lone); }), fill1);
    second->FillArea().assCurves.Add(stray.get());
    second->FillArea().assCurves.Add(stray.get());
    second->WritingBeginEnd(true);
    const std::size_t secondSize = Written([&](writer& o) { o.writeObjectPointer(second); }).size();
    second->WritingBeginEnd(false);
    second->FillArea().assCurves.DetachAll();
    const std::size_t at1 = Find(entry, fill1), at2 = Find(entry, fill2);
    ASSERT_LT(at1, at2);
    ASSERT_LT(at2 + fill2.size(), entry.size());
    const std::size_t start1 = at1 - head, start2 = at2 - head;
    // The group of annotations holds both hatches, the second last.
    ASSERT_EQ(std::vector<uint8_t>(entry.begin() + std::ptrdiff_t(start1 - 4), entry.begin() + std::ptrdiff_t(start1)),
              (std::vector<uint8_t>{2, 0, 0, 0}));

    // The second hatch moves into the first one's filling; the group holds
    // one object.
    auto part = [&](std::size_t from, std::size_t to) {
        return std::vector<uint8_t>(entry.begin() + std::ptrdiff_t(from), entry.begin() + std::ptrdiff_t(to));
    };
    std::vector<uint8_t> damaged = part(0, start1 - 4);
    for (const auto& piece : {std::vector<uint8_t>{1, 0, 0, 0}, part(start1, at1), part(start2, start2 + secondSize),
                              part(at1 + fill1.size(), start2), part(start2 + secondSize, entry.size())})
        damaged.insert(damaged.end(), piece.begin(), piece.end());
    Rewrite(ZdrDocument::kPagesDir, 10, [&](writer& out) { out.writeBytes(damaged.data(), damaged.size()); });
    std::ifstream in(path_, std::ios::binary);
    const std::vector<char> before(std::istreambuf_iterator<char>(in), {});

    EXPECT_FALSE(ReadDrawing(path_));
    EXPECT_EQ(z5test::DamagedEntry(path_), "117/1/10");
    std::ifstream again(path_, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(again), {}), before);
}

} // namespace

}  // namespace reader_test
