/*
 * Registers the module "z5view" and its prompt string on the first ToolkitModule call, and looks
 * up strings in it. The static initializer makes the registration happen once.
 */
#include "viewer/toolkit/resources.h"

#include "system/res_strings.h"

namespace {
const plat::StringDecl kStrings[] = {
    {6252, "Переместите документ"},
};
} // namespace

plat::HINSTANCE ToolkitModule() {
    static plat::HINSTANCE module = [] {
        plat::HINSTANCE m = plat::RegisterModule("z5view", reinterpret_cast<const void*>(&ToolkitModule));
        plat::AddStrings(m, kStrings);
        return m;
    }();
    return module;
}

const char* ItToolkitString(unsigned id) {
    const char* text = ItResId(plat::ResId(id), ToolkitModule()).Text();
    return text ? text : "";
}
