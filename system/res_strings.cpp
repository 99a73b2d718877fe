/*
 * Loads strings, menus and dialog texts of modules as 8-bit text and translates texts through a
 * dictionary file. A numeric string id runs from ItResId through a ring of cached texts to
 * ZGLoadString and then ConvertLangStr, so the ring holds translated text. ResourceLoader decides
 * whether the platform's own loading is used or the UTF-16 resources are decoded here to
 * Windows-1251. Ring, loader and dictionary are process-wide and made on first use. The dictionary
 * builds its index during lookups, not when it opens.
 */
#include "system/res_strings.h"

#include "platform/resources/codepage.h"
#include "platform/resources/text_buffer.h"
#include "storage/ios.h"
#include "storage/xfile.h"
#include "system/module01.h"
#include "system/sys_helpers.h"

#include <algorithm>
#include <cstring>
#include <span>

// ---- Module hash and the ring ------------------------------------------------------

namespace {
// Shifts the hash left by one bit and mixes in the next character, sign-extended: "ab" gives 0x61,
// then 0xC2 xor 0x62 = 0xA0. A character is shifted out after 32 more, so long names are told
// apart by their last 32 characters (of the first 260).
int32_t ComputeModuleNameHash(plat::HINSTANCE instance) {
    std::string name = plat::ModuleFileName(instance);
    if (name.size() > 260) name.resize(260);
    uint32_t hash = 0;
    for (char c : name) hash = (hash << 1) ^ uint32_t(int32_t(static_cast<signed char>(c)));
    return int32_t(hash);
}
} // namespace

int32_t ModuleNameHash(plat::HINSTANCE instance) {
    // A module's file name never changes: the hashes of the last few modules
    // are kept, so that converting an id allocates nothing once its module
    // was seen.
    struct Entry {
        plat::HINSTANCE instance;
        int32_t hash;
    };
    static Entry cache[16] = {};
    static unsigned next = 0;
    if (!instance) return 0;
    for (const Entry& e : cache)
        if (e.instance == instance) return e.hash;
    // Slots are reused in turn, so a seventeenth module replaces the first, whose hash is then
    // computed again when needed. The counter may wrap, because 2^32 is a multiple of 16.
    Entry& slot = cache[next++ % 16];
    slot = {instance, ComputeModuleNameHash(instance)};
    return slot.hash;
}

namespace {

struct Ring {
    ItMessBuff slots[kMessBuffCount] = {};
    int position = 0;
};

// A function-local static, so that static initialisers of other source files can already convert
// ids.
Ring& TheRing() {
    static Ring ring;
    return ring;
}

} // namespace

// The returned pointer lies in a ring slot and holds its text until the write position comes round
// to that slot. Finding a text again does not renew it, except when its slot is the next to be
// overwritten. A named id returns its own text, untranslated.
ItResId::operator const char*() const {
    if (!id.IsNumber()) return id.Name();
    unsigned number = id.Number();
    if (number == 0) return "";
    plat::HINSTANCE inst = module ? module : instance;
    // With neither a module nor a fallback instance the result is null, whereas id 0 above gives
    // an empty text.
    if (!inst) return nullptr;
    Ring& ring = TheRing();
    int32_t hash = ModuleNameHash(inst);
    for (int i = 0; i < kMessBuffCount; ++i) {
        ItMessBuff& slot = ring.slots[i];
        if (slot.id == number && slot.instance == inst && slot.moduleHash == hash) {
            // The slot about to be overwritten was just used: move past it.
            if (i == ring.position) ring.position = (ring.position + 1) % kMessBuffCount;
            return slot.text;
        }
    }
    ItMessBuff& slot = ring.slots[ring.position];
    ZGLoadString(inst, number, slot.text, sizeof slot.text);
    // Translation in place works because ConvertStr builds its whole result aside before writing,
    // and leaves the buffer alone when it finds nothing; the loaded text then stays.
    ConvertLangStr(slot.text, slot.text, sizeof slot.text);
    slot.instance = inst;
    slot.moduleHash = hash;
    slot.id = number;
    ring.position = (ring.position + 1) % kMessBuffCount;
    return slot.text;
}

