// Reads and rewrites a registry hive or an ini file of arbitrary content. The
// first byte chooses which; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/registry/config_dir.h"
#include "platform/registry/profile.h"
#include "platform/registry/registry.h"

namespace {

// Set once in LLVMFuzzerInitialize. It stays empty when no temporary directory could be made, and
// every input is then skipped.
std::string folder;

// The parent directories come first because an ofstream creates none; opening truncates, so
// nothing of a longer earlier input remains.
void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
}

void WalkKey(const std::string& path, int depth) {
    plat::RegKey key;
    // The root is depth 0, so paths of up to four names are opened; the limit bounds the recursion
    // whatever the hive holds.
    if (depth > 4 || plat::RegKey::Open(plat::RegRoot::LocalMachine, path, key) != plat::RegOk) return;
    std::string name;
    for (uint32_t i = 0; i < 64 && key.EnumValue(i, name) == plat::RegOk; ++i) {
        char buf[16];
        // Reset for each value, since QueryValue gets it by pointer along with the 16-byte buffer.
        uint32_t size = sizeof buf;
        plat::RegType type;
        key.QueryValue(name, &type, buf, &size);
    }
    for (uint32_t i = 0; i < 16 && key.EnumKey(i, name) == plat::RegOk; ++i)
        WalkKey(path.empty() ? name : path + "\\" + name, depth + 1);
    // Set only after both loops, so that they enumerate this key's values as the file gave them.
    key.SetString("fuzz", "value");
}

void WalkIni(const std::string& file) {
    char list[512], value[8];
    // A null section asks for the section names, each ended by a zero: from "ab\0c\0" the loop
    // takes "ab", steps 3 bytes, then takes "c". Both the returned length and an empty name end
    // the walk.
    unsigned n = plat::GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, file.c_str());
    for (const char* s = list; s < list + n && *s; s += std::strlen(s) + 1) {
        char keys[512];
        unsigned k = plat::GetPrivateProfileString(s, nullptr, "", keys, sizeof keys, file.c_str());
        for (const char* key = keys; key < keys + k && *key; key += std::strlen(key) + 1)
            plat::GetPrivateProfileString(s, key, "d", value, sizeof value, file.c_str());
    }
    plat::WritePrivateProfileString("Fuzz", "Key", "value", file.c_str());
    // By the Win32 convention a null value deletes the key just written.
    plat::WritePrivateProfileString("Fuzz", "Key", nullptr, file.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/z5-registry-fuzz-XXXXXX";
    if (mkdtemp(pattern)) folder = pattern;
    // Done before the first input, so that the hive path is looked up under the temporary folder
    // and not in the user's own configuration.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || folder.empty()) return 0;
    if (data[0] & 1) {
        Put(plat::RegistryHivePath(plat::RegRoot::LocalMachine), data + 1, size - 1);
        WalkKey("", 0);
    } else {
        std::string file = folder + "/fuzz.ini";
        Put(file, data + 1, size - 1);
        WalkIni(file);
    }
    return 0;
}
