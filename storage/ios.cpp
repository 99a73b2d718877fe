/*
 * Wraps the platform's file calls and does path arithmetic on UTF-8 names, reporting results as
 * small integer codes where 0 means success. Almost every public function passes its code through
 * Set, which keeps it in one global that IOSGetLastError reads back; platform failures go through
 * IOSErrorFromPlatform first. Path functions cut a name into views with SplitPath, DirOf, RootOf
 * and Components, build a new string and hand it to Copy, which alone checks the caller's buffer
 * size. The path helpers work on text only, so names that must be absolute go through FullPath
 * first.
 */
#include "storage/ios.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/files.h"
#include "storage/xfile.h"

namespace {

// One value for the whole process. Success stores 0 as well, so an earlier failure survives only
// until the next function that calls Set.
int g_lastError = 0;

// Returns its argument so that "return Set(x)" both records and reports a code.
int Set(int code) {
    g_lastError = code;
    return code;
}

// The last platform error, translated and kept.
int SetFromPlatform() { return Set(IOSErrorFromPlatform(plat::GetLastError())); }

bool IsSep(char c) { return plat::IsSeparator(c); }

// The colon alone decides, so "C:" and "C:a" count as having a drive although neither names a
// folder from the root.
bool HasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool IsNetwork(std::string_view p) { return p.size() >= 2 && IsSep(p[0]) && IsSep(p[1]); }

// An absolute name: a drive letter with its colon, a network name, or a POSIX
// path from the root.
bool IsAbsolute(std::string_view p) { return HasDrive(p) || IsNetwork(p) || (!p.empty() && p[0] == '/'); }

// The separator a name is written with: backslashes for drive and network
// names and for names that use them, else slashes.
char SepOf(std::string_view p) {
    // A drive or network name gets backslashes even when it is written with slashes: "C:/a" still
    // yields a backslash.
    if (HasDrive(p) || IsNetwork(p)) return '\\';
    bool back = p.find('\\') != std::string_view::npos;
    bool slash = p.find('/') != std::string_view::npos;
    // Mixed separators, or none at all, give a slash; only a name that uses backslashes alone
    // gives a backslash.
    return back && !slash ? '\\' : '/';
}

// The parts of a name: drive ("C:" or empty), folder (up to and including the
// last separator), name and extension (from the last dot of the last
// component).
struct Split {
    // These are views into the text given to SplitPath, so that text must outlive the Split.
    std::string_view drive, dir, name, ext;
};

// "C:\a\b.tar.gz" splits into "C:", "\a\", "b.tar" and ".gz". A name such as ".cfg" has an empty
// name part and the extension ".cfg". Name and extension put together always give back the last
// component, which callers rely on.
Split SplitPath(std::string_view p) {
    Split s;
    if (HasDrive(p)) {
        s.drive = p.substr(0, 2);
        p.remove_prefix(2);
    }
    size_t lastSep = std::string_view::npos;
    for (size_t i = p.size(); i-- > 0;)
        if (IsSep(p[i])) {
            lastSep = i;
            break;
        }
    // Without a separator the folder part is empty and all that is left after the drive is the
    // file.
    size_t fileStart = lastSep == std::string_view::npos ? 0 : lastSep + 1;
    s.dir = p.substr(0, fileStart);
    std::string_view file = p.substr(fileStart);
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        s.name = file;
    } else {
        s.name = file.substr(0, dot);
        s.ext = file.substr(dot);
    }
    return s;
}

// Joins a folder and a name with exactly one separator between them.
std::string Join(std::string_view folder, std::string_view name, char sep) {
    std::string out(folder);
    // An empty folder adds no separator, since one would turn a relative name into a name from the
    // root.
    if (out.empty()) return std::string(name);
    bool folderSep = IsSep(out.back());
    bool nameSep = !name.empty() && IsSep(name.front());
    // When both sides bring a separator one is dropped, and when neither does one is added. An
    // empty name adds nothing, so the folder comes back as it was.
    if (folderSep && nameSep)
        name.remove_prefix(1);
    else if (!folderSep && !nameSep && !name.empty())
        out += sep;
    out.append(name);
    return out;
}

