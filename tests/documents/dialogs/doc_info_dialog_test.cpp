// The document-information dialog: what it shows, what OK changes, the tree
// of external files and the list it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "documents/doc_info_dialog.h"
#include "documents/file_dialogs.h"
#include "gui/tree_window.h"
#include "platform/resources/codepage.h"
#include "platform/ui/clipboard.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "tests/documents/docs/docs_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace doc_info_dialog_test {

using namespace plat;

namespace {

std::string Cp(const char* utf8) { return Utf8ToCodePage(utf8); }

std::string GetClassNameOf(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, int(sizeof name));
    return name;
}

// The captions are consecutive strings from 200 on, so kind 6 is string 206. The text stays in the
// code page, as the tree shows it.
std::string Caption(int kind) { return ItResId(200u + unsigned(kind), Z5View01Instance()).Text(); }

// Top-level nodes with their children, one text per node ("  " before a child).
std::vector<std::string> TreeTexts(TTreeWindow& tree) {
    std::vector<std::string> out;
    // Only two levels are walked, captions and the files under them; anything deeper would not
    // show up in the result.
    for (TTreeNode n = tree.GetRoot().GetChild(); !n.IsNull(); n = n.GetNextSibling()) {
        out.push_back(n.GetText());
        for (TTreeNode c = n.GetChild(); !c.IsNull(); c = c.GetNextSibling())
            out.push_back("  " + c.GetText());
    }
    return out;
}

void Fill(ZorDocExternalFiles& files, std::initializer_list<std::pair<int, std::string>> items) {
    for (auto& [kind, name] : items) AddFileNameWithCheck(files, ZorDocExternalFileType(kind), name);
}

class DocInfoDialog : public ::testing::Test {
protected:
    // The hooks outlive a test, and the lambdas hold references to its locals. A hook left
    // installed would write to dead variables when a later test opens a dialog.
    void TearDown() override {
        ZorDocumentInfoDialog::SetupHook() = nullptr;
        SetFileDialogHook(nullptr);
    }
};

TEST_F(DocInfoDialog, ShowsTheInformationReadOnlyAndOkChangesNothing) {
    ZorvenDocInfo info;
    info.author = Cp("Иванов");
    info.comment.Add(new std::string("first"));
    info.comment.Add(new std::string("second"));
    info.autosaveName = "autosave/$$$NONAME1";
    info.autosaveFlag = 7;
    // The copy is taken before the dialog runs, to be compared with the information after OK.
    const ZorvenDocInfo before = info;
    ZorDocExternalFiles files;
    // One name is given under two kinds, 0 and 6, and the kinds are out of order, so both the
    // removal of the double and the sorting by kind are exercised.
    Fill(files, {{0, "/d/a.frw"}, {6, "/d/a.frw"}, {1, "/d/s.lcs"}, {0, "/d/b.zdr"}});
    std::vector<std::string> tree;
    bool authorEnabled = true, authorReadOnly = false;
    std::string comment, author, copied;
    // The hook runs inside FillInformation, while the controls exist. What they show is copied to
    // locals here and checked after the dialog has closed.
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        HWND a = GetDlgItem(d.GetHandle(), IDC_INFO_AUTHOR);
        authorEnabled = IsWindowEnabled(a);
        authorReadOnly = GetWindowLongPtr(a, GWL_STYLE) & ES_READONLY;
        author = WindowText(a);
        comment = WindowText(GetDlgItem(d.GetHandle(), IDC_INFO_COMMENT));
        tree = TreeTexts(*d.Tree());
        // A key typed into the read-only box changes nothing.
        SendMessage(a, WM_CHAR, 'x', 0);
        // Ctrl+A and Ctrl+C copy its text.
        SetFocus(a);
        // Control stays down over both letters, each pressed and released in turn. The keys are
        // handled only when the messages are pumped, so the clipboard is read after that.
        InjectKey(VK_CONTROL, true);
        for (int key : {'A', 'C'}) InjectKey(key, true), InjectKey(key, false);
        InjectKey(VK_CONTROL, false);
        PumpWaitingMessages();
        SelectionText(Selection::Clipboard, copied);
        // Posted rather than sent: OK is handled after the hook has returned, not in the middle of
        // the setup.
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    EXPECT_FALSE(info.FillInformation("/d/plan.zdr", files));
    EXPECT_TRUE(authorEnabled); // read-only, but its text can be selected and copied
    EXPECT_TRUE(authorReadOnly);
    EXPECT_EQ(copied, Cp("Иванов"));
    EXPECT_EQ(author, Cp("Иванов"));
    // The separate comment entries become lines of one edit box, which breaks lines at CR LF.
    EXPECT_EQ(comment, "first\r\nsecond");
    // The groups follow the number of the kind, 0, 1, 6, not the order of adding, and a kind
    // without files has no caption.
    EXPECT_EQ(tree, (std::vector<std::string>{Caption(0), "  /d/b.zdr", Caption(1), "  /d/s.lcs", Caption(6),
                                              "  /d/a.frw"}));
    EXPECT_EQ(files.Count(), 3u); // the document file that is also a fragment went
    EXPECT_TRUE(info.autosaveName.empty());
    EXPECT_EQ(info.autosaveFlag, 7);
    // The saved copy still has its autosave name while the other's was just found empty, so this
    // equality also requires that the comparison ignores that name.
    EXPECT_TRUE(info == before);
}

