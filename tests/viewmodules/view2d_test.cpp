// The 2D module's view object: painting into a memory context, printing to a
// PDF, and what fit, zoom, scroll and rotate do to the picture.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../support/temp_dir.h"
#include "drawing_fixture.h"
#include "system/screen_options.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "drawing/annotations/base_text.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/symbols/hatch.h"
#include "drawing/shapes/line_seg_obj.h"
#include "gui/syvars.h"
#include "platform/ui/buttons.h"
#include "platform/ui/file_dialog.h"
#include "viewer/toolkit/print_request.h"
#include "viewmodules/view2d/print_dialog.h"
#include "viewmodules/view2d/view2d.h"

namespace view2d_test {
namespace {

namespace {

using z5test::Png;

// A view of 400 x 200 pixels on the test drawing: fitted, 1.9 pixels a
// millimetre, the sheet's centre (100, 50) at (200, 100).
class View2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = z5test::TestDrawing();
        view_ = new View2D;
        view_->SetWindowRect(plat::TRect(0, 0, kWidth, kHeight));
        view_->SetDocument(doc_.get(), -1, false);
    }
    void TearDown() override { view_->Destroy(); }

    // Paints the view into a fresh memory context and reads the PNG it gives.
    std::unique_ptr<Png> Picture() {
        plat::HDC dc = plat::CreateRecordingDC(kWidth, kHeight);
        {
            GDC gdc(dc, GDC::NoAutoDelete);
            view_->Paint(gdc, plat::TRect(0, 0, kWidth, kHeight));
        }
        std::string path = dir_.file("paint.png");
        EXPECT_TRUE(plat::WriteDCToPng(dc, path));
        plat::DeleteDC(dc);
        auto png = std::make_unique<Png>(path);
        EXPECT_TRUE(png->Ok());
        return png;
    }

    // Where a sheet point shows now.
    plat::POINT At(double x, double y) {
        MbCartPoint p = view_->PaperToDevice(MbCartPoint(x, y));
        return {int(std::lround(p.x)), int(std::lround(p.y))};
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    z5test::TempDir dir_;
    std::unique_ptr<ZdrDocument> doc_;
    View2D* view_ = nullptr;
};

TEST_F(View2DTest, PaintShowsSegmentArcAndCircleWhereTheyBelong) {
    EXPECT_NEAR(view_->PixelsPerMm(), 1.9, 1e-9);
    auto png = Picture();
    // The segment, the circle's top and bottom, the arc's top.
    EXPECT_TRUE(png->DarkNear(200, 100));
    EXPECT_TRUE(png->DarkNear(48, 100));
    EXPECT_TRUE(png->DarkNear(124, 62));
    EXPECT_TRUE(png->DarkNear(124, 138));
    EXPECT_TRUE(png->DarkNear(276, 62));
    // The arc's lower half is not drawn; empty sheet and the ground.
    EXPECT_FALSE(png->DarkNear(276, 138));
    EXPECT_FALSE(png->DarkNear(200, 150));
    EXPECT_EQ(png->At(200, 150), 0xFFFFFFu);
    EXPECT_EQ(png->At(3, 3), z5test::AsRgb(GetWorkWindowColor())); // the work-window colour
}

// Pen moves the painting of the view hands to the context when it is
// clipped to the rectangle: objects wholly outside it are not painted at all.
TEST_F(View2DTest, ObjectsOutsideTheClipBoxAreSkippedBeforePainting) {
    auto lines = [&](const plat::RECT& clip) {
        plat::HDC dc = plat::CreateRecordingDC(kWidth, kHeight);
        plat::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        {
            GDC gdc(dc, GDC::NoAutoDelete);
            view_->Paint(gdc, plat::TRect(0, 0, kWidth, kHeight));
        }
        int n = 0;
        for (const std::string& call : plat::TakeRecording(dc))
            n += call.rfind("Polyline(", 0) == 0 || call.rfind("LineTo(", 0) == 0;
        plat::DeleteDC(dc);
        return n;
    };
    const int all = lines({0, 0, kWidth, kHeight});
    // Left of the circle (its left edge is at x = 48): the sheet's edge only.
    EXPECT_EQ(lines({0, 0, 30, kHeight}), 1);
    EXPECT_GT(all, 3);
    // Around the circle: the circle, not the arc on the right.
    const int circle = lines({40, 50, 130, 150});
    EXPECT_GT(circle, 1);
    EXPECT_LT(circle, all);
}

TEST_F(View2DTest, ObjectsOnHiddenLayersAreNotPainted) {
    doc_->Pages()[0].views[0]->Layers().GetLayer(0)->State().InitFlags(MoViewAndLayerState::kHidden);
    auto png = Picture();
    EXPECT_FALSE(png->DarkNear(200, 100));
    EXPECT_FALSE(png->DarkNear(124, 62));
}

TEST_F(View2DTest, ZoomKeepsThePointUnderItsCentre) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    plat::TPoint centre(124, 62); // the circle's top
    ASSERT_TRUE(view_->CursorToModel(centre, x0, y0));
    double factor = 2;
    view_->ZoomBy(&factor, &centre, 0);
    ASSERT_TRUE(view_->CursorToModel(centre, x1, y1));
    EXPECT_NEAR(x1, x0, 1e-9);
    EXPECT_NEAR(y1, y0, 1e-9);
    EXPECT_NEAR(double(view_->GetScale()), 2 * 1.9 / View2D::kScreenPixelsPerMm, 1e-9);
    auto png = Picture();
    EXPECT_TRUE(png->DarkNear(124, 62));
    // The circle is twice as large: its centre lies 76 pixels below its top,
    // its left point 76 pixels left of that; the segment runs through it.
    EXPECT_TRUE(png->DarkNear(48, 138));
    EXPECT_TRUE(png->DarkNear(300, 138));
    EXPECT_FALSE(png->DarkNear(86, 100));

