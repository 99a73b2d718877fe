#pragma once
// Case-insensitive comparison of texts in the system's code page (Windows
// Cyrillic): ASCII letters and the Cyrillic letters of the code page fold to
// upper case, everything else compares byte for byte. Registry key and value
// names and ini sections and keys match this way.
#include <string>
#include <string_view>

namespace plat {

// The upper-case form of one code-page byte.
unsigned char FoldUpperCp1251(unsigned char c);

// Upper-cased copy of a code-page text.
std::string UpperCp1251(std::string_view text);

// Copies of a text with the ASCII letters alone changed to upper or lower case
// (names of classes, resources, libraries and file patterns).
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// True when a and b are equal apart from letter case.
bool EqualNoCase(std::string_view a, std::string_view b);

// Orders two texts apart from letter case: the upper-case forms compared byte
// by byte (unsigned); negative, zero or positive.
int CompareNoCase(std::string_view a, std::string_view b);

} // namespace plat