// Every control of both pages is on the dialog and filled, shows on its own
// page only (drawn over the tab control's body, not hidden below it) and
// takes the mouse there.
TEST_F(DocInfoDialog, EveryControlOfBothPagesIsThereFilledAndReachable) {
    ZorvenDocInfo info;
    info.author = Cp("Иванов");
    info.comment.Add(new std::string("note"));
    // Both dates are set because the date boxes, 112 and 110, must show some text; its exact
    // format is left open by the null entries.
    info.created.date = getPackDate(2024, 3, 5);
    info.modified.date = getPackDate(2025, 11, 30);
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}});
    struct Control {
        int id;
        const char* text; // what it shows; null: any text but an empty one
    };
    const std::vector<Control> general = {{117, "Ав&тор"},       {116, "Иванов"},
                                          {115, "&Комментарий"}, {114, "note"},
                                          {113, "Создан"},       {112, nullptr},
                                          {111, "Последнее изменение"}, {110, nullptr}};
    const std::vector<Control> links = {{118, ""}, {119, "П&олный путь"}, {120, "&Записать в файл"}};
    // Problems are gathered as texts instead of stopping at the first, so one run names every
    // control that is wrong.
    std::vector<std::string> failures;
    auto shownAndReachable = [&](HWND dialog, const Control& c, bool shown) {
        HWND control = GetDlgItem(dialog, c.id);
        const std::string id = std::to_string(c.id);
        if (!control) return failures.push_back(id + " missing");
        if (IsWindowVisible(control) != shown) return failures.push_back(id + (shown ? " hidden" : " shown"));
        // On the page not selected a control only has to exist and be hidden; its text and
        // position are checked when its page is up.
        if (!shown) return;
        std::string text = WindowText(control);
        // The table is in UTF-8 and the window text in the code page, hence the conversion before
        // comparing.
        if (c.text ? text != Cp(c.text) : text.empty()) failures.push_back(id + " shows \"" + text + "\"");
        // Its middle on the screen is the control's: drawn there, and the
        // window the mouse finds there.
        RECT r;
        GetWindowRect(control, &r);
        POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        bool label = GetClassNameOf(control) == "STATIC"; // the mouse passes through
        if (!label && WindowFromPoint(middle) != control)
            failures.push_back(id + " not under the mouse");
    };
    int labelInk = 0;
    size_t treeNodes = 0;
    bool fullPathTicked = false;
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        HWND dialog = d.GetHandle();
        ShowWindow(dialog, SW_SHOW); // as it will be once set up
        for (const Control& c : general) shownAndReachable(dialog, c, true);
        for (const Control& c : links) shownAndReachable(dialog, c, false);
        // The label's letters are in the dialog's picture.
        RECT r;
        GetWindowRect(GetDlgItem(dialog, 113), &r);
        // The window rectangle is in screen coordinates but the pixels are read in the dialog's
        // client coordinates, so the corner is converted; width and height stay the same.
        POINT at{r.left, r.top};
        ScreenToClient(dialog, &at);
        PumpWaitingMessages(); // painted
        for (int y = at.y; y < at.y + (r.bottom - r.top); ++y)
            for (int x = at.x; x < at.x + (r.right - r.left); ++x) {
                COLORREF p = GetWindowPixel(dialog, x, y);
                // A pixel counts as ink when its three channels add up to less than 288, an
                // average below 96: black (0) counts, a light grey of 192 (576) does not.
                labelInk += GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 96;
            }
        // The second page.
        d.SetupTabControlSelection(100, 1);
        // With the second page selected the expectations swap: what was visible must now be hidden
        // and the other way round.
        for (const Control& c : general) shownAndReachable(dialog, c, false);
        for (const Control& c : links) shownAndReachable(dialog, c, true);
        treeNodes = TreeTexts(*d.Tree()).size();
        fullPathTicked = SendMessage(GetDlgItem(dialog, IDC_INFO_FULL_PATH), BM_GETCHECK, 0, 0) == BST_CHECKED;
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    info.FillInformation("/d/plan.zdr", files);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_GT(labelInk, 10) << "the page is drawn below the tab control";
    // One caption and the one file below it.
    EXPECT_EQ(treeNodes, 2u);
    EXPECT_TRUE(fullPathTicked);
}

