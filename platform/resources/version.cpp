/*
 * Turns a module's binary version resource into a block the caller can keep, and answers path
 * queries on it. The size and copy calls both build the block with MakeBlock, so the size reported
 * is the size the copy needs. MakeBlock walks the node tree and appends the 8-bit texts, tagging
 * them with the offset of their node; VerQueryValue walks the same tree by key and uses that
 * offset to find the text again. Both lean on ParseNode for bounds and for the place where
 * children start.
 */
#include "platform/resources/version.h"

#include "platform/resources/codepage.h"
#include "platform/resources/resources.h"
#include "platform/resources/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace plat {

namespace {

// Layout of the handed-out block: the 4-byte size of the binary part, the
// 4-byte count of text copies, the binary version block, then for each text
// value: the 4-byte offset of its node in the binary part, the 8-bit text and
// its terminator.
constexpr size_t kHeader = 8;

// Built byte by byte, so p need not be aligned: entries after the first text copy start wherever
// the last terminator ended.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Positions are offsets from the start of the binary part, and end is one past the node with its
// children.
struct Node {
    size_t start = 0, end = 0;
    std::u16string key;
    uint16_t valueLength = 0, type = 0;
    size_t value = 0, children = 0;
};

size_t Align4(size_t v) { return (v + 3) & ~size_t(3); }

// Parses the node at `at` of the binary block; false when it does not fit.
bool ParseNode(std::span<const uint8_t> data, size_t at, Node& node) {
    if (at + 6 > data.size()) return false;
    uint16_t length = ReadLe16(&data[at]);
    // The length covers the node with its children. Below 6 it would not even hold the three
    // header words, and a length of 0 would keep a sibling walk on the same spot for ever.
    if (length < 6 || at + length > data.size()) return false;
    node.start = at;
    node.end = at + length;
    node.valueLength = ReadLe16(&data[at + 2]);
    node.type = ReadLe16(&data[at + 4]);
    node.key.clear();
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end) return false;
        char16_t c = char16_t(ReadLe16(&data[p]));
        if (!c) break;
        node.key.push_back(c);
    }
    node.value = Align4(p + 2);
    // Texts (type 1) count their value in UTF-16 units, other values in bytes: "1.0" with its
    // terminator has valueLength 4 and takes 8 bytes.
    size_t valueBytes = node.type == 1 ? size_t(node.valueLength) * 2 : node.valueLength;
    // A last value may end without padding. With value and node both ending at 50, rounding up
    // gives 52; the clamp brings it back to 50, so child loops see no children.
    node.children = std::min(Align4(node.value + valueBytes), node.end);
    return node.value + valueBytes <= node.end;
}

bool SameKey(const std::u16string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = char16_t(static_cast<unsigned char>(b[i]));
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::span<const uint8_t> VersionResourceOf(const char* fileName, uint32_t* error) {
    uint32_t code = 0;
    std::span<const uint8_t> data;
    HINSTANCE module = fileName ? ModuleFromFileName(fileName, RT_VERSION) : nullptr;
    if (module) data = LoadResourceData(module, RT_VERSION, 1u);
    if (data.empty()) {
        std::error_code ec;
        code = (fileName && std::filesystem::exists(fileName, ec)) ? kErrorResourceTypeNotFound
                                                                   : kErrorFileNotFound;
    }
    if (error) *error = code;
    return data;
}

// The handed-out form: the binary block and the 8-bit copies of its texts.
std::vector<uint8_t> MakeBlock(std::span<const uint8_t> binary) {
    std::vector<uint8_t> out(kHeader + binary.size());
    uint32_t n = uint32_t(binary.size());
    std::memcpy(out.data(), &n, 4);
    uint32_t copies = 0;
    if (!binary.empty()) std::memcpy(out.data() + kHeader, binary.data(), binary.size());
    // Walk every node; texts (type 1 with a value) get an 8-bit copy.
    std::vector<size_t> stack{0};
    // Children are pushed in order and popped last first, so the copies do not follow the order of
    // the nodes. Lookup goes by offset, so this order does not matter.
    while (!stack.empty()) {
        size_t at = stack.back();
        stack.pop_back();
        Node node;
        if (!ParseNode(binary, at, node)) continue;
        if (node.type == 1 && node.valueLength > 0) {
            std::u16string text;
            // The last counted unit is the terminator and is left out: with valueLength 4, i runs
            // from 0 to 2.
            for (size_t i = 0; i + 1 < node.valueLength; ++i) {
                char16_t c = char16_t(ReadLe16(&binary[node.value + 2 * i]));
                if (!c) break;
                text.push_back(c);
            }
            std::string ansi = Utf16ToCodePage(text, AnsiCodePage());
            uint32_t offset = uint32_t(at);
            const uint8_t* o = reinterpret_cast<const uint8_t*>(&offset);
            out.insert(out.end(), o, o + 4);
            out.insert(out.end(), ansi.begin(), ansi.end());
            out.push_back(0);
            ++copies;
        }
        for (size_t child = node.children; child < node.end;) {
            Node c;
            if (!ParseNode(binary, child, c)) break;
            stack.push_back(child);
            // Padding between siblings is not part of a node's length: a node ending at 50 is
            // followed by one at 52.
            child = Align4(c.end);
        }
    }
    std::memcpy(out.data() + 4, &copies, 4);
    return out;
}

} // namespace

