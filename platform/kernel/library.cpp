#include "platform/kernel/library.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/kernel/files.h"
#include "platform/registry/nocase.h"

namespace plat {

namespace {

// Handles that LoadLibrary opened, per module, one per successful call.
struct Loaded {
    std::mutex lock;
    std::map<HINSTANCE, std::vector<void*>> handles;
};

// Never destroyed: a module holder that is itself a static object may free
// its library while the program exits, after function statics made later
// than it are gone.
Loaded& LoadedLibraries() {
    static Loaded* state = new Loaded;
    return *state;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The file-name part of a host path and the folder before it ("" when none).
std::pair<std::string, std::string> SplitHost(const std::string& host) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) return {std::string(), host};
    return {host.substr(0, slash + 1), host.substr(slash + 1)};
}

// The base name a library is known by: "VIEWER05.DLL" and "libviewer05.so"
// both give "viewer05".
std::string BaseName(std::string_view libraryName) {
    std::string file = SplitHost(HostPath(libraryName)).second;
    if (EndsWith(file, ".so")) {
        file.resize(file.size() - 3);
        if (file.rfind("lib", 0) == 0) file.erase(0, 3);
        return file;
    }
    if (size_t dot = file.rfind('.'); dot != std::string::npos && dot > 0) file.resize(dot);
    return LowerAscii(file);
}

std::string ProgramFolder() { return SplitHost(ProgramFileName()).first; }

} // namespace

std::string SharedObjectName(std::string_view libraryName) {
    auto [folder, file] = SplitHost(HostPath(libraryName));
    if (folder.empty()) folder = ProgramFolder();
    std::string name = EndsWith(file, ".so") ? folder + file : folder + "lib" + BaseName(libraryName) + ".so";
    std::string found;
    return ResolveHostPath(name, found) ? found : name;
}

HINSTANCE LoadLibrary(std::string_view libraryName) {
    if (libraryName.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string path = SharedObjectName(libraryName);
    // Never unmapped: the modules a library registers keep pointing into it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HINSTANCE module = ModuleFromFileName(path);
    if (!module) {
        // A library without resources of its own: known by its base name.
        link_map* map = nullptr;
        const void* inside = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map ? map->l_ld : nullptr;
        module = RegisterModule(BaseName(libraryName).c_str(), inside);
    }
    std::lock_guard<std::mutex> lock(LoadedLibraries().lock);
    LoadedLibraries().handles[module].push_back(handle);
    return module;
}

HINSTANCE GetModuleHandle(std::string_view libraryName) {
    if (libraryName.empty()) return nullptr;
    return FindModule(BaseName(libraryName).c_str());
}

void* GetProcAddress(HINSTANCE module, const char* symbol) {
    if (!module || !symbol) return nullptr;
    {
        std::lock_guard<std::mutex> lock(LoadedLibraries().lock);
        auto it = LoadedLibraries().handles.find(module);
        if (it != LoadedLibraries().handles.end() && !it->second.empty())
            return dlsym(it->second.front(), symbol);
    }
    // A library linked into the program: look it up without loading anything.
    std::string file = ModuleFileName(module);
    bool program = file.empty() || file == ProgramFileName();
    void* handle = program ? dlopen(nullptr, RTLD_NOW) : dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    void* address = dlsym(handle, symbol);
    dlclose(handle);
    return address;
}

bool FreeLibrary(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(LoadedLibraries().lock);
    auto it = LoadedLibraries().handles.find(module);
    if (it == LoadedLibraries().handles.end() || it->second.empty()) return false;
    dlclose(it->second.back());
    it->second.pop_back();
    return true;
}

} // namespace plat
