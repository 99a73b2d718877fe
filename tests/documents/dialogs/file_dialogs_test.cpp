// The Open and Save dialogs: filters, the flags the dialogs get, names in
// and out, several names, the remembered position, the provider's part and
// the preview panel. A hook acts for the user.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "system/folder_options.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "tests/documents/docs/docs_fixture.h"
#include "tests/gui/dialogs/dialog_fixture.h"
#include "tests/support/test_provider.h"

namespace file_dialogs_test {

namespace {

using dialogs_test::FindById;

// Copies a name, with its closing zero, into a new[] array for calls that take a char** and may
// replace the pointer. The caller frees what stands there afterwards with delete[].
char* NewName(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Window texts are in the program's code page; as UTF-8 they can be compared with the literals of
// this file.
std::string Utf8Text(plat::HWND h) { return plat::CodePageToUtf8(plat::WindowText(h)); }

// Gives each test a fresh folder with three drawings (.zdr), a .zfr, a .txt and an empty
// subfolder. The expected lists below depend on exactly this set, so a file added here changes
// them.
class FileDialogs : public dialogs_test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        docs = dir.file("docs");
        std::filesystem::create_directories(docs + "/sub");
        for (const char* n : {"a.zdr", "b.zdr", "c.zdr", "d.zfr", "notes.txt"})
            std::ofstream(docs + "/" + n) << "x";
    }
    void TearDown() override {
        // Hooks capture locals of the tests by reference; removing the hook here keeps a later
        // dialog from calling one whose test has ended, also when a test stopped at a failed
        // ASSERT.
        plat::SetFileDialogHook(nullptr);
        MainWindowTest::TearDown();
    }

    // Runs one SelectFileName with the hook; the resulting name.
    bool Open(std::string& name, const std::function<int(plat::HWND, plat::OPENFILENAME&)>& hook,
              PreviewFunction preview = nullptr, unsigned long* flags = nullptr) {
        plat::SetFileDialogHook(hook);
        // An empty name goes in as a null pointer, as from a caller that has no name yet.
        char* n = name.empty() ? nullptr : NewName(name);
        bool ok = SelectFileName(&n, sfeWork, true, GetFileExtension(0), GetFileFilter(0), false, nullptr,
                                 nullptr, flags, nullptr, 0, nullptr, preview, nullptr);
        // The name is read back after a cancel too, since the call changes it even then:
        // docs/a.zdr comes back as a.zdr.
        name = n ? n : "";
        delete[] n;
        return ok;
    }