    // Fit brings the first picture back.
    view_->Fit();
    EXPECT_TRUE(Picture()->DarkNear(86, 100));
}

TEST_F(View2DTest, ScrollMovesThePicture) {
    ASSERT_TRUE(view_->Scrolled(30, -10));
    plat::POINT p = At(60, 70);
    EXPECT_EQ(p.x, 124 + 30);
    EXPECT_EQ(p.y, 62 - 10);
    auto png = Picture();
    EXPECT_TRUE(png->DarkNear(154, 52));
    EXPECT_FALSE(view_->Scrolled(0, 0));
}

TEST_F(View2DTest, RotateTurnsThePictureAboutTheCentre) {
    EXPECT_EQ(view_->Rotate(1), 1);
    // Clockwise: what lay right of the centre lies below it.
    plat::POINT p = At(130, 50);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 157);
    auto png = Picture();
    EXPECT_TRUE(png->DarkNear(200, 157));
    EXPECT_FALSE(png->DarkNear(257, 100));
    EXPECT_EQ(view_->Rotate(-1), 1);
    EXPECT_EQ(At(130, 50).x, 257);
    EXPECT_EQ(view_->Rotate(2), 0);
}

TEST_F(View2DTest, ViewStateRoundTripsAndOddValuesAreRefused) {
    view_->SetViewState(10, 20, 3, 1, 0);
    double a, b, c, d, e;
    view_->GetViewState(&a, &b, &c, &d, &e);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(e, 0);
    view_->SetViewState(NAN, 0, 1, 0, 0);
    view_->SetViewState(0, 0, -1, 0, 0);
    double zero = 0, inf = INFINITY;
    view_->ZoomBy(&zero, nullptr, 0);
    view_->ZoomBy(&inf, nullptr, 0);
    view_->GetViewState(&a, &b, &c, &d, &e);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(c, 3);
}

// Prints and renders the PDF at 5 pixels a millimetre.
class PrintTest : public View2DTest {
protected:
    std::unique_ptr<Png> Render(const std::string& pdf) {
        std::string base = dir_.file("page");
        std::string command =
            std::string(Z5_PDFTOPPM) + " -png -singlefile -r 127 '" + pdf + "' '" + base + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::make_unique<Png>(base + ".png");
    }
    void SetUp() override {
        if (!*Z5_PDFTOPPM) GTEST_SKIP() << "pdftoppm is not installed";
        View2DTest::SetUp();
        ASSERT_TRUE(doc_->WriteFile(dir_.file("a.zdr").c_str()));
        doc_->ChangeFileName(dir_.file("a.zdr"));
    }
    // The printer settings a test writes never outlive it, even in a run
    // outside CTest's own configuration folder.
    void TearDown() override {
        plat::RegKey::Delete(plat::RegRoot::CurrentUser, kPrinterKey);
        View2DTest::TearDown();
    }
};

TEST_F(PrintTest, PrintsThePageBesideTheDocument) {
    ASSERT_EQ(view_->Print(), 1);
    auto png = Render(dir_.file("a.pdf"));
    ASSERT_TRUE(png->Ok());
    EXPECT_NEAR(png->Width(), 1000, 1);
    EXPECT_NEAR(png->Height(), 500, 1);
    // Sheet (x, y) is at (5x, 500 - 5y).
    EXPECT_TRUE(png->DarkNear(500, 250));
    EXPECT_TRUE(png->DarkNear(300, 150));
    EXPECT_TRUE(png->DarkNear(300, 350));
    EXPECT_TRUE(png->DarkNear(700, 150));
    EXPECT_FALSE(png->DarkNear(700, 350));
    EXPECT_FALSE(png->DarkNear(500, 400));
}

// A print without the dialog names its PDF in the request; a document of
// another kind by the same name beside it makes each PDF take its whole
// name; the PDF's title is the file name without its folders.
TEST_F(PrintTest, NamesThePdfItWroteAndKeepsThePdfsOfOtherKindsApart) {
    ItPrintRequest request;
    request.ask = false;
    {
        ItPrintScope scope(request);
        ASSERT_EQ(view_->Print(), 1);
    }
    EXPECT_EQ(request.file, dir_.file("a.pdf"));
    EXPECT_EQ(request.done, "");
    const std::string info = dir_.file("info.txt");
    ASSERT_EQ(std::system(("pdfinfo '" + dir_.file("a.pdf") + "' > '" + info + "'").c_str()), 0);
    std::ifstream in(info);
    std::string line, title;
    while (std::getline(in, line))
        if (line.rfind("Title:", 0) == 0) title = line.substr(line.find_first_not_of(' ', 6));
    EXPECT_EQ(title, "a.zdr");

    std::ofstream(dir_.file("a.zdw")) << "a text document";
    EXPECT_EQ(View2D::PdfNameFor(*doc_), dir_.file("a.zdr.pdf"));
    ASSERT_EQ(view_->Print(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("a.zdr.pdf")));
    // A folder of that name is no document.
    std::filesystem::remove(dir_.file("a.zdw"));
    std::filesystem::create_directory(dir_.file("a.zsp"));
    EXPECT_EQ(View2D::PdfNameFor(*doc_), dir_.file("a.pdf"));
}

