#pragma once
// Where the platform keeps per-user settings: the registry hives and the
// per-user profile files live in the program's folder below $XDG_CONFIG_HOME
// (by default ~/.config). The program names that folder at start-up, before
// it reads or writes any setting (SetProgramName); until then the name of the
// running executable stands in. Nothing here creates the folder; writers
// create it on demand.
#include <string>
#include <string_view>

namespace plat {

// The name of the program whose settings these are: its folder below the
// configuration base, and the name the registry hives carry in their first
// line. An empty name or one with a slash or a leading dot is refused.
bool SetProgramName(std::string_view name);
std::string ProgramName();

// The per-user configuration folder, without a trailing slash. The
// environment is read on every call, so a test may point it elsewhere.
std::string UserConfigDir();

// Replaces the file at path with contents: the data goes to a new file in the
// same folder (plat::FileReplacement; what killed replacements left there
// goes first) which then takes the file's place, so a reader sees the
// old or the new file, never a part. The new file is synced before the
// rename; once renamed the replacement is made (0), and the folder's sync
// after it tells whether it is durable: LastReplacementDurable(). A symbolic
// link is followed and its target replaced. The folder is created when
// missing. Returns 0 or an errno value (the file untouched).
int ReplaceFileContents(const std::string& path, const std::string& contents);
// Whether this thread's last replacement that was made is known to be on the
// disk: false when its folder could not be synced (the change may not survive
// a crash of the system) or when the last replacement failed.
bool LastReplacementDurable();

// An advisory lock on "<path>.lock" beside a settings file (the registry's
// hives and the profile files alike), held while the object lives. Whoever
// reads a settings file to change and replace it holds the lock exclusively,
// so that writers in several processes never lose each other's changes. The
// folder is created for an exclusive lock. A lock that cannot be taken is an
// error for the writer, never a reason to write without it.
class SettingsLock {
public:
    SettingsLock(const std::string& path, bool exclusive);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return error_ == 0; }
    // 0 when held, else the errno value of the failure.
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Reads a whole file. Returns 0 or an errno value (ENOENT for a missing file).
int ReadFileContents(const std::string& path, std::string& contents);

} // namespace plat
