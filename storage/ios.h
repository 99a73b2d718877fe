#pragma once
// The file and path functions of the system (the IOS family).
//
// Every function returns an error code and leaves it in one library-wide last
// error (IOSGetLastError):
//    0 success
//    2 not enough memory, or the result does not fit the caller's buffer
//    3 disk full
//    4 bad position (seek outside the file, unknown origin)
//    5 end of file
//    6 file not found (also an entry that is not a folder, and a file found in
//      none of the search places)
//    7 bad name or path (also a missing argument and a reserved device name)
//    8 sharing violation or locked drive
//    9 access denied, write protection, read-only file
//   11 any other error
//   12 device or data error
//   13 network error
//   14 too many open files
//   26 IOSGetCurrentDirectory was given no buffer
//   28 IOSFindFile or IOSGetLongPathName: the named file does not exist
//
// Names are code-page texts. Both '\' and '/' separate components; a name may
// carry a drive letter ("C:\a\b.txt") or be a network name ("\\srv\sh\a").
// Results are copied into the caller's buffer of `size` bytes: 0 when the text
// and its terminating zero fit, else 2 and nothing copied. Joining a folder
// and a name puts one separator between them, the folder's kind ('\' for drive
// and network names and names written with backslashes, else '/').
#include <cstdint>

struct IOSFILEINFO {
    uint32_t size;   // low 32 bits
    uint32_t second; // last write, UTC
    uint32_t minute;
    uint32_t hour;
    uint32_t day;       // of the month
    uint32_t dayOfWeek; // 0 = Sunday
    uint32_t month;     // 1-12
    uint32_t year;
};

int IOSGetLastError();
// Sets the last error (the code of a platform error already translated).
int IOSSetLastError(int code);
// Translates a platform error code (plat::ERROR_*) into the family's codes.
int IOSErrorFromPlatform(uint32_t platformError);

int IOSGetFileInfo(const char* name, IOSFILEINFO* info);
int IOSGetIsDirectory(const char* name);
int IOSFileExists(const char* name);
int IOSFileLengthName(const char* name, uint32_t* length);
int IOSCopyFile(const char* from, const char* to, bool failIfExists);
int IOSDeleteFile(const char* name);
int IOSDeleteDirectory(const char* name);
int IOSRenameFile(const char* from, const char* to);
int IOSCreateDirectory(const char* path);
int IOSGetCurrentDirectory(char* buffer, uint32_t size);
int IOSSetCurrentDirectory(const char* path);
int IOSCheckWritableFile(const char* name, bool checkFolder);
int IOSCheckWritableDir(const char* folder);
// Tries to create or open the file for writing; a file that this call created
// is deleted again, an existing one keeps its contents and times.
int IOSCheckCreatableFile(const char* name);

int IOSMakeFullPath(const char* name, char* buffer, uint32_t size);
int IOSDirExtract(const char* path, char* buffer, uint32_t size);
int IOSRootDirExtract(const char* path, char* buffer, uint32_t size);
int IOSFileExtract(const char* path, char* buffer, uint32_t size);
int IOSPureFileExtract(const char* path, char* buffer, uint32_t size);
// The last dot of the final component (one past it with skipDot); null when
// there is none, for an empty name, or when the only dot is the first
// character of the name.
const char* IOSFindFileExtention(const char* name, bool skipDot);
int IOSGetFileTitle(const char* name, char* buffer, uint32_t size);

// `path` relative to the folder of the file `base` ("..\c\lib.lcs"); a path on
// another root is copied unchanged. A path that is not absolute gives 7 and an
// empty result.
int IOSRelativePathFromFullPath(const char* base, const char* path, char* buffer, uint32_t size);
// The full name of `relative` taken from the folder of the file `base`.
int IOSFullPathFromRelativePath(const char* base, const char* relative, char* buffer, uint32_t size);
// "<baseName>\rest" for a path inside baseFolder, else the path unchanged.
int IOSFullPathToBased(const char* path, const char* baseFolder, const char* baseName, char* buffer,
                       uint32_t size);
int IOSBasedPathToFull(const char* based, const char* baseFolder, const char* baseName, char* buffer,
                       uint32_t size);
int IOSLocalPathToUNC(const char* path, char* buffer, uint32_t size);
int IOSGetLongPathName(const char* path, char* buffer, uint32_t size);

// Looks for a file along the places given as digits: 1 the program's folder,
// 2 the current folder, 3 the Windows folder, 4 the system folder, 5 the
// Windows folder's "SYSTEM" (NT family; else as 6), 6 the current folder and
// the PATH. A name that is a path (two leading separators, a leading "..", a
// drive letter, or a leading '/') is only made full: 0 when it exists, else 28
// with the full name still copied.
int IOSFindFile(const char* name, char* buffer, uint32_t size, const char* places);

// True when both names are empty or null, or equal ignoring case (directly or
// in their short forms); false when only one is empty.
bool FileNameCompare(const char* a, const char* b);
