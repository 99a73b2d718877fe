#pragma once
// Private-profile (ini) files with the desktop platform's rules.
//
//  - Every call reads the file anew; nothing is cached between calls.
//  - A file is a list of lines: "[section]" starts a section, "key=value" is a
//    value, a line starting with ';' is a comment. Section and key names are
//    trimmed and match without regard to case (Windows Cyrillic code page);
//    the first match counts. A value is trimmed, and one pair of matching
//    quotes (' or ") around it is removed. A key line without '=' has no value
//    and reads as missing.
//  - Reading copies at most size - 1 characters and a terminating zero and
//    returns the number of characters copied. A missing file, section or key
//    gives the default (trailing blanks removed; null counts as "").
//  - A null key lists the section's keys, a null section lists the sections:
//    each name zero-terminated and one more zero at the end; when the list
//    does not fit, it is cut to size - 2 characters followed by two zeros and
//    size - 2 is returned.
//  - Writing replaces the value of the first matching key or adds the key after
//    the last line of the section, creating the section at the end of the file
//    and the file itself when missing; every other line stays as it was.
//    A null key deletes the section, a null text deletes the key. A value is
//    written up to its first line break, so it cannot add lines of its own.
//    The file is replaced atomically and durably, under the settings lock of
//    the file (config_dir.h) held from reading to replacing, so that writers
//    in several processes lose none of each other's keys; a lock that cannot
//    be taken fails the write. A failure returns false with errno set.
//  - A file name without a folder names a file in the per-user configuration
//    folder (config_dir.h), where the desktop platform used its system folder.
#include <string>

namespace plat {

unsigned GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                 unsigned size, const char* file);

// The value read as a decimal number (leading blanks, sign and digits; the
// rest ignored); def when the key is missing or holds no number.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

bool WritePrivateProfileString(const char* section, const char* key, const char* text, const char* file);

// The user's own profile ("win.ini" in the per-user configuration folder).
unsigned GetProfileString(const char* section, const char* key, const char* def, char* buffer, unsigned size);

// The path that a profile file name stands for.
std::string ProfileFilePath(const char* file);

} // namespace plat