// ---- Resource loader ----------------------------------------------------------

namespace {
std::unique_ptr<ResourceLoader>& LoaderSlot() {
    static std::unique_ptr<ResourceLoader> loader;
    return loader;
}
} // namespace

// Probes the platform: when its 8-bit loading of the language name gives exactly the code page
// bytes expected, native_ is set and the ZG functions hand their work to the platform. Otherwise
// they decode the resources themselves.
ResourceLoader::ResourceLoader() {
    char buffer[256];
    plat::LoadString(Z5View01Instance(), IDS_LANGUAGE_NAME, buffer, sizeof buffer);
    native_ = std::strcmp(buffer, plat::Utf8ToCodePage("Русский").c_str()) == 0;
}

ResourceLoader& ResourceLoader::Get() {
    auto& slot = LoaderSlot();
    if (!slot) slot.reset(new ResourceLoader);
    return *slot;
}

// The next Get probes again. References obtained from Get earlier are dangling after this.
void ResourceLoader::Reset() { LoaderSlot().reset(); }

// ---- Conversion of UTF-16 to Windows-1251 ------------------------------------------

int ZG_WCtoMB(const char16_t* text, int count, char* buffer, int size) {
    // The upper half 0x80-0xBF of Windows-1251; 0x88 and 0x98 hold nothing.
    static const char16_t kUpper[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    };
    if (!buffer || size <= 0) return 0;
    // Zeroing the buffer and stopping at size - 1 keeps the result terminated, also for a null
    // text. Each UTF-16 unit gives one byte, so a surrogate pair becomes two spaces.
    std::memset(buffer, 0, size_t(size));
    int n = 0;
    for (int i = 0; text && i < count && n < size - 1; ++i) {
        char16_t c = text[i];
        unsigned char out = ' ';
        if (c < 0x80) {
            out = static_cast<unsigned char>(c);
        } else if (c >= 0x0410 && c <= 0x044F) {
            // The Cyrillic block maps by a constant distance: 0x0410 - 0x350 = 0xC0 and 0x044F -
            // 0x350 = 0xFF.
            out = static_cast<unsigned char>(c - 0x350);
        } else {
            // The position in the table gives the byte, so 0x0402 at k = 0 becomes 0x80. A
            // character not found keeps the space set above.
            for (int k = 0; k < 64; ++k)
                if (kUpper[k] && kUpper[k] == c) {
                    out = static_cast<unsigned char>(0x80 + k);
                    break;
                }
        }
        buffer[n++] = char(out);
    }
    return n;
}

namespace {

// A cursor over a resource's bytes that never reads past its end.
struct Cursor {
    std::span<const uint8_t> data;
    size_t at = 0;

    // The position may lie beyond the end after a skip or an alignment; this test then fails, and
    // U16 pulls the position back to the end. Loops guarded by it therefore stop on truncated
    // data.
    bool Has(size_t n) const { return at + n <= data.size(); }
    uint16_t U16() {
        if (!Has(2)) {
            at = data.size();
            return 0;
        }
        uint16_t v = uint16_t(data[at] | data[at + 1] << 8);
        at += 2;
        return v;
    }
    std::u16string Text() {
        std::u16string s;
        while (Has(2)) {
            char16_t c = char16_t(U16());
            if (!c) break;
            s.push_back(c);
        }
        return s;
    }
    // A field that is 0xFFFF and an ordinal, or a text.
    std::u16string Field() {
        // The four bytes are the marker and its ordinal, which yields an empty text. An absent
        // field, a single zero word, also reads as empty through Text and takes two bytes.
        if (Has(2) && data[at] == 0xFF && data[at + 1] == 0xFF) {
            at += 4;
            return {};
        }
        return Text();
    }
    // Rounds up to a multiple of four counted from the start of the resource: 18 becomes 20, 20
    // stays.
    void Align4() { at = (at + 3) & ~size_t(3); }
};

std::string ToCp1251(const std::u16string& s) {
    // The extra byte is room for the terminator that ZG_WCtoMB reserves; without it the last
    // character would be lost. The resize then cuts the string to the converted length.
    std::string out(s.size() + 1, '\0');
    out.resize(size_t(ZG_WCtoMB(s.data(), int(s.size()), out.data(), int(out.size()))));
    return out;
}

// Reads one menu level. The cursor is shared with the recursion, so after a submenu it stands at
// the item that follows it. The depth limit bounds the recursion when the data is malformed.
void LoadMenuItems(plat::HMENU menu, Cursor& c, int depth) {
    while (c.Has(2) && depth < 16) {
        uint16_t option = c.U16();
        if (option & plat::MF_POPUP) {
            std::string text = ToCp1251(c.Text());
            plat::HMENU sub = plat::CreatePopupMenu();
            LoadMenuItems(sub, c, depth + 1);
            plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<uintptr_t>(sub), text.c_str());
        } else {
            uint16_t id = c.U16();
            std::string text = ToCp1251(c.Text());
            if (text.empty())
                plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, nullptr);
            else
                plat::AppendMenu(menu, plat::MF_STRING, id, text.c_str());
        }
        // The end flag sits on the last item of a level, so it is tested after that item was
        // added. For a popup it is the popup's own flag, not that of its children.
        if (option & plat::MF_END) return;
    }
}

