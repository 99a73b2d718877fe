#pragma once
// Accelerator tables: keys that stand for commands. A table comes from a
// module's RT_ACCELERATOR resource (entries of four 16-bit words: flags, key,
// command, padding; the last entry has bit 0x80 in its flags) or is made from
// entries. TranslateAccelerator turns a key message that a table holds into
// WM_COMMAND (command, 1 in the high word; lParam 0) to a window.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/ui/window.h"

namespace plat {

struct HACCEL__;
using HACCEL = HACCEL__*;

inline constexpr unsigned RT_ACCELERATOR = 9;
// Entry flags: a virtual key (else a character code), and the keys held down.
enum : uint8_t { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

struct ACCEL {
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
};

// The resource bytes of a table.
std::vector<uint8_t> BuildAcceleratorTemplate(std::span<const ACCEL> entries);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// Null when the module has no such table or it is malformed.
HACCEL LoadAccelerators(HINSTANCE module, ResId id);
bool DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries; with a null buffer, the number of entries.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// A virtual-key entry matches WM_KEYDOWN or WM_SYSKEYDOWN of its key with
// exactly its Shift, Ctrl and Alt held; a character entry matches WM_CHAR or
// WM_SYSCHAR of its character with Alt as its flags say. 1 when a command was
// sent, else 0.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

} // namespace plat
