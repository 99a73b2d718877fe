// The suite's shell run as a process: a scripted preparation of a block
// gives a drawing of three views that the viewer prints, framed with the
// layout library's form, and faulty input ends with a message and its exit
// code, nothing written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawing/annotations/base_text.h"
#include "drawing/model/objects_list.h"
#include "platform/registry/config_dir.h"
#include "platform/suite/model3d.h"
#include "tests/support/temp_dir.h"
#include "tools/predraft-host/model_window.h"
#include "tools/predraft-host/report.h"
#include "tools/predraft-host/script.h"
#include "tests/viewer/program/process.h"
#include "tests/viewmodules/drawing_fixture.h"
#include "tools/layouts/layout_library.h"

namespace host_test {

namespace {

using z5test::Child;
using z5test::ReadFile;

class PreDraftHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.file("run"), dir_.path());
        // A block 40 wide (x), 20 deep (y), 30 high (z).
        suite::Primitive block;
        block.a = 40, block.b = 20, block.c = 30;
        ASSERT_TRUE(suite::Model3D::WriteStep(model_, {block}));
    }
    int Run(const std::string& program, const std::vector<std::string>& arguments) {
        Child child(program, arguments, Errors(),
                    {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY="});
        EXPECT_TRUE(child.Started());
        return child.Wait();
    }
    int Host(const std::string& script) {
        std::ofstream(dir_.file("script.txt")) << script;
        return Run(Z5_PREDRAFT_HOST, {model_, "--script", dir_.file("script.txt"), "-o", out_});
    }
    std::string Errors() { return dir_.file("stderr.txt"); }
    // The viewer prints the saved drawing beside it; false (reported) when
    // it gave no PDF.
    bool PrintPdf() {
        const int code = Run(Z5_VIEWER, {"-p", out_});
        EXPECT_EQ(code, 0) << ReadFile(Errors());
        EXPECT_TRUE(std::filesystem::exists(dir_.file("block.pdf")));
        return code == 0 && std::filesystem::exists(dir_.file("block.pdf"));
    }
    // 4 pixels a millimetre: a line of the page's thinnest pen covers whole
    // pixels, as the page's strokes are not snapped to the pixel grid.
    static constexpr double kDpi = 101.6;
    // A length on the sheet, in the picture's pixels.
    static int Px(double mm) { return int(std::lround(mm * kDpi / 25.4)); }
    // The printed PDF as a picture at kDpi; null (reported) when it could
    // not be made.
    std::unique_ptr<z5test::Png> Render() {
        const int code = std::system((std::string(Z5_PDFTOPPM) + " -png -singlefile -r 101.6 '" +
                                      dir_.file("block.pdf") + "' '" + dir_.file("block") + "'")
                                         .c_str());
        EXPECT_EQ(code, 0);
        auto png = std::make_unique<z5test::Png>(dir_.file("block.png"));
        EXPECT_TRUE(png->Ok());
        return code == 0 && png->Ok() ? std::move(png) : nullptr;
    }
    // The drawing the host saves for the script; null when it saved none.
    std::unique_ptr<ZdrDocument> Drawing(const std::string& script) {
        EXPECT_EQ(Host(script), 0) << ReadFile(Errors());
        return z5test::ReadDrawing(out_);
    }

    z5test::TempDir dir_;
    std::string model_ = dir_.file("block.step");
    std::string out_ = dir_.file("block.zdr");
};

TEST_F(PreDraftHost, FrontTopAndASectionOnFrontArePrintedOnTheirOutlines) {
    auto doc = Drawing("view front\n"
                       "view top hidden shown\n"
                       "margins 20 15\n"
                       "add front section hatch 2 45\n"
                       "cutline 20 -10 20 40\n"
                       "create\n");
    ASSERT_TRUE(doc);
    const auto& views = doc->Pages().at(0).views;
    ASSERT_EQ(views.size(), 4u); // the sheet's own view and three drawing views
    // The section is the front view's, titled with the designation the
    // preparation proposed (the first capital letter, "А").
    const std::string designation = "\xC0";
    EXPECT_EQ(views[2]->name, views[1]->name + " " + designation);
    int titles = 0;
    views[2]->GetObjects().ForEach([&](MdViewObj& o) { titles += dynamic_cast<TaText*>(&o) != nullptr; });
    EXPECT_EQ(titles, 1);

    // Printed by the viewer, every view's outline is inked (in the pens the
    // options give the kinds of line) and the middle of
    // the top view, where no edge runs, is not.
    ASSERT_TRUE(PrintPdf());
    if (!*Z5_PDFTOPPM) GTEST_SKIP() << "pdftoppm is not installed";
    auto picture = Render();
    ASSERT_TRUE(picture);
    const z5test::Png& png = *picture;
    const double height = doc->Height();
    EXPECT_NEAR(png.Width(), Px(doc->Width()), 1);
    auto px = Px;
    auto py = [&](double y) { return Px(height - y); };
    // Front 40 x 30 at scale 1, its section 20 x 30 (cut at x = 20 across
    // the depth), top 40 x 20: each view's objects start at its placement.
    struct Outline {
        size_t view;
        double w, h;
    } outlines[] = {{1, 40, 30}, {2, 20, 30}, {3, 40, 20}};
    for (const Outline& o : outlines) {
        SCOPED_TRACE(o.view);
        // The extent of the projected edges and hatches alone: the cut
        // line and the title reach beyond the solid's outline.
        MdCalcGabData data(views[o.view]->GetModelMatrixFrom() * views[o.view]->GetSheetPlacement().LocalToWorld(),
                           views[o.view]->GetSheetPlacement().LocalToWorld());
        views[o.view]->GetObjects().ForEach([&](MdViewObj& obj) {
            if (obj.GetObjType() != mdt_CutLine && !dynamic_cast<TaText*>(&obj)) obj.AddYourGabarit(data);
        });
        const MbRect r = data.gabarit;
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_NEAR(r.xmax - r.xmin, o.w, 0.5);
        EXPECT_NEAR(r.ymax - r.ymin, o.h, 0.5);
        const double x0 = r.xmin, y0 = r.ymin;
        // A section shows its cut face hatched, no edges: its hatch lines
        // (2 mm apart at 45 degrees) meet the outline every 2.8 mm.
        const int near = o.view == 2 ? 6 : 4;
        for (double t : {0.25, 0.5, 0.75}) {
            EXPECT_TRUE(png.InkNear(px(x0 + t * o.w), py(y0), near)) << t;
            EXPECT_TRUE(png.InkNear(px(x0 + t * o.w), py(y0 + o.h), near)) << t;
            EXPECT_TRUE(png.InkNear(px(x0), py(y0 + t * o.h), near)) << t;
            EXPECT_TRUE(png.InkNear(px(x0 + o.w), py(y0 + t * o.h), near)) << t;
        }
        if (o.view == 3) { EXPECT_FALSE(png.InkNear(px(x0 + o.w / 2), py(y0 + o.h / 2), 6)); }
    }
}

// With the layout library's drawing form the printed sheet shows the frame
// and the title block with the model's name, and the views inside the frame,
// aligned with the front view, clear of the title block.
TEST_F(PreDraftHost, TheSheetIsPrintedFramedWithItsTitleBlockAndAlignedViews) {
    const std::string library = dir_.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    std::ofstream(dir_.file("script.txt")) << "view front\nview top\nview left\nview isometric\nmargins 10 10\ncreate\n";
    ASSERT_EQ(Run(Z5_PREDRAFT_HOST,
                  {model_, "--script", dir_.file("script.txt"), "--layouts", library, "-o", out_}),
              0)
        << ReadFile(Errors());
    EXPECT_EQ(ReadFile(Errors()).find("no frame"), std::string::npos) << ReadFile(Errors());
    auto doc = z5test::ReadDrawing(out_);
    ASSERT_TRUE(doc);
    const double W = doc->Width(), H = doc->Height();
    const auto& views = doc->Pages().at(0).views;
    ASSERT_EQ(views.size(), 5u);
    // The views' extents on the sheet: front, top, left, isometric.
    std::vector<MbRect> placed;
    for (size_t v = 1; v < views.size(); ++v) {
        MdCalcGabData data(views[v]->GetModelMatrixFrom() * views[v]->GetSheetPlacement().LocalToWorld(),
                           views[v]->GetSheetPlacement().LocalToWorld());
        views[v]->GetObjects().ForEach([&](MdViewObj& obj) { obj.AddYourGabarit(data); });
        placed.push_back(data.gabarit);
        SCOPED_TRACE(v);
        // Inside the frame line, above the title block (55 mm high).
        EXPECT_GE(data.gabarit.xmin, 20 + 10 - 1e-6);
        EXPECT_LE(data.gabarit.xmax, W - 5 - 10 + 1e-6);
        EXPECT_GE(data.gabarit.ymin, 60 + 10 - 1e-6);
        EXPECT_LE(data.gabarit.ymax, H - 5 - 10 + 1e-6);
    }
    const MbRect &front = placed[0], &top = placed[1], &left = placed[2];
    EXPECT_NEAR(top.xmin, front.xmin, 1e-6); // first angle: under the front view
    EXPECT_NEAR(top.xmax, front.xmax, 1e-6);
    EXPECT_NEAR(top.ymax, front.ymin - 10, 1e-6);
    EXPECT_NEAR(left.ymin, front.ymin, 1e-6); // right of it
    EXPECT_NEAR(left.ymax, front.ymax, 1e-6);
    EXPECT_NEAR(left.xmin, front.xmax + 10, 1e-6);

    ASSERT_TRUE(PrintPdf());
    if (!*Z5_PDFTOPPM) GTEST_SKIP() << "pdftoppm is not installed";
    auto picture = Render();
    ASSERT_TRUE(picture);
    const z5test::Png& png = *picture;
    auto px = Px;
    auto py = [&](double y) { return Px(H - y); };
    // Along the frame line.
    for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(png.InkNear(px(20), py(5 + t * (H - 10)), 2));
        EXPECT_TRUE(png.InkNear(px(W - 5), py(5 + t * (H - 10)), 2));
        EXPECT_TRUE(png.InkNear(px(20 + t * (W - 25)), py(H - 5), 2));
        EXPECT_TRUE(png.InkNear(px(20 + t * (W - 25)), py(5), 2));
    }
    // The title block's outline and the model's name in its name cell
    // (52 x 25 mm, 73 mm left of the frame's right line, 15 mm up).
    EXPECT_TRUE(png.InkNear(px(W - 190), py(30), 2));
    EXPECT_TRUE(png.InkNear(px(W - 100), py(60), 2));
    int inked = 0;
    for (int y = py(44); y <= py(21); ++y)
        for (int x = px(W - 124); x <= px(W - 74); ++x) inked += png.InkNear(x, y, 0);
    EXPECT_GT(inked, 20);
    // Nothing inked between the views and the title block's top.
    EXPECT_FALSE(png.InkNear(px(W / 2), py(64), 3));
    // How many black pixels a line has across it near (x, y): the main
    // lines (0.6 mm, 2.4 pixels) give at least 2, the thin ones (0.18 mm)
    // at most 1.
    auto across = [&](int x, int y, bool vertical) {
        int black = 0;
        for (int d = -4; d <= 4; ++d) {
            const uint32_t p = vertical ? png.At(x + d, y) : png.At(x, y + d);
            black += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
        }
        return black;
    };
    // The views' visible edges are main lines, as heavy and as black as the
    // frame line, where the drawing puts them; the title block's inner lines
    // are thin.
    for (double t : {0.25, 0.75}) {
        SCOPED_TRACE(t);
        EXPECT_GE(across(px(front.xmin + t * (front.xmax - front.xmin)), py(front.ymin), false), 2);
        EXPECT_GE(across(px(front.xmin), py(front.ymin + t * (front.ymax - front.ymin)), true), 2);
        EXPECT_GE(across(px(top.xmin + t * (top.xmax - top.xmin)), py(top.ymax), false), 2);
        EXPECT_GE(across(px(20), py(5 + t * (H - 10)), true), 2);
        EXPECT_EQ(across(px(front.xmin + t * (front.xmax - front.xmin)), py(front.ymin - 5), false), 0);
    }
    // A thin line of the title block.
    EXPECT_TRUE(png.InkNear(px(W - 100), py(45), 1));
    EXPECT_LE(across(px(W - 100), py(45), false), 1);
}

