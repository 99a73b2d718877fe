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
#include <vector>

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
// A text (a file name, UTF-8) as a terminal is to show it on one line: its
// control characters (C0, DEL and the C1 ones) escaped as C writes them
// ("\n", "\t", "\033", each byte of a C1 character in octal) and a
// backslash doubled; every other byte as it is.
std::string TerminalText(std::string_view text);
// The file name that a text edited from DisplayName (name) stands for: the
// characters before and after the edit, as far as the text still shows them
// where DisplayName put them, are the name's own, and what was typed in
// between is read from the ANSI code page. A '?' shown for letters the page
// lacks stands for them only while the whole run of them is shown where it
// was (no letter of it taken away, nothing typed amid it); any other '?' is
// a '?'. An unedited text gives the name back unchanged.
std::string EditedDisplayName(std::string_view name, std::string_view text);

// A file name shown in a text that is edited, edit by edit: the text and,
// for each of its bytes, the character of the name it shows (its index
// among the name's characters) or -1 for a byte typed. EditedDisplayName
// guesses the edits from the final text alone; a field that knows each
// replacement tells the name from a '?' typed beside a shown one.
struct ShownName {
    std::string name; // UTF-8; empty: no name is shown
    std::string text; // in the ANSI code page
    std::vector<int> origin;
};
ShownName ShowName(std::string_view name);
// first..first + removed of the text replaced by added (typed).
void EditShownName(ShownName& shown, size_t first, size_t removed, std::string_view added);
// The name the text stands for; a text that differs from shown.text is
// taken as one replacement of what differs.
std::string ShownNameFile(const ShownName& shown, std::string_view text);

// UTF-8 to UTF-16 (the resource blocks keep UTF-16 as the platform does) and back.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16 to an 8-bit code page with '?' for what the page lacks.
std::string Utf16ToCodePage(std::u16string_view text, unsigned codePage);

} // namespace plat
