// The project files: FsOpt with the project file name (kept in the ini file)
// and the configuration and desktop file names derived from it.
#include <cstring>
#include <string>

#include "platform/registry/config_dir.h"
#include "platform/registry/nocase.h"
#include "platform/ui/message_box.h"
#include "storage/ios.h"
#include "system/opt_container.h"
#include "system/opt_support.h"
#include "system/module01.h"
#include "system/sys_utils.h"
#include "system/sys_helpers.h"

FsOpt* FsOpt::opt = nullptr;
std::string* FsOpt::defaultPRJFileName = nullptr;
std::string FsOpt::sharedConfigFolder;

namespace {

const plat::StringDecl kProjectFileStrings[] = {
    {FsOpt::kSectionProject, "Project"},
    {FsOpt::kKeyLastProject, "LastProject"},
    {FsOpt::kExtPrj, "prj"},
    {FsOpt::kExtCfg, "cfg"},
    {FsOpt::kExtDsk, "dsk"},
    {23161, "Yes"},
    {23162, "Yes"},
    {23163, "Yes"},
    {23164, "Yes"},
    {23165, "Yes"},
};

plat::HINSTANCE ProjectFilesLib() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View01Instance();
        plat::AddStrings(i, kProjectFileStrings);
        return i;
    }();
    return instance;
}

constexpr uint32_t kPathSize = 260;

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Looks a project file name up: a path is only made full; a bare name is the
// user's own, in the per-user configuration folder, whether it is there yet
// or not (never the program's folder, which every user shares, nor the
// current folder or the PATH). Returns the full name; false when a path
// cannot be made full.
bool FindProjectFile(const std::string& name, std::string& result) {
    if (name.find_first_of("\\/:") == std::string::npos) {
        result = plat::UserConfigDir() + "/" + name;
        return true;
    }
    char buf[kPathSize];
    int rc = IOSFindFile(name.c_str(), buf, sizeof buf, "1");
    if (rc == 0 || rc == 28) {
        result = buf;
        return true;
    }
    return false;
}

} // namespace

// --- the project file name ------------------------------------------------------

ItProjectNameOpt::ItProjectNameOpt(TResId section, TResId key, unsigned extension, plat::HINSTANCE instance)
    : ItStringOpt(section, key, TResId(0u), false, instance), extensionId(extension) {}

void ItProjectNameOpt::GetDefaultValue() {
    SetText(FsOpt::defaultPRJFileName ? FsOpt::defaultPRJFileName->c_str() : nullptr);
    flags_ |= kDefault;
    Parse();
}

void ItProjectNameOpt::Parse() {
    bool wasModified = IsModified();
    const char* current = GetText();
    if (!current || !*current) return;
    std::string text = current;
    if (!IOSFindFileExtention(text.c_str(), false)) {
        const char* ext = optsupport::ResText(extensionId, Instance());
        text += ".";
        text += ext ? ext : "";
    }
    std::string candidate = TrimRight(text);
    if (!IsDefault() && !!ItOptionItem::iniFileName[0]) {
        char full[kPathSize];
        if (IOSFullPathFromRelativePath(ItOptionItem::iniFileName, candidate.c_str(), full, sizeof full) == 0)
            candidate = full;
    }
    std::string found;
    if (FindProjectFile(candidate, found)) {
        candidate = found;
    } else if (FsOpt::defaultPRJFileName) {
        candidate = plat::UserConfigDir() + "/" + TrimRight(*FsOpt::defaultPRJFileName);
    } else {
        SysMessageBox("Call to program developer", "System error !", plat::MB_OK);
        SetModified(wasModified);
        return;
    }
    if (!plat::EqualNoCase(text, candidate)) {
        SetText(candidate);
        flags_ &= ~kDefault;
    }
    SetModified(wasModified);
    if (wasModified) flags_ &= ~kDefault;
}

ItProjectNameOpt::operator const char*() {
    // An unsaved change (made before or after the first load) is resolved,
    // never replaced by the ini file's value.
    const char* t = GetText();
    if (IsModified() && t && *t)
        Parse();
    else if (!t || !*t || !IsLoaded())
        Load();
    return GetText();
}

// --- names that follow it ------------------------------------------------------------

ItPrjDependNameOpt::ItPrjDependNameOpt(unsigned extension, plat::HINSTANCE instance)
    : ItStringOpt(TResId(0u), TResId(0u), TResId(0u), false, instance), extensionId(extension) {}

ItPrjDependNameOpt::operator const char*() {
    const char* t = GetText();
    if (t && *t && project && !project->IsModified()) return t;
    if (!project) return t;
    if (!project->GetText() || (!project->IsLoaded() && !project->IsModified())) project->Load();
    std::string name = project->GetText() ? project->GetText() : "";
    const char* ext = optsupport::ResText(extensionId, Instance());
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        name = ext ? ext : "";
    else
        name = name.substr(0, dot + 1) + (ext ? ext : "");
    SetText(name);
    flags_ |= kLoaded;
    flags_ &= ~kModified;
    return GetText();
}

// --- FsOpt ---------------------------------------------------------------------------------

FsOpt::FsOpt()
    : ItOptionContainer(8, OptionOrder::ProjectFiles), desktopFileName(kExtDsk, ProjectFilesLib()),
      configFileName(kExtCfg, ProjectFilesLib()),
      projectFileName(kSectionProject, kKeyLastProject, kExtPrj, ProjectFilesLib()),
      yesNo{ItBOOLCfg(kFlagsDir, 23010, 23161, false, ProjectFilesLib()),
            ItBOOLCfg(kFlagsDir, 23013, 23164, false, ProjectFilesLib()),
            ItBOOLCfg(kFlagsDir, 23011, 23162, false, ProjectFilesLib()),
            ItBOOLCfg(kFlagsDir, 23014, 23165, false, ProjectFilesLib()),
            ItBOOLCfg(kFlagsDir, 23012, 23163, false, ProjectFilesLib())},
      previousOpt_(opt) {
    desktopFileName.project = &projectFileName;
    configFileName.project = &projectFileName;
    opt = this;
}

FsOpt::~FsOpt() {
    if (opt == this) opt = previousOpt_;
}

void FsOpt::SetDefaultPRJFileName(const char* name) {
    delete defaultPRJFileName;
    defaultPRJFileName = name ? new std::string(name) : nullptr;
}

std::string FsOpt::SharedConfigFileName() {
    if (!defaultPRJFileName) return {};
    std::string name = TrimRight(*defaultPRJFileName);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const char* ext = optsupport::ResText(kExtCfg, ProjectFilesLib());
    const std::string folder = sharedConfigFolder.empty() ? optsupport::ProgramFolder() : sharedConfigFolder;
    return folder + "/" + name + "." + (ext ? ext : "cfg");
}

namespace {

// The library's one FsOpt, with its default project file name.
struct FsOptInstance {
    FsOptInstance() { FsOpt::SetDefaultPRJFileName("z5view.prj "); }
    ~FsOptInstance() { FsOpt::SetDefaultPRJFileName(nullptr); }
    FsOpt options;
};

FsOptInstance fsOptInstance;

} // namespace
