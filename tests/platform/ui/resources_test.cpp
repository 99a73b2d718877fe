// Module resources: string tables in the platform's binary layout, texts in
// the ANSI code page, menu and dialog templates, version blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resources/codepage.h"
#include "platform/resources/resources.h"
#include "platform/resources/version.h"
#include "platform/ui/menu.h"

#include "platform/gdi/gdi.h"
#include "platform/ui/bitmap.h"

namespace resources_test {

namespace {

plat::HINSTANCE TestModule() {
    static plat::HINSTANCE h = [] {
        plat::HINSTANCE m = plat::RegisterModule("restest", reinterpret_cast<const void*>(&TestModule));
        static const plat::StringDecl strings[] = {
            {100, "Русский"}, {101, "Ёлка"}, {117, "€uro"}, {0xFFFF, "last"}};
        plat::AddStrings(m, strings);
        return m;
    }();
    return h;
}

struct CodePageGuard {
    ~CodePageGuard() { plat::SetAnsiCodePage(plat::kCodePageCyrillic); }
};

TEST(CodePages, RoundTripsAndReplacesWhatThePageLacks) {
    EXPECT_EQ(plat::Utf8ToCodePage("Ёё"), "\xA8\xB8");
    EXPECT_EQ(plat::CodePageToUtf8("\xA8\xC0"), "ЁА");
    EXPECT_EQ(plat::Utf8ToCodePage("a\xE2\x82"), "a?"); // truncated UTF-8
    EXPECT_EQ(plat::Utf8ToCodePage("Ж", plat::kCodePageWestern), "?");
    EXPECT_EQ(plat::Utf16ToUtf8(plat::Utf8ToUtf16("Привет, world")), "Привет, world");
    // ASCII between other characters, stray and cut sequences among it, a
    // zero, and a text longer than one call of the converter.
    EXPECT_EQ(plat::Utf8ToCodePage("a\x80"
                                   "b\xD0"
                                   "c Ёx"),
              "a?b?c \xA8x");
    EXPECT_EQ(plat::Utf8ToCodePage(std::string("x\0Ё", 4)), std::string("x\0\xA8", 3));
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText += "Ж";
    EXPECT_EQ(plat::Utf8ToCodePage(longText + "z"), std::string(20000, '\xC6') + "z");
}

// A file name shown in the code page and edited there: what the edit left
// of the shown name is the name's own, what was typed is read from the page.
TEST(CodePages, AnEditedDisplayNameKeepsTheNamesOwnCharacters) {
    const std::string name = "/tmp/日本/部品.pdf";
    ASSERT_EQ(plat::DisplayName(name), "/tmp/?\?/??.pdf");
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"/tmp/?\?/??.pdf", "/tmp/日本/部品.pdf"},   // unchanged
        {"/tmp/?\?/??2.pdf", "/tmp/日本/部品2.pdf"}, // a character added
        {"/tmp/?\?/x.pdf", "/tmp/日本/x.pdf"},       // the file part typed anew
        {"/tmp/?\?/\xCF.pdf", "/tmp/日本/П.pdf"},    // a Cyrillic letter typed
        {"/home/a.pdf", "/home/a.pdf"},             // all typed anew
        {"", ""},
        {"/tmp/?\?/??.pdf/??.pdf", "/tmp/日本/部品.pdf/??.pdf"},
        // A '?' stands for hidden letters only while all of their run is
        // shown where it was; else it is a '?'.
        {"/tmp/?\?/?.pdf", "/tmp/日本/?.pdf"},       // one '?' of two taken away
        {"/tmp/?\?/x?.pdf", "/tmp/日本/x?.pdf"},     // the file part edited to x?
        {"/tmp/?\?/?x?.pdf", "/tmp/日本/?x?.pdf"},   // typed amid the run
        {"/home/q?.pdf", "/home/q?.pdf"},           // a new path that ends as the old one did
        {"/tmp/?\?/??x?.pdf", "/tmp/日本/部品x?.pdf"}, // typed after the whole run
        {"/tmp/?\?/??.pdf?", "/tmp/日本/部品.pdf?"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::EditedDisplayName(name, c.text), c.name) << c.text;
    // Stray bytes of invalid UTF-8 are one '?' each, kept as they were.
    const std::string stray = "/a/\xFF\xFE/b";
    EXPECT_EQ(plat::DisplayName(stray), "/a/?\?/b");
    EXPECT_EQ(plat::EditedDisplayName(stray, "/a/?\?/bc"), stray + "c");
    // A long name (1,500 bytes and more) maps through as well.
    const std::string longName = "/" + std::string(1200, 'x') + "/" + std::string(300, 'a') + "日本" + ".pdf";
    std::string shown = plat::DisplayName(longName);
    shown.insert(shown.size() - 4, "2");
    EXPECT_EQ(plat::EditedDisplayName(longName, shown), longName.substr(0, longName.size() - 4) + "2.pdf");
}

// A name said on a terminal keeps to its line: control characters come
// escaped, a backslash doubled; letters of any script and bytes that are
// no UTF-8 stay as they are.
TEST(CodePages, ATerminalTextEscapesControlCharacters) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"a\nb.zdr", "a\\nb.zdr"},
        {"\t\r\a\b\v\f", "\\t\\r\\a\\b\\v\\f"},
        {std::string("\x1b[31m\x00\x7f", 7), "\\033[31m\\000\\177"},
        {"C1 \xc2\x9b end", "C1 \\302\\233 end"},
        {"back\\slash", "back\\\\slash"},
        {"Чертёж №5 «Фланец».zdr", "Чертёж №5 «Фланец».zdr"},
        {"caf\xe9 \xc2\xa0\xc2", "caf\xe9 \xc2\xa0\xc2"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::TerminalText(c.text), c.shown) << c.shown;
}