TEST_F(PreDraftHost, TheModelWindowShowsTheIsometricEdges) {
    auto model = suite::Model3D::ReadStep(model_);
    ASSERT_TRUE(model);
    plat::HWND window = ShowModelWindow(*model, 200, 160);
    ASSERT_NE(window, nullptr);
    int dark = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) dark += plat::GetWindowPixel(window, x, y) == plat::RGB(0, 0, 0);
    // Nine edges of a box seen from a corner, fitted with a 10-pixel border.
    EXPECT_GT(dark, 300);
    for (int x : {2, 197})
        for (int y : {2, 157}) EXPECT_EQ(plat::GetWindowPixel(window, x, y), plat::RGB(255, 255, 255));
    plat::DestroyWindow(window);
}

TEST_F(PreDraftHost, AScriptsNameReachesItsCutLineAndTheNextInputProposesOne) {
    // The first cut line is named by the script over the input's proposal;
    // the second, drawn without a name, gets the one the input proposes.
    auto doc = Drawing("view front\n"
                       "add front section\n"
                       "cutline 20 -10 20 40 name B\n"
                       "add front\n"
                       "cutline 10 -10 10 40\n"
                       "create\n");
    ASSERT_TRUE(doc);
    const auto& views = doc->Pages().at(0).views;
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2]->name, views[1]->name + " B");
    EXPECT_EQ(views[3]->name, views[1]->name + " \xC0");
}