    z5test::TempDir dir;
    std::string docs;
};

// Checks the resource numbers each kind of file gives and the filter index found for an extension.
// Kinds 0 and 1 share one filter string, and kind 52 has no extension, which shows as 0.
TEST(FileFilters, KindsGiveTheirStringsAndIndexes) {
    EXPECT_EQ(GetFileFilter(0), 20372u);
    EXPECT_EQ(GetFileFilter(1), 20372u);
    EXPECT_EQ(GetFileFilter(43), 20414u);
    EXPECT_EQ(GetFileExtension(43), 20465u);
    EXPECT_STREQ(GetTextFileExtension(43), "txt");
    EXPECT_EQ(GetFileExtension(52), 0u);
    EXPECT_EQ(GetFileExtension(51), 20451u);
    EXPECT_STREQ(GetTextFileExtension(51), "lfr");
    // A filter string is made of pairs, a description and its pattern, with a bar after each part;
    // here there are two pairs.
    EXPECT_EQ(plat::CodePageToUtf8(GetTextFileFilter(43)),
              "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*|");
    // The index counts the pairs from 1. In filter 20372 "zfr" belongs to the fourth pair and
    // "zsp" to the sixth; in 20375 "zfr" has no pair and the index is 0.
    struct Case {
        unsigned filter;
        const char* extension;
        int index;
    } cases[] = {
        {20391, "zfr", 1}, {20372, "zfr", 4}, {20372, "zsp", 6}, {20383, "tif", 1}, {20375, "zfr", 0}};
    for (const Case& c : cases) {
        // The data is made anew for each case, so an index found earlier cannot pass for a result.
        OpFileDialogData data;
        data.Filter = ItResId(c.filter, Z5View01Instance());
        PrepareFilterIndex(data, c.extension);
        EXPECT_EQ(data.FilterIndex, c.index) << c.filter << " " << c.extension;
    }
}

// Without flags from the caller the base is 0x4844; with them it is 0x4840 plus the caller's, so
// 0x1 gives 0x4841. Opening adds 0x1000, several names 0x200 more, saving 0x8002. The bits in
// "off" are taken out last: saving with 0x2 off leaves 0x4844 | 0x8000.
TEST_F(FileDialogs, FlagsTheDialogGets) {
    uint32_t seen = 0;
    plat::SetFileDialogHook([&](plat::HWND, plat::OPENFILENAME& ofn) {
        seen = ofn.flags;
        // Cancelling at once is enough, as the flags are complete when the hook is called.
        return int(plat::IDCANCEL);
    });
    struct Case {
        bool open, several;
        unsigned long flags, off;
        bool hasFlags;
        uint32_t want;
    } cases[] = {
        {true, false, 0, 0, false, 0x4844 | 0x1000},    {true, false, 0x1, 0, true, 0x4841 | 0x1000},
        {false, false, 0, 0, false, 0x4844 | 0x8002},   {true, true, 0, 0, false, 0x4844 | 0x1000 | 0x200},
        {false, false, 0, 0x2, false, 0x4844 | 0x8000}, {true, false, 0x10, 0x4, true, 0x4850 | 0x1000},
    };
    for (const Case& c : cases) {
        // The calls take pointers to both values and may write through them, so they get copies
        // and the table stays as it is.
        unsigned long flags = c.flags, off = c.off;
        char* name = nullptr;
        SArray<char*> names;
        // Absent flags go in as a null pointer and not as a pointer to zero, because the two give
        // different results: the 0x4 bit comes in just for the null pointer.
        if (c.several)
            SelectFileNames(names, sfeNone, 0u, 20372u, false, nullptr, nullptr,
                            c.hasFlags ? &flags : nullptr, c.off ? &off : nullptr, 0, nullptr, nullptr);
        else
            SelectFileName(&name, sfeNone, c.open, 0u, 20372u, false, nullptr, nullptr,
                           c.hasFlags ? &flags : nullptr, c.off ? &off : nullptr, 0, nullptr, nullptr,
                           nullptr);
        EXPECT_EQ(seen, c.want) << c.open << c.several << c.flags;
        delete[] name;
    }
}

// Follows one name through three dialogs: a full path that is cancelled, a path with a drive
// letter that is cancelled, and a choice that is confirmed.
TEST_F(FileDialogs, OneNameStartsInItsFolderAndComesBackFull) {
    std::string name = docs + "/a.zdr";
    std::string folder, field;
    // The folder and the field are read inside the hook, while the dialog still exists.
    EXPECT_FALSE(Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        folder = plat::FileDialogFolder(d);
        field = plat::WindowText(plat::GetDlgItem(d, plat::kFileNameEdit));
        return int(plat::IDCANCEL);
    }));
    EXPECT_EQ(folder, docs);
    EXPECT_EQ(field, "a.zdr");
    EXPECT_EQ(name, "a.zdr"); // cut to its file part
    // One dialog sends two notices, told apart by wParam: 0 for the first and 1 for the second.
    auto notices = dialogs_test::Notices(WM_Z5_FILE_DIALOG);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].wParam, 0u);
    EXPECT_EQ(notices[1].wParam, 1u);

    // A drive-letter name of stored documents.
    plat::SetDriveRoot('d', dir.path().string());
    // With drive d rooted at the temporary folder, d:\docs\b.zdr is docs/b.zdr, and the dialog is
    // expected to show the real folder and not the drive form.
    name = "d:\\docs\\b.zdr";
    EXPECT_FALSE(Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        folder = plat::FileDialogFolder(d);
        field = plat::WindowText(plat::GetDlgItem(d, plat::kFileNameEdit));
        return int(plat::IDCANCEL);
    }));
    plat::SetDriveRoot('d', "");
    EXPECT_EQ(folder, docs);
    EXPECT_EQ(field, "b.zdr");

    // A choice comes back trimmed and is remembered for the work folder.
    name.clear();
    std::vector<std::string> listed;
    // No name goes in, so the hook opens the folder itself before it reads the list and chooses.
    EXPECT_TRUE(Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        plat::FileDialogOpenFolder(d, docs);
        listed = plat::FileDialogFiles(d);
        plat::FileDialogSelect(d, "  c.zdr ");
        return int(plat::IDOK);
    }));
    EXPECT_EQ(name, docs + "/c.zdr");
    // The kind sfeWork decides which remembered folder follows the choice; with sfeLibs it is the
    // libraries' folder, as a later test checks.
    EXPECT_EQ(std::string(GetCurrWorkPath()), docs);
    // The default extension chose the drawings' type; folders follow.
    EXPECT_EQ(listed, (std::vector<std::string>{"a.zdr", "b.zdr", "c.zdr", "..", "sub"}));
}

// The dialog opens with the keyboard in the name field and its text
// selected: what the user types at once replaces it.
TEST_F(FileDialogs, TheNameFieldHasTheKeyboardAndTypingReplacesIt) {
    // Both starts matter: an empty field has nothing to select, while a filled one must have its
    // whole text selected.
    for (const char* initial : {"", "a.zdr"}) {
        SCOPED_TRACE(initial);
        std::string name = initial[0] ? docs + "/" + initial : std::string();
        bool focused = false;
        std::string field;
        EXPECT_FALSE(Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
            plat::HWND edit = plat::GetDlgItem(d, plat::kFileNameEdit);
            focused = edit && plat::GetFocus() == edit;
            // The letters go to whichever window has the focus, so they reach the field just when
            // the focus is right. Were "a.zdr" not selected, the field would end up holding both
            // names.
            for (char c : std::string("b.zdr")) plat::SendMessage(plat::GetFocus(), plat::WM_CHAR, c, 0);
            field = plat::WindowText(edit);
            return int(plat::IDCANCEL);
        }));
        EXPECT_TRUE(focused);
        EXPECT_EQ(field, "b.zdr");
    }
}

