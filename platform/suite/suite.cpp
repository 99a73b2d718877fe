/*
 * Writes and removes the registry entries that link the application's program identifier, its
 * class and the server program.
 */
#include "platform/suite/suite.h"

#include "platform/registry/registry.h"

namespace plat {

bool RegisterSuiteServer(const std::string& programPath) {
    RegKey key;
    const std::string clsid = std::string("CLSID\\") + kSuiteClsid;
    // The chain stops at the first failure, and what was written before it stays. The empty value
    // name sets each key's default value.
    return RegKey::Create(RegRoot::ClassesRoot, std::string(kSuiteProgId) + "\\CLSID", key) == RegOk &&
           key.SetString("", kSuiteClsid) == RegOk &&
           RegKey::Create(RegRoot::ClassesRoot, clsid + "\\LocalServer32", key) == RegOk &&
           key.SetString("", programPath) == RegOk &&
           RegKey::Create(RegRoot::ClassesRoot, clsid + "\\ProgID", key) == RegOk &&
           key.SetString("", kSuiteProgId) == RegOk;
}

void UnregisterSuiteServer() {
    RegKey::Delete(RegRoot::ClassesRoot, kSuiteProgId);
    RegKey::Delete(RegRoot::ClassesRoot, std::string("CLSID\\") + kSuiteClsid);
}

} // namespace plat
