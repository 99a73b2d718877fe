/*
 * Turns the stored folder settings into full paths at load and answers folder queries from them
 * afterwards. Building an IniOpt fills the program, work, libs and sys buffers and puts the
 * derived values back into its own items. The GetSystem functions read those items through
 * IniOpt::opt, while the Curr functions read and change only the buffers, so SetCurrLibsPath does
 * not alter what GetSystemLibsPath returns. The two library-wide sets are built during static
 * initialisation, and MyLoadLibrary depends on the program folder that the first of them records.
 */
#include "system/folder_options.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/library.h"
#include "platform/registry/nocase.h"
#include "storage/ios.h"
#include "system/opt_support.h"
#include "system/module01.h"
#include "system/sys_utils.h"

// Constant initialisation makes both pointers null before the global sets below are constructed,
// so the first set saves null as its predecessor.
IniOpt* IniOpt::opt = nullptr;
FileOpt* FileOpt::opt = nullptr;

namespace {

constexpr size_t kPath = 260;

const plat::StringDecl kFolderOptionStrings[] = {
    {IniOpt::kSectionDirectories, "Directories"},
    {IniOpt::kKeySys, "SYS"},
    {IniOpt::kKeyTemp, "TEMP"},
    {IniOpt::kKeyLibs, "LIBS"},
    {20861, "YES"},
    {20863, "NO"},
};

// The strings are added once, on the first call and before an item gets the handle, because the
// items name their section, keys and defaults by these numbers.
plat::HINSTANCE FolderOptionsLib() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View01Instance();
        plat::AddStrings(i, kFolderOptionStrings);
        return i;
    }();
    return instance;
}

// Process-wide folders.
char applPath[kPath];
char currWorkPath[kPath];
char currLibsPath[kPath];
char currSysPath[kPath];

// A null path becomes an empty string; a long one keeps its first 259 characters and the
// terminator.
void CopyPath(char* buffer, const char* path) {
    // Cut to the buffer, as the folders always were.
    std::snprintf(buffer, kPath, "%s", path ? path : "");
}

// The error_code overload reports a failed lookup without an exception; the empty result then
// makes the constructor use the current directory for TEMP.
std::string SystemTempFolder() {
    std::error_code ec;
    std::string t = std::filesystem::temp_directory_path(ec).string();
    if (ec || t.empty()) return {};
    if (t.back() != '/') t += '/';
    return t;
}

// A folder setting made full: empty gives the fallback; a value from the
// registry stays; another is taken from the ini file's folder (unchanged when
// that cannot be done).
std::string DerivePath(const ItStringOpt& item, const std::string& fallback) {
    const char* v = item.GetText();
    if (!v || !*v) return fallback;
    if (item.IsFromRegistry() || !ItOptionItem::iniFileName[0]) return v;
    char full[kPath];
    if (IOSFullPathFromRelativePath(ItOptionItem::iniFileName, v, full, sizeof full) == 0) return full;
    return v;
}

// Clearing the mark keeps a derived path from counting as a user's change that has to be saved.
void Settle(ItStringOpt& item, const std::string& path) {
    item = path.c_str();
    item.SetModified(false);
}

} // namespace

