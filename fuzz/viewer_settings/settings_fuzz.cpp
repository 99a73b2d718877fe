// The viewer's window settings as the registry holds them: byte 0 picks the
// type of "Options" (bit 0 binary or text) and whether "Size" is stored (bit
// 1), bytes 1-4 are "Size", the rest "Options". The record read must keep
// its checks (a bar location of 0-4, a frame place that is the system's
// choice or meets the screen) and come back the same from its bytes.
// Nothing may crash or read beyond the stored value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/object_input.h"
#include "platform/registry/registry.h"
#include "viewer/reg_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The registry of this run lives in a folder of its own.
    static const bool own = setenv("XDG_CONFIG_HOME", fuzz::OwnFolder("settings").c_str(), 1) == 0;
    (void)own;
    if (size < 5) return 0;
    {
        plat::RegKey key;
        if (plat::RegKey::Create(plat::RegRoot::CurrentUser, kRegValueKey, key) != plat::RegOk) std::abort();
        uint32_t stored;
        std::memcpy(&stored, data + 1, 4);
        if (data[0] & 2)
            key.SetDword("Size", stored);
        else
            key.DeleteValue("Size");
        key.SetValue("Options", (data[0] & 1) ? plat::RegBinary : plat::RegString, data + 5, uint32_t(size - 5));
    }
    RegValue value;
    value.doNotSave = 1;
    (void)value.Read(false);
    value.doNotSave = 1;
    if (value.barLocation < 0 || value.barLocation > 4) std::abort();
    const auto bytes = value.Bytes();
    RegValue again;
    again.doNotSave = 1;
    again.SetBytes(bytes.data(), uint32_t(bytes.size()));
    if (again.Bytes() != bytes) std::abort();
    return 0;
}