std::string Join(std::string_view folder, std::string_view name) { return Join(folder, name, SepOf(folder)); }

// Splits at either separator, dropping empty components.
std::vector<std::string_view> Components(std::string_view text) {
    // The parts are views into the argument, so callers must keep the string behind it alive while
    // they use them.
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSep(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsSep(text[i])) ++i;
        // The test drops the empty run after a trailing separator: "a\b\" gives "a" and "b" and no
        // third part.
        if (i > start) parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// Names (UTF-8) equal apart from the case of Latin and Cyrillic letters.
bool EqualNoCase(std::string_view a, std::string_view b) { return plat::FoldNameCase(a) == plat::FoldNameCase(b); }

// Copies a result into the caller's buffer: 0 when it fits with its zero, else
// 2 and nothing copied.
int Copy(const std::string& text, char* buffer, uint32_t size) {
    if (!buffer) return Set(7);
    // Equality fails too because the terminating zero needs a byte: "abc" needs a size of 4. A
    // size of 0 therefore always gives 2.
    if (text.size() >= size) return Set(2);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return Set(0);
}

// Clears the caller's buffer (when it has room) before an error return, so
// that no stale text is taken for a result.
void ClearBuffer(char* buffer, uint32_t size) {
    if (buffer && size) buffer[0] = '\0';
}

bool FullPath(std::string_view name, std::string& full) { return plat::GetFullPathName(name, full); }

// "C:\a\b.txt" gives "C:\a", and a plain "b.txt" gives an empty string. A trailing separator
// counts as the end of the folder, so "C:\a\" also gives "C:\a".
std::string DirOf(std::string_view path) {
    Split s = SplitPath(path);
    std::string dir(s.dir);
    // A lone separator stays, so the folder of "C:\b" is "C:\" and not "C:". The folder of "C:\"
    // is then "C:\" itself, which is how loops that climb to the parent notice the root.
    if (dir.size() > 1 && IsSep(dir.back())) dir.pop_back();
    return std::string(s.drive) + dir;
}

// The root of a name: "\\srv\share\" for a network name, else the drive (when
// there is one) and a separator.
std::string RootOf(std::string_view path) {
    if (IsNetwork(path)) {
        size_t server = path.find_first_of("\\/", 2);
        // With a server but no share, as in "\\srv", only the two leading separators are returned.
        if (server == std::string_view::npos) return std::string(SplitPath(path).dir);
        size_t share = path.find_first_of("\\/", server + 1);
        // "\\srv\share" has no closing separator, so one is added and the root has the same form
        // as that of a longer name.
        if (share == std::string_view::npos) return std::string(path) + '\\';
        return std::string(path.substr(0, share + 1));
    }
    // An existing separator keeps its style, so "C:/a" gives "C:/", while "C:" and "C:a" both give
    // "C:\".
    if (HasDrive(path))
        return std::string(path.substr(0, 2)) + (path.size() > 2 && IsSep(path[2]) ? path[2] : '\\');
    // Relative names land here too and get a bare separator as their root.
    return std::string(1, SepOf(path));
}

// The folder part of a name after its root ("a\b" of "C:\a\b").
std::string_view AfterRoot(const std::string& dir, const std::string& root) {
    // Goes by length alone, so root must belong to the same name as dir. The size test matters for
    // shares: the folder of "\\srv\share\x" is "\\srv\share", one character shorter than its root,
    // and the result is empty.
    return dir.size() > root.size() ? std::string_view(dir).substr(root.size()) : std::string_view{};
}

// True when a file (not a folder) of this name exists.
bool FileThere(const std::string& name) {
    uint32_t attributes = plat::GetFileAttributes(name);
    return attributes != plat::INVALID_FILE_ATTRIBUTES && !(attributes & plat::FILE_ATTRIBUTE_DIRECTORY);
}

// The argument must not be null, and text of blanks alone comes back empty.
std::string Trimmed(const char* text) {
    std::string_view v = text;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return std::string(v);
}

} // namespace

