#include "viewer/reg_value.h"

#include <cstring>

#include "platform/registry/registry.h"
#include "platform/ui/sysparams.h"

RegValue* regValue = nullptr;

RegValue::RegValue() { Reset(); }

RegValue::~RegValue() { Write(); }

void RegValue::Reset() {
    frameX = frameY = frameW = frameH = kDefault;
    barLocation = 3;
    floatLeft = floatTop = floatRight = floatBottom = 0;
    flags = kBarVisible;
    viewOption = 0;
}

namespace {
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
    for (int i = 0; i < 9; ++i) Put(&b[std::size_t(4 * i)], fields[i]);
    b[36] = flags;
    Put(&b[37], viewOption);
    return b;
}

void RegValue::SetBytes(const uint8_t* bytes, uint32_t length) {
    std::array<uint8_t, kSize> b = Bytes();
    std::memcpy(b.data(), bytes, length < kSize ? length : kSize);
    int32_t* fields[] = {&frameX,    &frameY,   &frameW,     &frameH,     &barLocation,
                         &floatLeft, &floatTop, &floatRight, &floatBottom};
    for (int i = 0; i < 9; ++i) *fields[i] = Get(&b[std::size_t(4 * i)]);
    flags = b[36];
    viewOption = Get(&b[37]);
}

void RegValue::Check() {
    if (barLocation < 0 || barLocation > 4) barLocation = 3;
    int screenW = plat::GetSystemMetrics(plat::SM_CXSCREEN),
        screenH = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    if (screenW <= 0) screenW = 32767;
    if (screenH <= 0) screenH = 32767;
    // A place that is the system's choice stays; any other must be a sane
    // size that meets the screen.
    auto offScreen = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        return w <= 0 || h <= 0 || w > 32767 || h > 32767 || x + w <= 0 || y + h <= 0 || x >= screenW ||
               y >= screenH;
    };
    bool frameDefault = frameX == kDefault && frameY == kDefault && frameW == kDefault && frameH == kDefault;
    if (!frameDefault && offScreen(frameX, frameY, frameW, frameH))
        frameX = frameY = frameW = frameH = kDefault;
    bool floatEmpty = floatLeft == 0 && floatTop == 0 && floatRight == 0 && floatBottom == 0;
    if (!floatEmpty &&
        offScreen(floatLeft, floatTop, int64_t(floatRight) - floatLeft, int64_t(floatBottom) - floatTop))
        floatLeft = floatTop = floatRight = floatBottom = 0;
}

bool RegValue::Read(bool skip) {
    if (skip) return false;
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
    Check();
    return ok && got == expected;
}

bool RegValue::Write() {
    if (doNotSave) return false;
    plat::RegKey key;
    if (plat::RegKey::Open(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk &&
        plat::RegKey::Create(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk)
        return false;
    std::array<uint8_t, kSize> b = Bytes();
    return key.SetDword("Size", kSize) == plat::RegOk &&
           key.SetValue("Options", plat::RegBinary, b.data(), kSize) == plat::RegOk;
}