TEST_F(PreDraftHost, FaultyInputEndsWithAMessageAndWritesNothing) {
    std::ofstream(dir_.file("empty.step")) << "ISO-10303-21;\nEND-ISO-10303-21;\n";
    std::ofstream(dir_.file("nothing.step")).close();
    std::filesystem::create_directory(dir_.file("folder.step"));
    struct Case {
        const char* what;
        const char* script;
        std::string model;
        int code;
        const char* message;
    } cases[] = {
        {"unknown projection", "view sideways\ncreate\n", model_, 3, "unknown projection"},
        {"one-point cut line", "view front\nadd front\ncutline 5 5\ncreate\n", model_, 3, "two points"},
        {"cut line without add", "cutline 0 0 1 1\n", model_, 3, "follows"},
        {"no solid", "view front\ncreate\n", dir_.file("empty.step"), 1, "empty.step"},
        {"no model", "view front\ncreate\n", dir_.file("missing.step"), 1, "missing.step: no such file"},
        {"a folder", "view front\ncreate\n", dir_.file("folder.step"), 1, "folder.step: is a folder"},
        {"an empty file", "view front\ncreate\n", dir_.file("nothing.step"), 1, "nothing.step: is empty"},
        {"damaged model", "view front\ncreate\n", Z5_SOURCE_DIR "/fuzz/predraft/corpus/damaged_line_point.step", 1,
         "damaged STEP file"},
        {"scale 0", "view front scale 0\ncreate\n", model_, 3,
         "script.txt:1: \"scale\" takes a number from 0.00001 to 1000, not \"0\""},
        {"no view chosen", "create\n", model_, 4, "no sheet"},
        {"cancelled", "view front\ncancel\n", model_, 4, "no sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir_.file("script.txt")) << c.script;
        EXPECT_EQ(Run(Z5_PREDRAFT_HOST, {c.model, "--script", dir_.file("script.txt"), "-o", out_}), c.code);
        EXPECT_NE(ReadFile(Errors()).find(c.message), std::string::npos) << ReadFile(Errors());
        EXPECT_FALSE(std::filesystem::exists(out_));
    }
    // Without a script the dialog is cancelled: no sheet.
    EXPECT_EQ(Run(Z5_PREDRAFT_HOST, {model_, "-o", out_}), 4);
    EXPECT_FALSE(std::filesystem::exists(out_));
}

// A script's faulty line is named with the word or the value not taken.
TEST(PreDraftHostScript, ErrorsNameTheValueNotTaken) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"view front scale 0\n", "s:1: \"scale\" takes a number from 0.00001 to 1000, not \"0\""},
        {"view front scale 2000\n", "s:1: \"scale\" takes a number from 0.00001 to 1000, not \"2000\""},
        {"view front scale\n", "s:1: \"scale\" takes a number from 0.00001 to 1000; none is given"},
        {"view front hidden sideways\n", "s:1: \"hidden\" takes removed, kept or shown, not \"sideways\""},
        {"view front shaded\n", "s:1: not understood: \"shaded\""},
        {"view front\nmargins 10 150\n", "s:2: \"margins\" takes two numbers from 0 to 100, not \"150\""},
        {"margins -1 10\n", "s:1: \"margins\" takes two numbers from 0 to 100, not \"-1\""},
        {"margins 10\n", "s:1: \"margins\" takes two numbers from 0 to 100; none is given"},
        {"margins 10 10 10\n", "s:1: \"margins\" takes two numbers from 0 to 100, not \"10\""},
        {"add front hatch 2 400\n", "s:1: \"hatch\" takes a step from 0.01 to 100 and an angle from -360 to 360, "
                                    "not \"400\""},
        {"add front hatch 0 45\n", "s:1: \"hatch\" takes a step from 0.01 to 100 and an angle from -360 to 360, "
                                   "not \"0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::istringstream in(c.script);
        std::vector<Round> rounds;
        std::string error;
        EXPECT_FALSE(ParseScript(in, "s", rounds, error));
        EXPECT_EQ(error, c.message);
    }
}

