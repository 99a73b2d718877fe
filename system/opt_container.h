#pragma once
// Option containers and the options observer.
//
// Every option set is a class derived from ItOptionContainer whose members are
// its items, with an ItOptionContainer::EndContainer as the last member:
//
//   class MyOpt : public ItOptionContainer {
//   public:
//       MyOpt() : ItOptionContainer(2), a(...), b(...) {}
//       ItBOOLCfg a;
//       ItCfg_<int> b;
//       EndContainer end;   // constructed after, destroyed before the items
//   };
//
// While a set is constructed it is the current container
// (ItOptionContainerCloser::currentContainer): each item constructed appends
// itself to it, a nested option set joins it as a sub-container, and the end
// marker loads the items and makes the previous container current again.
// Catalog items find the catalog to read or write through the current
// container, so every operation below makes its container current and puts
// the previous one back afterwards.
//
// ItOptionsObserver lists every registered container and reads or writes all
// containers of one kind at once: configuration (kept in the configuration
// file, "cfg"), project (the project file, "prj") or ini. The project file,
// and so the configuration file named after it, is the user's own, below
// the per-user configuration folder; a configuration file beside the program
// gives every user the values their own file does not hold, and is never
// written. It reads them in
// list order, so the library's own sets take fixed places (OptionOrder) ahead
// of every other set, whatever order their static objects are built in; the
// other sets follow in the order they were made.
#include <cstdint>
#include <string>
#include <vector>

#include "system/opt_catalog_item.h"
#include "system/opt_item.h"

class Catalog;
class iobuf;
class ItOptionContainer;

// The place of a container in the observer's list. The object options come
// before the screen and folder options, and the object pens (which are made
// from the object options) after all three.
enum class OptionOrder : uint8_t {
    ProjectFiles, // FsOpt
    Objects,      // ObjsOpt
    Screen,       // BaseOpt
    Folders,      // IniOpt, FileOpt
    ObjectPens,   // PenCacheOptContainer (gui/object_pens.h)
    Other,        // every other set, in the order made
};

class ItOptionContainerCloser {
public:
    // The container that new items and containers join; null when no option
    // set is under construction.
    static ItOptionContainer* currentContainer;

protected:
    // Makes the container current, remembering the previous one.
    void MakeCurrent(ItOptionContainer* self);
    // Puts the remembered container back.
    void RestoreCurrent();

    ItOptionContainer* previous = nullptr;
};

class ItOptionContainer : public ItOptionContainerCloser {
public:
    enum : uint8_t {
        kRead = 0x01,
        kCopy = 0x02,
        kConfig = 0x04,
        kProject = 0x08,
        kReadAtEnd = 0x10,
        kSaveAtDestruction = 0x20,
        kFirstLoad = 0x40,
        kKept = 0x80,
    };

    // The last member of every option set: completes its construction.
    class EndContainer {
    public:
        // Loads the items (from the container's own file when it reads at end).
        EndContainer();
        // Loads the items from a document's catalog (null: defaults).
        explicit EndContainer(Catalog* catalog);
        // Saves the set when it saves at destruction.
        ~EndContainer();
        EndContainer(const EndContainer&) = delete;
        EndContainer& operator=(const EndContainer&) = delete;

        ItOptionContainer* container;
    };

    explicit ItOptionContainer(int capacity);
    // With kReadAtEnd and/or kSaveAtDestruction: the set reads its own file
    // when it ends, and saves into it when it is destroyed.
    ItOptionContainer(int capacity, uint8_t fileFlags);
    // A set of the library that takes a fixed place in the observer's list.
    ItOptionContainer(int capacity, OptionOrder order);
    // An empty copy: it neither joins a parent nor registers with the observer.
    ItOptionContainer(const ItOptionContainer& other);
    ItOptionContainer& operator=(const ItOptionContainer&) = delete;
    virtual ~ItOptionContainer();

