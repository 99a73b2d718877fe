#pragma once
// Access keys: the letter after the first single "&" of a menu item's or a
// control's text ("&&" stands for a literal "&"), shown underlined, and the
// key presses that name it. A key names a letter when the character it types
// is that letter, or when it is the letter's key on a Russian keyboard (so
// that Alt+A opens "&Файл" whichever layout is on).
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace plat {

// The access letter of the text, upper-cased in the code page; 0 when none.
unsigned char AccessLetter(const std::string& text);
// The text as it shows: without the "&" marks.
std::string WithoutAccessMarks(const std::string& text);
// The virtual key of the letter's key (upper-cased letter or digit in the
// code page): its own for Latin letters and digits, its place on a Russian
// keyboard for Cyrillic ones; 0 for other characters.
int AccessLetterKey(unsigned char letter);
// Which of the letters (0: none there) the key message names: the first the
// character it carries is, else the first whose key it is; -1 when none.
// WM_KEYDOWN and WM_SYSKEYDOWN carry a key and maybe a character, WM_CHAR
// and WM_SYSCHAR a character.
int MatchAccessKey(const MSG& msg, const std::vector<unsigned char>& letters);

} // namespace plat