TEST(ModuleResources, StringTableBlockKeepsTheCountedUtf16Layout) {
    auto block = plat::LoadResourceData(TestModule(), plat::RT_STRING, plat::ResId(100 / 16 + 1));
    // Strings 96..111: 96-99 empty, 100 "Русский" (7 units), 101 "Ёлка" (4 units), rest empty.
    ASSERT_EQ(block.size(), 16u * 2 + 7 * 2 + 4 * 2);
    size_t at = 0;
    for (int i = 0; i < 4; ++i, at += 2) EXPECT_EQ(block[at] | block[at + 1] << 8, 0);
    EXPECT_EQ(block[at] | block[at + 1] << 8, 7);
    EXPECT_EQ(block[at + 2] | block[at + 3] << 8, 0x0420); // 'Р'
    EXPECT_TRUE(plat::LoadResourceData(TestModule(), plat::RT_STRING, plat::ResId(50)).empty());
}

TEST(ModuleResources, LoadStringHandsOutTheAnsiCodePage) {
    CodePageGuard guard;
    char buffer[16];
    EXPECT_EQ(plat::LoadString(TestModule(), 101, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "\xA8\xEB\xEA\xE0");
    EXPECT_EQ(plat::LoadString(TestModule(), 100, buffer, 4), 3); // cut to size - 1
    EXPECT_EQ(plat::LoadString(TestModule(), 0xFFFF, buffer, sizeof buffer), 4);
    EXPECT_EQ(plat::LoadString(TestModule(), 102, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    plat::SetAnsiCodePage(plat::kCodePageWestern);
    plat::LoadString(TestModule(), 100, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "???????");
}

TEST(ModuleResources, ModulesAreFoundByNameAndFile) {
    plat::HINSTANCE m = TestModule();
    EXPECT_EQ(plat::FindModule("RESTEST"), m);
    EXPECT_EQ(plat::RegisterModule("restest", nullptr), m);
    EXPECT_FALSE(plat::ModuleFileName(m).empty());
    EXPECT_EQ(plat::FindModule("nothing"), nullptr);
}

TEST(ModuleResources, MenuTemplateLoadsIntoAMenu) {
    std::vector<plat::MenuItemDecl> items = {
        {"&Файл", 0, 0, {{"&Открыть", 101}, {"", 0}, {"Выход", 102}}},
        {"Справка", 200},
    };
    auto bytes = plat::BuildMenuTemplate(items);
    // Header, then the popup's option word with MF_POPUP.
    EXPECT_EQ(bytes[4], plat::MF_POPUP);
    plat::AddMenu(TestModule(), 5u, items);
    plat::HMENU menu = plat::LoadMenu(TestModule(), 5u);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(plat::GetMenuItemCount(menu), 2);
    plat::HMENU file = plat::GetSubMenu(menu, 0);
    ASSERT_EQ(plat::GetMenuItemCount(file), 3);
    EXPECT_EQ(plat::GetMenuItemID(file, 0), 101u);
    EXPECT_TRUE(plat::GetMenuState(file, 1, plat::MF_BYPOSITION) & plat::MF_SEPARATOR);
    char text[32];
    plat::GetMenuString(menu, 200, text, sizeof text, plat::MF_BYCOMMAND);
    EXPECT_STREQ(text, plat::Utf8ToCodePage("Справка").c_str());
    plat::DestroyMenu(menu);
    EXPECT_FALSE(plat::IsMenu(file));
}

TEST(ModuleResources, DialogTemplatesKeepTheirFixedOffsets) {
    plat::DialogDecl d;
    d.style = plat::DS_SETFONT;
    d.caption = "Окно";
    d.items = {{"BUTTON", "OK", 1, 0, 1, 2, 3, 4}, {"STATIC", "Текст", 0x1234, 0, 0, 0, 10, 10}};
    auto classic = plat::BuildDialogTemplate(d);
    EXPECT_EQ(classic[8], 2); // item count after style and extended style
    d.extended = true;
    auto extended = plat::BuildDialogTemplate(d);
    EXPECT_EQ(extended[2], 0xFF);
    EXPECT_EQ(extended[3], 0xFF);
    EXPECT_EQ(extended[16], 2);
    // The last item: its id at offset 20 (extended) or 16 (classic) of its
    // 4-aligned fixed part, followed by the class ordinal 0x0082 (STATIC).
    auto findId = [](const std::vector<uint8_t>& t, size_t idOffset, size_t idSize) {
        for (size_t at = 0; at + idOffset + idSize + 4 <= t.size(); at += 4)
            if (t[at + idOffset] == 0x34 && t[at + idOffset + 1] == 0x12 &&
                t[at + idOffset + idSize] == 0xFF && t[at + idOffset + idSize + 2] == 0x82)
                return true;
        return false;
    };
    EXPECT_TRUE(findId(classic, 16, 2));
    EXPECT_TRUE(findId(extended, 20, 4));
}

TEST(VersionBlock, BlockAnswersFixedTranslationAndStringQueries) {
    plat::VersionDecl v;
    v.fileVersion[0] = 5;
    v.fileVersion[1] = 9;
    v.fileVersion[3] = 7;
    v.fileType = 3;
    v.fileSubtype = 10;
    v.language = 0x0409;
    v.codePage = 0x04E4;
    v.strings = {{"Comments", "Примечание"}, {"ProductName", "Viewer"}};
    plat::SetVersion(TestModule(), v);
    std::string file = plat::ModuleFileName(TestModule());
    uint32_t error = 0;
    uint32_t size = plat::GetFileVersionInfoSize(file.c_str(), &error);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(plat::GetFileVersionInfo(file.c_str(), size, block.data()));

    const void* value = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(plat::VerQueryValue(block.data(), "\\", &value, &length));
    auto* fixed = static_cast<const plat::FixedFileInfo*>(value);
    EXPECT_EQ(fixed->signature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->fileVersionMS, 0x00050009u);
    EXPECT_EQ(fixed->fileVersionLS, 7u);
    EXPECT_EQ(fixed->fileSubtype, 10u);
    ASSERT_TRUE(plat::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    const uint8_t* t = static_cast<const uint8_t*>(value);
    EXPECT_EQ(t[0] | t[1] << 8, 0x0409);
    EXPECT_EQ(t[2] | t[3] << 8, 0x04E4);
    ASSERT_TRUE(plat::VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\Comments", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), plat::Utf8ToCodePage("Примечание").c_str());
    EXPECT_FALSE(plat::VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\Missing", &value, &length));
    EXPECT_FALSE(plat::VerQueryValue(block.data(), "\\StringFileInfo\\04190000\\Comments", &value, &length));

    EXPECT_EQ(plat::GetFileVersionInfoSize("/nonexistent/lib.so", &error), 0u);
    EXPECT_EQ(error, plat::kErrorFileNotFound);
    EXPECT_EQ(plat::GetFileVersionInfoSize("/", &error), 0u);
    EXPECT_EQ(error, plat::kErrorResourceTypeNotFound);
    char name[128];
    plat::VerLanguageName(0x419, name, sizeof name);
    EXPECT_STREQ(name, "Russian");
}

} // namespace


namespace {

TEST(ModuleResources, BitmapsLoadFromPackedDibs) {
    // 2 x 2, 24 bits, bottom-up: rows of 6 bytes padded to 8.
    plat::BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biBitCount = 24;
    std::vector<uint8_t> dib(sizeof h);
    std::memcpy(dib.data(), &h, sizeof h);
    const uint8_t rows[] = {0,   0, 255, 0,   255, 0,   0, 0,  // bottom: red, green
                            255, 0, 0,   255, 255, 255, 0, 0}; // top: blue, white
    dib.insert(dib.end(), rows, rows + sizeof rows);
    plat::AddRawResource(TestModule(), plat::RT_BITMAP, 7u, dib);
    plat::HBITMAP bitmap = plat::LoadBitmap(TestModule(), 7u);
    ASSERT_NE(bitmap, nullptr);
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HGDIOBJ old = plat::SelectObject(dc, bitmap);
    EXPECT_EQ(plat::GetPixel(dc, 0, 1), plat::RGB(255, 0, 0));
    EXPECT_EQ(plat::GetPixel(dc, 1, 1), plat::RGB(0, 255, 0));
    EXPECT_EQ(plat::GetPixel(dc, 0, 0), plat::RGB(0, 0, 255));
    plat::SelectObject(dc, old);
    plat::DeleteDC(dc);
    plat::DeleteObject(bitmap);

    dib.resize(sizeof h + 4); // rows cut short
    plat::AddRawResource(TestModule(), plat::RT_BITMAP, 8u, dib);
    EXPECT_EQ(plat::LoadBitmap(TestModule(), 8u), nullptr);
    EXPECT_EQ(plat::LoadBitmap(TestModule(), 9u), nullptr);
}

} // namespace

}  // namespace resources_test
