#include "platform/registry/profile.h"

#include "platform/registry/config_dir.h"
#include "platform/registry/nocase.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace plat {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

// What one line of an ini file means (views into the line's text).
struct LineView {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name (trimmed)
    std::string_view value; // key value (trimmed, quotes removed)
    bool hasValue = false;  // the key line has a '='
};

LineView ClassifyView(std::string_view line) {
    LineView v;
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return v;
    if (t.front() == '[') {
        size_t close = t.find(']');
        v.kind = LineKind::Section;
        v.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return v;
    }
    v.kind = LineKind::Key;
    size_t eq = t.find('=');
    v.name = Trim(t.substr(0, eq));
    if (eq != std::string_view::npos) {
        std::string_view value = Trim(t.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        v.value = value;
        v.hasValue = true;
    }
    return v;
}

// Calls fn with each line of the text (without its line break) until fn
// returns false.
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!fn(line)) return;
        pos = end + 1;
    }
}

// One line of an ini file being edited, as it stands, with what it means.
struct Line {
    LineKind kind = LineKind::Other;
    std::string text; // the line without its line break
    std::string name;
    std::string value;
    bool hasValue = false;
};

Line Classify(std::string text) {
    Line line;
    line.text = std::move(text);
    LineView v = ClassifyView(line.text);
    line.kind = v.kind;
    line.name = v.name;
    line.value = v.value;
    line.hasValue = v.hasValue;
    return line;
}

struct IniFile {
    std::vector<Line> lines;
    std::string eol = "\r\n";  // the line break the file uses
    bool endsWithBreak = true; // the last line had a line break

    static IniFile Parse(const std::string& text) {
        IniFile f;
        size_t firstBreak = text.find('\n');
        if (firstBreak != std::string::npos)
            f.eol = firstBreak > 0 && text[firstBreak - 1] == '\r' ? "\r\n" : "\n";
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            bool broken = end != std::string::npos;
            if (!broken) end = text.size();
            std::string l = text.substr(pos, end - pos);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            f.lines.push_back(Classify(std::move(l)));
            f.endsWithBreak = broken;
            pos = end + 1;
        }
        return f;
    }

    std::string Format() const {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += lines[i].text;
            if (i + 1 < lines.size() || endsWithBreak) out += eol;
        }
        return out;
    }

    // Index of the first section of that name, or npos.
    size_t FindSection(std::string_view name) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section && EqualNoCase(lines[i].name, name)) return i;
        return npos;
    }

    // One past the section's last line.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
        return i;
    }

    size_t FindKey(size_t header, std::string_view key) const {
        size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == LineKind::Key && EqualNoCase(lines[i].name, key)) return i;
        return npos;
    }

    static constexpr size_t npos = static_cast<size_t>(-1);
};

bool LoadIni(const char* file, IniFile& ini) {
    std::string text;
    if (int err = ReadFileContents(ProfileFilePath(file), text); err != 0) {
        errno = err;
        return false;
    }
    ini = IniFile::Parse(text);
    return true;
}

// Copies one text with the truncation rule of single values.
unsigned CopyValue(std::string_view text, char* buffer, unsigned size) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<unsigned>(n);
}

// Copies a list of names, each zero-terminated, with a final zero.
unsigned CopyList(const std::vector<std::string>& names, char* buffer, unsigned size) {
    if (!buffer || size == 0) return 0;
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t used = 0;
    size_t room = size - 1; // the final zero always has its place
    for (const auto& n : names) {
        size_t need = n.size() + 1;
        if (need > room) {
            // Cut: what fits of this name, then two zeros; size - 2 returned.
            if (room > 0) {
                std::memcpy(buffer + used, n.data(), room - 1);
                used += room - 1;
                buffer[used++] = '\0';
            }
            buffer[used] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, n.data(), n.size());
        used += n.size();
        buffer[used++] = '\0';
        room -= need;
    }
    buffer[used] = '\0';
    return static_cast<unsigned>(used);
}

std::string_view DefaultText(const char* def) {
    std::string_view d = def ? def : "";
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return d;
}

bool Save(const char* file, const IniFile& ini) {
    int err = ReplaceFileContents(ProfileFilePath(file), ini.Format());
    if (err) {
        errno = err;
        return false;
    }
    return true;
}

} // namespace

std::string ProfileFilePath(const char* file) {
    std::string name = file ? file : "";
    if (name.find('/') == std::string::npos) return UserConfigDir() + "/" + name;
    return name;
}