    // Reads every item (LoadStrict); false at once when already read, and
    // false when a catalog is given and unusable. Sets the read flag.
    virtual bool ReadOptions(Catalog* catalog);
    // Writes every item (SaveStop) and clears the read flag.
    virtual void WriteOptions(Catalog* catalog);

    void LoadOptions();
    void SaveOptions();
    void SaveOptions(Catalog* catalog);
    void SaveOptionsItems();

    void AddItem(ItOptionItem* item) { items.push_back(item); }
    void AddSubContainer(ItOptionContainer* c) { subContainers.push_back(c); }

    bool IsConfig() const { return flags & kConfig; }
    bool IsProject() const { return flags & kProject; }
    bool IsRead() const { return flags & kRead; }
    bool IsCopy() const { return flags & kCopy; }

    // The catalog its items read from or write to, while it reads or writes.
    Catalog* catalog = nullptr;
    // While the configuration is read: the configuration file shared by
    // every user beside the program, read for what the user's own file
    // (catalog) does not hold; null otherwise.
    static Catalog* sharedDefaults;
    std::vector<ItOptionItem*> items;              // not owned
    std::vector<ItOptionContainer*> subContainers; // not owned
    uint8_t flags = kFirstLoad;
    OptionOrder order = OptionOrder::Other;

    // Process-wide permissions (the settings dialog switches them on again).
    static bool iniWriteSuccess;
    static bool cfgCheck;
    static bool prjCheck;
    static bool cfgWriteSuccess;
    static bool prjWriteSuccess;
    static bool iniOpenSuccess;
    static bool cfgOpenSuccess;
    static bool prjOpenSuccess;
    // The user was told that the configuration file cannot be written: the
    // next failure says nothing.
    static bool cfgWriteErrorShown;
    // Opens an option file for writing (the caller ends it with
    // FinishWrite), making the per-user configuration folder first when the
    // file lies in it. `made` tells whether the file is new.
    static Catalog* OpenToWrite(const std::string& name, bool* made = nullptr);
    // Writes the catalog of an option file back, closes and deletes it. The
    // file then holds either all that was written or what it held before,
    // never a mix. 0 when it holds what was written (where its folder could
    // not be synced after, that is said: NotDurable); otherwise the file
    // layer's code of the failure (storage/ios.h; 11 when not known) or one
    // of the codes below. Null fails with 11.
    static int FinishWrite(Catalog* catalog, const std::string& name, bool made);
    // FinishWrite, and a failure of it said (WriteFailed) unless one the
    // items met is said already (`reported`). True when the file holds what
    // was written.
    static bool EndWrite(Catalog* catalog, const std::string& name, bool made, bool config, bool reported);
    // A write of the configuration file (`config`) or of the project file
    // failed: says so (the configuration once in the process) and switches
    // writing of that kind off until the settings dialog allows it again.
    static void WriteFailed(bool config, const char* fileName, int code);
    // Tells the user that the settings cannot be kept in the configuration
    // file and why (the file layer's code of the failure; 0: not known), the
    // first time in the process.
    static void ConfigWriteError(const char* fileName, int code);
    // The reason for a file layer's code, as the boxes say it (code page).
    static const char* WriteFailureReason(int code);
    // Codes of write failures beside the file layer's: the file is no
    // option file, a value has no stored form (a text of 64 KiB), the file
    // system answered that it is read-only (EROFS, whatever its mount says),
    // or it makes no folders (ENOSYS, EOPNOTSUPP) where the file's folder is
    // missing.
    enum : int { kFileDamaged = 0x101, kValueTooLong = 0x102, kReadOnly = 0x103, kNoFolders = 0x104 };
    // The code of a failure of the file layer with the errno value `err`.
    static int CodeOfErrno(int err);
    // A write that put the file in place whose folder could not be synced
    // (the file layer's error of that sync: `error`): the values are in the
    // file, but might not survive a crash of the system. Says so once in the
    // process; writing stays on.
    static void NotDurable(const char* fileName, uint32_t error);
    static bool notDurableShown;
    // The code of a buffer's failure: the file layer's, else `badFormat` for
    // a format error, else 11 (null: 11).
    static int FailureCode(const iobuf* buf, int badFormat);
    // Why an option file that OpenToWrite gave is not usable: a configuration
    // folder that cannot be made gives its own reason (a folder above it
    // that the user may not write in is no access); else as FailureCode,
    // a bad format being a damaged file.
    static int OpenFailureCode(const Catalog* catalog, const std::string& name);

private:
    friend class EndContainer;
    // As current, every item gets SaveStop.
    void SaveStopAll();
    void EndWithoutCatalog();
    void EndWithCatalog(Catalog* catalog);
};