// For example "/tmp/" has 5 characters and becomes "/tmp", while a bare "/" is kept.
std::string TrimTempPath(const std::string& systemTemp) {
    std::string t = systemTemp;
    if (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
    return t;
}

IniOpt::IniOpt()
    : ItOptionContainer(4, OptionOrder::Folders),
      sysPath(kSectionDirectories, kKeySys, 0u, true, FolderOptionsLib()),
      tempPath(kSectionDirectories, kKeyTemp, 0u, true, FolderOptionsLib()),
      libsPath(kSectionDirectories, kKeyLibs, 0u, true, FolderOptionsLib()),
      cfgPath(kSectionDirectories, kKeyCfgPath, 0u, false, FolderOptionsLib()), previousOpt_(opt) {
    // The end marker has loaded the three folders from the ini file or the
    // registry; the working folders follow from them.
    CopyPath(applPath, optsupport::ProgramFolder().c_str());
    char cwd[kPath] = "";
    IOSGetCurrentDirectory(cwd, sizeof cwd);
    CopyPath(currWorkPath, cwd);

    std::string systemTemp = SystemTempFolder();
    std::string temp = DerivePath(tempPath, systemTemp.empty() ? cwd : TrimTempPath(systemTemp));
    std::string sys = DerivePath(sysPath, applPath);
    std::string libs = DerivePath(libsPath, applPath);
    Settle(tempPath, temp);
    Settle(sysPath, sys);
    Settle(libsPath, libs);
    CopyPath(currLibsPath, libs.c_str());
    CopyPath(currSysPath, sys.c_str());
    // Published last, so the folder functions do not see this set before its paths are settled.
    opt = this;
}

// Hands the role back to the preceding set only if no later set has taken it over meanwhile.
IniOpt::~IniOpt() {
    if (opt == this) opt = previousOpt_;
}

// The defaults are string numbers too: 20861 is "YES" and 20863 is "NO" in the table above.
FileOpt::FileOpt()
    : ItOptionContainer(3, OptionOrder::Folders),
      networkNames(kDirectory, kKeyNetworkNames, 20861u, false, FolderOptionsLib()),
      useProvider(kDirectory, kKeyUseProvider, 20863u, false, FolderOptionsLib()),
      provider(kDirectory, kKeyProvider, 20864u, false, FolderOptionsLib()), previousOpt_(opt) {
    opt = this;
}

FileOpt::~FileOpt() {
    if (opt == this) opt = previousOpt_;
}

// --- folders ----------------------------------------------------------------------

const char* GetSystemTempPath() { return IniOpt::opt ? IniOpt::opt->tempPath.GetText() : nullptr; }

const char* GetSystemSysPath() { return IniOpt::opt ? IniOpt::opt->sysPath.GetText() : nullptr; }

const char* GetSystemLibsPath() { return IniOpt::opt ? IniOpt::opt->libsPath.GetText() : nullptr; }

// Derived again at each call, so a changed configuration file name is followed. The item is
// assigned only when the folder differs by more than case; without a file name, or when the folder
// cannot be extracted, it keeps its earlier text. The returned pointer is the item's own text.
const char* GetSystemCfgPath() {
    if (!IniOpt::opt) return nullptr;
    ItCFGPathOpt& item = IniOpt::opt->cfgPath;
    const char* cfg = FsOpt::opt ? static_cast<const char*>(FsOpt::opt->configFileName) : nullptr;
    char folder[kPath] = "";
    if (cfg && IOSDirExtract(cfg, folder, sizeof folder) == 0) {
        const char* current = item.GetText();
        if (!current || !plat::EqualNoCase(current, folder)) item = folder;
    }
    item.SetModified(false);
    return item.GetText();
}

const char* GetUniqueSystemFileName(bool deleteAtExit) {
    return GetUniqueFileName(GetSystemTempPath(), deleteAtExit);
}

void SetCurrWorkPath(const char* path) { CopyPath(currWorkPath, path); }

void SetCurrLibsPath(const char* path) { CopyPath(currLibsPath, path); }

void SetCurrSysPath(const char* path) { CopyPath(currSysPath, path); }

const char* GetCurrWorkPath() { return currWorkPath; }

const char* GetCurrLibsPath() { return currLibsPath; }

const char* GetCurrSysPath() { return currSysPath; }

const char* GetApplPath() { return applPath; }

namespace {
// The library's folder and file options, built at load.
IniOpt iniOpt;
FileOpt fileOpt;
} // namespace

// The unique_ptr frees the array that MakeFullPath returns; a null path gives a null module.
plat::HINSTANCE MyLoadLibrary(const char* name) {
    std::unique_ptr<char[]> full(MakeFullPath(GetApplPath(), name));
    return full ? plat::LoadLibrary(full.get()) : nullptr;
}

plat::HINSTANCE LoadModuleInstance(const char* name) {
    if (!name) return nullptr;
    if (plat::HINSTANCE loaded = plat::GetModuleHandle(name)) return loaded;
    return MyLoadLibrary(name);
}