// The fixed header of a dialog template: extended (26 bytes) or classic (18);
// reads style and item count and leaves the cursor after the header.
void DialogHeader(Cursor& c, uint32_t& style, uint16_t& count, bool& extended) {
    // The word 0xFFFF at offset 2 marks the extended form; in the classic form those bytes are the
    // upper half of the style. Fields outside the data read as 0, so a truncated header announces
    // no controls.
    extended = c.data.size() >= 4 && c.data[2] == 0xFF && c.data[3] == 0xFF;
    auto u32 = [&](size_t at) {
        return at + 4 <= c.data.size() ? uint32_t(c.data[at] | c.data[at + 1] << 8 | c.data[at + 2] << 16 |
                                                  uint32_t(c.data[at + 3]) << 24)
                                       : 0u;
    };
    auto u16 = [&](size_t at) {
        return at + 2 <= c.data.size() ? uint16_t(c.data[at] | c.data[at + 1] << 8) : uint16_t(0);
    };
    if (extended) {
        style = u32(12);
        count = u16(16);
        c.at = 26;
    } else {
        style = u32(0);
        count = u16(8);
        c.at = 18;
    }
    if (c.at > c.data.size()) c.at = c.data.size();
}

} // namespace

// The result is the length without the terminator, cut to size - 1. On the decoding path a missing
// string leaves an empty buffer and gives 0.
int ZGLoadString(plat::HINSTANCE instance, unsigned id, char* buffer, int size) {
    if (ResourceLoader::Get().Native()) return plat::LoadString(instance, id, buffer, size);
    if (buffer && size > 0) buffer[0] = 0;
    std::u16string text = plat::LoadStringUtf16(instance, id);
    if (text.empty() || !buffer || size <= 0) return 0;
    int n = ZG_WCtoMB(text.data(), int(text.size()), buffer, size);
    buffer[n] = 0;
    return n;
}

plat::HMENU ZGLoadMenu(plat::HINSTANCE instance, plat::ResId id) {
    if (ResourceLoader::Get().Native()) return plat::LoadMenu(instance, id);
    plat::HMENU menu = plat::CreateMenu();
    auto data = plat::LoadResourceData(instance, plat::RT_MENU, id);
    if (data.size() >= 4) {
        // Items start after the four-byte menu header. A missing or shorter resource leaves the
        // new menu empty.
        Cursor c{data, 4};
        LoadMenuItems(menu, c, 0);
    }
    return menu;
}