// A drawing that cannot be written is refused with the reason before
// anything runs.
// The number of views takes the plural its count wants, in English on the
// standard output and in Russian in the box over the model.
TEST(PreDraftHostReport, ViewsTakeTheFormTheirCountWants) {
    const struct {
        int views;
        const char* english;
        const char* russian;
    } cases[] = {
        {0, "0 views", "0 видов"},       {1, "1 view", "1 вид"},          {2, "2 views", "2 вида"},
        {4, "4 views", "4 вида"},        {5, "5 views", "5 видов"},       {11, "11 views", "11 видов"},
        {12, "12 views", "12 видов"},    {14, "14 views", "14 видов"},    {21, "21 views", "21 вид"},
        {22, "22 views", "22 вида"},     {25, "25 views", "25 видов"},    {101, "101 views", "101 вид"},
        {111, "111 views", "111 видов"}, {112, "112 views", "112 видов"}, {122, "122 views", "122 вида"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(predraft_host::ViewsInEnglish(c.views), c.english);
        EXPECT_EQ(predraft_host::ViewsInRussian(c.views), c.russian);
    }
}

// The boxes name the drawing with its folder, however it was given.
TEST(PreDraftHostReport, TheBoxesNameTheFolderOfARelativeDrawing) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::string given, named;
    } cases[] = {
        {"c8.zdr", here + "/c8.zdr"},
        {"./out/../c8.zdr", here + "/c8.zdr"},
        {"/tmp/sheets/c8.zdr", "/tmp/sheets/c8.zdr"},
        {"Чертёж №8.zdr", here + "/Чертёж №8.zdr"},
    };
    for (const auto& c : cases) EXPECT_EQ(predraft_host::WhereWritten(c.given), c.named);
}

TEST_F(PreDraftHost, AnOutputThatCannotBeWrittenIsRefusedWithTheReason) {
    std::ofstream(dir_.file("script.txt")) << "view front\ncreate\n";
    std::filesystem::create_directory(dir_.file("locked"));
    std::filesystem::permissions(dir_.file("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    std::filesystem::create_directory(dir_.file("folder.zdr"));
    struct Case {
        std::string out;
        const char* reason;
    } cases[] = {
        {dir_.file("missing/x.zdr"), "no such folder"},
        {dir_.file("folder.zdr"), "is a folder"},
        {dir_.file("locked/x.zdr"), "no permission to write in its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // Whoever may write anywhere is not refused a folder.
        if (geteuid() == 0 && c.out.find("locked") != std::string::npos) continue;
        EXPECT_EQ(Run(Z5_PREDRAFT_HOST, {model_, "--script", dir_.file("script.txt"), "-o", c.out}), 5);
        EXPECT_NE(ReadFile(Errors()).find(c.out + ": cannot be written: " + c.reason), std::string::npos)
            << ReadFile(Errors());
    }
    std::filesystem::permissions(dir_.file("locked"), std::filesystem::perms::owner_all);
}

TEST_F(PreDraftHost, ViewsTooLargeForA0AreSavedOnA0WithAWarning) {
    // The block's front view at 100:1 is 4 m wide.
    auto doc = Drawing("view front scale 100\ncreate\n");
    ASSERT_TRUE(doc);
    EXPECT_DOUBLE_EQ(doc->Width(), 1189);
    EXPECT_DOUBLE_EQ(doc->Height(), 841);
    EXPECT_NE(ReadFile(Errors()).find("do not fit on an A0 sheet"), std::string::npos) << ReadFile(Errors());
    // At 1:1 it fits and nothing is said.
    doc = Drawing("view front\ncreate\n");
    ASSERT_TRUE(doc);
    EXPECT_DOUBLE_EQ(doc->Width(), 210);
    EXPECT_EQ(ReadFile(Errors()).find("do not fit"), std::string::npos) << ReadFile(Errors());
    // A layout library without the drawing form: the sheet is saved
    // unframed, with a warning.
    EXPECT_EQ(Run(Z5_PREDRAFT_HOST,
                  {model_, "--script", dir_.file("script.txt"), "--layouts", dir_.file("none.lyt"), "-o", out_}),
              0);
    EXPECT_NE(ReadFile(Errors()).find("holds no drawing form 1; the sheet has no frame"), std::string::npos)
        << ReadFile(Errors());
    doc = z5test::ReadDrawing(out_);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Pages().at(0).views.at(0)->GetObjects().Count(), 0);
}

namespace {

// The inked stretches of a profile: [first, last] index pairs.
std::vector<std::pair<int, int>> Stretches(const std::vector<bool>& inked) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < int(inked.size()); ++i)
        if (inked[size_t(i)]) {
            if (out.empty() || out.back().second != i - 1) out.emplace_back(i, i);
            out.back().second = i;
        }
    return out;
}

} // namespace

