/*
 * Classifies, case-folds and compares code-page text byte by byte, and swaps characters between
 * the Latin and Russian keyboard layouts. Two 256- and 97-entry tables carry the data: one gives
 * the class bits of a byte, the other is read forwards by ToRus and searched backwards by ToLat.
 * Case conversion uses ranges instead of the class table, and the string functions apply it to one
 * byte at a time, so lengths never change.
 */
#include "storage/natchar.h"

#include <array>
#include <string_view>

#include "platform/resources/codepage.h"

namespace {

std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> t{};
    // The counter is an int because an unsigned char could never pass 0xFF, and the last range
    // would loop forever.
    auto fill = [&t](int from, int to, unsigned char value) {
        for (int c = from; c <= to; ++c) t[size_t(c)] = value;
    };
    fill(0x00, 0x1F, CT_CONTROL);
    // fill assigns and does not merge bits, so this must follow the wider control range and name
    // CT_CONTROL again.
    fill(0x09, 0x0D, CT_CONTROL | CT_SPACE);
    t[0x20] = CT_SPACE | CT_BLANK;
    fill(0x21, 0x2F, CT_PUNCT);
    fill(0x30, 0x39, CT_DIGIT | CT_HEX);
    fill(0x3A, 0x40, CT_PUNCT);
    fill(0x41, 0x46, CT_UPPER | CT_HEX);
    fill(0x47, 0x5F, CT_UPPER); // [ \ ] ^ _ count as capitals
    t[0x60] = CT_PUNCT;
    fill(0x61, 0x66, CT_LOWER | CT_HEX);
    fill(0x67, 0x7A, CT_LOWER);
    fill(0x7B, 0x7E, CT_PUNCT);
    t[0x7F] = CT_CONTROL;
    // 0x80-0xBF: no class, Ё and ё included.
    fill(0xC0, 0xDF, CT_UPPER);
    fill(0xE0, 0xFF, CT_LOWER);
    return t;
}

const std::array<unsigned char, 256> kClasses = MakeClasses();

// The key table: index code - 32 for the codes 32 to 128, the character that
// key gives on the Russian layout.
std::array<unsigned char, 97> MakeKeys() {
    std::array<unsigned char, 97> t{};
    // Every key starts as itself, so keys not set below, such as digits, stay unchanged.
    for (int c = 32; c <= 128; ++c) t[size_t(c - 32)] = static_cast<unsigned char>(c);
    auto cp = [](std::string_view utf8) {
        std::string s = plat::Utf8ToCodePage(utf8, plat::kCodePageCyrillic);
        return s.empty() ? '?' : static_cast<unsigned char>(s[0]);
    };
    auto set = [&](char key, std::string_view utf8) {
        t[size_t(static_cast<unsigned char>(key) - 32)] = cp(utf8);
    };
    set('"', "Э");
    set('#', "№");
    set('$', ";");
    set('&', "?");
    set('\'', "э");
    set(',', "б");
    set('.', "ю");
    set('/', ".");
    set(':', "Ж");
    set(';', "ж");
    set('<', "Б");
    set('>', "Ю");
    set('?', ",");
    set('@', "\"");
    const std::string upper = plat::Utf8ToCodePage("ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯ", plat::kCodePageCyrillic);
    const std::string lower = plat::Utf8ToCodePage("фисвуапршолдьтщзйкыегмцчня", plat::kCodePageCyrillic);
    // Both strings follow the Latin alphabet: i = 0 puts Ф at 'A' (index 33), i = 16 puts Й at
    // 'Q'. The size checks stop a short conversion from being read past its end.
    for (size_t i = 0; i < 26 && i < upper.size() && i < lower.size(); ++i) {
        t['A' + i - 32] = static_cast<unsigned char>(upper[i]);
        t['a' + i - 32] = static_cast<unsigned char>(lower[i]);
    }
    set('[', "х");
    set(']', "ъ");
    set('^', ":");
    set('`', "ё");
    set('{', "Х");
    set('|', "/");
    set('}', "Ъ");
    set('~', "Ё");
    t[127 - 32] = ' ';
    t[128 - 32] = 0;
    return t;
}

const std::array<unsigned char, 97>& Keys() {
    static const std::array<unsigned char, 97> keys = MakeKeys();
    return keys;
}

} // namespace

unsigned char CharType(unsigned char c) { return kClasses[c]; }

unsigned char ToUpper(unsigned char c) {
    // Small letters lie 32 above their capitals: 0xE0 becomes 0xC0. Bytes 0x80-0xBF pass
    // unchanged, so ё keeps its case.
    if ((c >= 'a' && c <= 'z') || c >= 0xE0) return static_cast<unsigned char>(c - 32);
    return c;
}

unsigned char ToLover(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<unsigned char>(c + 32);
    return c;
}

namespace {

template <class Fn>
size_t Change(char* text, Fn fn) {
    // Null counts as empty text; otherwise the result is the length before the terminating zero.
    if (!text) return 0;
    size_t n = 0;
    for (; text[n]; ++n) text[n] = char(fn(static_cast<unsigned char>(text[n])));
    return n;
}

template <class Fn>
size_t Change(std::string& text, Fn fn) {
    for (char& c : text) c = char(fn(static_cast<unsigned char>(c)));
    return text.size();
}

} // namespace

size_t NationalToUpper(char* text) { return Change(text, ToUpper); }
size_t NationalToUpper(std::string& text) { return Change(text, ToUpper); }
size_t NationalToLower(char* text) { return Change(text, ToLover); }
size_t NationalToLower(std::string& text) { return Change(text, ToLover); }

bool AreStringsEq(const std::string& a, const std::string& b, bool caseSensitive) {
    // Folding maps one byte to one byte, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    if (caseSensitive) return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLover(static_cast<unsigned char>(a[i])) != ToLover(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

unsigned char ToRus(unsigned char c) {
    if (c >= 32 && c <= 127) return Keys()[size_t(c - 32)];
    return c;
}

unsigned char ToLat(unsigned char c) {
    const auto& keys = Keys();
    // The lowest key wins: a space, held by both 32 and 127, gives 32. '.' gives '/', while a
    // Latin letter is not in the table and comes back unchanged.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == c) return static_cast<unsigned char>(i + 32);
    return c;
}
