// Resource strings, the ring of converted texts, the loaders of the
// non-native mode and the translation dictionary.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "platform/resources/codepage.h"
#include "platform/ui/menu.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "tests/support/temp_dir.h"

#include <random>

namespace res_strings_test {

namespace {

using plat::Utf8ToCodePage;

// The lambda behind the static registers the module once, on the first call, so later calls add
// nothing and return the same handle. The address of the function itself identifies the module.
plat::HINSTANCE TestModule() {
    static plat::HINSTANCE h = [] {
        plat::HINSTANCE m = plat::RegisterModule("systest", reinterpret_cast<const void*>(&TestModule));
        static std::vector<std::string> texts;
        static std::vector<plat::StringDecl> strings;
        // The texts are complete before the next loop takes their addresses. Growing the vector
        // moves its strings, and a pointer taken earlier could then dangle. Both vectors are
        // static so that the pointers outlast the lambda.
        for (unsigned i = 0; i < 60; ++i) texts.push_back("Строка " + std::to_string(i));
        for (unsigned i = 0; i < 60; ++i) strings.push_back({1000 + i, texts[i].c_str()});
        strings.push_back({2000, "Ёлка€"});
        plat::AddStrings(m, strings);
        plat::DialogDecl d;
        d.caption = "Диалог";
        d.style = plat::DS_SETFONT;
        // Item 2 has an empty title on purpose, and it stands between two titled items to show
        // that it is passed over without shifting the others.
        d.items = {{"BUTTON", "Да", 1}, {"STATIC", "", 2}, {"STATIC", "Текст", 3}};
        plat::AddDialog(m, 300u, d);
        // The same declaration goes in a second time in the extended format, so templates 300 and
        // 301 must give identical results.
        d.extended = true;
        plat::AddDialog(m, 301u, d);
        plat::AddMenu(m, 400u, {{"Файл", 0, 0, {{"Открыть", 11}, {}}}, {"Выход", 12}});
        return m;
    }();
    return h;
}

// Runs a test body with the platform's code page Western, so that the
// library converts its resources itself.
struct WesternCodePage {
    // The reset follows the switch, so the loader that the next Get() hands out works under the
    // new code page. The destructor does the same in reverse, also when a failed ASSERT leaves the
    // test early, and later tests find Cyrillic again.
    WesternCodePage() {
        plat::SetAnsiCodePage(plat::kCodePageWestern);
        ResourceLoader::Reset();
    }
    ~WesternCodePage() {
        plat::SetAnsiCodePage(plat::kCodePageCyrillic);
        ResourceLoader::Reset();
    }
};

TEST(ResourceMode, NativeExactlyWhenTheCodePageShowsTheLanguageName) {
    ResourceLoader::Reset();
    EXPECT_TRUE(ResourceLoader::Get().Native());
    // Declared halfway through the body, so the check above runs under the Cyrillic page and
    // everything below under the Western one.
    WesternCodePage western;
    EXPECT_FALSE(ResourceLoader::Get().Native());
    char buffer[16];
    // The library converts itself: U+0401 becomes 0xA8, U+20AC a blank.
    EXPECT_EQ(ZGLoadString(TestModule(), 2000, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "\xA8\xEB\xEA\xE0 ");
    // There is no string 2001. The result is 0 and the buffer is still terminated, which replaces
    // the text of the previous call.
    EXPECT_EQ(ZGLoadString(TestModule(), 2001, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ZGLoadString(TestModule(), 2000, buffer, 3), 2); // cut to size - 1
}

TEST(ResourceMode, WideToCodePageTable) {
    // The array has no terminating zero, so the length 9 is passed along. Each unit gives one
    // byte: 0x0410 becomes 0xC0, 0x2116 becomes 0xB9, and 0x20AC and 0x4E00, which have no entry,
    // become blanks.
    const char16_t text[] = {u'A', 0x0410, 0x044F, 0x0401, 0x0451, 0x2116, 0x20AC, 0x00A0, 0x4E00};
    char out[16];
    EXPECT_EQ(ZG_WCtoMB(text, 9, out, sizeof out), 9);
    EXPECT_EQ(std::string(out), "A\xC0\xFF\xA8\xB8\xB9 \xA0 ");
    // With a size of 4, three bytes are converted and the fourth holds the terminator, which the
    // returned count leaves out.
    EXPECT_EQ(ZG_WCtoMB(text, 9, out, 4), 3);
    EXPECT_EQ(out[3], 0);
}

TEST(ResourceMode, MenusAndDialogsInTheNonNativeMode) {
    WesternCodePage western;
    plat::HMENU menu = ZGLoadMenu(TestModule(), 400u);
    ASSERT_EQ(plat::GetMenuItemCount(menu), 2);
    char text[32];
    plat::GetMenuString(menu, 1, text, sizeof text, plat::MF_BYPOSITION);
    EXPECT_STREQ(text, Utf8ToCodePage("Выход").c_str());
    plat::HMENU file = plat::GetSubMenu(menu, 0);
    EXPECT_EQ(plat::GetMenuItemID(file, 0), 11u);
    // The second entry of the popup was declared with empty braces, and such an entry must come
    // back as a separator.
    EXPECT_TRUE(plat::GetMenuState(file, 1, plat::MF_BYPOSITION) & plat::MF_SEPARATOR);
    plat::DestroyMenu(menu);

    for (unsigned templateId : {300u, 301u}) {
        plat::HWND dialog =
            plat::CreateWindowEx(0, "#32770", "x", 0, 0, 0, 100, 100, nullptr, 0, nullptr, nullptr);
        // Children in template order for the z-order walk.
        plat::HWND c1 =
            plat::CreateWindowEx(0, "STATIC", "a", plat::WS_CHILD, 0, 0, 1, 1, dialog, 1, nullptr, nullptr);
        plat::HWND c2 =
            plat::CreateWindowEx(0, "STATIC", "b", plat::WS_CHILD, 0, 0, 1, 1, dialog, 2, nullptr, nullptr);
        // With false, windows and template items are paired by position. The dialog has two
        // children for three items, so the walk has to stop when the windows run out.
        ZGReLoadDlg(dialog, TestModule(), templateId, false);
        EXPECT_EQ(plat::WindowText(dialog), Utf8ToCodePage("Диалог"));
        EXPECT_EQ(plat::WindowText(c1), Utf8ToCodePage("Да"));
        EXPECT_EQ(plat::WindowText(c2), "b"); // an empty title leaves the text
        // By id, whatever the z-order.
        plat::HWND c3 =
            plat::CreateWindowEx(0, "STATIC", "c", plat::WS_CHILD, 0, 0, 1, 1, dialog, 3, nullptr, nullptr);
        // On top of the z-order, c3 would be paired with the first item and receive its title.
        // Getting the title of item 3 shows that true matches by control id.
        plat::SetWindowPos(c3, nullptr, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE); // to the top
        ZGReLoadDlg(dialog, TestModule(), templateId, true);
        EXPECT_EQ(plat::WindowText(c3), Utf8ToCodePage("Текст"));
        // Room for four characters and the terminator: the six letters of the caption are cut to
        // four, and the result counts the copied ones.
        char title[5];
        EXPECT_EQ(ZGGetDlgTitle(dialog, TestModule(), templateId, title, sizeof title), 4);
        EXPECT_STREQ(title, Utf8ToCodePage("Диал").c_str());
        EXPECT_EQ(ZGGetDlgTitle(dialog, TestModule(), 999u, title, sizeof title), 0);
        plat::DestroyWindow(dialog);
    }
}

TEST(ItResIdRing, TextsIdsAndSlotReuse) {
    // The ring holds translated texts when a dictionary is set, so it is switched off here to
    // compare with the plain resource strings.
    SetLangDictionary(nullptr);
    EXPECT_STREQ(ItResId("ready text"), "ready text");
    EXPECT_STREQ(ItResId(0u, TestModule()), "");
    // An id that cannot be loaded gives a null pointer, whereas id 0 above gives an empty string.
    // Callers have to tell the two apart.
    EXPECT_EQ(static_cast<const char*>(ItResId(1000u)), nullptr);
    // The pointer refers to the ring and not to the temporary ItResId, so it stays usable after
    // this statement, but only until its slot is taken by a newer text.
    const char* first = ItResId(1000u, TestModule());
    EXPECT_STREQ(first, Utf8ToCodePage("Строка 0").c_str());
    EXPECT_EQ(static_cast<const char*>(ItResId(1000u, nullptr, TestModule())), first); // same slot
    // Nineteen new texts fill the rest of the ring; the twentieth takes the
    // first text's slot again.
    std::set<const char*> others;
    for (unsigned i = 1; i < 20; ++i) others.insert(ItResId(1000u + i, TestModule()));
    EXPECT_EQ(others.size(), 19u);
    EXPECT_EQ(others.count(first), 0u);
    const char* twentieth = ItResId(1020u, TestModule());
    EXPECT_EQ(twentieth, first);
    // The old pointer now shows the new text. Code that keeps such a pointer while twenty new
    // texts are loaded will read a different string.
    EXPECT_STREQ(first, Utf8ToCodePage("Строка 20").c_str());
}

TEST(ItResIdRing, AMatchAtTheRingPositionIsNotOverwrittenNext) {
    SetLangDictionary(nullptr);
    // Twenty texts fill the ring; the position is back at the first of them.
    const char* slot[20];
    // The ring outlives a single test, so its position at the start is unknown. Texts 30 to 49 are
    // not used by the test above, so each one takes a new slot, and twenty steps lead back to the
    // start wherever that was.
    for (unsigned i = 0; i < 20; ++i) slot[i] = ItResId(1030u + i, TestModule());
    // A copy, because the slot itself may be rewritten and comparing it with itself would prove
    // nothing.
    std::string firstText = slot[0];
    // Using it again moves the position past it, so the next new text goes
    // to the following slot and the first stays.
    const char* again = ItResId(1030u, TestModule());
    EXPECT_EQ(again, slot[0]);
    ItResId(1055u, TestModule()).Text();
    EXPECT_EQ(std::string(slot[0]), firstText);
    EXPECT_EQ(std::string(slot[1]), Utf8ToCodePage("Строка 55"));
}

// ---- The dictionary -----------------------------------------------------------

class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        // The long key begins with the same two letters as the key "Дли" that follows it, so a
        // search for the short one has to get past the overlong line first.
        std::string longSource = "Дл" + std::string(5000, 'j');
        // Raw strings put the backslashes into the file as they stand: \n is written as two
        // characters, and turning it into a line feed is left to the dictionary. The null entry is
        // replaced by the long line in the loop below.
        const char* lines[] = {
            R"("Open" "Открыть")",
            R"("\nПривет" "\nHello")",
            R"("Да" "Yes")",
            nullptr, // the long line
            R"("Дли" "Long")",
            R"("Кав\"ы\"" "Q1")",
            R"("Кап" "Cap")",
            R"("Процент" "50% %s %d")",
            R"("Файл&" "Fi&le")",
            R"("Шрифт" "Font")",
            R"("Я\\n" "Me")",
        };
        std::ofstream out(dir.file("z5view.dic"), std::ios::binary);
        for (const char* line : lines) {
            std::string text = line ? line : "\"" + longSource + "\" \"x\"";
            // Only the line with "Font" ends in CR LF. Its lookup shows that the carriage return
            // does not become part of the translation.
            out << Utf8ToCodePage(text) << (text.find("Font") != std::string::npos ? "\r\n" : "\n");
        }
        // Closing flushes the stream, so the dictionary opened next sees the whole file.
        out.close();
        dictionary.reset(CreateDictionary(dir.file("z5view.dic").c_str()));
        ASSERT_TRUE(dictionary->IsOpen());
    }
    // The dictionary set by a test is global. Left in place, it would translate texts in the tests
    // that run afterwards.
    void TearDown() override { SetLangDictionary(nullptr); }