// Front, top and left views printed on the framed sheet: the smallest A
// format (A4 upright, larger ones landscape), the top view the margin Y under
// the front view and the left view the margin X right of it, the three
// centred between the frame line and the title block's top on both axes,
// and the scale in the title block's scale cell.
TEST_F(PreDraftHost, PrintedSheetsCentreTheAlignedViewsOnTheSmallestFormat) {
    if (!*Z5_PDFTOPPM || !*Z5_PDFTOTEXT) GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    const std::string library = dir_.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    suite::Primitive holed;
    holed.kind = suite::Primitive::HoledBox;
    holed.a = 40, holed.b = 30, holed.c = 20, holed.r = 5, holed.d = 10;
    suite::Primitive big;
    big.a = 300, big.b = 200, big.c = 150;
    const double mx = 12, my = 8;
    struct Case {
        const char* what;
        suite::Primitive solid;
        const char* scale;
        double width, height;
        const char* cell;
    } cases[] = {
        {"the holed box", holed, "1", 210, 297, "1:1"},
        {"the holed box enlarged", holed, "2", 210, 297, "2:1"},
        // Too high for A2 with the margins.
        {"the large box", big, "1", 841, 594, "1:1"},
        // Too wide for A4 upright.
        {"the large box halved", big, "0.5", 420, 297, "1:2"},
    };
    // Two pixels a millimetre.
    const double dpi = 50.8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(suite::Model3D::WriteStep(model_, {c.solid}));
        std::filesystem::remove(dir_.file("block.pdf"));
        std::ofstream(dir_.file("script.txt")) << "view front scale " << c.scale << "\nview top scale " << c.scale
                                               << "\nview left scale " << c.scale << "\nmargins 12 8\ncreate\n";
        ASSERT_EQ(Run(Z5_PREDRAFT_HOST,
                      {model_, "--script", dir_.file("script.txt"), "--layouts", library, "-o", out_}),
                  0)
            << ReadFile(Errors());
        ASSERT_TRUE(PrintPdf());
        const std::string png = dir_.file("block");
        ASSERT_EQ(std::system((std::string(Z5_PDFTOPPM) + " -png -singlefile -r 50.8 '" + dir_.file("block.pdf") +
                               "' '" + png + "'")
                                  .c_str()),
                  0);
        z5test::Png picture(png + ".png");
        ASSERT_TRUE(picture.Ok());
        // The format, from the printed page's size.
        const double W = c.width, H = c.height;
        EXPECT_NEAR(picture.Width(), W * dpi / 25.4, 1.5);
        EXPECT_NEAR(picture.Height(), H * dpi / 25.4, 1.5);
        // The ink inside the room: right of the frame's left line (20 mm),
        // left of its right line, under its top line and over the title
        // block's top (60 mm up), a millimetre clear of each.
        auto px = [&](double mm) { return int(std::lround(mm * dpi / 25.4)); };
        const int left = px(21), right = px(W - 6), top = px(6), bottom = px(H - 61);
        std::vector<bool> columns(size_t(picture.Width()), false), rows(size_t(picture.Height()), false);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (picture.InkNear(x, y, 0)) columns[size_t(x)] = rows[size_t(y)] = true;
        // Two stretches across: the front and top views, then the left view;
        // two down: the front and left views, then the top view.
        const auto across = Stretches(columns), down = Stretches(rows);
        ASSERT_EQ(across.size(), 2u);
        ASSERT_EQ(down.size(), 2u);
        auto mm = [&](double pixels) { return pixels * 25.4 / dpi; };
        // Gaps between the inked edges: the margins less a main line's width.
        EXPECT_NEAR(mm(across[1].first - across[0].second), mx, 1.2);
        EXPECT_NEAR(mm(down[1].first - down[0].second), my, 1.2);
        // Centred: as far from the frame line on the left as on the right,
        // from the frame's top as from the title block's top.
        const double fromLeft = mm(across[0].first) - 20, fromRight = W - 5 - mm(across[1].second);
        const double fromTop = mm(down[0].first) - 5, fromBottom = H - 60 - mm(down[1].second);
        EXPECT_NEAR(fromLeft, fromRight, 1.0);
        EXPECT_NEAR(fromTop, fromBottom, 1.0);
        EXPECT_GE(fromLeft, mx - 1);
        EXPECT_GE(fromTop, my - 1);
        // The scale cell (30 x 14 mm in the title block's bottom right
        // corner) holds the scale, read from the page in points.
        auto pt = [](double v) { return std::to_string(int(std::lround(v * 72 / 25.4))); };
        const std::string cell = dir_.file("cell.txt");
        ASSERT_EQ(std::system((std::string(Z5_PDFTOTEXT) + " -r 72 -x " + pt(W - 35) + " -y " + pt(H - 19) +
                               " -W " + pt(30) + " -H " + pt(14) + " '" + dir_.file("block.pdf") + "' '" + cell + "'")
                                  .c_str()),
                  0);
        std::string text = ReadFile(cell);
        text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return std::isspace(uint8_t(ch)); }),
                   text.end());
        EXPECT_EQ(text, c.cell);
    }
}

