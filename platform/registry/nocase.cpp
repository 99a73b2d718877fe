/*
 * Folds single bytes of the Cyrillic code page to upper case through a 256-entry table and builds
 * the text functions on it. EqualNoCase, CompareNoCase and UpperCp1251 all read the same table, so
 * equality, order and the upper-cased copy agree with each other. UpperAscii and LowerAscii do not
 * use it and leave bytes above 0x7F as they are.
 */
#include "platform/registry/nocase.h"

#include <algorithm>
#include <array>

namespace plat {

namespace {

// Lower-case letters of the Cyrillic code page that are not in the
// contiguous block 0xE0-0xFF, paired with their capitals.
constexpr unsigned char kExtraPairs[][2] = {
    {0xB8, 0xA8}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5}, {0xBA, 0xAA},
    {0xBF, 0xAF}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0x83, 0x81}, {0x90, 0x80},
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
};

// Starts from the identity, so a byte without a rule folds to itself; the later steps overwrite
// single entries. For example 0xE0 becomes 0xC0 by the block rule and 0xB8 becomes 0xA8 by its
// pair.
std::array<unsigned char, 256> MakeTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
    for (const auto& p : kExtraPairs) t[p[0]] = p[1];
    return t;
}

// Built on the first call, so it also works for callers that run during static initialisation.
const std::array<unsigned char, 256>& Table() {
    static const std::array<unsigned char, 256> table = MakeTable();
    return table;
}

} // namespace

unsigned char FoldUpperCp1251(unsigned char c) { return Table()[c]; }

std::string UpperCp1251(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldUpperCp1251(static_cast<unsigned char>(c)));
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    const auto& t = Table();
    for (size_t i = 0; i < a.size(); ++i)
        if (t[static_cast<unsigned char>(a[i])] != t[static_cast<unsigned char>(b[i])]) return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const auto& t = Table();
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = t[static_cast<unsigned char>(a[i])], cb = t[static_cast<unsigned char>(b[i])];
        if (ca != cb) return ca - cb;
    }
    // The common part is equal here, so the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string UpperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string LowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace plat