int IOSGetLastError() { return g_lastError; }
int IOSSetLastError(int code) { return Set(code); }

// Only translates; storing the result is left to SetFromPlatform. Many platform codes share one
// result, so the original cannot be recovered from it.
int IOSErrorFromPlatform(uint32_t e) {
    switch (e) {
    case 0: return 0;
    case 8:
    case 14:
    case 84:
    case 1130: return 2;
    case 39:
    case 112: return 3;
    case 38: return 5;
    case 2: return 6;
    case 3:
    case 15:
    case 20:
    case 55:
    case 67:
    case 123:
    case 161:
    case 206:
    case 1203:
    case 1214: return 7;
    case 32:
    case 108: return 8;
    case 5:
    case 19:
    case 65: return 9;
    case 21:
    case 23:
    case 25:
    case 27:
    case 30:
    case 132:
    case 267:
    case 1006:
    case 1117:
    case 1126:
    case 1127:
    case 1128:
    case 1392:
    case 1393: return 12;
    case 50:
    case 53:
    case 54:
    case 58:
    case 64:
    case 70:
    case 88:
    case 1201:
    case 1204:
    case 1206:
    case 1222:
    case 6118: return 13;
    case 4: return 14;
    // Each platform code not listed above becomes 11, so a new code needs its own case to be told
    // apart.
    default: return 11;
    }
}

int IOSGetFileInfo(const char* name, IOSFILEINFO* info) {
    if (!name) return Set(7);
    // With no info to fill, the result is 0 before the disk is looked at, so this form says
    // nothing about whether the name exists.
    if (!info) return Set(0);
    plat::FindData found;
    if (!plat::FindFirstFile(name, found)) return SetFromPlatform();
    std::time_t seconds = std::time_t(found.lastWrite.seconds);
    std::tm utc{};
    // The reentrant form fills the local utc instead of a buffer shared by the whole process. The
    // fields are in UTC, not local time.
    gmtime_r(&seconds, &utc);
    info->size = uint32_t(found.size);
    info->second = uint32_t(utc.tm_sec);
    info->minute = uint32_t(utc.tm_min);
    info->hour = uint32_t(utc.tm_hour);
    info->day = uint32_t(utc.tm_mday);
    info->dayOfWeek = uint32_t(utc.tm_wday);
    // The C library counts months from 0 and years from 1900, so March 2001 arrives as 2 and 101
    // and is stored as 3 and 2001. The day of the week needs no shift and starts with Sunday as 0.
    info->month = uint32_t(utc.tm_mon + 1);
    info->year = uint32_t(utc.tm_year + 1900);
    return Set(0);
}

int IOSGetIsDirectory(const char* name) {
    if (!name || !*name) return Set(7);
    // A name with a trailing separator is looked up as the folder it names:
    // a missing folder is reported missing, whatever its spelling.
    uint32_t attributes = plat::GetFileAttributes(name);
    if (attributes == plat::INVALID_FILE_ATTRIBUTES) return SetFromPlatform();
    // The result is a code, not a truth value: 0 means a folder, and 6 means that something exists
    // under the name but is not a folder.
    return Set(attributes & plat::FILE_ATTRIBUTE_DIRECTORY ? 0 : 6);
}

// Returns 0 when the name is found. The local info is needed although nobody reads it, because a
// null pointer would end IOSGetFileInfo before its lookup.
int IOSFileExists(const char* name) {
    IOSFILEINFO info;
    return IOSGetFileInfo(name, &info);
}

int IOSFileLengthName(const char* name, uint32_t* length) {
    if (!length) return Set(7);
    IOSFILEINFO info;
    int code = IOSGetFileInfo(name, &info);
    // On failure the caller's length is left untouched.
    if (code == 0) *length = info.size;
    return code;
}

