/*
 * Finds the folder for a program's settings and reads, replaces and locks files, reporting
 * failures as errno values. The folder name comes from SetProgramName or, failing that, from the
 * executable. Reading and replacing take no SettingsLock themselves, so a caller that reads,
 * changes and writes back has to hold one across all the steps.
 */
#include "platform/registry/config_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/kernel/files.h"

namespace plat {

namespace {

// Built on first use, so static constructors elsewhere can already set the name.
std::mutex& NameLock() {
    static std::mutex lock;
    return lock;
}

std::string& NameSet() {
    static std::string name;
    return name;
}

// The name becomes a single path component: "editor" passes, while "../editor" and ".editor" do
// not.
bool Usable(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The running executable's file name, for a program that named nothing.
std::string ExecutableName() {
    std::error_code ec;
    std::string name = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return !ec && Usable(name) ? name : std::string("unnamed");
}

} // namespace

bool SetProgramName(std::string_view name) {
    if (!Usable(name)) return false;
    std::lock_guard<std::mutex> hold(NameLock());
    NameSet() = name;
    return true;
}

std::string ProgramName() {
    {
        // The inner block releases the lock before the executable's link is read.
        std::lock_guard<std::mutex> hold(NameLock());
        if (!NameSet().empty()) return NameSet();
    }
    return ExecutableName();
}

std::string UserConfigDir() {
    std::string base;
    // A relative value is ignored like a missing one. Trailing slashes are cut later, so
    // "/data/conf//" gives "/data/conf/" plus the program name.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.config";
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        base = std::string(pw->pw_dir) + "/.config";
    else
        base = "/nonexistent"; // nowhere to keep settings: reads find nothing, writes fail
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + ProgramName();
}

// Returns 0 or an errno value. A failed open leaves contents empty, but a read error leaves what
// was read so far.
int ReadFileContents(const std::string& path, std::string& contents) {
    contents.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved because close may change errno.
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        contents.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

namespace {
// One flag per thread, so a replacement in another thread cannot change the answer.
thread_local bool t_durable = true;
} // namespace

bool LastReplacementDurable() { return t_durable; }

int ReplaceFileContents(const std::string& path, const std::string& contents) {
    namespace fs = std::filesystem;
    // Cleared first, so every early return counts as not durable.
    t_durable = false;
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::read_symlink(target, ec);
        if (ec) return ec.value();
        target = resolved.is_absolute() ? resolved : target.parent_path() / resolved;
    }
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return ec.value() ? ec.value() : EIO;
    }
    // The new file is held locked while it is written, so that no one takes
    // it for what a killed replacement left.
    FileReplacement replacement(target.string(), true);
    // Commit runs only after a complete write. EIO stands in for a missing error code, since 0
    // would mean success.
    if (!replacement.Write(contents.data(), contents.size()) || !replacement.Commit())
        return replacement.Error() ? replacement.Error() : EIO;
    // The file holds the change from here on, whatever follows; without the
    // folder's sync the change might not survive a crash of the system.
    t_durable = replacement.Durable();
    return 0;
}

// Waits until the lock is granted. It is held on a separate ".lock" file, so replacing the
// settings file does not affect it. Only an exclusive lock creates the folder; a shared one on a
// missing folder fails with error_ set.
SettingsLock::SettingsLock(const std::string& path, bool exclusive) {
    if (exclusive) {
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    const std::string lockPath = path + ".lock";
    do fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno ? errno : EIO;
        return;
    }
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno == EINTR) continue;
        error_ = errno ? errno : EIO;
        ::close(fd_);
        // Marks the lock as not held and keeps the destructor from closing the descriptor twice.
        fd_ = -1;
        return;
    }
}

SettingsLock::~SettingsLock() {
    // Closing the descriptor releases the lock; the lock file itself stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace plat