// The Save dialog keeps the name it proposes from folder to folder; what a
// dialog refuses it says (an empty name, a file or a folder that is not
// there, also a folder gone while the dialog shows it); one list at a time
// shows a choice.
TEST_F(FileDialogs, TheSaveNameStaysAndEveryRefusalIsTold) {
    std::vector<std::string> boxes;
    // The hook answers each message box with OK, so none waits for a user, and keeps its text for
    // comparison. The hook found here is put back at the end.
    plat::MessageBoxHook previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(plat::CodePageToUtf8(r.text));
        return int(plat::IDOK);
    });
    auto field = [](plat::HWND d) { return plat::WindowText(plat::GetDlgItem(d, plat::kFileNameEdit)); };
    // Sends what a control sends its dialog: the id in the low word, the code in the high word and
    // the control's window in lParam. LB_SETCURSEL alone sends no notification, so the tests
    // follow it with this.
    auto command = [](plat::HWND d, int id, unsigned code) {
        plat::SendMessage(d, plat::WM_COMMAND, plat::MAKEWPARAM(unsigned(id), code),
                          plat::LPARAM(plat::GetDlgItem(d, id)));
    };
    // Puts a text into the name field and presses OK from within the hook. If the dialog refuses
    // or changes folder, the hook goes on with the same dialog.
    auto typed = [](plat::HWND d, const char* text) {
        plat::SetWindowText(plat::GetDlgItem(d, plat::kFileNameEdit), text);
        plat::SendMessage(d, plat::WM_COMMAND, plat::IDOK, 0);
    };
    std::vector<std::string> fields;
    std::string folder;
    // The dialog starts in docs/sub with plan.zdr. The walk goes up to docs, back into sub by
    // typing its name, and up once more with another name in the field.
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
        fields.push_back(field(d));
        // A double-click on "..", the first folder listed.
        plat::SendMessage(plat::GetDlgItem(d, plat::kFileFolderList), plat::LB_SETCURSEL, 0, 0);
        command(d, plat::kFileFolderList, plat::LBN_DBLCLK);
        fields.push_back(field(d));
        // A folder's name typed and confirmed: that folder, the name back.
        typed(d, "sub");
        // Typing "sub" overwrote the proposed name, so plan.zdr here shows that the dialog put it
        // back after entering the folder.
        fields.push_back(field(d));
        // Taken before the next double-click leaves the folder again, so docs/sub is expected.
        folder = plat::FileDialogFolder(d);
        // A name typed stays too.
        plat::SetWindowText(plat::GetDlgItem(d, plat::kFileNameEdit), "other.zdr");
        plat::SendMessage(plat::GetDlgItem(d, plat::kFileFolderList), plat::LB_SETCURSEL, 0, 0);
        command(d, plat::kFileFolderList, plat::LBN_DBLCLK);
        fields.push_back(field(d));
        return int(plat::IDCANCEL);
    });
    char* name = NewName(docs + "/sub/plan.zdr");
    EXPECT_FALSE(SelectFileName(&name, sfeWork, false, GetFileExtension(0), GetFileFilter(0), false, nullptr,
                                nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    delete[] name;
    EXPECT_EQ(fields, (std::vector<std::string>{"plan.zdr", "plan.zdr", "plan.zdr", "other.zdr"}));
    EXPECT_EQ(folder, docs + "/sub");
    // Moving between folders is no refusal, so no box may have come up.
    EXPECT_TRUE(boxes.empty());

    // Refusals: each told, the dialog stays.
    const struct {
        bool open;
        std::string typed;
        std::string box;
    } refusals[] = {
        {false, "", "Укажите имя файла."},
        {true, "", "Укажите имя файла."},
        {true, "nosuch.zdr", docs + "/nosuch.zdr\nнет такого файла"},
        {true, "gone/x.zdr", docs + "/gone\nпапки нет"},
        {false, "gone/x.zdr", docs + "/gone\nпапки нет"},
        {true, std::string(1500, 'n') + ".zdr", docs + "/" + std::string(1500, 'n') + ".zdr\nнет такого файла"},
    };
    // The missing file is tried just with the Open dialog, because a Save dialog may name a file
    // that does not exist. The name of 1500 letters checks that the path reaches the message
    // uncut.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed);
        boxes.clear();
        bool stayed = false;
        plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
            plat::FileDialogOpenFolder(d, docs);
            typed(d, r.typed.c_str());
            // A refusal must leave both the window and its folder alone, also for "gone/x.zdr",
            // which names another folder.
            stayed = plat::IsWindow(d) && plat::FileDialogFolder(d) == docs;
            return int(plat::IDCANCEL);
        });
        char* n = nullptr;
        EXPECT_FALSE(SelectFileName(&n, sfeWork, r.open, GetFileExtension(0), GetFileFilter(0), false, nullptr,
                                    nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
        delete[] n;
        EXPECT_TRUE(stayed);
        // Comparing the whole list also checks that the refusal is told once and not twice.
        EXPECT_EQ(boxes, std::vector<std::string>{r.box});
    }

    // A folder gone while the dialog shows it; then one list at a time
    // shows a choice.
    boxes.clear();
    // This folder is empty, so the plain remove in the hook can delete it while the dialog shows
    // it.
    std::filesystem::create_directories(docs + "/brief");
    std::string afterGone;
    int fileChoice = 0, folderChoice = 0;
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
        plat::FileDialogOpenFolder(d, docs + "/brief");
        std::filesystem::remove(docs + "/brief");
        typed(d, "x.zdr");
        // The dialog still names the vanished folder as its own; it does not move elsewhere by
        // itself.
        afterGone = plat::FileDialogFolder(d);
        plat::FileDialogOpenFolder(d, docs);
        // In the list of files, index 1 is b.zdr; in the list of folders it is "sub", after "..".
        // Each selection is followed by its notification, which lets the dialog clear the other
        // list.
        plat::SendMessage(plat::GetDlgItem(d, plat::kFileList), plat::LB_SETCURSEL, 1, 0);
        command(d, plat::kFileList, plat::LBN_SELCHANGE);
        plat::SendMessage(plat::GetDlgItem(d, plat::kFileFolderList), plat::LB_SETCURSEL, 1, 0);
        command(d, plat::kFileFolderList, plat::LBN_SELCHANGE);
        fileChoice = int(plat::SendMessage(plat::GetDlgItem(d, plat::kFileList), plat::LB_GETCURSEL, 0, 0));
        folderChoice = int(plat::SendMessage(plat::GetDlgItem(d, plat::kFileFolderList), plat::LB_GETCURSEL, 0, 0));
        return int(plat::IDCANCEL);
    });
    char* n = nullptr;
    EXPECT_FALSE(SelectFileName(&n, sfeWork, false, GetFileExtension(0), GetFileFilter(0), false, nullptr, nullptr,
                                nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    delete[] n;
    EXPECT_EQ(afterGone, docs + "/brief");
    EXPECT_EQ(boxes, std::vector<std::string>{docs + "/brief\nпапки нет"});
    // LB_GETCURSEL gives -1 when nothing is selected: choosing the folder took away the choice of
    // the file.
    EXPECT_EQ(fileChoice, -1);
    EXPECT_EQ(folderChoice, 1);
    plat::SetMessageBoxHook(previous);
}

// '?', '*' and '[' in a name typed into a Save dialog are letters of it; in
// an Open dialog they name the file that has them, and '*' or '?' in a name
// no file has lists what it matches (in the folder it names). The dialog
// stays wherever it lists or says why.
TEST_F(FileDialogs, MarksTypedAreLettersOfANameUnlessAnOpenDialogListsBy) {
    // This file really has a mark in its name, so "q?.zdr" typed into an Open dialog must choose
    // it and not start a listing.
    std::ofstream(docs + "/q?.zdr") << "x";
    std::ofstream(docs + "/sub/e.zdr") << "x";
    std::ofstream(docs + "/sub/f.txt") << "x";
    doctest::BoxRecorder boxes;
    // After a refusal the list is still the one for drawings. It includes q?.zdr, while the
    // pattern "?.zdr" leaves it out, since that name has two letters before the dot.
    const std::vector<std::string> drawings = {"a.zdr", "b.zdr", "c.zdr", "q?.zdr"};
    const struct {
        bool open;
        std::string typed;
        std::string chosen;              // the name the dialog gives back; "" when it stays
        std::string folder;              // where it stays
        std::vector<std::string> listed; // the files it lists then
        std::string box;
    } cases[] = {
        {false, "a?b*[c].txt", docs + "/a?b*[c].txt", "", {}, ""},
        {false, "*.zdr", docs + "/*.zdr", "", {}, ""},
        {true, "q?.zdr", docs + "/q?.zdr", "", {}, ""},
        {true, "*.txt", "", docs, {"notes.txt"}, ""},
        {true, "?.zdr", "", docs, {"a.zdr", "b.zdr", "c.zdr"}, ""},
        {true, "sub/*", "", docs + "/sub", {"e.zdr", "f.txt"}, ""},
        {true, docs + "/sub/*.zdr", "", docs + "/sub", {"e.zdr"}, ""},
        {true, "gone/*.zdr", "", docs, drawings, docs + "/gone\nпапки нет"},
        {true, "[a].zdr", "", docs, drawings, docs + "/[a].zdr\nнет такого файла"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.texts.clear();
        std::string folder;
        std::vector<std::string> listed;
        plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
            plat::FileDialogOpenFolder(d, docs);
            plat::SetWindowText(plat::GetDlgItem(d, plat::kFileNameEdit), c.typed.c_str());
            // When this OK is accepted, the call succeeds with the name although the hook returns
            // IDCANCEL below; the cancel counts just for a dialog that stayed.
            plat::SendMessage(d, plat::WM_COMMAND, plat::IDOK, 0);
            folder = plat::FileDialogFolder(d);
            listed = plat::FileDialogFiles(d);
            // The list holds the files first, then ".." and the folders, so cutting from ".." on
            // leaves the files.
            listed.erase(std::find(listed.begin(), listed.end(), ".."), listed.end()); // files only
            return int(plat::IDCANCEL);
        });
        char* n = nullptr;
        const bool ok = SelectFileName(&n, sfeNone, c.open, GetFileExtension(0), GetFileFilter(0), false,
                                       nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
        // The name is read just after a success; after a cancel the pointer may still be null.
        EXPECT_EQ(ok ? std::string(n) : std::string(), c.chosen);
        delete[] n;
        if (!ok) {
            EXPECT_EQ(folder, c.folder);
            EXPECT_EQ(listed, c.listed);
        }
        EXPECT_EQ(boxes.texts, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
}

// A pattern that lists no file says so below the lists, in the words of the
// dialog; one that lists files says nothing. The name field emptied, as a
// user empties it, lists by the type chosen again.
TEST_F(FileDialogs, APatternsEmptyListSaysSoAndEmptyingTheNameEndsThePattern) {
    // What the dialog shows at one moment: its files and the note below the lists.
    struct Seen {
        std::vector<std::string> listed;
        std::string note;
    };
    std::vector<Seen> seen;
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
        plat::HWND field = plat::GetDlgItem(d, plat::kFileNameEdit);
        auto look = [&] {
            std::vector<std::string> listed = plat::FileDialogFiles(d);
            listed.erase(std::find(listed.begin(), listed.end(), ".."), listed.end()); // files only
            seen.push_back({listed, Utf8Text(plat::GetDlgItem(d, plat::kFileListNote))});
        };
        // Confirms a pattern as a user would and records the result at once, before the next step
        // changes it.
        auto typed = [&](const char* text) {
            plat::SetWindowText(field, text);
            plat::SendMessage(d, plat::WM_COMMAND, plat::IDOK, 0);
            look();
        };
        plat::FileDialogOpenFolder(d, docs);
        look();
        typed("*.xyz");
        typed("*.txt");
        typed("*.xyz");
        // Select all, Delete.
        plat::SendMessage(field, plat::EM_SETSEL, 0, -1);
        // No OK follows the deletion: emptying the field is itself what ends the pattern and
        // brings the drawings back.
        plat::SendMessage(field, plat::WM_CLEAR, 0, 0);
        look();
        // A pattern into another folder that has none of it says so there.
        typed("sub/*.zdr");
        return int(plat::IDCANCEL);
    });
    char* n = nullptr;
    EXPECT_FALSE(SelectFileName(&n, sfeNone, true, GetFileExtension(0), GetFileFilter(0), false, nullptr, nullptr,
                                nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    delete[] n;
    const std::vector<std::string> drawings = {"a.zdr", "b.zdr", "c.zdr"};
    const std::string none = "Нет файлов по образцу «*.xyz»";
    // Six looks are due: the folder as opened, three patterns, the emptied field and the pattern
    // for the subfolder. The ASSERT keeps the loop within the expected array.
    ASSERT_EQ(seen.size(), 6u);
    const Seen expected[] = {{drawings, ""},
                             {{}, none},
                             {{"notes.txt"}, ""},
                             {{}, none},
                             {drawings, ""},
                             {{}, "Нет файлов по образцу «*.zdr»"}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].listed, expected[i].listed);
        EXPECT_EQ(seen[i].note, expected[i].note);
    }
}

// A check of the caller's refuses a name (it says why itself, in a box that
// carries the dialog's title, not the program's): the dialog stays with the
// name, and gives back the one the check takes.
TEST_F(FileDialogs, ANameTheCallerRefusesKeepsTheDialog) {
    // Holds the names handed to the check and the captions of the boxes, in the order they came.
    std::vector<std::string> checked, captions;
    std::string fieldAfter, title;
    plat::MessageBoxHook previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        captions.push_back(r.caption);
        return int(plat::IDOK);
    });
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
        title = plat::WindowText(d);
        plat::FileDialogOpenFolder(d, docs);
        // The first name is confirmed from within the hook, so the hook can see the dialog after
        // the refusal. The second is just put into the field and confirmed by the IDOK the hook
        // returns.
        plat::SetWindowText(plat::GetDlgItem(d, plat::kFileNameEdit), "refused.txt");
        plat::SendMessage(d, plat::WM_COMMAND, plat::IDOK, 0);
        fieldAfter = plat::WindowText(plat::GetDlgItem(d, plat::kFileNameEdit));
        plat::SetWindowText(plat::GetDlgItem(d, plat::kFileNameEdit), "taken.txt");
        return int(plat::IDOK);
    });
    char* n = nullptr;
    EXPECT_TRUE(SelectFileName(&n, sfeNone, false, GetFileExtension(43), GetFileFilter(43), false, nullptr,
                               nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                               [&](const char* name) {
                                   // The check refuses its first call and takes the second. It
                                   // shows its own box through FileWriteError before it returns
                                   // false.
                                   checked.push_back(name);
                                   if (checked.size() > 1) return true;
                                   FileWriteError(name, "no");
                                   return false;
                               }));
    // The field held bare names, but the check gets them with their folder, in the form the caller
    // will receive.
    EXPECT_EQ(checked, (std::vector<std::string>{docs + "/refused.txt", docs + "/taken.txt"}));
    EXPECT_EQ(fieldAfter, "refused.txt");
    EXPECT_STREQ(n, (docs + "/taken.txt").c_str());
    delete[] n;
    EXPECT_FALSE(title.empty());
    // One refusal brings one box, and its caption equals the title of the dialog it belongs to.
    EXPECT_EQ(captions, std::vector<std::string>{title});
    // Past the dialog, a box without a caption has the program's again.
    captions.clear();
    // A null caption asks for the default one, which must no longer be the title of the closed
    // dialog.
    SysMessageBox("x", nullptr, plat::MB_OK);
    // Put back before the ASSERT below, which would leave the test on failure and skip it.
    plat::SetMessageBoxHook(previous);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0], title);
}

