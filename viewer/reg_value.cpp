/*
 * Keeps the window settings in memory and carries them to and from a packed record in the user's
 * registry. Read fetches the bytes, SetBytes spreads them over the fields, and CheckAgainst then
 * pulls the places onto the present monitors. Write goes the other way through Bytes and also runs
 * from the destructor, so changes made in memory are stored at the end of the object's life unless
 * doNotSave is set.
 */
#include "viewer/reg_value.h"

#include <algorithm>
#include <cstring>

#include "platform/registry/registry.h"
#include "platform/ui/sysparams.h"

RegValue* regValue = nullptr;

RegValue::RegValue() { Reset(); }

RegValue::~RegValue() { Write(); }

// Leaves doNotSave alone, so a reset does not turn saving back on.
void RegValue::Reset() {
    frameX = frameY = frameW = frameH = kDefault;
    barLocation = 3;
    floatLeft = floatTop = floatRight = floatBottom = 0;
    flags = kBarVisible;
    viewOption = 0;
}

namespace {
// Low byte first whatever the machine's own order: 3 becomes 03 00 00 00. The shift works on the
// unsigned value, so negative numbers keep their bits.
void Put(uint8_t* at, int32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t Get(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at[i]) << (8 * i);
    return int32_t(v);
}
} // namespace

std::array<uint8_t, RegValue::kSize> RegValue::Bytes() const {
    std::array<uint8_t, kSize> b{};
    const int32_t fields[] = {frameX,    frameY,   frameW,     frameH,     barLocation,
                              floatLeft, floatTop, floatRight, floatBottom};
    // The order of the list is the stored layout: nine fields fill bytes 0 to 35. The flags byte
    // then puts viewOption at the odd offset 37, and 37 + 4 gives kSize.
    for (int i = 0; i < 9; ++i) Put(&b[std::size_t(4 * i)], fields[i]);
    b[36] = flags;
    Put(&b[37], viewOption);
    return b;
}

void RegValue::SetBytes(const uint8_t* bytes, uint32_t length) {
    // Starting from the present bytes lets a short input replace just its own part: 18 bytes
    // change the frame's four values and the low two bytes of barLocation.
    std::array<uint8_t, kSize> b = Bytes();
    std::memcpy(b.data(), bytes, length < kSize ? length : kSize);
    int32_t* fields[] = {&frameX,    &frameY,   &frameW,     &frameH,     &barLocation,
                         &floatLeft, &floatTop, &floatRight, &floatBottom};
    for (int i = 0; i < 9; ++i) *fields[i] = Get(&b[std::size_t(4 * i)]);
    flags = b[36];
    viewOption = Get(&b[37]);
}

namespace {
// A place of the record (position and size) fitted to the monitors; false
// when it has no size.
bool Fit(int32_t& x, int32_t& y, int32_t& width, int32_t& height, const std::vector<plat::Monitor>& monitors,
         const plat::RECT& frame) {
    if (width <= 0 || height <= 0) return false;
    // Far enough off every screen to stay so, near enough that the sums fit.
    constexpr int32_t kFar = 1 << 29, kLargest = 1 << 24;
    const int32_t left = std::clamp(x, -kFar, kFar), top = std::clamp(y, -kFar, kFar);
    const plat::RECT place{left, top, left + std::min(width, kLargest), top + std::min(height, kLargest)};
    const plat::RECT fitted = plat::FitToMonitors(place, monitors, frame);
    x = fitted.left;
    y = fitted.top;
    width = fitted.right - fitted.left;
    height = fitted.bottom - fitted.top;
    return true;
}
} // namespace

void RegValue::CheckAgainst(const std::vector<plat::Monitor>& monitors, const plat::RECT& frame) {
    if (barLocation < 0 || barLocation > 4) barLocation = 3;
    const bool frameDefault = frameX == kDefault && frameY == kDefault && frameW == kDefault && frameH == kDefault;
    if (frameDefault) {
        // The system's choice: nothing to check.
    } else if (frameW <= 0 || frameH <= 0) {
        frameX = frameY = frameW = frameH = kDefault;
    } else if (frameX == kDefault || frameY == kDefault) {
        // Placed by the desktop, at a size that fits.
        const plat::Monitor primary = monitors.empty() ? plat::GetMonitors().front() : monitors.front();
        int32_t x = primary.work.left, y = primary.work.top;
        // Only the fitted size is wanted; x and y are throwaway copies. Both coordinates then go
        // back to kDefault, even if just one of them held it.
        Fit(x, y, frameW, frameH, {primary}, frame);
        frameX = frameY = kDefault;
    } else {
        Fit(frameX, frameY, frameW, frameH, monitors, frame);
    }
    // The difference is taken in 64 bits, since damaged edges can lie further apart than an int32
    // holds. A reversed rectangle, say left 300 and right 100, gives -200, clamped to -1, which
    // Fit refuses as no size.
    int32_t floatWidth = int32_t(std::clamp<int64_t>(int64_t(floatRight) - floatLeft, -1, INT32_MAX)),
            floatHeight = int32_t(std::clamp<int64_t>(int64_t(floatBottom) - floatTop, -1, INT32_MAX));
    // The floating bar's window has no frame of the window manager's.
    if (Fit(floatLeft, floatTop, floatWidth, floatHeight, monitors, plat::RECT{})) {
        floatRight = floatLeft + floatWidth;
        floatBottom = floatTop + floatHeight;
    } else {
        floatLeft = floatTop = floatRight = floatBottom = 0;
    }
}

bool RegValue::Read(bool skip) {
    if (skip) return false;
    // A read that is not skipped allows saving again, even when the key turns out to be missing.
    doNotSave = 0;
    plat::RegKey key;
    if (plat::RegKey::Open(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk) return false;
    uint32_t expected = kSize;
    uint32_t size = 0;
    if (key.QueryDword("Size", size) == plat::RegOk) expected = size;
    if (expected > kSize) expected = kSize;
    uint8_t buffer[kSize];
    uint32_t got = expected;
    plat::RegType type = plat::RegNone;
    bool ok = key.QueryValue("Options", &type, buffer, &got) == plat::RegOk;
    // A stored value longer than the room (RegMoreData) copies nothing; a
    // shorter one leaves the rest of the record as it was.
    if (ok) SetBytes(buffer, got);
    CheckAgainst(plat::GetMonitors(), plat::GetWindowFrame());
    return ok && got == expected;
}

bool RegValue::Write() {
    if (doNotSave) return false;
    plat::RegKey key;
    // The key is created only when it cannot be opened, as on a first run.
    if (plat::RegKey::Open(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk &&
        plat::RegKey::Create(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk)
        return false;
    std::array<uint8_t, kSize> b = Bytes();
    return key.SetDword("Size", kSize) == plat::RegOk &&
           key.SetValue("Options", plat::RegBinary, b.data(), kSize) == plat::RegOk;
}