namespace {
bool CopyBlock(std::span<const uint8_t> binary, uint32_t size, void* data) {
    if (binary.empty() || !data) return false;
    std::vector<uint8_t> block = MakeBlock(binary);
    if (block.size() > size) return false;
    std::memcpy(data, block.data(), block.size());
    return true;
}
} // namespace

uint32_t GetModuleVersionInfoSize(HINSTANCE module) {
    auto data = LoadResourceData(module, RT_VERSION, 1u);
    return data.empty() ? 0 : uint32_t(MakeBlock(data).size());
}

bool GetModuleVersionInfo(HINSTANCE module, uint32_t size, void* data) {
    return CopyBlock(LoadResourceData(module, RT_VERSION, 1u), size, data);
}

uint32_t GetFileVersionInfoSize(const char* fileName, uint32_t* error) {
    auto data = VersionResourceOf(fileName, error);
    return data.empty() ? 0 : uint32_t(MakeBlock(data).size());
}

bool GetFileVersionInfo(const char* fileName, uint32_t size, void* data) {
    return CopyBlock(VersionResourceOf(fileName, nullptr), size, data);
}

// The block carries no outer size, so it must be one that the copy calls filled: the binary size
// and the number of copies come from its header.
bool VerQueryValue(const void* blockPtr, const char* subBlock, const void** value, unsigned* length) {
    if (!blockPtr || !subBlock) return false;
    const uint8_t* base = static_cast<const uint8_t*>(blockPtr);
    uint32_t binarySize = Read32(base);
    std::span<const uint8_t> binary(base + kHeader, binarySize);
    Node node;
    if (!ParseNode(binary, 0, node)) return false;
    std::string_view path(subBlock);
    while (!path.empty()) {
        while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
        if (path.empty()) break;
        size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        // The rest keeps its leading backslash, which the next round strips:
        // "\VarFileInfo\Translation" gives "VarFileInfo", then "Translation". A lone "\" leaves
        // the root selected.
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut);
        bool found = false;
        for (size_t child = node.children; child < node.end && !found;) {
            Node c;
            if (!ParseNode(binary, child, c)) break;
            if (SameKey(c.key, part)) {
                node = c;
                found = true;
            }
            child = Align4(c.end);
        }
        if (!found) return false;
    }
    // Offset 0 is the root, which is answered from the binary part whatever its type says.
    if (node.type == 1 && node.start != 0) {
        // A text: its 8-bit copy follows the binary part.
        uint32_t copies = Read32(base + 4);
        const uint8_t* p = base + kHeader + binarySize;
        for (uint32_t i = 0; i < copies; ++i) {
            uint32_t offset = Read32(p);
            const char* text = reinterpret_cast<const char*>(p + 4);
            size_t len = std::strlen(text);
            if (offset == node.start) {
                if (value) *value = text;
                if (length) *length = unsigned(len + 1);
                return true;
            }
            p += 4 + len + 1;
        }
        // Text nodes without a value got no copy in MakeBlock, so a query for them ends here.
        return false;
    }
    if (value) *value = binary.data() + node.value;
    if (length) *length = node.valueLength;
    return true;
}

unsigned VerLanguageName(uint32_t language, char* buffer, unsigned size) {
    static const std::pair<uint32_t, const char*> kNames[] = {
        {0x0409, "English (United States)"}, {0x0809, "English (United Kingdom)"}, {0x0419, "Russian"},
        {0x0407, "German (Germany)"},        {0x040C, "French (France)"},          {0x0422, "Ukrainian"},
        {0x0000, "Language Neutral"},
    };
    const char* name = "Language Neutral";
    // Only the low 16 bits count, so 0x10419 is still "Russian".
    for (auto& [id, text] : kNames)
        if (id == (language & 0xFFFF)) name = text;
    return unsigned(CopyToBuffer(name, buffer, size));
}

} // namespace plat