// Checks what a confirmed dialog hands back besides the name: the read-only mark through the flags
// and the chosen type through the index.
TEST_F(FileDialogs, TheReadOnlyBoxAndTheTypeComeBack) {
    plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
        plat::FileDialogOpenFolder(d, docs);
        plat::FileDialogSetType(d, 8); // all files
        plat::HWND box = plat::GetDlgItem(d, plat::kFileReadOnlyBox);
        // BM_SETCHECK changes the mark without telling the dialog, so the click is sent to it
        // separately.
        plat::SendMessage(box, plat::BM_SETCHECK, 1, 0);
        plat::SendMessage(d, plat::WM_COMMAND, plat::MAKEWPARAM(plat::kFileReadOnlyBox, plat::BN_CLICKED),
                          reinterpret_cast<plat::LPARAM>(box));
        plat::FileDialogSelect(d, "notes.txt");
        return int(plat::IDOK);
    });
    // Zero flags passed by pointer are not the same as none: the base is then 0x4840, without the
    // 0x4 bit.
    unsigned long flags = 0;
    int index = 0;
    char* name = nullptr;
    // An ASSERT, because the name is read below and would be null after a failure.
    ASSERT_TRUE(SelectFileName(&name, sfeNone, true, GetFileExtension(0), GetFileFilter(0), false, nullptr,
                               nullptr, &flags, nullptr, 0, &index, nullptr, nullptr));
    EXPECT_EQ(std::string(name), docs + "/notes.txt");
    // The caller's variable comes back with the flags the dialog worked with, and OFN_READONLY is
    // added for the ticked box.
    EXPECT_EQ(flags, 0x4840ul | 0x1000 | plat::OFN_READONLY);
    EXPECT_EQ(index, 8);
    delete[] name;
}