int IOSCopyFile(const char* from, const char* to, bool failIfExists) {
    if (!from || !to) return Set(7);
    return plat::CopyFile(from, to, failIfExists) ? Set(0) : SetFromPlatform();
}

int IOSDeleteFile(const char* name) {
    if (!name) return Set(7);
    return plat::DeleteFile(name) ? Set(0) : SetFromPlatform();
}

int IOSDeleteDirectory(const char* name) {
    if (!name) return Set(7);
    return plat::RemoveDirectory(name) ? Set(0) : SetFromPlatform();
}

int IOSRenameFile(const char* from, const char* to) {
    if (!from || !to) return Set(7);
    return plat::MoveFile(from, to) ? Set(0) : SetFromPlatform();
}

int IOSCreateDirectory(const char* path) {
    if (!path) return Set(7);
    std::string trimmed = Trimmed(path);
    // Drops trailing separators so that DirOf yields a real parent on its first step. A lone
    // separator and a drive root are kept: "C:\a\" becomes "C:\a", but "C:\" stays.
    while (trimmed.size() > 1 && IsSep(trimmed.back()) && !(trimmed.size() == 3 && HasDrive(trimmed)))
        trimmed.pop_back();
    if (trimmed.empty()) return Set(7);
    // Presets the result returned at the end. It covers both the folder that already exists and
    // the one whose missing parts are all created.
    Set(0);
    // Strip components until an existing folder is found, then create the
    // stripped ones again, one by one.
    std::vector<std::string> missing;
    std::string current = trimmed;
    for (;;) {
        uint32_t attributes = plat::GetFileAttributes(current);
        if (attributes != plat::INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & plat::FILE_ATTRIBUTE_DIRECTORY))
                return Set(7); // a file stands where a folder should be
            break;
        }
        // Collected deepest first. For "C:\a\b\c" with only "C:\a" present, the list holds
        // "C:\a\b\c" and then "C:\a\b".
        missing.push_back(current);
        std::string parent = DirOf(current);
        // A relative name runs out of parents and gives an empty one, while a root is its own
        // parent; without both tests the climb would not end.
        if (parent.empty() || parent == current) break;
        current = parent;
    }
    // Runs backwards so that each parent exists before its child. If a step fails, the folders
    // made before it stay.
    for (size_t i = missing.size(); i-- > 0;)
        if (!plat::CreateDirectory(missing[i])) return SetFromPlatform();
    return g_lastError;
}

int IOSGetCurrentDirectory(char* buffer, uint32_t size) {
    // A null buffer is 26 here, unlike the 7 that Copy would give.
    if (!buffer) return Set(26);
    std::string folder;
    if (!plat::GetCurrentDirectory(folder)) return SetFromPlatform();
    return Copy(folder, buffer, size);
}

// After a successful change the returned value is whatever an earlier call stored: if that was 6,
// this returns 6 although the folder was changed. A nonzero result alone does not prove failure.
int IOSSetCurrentDirectory(const char* path) {
    if (!path) return Set(7);
    if (!plat::SetCurrentDirectory(path)) return SetFromPlatform();
    return g_lastError; // kept: a caller restoring the folder keeps its error
}

// A missing file passes this first test, and the read-only attribute is ignored on folders. With
// checkFolder set, the answer comes from really creating a file in the parent folder.
int IOSCheckWritableFile(const char* name, bool checkFolder) {
    if (!name) return Set(7);
    uint32_t attributes = plat::GetFileAttributes(name);
    if (attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_READONLY) &&
        !(attributes & plat::FILE_ATTRIBUTE_DIRECTORY))
        return Set(9);
    if (checkFolder) {
        std::string folder = DirOf(name);
        // A bare file name has an empty folder part, which stands for the current folder.
        if (folder.empty()) folder = ".";
        return IOSCheckWritableDir(folder.c_str());
    }
    return Set(0);
}