    // Translates a UTF-8 text; "" when nothing was found.
    std::string Translate(const std::string& utf8, bool cyrillicOnly = true) {
        char buffer[512];
        std::string source = Utf8ToCodePage(utf8);
        std::strcpy(buffer, source.c_str());
        // Source and destination are the same buffer, so each lookup made through this helper also
        // checks conversion in place.
        if (!dictionary->ConvertStr(buffer, buffer, sizeof buffer, cyrillicOnly)) {
            EXPECT_EQ(std::string(buffer), source) << "untouched when not found";
            return "";
        }
        return plat::CodePageToUtf8(buffer);
    }

    // Members are destroyed in reverse order, so the dictionary goes before the directory that
    // holds its file.
    z5test::TempDir dir;
    std::unique_ptr<FsDictionary> dictionary;
};

TEST_F(Dictionary, TranslatesKeepingBlanksCaretsAndPercents) {
    EXPECT_EQ(Translate("Да"), "Yes");
    // The blanks around the text are not part of the key. They are set aside for the lookup and
    // put back around the translation.
    EXPECT_EQ(Translate("  Да  "), "  Yes  ");
    EXPECT_EQ(Translate("  Нет  "), "");
    // The file has "Файл&" and "Fi&le". A caret in the source matches the ampersand of the key,
    // and the ampersand of the translation comes back as a caret.
    EXPECT_EQ(Translate("Файл^"), "Fi^le");
    EXPECT_EQ(Translate("Процент"), "50% %s %d");
    EXPECT_EQ(Translate("Шрифт"), "Font");
    EXPECT_EQ(Translate("\nПривет"), "\nHello"); // found under the key \n
    EXPECT_EQ(Translate("Я\\n"), "Me");          // an escaped backslash is one backslash
    EXPECT_EQ(Translate("Дли"), "Long");         // after a line over the line limit
    EXPECT_EQ(Translate("Кап"), "Cap");          // after a line with escaped quotes
    EXPECT_EQ(Translate("Кав\"ы\""), "Q1");
}

TEST_F(Dictionary, LatinTextsOnlyWhenAskedAndCutResults) {
    EXPECT_EQ(Translate("Open"), ""); // no Cyrillic letter: not looked up
    EXPECT_EQ(Translate("Open", false), "Открыть");
    // Exactly enough for "Yes" and its terminator. One byte less, as in tiny below, gives "Ye",
    // and the call still reports success.
    char small[4] = {};
    std::string source = Utf8ToCodePage("Да");
    std::strcpy(small, source.c_str());
    EXPECT_TRUE(dictionary->ConvertStr(small, small, sizeof small, true));
    EXPECT_STREQ(small, "Yes");
    char tiny[3];
    EXPECT_TRUE(dictionary->ConvertStr(source.c_str(), tiny, sizeof tiny, true));
    EXPECT_STREQ(tiny, "Ye");
    // The overlong line is in the file, yet its key is not found, even with Latin texts allowed.
    EXPECT_FALSE(dictionary->ConvertStr(("Дл" + std::string(5000, 'j')).c_str(), tiny, 3, false));
}

TEST_F(Dictionary, WindowsMenusAndStringLists) {
    // The global dictionary owns its object, so it gets a second one for the same file and the
    // fixture keeps its own.
    SetLangDictionary(std::unique_ptr<FsDictionary>(CreateDictionary(dir.file("z5view.dic").c_str())));
    plat::HWND dialog =
        plat::CreateWindowEx(0, "#32770", "Open", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    plat::HWND child = plat::CreateWindowEx(0, "STATIC", Utf8ToCodePage("Шрифт").c_str(), plat::WS_CHILD, 0,
                                            0, 1, 1, dialog, 1, nullptr, nullptr);
    // One call translates the dialog and its child. The Latin caption "Open" is translated too, so
    // windows are not limited to Cyrillic texts.
    ConvertLangWindow(dialog);
    EXPECT_EQ(plat::WindowText(dialog), Utf8ToCodePage("Открыть"));
    EXPECT_EQ(plat::WindowText(child), "Font");
    plat::DestroyWindow(dialog);

    plat::HMENU menu = plat::CreateMenu();
    plat::HMENU sub = plat::CreatePopupMenu();
    plat::AppendMenu(sub, plat::MF_STRING, 7, Utf8ToCodePage("Да").c_str());
    plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<uintptr_t>(sub), Utf8ToCodePage("Шрифт").c_str());
    EXPECT_EQ(ConvertLangMenu(menu), menu);
    char text[32];
    plat::GetMenuString(menu, 0, text, sizeof text, plat::MF_BYPOSITION);
    EXPECT_STREQ(text, "Font");
    // Changing the text of a popup entry must leave its submenu attached.
    EXPECT_EQ(plat::GetSubMenu(menu, 0), sub);
    plat::GetMenuString(menu, 7, text, sizeof text, plat::MF_BYCOMMAND);
    EXPECT_STREQ(text, "Yes");
    plat::DestroyMenu(menu);

    // Each string ends with a zero and one more zero ends the list.
    std::string list = Utf8ToCodePage("Да") + '\0' + Utf8ToCodePage("Шрифт") + '\0' + '\0';
    const char* converted = ConvertLangRCData(list.c_str());
    EXPECT_STREQ(converted, "Yes");
    // "Yes" and its zero take bytes 0 to 3, "Font" takes 4 to 7 with its zero at 8, and the list
    // ends at 9. In the source the second string began at 3, so offsets do not carry over.
    EXPECT_STREQ(converted + 4, "Font");
    EXPECT_EQ(converted[9], 0);
    const char empty[1] = {0};
    EXPECT_EQ(ConvertLangRCData(empty), empty);
}

TEST(DictionaryFile, MissingFileTranslatesNothing) {
    std::unique_ptr<FsDictionary> d(CreateDictionary("/nonexistent/z5view.dic"));
    EXPECT_FALSE(d->IsOpen());
    // These bytes are "Да" in the Cyrillic code page, so the lookup is not refused for want of a
    // Cyrillic letter. The zeros filling the array also make it a valid string list.
    char text[8] = "\xC4\xE0";
    EXPECT_FALSE(d->ConvertStr(text, text, sizeof text, true));
    EXPECT_EQ(d->ConvertRCData(text), text);
}

} // namespace