unsigned GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                 unsigned size, const char* file) {
    if (!buffer || size == 0) return 0;
    // Reading scans the file's text in place; nothing is kept between calls.
    std::string text;
    if (!file || !*file || ReadFileContents(ProfileFilePath(file), text) != 0) text.clear();
    std::vector<std::string> names;
    if (!section) {
        ForEachLine(text, [&](std::string_view line) {
            LineView v = ClassifyView(line);
            if (v.kind == LineKind::Section) names.emplace_back(v.name);
            return true;
        });
        return CopyList(names, buffer, size);
    }
    // Only the first section of that name counts.
    enum { Before, Inside, After } where = Before;
    bool found = false;
    std::string_view value;
    ForEachLine(text, [&](std::string_view line) {
        LineView v = ClassifyView(line);
        if (v.kind == LineKind::Section) {
            if (where == Inside)
                where = After;
            else if (where == Before && EqualNoCase(v.name, section))
                where = Inside;
            return where != After;
        }
        if (where != Inside || v.kind != LineKind::Key) return true;
        if (!key) {
            if (!v.name.empty()) names.emplace_back(v.name);
            return true;
        }
        if (!EqualNoCase(v.name, key)) return true;
        found = v.hasValue; // the first key of that name decides
        value = v.value;
        return false;
    });
    if (!key) return CopyList(names, buffer, size);
    if (found && *key) return CopyValue(value, buffer, size);
    return CopyValue(DefaultText(def), buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    char buf[64];
    unsigned n = GetPrivateProfileString(section, key, "", buf, sizeof buf, file);
    if (n == 0) return def;
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    if (end == buf) return def;
    return static_cast<int>(v);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* text, const char* file) {
    if (!file || !*file) {
        errno = EINVAL;
        return false;
    }
    if (!section) {
        // All three null asked the desktop platform to flush its cache; there
        // is none here.
        if (!key && !text) return true;
        errno = EINVAL;
        return false;
    }
    // Read, change and replace under the lock that every writer of the file
    // takes.
    SettingsLock lock(ProfileFilePath(file), true);
    if (!lock.held()) {
        errno = lock.error();
        return false;
    }
    IniFile ini;
    bool exists = LoadIni(file, ini);
    if (!exists && errno != ENOENT) return false;
    size_t header = ini.FindSection(section);

    if (!key) {
        if (header == IniFile::npos) return true;
        // Every section of that name goes, with its lines.
        while (header != IniFile::npos) {
            ini.lines.erase(ini.lines.begin() + static_cast<long>(header),
                            ini.lines.begin() + static_cast<long>(ini.SectionEnd(header)));
            header = ini.FindSection(section);
        }
        return Save(file, ini);
    }
    if (!text) {
        size_t at = header == IniFile::npos ? IniFile::npos : ini.FindKey(header, key);
        if (at == IniFile::npos) return true;
        ini.lines.erase(ini.lines.begin() + static_cast<long>(at));
        return Save(file, ini);
    }

    std::string_view value = text;
    value = value.substr(0, value.find_first_of("\r\n"));
    std::string keyName(Trim(key));
    if (header == IniFile::npos) {
        if (!ini.lines.empty()) {
            ini.endsWithBreak = true;
            if (!Trim(ini.lines.back().text).empty()) ini.lines.push_back(Classify(""));
        }
        ini.lines.push_back(Classify("[" + std::string(section) + "]"));
        ini.lines.push_back(Classify(keyName + "=" + std::string(value)));
        ini.endsWithBreak = true;
        return Save(file, ini);
    }
    size_t at = ini.FindKey(header, key);
    if (at != IniFile::npos) {
        Line& l = ini.lines[at];
        if (l.hasValue && l.value == value && Trim(l.text.substr(l.text.find('=') + 1)) == value)
            return true; // unchanged: the file is not touched
        l = Classify(l.name + "=" + std::string(value));
        return Save(file, ini);
    }
    // After the section's last line that is not blank.
    size_t end = ini.SectionEnd(header);
    size_t insert = end;
    while (insert > header + 1 && Trim(ini.lines[insert - 1].text).empty()) --insert;
    if (insert == ini.lines.size()) ini.endsWithBreak = true;
    ini.lines.insert(ini.lines.begin() + static_cast<long>(insert),
                     Classify(keyName + "=" + std::string(value)));
    return Save(file, ini);
}

unsigned GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                          unsigned size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "win.ini");
}

} // namespace plat