class ItOptionsObserver {
public:
    enum ContainerType { Config = 0, Project = 1, Ini = 2, All = 3 };

    // Message numbers sent to the main window while containers are read.
    static constexpr unsigned kReadStart = 0x609; // count in the high 16 bits
    static constexpr unsigned kReadEnd = 0x60A;
    static constexpr unsigned kReadStep = 0x60B; // position from 1

    // Places the container after every one whose place (OptionOrder) is not
    // later than its own.
    static void Register(ItOptionContainer* container);
    static void Unregister(ItOptionContainer* container);
    static void ReadOptions(int type);
    static void WriteOptions(int type);
    static bool IsWillRead(int type);
    static void SetWillRead(bool willRead, int type);
    // The project's containers, then the configuration's, that wait to be
    // read are read.
    static void ReadWaiting();

    // The registered containers, in order.
    static std::vector<ItOptionContainer*>& observer();
};

// An ini item whose text is the full path of the project file.
class ItProjectNameOpt : public ItStringOpt {
public:
    ItProjectNameOpt(TResId section, TResId key, unsigned extensionId, plat::HINSTANCE instance);
    void Parse() override;
    void GetDefaultValue() override;
    // Loads first when the value is empty, modified or not loaded.
    operator const char*();
    ItProjectNameOpt& operator=(const char* text) {
        ItStringOpt::operator=(text);
        return *this;
    }

    unsigned extensionId;
};

// A file name that follows the project file's name with another extension.
class ItPrjDependNameOpt : public ItStringOpt {
public:
    ItPrjDependNameOpt(unsigned extensionId, plat::HINSTANCE instance);
    void GetDefaultValue() override {}
    operator const char*();

    unsigned extensionId;
    // The project file name it follows.
    ItProjectNameOpt* project = nullptr;
};

// The project, configuration and desktop file names and five yes/no items of
// the configuration file.
class FsOpt : public ItOptionContainer {
public:
    // String ids of the items' texts.
    enum : unsigned {
        kSectionProject = 23150,
        kKeyLastProject = 23155,
        kExtPrj = 23170,
        kExtCfg = 23171,
        kExtDsk = 23172,
        kFlagsDir = 23001,
    };

    FsOpt();
    ~FsOpt() override;
    bool ReadOptions(Catalog* catalog) override { return ItOptionContainer::ReadOptions(catalog); }

    static void SetDefaultPRJFileName(const char* name);
    // The configuration file beside the program ("z5view.cfg"), shared by
    // every user: read beneath each user's own configuration, never written.
    static std::string SharedConfigFileName();
    // The folder of that file: the program's unless set (tests set their own).
    static std::string sharedConfigFolder;

    // The one object of the library.
    static FsOpt* opt;
    // Default project file name, "z5view.prj ".
    static std::string* defaultPRJFileName;

    ItPrjDependNameOpt desktopFileName;
    ItPrjDependNameOpt configFileName;
    ItProjectNameOpt projectFileName;
    // Entries 23010, 23013, 23011, 23014, 23012 of directory 23001.
    ItBOOLCfg yesNo[5];
    EndContainer end;

private:
    FsOpt* previousOpt_;
};