// First the provider refuses a name chosen in the dialog, then it supplies the name itself. Both
// scripts hold the same access answer, so what differs is where the name comes from; the second
// call also passes true where the helper Open passes false.
TEST_F(FileDialogs, AnOpenChoiceTheProviderRefusesFails) {
    z5test::TestProvider provider;
    z5test::TestProvider::MarkAsProvider();
    provider.Script({"ZGOSP_GetAccessMode i2:3"});
    // These options are shared by the whole program, so the end of the test sets them back.
    FileOpt::opt->useProvider = true;
    FileOpt::opt->provider = "Test.OpenSaveProvider";
    doctest::BoxRecorder boxes;
    std::string name = docs + "/a.zdr";
    EXPECT_FALSE(Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        plat::FileDialogSelect(d, "a.zdr");
        return int(plat::IDOK);
    }));
    // The count is asserted first because the next check reads the first text.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Доступ к файлу\n" + docs + "/a.zdr\nзапрещен системой управления документами");

    // A provider that takes the choice: no dialog at all.
    OpenSaveProvider_Release(false);
    // The provider was released before this new script. The name has a space on each side and is
    // expected without them.
    provider.Script({"ZGOSP_OpenName i2:1", "ZGOSP_Name s: /pdm/x.zdr ", "ZGOSP_GetAccessMode i2:3"});
    bool dialogShown = false;
    // This hook would cancel the dialog if one came up, so a success below also means that the
    // name did not pass through it.
    plat::SetFileDialogHook([&](plat::HWND, plat::OPENFILENAME&) {
        dialogShown = true;
        return int(plat::IDCANCEL);
    });
    char* n = nullptr;
    EXPECT_TRUE(SelectFileName(&n, sfeNone, true, GetFileExtension(0), GetFileFilter(0), true, nullptr,
                               nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_STREQ(n, "/pdm/x.zdr");
    EXPECT_FALSE(dialogShown);
    delete[] n;
    // The provider is released while the options still name it; they are cleared afterwards.
    OpenSaveProvider_Release(false);
    FileOpt::opt->useProvider = false;
    FileOpt::opt->provider = "";
}

// Quoted names in one field are split into full paths, and a bare name gives one path. If one of
// the names is missing, the whole call fails and returns no names, not even those that exist.
TEST_F(FileDialogs, SeveralNamesComeBackWithTheirFolder) {
    struct Case {
        const char* field;
        std::vector<std::string> want;
    } cases[] = {
        {R"("a.zdr" "b.zdr" "c.zdr")", {docs + "/a.zdr", docs + "/b.zdr", docs + "/c.zdr"}},
        {"b.zdr", {docs + "/b.zdr"}},
        {R"("a.zdr" "missing.zdr")", {}},
    };
    for (const Case& c : cases) {
        plat::SetFileDialogHook([&](plat::HWND d, plat::OPENFILENAME&) {
            plat::FileDialogOpenFolder(d, docs);
            plat::FileDialogSelect(d, c.field);
            return int(plat::IDOK);
        });
        // The array holds pointers that belong to the caller, so each name is copied and then
        // freed with delete[].
        SArray<char*> names;
        bool ok = SelectFileNames(names, sfeLibs, GetFileExtension(2), GetFileFilter(2), false, nullptr,
                                  nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        std::vector<std::string> got;
        for (char* n : names) {
            got.push_back(n);
            delete[] n;
        }
        // An empty list of wanted names stands for a call that must fail.
        EXPECT_EQ(ok, !c.want.empty()) << c.field;
        EXPECT_EQ(got, c.want) << c.field;
        // The remembered folder for libraries is checked just after a success, since a failed call
        // has no choice to remember.
        if (ok) { EXPECT_EQ(std::string(GetCurrLibsPath()), docs); }
    }
}

// The first expectation holds while no earlier dialog has left its position behind. The second
// shows that the position is kept on closing, even when the dialog is cancelled.
TEST_F(FileDialogs, FirstCentredThenWhereTheLastClosed) {
    plat::RECT first{}, second{};
    std::string name;
    Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        plat::GetWindowRect(d, &first);
        plat::SetWindowPos(d, nullptr, 37, 41, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        return int(plat::IDCANCEL);
    });
    int w = first.right - first.left, h = first.bottom - first.top;
    // The screen and the dialog are halved separately, and the rounding matters: a screen of 1024
    // and a width of 301 give 512 - 150 = 362, while halving the difference would give 361.
    EXPECT_EQ(first.left, plat::GetSystemMetrics(plat::SM_CXSCREEN) / 2 - w / 2);
    EXPECT_EQ(first.top, plat::GetSystemMetrics(plat::SM_CYSCREEN) / 2 - h / 2);
    Open(name, [&](plat::HWND d, plat::OPENFILENAME&) {
        plat::GetWindowRect(d, &second);
        return int(plat::IDCANCEL);
    });
    EXPECT_EQ(second.left, 37);
    EXPECT_EQ(second.top, 41);
}

// ---- The preview -------------------------------------------------------------------

struct PreviewCall {
    std::string fileName; // "(null)" without one
    // The state as the function found it, before it added its 10.
    intptr_t state;
    int release;
    plat::RECT rect;
    bool hasWindow;
};
// Shared between the preview function and the tests, because a plain function cannot capture
// locals. Each test that counts calls clears the list first.
std::vector<PreviewCall> g_calls;
// What Preview returns; false makes the panel show the message about a reading error.
bool g_previewAnswer = true;

// Stands in for the drawing function: it notes each call and paints nothing, so the panel keeps
// its own background.
bool Preview(OpPreviewInfo& info) {
    g_calls.push_back({info.fileName ? info.fileName : "(null)", info.state, info.release, info.rect,
                       info.window != nullptr});
    // The change makes the state traceable: if it is carried from call to call, the calls see 0,
    // 10, 20 and so on.
    info.state += 10;
    return g_previewAnswer;
}

// Selects five things in turn and compares the panel's message and the number of preview calls
// after each. Several files or an empty name bring a message without a call, a folder brings a
// call without a name, and a file brings a call with its full path.
TEST_F(FileDialogs, ThePreviewPanelReportsWhatItShows) {
    struct Case {
        const char* select; // typed into the name field
        bool answer;
        const char* message; // UTF-8, "" for none
        const char* called;  // the name the function got, nullptr for no call
    } cases[] = {
        {R"("a.zdr" "b.zdr")", true, "Селектировано несколько файлов.", nullptr},
        {"sub", true, "Файл документа не найден в данной папке.", "(null)"},
        {"", true, "Не определено имя файла документа.", nullptr},
        {"c.zdr", false,
         "При считывании файла документа произошла ошибка. Документ, возможно, отображен некорректно.",
         "c.zdr"},
        {"b.zdr", true, "", "b.zdr"},
    };
    g_calls.clear();
    std::vector<std::string> messages;
    std::vector<size_t> callsAfter;
    plat::RECT panelClient{};
    plat::COLORREF erased = 0;
    std::string name = docs + "/a.zdr";
    Open(
        name,
        [&](plat::HWND d, plat::OPENFILENAME&) {
            plat::HWND panel = FindById(d, IDC_PREVIEW_PANEL);
            plat::HWND text = FindById(d, IDC_PREVIEW_TEXT);
            EXPECT_NE(panel, nullptr);
            // Kept for the checks after the dialog has closed, when the panel can no longer be
            // asked.
            plat::GetClientRect(panel, &panelClient);
            for (const Case& c : cases) {
                // Set before the selection, because the preview runs during it.
                g_previewAnswer = c.answer;
                plat::FileDialogSelect(d, c.select);
                messages.push_back(Utf8Text(text));
                // The running count tells later which selections caused a call; here it should go
                // 0, 1, 1, 2, 3.
                callsAfter.push_back(g_calls.size());
            }
            // Two pixels above the bottom lies within the margin of five that the preview's
            // rectangle leaves free, so this is the panel's own background.
            erased = plat::GetWindowPixel(panel, panelClient.right / 2, panelClient.bottom - 2);
            return int(plat::IDCANCEL);
        },
        Preview);
    size_t before = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].select);
        EXPECT_EQ(messages[i], cases[i].message);
        if (!cases[i].called) {
            EXPECT_EQ(callsAfter[i], before);
        } else {
            // Asserted before the entry at "before" is read, as that entry exists just when a call
            // was made.
            ASSERT_EQ(callsAfter[i], before + 1);
            std::string want = cases[i].called;
            if (want != "(null)") want = docs + "/" + want;
            EXPECT_EQ(g_calls[before].fileName, want);
        }
        before = callsAfter[i];
    }
    // Three calls come from the selections and at least one more from closing the dialog.
    ASSERT_GE(g_calls.size(), 4u);
    // Each call finds the state the one before left.
    for (size_t i = 0; i < g_calls.size(); ++i) EXPECT_EQ(g_calls[i].state, intptr_t(10 * i));
    // The rectangle handed over keeps five pixels free at the left, right and bottom of the panel.
    EXPECT_EQ(g_calls[0].rect.left, 5);
    EXPECT_EQ(g_calls[0].rect.right, panelClient.right - 5);
    EXPECT_EQ(g_calls[0].rect.bottom, panelClient.bottom - 5);
    // The last call: the panel goes.
    EXPECT_EQ(g_calls.back().release, 1);
    // The call at the end has neither a window nor a name, so a preview function must check both
    // before it draws.
    EXPECT_FALSE(g_calls.back().hasWindow);
    EXPECT_EQ(g_calls.back().fileName, "(null)");
    EXPECT_EQ(erased, plat::COLORREF(GetWorkWindowColor()));
}