namespace {

// The boxes of the glyphs pdftotext finds on the page, in millimetres from
// the page's top left corner.
std::vector<MbRect> GlyphBoxes(const std::string& pdf, const std::string& out) {
    std::vector<MbRect> boxes;
    if (std::system((std::string(Z5_PDFTOTEXT) + " -bbox '" + pdf + "' '" + out + "'").c_str()) != 0) return boxes;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);) {
        double v[4];
        const char* names[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
        bool found = line.find("<word") != std::string::npos;
        for (int i = 0; i < 4 && found; ++i) {
            const size_t at = line.find(names[i]);
            found = at != std::string::npos;
            if (found) v[i] = std::atof(line.c_str() + at + std::strlen(names[i])) * 25.4 / 72;
        }
        if (found) boxes.emplace_back(v[0], v[1], v[2], v[3]);
    }
    return boxes;
}

// The extent of the glyphs whose middles lie in the rectangle (page
// millimetres from the top left corner).
MbRect GlyphsIn(const std::vector<MbRect>& glyphs, const MbRect& r) {
    MbRect all;
    for (const MbRect& g : glyphs)
        if (r.Contains(MbCartPoint((g.xmin + g.xmax) / 2, (g.ymin + g.ymax) / 2))) all.Include(g);
    return all;
}

// What the drawing view draws of the model on the sheet: its edges, without
// its texts and cut lines.
MbRect EdgesOnSheet(const ZdrView& view) {
    MdCalcGabData data(view.GetModelMatrixFrom() * view.GetSheetPlacement().LocalToWorld(),
                       view.GetSheetPlacement().LocalToWorld());
    view.GetObjects().ForEach([&](MdViewObj& obj) {
        if (obj.GetObjType() != mdt_CutLine && !dynamic_cast<TaText*>(&obj)) obj.AddYourGabarit(data);
    });
    return data.gabarit;
}

} // namespace