// Finds out by creating a probe file and removing it again, so the folder is briefly changed.
int IOSCheckWritableDir(const char* folder) {
    if (!folder) return Set(7);
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    unsigned second = unsigned(now / 1000), milli = unsigned(now % 1000);
    std::string name;
    for (;;) {
        // Two 32-bit numbers take at most 16 hex digits, which with ".tmp" and the zero makes 21
        // bytes. Second 1000000000 and millisecond 255 give "3b9aca00ff.tmp".
        char file[32];
        std::snprintf(file, sizeof file, "%x%x.tmp", second, milli);
        name = Join(folder, file);
        // A missing folder also ends the loop here, and the error then comes from the attempt to
        // create the probe.
        if (plat::GetFileAttributes(name) == plat::INVALID_FILE_ATTRIBUTES) break;
        ++milli; // taken: try the next name rather than wait for the clock
    }
    int code;
    {
        // CREATE_NEW refuses a name that has appeared since the check above, so a code of 0 means
        // the file is this call's own. The inner block ends the probe's life before the file is
        // deleted.
        XFile probe(name.c_str(), XFILE_READWRITE | XFileDisposition(plat::CREATE_NEW));
        code = probe.Error();
    }
    if (code == 0) plat::DeleteFile(name);
    return Set(code);
}

int IOSCheckCreatableFile(const char* name) {
    if (!name || !*name) return Set(7);
    plat::FindData before;
    // Must come before the open: OPEN_ALWAYS creates a missing file, after which the two cases
    // look alike.
    bool existed = plat::FindFirstFile(name, before);
    plat::FileHandle file =
        plat::CreateFile(name, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, plat::OPEN_ALWAYS, 0);
    if (!file.IsValid()) return SetFromPlatform();
    // Puts back the access and write times read before the open, so the check does not show on an
    // existing file.
    if (existed) file.SetTimes(&before.lastAccess, &before.lastWrite);
    // The handle was opened with a share mode of 0, so it is closed before the delete below
    // touches the same name.
    file.Close();
    // Only a file this call created goes again: an existing file, even an
    // empty one, is someone's.
    if (!existed) plat::DeleteFile(name);
    return Set(0);
}

int IOSMakeFullPath(const char* name, char* buffer, uint32_t size) {
    std::string full;
    if (!name || !FullPath(name, full)) return Set(7);
    return Copy(full, buffer, size);
}

int IOSDirExtract(const char* path, char* buffer, uint32_t size) {
    if (!path) return Set(7);
    return Copy(DirOf(path), buffer, size);
}

int IOSRootDirExtract(const char* path, char* buffer, uint32_t size) {
    if (!path) return Set(7);
    return Copy(RootOf(path), buffer, size);
}

int IOSFileExtract(const char* path, char* buffer, uint32_t size) {
    if (!path) return Set(7);
    Split s = SplitPath(path);
    // A path that ends in a separator gives an empty text and 0 here, while IOSPureFileExtract
    // answers 2 and IOSGetFileTitle 7 for the same path.
    return Copy(std::string(s.name) + std::string(s.ext), buffer, size);
}

int IOSPureFileExtract(const char* path, char* buffer, uint32_t size) {
    if (!path) return Set(7);
    Split s = SplitPath(path);
    // Both parts must be empty to fail. ".cfg" has only an extension, so it passes and yields an
    // empty name with code 0.
    if (s.name.empty() && s.ext.empty()) return Set(2);
    return Copy(std::string(s.name), buffer, size);
}

// Returns a pointer into the caller's own string, valid as long as that string, and leaves the
// stored error alone. "a\b.txt" gives ".txt", or "txt" with skipDot; "b." with skipDot gives an
// empty string, not null.
const char* IOSFindFileExtention(const char* name, bool skipDot) {
    if (!name || !*name) return nullptr;
    size_t n = std::strlen(name);
    for (size_t i = n; i-- > 0;) {
        // A separator met before any dot ends the search, so the dot in "a.b\c" is not taken for
        // an extension.
        if (IsSep(name[i])) return nullptr;
        if (name[i] != '.') continue;
        if (i == 0 || IsSep(name[i - 1])) return nullptr; // a leading dot starts a name, not an extension
        return name + i + (skipDot ? 1 : 0);
    }
    return nullptr;
}

