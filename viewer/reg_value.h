#pragma once
// The window settings of the user: the frame's place, the tool bar's docking
// and a few flags, one record of 41 bytes kept in the registry under
// HKEY_CURRENT_USER "Software\ORVEX\Viewer\Alone" as the binary value
// "Options", with its length in the double word "Size".
//
// Options, little-endian, packed:
//   0  int32 x4   frame x, y, width, height (0x80000000: the system's choice)
//   16 int32      tool bar location: 0 floating, 1 top, 2 bottom, 3 left, 4 right
//   20 int32 x4   floating bar rectangle left, top, right, bottom (screen)
//   36 u8         flags: 1 topmost, 2 maximised, 4 tool bar visible, 8 the 2D
//                 view's option flag; the upper four bits as read
//   37 int32      the 2D view's option value
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/sysparams.h"

inline constexpr const char* kRegValueKey = "Software\\ORVEX\\Viewer\\Alone";

class RegValue {
public:
    static constexpr uint32_t kSize = 41;
    static constexpr int32_t kDefault = int32_t(0x80000000);
    enum : uint8_t { kTopmost = 1, kMaximised = 2, kBarVisible = 4, kViewOption = 8 };

    RegValue();
    // Writes the record (unless told not to).
    ~RegValue();
    RegValue(const RegValue&) = delete;
    RegValue& operator=(const RegValue&) = delete;

    // Reads the record; false (the record then holds what could be read,
    // checked against the monitors the windows are shown on, as
    // CheckAgainst) when skip is set, there is no key or the stored value
    // does not have the expected length.
    bool Read(bool skip);
    // Brings the places of the record onto the monitors, whatever a damaged
    // or foreign record holds: the frame's place of no size (zero or
    // negative) goes back to the system's choice; any other is made no
    // larger than the work area of the monitor it is on (or is nearest to)
    // and moved into that work area. A place whose position alone is the
    // system's choice keeps it, and its size is made to fit the primary
    // monitor's work area. The floating bar's rectangle fits the same way,
    // and is cleared when it has no size. A bar location out of range goes
    // back to the left. The maximised flag stays: the place kept is the
    // one a restore gives.
    // The frame is the window manager's around the frame's place
    // (plat::GetWindowFrame): it comes onto the work area too.
    void CheckAgainst(const std::vector<plat::Monitor>& monitors, const plat::RECT& frame = plat::RECT{});
    // Writes "Size" = 41 and "Options"; false when told not to or it failed.
    bool Write();
    // Defaults again.
    void Reset();

    // The record's bytes and back.
    std::array<uint8_t, kSize> Bytes() const;
    void SetBytes(const uint8_t* bytes, uint32_t length);

    int32_t frameX, frameY, frameW, frameH;
    int32_t barLocation;
    int32_t floatLeft, floatTop, floatRight, floatBottom;
    uint8_t flags;
    int32_t viewOption;
    int32_t doNotSave = 0;

};

// The program's window settings.
extern RegValue* regValue;