TEST_F(PrintTest, TextsArePaintedAndPrinted) {
    ZdrView& view = *doc_->Pages()[0].views[0];
    auto* text = new TaText(MbPlacement(MbCartPoint(100, 75), MbVector(1, 0), MbVector(0, 1)), false, 1,
                            "\xC0\xC0\xC0");
    view.GetObjects().Add(*text, view);
    MbRect box;
    text->AddYourGabaritTo(box);
    ASSERT_FALSE(box.IsEmpty());
    const MbCartPoint c = box.GetCentre();
    // On the screen, 1.9 pixels a millimetre.
    const plat::POINT at = At(c.x, c.y);
    EXPECT_TRUE(Picture()->DarkNear(at.x, at.y, int(box.GetHeight() * 1.9 / 2)));
    // On paper, 5 pixels a millimetre.
    ASSERT_EQ(view_->Print(), 1);
    auto png = Render(dir_.file("a.pdf"));
    EXPECT_TRUE(png->DarkNear(int(c.x * 5), int(500 - c.y * 5), int(box.GetHeight() * 5 / 2)));
    EXPECT_FALSE(png->DarkNear(int(c.x * 5), int(500 - (c.y + 10) * 5), 5));
}

TEST_F(PrintTest, PrinterSettingsNameAFileOrACommand) {
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kPrinterKey, key), plat::RegOk);
    ASSERT_EQ(key.SetString("File", dir_.file("other.pdf")), plat::RegOk);
    ASSERT_EQ(view_->Print(), 1);
    struct stat st;
    EXPECT_EQ(stat(dir_.file("a.pdf").c_str(), &st), -1);
    EXPECT_TRUE(Render(dir_.file("other.pdf"))->DarkNear(500, 250));

    ASSERT_EQ(key.SetString("Command", "cat > '" + dir_.file("piped.pdf") + "'"), plat::RegOk);
    ASSERT_EQ(view_->Print(), 1);
    EXPECT_TRUE(Render(dir_.file("piped.pdf"))->DarkNear(500, 250));

    ASSERT_EQ(key.SetString("Command", "exit 3"), plat::RegOk);
    EXPECT_EQ(view_->Print(), 0);
}

TEST_F(PrintTest, EachPageOfTheDocumentIsAPageOfThePdf) {
    // Page 2 a diagonal through the centre, page 3 a circle right of it.
    ZdrView& second = doc_->AddPage("Sheet 2");
    second.GetObjects().Add(*NewSampleSegment(MbCartPoint(0, 0), MbCartPoint(200, 100)), second);
    ZdrView& third = doc_->AddPage("Sheet 3");
    third.GetObjects().Add(*NewSampleCircle(MbCartPoint(100, 50), 20), third);
    ASSERT_EQ(view_->Print(), 1);
    std::string base = dir_.file("page");
    ASSERT_EQ(
        std::system(
            (std::string(Z5_PDFTOPPM) + " -png -r 127 '" + dir_.file("a.pdf") + "' '" + base + "'").c_str()),
        0);
    const std::pair<int, int> marks[] = {{300, 250}, {500, 250}, {600, 250}};
    for (int page = 1; page <= 3; ++page) {
        Png png(base + "-" + std::to_string(page) + ".png");
        ASSERT_TRUE(png.Ok()) << page;
        EXPECT_TRUE(png.DarkNear(marks[page - 1].first, marks[page - 1].second)) << page;
    }
    // The first page has no diagonal, the second no circle.
    EXPECT_FALSE(Png(base + "-1.png").DarkNear(100, 450));
    EXPECT_TRUE(Png(base + "-2.png").DarkNear(100, 450));
    EXPECT_FALSE(Png(base + "-2.png").DarkNear(600, 250));
    struct stat st;
    EXPECT_EQ(stat((base + "-4.png").c_str(), &st), -1);
}

TEST_F(PrintTest, AFileThatCannotBeWrittenFailsAndLeavesThePdfAsItWas) {
    std::ofstream(dir_.file("a.pdf")) << "earlier";
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kPrinterKey, key), plat::RegOk);
    // Inside a file, as if in a folder.
    ASSERT_EQ(key.SetString("File", dir_.file("a.zdr") + "/a.pdf"), plat::RegOk);
    std::vector<std::string> boxes;
    auto previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(plat::CodePageToUtf8(r.text));
        return plat::IDOK;
    });
    EXPECT_EQ(view_->Print(), 0);
    plat::SetMessageBoxHook(previous);
    // The box says why: the folder named is no folder.
    EXPECT_EQ(boxes, std::vector<std::string>{"Не удалось записать файл печати\r\n" + dir_.file("a.zdr") +
                                              "/a.pdf\r\nпапки нет"});
    key.DeleteValue("File");
    // The document's own folder gone: its PDF cannot be made either.
    doc_->ChangeFileName(dir_.file("gone/a.zdr"));
    EXPECT_EQ(view_->Print(), 0);
    std::ifstream in(dir_.file("a.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              2); // a.zdr and a.pdf
}

TEST(View2D, WithoutDocumentNothingIsPrintedOrTurned) {
    View2D* view = new View2D;
    EXPECT_FALSE(view->HasDocument());
    EXPECT_EQ(view->Print(), 0);
    EXPECT_EQ(view->Rotate(1), 0);
    view->Destroy();
}

} // namespace

TEST_F(PrintTest, LinearDimensionsArePaintedAndPrinted) {
    ZdrView& view = *doc_->Pages()[0].views[0];
    auto* dim = new MdLinDim(view, "");
    view.GetObjects().Add(*dim, view);
    dim->BaseInit(MbCartPoint(120, 15), MbCartPoint(180, 15));
    MbCartPoint where(150, 30);
    dim->InitDimLineAndText(where);
    EXPECT_NEAR(dim->nominal, 60, 1e-9);
    MbRect box;
    dim->AddYourGabaritTo(box);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_NEAR(box.ymin, 15, 1e-6);
    // The dimension line between the arrows, an extension line, the text.
    const plat::POINT line = At(135, 30);
    EXPECT_TRUE(Picture()->DarkNear(line.x, line.y, 1));
    ASSERT_EQ(view_->Print(), 1);
    auto png = Render(dir_.file("a.pdf"));
    EXPECT_TRUE(png->DarkNear(135 * 5, 500 - 30 * 5, 2));
    EXPECT_TRUE(png->DarkNear(120 * 5, 500 - 22 * 5, 2));
    EXPECT_TRUE(png->DarkNear(150 * 5, 500 - 33 * 5, 8)) << "the text above the line";
    EXPECT_FALSE(png->DarkNear(150 * 5, 500 - 22 * 5, 8));
}