namespace {

// Garbage dictionaries: lines of random bytes, quotes and backslashes, some
// longer than a line may be, the last without its line feed. Lookups finish
// and stay within their buffers whatever the file holds.
TEST(DictionaryFile, GarbageFilesAreReadSafely) {
    z5test::TempDir dir;
    // The fixed seed gives the same files and lookups in each run, so a failing round can be
    // repeated.
    std::mt19937 random(12345);
    // Quotes and backslashes occur twice and are therefore drawn twice as often. There is no line
    // feed, so only the writing loop ends a line.
    const char alphabet[] = "\"\\\"\\ntr \xC0\xC1\xE0\xFF^&%sab\r";
    auto pick = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += alphabet[random() % (sizeof alphabet - 1)];
        return s;
    };
    for (int round = 0; round < 20; ++round) {
        std::string file = dir.file("garbage" + std::to_string(round) + ".dic");
        {
            std::ofstream out(file, std::ios::binary);
            for (int line = 0; line < 40; ++line) {
                // About one line in ten has 4000 to 6999 bytes. The others have 0 to 39, so empty
                // lines occur as well.
                size_t length = random() % 10 == 0 ? 4000 + random() % 3000 : random() % 40;
                out << pick(length);
                if (line < 39) out << '\n';
            }
        }
        std::unique_ptr<FsDictionary> d(CreateDictionary(file.c_str()));
        ASSERT_TRUE(d->IsOpen());
        for (int lookup = 0; lookup < 50; ++lookup) {
            std::string source = pick(1 + random() % 12);
            char result[16];
            // No byte starts as zero, so a terminator inside the buffer must have been written by
            // the lookup.
            std::memset(result, 'x', sizeof result);
            if (d->ConvertStr(source.c_str(), result, sizeof result, lookup % 2 == 0)) {
                EXPECT_LT(std::strlen(result), sizeof result);
            }
        }
    }
}

} // namespace

}  // namespace res_strings_test
