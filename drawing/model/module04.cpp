#include "drawing/model/module04.h"

#include <memory>

plat::HINSTANCE Z5View04Instance() {
    static const plat::HINSTANCE instance =
        plat::RegisterModule("z5view04", reinterpret_cast<const void*>(&Z5View04Instance));
    return instance;
}

namespace {

// Built by this file's static initialiser, destroyed by its exit routine.
struct ModuleHolder {
    ModuleHolder() : module(std::make_unique<plat::TModule>("ObjDLL", Z5View04Instance())) {}
    ~ModuleHolder() { module.reset(); }
    std::unique_ptr<plat::TModule> module;
};

ModuleHolder g_module;

} // namespace

plat::TModule* ObjModule() { return g_module.module.get(); }
