/*
 * Finds the marked letter in a text and matches key messages against such letters. Letters are
 * compared in upper case in code page 1251, so callers of MatchAccessKey should pass what
 * AccessLetter returns.
 */
#include "platform/ui/access_keys.h"

#include "platform/registry/nocase.h"

namespace plat {

namespace {

// Where the "&" of the access letter stands; npos when there is none.
size_t AccessMark(const std::string& text) {
    // Stops one short of the end, so a trailing "&" marks nothing. In "A&&B&C" the pair at 1 is
    // skipped and the result is 4.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return i;
        ++i; // "&&": a literal "&"
    }
    return std::string::npos;
}

} // namespace

unsigned char AccessLetter(const std::string& text) {
    size_t at = AccessMark(text);
    return at == std::string::npos ? 0 : FoldUpperCp1251(static_cast<unsigned char>(text[at + 1]));
}

std::string WithoutAccessMarks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps past the mark and copies what follows, so "&&" leaves one "&". A lone "&" at the
        // end is dropped.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        out += text[i];
    }
    return out;
}

int AccessLetterKey(unsigned char letter) {
    if ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) return letter;
    if (letter == 0xA8) return VK_OEM_3; // Ё
    if (letter < 0xC0 || letter > 0xDF) return 0;
    // А to Я on the keys of a US keyboard.
    static const unsigned char kKeys[32] = {'F', 0xBC, 'D', 'U', 'L', 'T', 0xBA, 'P', 'B', 'Q', 'R',
                                            'K', 'V',  'Y', 'J', 'G', 'H', 'C',  'N', 'E', 'A', 0xDB,
                                            'W', 'X',  'I', 'O', 0xDD, 'S', 'M', 0xDE, 0xBE, 'Z'};
    // The table runs in code order from 0xC0, so 0xC0 gives 'F' and 0xDF gives 'Z'.
    return kKeys[letter - 0xC0];
}

int MatchAccessKey(const MSG& msg, const std::vector<unsigned char>& letters) {
    int character = -1, key = 0;
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        character = int(msg.wParam & 0xFF);
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        character = KeyMessageCharacter(msg.lParam);
        key = int(msg.wParam);
    } else {
        return -1;
    }
    // The typed character is tried against all letters before the key is, so an exact letter wins
    // over one that merely shares the key.
    if (character > 0) {
        unsigned char folded = FoldUpperCp1251(static_cast<unsigned char>(character));
        for (size_t i = 0; i < letters.size(); ++i)
            if (letters[i] && letters[i] == folded) return int(i);
    }
    if (key)
        for (size_t i = 0; i < letters.size(); ++i)
            if (letters[i] && AccessLetterKey(letters[i]) == key) return int(i);
    return -1;
}

} // namespace plat
