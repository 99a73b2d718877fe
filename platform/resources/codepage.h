#pragma once
// Text code pages at the edges of the system.
//
// Stored and internal texts stay in the system's 8-bit code page (Windows
// Cyrillic, 1251); sources keep their texts in UTF-8, and cairo, file names and
// the terminal want UTF-8. The "ANSI code page" is the one the platform's text
// calls hand out: 1251 unless a test or a presenter chooses another (a Western
// page makes the Russian resources unreadable, which the resource loader of
// the system detects and works around).
#include <string>
#include <string_view>

namespace plat {

inline constexpr unsigned kCodePageCyrillic = 1251;
inline constexpr unsigned kCodePageWestern = 1252;

// The code page of the platform's 8-bit text calls.
unsigned AnsiCodePage();
// Chooses it (1251 or 1252; anything else restores 1251).
void SetAnsiCodePage(unsigned codePage);

// UTF-8 to an 8-bit code page; a character the page lacks becomes '?', as the
// platform's own conversion does with its default character. Invalid UTF-8
// bytes also become '?'.
std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage = kCodePageCyrillic);
// An 8-bit code page to UTF-8; undefined bytes become U+FFFD.
std::string CodePageToUtf8(std::string_view text, unsigned codePage = kCodePageCyrillic);
// True when a text is valid UTF-8 whose every character the code page holds,
// so that it comes back unchanged through the page.
bool Utf8FitsCodePage(std::string_view utf8, unsigned codePage = kCodePageCyrillic);

// A file name (UTF-8) as window texts show it: in the ANSI code page, '?'
// for what the page lacks.
std::string DisplayName(std::string_view name);
// The file name that a text edited from DisplayName (name) stands for: the
// characters before and after the edit, as far as the text still shows them
// where DisplayName put them, are the name's own (also those the page lacks,
// shown as '?'), and what was typed in between is read from the ANSI code
// page. An unedited text gives the name back unchanged.
std::string EditedDisplayName(std::string_view name, std::string_view text);

// UTF-8 to UTF-16 (the resource blocks keep UTF-16 as the platform does) and back.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16 to an 8-bit code page with '?' for what the page lacks.
std::string Utf16ToCodePage(std::u16string_view text, unsigned codePage);

} // namespace plat