int IOSGetFileTitle(const char* name, char* buffer, uint32_t size) {
    if (!name) return Set(7);
    Split s = SplitPath(name);
    std::string title = std::string(s.name) + std::string(s.ext);
    if (title.empty()) return Set(7);
    int code = Copy(title, buffer, size);
    // Turns every Copy failure into 7, so a buffer that is too small is not reported as 2 here.
    return code == 0 ? code : Set(7);
}

// The last component of base counts as a file, not a folder. From base "C:\a\b\x.lcs", the path
// "C:\a\c\y.lcs" shares only "a", so one ".." leaves "b" and the result is "..\c\y.lcs".
int IOSRelativePathFromFullPath(const char* base, const char* path, char* buffer, uint32_t size) {
    ClearBuffer(buffer, size);
    std::string fullBase;
    if (!base || !path || !FullPath(base, fullBase)) return Set(7);
    std::string_view target = path;
    if (!IsAbsolute(target)) return Set(7); // a relative path has no relation to the base to express
    // Nothing relative leads from one root to another, so the path is handed back as it is, with
    // code 0.
    if (!EqualNoCase(RootOf(fullBase), RootOf(target))) return Copy(std::string(target), buffer, size);
    std::string baseDir = DirOf(fullBase), baseRoot = RootOf(fullBase);
    std::string targetDir = DirOf(target), targetRoot = RootOf(target);
    // The components are views into baseDir and targetDir, which is why both are named strings and
    // not temporaries.
    std::vector<std::string_view> from = Components(AfterRoot(baseDir, baseRoot));
    std::vector<std::string_view> to = Components(AfterRoot(targetDir, targetRoot));
    size_t same = 0;
    while (same < from.size() && same < to.size() && EqualNoCase(from[same], to[same])) ++same;
    char sep = SepOf(target);
    std::string out;
    // One ".." for each base folder below the shared part, then the target's own folders.
    for (size_t i = same; i < from.size(); ++i) out.append("..").push_back(sep);
    for (size_t i = same; i < to.size(); ++i) out.append(to[i]).push_back(sep);
    Split s = SplitPath(target);
    out.append(s.name).append(s.ext);
    return Copy(out, buffer, size);
}

int IOSFullPathFromRelativePath(const char* base, const char* relative, char* buffer, uint32_t size) {
    ClearBuffer(buffer, size);
    std::string fullBase;
    if (!base || !relative || !FullPath(base, fullBase)) return Set(7);
    std::string_view rel = relative;
    // A name with its own drive or share is resolved by itself. The base plays no part in the
    // result, though it must still have passed the check above.
    if (HasDrive(rel) || IsNetwork(rel)) {
        std::string full;
        if (!FullPath(rel, full)) return Set(7);
        return Copy(full, buffer, size);
    }
    std::string baseDir = DirOf(fullBase);
    std::string root = RootOf(fullBase);
    char sep = SepOf(fullBase);
    Split s = SplitPath(rel);
    std::string out;
    if (!rel.empty() && IsSep(rel.front())) {
        // From the root of the base.
        out = root;
        for (std::string_view part : Components(s.dir)) out.append(part).push_back(sep);
    } else {
        // Leading ".." parts each take one folder off the base: base "C:\a\b\x.lcs" with
        // "..\c\y.lcs" leaves "a", then adds "c", giving "C:\a\c\y.lcs".
        std::vector<std::string_view> baseParts = Components(AfterRoot(baseDir, root));
        std::vector<std::string_view> relParts = Components(s.dir);
        size_t i = 0;
        // Stops at the first real folder name. Once the base has no folders left, a further ".."
        // has no effect, so the result never climbs above the root.
        for (; i < relParts.size() && (relParts[i] == ".." || relParts[i] == "."); ++i)
            if (relParts[i] == ".." && !baseParts.empty()) baseParts.pop_back();
        out = root;
        for (std::string_view part : baseParts) out.append(part).push_back(sep);
        // Past the leading run only "." is dropped; a ".." that follows a folder name is copied
        // into the result.
        for (; i < relParts.size(); ++i)
            if (relParts[i] != ".") out.append(relParts[i]).push_back(sep);
    }
    out.append(s.name).append(s.ext);
    return Copy(out, buffer, size);
}

