// National characters, checked byte by byte against iconv's view of the code page.
#include <gtest/gtest.h>

#include <iconv.h>

#include "storage/natchar.h"

namespace natchar_test {

namespace {

// The Unicode character of a Windows-1251 byte (0 when the page leaves it
// undefined), as iconv decodes it.
uint32_t Decode(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    EXPECT_NE(cd, iconv_t(-1));
    char in[1] = {char(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = 4;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1)) return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

bool IsLatinLower(uint32_t u) { return u >= 'a' && u <= 'z'; }
bool IsLatinUpper(uint32_t u) { return u >= 'A' && u <= 'Z'; }
// The basic Cyrillic block А-Я, а-я (Ё and ё lie outside it).
bool IsCyrUpper(uint32_t u) { return u >= 0x410 && u <= 0x42F; }
bool IsCyrLower(uint32_t u) { return u >= 0x430 && u <= 0x44F; }

TEST(NationalChars, EveryByteAgainstIconv) {
    for (int b = 0; b < 256; ++b) {
        unsigned char c = static_cast<unsigned char>(b);
        uint32_t u = Decode(c);
        unsigned char type = CharType(c);
        unsigned char up = ToUpper(c), low = ToLover(c);
        if (IsLatinLower(u) || IsCyrLower(u)) {
            EXPECT_TRUE(type & CT_LOWER) << b;
            EXPECT_EQ(Decode(up), u - (IsLatinLower(u) ? 0x20u : 0x20u)) << b;
            EXPECT_EQ(low, c) << b;
        } else if (IsLatinUpper(u) || IsCyrUpper(u)) {
            EXPECT_TRUE(type & CT_UPPER) << b;
            EXPECT_EQ(Decode(low), u + 0x20u) << b;
            EXPECT_EQ(up, c) << b;
        } else {
            // Every other byte keeps its case, Ё and ё included.
            EXPECT_EQ(up, c) << b;
            EXPECT_EQ(low, c) << b;
            EXPECT_FALSE(type & CT_LOWER) << b;
            if (b < 0x5B || b > 0x5F) { EXPECT_FALSE(type & CT_UPPER) << b; }
        }
        if (u >= '0' && u <= '9') { EXPECT_EQ(type, CT_DIGIT | CT_HEX); }
        if (b >= 0x80 && b <= 0xBF) { EXPECT_EQ(type, 0) << b; }
        if (b < 0x20 || b == 0x7F) { EXPECT_TRUE(type & CT_CONTROL) << b; }
        EXPECT_EQ(bool(type & CT_HEX),
                  (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            << b;
    }
    EXPECT_EQ(CharType('_'), CT_UPPER);
    EXPECT_EQ(CharType('`'), CT_PUNCT);
    EXPECT_EQ(CharType(0xDF), CT_UPPER); // Я
    EXPECT_EQ(CharType(' '), CT_SPACE | CT_BLANK);
    EXPECT_EQ(CharType('\t'), CT_SPACE | CT_CONTROL);
}

TEST(NationalChars, CaseChangeAndComparison) {
    EXPECT_EQ(ToUpper(0xFF), 0xDF);
    EXPECT_EQ(ToUpper(0xB8), 0xB8);
    EXPECT_EQ(ToLover(0xA8), 0xA8);
    char text[] = "abc\xC6\xE6"
                  "1"; // abcЖж1
    EXPECT_EQ(NationalToUpper(text), 6u);
    EXPECT_STREQ(text, "ABC\xC6\xC6"
                       "1");
    std::string s = "ABC\xC6";
    EXPECT_EQ(NationalToLower(s), 4u);
    EXPECT_EQ(s, "abc\xE6");
    EXPECT_EQ(NationalToUpper(static_cast<char*>(nullptr)), 0u);

    const std::string list = "\xCB\xE8\xF1\xF2", mixed = "\xEB\xC8\xD1\xD2"; // Лист, лИСТ
    EXPECT_TRUE(AreStringsEq(list, mixed, false));
    EXPECT_FALSE(AreStringsEq(list, mixed, true));
    EXPECT_TRUE(AreStringsEq("", "", true));
    EXPECT_FALSE(AreStringsEq("a", "ab", false));
}

TEST(NationalChars, KeyboardLayouts) {
    EXPECT_EQ(ToRus('q'), 0xE9); // й
    EXPECT_EQ(ToRus('{'), 0xD5); // Х
    EXPECT_EQ(ToRus('1'), '1');
    EXPECT_EQ(ToRus('F'), 0xC0); // А
    EXPECT_EQ(ToRus('#'), 0xB9); // №
    EXPECT_EQ(ToRus('~'), 0xA8); // Ё
    EXPECT_EQ(ToRus(127), ' ');
    EXPECT_EQ(ToRus(0xC0), 0xC0);
    EXPECT_EQ(ToLat(0xE9), 'q');
    EXPECT_EQ(ToLat(','), '?');
    EXPECT_EQ(ToLat('Z'), 'Z');
    EXPECT_EQ(ToLat('.'), '/');
    EXPECT_EQ(ToLat('5'), '5');
    // Every Cyrillic letter of the block lies on one key and comes back.
    for (int c = 0xC0; c <= 0xFF; ++c) EXPECT_EQ(ToRus(ToLat(static_cast<unsigned char>(c))), c) << c;
}

} // namespace

}  // namespace natchar_test
