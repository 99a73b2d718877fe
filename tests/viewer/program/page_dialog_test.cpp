// The page choice dialog: its template, and what OK and Cancel leave in the
// caller's number.
#include <gtest/gtest.h>

#include <functional>

#include "platform/resources/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "viewer/page_dialog.h"

namespace page_dialog_test {

namespace {

// The dialog runs without a user: the script works on the live controls once the base class has
// set them up, then the chosen button is pressed for it, which ends Execute.
class Scripted : public GetNumPageDialog {
public:
    // TWindow is a virtual base, so this most derived class has to construct it itself. An empty
    // script is allowed and leaves just the button press.
    Scripted(long* page, std::function<void(Scripted&)> script, int button)
        : TWindow(nullptr), GetNumPageDialog(nullptr, "a.zdw", 4, page), script_(std::move(script)),
          button_(button) {}
    void SetupWindow() override {
        GetNumPageDialog::SetupWindow();
        if (script_) script_(*this);
        // Posted rather than sent, so the command waits in the queue until SetupWindow has
        // returned and the dialog's message loop picks it up.
        plat::PostMessage(HWindow, plat::WM_COMMAND, plat::WPARAM(button_), 0);
    }
    std::string Text(int id) const {
        char text[64] = {};
        plat::GetDlgItemText(HWindow, id, text, int(sizeof text));
        return text;
    }

private:
    std::function<void(Scripted&)> script_;
    int button_;
};

TEST(GetNumPageDialog, TemplateHoldsItsControlsInPlace) {
    long page = 2;
    Scripted dialog(
        &page,
        [](Scripted& d) {
            char caption[64] = {};
            plat::GetWindowText(d.HWindow, caption, int(sizeof caption));
            EXPECT_EQ(plat::CodePageToUtf8(caption), "Выбор страницы для вставки");
            EXPECT_EQ(d.Text(IDC_PAGE_TITLE), "a.zdw");
            EXPECT_EQ(d.Text(IDC_PAGE_COUNT), "4");
            EXPECT_EQ(d.Text(IDC_PAGE_NUMBER), "2");
            // RECT is used here as left, top, width and height in dialog units, not as four edges.
            struct Place {
                int id;
                plat::RECT du;
            };
            const Place places[] = {{1, {13, 78, 60, 14}},    {2, {78, 78, 60, 14}},
                                    {9, {143, 78, 60, 14}},   {110, {8, 16, 204, 12}},
                                    {111, {136, 32, 76, 12}}, {112, {157, 56, 50, 12}}};
            for (const Place& p : places) {
                SCOPED_TRACE(p.id);
                // Width and height become edges before the mapping: {13, 78, 60, 14} gives 13, 78,
                // 73, 92 in dialog units, which MapDialogRect turns into pixels in place.
                plat::RECT at{p.du.left, p.du.top, p.du.left + p.du.right, p.du.top + p.du.bottom};
                plat::MapDialogRect(d.HWindow, &at);
                plat::HWND item = plat::GetDlgItem(d.HWindow, p.id);
                // A failed ASSERT leaves just the script; the button is still posted afterwards,
                // so the dialog closes and the test goes on.
                ASSERT_NE(item, nullptr);
                plat::RECT r;
                plat::GetWindowRect(item, &r);
                plat::POINT origin{0, 0};
                // GetWindowRect answers in screen coordinates, while the mapped template is
                // relative to the client area, so the client origin is subtracted.
                plat::ClientToScreen(d.HWindow, &origin);
                EXPECT_EQ(r.left - origin.x, at.left);
                EXPECT_EQ(r.top - origin.y, at.top);
                EXPECT_EQ(r.bottom - r.top, at.bottom - at.top);
            }
            EXPECT_NE(plat::GetDlgItem(d.HWindow, 113), nullptr);
        },
        plat::IDCANCEL);
    EXPECT_EQ(dialog.Execute(), plat::IDCANCEL);
    EXPECT_EQ(page, 2);
}

TEST(GetNumPageDialog, OkReadsTheNumberAsTyped) {
    // The number is not held to the 4 pages of the document: 99 and -5 come back as typed and text
    // without digits gives 0, so the range is the caller's to check.
    const std::pair<const char*, long> cases[] = {{"3", 3}, {"abc", 0}, {"-5", -5}, {"99", 99}};
    for (const auto& c : cases) {
        const char* typed = c.first;
        long expected = c.second;
        // No case expects 1, so a page that OK left untouched would show up as a failure.
        long page = 1;
        Scripted dialog(
            &page, [typed](Scripted& d) { plat::SetDlgItemText(d.HWindow, IDC_PAGE_NUMBER, typed); },
            plat::IDOK);
        EXPECT_EQ(dialog.Execute(), plat::IDOK) << typed;
        EXPECT_EQ(page, expected) << typed;
    }
}

} // namespace

}  // namespace page_dialog_test