int IOSFullPathToBased(const char* path, const char* baseFolder, const char* baseName, char* buffer,
                       uint32_t size) {
    if (!path || !baseFolder || !baseName) return Set(7);
    std::string_view p = path, folder = baseFolder;
    while (folder.size() > 1 && IsSep(folder.back())) folder.remove_suffix(1);
    // The folder must end at a component boundary of the path: "C:\lib" holds
    // "C:\lib\a.lcs" but not "C:\library\a.lcs".
    if (!folder.empty() && p.size() > folder.size() && EqualNoCase(p.substr(0, folder.size()), folder) &&
        IsSep(p[folder.size()])) {
        // "C:\lib\sub\a.lcs" with folder "C:\lib" and name "lib" becomes "<lib>\sub\a.lcs".
        std::string based = std::string("<") + baseName + ">";
        return Copy(Join(based, p.substr(folder.size()), SepOf(p)), buffer, size);
    }
    // A path outside the folder, or the folder itself, is returned unchanged with code 0, so
    // callers cannot tell from the code whether it was shortened.
    return Copy(std::string(p), buffer, size);
}

int IOSBasedPathToFull(const char* based, const char* baseFolder, const char* baseName, char* buffer,
                       uint32_t size) {
    if (!based || !baseFolder || !baseName) return Set(7);
    // The closing bracket is part of the comparison, so "<lib>" does not match "<library>\a.lcs".
    std::string prefix = std::string("<") + baseName + ">";
    std::string_view b = based;
    if (b.size() >= prefix.size() && EqualNoCase(b.substr(0, prefix.size()), prefix))
        return Copy(Join(baseFolder, b.substr(prefix.size())), buffer, size);
    return Copy(std::string(b), buffer, size);
}

int IOSLocalPathToUNC(const char* path, char* buffer, uint32_t size) {
    if (!path) return Set(7);
    std::string_view p = path;
    if (IsNetwork(p)) return Copy(std::string(p), buffer, size);
    if (plat::IsWindowsNT()) {
        std::string universal;
        uint32_t err = plat::GetUniversalName(p, universal);
        if (err == plat::ERROR_CONNECTION_UNAVAIL)
            return Copy(std::string(p), buffer, size); // remembered, not connected
        // The platform's own code is not translated here; all other failures become 13.
        if (err != 0) return Set(13);
        return Copy(universal, buffer, size);
    }
    // The drive table below can only replace a drive followed by a separator. "C:a" depends on
    // that drive's current folder and is refused.
    if (!(HasDrive(p) && p.size() >= 3 && IsSep(p[2]))) return Set(7);
    // The table's letters are compared as capitals, so "n:" must become "N" first.
    char letter = p[0] >= 'a' ? char(p[0] - 'a' + 'A') : p[0];
    // With N connected to "\\srv\share", "n:\a\b" keeps "\a\b" and becomes "\\srv\share\a\b".
    for (const plat::NetDrive& drive : plat::ConnectedNetworkDrives())
        if (drive.letter == letter) return Copy(Join(drive.remote, p.substr(2), '\\'), buffer, size);
    return Set(13);
}