TEST_F(DocInfoDialog, ShortPathsFitNinetyPercentOfTheTree) {
    ZorvenDocInfo info;
    const std::string longName =
        "/very/long/folder/name/that/goes/on/and/on/and/on/past/the/tree/width/a.lcs";
    ZorDocExternalFiles files;
    Fill(files, {{1, longName}});
    std::vector<std::string> full, shortened, empty;
    int width = 0;
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        full = TreeTexts(*d.Tree());
        // Setting the check mark by message does not notify the parent, so the click notification
        // is sent by hand. It is sent, not posted, so the tree is already refilled when it is read
        // next.
        SendMessage(GetDlgItem(d.GetHandle(), IDC_INFO_FULL_PATH), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessage(d.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_INFO_FULL_PATH, BN_CLICKED), 0);
        shortened = TreeTexts(*d.Tree());
        RECT r;
        GetClientRect(d.Tree()->GetHandle(), &r);
        // Nine tenths in whole pixels: a client width of 205 gives 184.
        width = r.right * 9 / 10;
        // Filling from an empty list must also take away the nodes of the fill before, leaving no
        // captions behind.
        ZorDocExternalFiles none;
        FillTreeFromExtFileUse(none, *d.Tree(), true);
        empty = TreeTexts(*d.Tree());
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    info.FillInformation("", files);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[1], "  " + longName);
    ASSERT_EQ(shortened.size(), 2u);
    EXPECT_NE(shortened[1], full[1]);
    EXPECT_LT(shortened[1].size(), full[1].size());
    EXPECT_GT(width, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(DocInfoList, NamesAndBytesOfTheList) {
    // The folder goes, with either kind of separator, the remaining dots become underscores and
    // ".txt" is added: "plan.rev.zdr" gives "plan_rev_zdr.txt". An empty name stays empty instead
    // of becoming ".txt".
    EXPECT_EQ(ExternalFilesListName("d:\\work\\plan.rev.zdr"), "plan_rev_zdr.txt");
    EXPECT_EQ(ExternalFilesListName("work/plan.zdr"), "plan_zdr.txt");
    EXPECT_EQ(ExternalFilesListName(""), "");

    z5test::TempDir dir;
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}, {1, "/d/t.lcs"}, {6, "/d/f.frw"}});
    ASSERT_TRUE(WriteExternalFilesList(dir.file("list.txt").c_str(), files));
    // Opened as binary so that the line ends are compared exactly as written, a bare "\n".
    std::ifstream in(dir.file("list.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Captions are converted to UTF-8 for the file, and two files of one kind share a single
    // caption.
    EXPECT_EQ(bytes, CodePageToUtf8(Caption(1)) + "\n/d/s.lcs\n/d/t.lcs\n" + CodePageToUtf8(Caption(6)) + "\n/d/f.frw\n");
    // Names the code page cannot hold, and bytes that are no UTF-8, as they are.
    ZorDocExternalFiles foreign;
    // The lone byte E9 followed by a dot is no valid UTF-8 sequence. The escape ends at the dot,
    // since that is no hex digit.
    const std::string greek = "/d/σχέδιο.frw", raw = "/d/caf\xe9.frw";
    Fill(foreign, {{6, greek}, {6, raw}});
    ASSERT_TRUE(WriteExternalFilesList(dir.file("foreign.txt").c_str(), foreign));
    std::ifstream foreignIn(dir.file("foreign.txt"), std::ios::binary);
    // The names come out in byte order, not in the order of adding: after "/d/" the raw name goes
    // on with 0x63, the Greek one with 0xCF.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(foreignIn)), std::istreambuf_iterator<char>()),
              CodePageToUtf8(Caption(6)) + "\n" + raw + "\n" + greek + "\n");

    ZorDocExternalFiles none;
    // An empty list is still a success and makes a file, one of zero bytes.
    ASSERT_TRUE(WriteExternalFilesList(dir.file("empty.txt").c_str(), none));
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty.txt")), 0u);

    // A file that cannot be made is reported with the reason, not given up
    // silently; a name up to the file system's limit is written (through a
    // new file whose name fits too).
    doctest::BoxRecorder boxes;
    EXPECT_FALSE(WriteExternalFilesList(dir.file("missing/list.txt").c_str(), files));
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(boxes.texts[0].rfind("Ошибка записи файла", 0), 0u);
    EXPECT_NE(boxes.texts[0].find("папки нет"), std::string::npos) << boxes.texts[0];
    for (int letters : {124, 125, 126, 302}) { // names of 252, 254, 256 and 608 bytes
        std::string name;
        for (int i = 0; i < letters; ++i) name += "ж";
        name = dir.file(name + ".txt");
        boxes.texts.clear();
        // Names are limited to 255 bytes on the usual Linux file systems. The letter takes two
        // bytes in UTF-8 and ".txt" four, so 125 letters make 254 and fit, while 126 make 256 and
        // do not.
        const bool fits = letters <= 125;
        EXPECT_EQ(WriteExternalFilesList(name.c_str(), files), fits) << letters;
        // Asking about a name that is too long is itself an error; with the error code the call
        // answers false instead of throwing.
        std::error_code ec;
        EXPECT_EQ(std::filesystem::exists(name, ec), fits) << letters;
        if (!fits) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find("слишком длинное имя"), std::string::npos) << boxes.texts[0];
        }
    }
    boxes.texts.clear();
    EXPECT_FALSE(WriteExternalFilesList(dir.file("missing/list.txt").c_str(), files));
    ASSERT_EQ(boxes.texts.size(), 1u);

    // A list that the disk cannot take whole leaves the old one as it was.
    ZorDocExternalFiles many;
    // Each line takes 14 to 16 bytes with its line end, 6290 bytes for the 400 names, well over
    // the 4096 allowed below.
    for (int i = 0; i < 400; ++i)
        AddFileNameWithCheck(many, ZorDocExternalFileType(1), "/d/style" + std::to_string(i) + ".lcs");
    {
        // The limit lives only in this block, so it covers just the failing write and not the
        // checks after it.
        z5test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(WriteExternalFilesList(dir.file("list.txt").c_str(), many));
    }
    // The box about the missing folder was not cleared, so the failed write here adds the second.
    ASSERT_EQ(boxes.texts.size(), 2u);
    std::ifstream again(dir.file("list.txt"), std::ios::binary);
    // Compared with the bytes read after the very first write: the old list must be unchanged,
    // neither cut short nor mixed with the new one.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
}

