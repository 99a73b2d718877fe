// Raster pictures: the picture object (sizes, streams, scale and mirror,
// copies, the model-bound origin), painting on screen, in a memory context
// and on a printer, and choosing a picture file with the provider told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "documents/smart_file_name.h"
#include "drawing/annotations/raster_obj.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "system/folder_options.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/model/model_fixture.h"
#include "tests/drawing/shapes/raster_fixture.h"
#include "tests/support/test_provider.h"

namespace raster_test {

using namespace model_test;
using namespace raster_test;

namespace {

using z5test::ScriptedProvider;

// An upright placement with unit axes, so that local sizes equal sizes on the sheet.
MbPlacement At(double x, double y) { return MbPlacement(MbCartPoint(x, y), MbVector(1, 0), MbVector(0, 1)); }

// Copies the bytes because a double in the stream can begin at an offset that is not aligned for
// it. The caller makes sure that 8 bytes are there.
double GetDouble(const std::vector<uint8_t>& b, size_t at) {
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

} // namespace

// ---- the picture object ----

TEST(RasterObject, LinkedPictureTakesItsSizeFromTheFile) {
    OutputVars vars(0, 3);
    // The script lets the provider answer these calls with success and keeps a log of them, which
    // is read once the picture is gone.
    ScriptedProvider provider({"ZGOSP_SetSink b:1", "ZGOSP_JustOpen b:1", "ZGOSP_JustClose b:1"});
    const std::string path = TempFile(
        "linked.bmp",
        picture_files::BmpFile(picture_files::MakeGrid(96, 48, [](int, int) { return 0x808080u; }), 24));
    {
        MdRaster raster(At(1, 2), path.c_str(), false, nullptr);
        EXPECT_FALSE(raster.IsMissing());
        // 96 pixels make one inch, so 96 x 48 pixels come out as 25.4 x 12.7 mm.
        EXPECT_NEAR(raster.Width(), 25.4, 1e-9);
        EXPECT_NEAR(raster.Height(), 12.7, 1e-9);
        EXPECT_EQ(raster.GetObjType(), mdt_Raster);
        EXPECT_EQ(raster.GetType(), mdk_Annotation);
        double x = 1, y = 1;
        // Index 9 is the local origin and index 6 the middle of the right side, at half of the
        // height 12.7.
        raster.GetLocalPointByIndex(9, x, y);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
        raster.GetLocalPointByIndex(6, x, y);
        EXPECT_NEAR(x, 25.4, 1e-9);
        EXPECT_NEAR(y, 6.35, 1e-9);
        // A scale of 0 would collapse the picture and is not taken; the scale stays 1. With 2,
        // both sizes double.
        raster.SetScale(0);
        EXPECT_EQ(raster.Scale(), 1.0);
        raster.SetScale(2);
        EXPECT_NEAR(raster.Width(), 50.8, 1e-9);
        EXPECT_NEAR(raster.Height(), 25.4, 1e-9);
        bool changed = false;
        // An empty name is refused for a linked picture, since the name is how its file is found.
        EXPECT_FALSE(raster.ChangeData("", changed));
        EXPECT_FALSE(raster.RenameEmbedded("other.bmp")); // linked: the name is its file
        EXPECT_EQ(raster.FileName(), path);
    }
    // The provider is told when the linked file is opened and closed.
    const std::vector<std::string> calls = provider.Calls("ZGOSP_Just");
    // The inner block has ended, so the picture has been destroyed and its closing call is in the
    // log. The opening call is compared by its beginning because more arguments may follow the
    // path.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("ZGOSP_JustOpen s:" + path, 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "ZGOSP_JustClose s:" + path);
}

// The expected stream is put together from separately written parts: the placed part, four
// doubles, the name, a flag byte, the length of the image and the image itself. Their sizes must
// add up exactly before single offsets are looked at.
TEST(RasterObject, EmbeddedStreamBytesAndRoundTrip) {
    OutputVars vars(0, 3);
    const Pic dib = picture_files::PackedDib(kQuadrants, 24);
    const std::string path = TempFile("embedded.bmp", picture_files::BmpFile(kQuadrants, 24));
    MdRaster raster(At(0, 0), path.c_str(), true, nullptr);
    ASSERT_FALSE(raster.IsMissing());
    raster.SetPriority(7.5);
    bool changed = false;
    EXPECT_FALSE(raster.ChangeData("other.bmp", changed)); // embedded: the name stays
    EXPECT_EQ(raster.FileName(), path);
    const auto placed = Bytes([&](writer& out) {
        TaSimpObj::Write(out, &raster);
        out << raster.GetPlacement() << std::uint8_t(1);
    });
    const auto name = Bytes([&](writer& out) { out << OpSmartFileName(path); });
    const auto bytes = Bytes([&](writer& out) { MdRaster::Write(out, &raster); });
    std::size_t at = placed.size();
    ASSERT_EQ(bytes.size(), at + 32 + name.size() + 1 + 4 + dib.size());
    EXPECT_EQ(Pic(bytes.begin(), bytes.begin() + at), placed);
    // The first double is the priority, the next one the width (2 pixels, 2 x 25.4 / 96 = 0.529
    // mm), and the last of the four the scale.
    EXPECT_EQ(GetDouble(bytes, at), 7.5);
    EXPECT_NEAR(GetDouble(bytes, at + 8), 2 * 25.4 / 96, 1e-12);
    EXPECT_EQ(GetDouble(bytes, at + 24), 1.0);
    at += 32 + name.size();
    EXPECT_EQ(bytes[at], MdRaster::kEmbedded);
    std::uint32_t n = 0;
    std::memcpy(&n, &bytes[at + 1], 4);
    EXPECT_EQ(n, dib.size());
    // The image follows its 4-byte length unchanged, as the packed bitmap without the header of a
    // bitmap file.
    EXPECT_EQ(Pic(bytes.begin() + at + 5, bytes.end()), dib);
    FromBytes(bytes, [&](reader& in) {
        MdRaster back{TapeInit()};
        MdRaster::Read(in, &back);
        ASSERT_TRUE(in.good());
        EXPECT_FALSE(back.IsMissing());
        EXPECT_TRUE(back.IsEmbedded());
        EXPECT_EQ(back.GetPriority(), 7.5);
        const TDib image = back.GetImage()->Image();
        EXPECT_EQ(Pic(image.Block(), image.Block() + image.BlockSize()), dib);
    });
    // Streams older than 0x05800014 hold two more doubles after the priority.
    Pic old(bytes.begin(), bytes.begin() + placed.size() + 8);
    // The added 16 bytes are zeros, so a reader that did not step over them would take 0 for the
    // width, and the comparison with the original width would fail.
    old.insert(old.end(), 16, 0);
    old.insert(old.end(), bytes.begin() + placed.size() + 8, bytes.end());
    FromBytes(
        old,
        [&](reader& in) {
            MdRaster back{TapeInit()};
            MdRaster::Read(in, &back);
            EXPECT_TRUE(in.good());
            EXPECT_NEAR(back.Width(), raster.Width(), 1e-12);
            EXPECT_FALSE(back.IsMissing());
        },
        0x05800013);    // An embedded picture may be known by another name; its image stays.
    EXPECT_TRUE(raster.RenameEmbedded("shown.bmp"));
    EXPECT_EQ(raster.FileName(), "shown.bmp");
    EXPECT_EQ(raster.GetImage()->Image().BlockSize(), dib.size());
}

// A duplicate of an embedded picture has no image until Assign gives it one. It can still be
// written and read, and must then take up exactly the bytes it wrote, or whatever follows it in
// the stream would be misread.
TEST(RasterObject, DuplicateOfEmbeddedPictureKeepsTheStreamInStep) {
    OutputVars vars(0, 3);
    const std::string path = TempFile("dup.bmp", picture_files::BmpFile(kQuadrants, 24));
    MdRaster raster(At(0, 0), path.c_str(), true, nullptr);
    std::unique_ptr<MdRaster> copy(static_cast<MdRaster*>(raster.Duplicate()));
    EXPECT_EQ(copy->GetImage(), nullptr);
    {
        RasterScope scope(4.0, 100, 100);
        copy->OutWithPriority();
        EXPECT_EQ(scope.At(50, 50), 0xFFFFFFu); // paints nothing
    }
    const auto bytes = Bytes([&](writer& out) {
        MdRaster::Write(out, copy.get());
        // A marker straight after the picture: reading it back intact shows that the reader
        // stopped at the right byte.
        out << std::uint32_t(0xC0FFEE);
    });
    FromBytes(bytes, [&](reader& in) {
        MdRaster back{TapeInit()};
        MdRaster::Read(in, &back);
        EXPECT_TRUE(back.IsMissing());
        // After reading there is an image object again, but its status reports that it holds no
        // picture.
        EXPECT_NE(back.GetImage()->Status(), 0);
        std::uint32_t after = 0;
        in >> after;
        EXPECT_EQ(after, 0xC0FFEEu);
    });
    // Assign gives the copy its own image.
    copy->Assign(raster);
    ASSERT_NE(copy->GetImage(), nullptr);
    // The two pictures must not share an image, as each one turns and frees its own.
    EXPECT_NE(copy->GetImage(), raster.GetImage());
    EXPECT_EQ(copy->GetImage()->GetSize().cx, 2);
}

TEST(RasterObject, MissingFileKeepsItsStoredSizesAndIsWrittenBack) {
    OutputVars vars(0, 3);
    const std::string path = TempFile("soon_gone.bmp", picture_files::BmpFile(kQuadrants, 24));
    MdRaster raster(At(0, 0), path.c_str(), false, nullptr);
    raster.SetScale(10);
    const auto bytes = Bytes([&](writer& out) { MdRaster::Write(out, &raster); });
    // The file goes after the picture is written and before it is read, so loading fails while the
    // stream still holds the name and the sizes.
    std::filesystem::remove(path);
    FromBytes(bytes, [&](reader& in) {
        MdRaster back{TapeInit()};
        MdRaster::Read(in, &back);
        EXPECT_TRUE(back.IsMissing());
        EXPECT_EQ(back.Width(), raster.Width());
        EXPECT_EQ(back.Height(), raster.Height());
        EXPECT_EQ(back.FileName(), path);
        RasterScope scope(4.0, 100, 100);
        back.OutWithPriority();
        // At scale 10 the picture would be about 5.3 mm, or 21 pixels, wide and start at the
        // bottom left corner. Pixel (2, 98) lies inside that area, so white means that nothing was
        // drawn.
        EXPECT_EQ(scope.At(2, 98), 0xFFFFFFu);
        // Name, sizes and flags as they were (after the placed part).
        const auto again = Bytes([&](writer& out) { MdRaster::Write(out, &back); });
        ASSERT_EQ(again.size(), bytes.size());
        // The compared tail is three doubles, the name and the flag byte. A linked picture ends
        // there, with no image data behind the flag.
        const std::size_t tail = 24 + Bytes([&](writer& out) { out << OpSmartFileName(path); }).size() + 1;
        EXPECT_EQ(Pic(again.end() - tail, again.end()), Pic(bytes.end() - tail, bytes.end()));
    });
}

TEST(RasterObject, MirroringTwiceRestoresFlagAndPixels) {
    OutputVars vars(0, 3);
    const std::string path = TempFile("mirror.bmp", picture_files::BmpFile(kQuadrants, 24));
    MdRaster raster(At(0, 0), path.c_str(), false, nullptr);
    const TDib before = raster.GetImage()->Image();
    MbMatrix mirror;
    // The mirror is passed as the second matrix, the one for annotations; the geometric one stays
    // the identity.
    mirror.SetEl(1, 1, -1); // y -> -y
    raster.Transform(MbMatrix(), mirror);
    EXPECT_TRUE(raster.IsMirrored());
    // The top left quadrant is red and the bottom left one blue. Turned upside down, the first
    // pixel is therefore blue.
    EXPECT_EQ(Rgb(raster.GetImage()->Image(), 0, 0), 0x0000FFu);
    raster.Transform(MbMatrix(), mirror);
    EXPECT_FALSE(raster.IsMirrored());
    const TDib after = raster.GetImage()->Image();
    EXPECT_EQ(Pic(after.Block(), after.Block() + after.BlockSize()),
              Pic(before.Block(), before.Block() + before.BlockSize()));
    // A mirrored linked picture is turned after loading; an embedded one never.
    raster.SetHMirror(true);
    const auto bytes = Bytes([&](writer& out) { MdRaster::Write(out, &raster); });
    FromBytes(bytes, [&](reader& in) {
        MdRaster back{TapeInit()};
        MdRaster::Read(in, &back);
        EXPECT_EQ(Rgb(back.GetImage()->Image(), 0, 0), 0x0000FFu);
    });
    MdRaster embedded(At(0, 0), path.c_str(), true, nullptr);
    // Here the pixels are stored already turned. If reading turned them again because of the flag,
    // the first pixel would be red instead of blue.
    embedded.SetHMirror(true); // stored as shown
    const auto stored = Bytes([&](writer& out) { MdRaster::Write(out, &embedded); });
    FromBytes(stored, [&](reader& in) {
        MdRaster back{TapeInit()};
        MdRaster::Read(in, &back);
        EXPECT_TRUE(back.IsMirrored());
        EXPECT_EQ(Rgb(back.GetImage()->Image(), 0, 0), 0x0000FFu);
    });
}

// Follows one picture through three moves, each starting from the origin that the previous one
// left: (4, 6), (24, 6), (48, 12), (49, 13).
TEST(RasterObject, ModelBoundOriginFollowsTheGeometryAndTheViewScale) {
    OutputVars vars(0, 3);
    const std::string path = TempFile("bound.bmp", picture_files::BmpFile(kQuadrants, 24));
    ann_test::TestView view(2.0);
    MdRaster raster(At(4, 6), path.c_str(), false, nullptr);
    EXPECT_TRUE(raster.IsModelBound()); // a placed picture follows the model
    // The view supplies the scale of 2 that turns model distances into distances in the view
    // frame, so it has to be set before the geometric move.
    raster.SetOwner(&view);
    const double w = raster.Width();
    // The geometric translation by 10 is 20 in the view frame; the size stays.
    raster.Transform(ann_test::Translation(10, 0), MbMatrix());
    ann_test::ExpectPoint(raster.GetPlacement().GetOrigin(), 24, 6);
    EXPECT_NEAR(raster.Width(), w, 1e-12);
    // Into a view of twice the old scale: origin and size doubled.
    raster.ViewOwnerChanged(view, true, 1.0f);
    ann_test::ExpectPoint(raster.GetPlacement().GetOrigin(), 48, 12);
    EXPECT_NEAR(raster.Width(), 2 * w, 1e-12);
    // Bit 0 clear: the annotation matrix alone moves it.
    raster.SetModelBound(false);
    // The two matrices differ on purpose: a shift by (1, 1) shows that the geometric move by 10
    // was left out.
    raster.Transform(ann_test::Translation(10, 0), ann_test::Translation(1, 1));
    ann_test::ExpectPoint(raster.GetPlacement().GetOrigin(), 49, 13);
}

// ---- painting ----

TEST(RasterPainting, QuadrantsGreyAndTinyBoxes) {
    OutputVars vars(0, 3);
    const std::string path = TempFile("paint.bmp", picture_files::BmpFile(kQuadrants, 24));
    MdRaster raster(At(0, 0), path.c_str(), false, nullptr);
    // Dividing the wanted size by the present width works here because the scale is still 1.
    raster.SetScale(25.0 / raster.Width()); // 25 x 25 mm
    {
        RasterScope scope(4.0, 100, 100); // 100 x 100 pixels
        raster.OutWithPriority();
        EXPECT_EQ(scope.At(10, 10), 0xFF0000u);
        EXPECT_EQ(scope.At(90, 10), 0x00FF00u);
        EXPECT_EQ(scope.At(10, 90), 0x0000FFu);
        EXPECT_EQ(scope.At(90, 90), 0x000000u);
    }
    {
        // The colour type is a global that the painting consults, so it goes back to 3 before the
        // next block paints.
        SyVars::colorType = 0; // monochrome: grey
        RasterScope scope(4.0, 100, 100);
        raster.OutWithPriority();
        const std::uint32_t c = scope.At(10, 10);
        // The red quadrant turns grey by its weight: 0.3 x 255 = 76.5, cut to 76, which is 0x4C in
        // all three channels.
        EXPECT_EQ(c, 0x4C4C4Cu); // 0.3 x 255
        SyVars::colorType = 3;
    }
    {
        // Ten times the device: the bottom-left quadrant fills it.
        RasterScope scope(40.0, 100, 100);
        // 25 mm at 40 pixels each is a box of 1000 pixels, and its bottom left quadrant of 500
        // covers the whole device of 100. The picture has to be clipped properly for this to come
        // out in one colour.
        raster.OutWithPriority();
        EXPECT_EQ(scope.At(50, 50), 0x0000FFu);
        EXPECT_EQ(scope.At(2, 97), 0x0000FFu);
    }
    {
        // 0.16 pixels per mm times 25 mm gives 4 pixels. A box this small is not painted, so the
        // pixels along its lower edge stay white.
        RasterScope scope(4.0 * 4 / 100, 100, 100); // the box 4 pixels wide
        raster.OutWithPriority();
        for (int x = 0; x < 6; ++x) EXPECT_EQ(scope.At(x, 98), 0xFFFFFFu);
    }
}

TEST(RasterPainting, TurnedPictureStaysInsideItsOutline) {
    OutputVars vars(0, 3);
    const Grid black = picture_files::MakeGrid(20, 10, [](int, int) { return 0x202020u; });
    const std::string path = TempFile("turned.bmp", picture_files::BmpFile(black, 24));
    // Turned by 0.6 radians, about 34 degrees, and placed so that all four corners stay on the 40
    // x 40 mm of the device.
    MbPlacement place(MbCartPoint(20, 5), MbVector(std::cos(0.6), std::sin(0.6)),
                      MbVector(-std::sin(0.6), std::cos(0.6)));
    MdRaster raster(place, path.c_str(), false, nullptr);
    raster.SetScale(20.0 / raster.Width());
    RasterScope scope(5.0, 200, 200);
    raster.OutWithPriority();
    // Every inked pixel lies inside the turned rectangle (with a pixel's slack).
    int inked = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (scope.At(x, y) == 0xFFFFFFu) continue;
            ++inked;
            // Takes the centre of the pixel back to the sheet, with y counted from the bottom, and
            // then into the picture's own frame, where the outline is simply 20 x 10.
            MbCartPoint p((x + 0.5) / 5.0, (200 - y - 0.5) / 5.0);
            p.Transform(place.WorldToLocal());
            // The slack of 0.3 mm is one and a half pixels at 5 pixels per mm, for the stepped
            // edges of a turned shape.
            EXPECT_TRUE(p.x > -0.3 && p.x < 20.3 && p.y > -0.3 && p.y < 10.3) << x << "," << y;
        }
    // The full area is 100 x 50 = 5000 pixels. The lower bound keeps the loop above from passing
    // on an empty picture.
    EXPECT_GT(inked, 3000);
}

TEST(RasterPainting, TwoColourPictureIsTransparentAndTinted) {
    OutputVars vars(0, 1); // forced colour
    // Drawn 80 pixels wide: zoom 10 (rendered 1:1 and stretched), 1, and
    // below a tenth (rendered at a tenth and shrunk).
    for (int W : {8, 80, 1000}) {
        SCOPED_TRACE(W);
        // The left half is black and the right half white, and the height is a quarter of the
        // width to match the 20 x 5 mm it is drawn in.
        const Grid two =
            picture_files::MakeGrid(W, W / 4, [&](int x, int) { return x < W / 2 ? 0u : 0xFFFFFFu; });
        const std::string path = TempFile("two" + std::to_string(W) + ".bmp", picture_files::BmpFile(two, 1));
        MdRaster raster(At(0, 0), path.c_str(), false, nullptr);
        ASSERT_EQ(raster.GetImage()->GetSize().cx, W);
        RasterScope scope(4.0, 100, 100);
        plat::HBRUSH red = plat::CreateSolidBrush(plat::RGB(255, 0, 0));
        plat::RECT all{0, 0, 100, 100};
        // A red ground makes transparency visible: white pixels painted as white would cover it.
        plat::FillRect(scope.dc(), all, red);
        plat::DeleteObject(red);
        const std::uint32_t blue = plat::RGB(0, 0, 255);
        // 20 x 5 mm at 4 pixels per mm fills 80 x 20 pixels at the bottom, rows 80 to 99. The
        // three pixels checked lie in the black half, in the white half and above the picture.
        raster.GetImage()->Draw(*scope.gdc, 0, &blue, 20, 5);
        EXPECT_EQ(scope.At(10, 90), 0x0000FFu); // black in the colour
        EXPECT_EQ(scope.At(70, 90), 0xFF0000u); // white leaves the red
        EXPECT_EQ(scope.At(10, 50), 0xFF0000u); // outside the picture
    }
}

TEST(RasterPainting, PrinterGetsAndedBitmapInWhiteOnBlackMode) {
    OutputVars vars(2, 3);
    const std::string path = TempFile("print.bmp", picture_files::BmpFile(kTwoColour, 1));
    MdRaster raster(At(0, 0), path.c_str(), false, nullptr);
    raster.SetScale(20.0 / raster.Width());
    RasterScope scope(4.0, 100, 100);
    // Calls on the context are logged from here on, so what is checked is how the bitmap was sent
    // and not the pixels that resulted.
    plat::SetRecording(scope.dc(), true);
    raster.OutWithPriority();
    const std::vector<std::string> log = plat::TakeRecording(scope.dc());
    bool stretched = false;
    for (const std::string& line : log)
        if (line.rfind("StretchDIBits(", 0) == 0) {
            stretched = true;
            // The log shows the raster operation in decimal, so the constant is converted the same
            // way before it is looked for.
            EXPECT_NE(line.find(std::to_string(0x8800C6)), std::string::npos) << line;
        }
    // Without this the loop would also pass if no bitmap had been sent at all.
    EXPECT_TRUE(stretched);
    EXPECT_EQ(plat::GetStretchBltMode(scope.dc()), plat::BLACKONWHITE); // restored
}

// ---- choosing a file ----

TEST(RasterFileDialog, RefusedFileShowsTheMessageAndTheDialogAgain) {
    const std::string good = TempFile("good.bmp", picture_files::BmpFile(kQuadrants, 24));
    const std::string bad = TempFile("bad.bmp", Pic{'B', 'M', 1, 2, 3});
    const std::string folder = std::filesystem::path(good).parent_path().string();
    std::vector<std::string> choices, messages;
    std::vector<unsigned> types;
    int dialogs = 0;
    bool rasterFilter = true;
    std::vector<bool> previews;
    // Stands in for the user: it opens the folder, picks the next name from the list and confirms,
    // or cancels once the list is empty. That last rule also ends the loop of repeated dialogs if
    // a file is refused unexpectedly.
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME& ofn) {
        ++dialogs;
        rasterFilter = rasterFilter && ofn.filter.find("*.bmp;*.pcx;*.dcx;*.jpg;*.tif") != std::string::npos;
        if (choices.empty()) return int(plat::IDCANCEL);
        if (dialogs == 1) { // the preview paints a picture into a window, nothing else
            // The preview takes a writable name, hence the local strings, which live as long as
            // the calls that use them. A readable picture gives true; a damaged file and a request
            // with no window or name give false.
            std::string shown = good, refused = bad;
            OpPreviewInfo info{d, plat::RECT{0, 0, 20, 20}, shown.data(), 0, 0};
            previews.push_back(RasterPreview(info));
            info.fileName = refused.data();
            previews.push_back(RasterPreview(info));
            info = OpPreviewInfo{nullptr, plat::RECT{}, nullptr, 0, 1};
            previews.push_back(RasterPreview(info));
        }
        plat::FileDialogOpenFolder(d, folder);
        plat::FileDialogSelect(d, choices.front());
        choices.erase(choices.begin());
        return int(plat::IDOK);
    });
    // Answers OK in place of the user and keeps the text and type of each message. The earlier
    // hook is returned here and put back at the end.
    plat::MessageBoxHook previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        messages.push_back(plat::CodePageToUtf8(r.text));
        types.push_back(r.type);
        return int(plat::IDOK);
    });
    {
        // The provider is told that the refused file was not taken.
        ScriptedProvider provider({"ZGOSP_SetSink b:1", "ZGOSP_JustClose b:1"});
        // The first file is refused, which brings the message and a second dialog, where the good
        // file is taken: two dialogs and one message in all.
        choices = {"bad.bmp", "good.bmp"};
        char* name = RasterImageFileName("start.bmp", true);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), good);
        // The name comes back as an array from new[], and the caller has to free it.
        delete[] name;
        EXPECT_EQ(dialogs, 2);
        EXPECT_TRUE(rasterFilter);
        EXPECT_EQ(previews, (std::vector<bool>{true, false, false}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Неподходящий файл для вставки растрового объекта");
        // The mask keeps the bits of the type that choose the icon and leaves out those for the
        // buttons.
        EXPECT_EQ(types[0] & 0xF0u, unsigned(plat::MB_ICONEXCLAMATION));
        EXPECT_EQ(provider.Calls("ZGOSP_JustClose"), (std::vector<std::string>{"ZGOSP_JustClose s:" + bad}));
    }
    // Without a provider the same loop runs; unchecked names are taken as chosen.
    choices = {"bad.bmp"};
    // Without the check the damaged file is returned as it was picked, and no further message
    // appears.
    char* unchecked = RasterImageFileName(nullptr, false);
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(std::string(unchecked), bad);
    delete[] unchecked;
    // The list of choices is used up by now, so the hook cancels and the result is null, not the
    // starting name.
    EXPECT_EQ(RasterImageFileName("start.bmp", true), nullptr); // cancelled
    EXPECT_EQ(messages.size(), 1u);
    plat::SetMessageBoxHook(previous);
    // Both hooks hold references to local variables of this test, so they must be taken out before
    // it returns.
    plat::SetFileDialogHook(nullptr);
}

}  // namespace raster_test
