// File names outside ASCII by real input: a document chosen in the Open
// dialog's list opens and prints beside itself, whatever script its name is
// in, also one the window texts' code page cannot show.
#include "desktop.h"

#include <filesystem>

#include "platform/resources/codepage.h"

namespace file_names_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Viewer;
using z5desk::WaitFor;

class FileNamesOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

// The folder is typed into the name field (its path is ASCII); the file is
// chosen in the list by the keyboard and opened by Return; Ctrl+P and Return
// print it to the PDF proposed beside it. The frame's title shows the name as
// the code page can.
TEST_F(FileNamesOnDesktop, ChosenInTheOpenDialogAndPrintedBesideItself) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    // Listed in byte order after demo.zdr: the second and the third file.
    const char* names[] = {"Чертёж №5 «Фланец».zdr", "図面 部品.zdr"};
    for (const char* name : names) std::filesystem::copy_file(viewer.demo(), dir.file(name));
    for (int i = 0; i < 2; ++i) {
        const std::string name = names[i];
        SCOPED_TRACE(name);
        d.Key(XK_o, {XK_Control_L});
        ::Window open = viewer.WaitForDialog();
        ASSERT_NE(open, 0u) << viewer.Errors();
        d.Type(dir.path().string() + "/\n");
        d.Key(XK_Tab, {XK_Shift_L}); // the folders
        d.Key(XK_Tab, {XK_Shift_L}); // the files
        d.Key(XK_Home);
        for (int down = 0; down <= i; ++down) d.Key(XK_Down);
        d.Key(XK_Return);
        ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
        const std::string shown = plat::CodePageToUtf8(plat::DisplayName(name));
        EXPECT_TRUE(WaitFor([&] { return d.Text(frame, d.A("_NET_WM_NAME")).find(shown) != std::string::npos; }))
            << d.Text(frame, d.A("_NET_WM_NAME"));

        d.Key(XK_p, {XK_Control_L});
        ::Window print = viewer.WaitForDialog();
        ASSERT_NE(print, 0u) << viewer.Errors();
        d.Key(XK_Return);
        ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
        const std::string pdf = dir.file(name.substr(0, name.size() - 4) + ".pdf");
        EXPECT_TRUE(WaitFor([&] {
            std::error_code ec;
            return std::filesystem::file_size(pdf, ec) > 0 && !ec;
        })) << viewer.Errors();
    }
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace file_names_desktop_test