// The README's example script on a holed box 80 x 50 x 30: the front view at
// 2:1 with the top view under it and the left view right of it, both at 1:1,
// centred on the front view's centre lines and labelled with their scale;
// printed, the composition is centred in the room the frame and title block
// leave, and the title block's cells hold the scale and the labels.
TEST_F(PreDraftHost, TheReadmeExampleIsPrintedInProjectionAndCentred) {
    const std::string library = dir_.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    suite::Primitive holed;
    holed.kind = suite::Primitive::HoledBox;
    holed.a = 80, holed.b = 50, holed.c = 30, holed.r = 10, holed.d = 20;
    ASSERT_TRUE(suite::Model3D::WriteStep(model_, {holed}));
    std::ofstream(dir_.file("script.txt")) << "view front scale 2\nview top\nview left\nmargins 15 10\ncreate\n";
    ASSERT_EQ(Run(Z5_PREDRAFT_HOST, {model_, "--script", dir_.file("script.txt"), "--layouts", library, "-o", out_}),
              0)
        << ReadFile(Errors());
    EXPECT_EQ(ReadFile(Errors()), "");
    auto doc = z5test::ReadDrawing(out_);
    ASSERT_TRUE(doc);
    const double W = doc->Width(), H = doc->Height();
    EXPECT_DOUBLE_EQ(W, 420);
    const auto& views = doc->Pages().at(0).views;
    ASSERT_EQ(views.size(), 4u);
    const MbRect front = EdgesOnSheet(*views[1]), top = EdgesOnSheet(*views[2]), left = EdgesOnSheet(*views[3]);
    EXPECT_NEAR(front.xmax - front.xmin, 160, 0.01);
    EXPECT_NEAR(top.xmax - top.xmin, 80, 0.01);
    EXPECT_NEAR(left.ymax - left.ymin, 30, 0.01);
    // First angle: the top view under the front view, the left view right
    // of it, each centred on the front view's centre line.
    EXPECT_LT(top.ymax, front.ymin - 10);
    EXPECT_NEAR(top.xmin + top.xmax, front.xmin + front.xmax, 1e-6);
    EXPECT_NEAR(left.xmin, front.xmax + 15, 1e-6);
    EXPECT_NEAR(left.ymin + left.ymax, front.ymin + front.ymax, 1e-6);

    ASSERT_TRUE(PrintPdf());
    if (!*Z5_PDFTOPPM || !*Z5_PDFTOTEXT) GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    auto picture = Render();
    ASSERT_TRUE(picture);
    const z5test::Png& png = *picture;
    auto px = Px;
    auto py = [&](double y) { return Px(H - y); };
    // The printed views lie where the drawing puts them: ink along each
    // view's outline.
    for (const MbRect& r : {front, top, left})
        for (double t : {0.25, 0.5, 0.75}) {
            EXPECT_TRUE(png.InkNear(px(r.xmin + t * (r.xmax - r.xmin)), py(r.ymin), 2)) << t;
            EXPECT_TRUE(png.InkNear(px(r.xmin + t * (r.xmax - r.xmin)), py(r.ymax), 2)) << t;
            EXPECT_TRUE(png.InkNear(px(r.xmin), py(r.ymin + t * (r.ymax - r.ymin)), 2)) << t;
            EXPECT_TRUE(png.InkNear(px(r.xmax), py(r.ymin + t * (r.ymax - r.ymin)), 2)) << t;
        }
    // The ink inside the room (the frame line less the title block's band,
    // a millimetre clear of its lines) is centred in it within 2 mm.
    MbRect ink;
    for (int y = py(H - 6); y <= py(61); ++y)
        for (int x = px(21); x <= px(W - 6); ++x)
            if (png.InkNear(x, y, 0)) ink.Include(x * 25.4 / kDpi, H - y * 25.4 / kDpi);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR(ink.xmin + ink.xmax, 20 + W - 5, 4);
    EXPECT_NEAR(ink.ymin + ink.ymax, 60 + H - 5, 4);
    // The labels of the views at another scale than the sheet's.
    const std::string text = dir_.file("page.txt");
    ASSERT_EQ(std::system((std::string(Z5_PDFTOTEXT) + " '" + dir_.file("block.pdf") + "' '" + text + "'").c_str()), 0);
    EXPECT_NE(ReadFile(text).find("Вид сверху (1:1)"), std::string::npos) << ReadFile(text);
    EXPECT_NE(ReadFile(text).find("Вид слева (1:1)"), std::string::npos) << ReadFile(text);
    // The title block, from the page's top left corner: the scale "2:1"
    // inside its cell (30 x 14 mm at the frame's bottom right corner), clear
    // of the cell's lines; "Лист" and "Листов" as high as each other.
    const std::vector<MbRect> glyphs = GlyphBoxes(dir_.file("block.pdf"), dir_.file("boxes.html"));
    const MbRect scaleCell(W - 35, H - 19, W - 5, H - 5);
    const MbRect scale = GlyphsIn(glyphs, scaleCell);
    ASSERT_FALSE(scale.IsEmpty());
    EXPECT_GT(scale.ymin, scaleCell.ymin + 0.5);
    EXPECT_LT(scale.ymax, scaleCell.ymax - 0.5);
    const MbRect sheetLabel = GlyphsIn(glyphs, MbRect(W - 73, H - 45, W - 35, H - 32)),
                 sheetsLabel = GlyphsIn(glyphs, MbRect(W - 73, H - 32, W - 35, H - 19));
    ASSERT_FALSE(sheetLabel.IsEmpty());
    ASSERT_FALSE(sheetsLabel.IsEmpty());
    EXPECT_NEAR(sheetLabel.ymax - sheetLabel.ymin, sheetsLabel.ymax - sheetsLabel.ymin, 0.1);
}

// A section whose cut line misses the model shows nothing but its title;
// the sheet is built all the same, its views apart.
TEST_F(PreDraftHost, ASectionThatMissesTheModelStillGivesASheet) {
    auto doc = Drawing("view front\nview top\nadd front section\ncutline 100 100 200 100\ncreate\n");
    ASSERT_TRUE(doc);
    EXPECT_EQ(ReadFile(Errors()), "");
    const auto& views = doc->Pages().at(0).views;
    ASSERT_EQ(views.size(), 4u);
    std::vector<MbRect> placed;
    for (size_t v = 1; v < views.size(); ++v) {
        MdCalcGabData data(views[v]->GetModelMatrixFrom() * views[v]->GetSheetPlacement().LocalToWorld(),
                           views[v]->GetSheetPlacement().LocalToWorld());
        views[v]->GetObjects().ForEach([&](MdViewObj& obj) { obj.AddYourGabarit(data); });
        ASSERT_FALSE(data.gabarit.IsEmpty()) << v;
        placed.push_back(data.gabarit);
    }
    // The section, after the view it cuts: its title alone.
    EXPECT_EQ(views[2]->name, views[1]->name + " \xC0");
    EXPECT_TRUE(EdgesOnSheet(*views[2]).IsEmpty());
    EXPECT_FALSE(EdgesOnSheet(*views[3]).IsEmpty());
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const MbRect &a = placed[i], &b = placed[j];
            EXPECT_TRUE(a.xmin >= b.xmax || b.xmin >= a.xmax || a.ymin >= b.ymax || b.ymin >= a.ymax) << i << " " << j;
        }
}

