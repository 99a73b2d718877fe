/*
 * Each library registers a module by name and gets a handle, which is a pointer to its record in a
 * process-wide table. Declared menus, dialogs and version data are turned at once into binary
 * templates laid out as the platform's resource formats and stored as raw bytes by type and id.
 * Strings stay as UTF-16 and are packed into blocks of sixteen when one is first asked for.
 * LoadResourceData is the way in for reading, and the string loaders decode the blocks it returns.
 * One mutex guards the table and the contents of the records.
 */
#include "platform/resources/resources.h"

#include "platform/resources/codepage.h"
#include "platform/resources/text_buffer.h"
#include "platform/registry/nocase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace plat {

// One library's resources. Declarations are kept as given; string-table blocks
// are built on demand and dropped when strings are added.
struct ModuleRecord {
    std::string name;
    std::string fileName;
    unsigned order = 0; // registration sequence
    // Keyed by the string id cut to 16 bits, so the keys run from 0 to 65535.
    std::map<unsigned, std::u16string> strings;
    // Keyed by block number, counted from 1.
    std::map<unsigned, std::vector<uint8_t>> stringBlocks;
    std::map<std::pair<unsigned, std::string>, std::vector<uint8_t>> resources;
};

namespace {

// Built on first use, so a library that registers from a static initialiser finds it ready. The
// mutex is not recursive: a function that holds it must not call another one that takes it.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// The handles given out are the raw pointers owned here. The unique_ptr keeps a record's address
// fixed while the map grows, and erasing an entry would leave its handles dangling. Call with
// Lock() held.
std::map<std::string, std::unique_ptr<ModuleRecord>>& Modules() {
    static std::map<std::string, std::unique_ptr<ModuleRecord>> modules;
    return modules;
}

// Resources are keyed by type and by "#number" or the upper-cased name, as
// names are matched without case.
std::pair<unsigned, std::string> Key(unsigned type, ResId id) {
    return {type, id.IsNumber() ? "#" + std::to_string(id.Number()) : UpperAscii(id.Name())};
}

// Resolves symbolic links and relative parts so that two spellings of one file compare equal. A
// path that cannot be resolved comes back as given.
std::string RealPath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// ---- Binary writers ------------------------------------------------------------

struct Writer {
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // The terminating zero is part of the text, so an empty text still takes one 16-bit word.
    void Text(const std::u16string& s) {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    void Text(const std::string& utf8) { Text(Utf8ToUtf16(utf8)); }
    // Pads to a multiple of 4 counted from the start of the block, not from an address in memory.
    void Align4() {
        while (out.size() % 4) out.push_back(0);
    }
    void Put16(size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    }
};

// Predefined control classes are written as ordinals.
void WriteClass(Writer& w, const std::string& cls) {
    static const std::pair<const char*, uint16_t> kAtoms[] = {
        {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
        {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85},
    };
    std::string u = UpperAscii(cls);
    for (auto& [name, atom] : kAtoms)
        if (u == name) {
            // 0xFFFF in place of the first character tells a reader that an ordinal follows
            // instead of a class name.
            w.U16(0xFFFF);
            w.U16(atom);
            return;
        }
    w.Text(cls);
}

void WriteMenuItems(Writer& w, const std::vector<MenuItemDecl>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemDecl& item = items[i];
        uint16_t option = uint16_t(item.flags & (MF_GRAYED | MF_CHECKED));
        // No item count is written, so MF_END on the last item is what closes a level. For File
        // (Open, Exit) and Help the records are File with MF_POPUP, Open, Exit with MF_END, Help
        // with MF_END.
        if (i + 1 == items.size()) option |= MF_END;
        if (!item.popup.empty()) {
            // A popup record carries no id; its items follow its text directly, and a reader
            // relies on MF_POPUP to know this.
            w.U16(uint16_t(option | MF_POPUP));
            w.Text(item.text);
            WriteMenuItems(w, item.popup);
        } else {
            w.U16(option);
            w.U16(uint16_t(item.id));
            w.Text(item.text);
        }
    }
}

// One node of the version block: length, value length, type, key, value and
// children, each part aligned to 4 bytes; the length is patched at the end.
template <class Fill>
void VersionNode(Writer& w, const char16_t* key, uint16_t valueLength, uint16_t type, Fill fill) {
    w.Align4();
    // Taken after the alignment, so the padding before a node belongs to its parent's length and
    // not to its own.
    size_t start = w.out.size();
    w.U16(0);
    w.U16(valueLength);
    w.U16(type);
    w.Text(std::u16string(key));
    w.Align4();
    fill();
    // The node "Translation" shows the sum: 6 bytes of header and 24 of key with its zero make 30,
    // padding brings it to 32, and the 4-byte value gives a length of 36.
    w.Put16(start, uint16_t(w.out.size() - start));
}

} // namespace

std::vector<uint8_t> BuildMenuTemplate(const std::vector<MenuItemDecl>& items) {
    Writer w;
    w.U16(0); // version
    w.U16(0); // header size
    WriteMenuItems(w, items);
    // The vector is a member of the local writer, so without the move the return would copy it.
    return std::move(w.out);
}

std::vector<uint8_t> BuildDialogTemplate(const DialogDecl& d) {
    Writer w;
    // The template holds the count in 16 bits; items past 65535 are left out, and the loop below
    // uses the same limit so that count and items agree.
    uint16_t count = uint16_t(std::min<size_t>(d.items.size(), 0xFFFF));
    if (d.extended) {
        // The words 1 and 0xFFFF mark the extended form. The two forms also differ in field order:
        // the extended one puts help id and extended style before the style, the plain one starts
        // with the style.
        w.U16(1);
        w.U16(0xFFFF);
        w.U32(0); // help id
        w.U32(0); // extended style
        w.U32(d.style);
    } else {
        w.U32(d.style);
        w.U32(0); // extended style
    }
    w.U16(count);
    // The casts keep the low 16 bits, so a coordinate of -1 is stored as 0xFFFF and reads back as
    // -1 when taken as signed.
    w.U16(uint16_t(d.x));
    w.U16(uint16_t(d.y));
    w.U16(uint16_t(d.cx));
    w.U16(uint16_t(d.cy));
    w.U16(0); // no menu
    if (d.windowClass.empty())
        w.U16(0);
    else
        w.Text(d.windowClass);
    w.Text(d.caption);
    // A reader expects the font fields exactly when this style bit is set, so the bit decides and
    // not whether a font was given.
    if (d.style & DS_SETFONT) {
        w.U16(d.pointSize);
        if (d.extended) {
            w.U16(400); // weight
            w.U8(0);    // italic
            w.U8(1);    // default character set
        }
        w.Text(d.font);
    }
    for (size_t i = 0; i < count; ++i) {
        const DialogItemDecl& item = d.items[i];
        // Every item starts on a 4-byte boundary; the texts before it can end on any even offset.
        w.Align4();
        if (d.extended) {
            w.U32(0); // help id
            w.U32(0); // extended style
            w.U32(item.style);
        } else {
            w.U32(item.style);
            w.U32(0);
        }
        w.U16(uint16_t(item.x));
        w.U16(uint16_t(item.y));
        w.U16(uint16_t(item.cx));
        w.U16(uint16_t(item.cy));
        if (d.extended)
            w.U32(item.id);
        else
            w.U16(uint16_t(item.id));
        WriteClass(w, item.windowClass);
        w.Text(item.text);
        w.U16(0); // no creation data
    }
    return std::move(w.out);
}

std::vector<uint8_t> BuildVersionBlock(const VersionDecl& v) {
    Writer w;
    // The 52 bytes are the thirteen 32-bit fields written first below; adding or dropping one
    // means changing this number.
    VersionNode(w, u"VS_VERSION_INFO", 52, 0, [&] {
        w.U32(0xFEEF04BD);
        w.U32(0x00010000);
        w.U32(uint32_t(v.fileVersion[0]) << 16 | v.fileVersion[1]);
        w.U32(uint32_t(v.fileVersion[2]) << 16 | v.fileVersion[3]);
        w.U32(uint32_t(v.productVersion[0]) << 16 | v.productVersion[1]);
        w.U32(uint32_t(v.productVersion[2]) << 16 | v.productVersion[3]);
        w.U32(0x3F); // flags mask
        w.U32(v.fileFlags);
        w.U32(v.fileOS);
        w.U32(v.fileType);
        w.U32(v.fileSubtype);
        w.U32(v.fileDateMS);
        w.U32(v.fileDateLS);
        VersionNode(w, u"StringFileInfo", 0, 1, [&] {
            char table[9];
            // Language and code page as eight hex digits name the string table: 0x0419 with 1251
            // gives "041904E3". The same pair is written as numbers under "Translation", by which
            // readers find the table.
            std::snprintf(table, sizeof table, "%04X%04X", v.language, v.codePage);
            std::u16string key = Utf8ToUtf16(table);
            VersionNode(w, key.c_str(), 0, 1, [&] {
                for (auto& [name, value] : v.strings) {
                    std::u16string k = Utf8ToUtf16(name), text = Utf8ToUtf16(value);
                    // For text values the length counts 16-bit characters with the terminating
                    // zero, while the binary values above and below count bytes.
                    VersionNode(w, k.c_str(), uint16_t(text.size() + 1), 1, [&] { w.Text(text); });
                }
            });
        });
        VersionNode(w, u"VarFileInfo", 0, 1, [&] {
            VersionNode(w, u"Translation", 4, 0, [&] {
                w.U16(v.language);
                w.U16(v.codePage);
            });
        });
    });
    return std::move(w.out);
}

// ---- Modules -----------------------------------------------------------------

HINSTANCE RegisterModule(const char* name, const void* addressInside) {
    std::lock_guard<std::mutex> lock(Lock());
    std::string key = UpperAscii(name ? name : "");
    // Names match without case, and a null name shares the record of the empty one. Only the first
    // registration fills a record; a repeated one returns the same handle and ignores its address.
    auto& slot = Modules()[key];
    if (!slot) {
        slot = std::make_unique<ModuleRecord>();
        static unsigned sequence = 0;
        slot->order = ++sequence;
        slot->name = name ? name : "";
        Dl_info info{};
        if (addressInside && dladdr(addressInside, &info) && info.dli_fname && *info.dli_fname)
            slot->fileName = RealPath(info.dli_fname);
        // The loader may report the program itself under a relative path. Code linked into the
        // program, or not located at all, therefore gets the very text that ProgramFileName gives.
        if (slot->fileName.empty() || slot->fileName == RealPath(ProgramFileName()))
            slot->fileName = ProgramFileName();
    }
    return slot.get();
}

HINSTANCE FindModule(const char* name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> lock(Lock());
    // Looked up with find, since operator[] would leave an empty slot that ModuleFromFileName
    // would then dereference.
    auto it = Modules().find(UpperAscii(name));
    return it == Modules().end() ? nullptr : it->second.get();
}

// Read without the lock: name and file name are set before RegisterModule hands out the handle and
// do not change afterwards.
std::string ModuleName(HINSTANCE module) { return module ? module->name : std::string(); }

std::string ModuleFileName(HINSTANCE module) { return module ? module->fileName : std::string(); }

HINSTANCE ModuleFromFileName(const std::string& fileName, unsigned type) {
    std::string real = RealPath(fileName);
    std::lock_guard<std::mutex> lock(Lock());
    ModuleRecord* best = nullptr;
    for (auto& [key, record] : Modules()) {
        if (record->fileName != real) continue;
        bool hasType = type == 0;
        for (auto& [rkey, data] : record->resources) hasType = hasType || rkey.first == type;
        // Several modules can share one file when they are linked together. The map runs in name
        // order, so the registration number is compared to pick the earliest; type 0 accepts a
        // module whatever it holds.
        if (hasType && (!best || record->order < best->order)) best = record.get();
    }
    return best;
}

std::string ProgramFileName() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// ---- Adding ------------------------------------------------------------------

void AddStrings(HINSTANCE module, std::span<const StringDecl> strings) {
    if (!module) return;
    std::lock_guard<std::mutex> lock(Lock());
    for (const StringDecl& s : strings) module->strings[s.id & 0xFFFF] = Utf8ToUtf16(s.text ? s.text : "");
    // New strings may fall into blocks already built, so all are dropped and rebuilt on demand.
    // Spans of string blocks returned earlier end here.
    module->stringBlocks.clear();
}

void AddMenu(HINSTANCE module, ResId id, std::vector<MenuItemDecl> items) {
    // The lock is left to AddRawResource; taking it here as well would deadlock.
    AddRawResource(module, RT_MENU, id, BuildMenuTemplate(items));
}

void AddDialog(HINSTANCE module, ResId id, DialogDecl dialog) {
    AddRawResource(module, RT_DIALOG, id, BuildDialogTemplate(dialog));
}

void SetVersion(HINSTANCE module, VersionDecl version) {
    // The version always has number 1, so setting it again replaces the previous one.
    AddRawResource(module, RT_VERSION, 1u, BuildVersionBlock(version));
}

void AddRawResource(HINSTANCE module, unsigned type, ResId id, std::vector<uint8_t> data) {
    if (!module) return;
    std::lock_guard<std::mutex> lock(Lock());
    // An entry with the same type and id is replaced, which ends the spans returned for its old
    // data.
    module->resources[Key(type, id)] = std::move(data);
}

// ---- Reading -------------------------------------------------------------------

std::span<const uint8_t> LoadResourceData(HINSTANCE module, unsigned type, ResId id) {
    // A null name is turned away before Key would try to upper-case it.
    if (!module || (!id.IsNumber() && !id.Name())) return {};
    std::lock_guard<std::mutex> lock(Lock());
    if (type == RT_STRING) {
        if (!id.IsNumber() || id.Number() == 0) return {};
        unsigned block = id.Number();
        auto built = module->stringBlocks.find(block);
        if (built == module->stringBlocks.end()) {
            // Block n holds the ids from (n - 1) * 16 on: block 7 covers 96 to 111.
            unsigned first = (block - 1) * 16;
            auto it = module->strings.lower_bound(first);
            // With no string in the range the block counts as missing, and nothing is cached for
            // it.
            if (it == module->strings.end() || it->first >= first + 16) return {};
            Writer w;
            for (unsigned i = 0; i < 16; ++i) {
                auto s = module->strings.find(first + i);
                std::u16string text = s == module->strings.end() ? std::u16string() : s->second;
                // Each of the sixteen places gets a length and that many characters, without a
                // terminating zero. An id with no string still writes a zero length, since a
                // reader finds a string by counting places.
                w.U16(uint16_t(text.size()));
                for (char16_t c : text) w.U16(c);
            }
            built = module->stringBlocks.emplace(block, std::move(w.out)).first;
        }
        return built->second;
    }
    auto it = module->resources.find(Key(type, id));
    if (it == module->resources.end()) return {};
    // The span points into the record and is not a copy; it holds until this entry is replaced.
    return it->second;
}

std::u16string LoadStringUtf16(HINSTANCE module, unsigned id) {
    // Id 100 lies in block 100 / 16 + 1 = 7 at place 100 % 16 = 4, so the loop steps over four
    // strings before it.
    auto block = LoadResourceData(module, RT_STRING, ResId(id / 16 + 1));
    size_t at = 0;
    for (unsigned i = 0; i < 16 && at + 2 <= block.size(); ++i) {
        unsigned len = block[at] | block[at + 1] << 8;
        at += 2;
        // A length that runs past the end of the block stops the walk, and the result is empty,
        // the same as for a missing string.
        if (at + 2 * size_t(len) > block.size()) break;
        if (i == id % 16) {
            std::u16string text(len, u'\0');
            for (unsigned k = 0; k < len; ++k)
                text[k] = char16_t(block[at + 2 * k] | block[at + 2 * k + 1] << 8);
            return text;
        }
        at += 2 * size_t(len);
    }
    return {};
}

int LoadString(HINSTANCE module, unsigned id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Characters missing from the current ANSI code page arrive as '?', so the result depends on
    // the page set at the time of the call.
    return CopyToBuffer(Utf16ToCodePage(LoadStringUtf16(module, id), AnsiCodePage()), buffer, size);
}

} // namespace plat
