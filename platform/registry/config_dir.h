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

// Replaces the file at path with contents: the data goes to a temporary file
// in the same folder which then takes the file's place, so a reader sees the
// old or the new file, never a part. A symbolic link is followed and its target
// replaced. The folder is created when missing. Returns 0 or an errno value.
int ReplaceFileContents(const std::string& path, const std::string& contents);

// Reads a whole file. Returns 0 or an errno value (ENOENT for a missing file).
int ReadFileContents(const std::string& path, std::string& contents);

} // namespace plat
