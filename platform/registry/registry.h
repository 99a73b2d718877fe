#pragma once
// The registry of the platform layer: a tree of keys holding named, typed
// values, kept in files below the per-user configuration folder
// (config_dir.h). Each root branch is one hive file:
//
//   LocalMachine  -> registry/machine.reg   (settings of the installation)
//   CurrentUser   -> registry/user.reg      (settings of the user)
//   ClassesRoot   -> the key "SOFTWARE\Classes" of LocalMachine
//
// Key paths use backslashes; key and value names compare without regard to
// case (Windows Cyrillic code page, nocase.h) and keep the case they were
// created with. Every operation reads the hive file afresh and every change
// rewrites it whole (atomically, under an advisory lock), so several
// processes see each other's settings at once.
//
// Hive file format (text, one item per line):
//   ; comment
//   [KEY\PATH]
//   "name"=sz:"text with \\ \" \n \r \t and \xHH escapes"
//   "name"=dword:0000002a
//   "name"=hex:01,02,ff
// The empty name "" is the key's default value. A hive that does not parse is
// still read as far as it goes, but never written: changes then fail with
// RegBadDatabase rather than dropping the lines that were not understood.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

// Results; the numbers are those of the desktop platform's error codes.
enum RegResult : long {
    RegOk = 0,
    RegNotFound = 2,
    RegAccessDenied = 5,
    RegWriteFault = 29,
    RegInvalidParameter = 87,
    RegMoreData = 234,
    RegNoMoreItems = 259,
    RegBadDatabase = 1009,
};

enum RegType : uint32_t { RegNone = 0, RegString = 1, RegBinary = 3, RegDword = 4 };

// An open key: the root and the normalised path. Opening checks that the key
// exists (or creates it); the handle itself holds nothing open.
class RegKey {
public:
    RegKey() = default;

    // Opens an existing key; result RegNotFound when it is missing.
    static RegResult Open(RegRoot root, std::string_view path, RegKey& key);
    // Opens a key, creating it and every missing key above it.
    static RegResult Create(RegRoot root, std::string_view path, RegKey& key);
    // Deletes a key with everything below it.
    static RegResult Delete(RegRoot root, std::string_view path);
    // True when the key exists.
    static bool Exists(RegRoot root, std::string_view path);

    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    // Reads a value. data may be null to ask for the size only. size holds the
    // buffer's size in bytes on entry and the value's size on return; a value
    // that does not fit gives RegMoreData and copies nothing. String values
    // count and copy their terminating zero.
    RegResult QueryValue(std::string_view name, RegType* type, void* data, uint32_t* size) const;
    // A string value as text (without the terminator); RegInvalidParameter for
    // a value of another type.
    RegResult QueryString(std::string_view name, std::string& text) const;
    RegResult QueryDword(std::string_view name, uint32_t& value) const;

    // Sets a value, creating it when missing. For RegString the data are the
    // bytes of the text; a terminating zero, when given, is not stored.
    RegResult SetValue(std::string_view name, RegType type, const void* data, uint32_t size) const;
    RegResult SetString(std::string_view name, std::string_view text) const;
    RegResult SetDword(std::string_view name, uint32_t value) const;
    RegResult DeleteValue(std::string_view name) const;

    // The index-th value name or sub-key name, in stored order;
    // RegNoMoreItems past the end.
    RegResult EnumValue(uint32_t index, std::string& name) const;
    RegResult EnumKey(uint32_t index, std::string& name) const;

private:
    RegKey(RegRoot root, std::string path) : root_(root), path_(std::move(path)), open_(true) {}

    RegRoot root_ = RegRoot::LocalMachine;
    std::string path_;
    bool open_ = false;
};

// The hive file that holds a root branch (for tests and diagnostics).
std::string RegistryHivePath(RegRoot root);

} // namespace plat
