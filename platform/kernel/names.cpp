// Name mapping, full names, folders and the family setting of the kernel layer.
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/files.h"
#include "platform/registry/config_dir.h"

namespace plat {

namespace {

// Translates between Windows-style file names and host paths, and keeps the per-thread last error,
// the NT flag and the folder settings that go with them. HostPath rewrites a name as text alone;
// ResolveHostPath builds on it and consults the file system to find entries whose case differs,
// and the directory, search and short-name calls go through that. Drive roots, network drives and
// folder overrides sit in one process-wide NameSettings that the setters change and later lookups
// read. Most failures are reported as false plus a last error, but ResolveHostPath sets none and
// GetUniversalName returns its code.
thread_local uint32_t t_lastError = 0;
bool g_windowsNT = true;

// Both arrays are indexed by DriveIndex, 0 for A to 25 for Z. An empty string means unset in all
// four fields, and each reader then uses its own fallback.
struct NameSettings {
    std::array<std::string, 26> driveRoots;
    std::array<std::string, 26> netDrives;
    std::string windowsDir;
    std::string systemDir;
};

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds it constructed.
NameSettings& Settings() {
    static NameSettings settings;
    return settings;
}

// Either case gives the same slot, so 'c' and 'C' both yield 2. Anything but an ASCII letter
// yields -1, which must be ruled out before the result is used as an index.
int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// A true result guarantees that DriveIndex(name[0]) is in range; HostPath and GetUniversalName
// index the drive arrays on the strength of it.
bool HasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && DriveIndex(name[0]) >= 0;
}

bool IsNetworkName(std::string_view name) {
    return name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

// lstat does not follow a final symbolic link, so a link whose target is gone still counts as an
// existing entry.
bool Exists(const std::string& host) {
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

// Splits at either separator, dropping empty components.
std::vector<std::string_view> Components(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        if (i > start) parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// The entry of `folder` (host path) whose name equals `component` ignoring
// case; the first in byte order when there are several.
bool FindNoCase(const std::string& folder, std::string_view component, std::string& match) {
    // An empty folder arises when ResolveHostPath starts on a relative name, and stands for the
    // current directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    const std::string wanted = FoldNameCase(component);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (FoldNameCase(name) != wanted) continue;
        // readdir returns entries in no fixed order, so taking the smallest name makes the result
        // repeatable.
        if (!found || name < match) {
            match = name;
            found = true;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

uint32_t GetLastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

// Several errno values can share one code, so the mapping does not always reverse: EPERM becomes
// ERROR_ACCESS_DENIED, which ErrnoOfError turns into EACCES.
uint32_t ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_IO_DEVICE;
    case ENXIO: return ERROR_PIPE_NOT_CONNECTED; // a pipe opened without waiting that no one reads
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case EHOSTUNREACH: return ERROR_CONNECTION_UNAVAIL;
    // An errno without a code of its own is carried in the low 16 bits under the ERROR_FROM_ERRNO
    // mark, so ErrnoOfError can recover it exactly. Negative or larger values do not fit there.
    default: return err > 0 && err < 0x10000 ? ERROR_FROM_ERRNO | uint32_t(err) : ERROR_INVALID_PARAMETER;
    }
}

// Unpacks a marked errno first, then tries the table. 0 means there is no errno for the code here;
// ERROR_FILE_NOT_FOUND, for one, ends that way.
int ErrnoOfError(uint32_t error) {
    if ((error & ~uint32_t(0xFFFF)) == ERROR_FROM_ERRNO) return int(error & 0xFFFF);
    switch (error) {
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_IO_DEVICE: return EIO;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_BROKEN_PIPE: return EPIPE;
    case ERROR_PIPE_NOT_CONNECTED: return ENXIO;
    case ERROR_TIMEOUT: return ETIMEDOUT;
    default: return 0;
    }
}

bool IsWindowsNT() { return g_windowsNT; }
void SetWindowsNT(bool nt) { g_windowsNT = nt; }
// Follows the same flag as IsWindowsNT, so the two answers change together.
uint32_t GetVersion() { return g_windowsNT ? 0x05650004u : 0xC3B60004u; }

// A character that is not a drive letter is ignored. An empty folder clears the mapping, after
// which HostPath places the drive at "/".
void SetDriveRoot(char letter, const std::string& hostFolder) {
    int i = DriveIndex(letter);
    if (i >= 0) Settings().driveRoots[size_t(i)] = hostFolder;
}

// Works on the text alone and never touches the disk. With C rooted at "/data/c", "C:\Docs\a.txt"
// becomes "/data/c/Docs/a.txt"; "\\srv\share" becomes "//srv/share". A relative name stays
// relative, and an empty one gives an empty path.
std::string HostPath(std::string_view name) {
    std::string host;
    if (HasDrive(name)) {
        const std::string& root = Settings().driveRoots[size_t(DriveIndex(name[0]))];
        host = root.empty() ? "/" : root;
        name.remove_prefix(2);
        // The root and the rest must meet at exactly one slash, so one is added here if needed and
        // the name's own leading separators are dropped next.
        if (host.back() != '/') host += '/';
        while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    } else if (IsNetworkName(name)) {
        host = "//";
        name.remove_prefix(2);
    }
    host += name;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// Upper-cases ASCII letters and the two-byte UTF-8 Cyrillic letters in the ranges below; other
// bytes pass through unchanged. The result serves as a comparison key in FindNoCase and always has
// the input's length.
std::string FoldNameCase(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
            continue;
        }
        const unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if ((c == 0xD0 || c == 0xD1) && (next & 0xC0) == 0x80) {
            // Decodes the two bytes to a code point, since folding can change the lead byte too:
            // D1 80 is U+0440, becomes U+0420 and is written back as D0 A0.
            unsigned cp = (unsigned(c & 0x1F) << 6) | (next & 0x3F);
            if (cp >= 0x430 && cp <= 0x44F) cp -= 0x20;      // а-я
            else if (cp >= 0x450 && cp <= 0x45F) cp -= 0x50; // ё, ђ ... џ
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
            // Skips the continuation byte, which has already been consumed with its lead byte.
            ++i;
            continue;
        }
        out += char(c);
    }
    return out;
}

// On false, host still holds the best path that could be built: matched folders in their real
// case, then the rest as written. SetCurrentDirectory passes such a path on and lets the system
// call report the error.
bool ResolveHostPath(std::string_view name, std::string& host) {
    host = HostPath(name);
    if (host.empty()) return false;
    // An exact match wins outright, so the folder scans happen only when the name as written is
    // not found.
    if (Exists(host)) return true;
    // Walk the components, taking a case-insensitive match for any that is
    // not found as written.
    std::string built = host.front() == '/' ? "/" : "";
    // Components drops empty parts, so the double slash of a network name has to be put back here.
    if (host.compare(0, 2, "//") == 0) built = "//";
    std::vector<std::string_view> parts = Components(host);
    bool exists = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        std::string next = built;
        if (!next.empty() && next.back() != '/') next += '/';
        // Once a component is missing nothing below it can be matched, so the remainder is
        // appended unchanged. Dot components are appended without a lookup.
        if (!exists || part == "." || part == "..") {
            built = next.append(part);
            continue;
        }
        std::string candidate = next + std::string(part);
        std::string match;
        if (Exists(candidate)) {
            built = candidate;
        } else if (FindNoCase(built, part, match)) {
            built = next + match;
        } else {
            built = candidate;
            exists = false;
        }
    }
    // Components also loses a trailing slash; restoring it keeps the demand that the name be a
    // folder.
    if (host.size() > 1 && host.back() == '/' && built.back() != '/') built += '/';
    host = built;
    // The walk did not check dot components or the restored slash, so the finished path is tested
    // as a whole.
    return exists && Exists(host);
}

std::string SystemName(std::string_view host) { return std::string(host); }

bool GetCurrentDirectory(std::string& folder) {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    folder = SystemName(buffer);
    return true;
}

bool SetCurrentDirectory(std::string_view folder) {
    std::string host;
    // The result is ignored on purpose: for a missing folder chdir fails and supplies the errno.
    // Only an empty name leaves host empty.
    ResolveHostPath(folder, host);
    if (host.empty() || ::chdir(host.c_str()) != 0) {
        SetLastError(host.empty() ? ERROR_INVALID_NAME : ErrorFromErrno(errno));
        return false;
    }
    return true;
}

// Builds the name from a root and a stack of components without checking that it exists.
// "C:\a\..\b\" gives root "C:\", pushes a, pops it, pushes b and ends as "C:\b\". A drive name
// without a separator, such as "C:b", is also taken from the drive's root.
bool GetFullPathName(std::string_view name, std::string& full) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::string root; // "C:\", "\\srv\share\" or "/"
    std::string_view rest = name;
    char sep = '/';
    std::vector<std::string> parts;
    bool trailing = IsSeparator(name.back());
    if (IsNetworkName(name)) {
        sep = '\\';
        std::vector<std::string_view> all = Components(name);
        root = "\\\\";
        for (size_t i = 0; i < all.size() && i < 2; ++i) root.append(all[i]).push_back('\\');
        // The rest follows the share: skip the separator after the server
        // and the one after the share.
        rest = {};
        // The components are views into name, so the pointer difference is the offset of the first
        // part after the share.
        if (all.size() > 2) rest = name.substr(size_t(all[2].data() - name.data()));
    } else if (HasDrive(name)) {
        sep = '\\';
        root = std::string(name.substr(0, 2)) + "\\";
        rest = name.substr(2);
    } else if (IsSeparator(name.front())) {
        root = "/";
    } else {
        std::string cwd;
        if (!GetCurrentDirectory(cwd)) return false;
        root = "/";
        // The current directory goes into parts rather than root, so ".." in a relative name can
        // climb out of it.
        for (std::string_view part : Components(cwd)) parts.emplace_back(part);
    }
    for (std::string_view part : Components(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to pop, and ".." is dropped; server and share are in
            // root and cannot be removed.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
    full = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) full += sep;
        full += parts[i];
    }
    // With no parts left the root already ends in a separator, so none is added.
    if (trailing && !parts.empty()) full += sep;
    return true;
}

bool GetModuleFileName(std::string& name) {
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the name is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    name = SystemName(std::string_view(buffer, size_t(n)));
    return true;
}

std::string WindowsDirectory() {
    const std::string& set = Settings().windowsDir;
    return set.empty() ? SystemName(UserConfigDir()) : set;
}

// Without its own setting this follows WindowsDirectory, so changing that folder moves this one as
// well.
std::string SystemDirectory() {
    const std::string& set = Settings().systemDir;
    return set.empty() ? WindowsDirectory() + "/system" : set;
}

void SetWindowsDirectory(const std::string& folder) { Settings().windowsDir = folder; }
void SetSystemDirectory(const std::string& folder) { Settings().systemDir = folder; }

// Tries the current directory, then the PATH folders in order. The name returned is the candidate
// as composed, not the case-corrected host path.
bool SearchPath(std::string_view name, std::string& found) {
    std::vector<std::string> folders;
    std::string cwd;
    if (GetCurrentDirectory(cwd)) folders.push_back(cwd);
    if (const char* path = std::getenv("PATH")) {
        std::string_view list = path;
        while (!list.empty()) {
            size_t colon = list.find(':');
            std::string_view folder = list.substr(0, colon);
            // Empty entries are skipped, which also keeps candidate.back() below valid.
            if (!folder.empty()) folders.push_back(SystemName(folder));
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    for (const std::string& folder : folders) {
        std::string candidate = folder;
        if (!IsSeparator(candidate.back())) candidate += '/';
        candidate.append(name);
        std::string host;
        if (ResolveHostPath(candidate, host)) {
            struct stat st;
            // stat follows links, unlike Exists, so a dangling link or a link to a folder is
            // passed over.
            if (::stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                found = candidate;
                return true;
            }
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}

// No shortened form is made: a name that resolves is returned exactly as given.
bool GetShortPathName(std::string_view name, std::string& shortName) {
    std::string host;
    if (!ResolveHostPath(name, host)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    shortName = std::string(name);
    return true;
}

// An empty remote disconnects the drive, since the readers treat an empty slot as not connected.
void SetNetworkDrive(char letter, const std::string& remote) {
    int i = DriveIndex(letter);
    if (i >= 0) Settings().netDrives[size_t(i)] = remote;
}

std::vector<NetDrive> ConnectedNetworkDrives() {
    std::vector<NetDrive> drives;
    for (size_t i = 0; i < 26; ++i)
        if (!Settings().netDrives[i].empty()) drives.push_back({char('A' + i), Settings().netDrives[i]});
    return drives;
}

// Returns its code directly and leaves universal untouched on failure. With H connected to
// "\\srv\docs", both "H:\a.txt" and "H:a.txt" give "\\srv\docs\a.txt".
uint32_t GetUniversalName(std::string_view path, std::string& universal) {
    if (!HasDrive(path)) return ERROR_NOT_CONNECTED;
    const std::string& remote = Settings().netDrives[size_t(DriveIndex(path[0]))];
    if (remote.empty()) return ERROR_NOT_CONNECTED;
    std::string_view rest = path.substr(2);
    universal = remote;
    if (!rest.empty() && !IsSeparator(rest.front())) universal += '\\';
    universal.append(rest);
    return ERROR_SUCCESS;
}

uint32_t AllocationGranularity() { return 64 * 1024; }

} // namespace plat