// A picture embedded in the drawing comes back through the module's reader
// and shows on screen and on the printed page, under the lines.
TEST(View2DPicture, EmbeddedPictureShowsOnScreenAndInPdf) {
    z5test::TempDir dir;
    {
        auto doc = z5test::TestDrawing();
        MdViewObj* picture = NewSamplePicture(MbCartPoint(100, 20), 60);
        ASSERT_NE(picture, nullptr);
        doc->Pages()[0].views[0]->GetObjects().Add(*picture, *doc->Pages()[0].views[0]);
        ASSERT_TRUE(doc->WriteFile(dir.file("p.zdr").c_str()));
    }
    auto doc = z5test::ReadDrawing(dir.file("p.zdr"));
    ASSERT_TRUE(doc);
    View2D* view = new View2D;
    view->SetWindowRect(plat::TRect(0, 0, 400, 200));
    view->SetDocument(doc.get(), -1, false);
    plat::HDC dc = plat::CreateRecordingDC(400, 200);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        view->Paint(gdc, plat::TRect(0, 0, 400, 200));
    }
    ASSERT_TRUE(plat::WriteDCToPng(dc, dir.file("screen.png")));
    plat::DeleteDC(dc);
    z5test::Png screen(dir.file("screen.png"));
    ASSERT_TRUE(screen.Ok());
    // Sheet (x, y) shows at (10 + 1.9 x, 195 - 1.9 y); the picture covers
    // (100, 20)-(160, 60) with a gradient from red to blue and green, the
    // segment at y = 50 drawn over it.
    auto coloured = [](std::uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return std::max({r, g, b}) - std::min({r, g, b}) > 40;
    };
    EXPECT_TRUE(coloured(screen.At(int(10 + 1.9 * 130), int(195 - 1.9 * 30))))
        << std::hex << screen.At(int(10 + 1.9 * 130), int(195 - 1.9 * 30));
    EXPECT_TRUE(screen.DarkNear(int(10 + 1.9 * 130), int(195 - 1.9 * 50)));
    EXPECT_EQ(screen.At(int(10 + 1.9 * 170), int(195 - 1.9 * 30)), 0xFFFFFFu);
    if (*Z5_PDFTOPPM) {
        ASSERT_TRUE(View2D::PrintToPdf(*ViewPages::For(doc.get()), dir.file("p.pdf")));
        const std::string base = dir.file("page");
        const std::string command =
            std::string(Z5_PDFTOPPM) + " -png -singlefile -r 127 '" + dir.file("p.pdf") + "' '" + base + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        z5test::Png page(base + ".png");
        ASSERT_TRUE(page.Ok());
        // Sheet (x, y) is at (5x, 500 - 5y).
        EXPECT_TRUE(coloured(page.At(5 * 130, 500 - 5 * 30))) << std::hex << page.At(5 * 130, 500 - 5 * 30);
        EXPECT_EQ(page.At(5 * 170, 500 - 5 * 30), 0xFFFFFFu);
    }
    view->Destroy();
}

namespace {

// The print the user chooses: the module's dialog, driven by messages from
// its script, with stand-ins of lpstat and lp first on PATH.
class PrintDialogTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::filesystem::create_directory(dir_.file("bin"));
        setenv("PATH", (dir_.file("bin") + ":" + path_).c_str(), 1);
        previousBoxHook_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            boxes_.push_back(plat::CodePageToUtf8(r.text));
            looks_.push_back({plat::CodePageToUtf8(r.caption), r.type & 0xF0});
            if (onBox_) onBox_();
            if ((r.type & 0xF) != plat::MB_YESNO) return plat::IDOK;
            // The question of replacing a file starts on "Нет".
            EXPECT_EQ(r.type & 0xF00, unsigned(plat::MB_DEFBUTTON2));
            return replace_ ? plat::IDYES : plat::IDNO;
        });
    }
    void TearDown() override {
        if (!IsSkipped()) {
            View2DPrintDialog::script = nullptr;
            plat::SetMessageBoxHook(previousBoxHook_);
            setenv("PATH", path_.c_str(), 1);
        }
        PrintTest::TearDown();
    }
    // A stand-in program of the shell text.
    void Fake(const std::string& name, const std::string& body) {
        const std::string program = dir_.file("bin/" + name);
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The printers lpstat lists, and an lp that keeps what it prints and its
    // arguments (and fails with status when that is not 0).
    void Printers(int status = 0) {
        Fake("lpstat", "[ \"$1\" = -e ] && printf 'office\\nplotter\\n'");
        Fake("lp", "echo \"$@\" > '" + dir_.file("lp.args") + "'; cp \"$3\" '" + dir_.file("printed.pdf") +
                       "'; [ " + std::to_string(status) + " = 0 ] || { echo 'lp: the printer is on fire' >&2; exit " +
                       std::to_string(status) + "; }");
    }
    // Prints as the user does; the script acts in the dialog, then OK.
    int Print(std::function<void(View2DPrintDialog&)> script, int button = plat::IDOK) {
        View2DPrintDialog::script = [script, button](View2DPrintDialog& d) {
            if (script) script(d);
            plat::PostMessage(d.HWindow, plat::WM_COMMAND, plat::WPARAM(button), 0);
        };
        ItPrintScope scope(request_);
        return view_->Print();
    }
    static std::string Text(View2DPrintDialog& d, int id) { return plat::WindowText(plat::GetDlgItem(d.HWindow, id)); }
    static bool Enabled(View2DPrintDialog& d, int id) { return plat::IsWindowEnabled(plat::GetDlgItem(d.HWindow, id)); }
    static void Click(View2DPrintDialog& d, int id, int other) {
        plat::CheckDlgButton(d.HWindow, id, plat::BST_CHECKED);
        plat::CheckDlgButton(d.HWindow, other, plat::BST_UNCHECKED);
        plat::SendMessage(d.HWindow, plat::WM_COMMAND, plat::WPARAM(id), 0);
    }
    // The PDF's pages: their count and the first one's size in points.
    std::string PdfPages(const std::string& pdf) {
        const std::string out = dir_.file("info.txt");
        std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str());
        std::ifstream in(out);
        std::string line, pages, size;
        while (std::getline(in, line)) {
            if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_first_not_of(' ', 6));
            if (line.rfind("Page size:", 0) == 0) size = line.substr(line.find_first_not_of(' ', 10));
        }
        return pages + " " + size.substr(0, size.find(" pts"));
    }

    ItPrintRequest request_;
    std::vector<std::string> boxes_;
    std::vector<std::pair<std::string, unsigned>> looks_; // each box's title and icon
    std::function<void()> onBox_; // acts while a box shows
    bool replace_ = true; // the answer to "replace the file?"