TEST_F(FileDialogs, SwitchingThePreviewOffHoldsForTheNextDialog) {
    g_calls.clear();
    std::string name = docs + "/a.zdr";
    std::string message;
    bool ticked = false;
    Open(
        name,
        [&](plat::HWND d, plat::OPENFILENAME&) {
            plat::HWND box = FindById(d, IDC_PREVIEW_OFF);
            plat::SendMessage(box, plat::BM_SETCHECK, 1, 0);
            // The click goes to the parent of the box, which is the window that handles it.
            plat::SendMessage(plat::GetParent(box), plat::WM_COMMAND,
                              plat::MAKEWPARAM(IDC_PREVIEW_OFF, plat::BN_CLICKED),
                              reinterpret_cast<plat::LPARAM>(box));
            return int(plat::IDCANCEL);
        },
        Preview);
    // The switch outlives the dialog, even a cancelled one, and the next dialog starts from it.
    EXPECT_FALSE(FilePreviewSwitch());
    Open(
        name,
        [&](plat::HWND d, plat::OPENFILENAME&) {
            ticked = plat::SendMessage(FindById(d, IDC_PREVIEW_OFF), plat::BM_GETCHECK, 0, 0) == 1;
            // A file that exists is chosen, so the message can come just from the switch and not
            // from a missing name.
            plat::FileDialogSelect(d, "b.zdr");
            message = Utf8Text(FindById(d, IDC_PREVIEW_TEXT));
            return int(plat::IDCANCEL);
        },
        Preview);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(message, "Просмотр выключен.");
    // No call that would draw was made: neither in the first dialog, which opened with a name, nor
    // after the selection in the second.
    for (const PreviewCall& c : g_calls) EXPECT_EQ(c.release, 1); // only the last calls
}

} // namespace

}  // namespace file_dialogs_test
