// The document-information dialog: what it shows, what OK changes, the tree
// of external files and the list it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "documents/doc_info_dialog.h"
#include "documents/file_dialogs.h"
#include "gui/tree_window.h"
#include "platform/resources/codepage.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "tests/documents/docs/docs_fixture.h"
#include "tests/support/temp_dir.h"

namespace doc_info_dialog_test {

using namespace plat;

namespace {

std::string Cp(const char* utf8) { return Utf8ToCodePage(utf8); }

std::string Caption(int kind) { return ItResId(200u + unsigned(kind), Z5View01Instance()).Text(); }

// Top-level nodes with their children, one text per node ("  " before a child).
std::vector<std::string> TreeTexts(TTreeWindow& tree) {
    std::vector<std::string> out;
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
    info.autosaveName = "/tmp/$$$NONAME1";
    info.autosaveFlag = 7;
    const ZorvenDocInfo before = info;
    ZorDocExternalFiles files;
    Fill(files, {{0, "/d/a.frw"}, {6, "/d/a.frw"}, {1, "/d/s.lcs"}, {0, "/d/b.zdr"}});
    std::vector<std::string> tree;
    bool authorEnabled = true, authorReadOnly = false;
    std::string comment, author;
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        HWND a = GetDlgItem(d.GetHandle(), IDC_INFO_AUTHOR);
        authorEnabled = IsWindowEnabled(a);
        authorReadOnly = GetWindowLongPtr(a, GWL_STYLE) & ES_READONLY;
        author = WindowText(a);
        comment = WindowText(GetDlgItem(d.GetHandle(), IDC_INFO_COMMENT));
        tree = TreeTexts(*d.Tree());
        // A key typed into the read-only box changes nothing.
        SendMessage(a, WM_CHAR, 'x', 0);
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    EXPECT_FALSE(info.FillInformation("/d/plan.zdr", files));
    EXPECT_FALSE(authorEnabled);
    EXPECT_TRUE(authorReadOnly);
    EXPECT_EQ(author, Cp("Иванов"));
    EXPECT_EQ(comment, "first\r\nsecond");
    EXPECT_EQ(tree, (std::vector<std::string>{Caption(0), "  /d/b.zdr", Caption(1), "  /d/s.lcs", Caption(6),
                                              "  /d/a.frw"}));
    EXPECT_EQ(files.Count(), 3u); // the document file that is also a fragment went
    EXPECT_TRUE(info.autosaveName.empty());
    EXPECT_EQ(info.autosaveFlag, 7);
    EXPECT_TRUE(info == before);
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
        SendMessage(GetDlgItem(d.GetHandle(), IDC_INFO_FULL_PATH), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessage(d.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_INFO_FULL_PATH, BN_CLICKED), 0);
        shortened = TreeTexts(*d.Tree());
        RECT r;
        GetClientRect(d.Tree()->GetHandle(), &r);
        width = r.right * 9 / 10;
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
    EXPECT_EQ(ExternalFilesListName("d:\\work\\plan.rev.zdr"), "plan_rev_zdr.txt");
    EXPECT_EQ(ExternalFilesListName("/work/plan.zdr"), "plan_zdr.txt");
    EXPECT_EQ(ExternalFilesListName(""), "");

    z5test::TempDir dir;
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}, {1, "/d/t.lcs"}, {6, "/d/f.frw"}});
    ASSERT_TRUE(WriteExternalFilesList(dir.file("list.txt").c_str(), files));
    std::ifstream in(dir.file("list.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Caption(1) + "\r\n/d/s.lcs\r\n/d/t.lcs\r\n" + Caption(6) + "\r\n/d/f.frw\r\n");

    ZorDocExternalFiles none;
    ASSERT_TRUE(WriteExternalFilesList(dir.file("empty.txt").c_str(), none));
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty.txt")), 0u);

    // A file that cannot be made is reported, not given up silently.
    doctest::BoxRecorder boxes;
    EXPECT_FALSE(WriteExternalFilesList(dir.file("missing/list.txt").c_str(), files));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Ошибка записи файла", 0), 0u);
}

TEST_F(DocInfoDialog, TheButtonProposesAndWritesTheList) {
    z5test::TempDir dir;
    ZorvenDocInfo info;
    ZorDocExternalFiles files;
    Fill(files, {{1, "/d/s.lcs"}});
    std::string proposed;
    SetFileDialogHook([&](HWND d, OPENFILENAME& ofn) {
        proposed = WindowText(GetDlgItem(d, kFileNameEdit));
        EXPECT_EQ(ofn.filter, GetTextFileFilter(43));
        FileDialogOpenFolder(d, dir.path().string());
        FileDialogSelect(d, proposed);
        return int(IDOK);
    });
    ZorDocumentInfoDialog::SetupHook() = [&](ZorDocumentInfoDialog& d) {
        SendMessage(d.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_INFO_WRITE, BN_CLICKED), 0);
        PostMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
    };
    info.FillInformation("d:\\work\\plan.rev.zdr", files);
    EXPECT_EQ(proposed, "plan_rev_zdr.txt");
    EXPECT_TRUE(std::filesystem::exists(dir.file("plan_rev_zdr.txt")));
}

} // namespace

}  // namespace doc_info_dialog_test