private:
    std::string path_;
    plat::MessageBoxHook previousBoxHook_;
};

TEST_F(PrintDialogTest, ProposesThePdfBesideTheDocumentAndPrintsThere) {
    bool seen = false;
    ASSERT_EQ(Print([&](View2DPrintDialog& d) {
                  seen = true;
                  EXPECT_EQ(Text(d, IDC_PRINT_FILE), dir_.file("a.pdf"));
                  EXPECT_EQ(plat::IsDlgButtonChecked(d.HWindow, IDC_PRINT_TO_FILE), unsigned(plat::BST_CHECKED));
                  // No printer listed: only a file; one page: no range.
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_TO_PRINTER));
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_PRINTERS));
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_RANGE));
                  EXPECT_TRUE(Enabled(d, IDC_PRINT_FILE));
              }),
              1);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Render(dir_.file("a.pdf"))->DarkNear(500, 250));
    EXPECT_EQ(plat::CodePageToUtf8(request_.done), "Напечатано в файл " + dir_.file("a.pdf"));
    EXPECT_TRUE(boxes_.empty());

    // Cancel prints nothing.
    request_.done.clear();
    EXPECT_EQ(Print([&](View2DPrintDialog& d) { plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, dir_.file("b.pdf").c_str()); },
                    plat::IDCANCEL),
              0);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("b.pdf")));
    EXPECT_EQ(request_.done, "");
}

