/*
 * Answers the toolkit's requests for texts, the library module and the work window colour through
 * installed callbacks, each with a direct platform call to fall back on.
 */
#include "gui/toolkit_services.h"

#include <string>

#include "platform/ui/sysparams.h"

namespace {

ToolkitServices& Services()
{
    // Built on first use, so callbacks can be installed even while other files' statics are still
    // being constructed.
    static ToolkitServices services;
    return services;
}

} // namespace

void SetToolkitServices(const ToolkitServices& services) { Services() = services; }

const char* ToolkitText(plat::ResId id, plat::HINSTANCE module)
{
    if (Services().resourceText)
        if (const char* text = Services().resourceText(id, module))
            return text;
    if (!id.IsNumber())
        return id.Name();
    static std::string loaded;
    // One string serves every fallback load, so copy the text before asking for another.
    loaded.clear();
    if (module && id.Number() != 0) {
        char buffer[512] = {};
        if (plat::LoadString(module, id.Number(), buffer, sizeof buffer) > 0)
            loaded = buffer;
    }
    return loaded.c_str();
}

plat::HINSTANCE ToolkitLibraryModule()
{
    if (Services().libraryModule)
        return Services().libraryModule();
    return plat::FindModule("z5view01");
}

const char* ToolkitLibraryText(unsigned id) { return ToolkitText(plat::ResId(id), ToolkitLibraryModule()); }

uint32_t ToolkitWorkWindowColor()
{
    if (Services().workWindowColor)
        return Services().workWindowColor();
    return plat::GetSysColor(plat::COLOR_WINDOW);
}