// The help of the two programs: the solids' syntax with a working example
// for each, and the script's commands.
// Names in any script go from the command line to the files as they are:
// stepmake writes the model, the host reads it and saves the sheet under the
// name asked for, which the viewer prints beside it; the title block names the
// model in the drawing's code page, and a name it cannot hold is said.
TEST_F(PreDraftHost, ModelsAndSheetsNamedInAnyScript) {
    const std::string library = dir_.file("zorven.lyt");
    ASSERT_TRUE(layouts::WriteLayoutLibrary(library));
    std::ofstream(dir_.file("script.txt")) << "view front\ncreate\n";
    struct Case {
        const char* folder;
        const char* model; // its name without ".step"
        bool keptInTitle;
    } cases[] = {
        {"Папка «№1»", "Фланец №5", true},
        {"Ünïcode é", "Ελληνικά", false},
        {"日本", "図面 部品", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string folder = dir_.file(c.folder);
        std::filesystem::create_directories(folder);
        const std::string model = folder + "/" + c.model + ".step", sheet = folder + "/" + c.model + ".zdr";
        Child stepmake(Z5_STEPMAKE, {model, "box:40,20,30"}, Errors());
        ASSERT_EQ(stepmake.Wait(), 0) << ReadFile(Errors());
        ASSERT_EQ(Run(Z5_PREDRAFT_HOST, {model, "--script", dir_.file("script.txt"), "--layouts", library}), 0)
            << ReadFile(Errors());
        EXPECT_EQ(ReadFile(Errors()).find("title block cannot keep the model's name " + std::string(c.model)) ==
                      std::string::npos,
                  c.keptInTitle)
            << ReadFile(Errors());
        ASSERT_TRUE(z5test::ReadDrawing(sheet));
        EXPECT_EQ(Run(Z5_VIEWER, {"-p", sheet}), 0) << ReadFile(Errors());
        EXPECT_GT(std::filesystem::file_size(folder + "/" + c.model + ".pdf"), 0u);
    }
}

TEST_F(PreDraftHost, HelpGivesTheSolidsAndTheScriptCommands) {
    const std::string out = dir_.file("help.txt");
    Child stepmake(Z5_STEPMAKE, {"--help"}, Errors(), {}, out);
    ASSERT_EQ(stepmake.Wait(), 0);
    const std::string solids = ReadFile(out);
    for (const char* syntax : {"box:A,B,C", "cylinder:R,H", "holed:A,B,C,R,D", "fillet:A,B,C,R", "@X,Y,Z"})
        EXPECT_NE(solids.find(syntax), std::string::npos) << syntax;
    // Every example runs and writes a model that reads back with solids.
    std::istringstream lines(solids);
    int examples = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string program, file;
        if (!(words >> program >> file) || program != "stepmake" || file.find(".step") == std::string::npos)
            continue;
        std::vector<std::string> arguments{dir_.file(file)};
        for (std::string w; words >> w;) arguments.push_back(w);
        SCOPED_TRACE(line);
        Child example(Z5_STEPMAKE, arguments, Errors());
        EXPECT_EQ(example.Wait(), 0) << ReadFile(Errors());
        auto model = suite::Model3D::ReadStep(dir_.file(file));
        ASSERT_TRUE(model);
        EXPECT_EQ(size_t(model->SolidCount()), line.find("grid:") != std::string::npos ? 9u : arguments.size() - 1);
        ++examples;
    }
    EXPECT_GE(examples, 6);
    // Wrong arguments still give the usage line, on the standard error.
    Child wrong(Z5_STEPMAKE, {dir_.file("x.step"), "sphere:3"}, Errors());
    EXPECT_EQ(wrong.Wait(), 2);
    EXPECT_NE(ReadFile(Errors()).find("cannot read the solid sphere:3"), std::string::npos);

    Child host(Z5_PREDRAFT_HOST, {"--help"}, Errors(), {}, out);
    ASSERT_EQ(host.Wait(), 0);
    const std::string commands = ReadFile(out);
    for (const char* command : {"view P [scale S] [hidden removed|kept|shown] [transition] [exploded]", "margins X Y",
                                "add P [section] [hatch STEP ANGLE]", "cutline X Y X Y ... [name N]", "create",
                                "cancel", "--script FILE", "--layouts LIB", "-o OUT"})
        EXPECT_NE(commands.find(command), std::string::npos) << command;
}

// Without --layouts the sheet takes the standard layout library from the
// system folder that the viewer's settings name: the programs' folder, where
// the build puts the library, when no ini file names another; a folder the
// ini file names is used instead, relative to the ini file's own folder.
TEST_F(PreDraftHost, TheStandardLayoutLibraryIsFoundWhereTheViewerFindsItsLibraries) {
    std::ofstream(dir_.file("script.txt")) << "view front\ncreate\n";
    const std::string config = plat::UserConfigDir();
    struct Case {
        const char* sys; // the ini file's system folder; null: no ini file
        bool framed;
    } cases[] = {{nullptr, true}, {"forms", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sys ? c.sys : "no ini file");
        std::filesystem::remove_all(config);
        if (c.sys) {
            std::filesystem::create_directories(config + "/" + c.sys);
            std::ofstream(config + "/z5view.ini") << "[Directories]\nSYS=" << c.sys << "\n";
        }
        ASSERT_EQ(Run(Z5_PREDRAFT_HOST, {model_, "--script", dir_.file("script.txt"), "-o", out_}), 0)
            << ReadFile(Errors());
        auto doc = z5test::ReadDrawing(out_);
        ASSERT_TRUE(doc);
        const size_t formObjects = doc->Pages().at(0).views.at(0)->GetObjects().Count();
        if (c.framed) {
            EXPECT_EQ(ReadFile(Errors()), "");
            EXPECT_GT(formObjects, 8u); // outline, frame line and title block
        } else {
            EXPECT_NE(ReadFile(Errors()).find("library " + config + "/" + c.sys + "/zorven.lyt holds no drawing form"),
                      std::string::npos)
                << ReadFile(Errors());
            EXPECT_EQ(formObjects, 0u);
        }
    }
}

} // namespace

}  // namespace host_test