// A PDF that is there already is replaced only when the user agrees; a
// refusal leaves the dialog open and the file as it was. The print field
// asks as the Save dialog does: the same words and the question's icon.
TEST_F(PrintDialogTest, AFileThatIsThereIsReplacedOnlyWhenTheUserAgrees) {
    std::ofstream(dir_.file("a.pdf")) << "earlier";
    const std::string question = dir_.file("a.pdf") + " уже существует.\nЗаменить его?";
    replace_ = false;
    int asked = 0;
    EXPECT_EQ(Print([&](View2DPrintDialog& d) {
                  plat::SendMessage(d.HWindow, plat::WM_COMMAND, plat::IDOK, 0);
                  asked = int(boxes_.size());
              },
                    plat::IDCANCEL),
              0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(boxes_, std::vector<std::string>{question});
    ASSERT_EQ(looks_.size(), 1u);
    const unsigned fieldIcon = looks_[0].second;
    EXPECT_EQ(fieldIcon, unsigned(plat::MB_ICONQUESTION));
    std::ifstream kept(dir_.file("a.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");

    boxes_.clear();
    replace_ = true;
    EXPECT_EQ(Print(nullptr), 1);
    EXPECT_EQ(boxes_, std::vector<std::string>{question});
    EXPECT_TRUE(Render(dir_.file("a.pdf"))->DarkNear(500, 250));

    // A file the Save dialog chose was asked about there: not again.
    boxes_.clear();
    looks_.clear();
    auto previous = plat::SetFileDialogHook([&](plat::HWND dialog, plat::OPENFILENAME&) {
        plat::SetDlgItemText(dialog, plat::kFileNameEdit, dir_.file("a.pdf").c_str());
        return plat::IDOK;
    });
    EXPECT_EQ(Print([](View2DPrintDialog& d) { plat::SendMessage(d.HWindow, plat::WM_COMMAND, IDC_PRINT_BROWSE, 0); }), 1);
    plat::SetFileDialogHook(previous);
    EXPECT_EQ(boxes_, std::vector<std::string>{question});
    ASSERT_EQ(looks_.size(), 1u);
    EXPECT_EQ(looks_[0], std::make_pair(std::string("Сохранить как"), fieldIcon));
}

// Blanks at the ends of a typed name are dropped where no file has the name
// with them: the print goes to the file of the name left, asked about when
// it is there, and the status names that file. Blanks alone are no name.
TEST_F(PrintDialogTest, ATypedNameLosesTheBlanksNoFileHas) {
    std::ofstream(dir_.file("x.pdf")) << "earlier";
    std::ofstream(dir_.file("z.pdf ")) << "earlier";
    const auto asked = [](const std::string& file) { return file + " уже существует.\nЗаменить его?"; };
    const struct {
        std::string typed, printed;
        std::vector<std::string> boxes;
    } cases[] = {
        {dir_.file("x.pdf "), dir_.file("x.pdf"), {asked(dir_.file("x.pdf"))}},
        {"  " + dir_.file("y.pdf") + " ", dir_.file("y.pdf"), {}},
        {dir_.file("z.pdf "), dir_.file("z.pdf "), {asked(dir_.file("z.pdf "))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        boxes_.clear();
        request_.done.clear();
        EXPECT_EQ(Print([&](View2DPrintDialog& d) {
                      plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, c.typed.c_str());
                  }),
                  1);
        EXPECT_EQ(plat::CodePageToUtf8(request_.done), "Напечатано в файл " + c.printed);
        EXPECT_TRUE(Render(c.printed)->DarkNear(500, 250));
        EXPECT_EQ(boxes_, c.boxes);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x.pdf ")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("y.pdf ")));

    boxes_.clear();
    EXPECT_EQ(Print(
                  [&](View2DPrintDialog& d) {
                      plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, "   ");
                      plat::SendMessage(d.HWindow, plat::WM_COMMAND, plat::IDOK, 0);
                  },
                  plat::IDCANCEL),
              0);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Укажите имя файла PDF."});
}

TEST_F(PrintDialogTest, TheSaveDialogChoosesTheFile) {
    auto previous = plat::SetFileDialogHook([&](plat::HWND dialog, plat::OPENFILENAME& ofn) {
        EXPECT_EQ(std::string(ofn.file), dir_.file("a.pdf"));
        EXPECT_EQ(ofn.defExt, "pdf");
        plat::SetDlgItemText(dialog, plat::kFileNameEdit, dir_.file("chosen.pdf").c_str());
        return plat::IDOK;
    });
    EXPECT_EQ(Print([](View2DPrintDialog& d) { plat::SendMessage(d.HWindow, plat::WM_COMMAND, IDC_PRINT_BROWSE, 0); }), 1);
    plat::SetFileDialogHook(previous);
    EXPECT_TRUE(Render(dir_.file("chosen.pdf"))->DarkNear(500, 250));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("a.pdf")));
}

// A name refused for the same reason looks the same in the print field's
// box and in the Save dialog's («Обзор...»): the exclamation icon; the Save
// dialog's boxes carry its title.
TEST_F(PrintDialogTest, TheFieldAndTheSaveDialogRefuseAlike) {
    const std::string gone = dir_.file("gone/a.pdf");
    auto previous = plat::SetFileDialogHook([&](plat::HWND dialog, plat::OPENFILENAME&) {
        plat::SetDlgItemText(dialog, plat::kFileNameEdit, gone.c_str());
        return plat::IDOK;
    });
    EXPECT_EQ(Print(
                  [&](View2DPrintDialog& d) {
                      plat::SendMessage(d.HWindow, plat::WM_COMMAND, IDC_PRINT_BROWSE, 0);
                      plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, gone.c_str());
                      plat::SendMessage(d.HWindow, plat::WM_COMMAND, plat::IDOK, 0);
                  },
                  plat::IDCANCEL),
              0);
    plat::SetFileDialogHook(previous);
    EXPECT_EQ(boxes_, (std::vector<std::string>{dir_.file("gone") + "\nпапки нет",
                                                "Не удалось записать файл печати\r\n" + gone + "\r\nпапки нет"}));
    ASSERT_EQ(looks_.size(), 2u);
    EXPECT_EQ(looks_[0], std::make_pair(std::string("Сохранить как"), unsigned(plat::MB_ICONEXCLAMATION)));
    EXPECT_EQ(looks_[1].second, unsigned(plat::MB_ICONEXCLAMATION));
    // A print that fails once begun is an error.
    Printers(3);
    looks_.clear();
    EXPECT_EQ(Print([](View2DPrintDialog& d) { Click(d, IDC_PRINT_TO_PRINTER, IDC_PRINT_TO_FILE); }), 0);
    ASSERT_EQ(looks_.size(), 1u);
    EXPECT_EQ(looks_[0].second, unsigned(plat::MB_ICONSTOP));
}

TEST_F(PrintDialogTest, PagesFromToFittedToA4) {
    for (const char* name : {"Sheet 2", "Sheet 3"}) {
        ZdrView& page = doc_->AddPage(name);
        page.GetObjects().Add(*NewSampleSegment(MbCartPoint(0, 0), MbCartPoint(200, 100)), page);
    }
    view_->SetDocument(doc_.get(), -1, false);
    ASSERT_EQ(Print([](View2DPrintDialog& d) {
                  EXPECT_TRUE(Enabled(d, IDC_PRINT_RANGE));
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_FROM));
                  EXPECT_EQ(Text(d, IDC_PRINT_TO), "3");
                  Click(d, IDC_PRINT_RANGE, IDC_PRINT_ALL);
                  EXPECT_TRUE(Enabled(d, IDC_PRINT_FROM));
                  plat::SetDlgItemText(d.HWindow, IDC_PRINT_FROM, "2");
                  plat::SetDlgItemText(d.HWindow, IDC_PRINT_TO, "3");
                  Click(d, IDC_PRINT_FIT, IDC_PRINT_ACTUAL);
              }),
              1);
    // Two pages of a landscape A4 sheet (842 x 595 points); 1:1 all three
    // pages are of the drawing's own 200 x 100 mm.
    EXPECT_EQ(PdfPages(dir_.file("a.pdf")), "2 841.89 x 595.276");
    ASSERT_EQ(Print(nullptr), 1);
    EXPECT_EQ(PdfPages(dir_.file("a.pdf")), "3 566.929 x 283.465");
    boxes_.clear(); // the question whether to replace it

    // A range outside the document is refused in the dialog, which stays.
    int tries = 0;
    EXPECT_EQ(Print([&](View2DPrintDialog& d) {
                  Click(d, IDC_PRINT_RANGE, IDC_PRINT_ALL);
                  plat::SetDlgItemText(d.HWindow, IDC_PRINT_TO, "4");
                  plat::SendMessage(d.HWindow, plat::WM_COMMAND, plat::IDOK, 0);
                  ++tries;
              },
                    plat::IDCANCEL),
              0);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Укажите страницы от 1 до 3."});
}

