// The 2D module's view object: painting into a memory context, printing to a
// PDF, and what fit, zoom, scroll and rotate do to the picture.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../support/temp_dir.h"
#include "drawing_fixture.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "drawing/annotations/base_text.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "drawing/dimensions/lin_dim.h"
#include "viewmodules/view2d/view2d.h"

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
    EXPECT_EQ(png->At(3, 3), 0xC0C0C0u);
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
    EXPECT_EQ(boxes, std::vector<std::string>{"Не удалось записать файл печати\r\n" + dir_.file("a.zdr") +
                                              "/a.pdf"});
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
