#include "platform/resources/codepage.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

#include <algorithm>
#include <vector>

namespace plat {

namespace {

std::atomic<unsigned> g_ansi{kCodePageCyrillic};

const char* IconvName(unsigned codePage) { return codePage == kCodePageWestern ? "CP1252" : "CP1251"; }

// One iconv conversion. On a sequence that the target cannot take, `bad` is
// written to the output and the input moves on by one unit of `step` bytes
// (for UTF-8, past the whole sequence).
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    template <class SkipFn>
    std::string Run(const char* in, size_t inLeft, std::string_view bad, SkipFn skip) {
        std::string out;
        if (cd_ == iconv_t(-1)) return out;
        char buffer[16384]; // a long text takes few calls
        while (inLeft > 0) {
            char* inPtr = const_cast<char*>(in);
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, size_t(outPtr - buffer));
            in = inPtr;
            if (rc != size_t(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence): replace and skip.
            out.append(bad);
            size_t n = skip(in, inLeft);
            in += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at p (1 for a stray byte).
size_t Utf8Skip(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(p[0]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n > left) n = left;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return i;
    return n;
}

size_t Utf16Skip(const char* p, size_t left) {
    if (left < 2) return left;
    unsigned unit = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8;
    return (unit >= 0xD800 && unit < 0xDC00 && left >= 4) ? 4 : 2;
}

size_t ByteSkip(const char*, size_t) { return 1; }

} // namespace

unsigned AnsiCodePage() { return g_ansi.load(std::memory_order_relaxed); }

void SetAnsiCodePage(unsigned codePage) {
    g_ansi.store(codePage == kCodePageWestern ? kCodePageWestern : kCodePageCyrillic,
                 std::memory_order_relaxed);
}

std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
    // Both code pages hold ASCII as it is: only the runs of other bytes go
    // through the converter (a long text is mostly ASCII).
    Converter c(IconvName(codePage), "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    auto ascii = [](char b) { return static_cast<unsigned char>(b) < 0x80; };
    for (size_t at = 0; at < utf8.size();) {
        size_t end = at;
        while (end < utf8.size() && ascii(utf8[end])) ++end;
        out.append(utf8, at, end - at);
        at = end;
        while (end < utf8.size() && !ascii(utf8[end])) ++end;
        if (end > at) out += c.Run(utf8.data() + at, end - at, "?", Utf8Skip);
        at = end;
    }
    return out;
}

std::string CodePageToUtf8(std::string_view text, unsigned codePage) {
    Converter c("UTF-8", IconvName(codePage));
    return c.Run(text.data(), text.size(), "\xEF\xBF\xBD", ByteSkip);
}

bool Utf8FitsCodePage(std::string_view utf8, unsigned codePage) {
    return CodePageToUtf8(Utf8ToCodePage(utf8, codePage), codePage) == utf8;
}

std::string DisplayName(std::string_view name) { return Utf8ToCodePage(name, AnsiCodePage()); }

std::string TerminalText(std::string_view text) {
    static constexpr char kLetters[] = "abtnvfr"; // the escapes of 7 (bell) to 13 (carriage return)
    std::string out;
    auto escape = [&out](unsigned char c) {
        out += '\\';
        if (c >= 7 && c <= 13) {
            out += kLetters[c - 7];
            return;
        }
        out += char('0' + (c >> 6));
        out += char('0' + ((c >> 3) & 7));
        out += char('0' + (c & 7));
    };
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0u;
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080 to U+009F
            escape(c);
            escape(static_cast<unsigned char>(next));
            ++at;
        } else {
            if (c == '\\') out += '\\';
            out += char(c);
        }
    }
    return out;
}

namespace {

// The characters (or stray bytes) of a name, each one byte of its display:
// the page's character or '?'.
void NameUnits(std::string_view name, std::vector<std::string_view>& units, std::string& shown) {
    Converter c(IconvName(AnsiCodePage()), "UTF-8");
    for (size_t at = 0; at < name.size();) {
        const size_t n = std::max<size_t>(1, Utf8Skip(name.data() + at, name.size() - at));
        units.push_back(name.substr(at, n));
        const std::string byte = c.Run(name.data() + at, n, "?", Utf8Skip);
        shown += byte.size() == 1 ? byte : std::string("?");
        at += n;
    }
}

// The replacement that makes text of shown.text: what the two share at
// their start and end stays, the rest is typed.
void Resync(ShownName& shown, std::string_view text) {
    const std::string& was = shown.text;
    size_t prefix = 0;
    while (prefix < was.size() && prefix < text.size() && was[prefix] == text[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < was.size() - prefix && suffix < text.size() - prefix &&
           was[was.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    EditShownName(shown, prefix, was.size() - prefix - suffix, text.substr(prefix, text.size() - prefix - suffix));
}

} // namespace

ShownName ShowName(std::string_view name) {
    ShownName shown;
    shown.name = name;
    std::vector<std::string_view> units;
    NameUnits(name, units, shown.text);
    shown.origin.resize(units.size());
    for (size_t i = 0; i < units.size(); ++i) shown.origin[i] = int(i);
    return shown;
}

void EditShownName(ShownName& shown, size_t first, size_t removed, std::string_view added) {
    first = std::min(first, shown.text.size());
    removed = std::min(removed, shown.text.size() - first);
    shown.text.replace(first, removed, added);
    shown.origin.erase(shown.origin.begin() + long(first), shown.origin.begin() + long(first + removed));
    shown.origin.insert(shown.origin.begin() + long(first), added.size(), -1);
}

std::string ShownNameFile(const ShownName& given, std::string_view text) {
    ShownName shown = given;
    if (shown.text != text) Resync(shown, text);
    std::vector<std::string_view> units;
    std::string display;
    NameUnits(shown.name, units, display);
    // Where each character of the name is shown now (-1: nowhere).
    std::vector<long> at(units.size(), -1);
    for (size_t i = 0; i < shown.origin.size(); ++i) {
        const int k = shown.origin[i];
        if (k >= 0 && size_t(k) < units.size() && text[i] == display[size_t(k)]) at[size_t(k)] = long(i);
    }
    // A run of letters the page lacks (each shown as '?') stands for them
    // only while all of it is shown, in order, where it was.
    std::vector<bool> hidden(units.size()), whole(units.size(), true);
    for (size_t k = 0; k < units.size(); ++k) hidden[k] = display[k] == '?' && units[k] != "?";
    for (size_t a = 0; a < units.size();) {
        if (!hidden[a]) {
            ++a;
            continue;
        }
        size_t b = a;
        while (b + 1 < units.size() && hidden[b + 1]) ++b;
        bool intact = at[a] >= 0;
        for (size_t k = a + 1; intact && k <= b; ++k) intact = at[k] == at[a] + long(k - a);
        for (size_t k = a; k <= b; ++k) whole[k] = intact;
        a = b + 1;
    }
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const int k = shown.origin[i];
        if (k >= 0 && at[size_t(k)] == long(i) && whole[size_t(k)]) {
            out += units[size_t(k)];
            ++i;
            continue;
        }
        // Typed (or a shown '?' whose letters are no longer where they were):
        // read from the page, as far as the next character of the name.
        size_t end = i + 1;
        while (end < text.size() && !(shown.origin[end] >= 0 && at[size_t(shown.origin[end])] == long(end) &&
                                      whole[size_t(shown.origin[end])]))
            ++end;
        out += CodePageToUtf8(text.substr(i, end - i), AnsiCodePage());
        i = end;
    }
    return out;
}

std::string EditedDisplayName(std::string_view name, std::string_view text) {
    return ShownNameFile(ShowName(name), text);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    Converter c("UTF-16LE", "UTF-8");
    std::string bytes = c.Run(utf8.data(), utf8.size(), std::string_view("\xFD\xFF", 2), Utf8Skip);
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char16_t(static_cast<unsigned char>(bytes[2 * i]) |
                          static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return out;
}

namespace {
std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i] & 0xFF);
        bytes[2 * i + 1] = char(text[i] >> 8);
    }
    return bytes;
}
} // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string bytes = Utf16Bytes(text);
    Converter c("UTF-8", "UTF-16LE");
    return c.Run(bytes.data(), bytes.size(), "\xEF\xBF\xBD", Utf16Skip);
}

std::string Utf16ToCodePage(std::u16string_view text, unsigned codePage) {
    std::string bytes = Utf16Bytes(text);
    Converter c(IconvName(codePage), "UTF-16LE");
    return c.Run(bytes.data(), bytes.size(), "?", Utf16Skip);
}

} // namespace plat