TEST_F(PrintDialogTest, APrinterOfLpstatPrintsThroughLp) {
    Printers();
    ASSERT_EQ(Print([](View2DPrintDialog& d) {
                  EXPECT_TRUE(Enabled(d, IDC_PRINT_TO_PRINTER));
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_PRINTERS));
                  Click(d, IDC_PRINT_TO_PRINTER, IDC_PRINT_TO_FILE);
                  EXPECT_TRUE(Enabled(d, IDC_PRINT_PRINTERS));
                  EXPECT_FALSE(Enabled(d, IDC_PRINT_FILE));
                  plat::SendMessage(plat::GetDlgItem(d.HWindow, IDC_PRINT_PRINTERS), plat::CB_SETCURSEL, 1, 0);
              }),
              1);
    std::string args;
    std::getline(std::ifstream(dir_.file("lp.args")), args);
    ASSERT_EQ(args.rfind("-d plotter /", 0), 0u) << args;
    // The PDF lp got, gone once printed.
    EXPECT_FALSE(std::filesystem::exists(args.substr(std::string("-d plotter ").size())));
    EXPECT_TRUE(Render(dir_.file("printed.pdf"))->DarkNear(500, 250));
    EXPECT_EQ(plat::CodePageToUtf8(request_.done), "Отправлено на принтер plotter");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("a.pdf")));
}

// A document in a folder whose letters the code page lacks: the field shows
// them as '?', and a name edited there still goes to that folder.
TEST_F(PrintDialogTest, AnEditedNameKeepsAFolderTheCodePageCannotShow) {
    const std::string folder = dir_.file("日本");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(doc_->WriteFile((folder + "/部品.zdr").c_str()));
    doc_->ChangeFileName(folder + "/部品.zdr");
    const std::string shownFolder = plat::DisplayName(folder);
    ASSERT_EQ(shownFolder.substr(shownFolder.size() - 3), "/??");
    const struct {
        std::string typed; // the field's text
        std::string printed; // the file that is made
    } cases[] = {
        {shownFolder + "/??.pdf", folder + "/部品.pdf"},              // as proposed
        {shownFolder + "/??2.pdf", folder + "/部品2.pdf"},            // a letter added
        {shownFolder + "/plan.pdf", folder + "/plan.pdf"},            // the name typed anew
        {shownFolder + "/\xEF\xEE.pdf", folder + "/по.pdf"},          // Russian letters typed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Print([&](View2DPrintDialog& d) {
                      EXPECT_EQ(Text(d, IDC_PRINT_FILE), shownFolder + "/??.pdf");
                      plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, c.typed.c_str());
                  }),
                  1)
            << c.printed;
        EXPECT_TRUE(std::filesystem::exists(c.printed)) << c.printed;
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    }
}

TEST_F(PrintDialogTest, FailuresShowABoxThatSaysWhyAndChangeNothing) {
    Printers(3);
    EXPECT_EQ(Print([](View2DPrintDialog& d) { Click(d, IDC_PRINT_TO_PRINTER, IDC_PRINT_TO_FILE); }), 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{
                          "Не удалось напечатать документ на принтере\r\noffice\r\nlp: the printer is on fire"});
    EXPECT_EQ(request_.done, "");

    // A PDF that cannot be made is told while the dialog stays with the name
    // as typed; the user mends it there and prints.
    std::vector<std::pair<std::string, std::string>> files = {{dir_.file("gone/a.pdf"), "папки нет"},
                                                               {dir_.file("folder.pdf"), "это папка"},
                                                               {dir_.file(std::string(1500, 'x') + ".pdf"),
                                                                "слишком длинное имя"},
                                                               {dir_.file(std::string(252, 'x') + ".pdf"),
                                                                "слишком длинное имя"}};
    std::filesystem::create_directory(dir_.file("folder.pdf"));
    std::filesystem::create_directory(dir_.file("locked"));
    std::ofstream(dir_.file("locked/b.pdf")) << "earlier"; // writable, in a folder that is not
    std::filesystem::permissions(dir_.file("locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (geteuid() != 0) { // the superuser writes into any folder
        files.push_back({dir_.file("locked/a.pdf"), "нет прав на запись в папку"});
        files.push_back({dir_.file("locked/b.pdf"), "нет прав на запись в папку"});
    }
    for (const auto& file : files) {
        const std::string& bad = file.first;
        const std::string& why = file.second;
        boxes_.clear();
        View2DPrintDialog* shown = nullptr;
        std::string typed;
        bool mended = false;
        onBox_ = [&] {
            if (mended || !shown) return;
            mended = true;
            typed = Text(*shown, IDC_PRINT_FILE);
            plat::SetDlgItemText(shown->HWindow, IDC_PRINT_FILE, dir_.file("mended.pdf").c_str());
            plat::PostMessage(shown->HWindow, plat::WM_COMMAND, plat::IDOK, 0);
        };
        EXPECT_EQ(Print([&](View2DPrintDialog& d) {
                      shown = &d;
                      plat::SetDlgItemText(d.HWindow, IDC_PRINT_FILE, bad.c_str());
                  }),
                  1)
            << bad;
        onBox_ = nullptr;
        EXPECT_EQ(boxes_, std::vector<std::string>{"Не удалось записать файл печати\r\n" + bad + "\r\n" + why});
        EXPECT_EQ(typed, bad);
        EXPECT_TRUE(std::filesystem::exists(dir_.file("mended.pdf"))) << bad;
        std::filesystem::remove(dir_.file("mended.pdf"));
    }
    std::filesystem::permissions(dir_.file("locked"), std::filesystem::perms::owner_all);
    // The document as it was: a print without the dialog still goes beside it.
    EXPECT_EQ(view_->Print(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("a.pdf")));
}

} // namespace

}  // namespace
}  // namespace view2d_test

