/*
 * Keeps a registry in two text files, one for the current user and one for everything else, and
 * gives access to it through RegKey handles. A handle carries a root and a normalised path but no
 * loaded data, so its methods load the hive again on each call and notice keys deleted in the
 * meantime. Reads go through Inspect and changes through Modify, which holds the exclusive lock
 * from loading to saving. ParseHive and FormatHive translate between the file's text and the flat
 * list of keys that the methods search.
 */
#include "platform/registry/registry.h"

#include "platform/registry/config_dir.h"
#include "platform/registry/nocase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::string_view kClassesPrefix = "SOFTWARE\\Classes";

struct Value {
    std::string name;
    RegType type = RegString;
    std::string data; // raw bytes; strings without their terminator
};

struct KeyNode {
    std::string path; // normalised, no leading or trailing backslash
    std::vector<Value> values;
};

// The keys form a flat list in file order, each with its full path, not a tree. Parent and child
// are worked out from the paths by ParentOf and IsBelow.
struct Hive {
    std::vector<KeyNode> keys;
    bool intact = true; // false when some line did not parse

    // A linear search without regard to letter case. The pointer is good only until keys is next
    // inserted into or erased from.
    KeyNode* Find(std::string_view path) {
        for (auto& k : keys)
            if (EqualNoCase(k.path, path)) return &k;
        return nullptr;
    }
};

// Backslash-separated path with empty components removed.
std::string Normalise(std::string_view path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('\\', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

// Only two hives exist: ClassesRoot has none of its own and shares that of LocalMachine.
RegRoot HiveRoot(RegRoot root) {
    return root == RegRoot::CurrentUser ? RegRoot::CurrentUser : RegRoot::LocalMachine;
}

// Maps a ClassesRoot path into the machine hive: .txt becomes SOFTWARE\Classes\.txt, and an empty
// path becomes the prefix itself. The same key is therefore reached through either root. The
// result already holds the prefix and must not be passed through here again.
std::string FullPath(RegRoot root, std::string_view path) {
    std::string p = Normalise(path);
    if (root != RegRoot::ClassesRoot) return p;
    return p.empty() ? std::string(kClassesPrefix) : std::string(kClassesPrefix) + "\\" + p;
}

// --- hive text ------------------------------------------------------------

void AppendQuoted(std::string& out, std::string_view text) {
    // The escapes keep a name or text on one line of the file, which ParseHive splits at line
    // breaks before it looks at quotes. ParseQuoted must know every escape written here.
    static const char* hex = "0123456789abcdef";
    out += '"';
    // The byte is taken as unsigned so that those from 0x80 up are not mistaken for control
    // characters and are written unchanged. Byte 0x07 becomes \x07.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a quoted text at s[pos]; pos moves past the closing quote.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    // Returns true only at an unescaped closing quote. An unknown escape or a text that ends early
    // is a failure, and out may then hold the part read so far.
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= s.size()) return false;
        char e = s[pos++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (pos + 2 > s.size()) return false;
            int h = HexDigit(s[pos]), l = HexDigit(s[pos + 1]);
            if (h < 0 || l < 0) return false;
            out += static_cast<char>(h * 16 + l);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Reads "name"= followed by sz:, dword: or hex: and the data. On failure v may be partly filled,
// so the caller drops it.
bool ParseValueLine(std::string_view line, Value& v) {
    size_t pos = 0;
    if (!ParseQuoted(line, pos, v.name)) return false;
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view rest = line.substr(pos + 1);
    if (rest.starts_with("sz:")) {
        size_t p = 3;
        v.type = RegString;
        // The closing quote must end the line; anything after it makes the line invalid.
        return ParseQuoted(rest, p, v.data) && p == rest.size();
    }
    if (rest.starts_with("dword:")) {
        std::string_view digits = rest.substr(6);
        // Eight hex digits are all that 32 bits hold, so the sum below cannot overflow. Shorter
        // numbers are accepted: dword:1f gives 31.
        if (digits.empty() || digits.size() > 8) return false;
        uint32_t n = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return false;
            n = n * 16 + static_cast<uint32_t>(d);
        }
        v.type = RegDword;
        // The number is kept in memory in the machine's own byte order. FormatHive copies it back
        // the same way, so the digits in the file do not depend on that order.
        v.data.assign(reinterpret_cast<const char*>(&n), 4);
        return true;
    }
    if (rest.starts_with("hex:")) {
        std::string_view bytes = rest.substr(4);
        v.type = RegBinary;
        v.data.clear();
        size_t i = 0;
        // Pairs of digits separated by single commas: hex:01,ff gives two bytes and hex: alone
        // gives none. Half a pair or a comma at the end fails.
        while (i < bytes.size()) {
            if (i + 2 > bytes.size()) return false;
            int h = HexDigit(bytes[i]), l = HexDigit(bytes[i + 1]);
            if (h < 0 || l < 0) return false;
            v.data += static_cast<char>(h * 16 + l);
            i += 2;
            if (i < bytes.size()) {
                if (bytes[i] != ',' || i + 1 == bytes.size()) return false;
                ++i;
            }
        }
        return true;
    }
    return false;
}

// A bad line clears intact but does not stop the parse. Reads can still use the rest, while Modify
// refuses such a hive, since saving it would drop the lines that were not understood. Comment
// lines are skipped and not kept, so they disappear at the next save.
Hive ParseHive(std::string_view text) {
    Hive hive;
    KeyNode* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                hive.intact = false;
                // Without this the values under a bad header would be added to the key before it.
                current = nullptr;
                continue;
            }
            // A lone "[" has already failed the test for "]", so the line has at least two
            // characters here. The header [] gives the empty path, which is the root key.
            std::string path = Normalise(line.substr(1, line.size() - 2));
            // A repeated header continues the key already read, so a path has one node. The
            // pointer is taken anew for each header, because push_back may move the nodes.
            current = hive.Find(path);
            if (!current) {
                hive.keys.push_back(KeyNode{path, {}});
                current = &hive.keys.back();
            }
            continue;
        }
        Value v;
        if (!current || !ParseValueLine(line, v)) {
            hive.intact = false;
            continue;
        }
        current->values.push_back(std::move(v));
    }
    return hive;
}