// Rewrites the caption and control texts of a dialog that already exists, reading them from its
// template. With byId controls are found by their id; otherwise the child windows are walked in
// step with the template, which requires both to have the same order.
void ZGReLoadDlg(plat::HWND dialog, plat::HINSTANCE instance, plat::ResId templateId, bool byId) {
    if (ResourceLoader::Get().Native()) return;
    auto data = plat::LoadResourceData(instance, plat::RT_DIALOG, templateId);
    if (data.empty()) return;
    Cursor c{data};
    uint32_t style = 0;
    uint16_t count = 0;
    bool extended = false;
    DialogHeader(c, style, count, extended);
    c.Field(); // menu
    c.Field(); // class
    std::string caption = ToCp1251(c.Field());
    if (!caption.empty()) plat::SetWindowText(dialog, caption.c_str());
    if (style & plat::DS_SETFONT) {
        // Before the face name stand the point size and, in the extended form, also weight, italic
        // and character set: 6 bytes against 2. Skipping them wrongly would misplace the controls
        // that follow.
        c.at += extended ? 6 : 2;
        c.Text();
    }
    plat::HWND child = byId ? nullptr : plat::GetWindow(dialog, plat::GW_CHILD);
    for (unsigned i = 0; i < count && c.Has(1); ++i) {
        c.Align4();
        // The fixed part of a control ends with its id: four bytes at offset 20 in the extended
        // form, two bytes at offset 16 in the classic one.
        size_t fixed = extended ? 24 : 18;
        if (!c.Has(fixed)) break;
        unsigned controlId = extended ? unsigned(c.data[c.at + 20] | c.data[c.at + 21] << 8 |
                                                 c.data[c.at + 22] << 16 | c.data[c.at + 23] << 24)
                                      : unsigned(c.data[c.at + 16] | c.data[c.at + 17] << 8);
        c.at += fixed;
        c.Field(); // class
        std::string title = ToCp1251(c.Field());
        // The creation data is skipped by its byte count, so that the cursor reaches the next
        // control.
        uint16_t extra = c.U16();
        c.at = std::min(c.at + extra, c.data.size());
        plat::HWND control = byId ? plat::GetDlgItem(dialog, int(controlId)) : child;
        if (!byId && !child) break;
        if (!title.empty() && control) plat::SetWindowText(control, title.c_str());
        // The step is taken even when the title was empty or an ordinal, since windows and
        // template entries would otherwise drift apart.
        if (!byId) child = plat::GetWindow(child, plat::GW_HWNDNEXT);
    }
}

// The native path returns the window's current text; the other reads the caption from the template
// and does not look at the window.
int ZGGetDlgTitle(plat::HWND dialog, plat::HINSTANCE instance, plat::ResId templateId, char* buffer,
                  int size) {
    if (ResourceLoader::Get().Native()) return plat::GetWindowText(dialog, buffer, size);
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    auto data = plat::LoadResourceData(instance, plat::RT_DIALOG, templateId);
    if (data.empty()) return 0;
    Cursor c{data};
    uint32_t style = 0;
    uint16_t count = 0;
    bool extended = false;
    DialogHeader(c, style, count, extended);
    c.Field();
    c.Field();
    return plat::CopyToBuffer(ToCp1251(c.Field()), buffer, size);
}

// ---- The dictionary -----------------------------------------------------------

