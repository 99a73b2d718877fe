// Combo boxes: the item list from a resource, validation of the edit part,
// selecting and adding texts, and the sorted list of numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/combo_box.h"
#include "gui/edit_helpers.h"
#include "platform/ui/message_box.h"
#include "system/res_strings.h"

namespace combo_box_test {

using namespace plat;

namespace {

// Nothing is registered under kMissingId, so a combo box built with it starts with an empty list.
constexpr unsigned kListId = 300, kMissingId = 301;

// The static initializer registers the module and its list on the first call; later calls return
// the same handle, so the resource is added once however many hosts are built.
HINSTANCE ComboModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("combotest", reinterpret_cast<const void*>(&ComboModule));
        const char list[] = "alpha\0beta\0gamma\0"; // the closing zero comes from the literal
        // sizeof counts the literal's own terminator: 6 + 5 + 6 bytes of texts plus 1 makes 18.
        // That last zero reads as an empty text and marks the end of the list.
        AddRawResource(h, RT_RCDATA, kListId, std::vector<uint8_t>(list, list + sizeof list));
        return h;
    }();
    return m;
}

// Translates resource lists by writing every text in capitals.
class UpperDictionary : public FsDictionary {
public:
    bool IsOpen() const override { return true; }
    // Returning false leaves the destination buffer untouched, so the tests see translation
    // through ConvertRCData alone.
    bool ConvertStr(const char*, char*, int, bool) override { return false; }
    void ConvertWindow(HWND) override {}
    HMENU ConvertMenu(HMENU menu) override { return menu; }
    // The result points into converted_, so it holds until the next call or until the dictionary
    // is destroyed. The walk steps over each text and its zero and stops at the first empty text.
    const char* ConvertRCData(const char* list) override {
        converted_.clear();
        for (const char* p = list; *p; p += std::strlen(p) + 1) {
            for (const char* c = p; *c; ++c) converted_.push_back(char(std::toupper(*c)));
            converted_.push_back(0);
        }
        // Closes the list in the same double-zero form as the input; an empty list becomes this
        // single zero.
        converted_.push_back(0);
        return converted_.data();
    }

private:
    std::vector<char> converted_;
};

class Host : public TWindow {
public:
    Host() : TWindow(nullptr, "host", &module_) {
        Attr.Style = WS_VISIBLE;
        Attr.W = 300;
        Attr.H = 200;
        next = new TEdit(this, 50, "", 10, 150, 100, 20);
    }
    TEdit* next; // the tab stop after the combo boxes

private:
    TModule module_{ComboModule()};
};

// Records message box texts in order and answers IDOK at once, so a test never waits for a user.
// The hook captures this, so the object must stay where it was built until its destructor puts the
// previous hook back.
class Boxes {
public:
    Boxes() {
        previous_ = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return IDOK;
        });
    }
    ~Boxes() { SetMessageBoxHook(previous_); }
    std::vector<std::string> shown;

private:
    MessageBoxHook previous_;
};

std::vector<std::string> ListOf(TComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        // One extra character leaves room for the terminator that GetString writes; the resize
        // below cuts the string back to the text itself.
        std::string s(size_t(combo.GetStringLen(i)) + 1, '\0');
        combo.GetString(s.data(), i);
        s.resize(std::strlen(s.c_str()));
        items.push_back(s);
    }
    return items;
}

void Type(HWND edit, const char* text) {
    // The cast through uint8_t keeps a character above 127 from being sign-extended in WPARAM.
    for (const char* c = text; *c; ++c) SendMessage(edit, WM_CHAR, WPARAM(uint8_t(*c)), 0);
}

} // namespace

TEST(FsComboBoxList, ResourceListFillsInOrderTranslated) {
    // The dictionary goes in before the combo boxes exist and is taken out after the inner block
    // has destroyed the host, so it covers the whole life of the windows and does not leak into
    // later tests.
    SetLangDictionary(std::make_unique<UpperDictionary>());
    {
        Host host;
        auto* listed = new FsComboBox(&host, kListId, 10, 10, 120, 24, CBS_DROPDOWN);
        auto* missing = new FsComboBox(&host, kMissingId, 10, 40, 120, 24, CBS_DROPDOWN);
        ASSERT_TRUE(host.Create());
        EXPECT_EQ(ListOf(*listed), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
        EXPECT_TRUE(ListOf(*missing).empty());
        EXPECT_FALSE(listed->IsListOnly());
        EXPECT_NE(listed->Edit(), nullptr);
    }
    SetLangDictionary(nullptr);
}

TEST(FsComboBoxList, DropDownListHasNoEditPart) {
    Host host;
    auto* combo = new FsComboBox(&host, kListId, 10, 10, 120, 24, CBS_DROPDOWNLIST);
    ASSERT_TRUE(host.Create());
    EXPECT_TRUE(combo->IsListOnly());
    EXPECT_EQ(combo->Edit(), nullptr);
    // With no edit part there is nothing to validate: the validator is not kept and IsValid stays
    // true.
    combo->SetValidator(new ItLowRangeValidator(1, 2));
    EXPECT_EQ(combo->GetValidator(), nullptr);
    EXPECT_TRUE(combo->IsValid(true));
    combo->SetText("beta");
    EXPECT_EQ(combo->GetSelIndex(), 1);
    EXPECT_EQ(WindowText(combo->HWindow), "beta");
    // An unlisted text is appended behind the three resource items, hence index 3.
    combo->SetText("delta");
    EXPECT_EQ(combo->GetSelIndex(), 3);
}

TEST(FsComboBoxEditing, SetTextAppendsSelectsAndMarksTheEdit) {
    Host host;
    auto* combo = new FsComboBox(&host, kListId, 10, 10, 120, 24, CBS_DROPDOWN);
    ASSERT_TRUE(host.Create());
    HWND edit = combo->Edit()->HWindow;
    ASSERT_TRUE(edit);
    // An empty text is not added to the list.
    combo->SetText("");
    EXPECT_EQ(combo->GetCount(), 3);
    combo->SetText("delta");
    EXPECT_EQ(ListOf(*combo).back(), "delta");
    EXPECT_EQ(combo->GetSelIndex(), 3);
    EXPECT_EQ(WindowText(edit), "delta");
    int start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end) << "the edit's selection is removed";
    EXPECT_EQ(start, 5) << "the caret stays after the text";
    // The edit counts as modified even though the text came from SetText and not from typing.
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 1);
    combo->SetText("beta"); // already listed: only selected
    EXPECT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(combo->GetSelIndex(), 1);
}

