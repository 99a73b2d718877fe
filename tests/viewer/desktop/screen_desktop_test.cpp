// What the viewer shows is what the paper shows: the page fitted in the
// window carries about as much ink as the same page printed by "z5view -p"
// and rendered at the same width; and the ground beside the sheets is the
// work-window colour the Settings dialog sets.
#include "desktop.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../support/temp_dir.h"

namespace screen_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

// The viewer showing one document, with settings of its own.
class Shown {
public:
    Shown(z5test::TempDir& dir, const std::string& document) : dir_(dir) {
        std::filesystem::create_directories(dir.file("config"));
        std::filesystem::create_directories(dir.file("run"));
        chmod(dir.file("run").c_str(), 0700);
        pid_ = z5desk::Spawn({Z5_VIEWER, document}, Environment());
    }
    ~Shown() { z5desk::End(pid_); }

    std::vector<std::string> Environment() const {
        return {"DISPLAY=" + Desktop::Get().name(), "XDG_CONFIG_HOME=" + dir_.file("config"),
                "XDG_DATA_HOME=" + dir_.file("config/data"), "XDG_RUNTIME_DIR=" + dir_.file("run")};
    }

    // The frame once it is on the screen with a sheet painted in it.
    ::Window Frame() {
        Desktop& d = Desktop::Get();
        frame_ = d.FrameOf(unsigned(pid_));
        if (!frame_) return 0;
        // Painted: the sheet and what is drawn on it, and no change since.
        Desktop::Shot last;
        WaitFor([&] {
            Desktop::Shot s = d.Screenshot(frame_);
            const bool same = s.pixels == last.pixels;
            last = s;
            return same && s.Count(0, 0, s.width, s.height, Desktop::Shot::Dark) > 2000 && !Sheet(s).empty();
        }, 30000);
        return frame_;
    }
    pid_t pid() const { return pid_; }
    // The program's first mapped window other than the frame (a dialog).
    ::Window WaitForDialog() {
        Desktop& d = Desktop::Get();
        ::Window found = 0;
        WaitFor([&] {
            for (::Window w : d.WindowsOf(unsigned(pid_)))
                if (w != frame_) found = w;
            return found != 0;
        }, 20000);
        return found;
    }

    // The sheet in a screenshot of the frame (left, top, right, bottom), or
    // empty: the outermost rows and columns of its edge, which a long line
    // of the sheet's edge colour or of ink runs along (the ground may be as
    // white as the sheet).
    static std::vector<int> Sheet(const Desktop::Shot& s) {
        auto edge = [](uint32_t p) { return p == 0x606060 || Desktop::Shot::Dark(p); };
        int left = -1, right = -1, top = -1, bottom = -1;
        for (int x = 2; x < s.width - 2; ++x)
            if (s.Count(x, 0, x + 1, s.height, edge) > s.height / 3) {
                if (left < 0) left = x;
                right = x + 1;
            }
        for (int y = 2; y < s.height - 2; ++y)
            if (s.Count(0, y, s.width, y + 1, edge) > s.width / 4) {
                if (top < 0) top = y;
                bottom = y + 1;
            }
        if (right - left < 100 || bottom - top < 100) return {};
        return {left, top, right, bottom};
    }

private:
    z5test::TempDir& dir_;
    pid_t pid_ = -1;
    ::Window frame_ = 0;
};

// The share of dark pixels of a PNG file's top `height` rows (all when 0).
double DarkShareOfPng(const std::string& path, int height, int* width = nullptr) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return -1;
    }
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int rows = height > 0 ? std::min(height, h) : h;
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    long dark = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            dark += Desktop::Shot::Dark(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    if (width) *width = w;
    cairo_surface_destroy(image);
    return rows > 0 && w > 0 ? double(dark) / (double(rows) * w) : -1;
}

class ScreenDesktop : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }

    // The sample of the case's kind shown, with its frame painted and the
    // sheet found in it.
    void ShowSample() {
        name = GetParam();
        document = dir.file(name);
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + document + "' >/dev/null").c_str()), 0);
        shown = std::make_unique<Shown>(dir, document);
        frame = shown->Frame();
        ASSERT_NE(frame, 0u);
        shot = d.Screenshot(frame);
        sheet = Shown::Sheet(shot);
        ASSERT_EQ(sheet.size(), 4u);
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    std::string name, document;
    std::unique_ptr<Shown> shown;
    ::Window frame = 0;
    Desktop::Shot shot;
    std::vector<int> sheet;
};

TEST_P(ScreenDesktop, ShownPageCarriesThePrintedPagesInk) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is missing";
    ShowSample();
    if (HasFatalFailure()) return;
    shot.Keep("ink-" + name + ".png");
    // Inside the sheet's edge line.
    const int left = sheet[0] + 1, top = sheet[1] + 1, right = sheet[2] - 1, bottom = sheet[3] - 1;
    const double screen = double(shot.Count(left, top, right, bottom, Desktop::Shot::Dark)) /
                          (double(right - left) * (bottom - top));

    // The same page printed, rendered as wide as it is shown.
    const std::string stem = document.substr(0, document.rfind('.'));
    std::vector<std::string> env = shown->Environment();
    pid_t print = z5desk::Spawn({Z5_VIEWER, "-p", document}, env);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(print, &status, WNOHANG) == print; }, 60000));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string rendered = dir.file("printed");
    const std::string command = "pdftoppm -f 1 -l 1 -png -singlefile -scale-to-x " + std::to_string(right - left) +
                                " -scale-to-y -1 '" + stem + ".pdf' '" + rendered + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int width = 0;
    const double paper = DarkShareOfPng(rendered + ".png", bottom - top, &width);
    ASSERT_GT(paper, 0) << "the printed page carries no ink";
    EXPECT_NEAR(width, right - left, 1);
    const double ratio = screen / paper;
    std::printf("%s: ink on the screen %.4f, on paper %.4f, ratio %.2f\n", name.c_str(), screen, paper, ratio);
    EXPECT_LE(ratio, 1.5) << name;
    EXPECT_GE(ratio, 1 / 1.5) << name;
}

// The ground beside the sheet is the work-window colour: the window's own
// colour at first, and the colour of the options at once when Settings makes
// them the ground's (the own colour starts black).
TEST_P(ScreenDesktop, TheGroundTakesTheWorkWindowColourSetInSettings) {
    ShowSample();
    if (HasFatalFailure()) return;
    const int x = sheet[0] - 6, y = (sheet[1] + sheet[3]) / 2;
    EXPECT_EQ(d.Screenshot(frame).At(x, y), 0xFFFFFFu); // the window colour
    // Settings (Ctrl+N) opens on the work window's page: its box "the
    // window colour of the system" is cleared and the dialog confirmed.
    const XRectangle place = d.Place(frame);
    d.MoveTo(place.x + x, place.y + y);
    d.Key(XK_n, {XK_Control_L});
    ::Window dialog = shown->WaitForDialog();
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(WaitFor([&] { return d.Viewable(dialog); }));
    const XRectangle box = d.Place(dialog);
    d.Click(box.x + 231, box.y + 55);
    d.Key(XK_Return);
    uint32_t ground = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            ground = d.Screenshot(frame).At(x, y);
            return ground == 0x000000;
        },
        30000))
        << std::hex << ground;
    d.Screenshot(frame).Keep("ground-" + name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Samples, ScreenDesktop, ::testing::Values("spec.zsp", "text.zdw", "demo.zdr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

} // namespace

} // namespace screen_desktop_test