namespace {

bool IsEscapable(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\\'; }

char EscapeLetter(char c) {
    switch (c) {
    case '\t': return 't';
    case '\n': return 'n';
    case '\r': return 'r';
    default: return c; // '"' and '\\' stand for themselves
    }
}

// Replaces the escapes \n \" \t \r \\ in one pass, so that an escaped
// backslash is never read as the start of another escape.
void Unescape(char* s) {
    // Works in place because the output never gets ahead of the input. An unknown escape keeps its
    // backslash, and so does a backslash at the end, where next is the terminator.
    char* out = s;
    for (const char* in = s; *in; ++in) {
        if (*in == '\\') {
            char next = in[1];
            char value = next == 'n'    ? '\n'
                         : next == 't'  ? '\t'
                         : next == 'r'  ? '\r'
                         : next == '"'  ? '"'
                         : next == '\\' ? '\\'
                                        : 0;
            if (value) {
                *out++ = value;
                ++in;
                continue;
            }
        }
        *out++ = *in;
    }
    *out = 0;
}

} // namespace

FsLangDictionary::FsLangDictionary(const char* fileName) : fileName_(fileName ? fileName : "") {
    char found[1024];
    // On failure file_ stays empty and the object remains usable, but translates nothing.
    if (fileName_.empty() || IOSFindFile(fileName_.c_str(), found, sizeof found, "21346") != 0) return;
    auto file = std::make_unique<XFile>(found, 0u);
    if (!file->IsOpen()) return;
    uint64_t size = file->Size();
    // Offsets in the index are 32-bit, so the length is capped to match.
    fileLength_ = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    file_ = std::move(file);
    index_.reserve(256);
}

FsLangDictionary::~FsLangDictionary() = default;

// Keeps the index sorted and stores one offset per byte pair, the first one met. Later lines with
// the same pair are reached by scanning on from there. The ordering has to match the one used by
// ConvertStr.
void FsLangDictionary::AddIndex(unsigned char first, unsigned char second, uint32_t offset) {
    auto less = [](const FistTwoLetter& a, const FistTwoLetter& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    FistTwoLetter rec{first, second, offset};
    auto it = std::lower_bound(index_.begin(), index_.end(), rec, less);
    if (it == index_.end() || it->first != first || it->second != second) index_.insert(it, rec);
}

// Reads the line at offset into line_ and returns its length in the file without the line feed, or
// -1 when it cannot be reached. The length includes a CR and whatever did not fit: "ab", CR, LF
// gives 3, so the next line starts at offset + 4.
long FsLangDictionary::ReadLine(uint32_t offset) {
    std::memset(line_, 0, sizeof line_);
    if (!file_ || offset >= fileLength_ || file_->XSeek(offset, IOS_SEEK_BEGIN) != 0) return -1;
    size_t have = 0;
    char* lf = nullptr;
    while (!lf && have < size_t(kLineSize)) {
        uint32_t want = uint32_t(std::min<size_t>(512, kLineSize - 1 - have));
        if (want == 0) break;
        uint32_t done = 0;
        if (file_->XRead(line_ + have, want, &done) != 0 || done == 0) break;
        lf = static_cast<char*>(std::memchr(line_ + have, '\n', done));
        have += done;
    }
    long stored;
    if (lf) {
        *lf = 0;
        stored = long(lf - line_);
    } else if (have < size_t(kLineSize) - 1) {
        stored = long(have); // the last line of the file, without a line feed
        line_[have] = 0;
    } else {
        // A line longer than the buffer: its first 4095 characters are the
        // line; the next one starts after its real line feed.
        line_[kLineSize - 1] = 0;
        // Counting goes on in blocks to the real line feed. For a line of 5000 characters: 4095,
        // plus 512 is 4607, plus 393 is 5000.
        stored = long(have);
        char block[512];
        for (;;) {
            uint32_t done = 0;
            if (file_->XRead(block, sizeof block, &done) != 0 || done == 0) break;
            if (const void* p = std::memchr(block, '\n', done)) {
                stored += long(static_cast<const char*>(p) - block);
                break;
            }
            stored += long(done);
        }
    }
    // A CR before the LF is tolerated.
    size_t len = std::strlen(line_);
    if (len > 0 && line_[len - 1] == '\r') line_[len - 1] = 0;
    return stored;
}

// Looks up a text without its outer spaces and writes the translation with those spaces put back.
// On false the result buffer is untouched.
bool FsLangDictionary::ConvertStr(const char* source, char* result, int size, bool cyrillicOnly) {
    if (!IsOpen() || !source || !result || size <= 0) return false;
    bool qualifies = false;
    // A text without a qualifying letter is rejected before the file is read. Bytes from 0xC0 are
    // the Cyrillic letters of Windows-1251; 0x41 to 0x7A covers the Latin ones.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p && !qualifies; ++p)
        qualifies = *p >= 0xC0 || (!cyrillicOnly && *p >= 0x41 && *p <= 0x7A);
    if (!qualifies) return false;

    size_t length = std::strlen(source);
    size_t leading = 0;
    while (leading < length && source[leading] == ' ') ++leading;
    size_t trailing = 0;
    while (trailing < length - leading && source[length - 1 - trailing] == ' ') ++trailing;
    std::string work(source + leading, length - leading - trailing);
    size_t caret = work.find('^');
    // The file is searched with '&' as the accelerator mark. The first '^' is exchanged here, and
    // the first '&' of the translation is turned back below.
    if (caret != std::string::npos) work[caret] = '&';

    // The key as the escaped file text begins.
    unsigned char k1, k2;
    char c1 = work.empty() ? 0 : work[0];
    char c2 = work.size() > 1 ? work[1] : 0;
    if (IsEscapable(c1)) {
        k1 = '\\';
        k2 = static_cast<unsigned char>(EscapeLetter(c1));
    } else {
        k1 = static_cast<unsigned char>(c1);
        k2 = (c1 == 0 || c2 == 0) ? 0 : IsEscapable(c2) ? '\\' : static_cast<unsigned char>(c2);
    }

    auto less = [](const FistTwoLetter& a, const FistTwoLetter& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    FistTwoLetter key{k1, k2, 0};
    // The index narrows the scan: from the pair's first known line, or that of its lower
    // neighbour, up to the next known pair. This relies on the file being sorted by the first two
    // escaped bytes as unsigned values.
    auto it = std::lower_bound(index_.begin(), index_.end(), key, less);
    size_t i = size_t(it - index_.begin());
    uint32_t begin, end;
    if (it != index_.end() && it->first == k1 && it->second == k2) {
        begin = it->offset;
        end = i + 1 < index_.size() ? index_[i + 1].offset : fileLength_;
    } else {
        begin = i == 0 ? 0 : index_[i - 1].offset;
        end = i < index_.size() ? index_[i].offset : fileLength_;
    }
    if (end < begin) end = fileLength_;

    std::string quoted = "\"" + work + "\"";
    for (uint32_t at = begin; at < end;) {
        long stored = ReadLine(at);
        if (stored < 0) break;
        // Index the line by the two bytes after its opening quote.
        if (line_[0]) {
            // The bytes must be taken before Unescape runs on the line, because the search key was
            // built in escaped form.
            unsigned char l1 = static_cast<unsigned char>(line_[1]);
            unsigned char l2 = l1 ? static_cast<unsigned char>(line_[2]) : 0;
            if (l2 == '"') l2 = 0;
            AddIndex(l1, l2, at);
        }
        // Computed in 64 bits so that an offset near the 32-bit limit ends the loop instead of
        // wrapping to the start.
        uint64_t next = uint64_t(at) + uint64_t(stored) + 1;
        Unescape(line_);
        // The closing quote is part of the comparison, so "Open" does not match a line for "Open
        // file".
        if (std::strncmp(line_, quoted.c_str(), quoted.size()) == 0) {
            char* p = line_ + quoted.size();
            char* open = std::strchr(p, '"');
            char* text = open ? open + 1 : p + std::strlen(p);
            // Cutting at the last quote of the line lets the translation itself contain quotes.
            if (char* close = std::strrchr(text, '"')) *close = 0;
            std::string out(source, leading);
            out += text;
            out.append(trailing, ' ');
            if (out.size() > size_t(size - 1)) out.resize(size_t(size - 1));
            if (caret != std::string::npos)
                if (size_t amp = out.find('&'); amp != std::string::npos) out[amp] = '^';
            std::memcpy(result, out.data(), out.size());
            result[out.size()] = 0;
            return true;
        }
        if (next > UINT32_MAX) break;
        at = uint32_t(next);
    }
    return false;
}

// Translates the window and, by recursion, its descendants. Latin texts count here too, unlike in
// menus and resource lists.
void FsLangDictionary::ConvertWindow(plat::HWND window) {
    if (!IsOpen() || !plat::IsWindow(window)) return;
    char text[1024];
    plat::GetWindowText(window, text, sizeof text);
    if (ConvertStr(text, text, sizeof text, false)) plat::SetWindowText(window, text);
    for (plat::HWND child = plat::GetWindow(window, plat::GW_CHILD); child;
         child = plat::GetWindow(child, plat::GW_HWNDNEXT))
        ConvertWindow(child);
}

plat::HMENU FsLangDictionary::ConvertMenu(plat::HMENU menu) {
    if (!IsOpen() || !menu) return menu;
    int count = plat::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        unsigned pos = unsigned(i);
        plat::UINT state = plat::GetMenuState(menu, pos, plat::MF_BYPOSITION);
        char text[1024];
        plat::GetMenuString(menu, pos, text, sizeof text, plat::MF_BYPOSITION);
        bool translated = ConvertStr(text, text, sizeof text, true);
        if (state != 0xFFFFFFFF && (state & plat::MF_POPUP)) {
            plat::HMENU sub = plat::GetSubMenu(menu, i);
            // The submenu is translated whether or not its own title was found.
            ConvertMenu(sub);
            if (translated)
                plat::ModifyMenu(menu, pos, plat::MF_BYPOSITION | plat::MF_POPUP,
                                 reinterpret_cast<uintptr_t>(sub), text);
        } else if (translated) {
            plat::ModifyMenu(menu, pos, plat::MF_BYPOSITION | plat::MF_STRING, plat::GetMenuItemID(menu, i),
                             text);
        }
    }
    return menu;
}

// Takes strings laid end to end and closed by an empty one. The translated copy lives in rcData_
// until the next call, which clears it first, so a returned list must not be passed in again.
// Entries are cut to 1023 characters.
const char* FsLangDictionary::ConvertRCData(const char* list) {
    if (!IsOpen() || !list || !*list) return list;
    rcData_.clear();
    for (const char* s = list; *s; s += std::strlen(s) + 1) {
        char text[1024];
        size_t n = std::min<size_t>(std::strlen(s), sizeof text - 1);
        std::memcpy(text, s, n);
        text[n] = 0;
        ConvertStr(text, text, sizeof text, true);
        rcData_.insert(rcData_.end(), text, text + std::strlen(text) + 1);
    }
    rcData_.push_back(0);
    return rcData_.data();
}

FsDictionary* CreateDictionary(const char* fileName) { return new FsLangDictionary(fileName); }

namespace {

struct ProcessDictionary {
    // Kept apart from the pointer because a null dictionary is a valid choice: it switches
    // translation off without the default file being opened.
    bool made = false;
    std::unique_ptr<FsDictionary> dictionary;
};

ProcessDictionary& Dict() {
    static ProcessDictionary d;
    return d;
}

FsDictionary* TheDictionary() {
    ProcessDictionary& d = Dict();
    if (!d.made) {
        // Set before the dictionary is built, so a text requested during that work gets null and
        // stays untranslated instead of starting the creation again.
        d.made = true;
        char folder[1024];
        GetExePath(folder, sizeof folder - 16);
        std::string name = folder;
        if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '/';
        name += "z5view.dic";
        d.dictionary.reset(CreateDictionary(name.c_str()));
    }
    return d.dictionary.get();
}

} // namespace

// Replaces and destroys the previous dictionary, and with it lists returned by its ConvertRCData.
// Texts already in the ring keep their earlier translation.
void SetLangDictionary(std::unique_ptr<FsDictionary> dictionary) {
    Dict().made = true;
    Dict().dictionary = std::move(dictionary);
}

// Returns 1 when a translation was written. On 0 the built-in dictionary has written nothing, so
// callers pass one buffer as both source and result, or copy the source themselves.
int ConvertLangStr(const char* source, char* result, int size) {
    FsDictionary* d = TheDictionary();
    return d && d->ConvertStr(source, result, size, true) ? 1 : 0;
}

void ConvertLangWindow(plat::HWND window) {
    if (FsDictionary* d = TheDictionary()) d->ConvertWindow(window);
}

plat::HMENU ConvertLangMenu(plat::HMENU menu) {
    FsDictionary* d = TheDictionary();
    return d ? d->ConvertMenu(menu) : menu;
}

const char* ConvertLangRCData(const char* list) {
    FsDictionary* d = TheDictionary();
    return d ? d->ConvertRCData(list) : list;
}
