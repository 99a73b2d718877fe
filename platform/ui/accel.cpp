/*
 * Builds, loads and matches accelerator tables. A set of live handles guards the calls that take a
 * table, so a null or destroyed one is refused before it is read. Both ways of making a table end
 * in CreateAcceleratorTable, which enters it in that set.
 */
#include "platform/ui/accel.h"

#include <memory>
#include <set>

namespace plat {

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

std::set<HACCEL>& Tables() {
    static std::set<HACCEL> tables;
    return tables;
}

HACCEL LiveTable(HACCEL table) { return Tables().count(table) ? table : nullptr; }

bool Down(int key) { return GetKeyState(key) & 0x8000; }

bool KeyMatches(const ACCEL& a, const MSG& msg) {
    // The keys held when the key came, else as they are now.
    bool shift = Down(VK_SHIFT), control = Down(VK_CONTROL), alt = Down(VK_MENU);
    // Receives the current key states as starting values and may replace them with those carried
    // by the message.
    KeyMessageModifiers(msg.lParam, shift, control, alt);
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        return msg.wParam == a.key && bool(a.fVirt & FSHIFT) == shift && bool(a.fVirt & FCONTROL) == control &&
               bool(a.fVirt & FALT) == alt;
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
    // Shift and Ctrl are ignored here because the character already reflects them. WM_SYSCHAR
    // counts as Alt held.
    return (msg.wParam & 0xFF) == a.key && bool(a.fVirt & FALT) == (alt || msg.message == WM_SYSCHAR);
}

} // namespace

std::vector<uint8_t> BuildAcceleratorTemplate(std::span<const ACCEL> entries) {
    std::vector<uint8_t> out;
    auto word = [&out](unsigned v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        // The end mark goes by position. No entries give no bytes, which LoadAccelerators turns
        // into null.
        word(entries[i].fVirt | (i + 1 == entries.size() ? 0x80 : 0));
        word(entries[i].key);
        word(entries[i].cmd);
        word(0);
    }
    return out;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto table = std::make_unique<HACCEL__>();
    table->entries.assign(entries, entries + count);
    HACCEL h = table.release();
    Tables().insert(h);
    return h;
}

HACCEL LoadAccelerators(HINSTANCE module, ResId id) {
    std::span<const uint8_t> data = LoadResourceData(module, RT_ACCELERATOR, id);
    std::vector<ACCEL> entries;
    auto word = [&data](size_t at) { return unsigned(data[at] | data[at + 1] << 8); };
    bool last = false;
    // Reads whole 8-byte entries up to the marked one and ignores bytes after it. With 16 bytes
    // and no mark in either entry, the loop ends with last still false and the table is refused.
    for (size_t at = 0; !last && at + 8 <= data.size(); at += 8) {
        unsigned flags = word(at);
        last = flags & 0x80;
        // Masking with 0x7F drops the end mark, so stored flags hold only the key conditions.
        entries.push_back(ACCEL{uint8_t(flags & 0x7F), uint16_t(word(at + 2)), uint16_t(word(at + 4))});
    }
    if (!last) return nullptr; // empty or cut short
    return CreateAcceleratorTable(entries.data(), int(entries.size()));
}

bool DestroyAcceleratorTable(HACCEL table) {
    if (!LiveTable(table)) return false;
    Tables().erase(table);
    delete table;
    return true;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    if (!LiveTable(table)) return 0;
    int n = int(table->entries.size());
    if (!entries) return n;
    int copied = std::min(n, std::max(count, 0));
    for (int i = 0; i < copied; ++i) entries[i] = table->entries[size_t(i)];
    return copied;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!msg || !LiveTable(table) || !IsWindow(hwnd)) return 0;
    for (const ACCEL& a : table->entries) {
        if (!KeyMatches(a, *msg)) continue;
        // The handler may destroy this table, so the loop must not touch it after sending.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

} // namespace plat