int IOSGetLongPathName(const char* path, char* buffer, uint32_t size) {
    std::string current;
    if (!path || !FullPath(path, current)) return Set(7);
    if (plat::GetFileAttributes(current) == plat::INVALID_FILE_ATTRIBUTES) return Set(28);
    while (current.size() > 1 && IsSep(current.back()) && current != RootOf(current)) current.pop_back();
    std::vector<std::string> parts;
    // Climbs from the last component to the root, looking up each level and keeping the name the
    // platform reports in place of the one written. The parts therefore gather in reverse order.
    for (;;) {
        Split s = SplitPath(current);
        // A root has neither name nor extension, which ends the climb and leaves the root in
        // current.
        if (s.name.empty() && s.ext.empty()) break;
        plat::FindData found;
        if (!plat::FindFirstFile(current, found)) return Set(28);
        parts.push_back(found.name);
        std::string parent = DirOf(current);
        if (parent == current) break;
        current = parent;
    }
    std::string out = current;
    char sep = SepOf(out);
    // With the root "C:\" and the parts "b" and "a", this builds "C:\a" and then "C:\a\b".
    for (size_t i = parts.size(); i-- > 0;) out = Join(out, parts[i], sep);
    return Copy(out, buffer, size);
}

int IOSFindFile(const char* name, char* buffer, uint32_t size, const char* places) {
    if (!name || !*name) return Set(7);
    std::string_view n = name;
    // Names that already say where they are skip the places. The one-character test on '/' needs
    // no size check because empty names were refused above.
    if (IsNetwork(n) || n.substr(0, 2) == ".." || (n.size() >= 2 && n[1] == ':') || n[0] == '/') {
        std::string full;
        if (!FullPath(n, full)) return Set(7);
        bool exists = FileThere(full);
        int code = Copy(full, buffer, size);
        // The full name is copied even when no such file exists, and the code is then 28. A failed
        // copy takes precedence over that.
        return code != 0 || exists ? code : Set(28);
    }
    // Each digit names a place, tried in the order given, and the first hit wins: "21" looks in
    // the current folder before the program's. Null counts as an empty list and ends in 6, and
    // unknown characters are skipped.
    for (const char* digit = places ? places : ""; *digit; ++digit) {
        std::string folder;
        switch (*digit) {
        case '1': {
            std::string program;
            // Failing to learn a folder ends the whole search with 2 instead of moving on to the
            // next digit.
            if (!plat::GetModuleFileName(program)) return Set(2);
            folder = DirOf(program);
            break;
        }
        case '2':
            if (!plat::GetCurrentDirectory(folder)) return Set(2);
            break;
        case '3': folder = plat::WindowsDirectory(); break;
        case '4': folder = plat::SystemDirectory(); break;
        case '5':
            // On NT this place is a fixed folder under the Windows one; elsewhere it behaves like
            // '6'.
            if (plat::IsWindowsNT()) {
                folder = Join(plat::WindowsDirectory(), "SYSTEM");
                break;
            }
            [[fallthrough]];
        case '6': {
            std::string found;
            // The platform does the searching itself, so a hit is copied without the FileThere
            // test below. A miss goes on to the next digit.
            if (plat::SearchPath(n, found)) return Copy(found, buffer, size);
            continue;
        }
        default: continue;
        }
        std::string candidate = Join(folder, n);
        if (FileThere(candidate)) return Copy(candidate, buffer, size);
    }
    return Set(6);
}

// True means the same name; there is no ordering. Null and empty text count as equal to each other
// and different from anything else. The stored error is not touched.
bool FileNameCompare(const char* a, const char* b) {
    bool emptyA = !a || !*a, emptyB = !b || !*b;
    if (emptyA || emptyB) return emptyA && emptyB;
    if (EqualNoCase(a, b)) return true;
    std::string shortA, shortB;
    bool hasA = plat::GetShortPathName(a, shortA), hasB = plat::GetShortPathName(b, shortB);
    // Either name may already be in its short form, so each short form is tried against the other
    // name as written and then against the other's short form. One that could not be obtained is
    // left out.
    return (hasA && EqualNoCase(shortA, b)) || (hasB && EqualNoCase(a, shortB)) ||
           (hasA && hasB && EqualNoCase(shortA, shortB));
}