std::string FormatHive(const Hive& hive) {
    static const char* hex = "0123456789abcdef";
    // The first line starts with a semicolon, so ParseHive skips it as a comment; the format
    // number is not checked on reading.
    std::string out = "; " + ProgramName() + " registry hive, format 1\n";
    for (const auto& k : hive.keys) {
        out += "\n[" + k.path + "]\n";
        for (const auto& v : k.values) {
            AppendQuoted(out, v.name);
            out += '=';
            if (v.type == RegString) {
                out += "sz:";
                AppendQuoted(out, v.data);
            } else if (v.type == RegDword && v.data.size() == 4) {
                uint32_t n;
                std::memcpy(&n, v.data.data(), 4);
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", n);
                out += buf;
            } else {
                out += "hex:";
                for (size_t i = 0; i < v.data.size(); ++i) {
                    if (i) out += ',';
                    unsigned char c = static_cast<unsigned char>(v.data[i]);
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

// --- hive files -----------------------------------------------------------

Hive LoadHive(const std::string& file) {
    std::string text;
    int err = ReadFileContents(file, text);
    // A missing file counts as an empty, intact hive, so the first change can create it.
    if (err == ENOENT || err == ENOTDIR) return Hive{};
    // Any other read error must not look like an empty hive: Modify would then replace a file it
    // could not read. Marked as not intact, it makes changes fail, while reads find no keys.
    if (err) {
        Hive broken;
        broken.intact = false;
        return broken;
    }
    return ParseHive(text);
}

RegResult SaveHive(const std::string& file, const Hive& hive) {
    return ReplaceFileContents(file, FormatHive(hive)) == 0 ? RegOk : RegWriteFault;
}

// Runs fn on the hive of root under the lock; saves it when fn says so.
template <class Fn>
RegResult Modify(RegRoot root, Fn fn) {
    // The lock is taken before loading and held until the file is replaced, so no other writer
    // that takes it can slip in between and have its change overwritten.
    std::string file = RegistryHivePath(root);
    SettingsLock lock(file, true);
    if (!lock.held()) return RegWriteFault;
    Hive hive = LoadHive(file);
    if (!hive.intact) return RegBadDatabase;
    bool changed = false;
    RegResult r = fn(hive, changed);
    // When fn fails or reports no change the file is not written; creating a key that is already
    // there leaves it untouched.
    if (r == RegOk && changed) r = SaveHive(file, hive);
    return r;
}

template <class Fn>
RegResult Inspect(RegRoot root, Fn fn) {
    std::string file = RegistryHivePath(root);
    // A hive is replaced whole: reading needs the lock only to see no
    // change half done, and reads without it when it cannot be taken.
    SettingsLock lock(file, false);
    Hive hive = LoadHive(file);
    return fn(hive);
}

// The key's node, or null; the root key (empty path) always exists even when
// the hive holds no node for it.
bool KeyExists(Hive& hive, const std::string& path) { return path.empty() || hive.Find(path) != nullptr; }

// A path without a backslash lies directly below the root key, so its parent is the empty path.
std::string_view ParentOf(std::string_view path) {
    size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// The backslash after the base is required, so AB is not below A, while A\B is. A key is not below
// itself; Delete tests for the key separately.
bool IsBelow(std::string_view path, std::string_view base) {
    return base.empty() ? !path.empty()
                        : path.size() > base.size() && path[base.size()] == '\\' &&
                              EqualNoCase(path.substr(0, base.size()), base);
}

} // namespace

std::string RegistryHivePath(RegRoot root) {
    return UserConfigDir() +
           (HiveRoot(root) == RegRoot::CurrentUser ? "/registry/user.reg" : "/registry/machine.reg");
}

// The key is reset first, so after a failure the caller does not hold its former handle. The new
// handle stores the hive's root and the full path, which later calls use without mapping them
// again.
RegResult RegKey::Open(RegRoot root, std::string_view path, RegKey& key) {
    key = RegKey();
    std::string full = FullPath(root, path);
    RegResult r = Inspect(root, [&](Hive& hive) { return KeyExists(hive, full) ? RegOk : RegNotFound; });
    if (r == RegOk) key = RegKey(HiveRoot(root), full);
    return r;
}

RegResult RegKey::Create(RegRoot root, std::string_view path, RegKey& key) {
    key = RegKey();
    std::string full = FullPath(root, path);
    RegResult r = Modify(root, [&](Hive& hive, bool& changed) {
        // Every key on the way down exists as a node of its own, so that it can
        // be enumerated and opened.
        size_t pos = 0;
        // For A\B\C the prefixes are A, A\B and A\B\C, so parents are stored before their
        // children. After the last one pos is one past the size, which ends the loop. An empty
        // path adds nothing, as the root key needs no node.
        while (pos <= full.size() && !full.empty()) {
            size_t slash = full.find('\\', pos);
            if (slash == std::string::npos) slash = full.size();
            std::string prefix = full.substr(0, slash);
            if (!hive.Find(prefix)) {
                hive.keys.push_back(KeyNode{prefix, {}});
                changed = true;
            }
            pos = slash + 1;
        }
        return RegOk;
    });
    if (r == RegOk) key = RegKey(HiveRoot(root), full);
    return r;
}

RegResult RegKey::Delete(RegRoot root, std::string_view path) {
    std::string full = FullPath(root, path);
    // The root key cannot be deleted. IsBelow counts every other key as below an empty base, so
    // going on would empty the hive.
    if (full.empty()) return RegAccessDenied;
    return Modify(root, [&](Hive& hive, bool& changed) {
        if (!hive.Find(full)) return RegNotFound;
        // Subkeys have nodes of their own in the flat list and must go together with the key, or
        // they would remain without a parent.
        std::erase_if(hive.keys,
                      [&](const KeyNode& k) { return EqualNoCase(k.path, full) || IsBelow(k.path, full); });
        changed = true;
        return RegOk;
    });
}

bool RegKey::Exists(RegRoot root, std::string_view path) {
    RegKey key;
    return Open(root, path, key) == RegOk;
}

// On entry *size is the room in data, on return the bytes needed, including the closing zero of a
// string: "abc" needs 4. Null data asks for the size alone. If the room is too small the result is
// RegMoreData and data is not touched, but type and size are already set, so the caller can
// allocate and call again.
RegResult RegKey::QueryValue(std::string_view name, RegType* type, void* data, uint32_t* size) const {
    if (!open_) return RegInvalidParameter;
    return Inspect(root_, [&](Hive& hive) {
        KeyNode* k = hive.Find(path_);
        if (!k) return RegNotFound;
        for (const auto& v : k->values) {
            if (!EqualNoCase(v.name, name)) continue;
            uint32_t need = static_cast<uint32_t>(v.data.size()) + (v.type == RegString ? 1 : 0);
            if (type) *type = v.type;
            // Without size the room is unknown, so data cannot be filled; asking for the type
            // alone is allowed.
            if (!size) return data ? RegInvalidParameter : RegOk;
            uint32_t room = *size;
            *size = need;
            if (!data) return RegOk;
            if (room < need) return RegMoreData;
            std::memcpy(data, v.data.data(), v.data.size());
            if (v.type == RegString) static_cast<char*>(data)[v.data.size()] = '\0';
            return RegOk;
        }
        return RegNotFound;
    });
}

RegResult RegKey::QueryString(std::string_view name, std::string& text) const {
    if (!open_) return RegInvalidParameter;
    return Inspect(root_, [&](Hive& hive) {
        KeyNode* k = hive.Find(path_);
        if (!k) return RegNotFound;
        for (const auto& v : k->values)
            if (EqualNoCase(v.name, name)) {
                // Other types are refused, not converted, and text keeps its old content on every
                // failure.
                if (v.type != RegString) return RegInvalidParameter;
                text = v.data;
                return RegOk;
            }
        return RegNotFound;
    });
}

RegResult RegKey::QueryDword(std::string_view name, uint32_t& value) const {
    RegType type = RegNone;
    uint32_t n = 0, size = sizeof n;
    RegResult r = QueryValue(name, &type, &n, &size);
    // The type matters as well as the size: the string "abc" also takes 4 bytes with its zero and
    // would otherwise pass as a number.
    if (r == RegOk && (type != RegDword || size != 4)) return RegInvalidParameter;
    if (r == RegOk) value = n;
    // Data longer than four bytes cannot be a number, so to the caller this is a wrong type, not a
    // buffer that is too small.
    return r == RegMoreData ? RegInvalidParameter : r;
}

RegResult RegKey::SetValue(std::string_view name, RegType type, const void* data, uint32_t size) const {
    if (!open_ || (size && !data)) return RegInvalidParameter;
    std::string bytes(static_cast<const char*>(data), size);
    if (type == RegString) {
        // A string ends at its first zero.
        size_t zero = bytes.find('\0');
        if (zero != std::string::npos) bytes.resize(zero);
    } else if (type == RegDword && size != 4) {
        return RegInvalidParameter;
    } else if (type != RegDword && type != RegBinary && type != RegNone) {
        return RegInvalidParameter;
    }
    return Modify(root_, [&](Hive& hive, bool& changed) {
        KeyNode* k = hive.Find(path_);
        if (!k) {
            if (!path_.empty()) return RegNotFound; // deleted since it was opened
            // The root key gets a node only when its first value is set. Inserting moves the other
            // nodes, so k is taken afterwards.
            hive.keys.insert(hive.keys.begin(), KeyNode{"", {}});
            k = &hive.keys.front();
        }
        changed = true;
        for (auto& v : k->values)
            if (EqualNoCase(v.name, name)) {
                // An existing value keeps its place and the letter case of its stored name; only
                // type and data change.
                v.type = type;
                v.data = std::move(bytes);
                return RegOk;
            }
        k->values.push_back(Value{std::string(name), type, std::move(bytes)});
        return RegOk;
    });
}

RegResult RegKey::SetString(std::string_view name, std::string_view text) const {
    return SetValue(name, RegString, text.data(), static_cast<uint32_t>(text.size()));
}

RegResult RegKey::SetDword(std::string_view name, uint32_t value) const {
    return SetValue(name, RegDword, &value, sizeof value);
}

RegResult RegKey::DeleteValue(std::string_view name) const {
    if (!open_) return RegInvalidParameter;
    return Modify(root_, [&](Hive& hive, bool& changed) {
        KeyNode* k = hive.Find(path_);
        if (!k) return RegNotFound;
        size_t before = k->values.size();
        // All values of that name go, since a hive file may list one twice. Lookups take the
        // first, so a second one left behind would come to light.
        std::erase_if(k->values, [&](const Value& v) { return EqualNoCase(v.name, name); });
        changed = k->values.size() != before;
        return changed ? RegOk : RegNotFound;
    });
}

// Values are numbered in stored order. The hive is loaded again on each call, so a value deleted
// between two calls shifts those after it down by one.
RegResult RegKey::EnumValue(uint32_t index, std::string& name) const {
    if (!open_) return RegInvalidParameter;
    return Inspect(root_, [&](Hive& hive) {
        KeyNode* k = hive.Find(path_);
        // The root key exists even without a node and then simply has no values.
        if (!k) return KeyExists(hive, path_) ? RegNoMoreItems : RegNotFound;
        if (index >= k->values.size()) return RegNoMoreItems;
        name = k->values[index].name;
        return RegOk;
    });
}

RegResult RegKey::EnumKey(uint32_t index, std::string& name) const {
    if (!open_) return RegInvalidParameter;
    return Inspect(root_, [&](Hive& hive) {
        if (!KeyExists(hive, path_)) return RegNotFound;
        uint32_t seen = 0;
        for (const auto& k : hive.keys) {
            // Only direct children count: below A, the key A\B is listed as B, while A\B\C has the
            // parent A\B and is passed over. The root's own node is skipped because its parent
            // also comes out empty, which would make it its own child.
            if (k.path.empty() || !EqualNoCase(ParentOf(k.path), path_)) continue;
            if (seen++ == index) {
                size_t slash = k.path.rfind('\\');
                name = slash == std::string::npos ? k.path : k.path.substr(slash + 1);
                return RegOk;
            }
        }
        return RegNoMoreItems;
    });
}

} // namespace plat