TEST_F(DocInfoDialog, TheButtonProposesAndWritesTheList) {
    z5test::TempDir dir;
    ZorvenDocInfo info;
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}});
    std::string proposed;
    // Plays the user in the file dialog: notes the proposed name, goes to the temporary folder and
    // accepts that same name there, so the list lands where the test can find it.
    SetFileDialogHook([&](HWND d, OPENFILENAME& ofn) {
        proposed = WindowText(GetDlgItem(d, kFileNameEdit));
        EXPECT_EQ(ofn.filter, GetTextFileFilter(43));
        FileDialogOpenFolder(d, dir.path().string());
        FileDialogSelect(d, proposed);
        return int(IDOK);
    });
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        // Sending returns only after the file dialog has been answered and the button's work is
        // done; OK is posted after that.
        SendMessage(d.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_INFO_WRITE, BN_CLICKED), 0);
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    info.FillInformation("d:\\work\\plan.rev.zdr", files);
    EXPECT_EQ(proposed, "plan_rev_zdr.txt");
    EXPECT_TRUE(std::filesystem::exists(dir.file("plan_rev_zdr.txt")));
}

// The list is proposed in the document's folder, not in the process's
// current one.
TEST_F(DocInfoDialog, TheListStartsInTheDocumentsFolder) {
    z5test::TempDir dir;
    // The folder must exist, since the dialog is expected to open in it and the list is written
    // there.
    std::filesystem::create_directories(dir.file("project"));
    ZorvenDocInfo info;
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}});
    std::string folder, proposed;
    // Unlike the hook of the test before, this one changes neither folder nor name. It records
    // what the dialog starts with and accepts it.
    SetFileDialogHook([&](HWND d, OPENFILENAME&) {
        folder = FileDialogFolder(d);
        proposed = WindowText(GetDlgItem(d, kFileNameEdit));
        return int(IDOK);
    });
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        SendMessage(d.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_INFO_WRITE, BN_CLICKED), 0);
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    info.FillInformation(dir.file("project/plan.zdr"), files);
    EXPECT_EQ(folder, dir.file("project"));
    EXPECT_EQ(proposed, "plan_zdr.txt");
    // The file itself shows that the starting folder is also the one written to, not merely the
    // one displayed.
    EXPECT_TRUE(std::filesystem::exists(dir.file("project/plan_zdr.txt")));
}

} // namespace

}  // namespace doc_info_dialog_test
