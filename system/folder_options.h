#pragma once
// Folder and file options.
//
// IniOpt holds the folder settings of the "Directories" section of the ini
// file (SYS, TEMP, LIBS) and derives the working folders of the process from
// them when the library loads: an empty setting falls back to the program's
// folder (SYS, LIBS) or the system's temporary folder (TEMP); a relative one
// is taken from the ini file's folder, unless it came from the registry.
// FileOpt holds the file-handling configuration: network names for stored file
// names, and the document-management provider.
#include "platform/resources/resources.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

// The configuration folder: set only from the configuration file's name and
// never marked modified, so it is never written.
class ItCFGPathOpt : public ItStringOpt {
public:
    using ItStringOpt::ItStringOpt;
    using ItStringOpt::operator=;
};

class IniOpt : public ItOptionContainer {
public:
    enum : unsigned {
        kSectionDirectories = 20502,
        kKeySys = 20514,
        kKeyTemp = 20515,
        kKeyLibs = 20516,
        kKeyCfgPath = 20517, // no such string: the item is never stored
    };

    IniOpt();
    ~IniOpt() override;

    // The set the folder functions answer from: the library's own, or the
    // one made last.
    static IniOpt* opt;

    ItStringOpt sysPath;
    ItStringOpt tempPath;
    ItStringOpt libsPath;
    ItCFGPathOpt cfgPath;
    EndContainer end;

private:
    IniOpt* previousOpt_;
};

class FileOpt : public ItOptionContainer {
public:
    enum : unsigned {
        kDirectory = 20008,
        kKeyNetworkNames = 20096,
        kKeyUseProvider = 20113,
        kKeyProvider = 20114,
    };

    FileOpt();
    ~FileOpt() override;
    bool ReadOptions(Catalog* catalog) override { return ItOptionContainer::ReadOptions(catalog); }

    static FileOpt* opt;

    // Stored file names are turned into their network names before writing.
    ItBOOLCfg networkNames;
    // Documents are opened and saved through the provider below.
    ItBOOLCfg useProvider;
    ItStringCfg provider;
    EndContainer end;

private:
    FileOpt* previousOpt_;
};

const char* GetSystemTempPath();
const char* GetSystemSysPath();
const char* GetSystemLibsPath();
// The folder of the configuration file.
const char* GetSystemCfgPath();
// A unique name in the temporary folder (see GetUniqueFileName).
const char* GetUniqueSystemFileName(bool deleteAtExit);

void SetCurrWorkPath(const char* path);
void SetCurrLibsPath(const char* path);
void SetCurrSysPath(const char* path);
const char* GetCurrWorkPath();
const char* GetCurrLibsPath();
const char* GetCurrSysPath();
const char* GetApplPath();

// Loads a library named relative to the program folder; its module, or null
// when it cannot be loaded (nothing is shown).
plat::HINSTANCE MyLoadLibrary(const char* name);
// The module of a library the process has already loaded, else MyLoadLibrary.
plat::HINSTANCE LoadModuleInstance(const char* name);

// The system's temporary folder as the folder settings use it: without its
// trailing separator when longer than 3 characters ("C:\TEMP\" gives
// "C:\TEMP", "C:\" stays).
std::string TrimTempPath(const std::string& systemTemp);