TEST(FsComboBoxEditing, TabOutOfRangeKeepsTheFocusAndLeavingValidAddsTheText) {
    Host host;
    auto* combo = new FsComboBox(&host, kMissingId, 10, 10, 120, 24, CBS_DROPDOWN);
    ASSERT_TRUE(host.Create());
    combo->SetValidator(new ItLowRangeValidator(1, 10, "Count"));
    HWND edit = combo->Edit()->HWindow;
    // Must be in place before the first Tab, since the rejected value brings up a message box.
    Boxes boxes;
    SetFocus(edit);
    Type(edit, "50");
    // The key is sent straight to the edit's window procedure, so the test needs no message loop.
    SendMessage(edit, WM_KEYDOWN, VK_TAB, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find("1 - 10"), std::string::npos);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(ListOf(*combo).empty());
    EXPECT_FALSE(host.CanClose());
    EXPECT_EQ(boxes.shown.size(), 2u); // closing reports once

    // Clears the rejected 50 first; otherwise the 7 would be typed into the old text.
    SetWindowText(edit, "");
    Type(edit, "7");
    SendMessage(edit, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), host.next->HWindow);
    EXPECT_EQ(ListOf(*combo), (std::vector<std::string>{"7"}));
    EXPECT_EQ(combo->GetSelIndex(), 0);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(host.CanClose());
}

TEST(CSComboNumbers, KeepsTheListSortedWithThreeDecimals) {
    Host host;
    auto* combo = new CSCombo(&host, kMissingId, 10, 10, 120, 24, CBS_DROPDOWN);
    ASSERT_TRUE(host.Create());
    for (const char* t : {"5", "1", "2"}) combo->AddString(t);
    EXPECT_EQ(ListOf(*combo), (std::vector<std::string>{"1.000", "2.000", "5.000"}));
    // The cases run in order on one list, so each index depends on the rows before it. From 1, 2,
    // 5: 2.5 lands at 2; 2.0004 rounds to the listed 2.000 at 1; -0.0005 goes to the front as
    // -0.001, which puts 0 at 1; -9000 then moves 0.000 to index 2, where abc finds it. A result
    // of -1 means the text was refused.
    struct Case {
        const char* text;
        int index;
        const char* listed; // at that index afterwards; null: nothing added
    } cases[] = {
        {"2.5", 2, "2.500"},       {"2.0004", 1, nullptr}, {"-0.0005", 0, "-0.001"}, {"0", 1, "0.000"},
        {"", -1, nullptr},         {"1e300", -1, nullptr}, {"inf", -1, nullptr},     {"-1e30", -1, nullptr},
        {"-9000", 0, "-9000.000"}, {"abc", 2, nullptr}, // reads as 0: the 0.000 already listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int before = combo->GetCount();
        EXPECT_EQ(combo->add(c.text), c.index);
        EXPECT_EQ(combo->GetCount(), before + (c.listed ? 1 : 0));
        // The check on listed also keeps an index of -1 from being used as a subscript.
        if (c.listed) { EXPECT_EQ(ListOf(*combo)[size_t(c.index)], c.listed); }
    }
    // Messages from outside sort too, and the index of an insert is ignored.
    SendMessage(combo->HWindow, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("4"));
    SendMessage(combo->HWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("3"));
    std::vector<std::string> items = ListOf(*combo);
    // Had the insert position 0 been honoured, 4.000 would stand at the front and be absent from
    // these last four.
    EXPECT_EQ(std::vector<std::string>(items.end() - 4, items.end()),
              (std::vector<std::string>{"2.500", "3.000", "4.000", "5.000"}));
}

TEST(CSComboNumbers, TypingANumberAndTabbingOutListsItFormatted) {
    Host host;
    auto* combo = new CSCombo(&host, kMissingId, 10, 10, 120, 24, CBS_DROPDOWN);
    ASSERT_TRUE(host.Create());
    for (const char* t : {"1", "2", "5"}) combo->AddString(t);
    HWND edit = combo->Edit()->HWindow;
    SetFocus(edit);
    Type(edit, "3");
    SendMessage(edit, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(ListOf(*combo), (std::vector<std::string>{"1.000", "2.000", "3.000", "5.000"}));
    // Leaving the edit also rewrites its own text in the listed form, so the edit and the selected
    // item agree.
    EXPECT_EQ(WindowText(edit), "3.000");
    EXPECT_EQ(combo->GetSelIndex(), 2);
}

}  // namespace combo_box_test
