#pragma once
// Module resources: string tables, menus, dialog templates, bitmaps and the
// version block of each library, compiled into that library as data and reached
// through its own module handle.
//
// A library declares its resources in its sources with UTF-8 texts; the first
// time a resource is asked for, it is built into the platform's binary layout
// (UTF-16 string-table blocks of 16 counted strings, menu and dialog templates,
// the version block), because several callers walk those layouts themselves.
// The 8-bit text calls (LoadString) hand texts out in the ANSI code page.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct ModuleRecord;
// A module instance handle: one per library (and one for the program).
using HINSTANCE = ModuleRecord*;

// A resource name: a number (below 0x10000) or a text, in one pointer-sized
// value as the platform passes it (a small integer cast to a pointer).
class ResId {
public:
    ResId(unsigned number = 0) : value_(reinterpret_cast<const char*>(uintptr_t(number & 0xFFFF))) {}
    ResId(const char* name) : value_(name) {}
    static bool IsNumeric(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
    bool IsNumber() const { return IsNumeric(value_); }
    unsigned Number() const { return unsigned(reinterpret_cast<uintptr_t>(value_)); }
    const char* Name() const { return IsNumber() ? nullptr : value_; }
    const char* Raw() const { return value_; }

private:
    const char* value_;
};

// Resource types, numbered as the platform numbers them.
enum : unsigned {
    RT_BITMAP = 2,
    RT_MENU = 4,
    RT_DIALOG = 5,
    RT_STRING = 6,
    RT_RCDATA = 10,
    RT_VERSION = 16,
};

// Menu template option bits.
inline constexpr unsigned MF_GRAYED = 0x01, MF_CHECKED = 0x08, MF_POPUP = 0x10, MF_END = 0x80;
// Dialog style bit that adds the font fields to a template.
inline constexpr uint32_t DS_SETFONT = 0x40;

// ---- Declarations (texts in UTF-8) ------------------------------------------

struct StringDecl {
    unsigned id;
    const char* text;
};

struct MenuItemDecl {
    MenuItemDecl(std::string text = {}, unsigned id = 0, unsigned flags = 0,
                 std::vector<MenuItemDecl> popup = {})
        : text(std::move(text)), id(id), flags(flags), popup(std::move(popup)) {}
    std::string text;                // empty: a separator
    unsigned id = 0;                 // command id of a plain item
    unsigned flags = 0;              // MF_GRAYED, MF_CHECKED
    std::vector<MenuItemDecl> popup; // non-empty: a popup with these items
};

struct DialogItemDecl {
    std::string windowClass; // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or any
    std::string text;
    unsigned id = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogDecl {
    bool extended = false; // the extended template form
    uint32_t style = 0;    // DS_SETFONT adds the font fields
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string windowClass; // empty: the default dialog class
    uint16_t pointSize = 8;
    std::string font = "MS Sans Serif";
    std::vector<DialogItemDecl> items;
};

struct VersionDecl {
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    uint32_t fileFlags = 0;
    uint32_t fileOS = 0x40004; // 32-bit platform, NT-style
    uint32_t fileType = 2;     // a library
    uint32_t fileSubtype = 0;
    uint32_t fileDateMS = 0, fileDateLS = 0;
    uint16_t language = 0x0419; // Russian
    uint16_t codePage = 1251;
    std::vector<std::pair<std::string, std::string>> strings; // name, value
};

// ---- Modules -----------------------------------------------------------------

// The module of the library that holds `addressInside`, registered under
// `name` (the library's base name, e.g. "viewer01") on first call; later calls
// with the same name return the same handle.
HINSTANCE RegisterModule(const char* name, const void* addressInside);
// The module registered under name (without case), or null.
HINSTANCE FindModule(const char* name);
// The registered name of a module ("" for null).
std::string ModuleName(HINSTANCE module);
// The full file name of the module's library (UTF-8), "" when unknown.
std::string ModuleFileName(HINSTANCE module);
// The module whose library is this file (compared by real path), or null.
// Where several modules share one file (libraries linked into one program),
// the first registered that holds a resource of `type` (any when 0).
HINSTANCE ModuleFromFileName(const std::string& fileName, unsigned type = 0);
// The full file name of the running program (UTF-8).
std::string ProgramFileName();

// ---- Adding resources (normally from static initialisers) ----------------------

void AddStrings(HINSTANCE module, std::span<const StringDecl> strings);
void AddMenu(HINSTANCE module, ResId id, std::vector<MenuItemDecl> items);
void AddDialog(HINSTANCE module, ResId id, DialogDecl dialog);
void AddRawResource(HINSTANCE module, unsigned type, ResId id, std::vector<uint8_t> data);
void SetVersion(HINSTANCE module, VersionDecl version);

// ---- Reading -------------------------------------------------------------------

// The binary resource, valid while the module lives; empty when it is missing.
// String tables are found by block number (id / 16 + 1).
std::span<const uint8_t> LoadResourceData(HINSTANCE module, unsigned type, ResId id);

// Loads string `id` into buffer in the ANSI code page: at most size - 1
// characters and the terminator; returns the count, 0 when the string does not
// exist (buffer then empty when size > 0).
int LoadString(HINSTANCE module, unsigned id, char* buffer, int size);
// The UTF-16 text of a string, empty when missing.
std::u16string LoadStringUtf16(HINSTANCE module, unsigned id);

// Binary builders, exposed for tests of code that walks the layouts.
std::vector<uint8_t> BuildMenuTemplate(const std::vector<MenuItemDecl>& items);
std::vector<uint8_t> BuildDialogTemplate(const DialogDecl& dialog);
std::vector<uint8_t> BuildVersionBlock(const VersionDecl& version);

} // namespace plat