namespace view2d_test {
namespace {

// The strokes a context was handed (each a chain of pen moves) and their
// extent, in device pixels.
struct Strokes {
    int count = 0;
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    void Add(double x, double y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

Strokes StrokesOf(const std::vector<std::string>& calls) {
    Strokes s;
    bool open = false;
    for (const std::string& call : calls) {
        double x = 0, y = 0;
        if (std::sscanf(call.c_str(), "MoveToEx(%lf,%lf)", &x, &y) == 2) {
            open = false;
        } else if (std::sscanf(call.c_str(), "LineTo(%lf,%lf)", &x, &y) == 2) {
            if (!open) ++s.count;
            open = true;
            s.Add(x, y);
        } else if (call.rfind("Polyline(", 0) == 0) {
            ++s.count;
            open = false;
            std::istringstream in(call.substr(9));
            char comma;
            while (in >> x >> y) {
                s.Add(x, y);
                in >> comma;
            }
        }
    }
    return s;
}

// One hatch of a style over (20, 20)-(80, 80) on a 100 mm sheet, painted at
// pixelsPerMm on a memory surface (the screen) or on a printer's PDF page.
Strokes PaintedHatch(uint16_t style, double pixelsPerMm, const std::string& pdf, float step = 3.0f) {
    ZdrDocument doc(sdtSheet, 100, 100);
    ZdrView& view = doc.AddPage("Sheet 1");
    auto* hatch = new MdHatch(view, GrHatchNumbData(WsStyleId(style, WsStyleId::wsOptionStyle), step, 45.0f, 5.0f,
                                                    nullptr, kFreeColor, style == 14));
    const MbCartPoint p[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    for (int i = 0; i < 4; ++i)
        hatch->AddBoundary(*new MdGeoLineSeg(MbLineSeg(p[i], p[(i + 1) % 4]), WsStyleId(0, WsStyleId::wsOptionStyle),
                                             nullptr),
                           true);
    hatch->Rebuild(true);
    view.GetObjects().Add(*hatch, view);
    MbMatrix m;
    m.ScaleY(-1);
    m.Move(0, 100);
    m.Scale(pixelsPerMm);
    const int size = int(100 * pixelsPerMm);
    plat::HDC dc = nullptr;
    if (pdf.empty()) {
        dc = plat::CreateRecordingDC(size, size);
    } else {
        plat::PrinterSettings settings;
        settings.outputPath = pdf;
        settings.paperWidthMm = settings.paperHeightMm = 100;
        settings.dpi = int(std::lround(pixelsPerMm * 25.4));
        dc = plat::CreatePrinterDC(settings);
        plat::StartDoc(dc, "hatch");
        plat::StartPage(dc);
        SyVars::SetVars(&SetPrinterVars, dc);
    }
    plat::SetRecording(dc, true);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        View2D::PaintObjects(gdc, doc, 0, m, 1.0);
    }
    Strokes s = StrokesOf(plat::TakeRecording(dc));
    if (!pdf.empty()) {
        SyVars::ReleaseVars(nullptr);
        plat::EndPage(dc);
        plat::EndDoc(dc);
    }
    plat::DeleteDC(dc);
    for (double* v : {&s.left, &s.top, &s.right, &s.bottom}) *v /= pixelsPerMm;
    return s;
}

// Every hatch style draws on the screen the strokes it prints, scaled: as
// many, over the same area of the sheet.
TEST(View2DHatch, EveryStyleShowsTheStrokesItPrints) {
    z5test::TempDir dir;
    for (uint16_t style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
        SCOPED_TRACE(style);
        const Strokes paper = PaintedHatch(style, 600 / 25.4, dir.file("hatch.pdf"));
        EXPECT_GT(paper.count, 10);
        // A sheet fitted in a window, and zoomed in.
        for (double pixelsPerMm : {1.7, 4.0}) {
            const Strokes screen = PaintedHatch(style, pixelsPerMm, "");
            EXPECT_EQ(screen.count, paper.count) << pixelsPerMm;
            for (auto [a, b] : {std::pair{screen.left, paper.left}, std::pair{screen.top, paper.top},
                                std::pair{screen.right, paper.right}, std::pair{screen.bottom, paper.bottom}})
                EXPECT_NEAR(a, b, 0.7) << pixelsPerMm;
        }
    }
}

// A step far below a pixel at the scale shown paints a bounded number of
// strokes inside the hatched area, and ends.
TEST(View2DHatch, AStepBelowAPixelPaintsBoundedWork) {
    for (uint16_t style : {0, 5, 14}) {
        SCOPED_TRACE(style);
        const Strokes screen = PaintedHatch(style, 1.7, "", 1e-4f);
        // The random strokes shrink with the step until nothing is left.
        if (style != 14) {
            EXPECT_GT(screen.count, 0);
        }
        EXPECT_LT(screen.count, 2000000);
        if (screen.count == 0) continue;
        EXPECT_GE(screen.left, 19.0);
        EXPECT_LE(screen.right, 81.0);
        EXPECT_GE(screen.top, 19.0);
        EXPECT_LE(screen.bottom, 81.0);
    }
}

} // namespace
} // namespace view2d_test
