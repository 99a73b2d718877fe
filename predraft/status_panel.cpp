// The status panel of the drawing preparation: while a cut line is drawn the
// status location of the panel owner shows the command's own panel.

#include "platform/suite/status_panel.h"
#include "predraft/make_predraft.h"

namespace {

// Parameters of the panel owner.
constexpr unsigned kLocation = 13171;
constexpr unsigned kPanel = 13172;
// The environment entry the panel is made from, and its resource.
constexpr unsigned kPanelHolder = 18820;
constexpr unsigned kPanelResource = 916;
// Parameter flags.
constexpr uint32_t kShowsAlias = 0x0080;
constexpr uint32_t kOwnValue = 0x0100;
// The update request after the panel went.
constexpr unsigned kPanelRemoved = 0x1FF;

} // namespace

void ApMakePreDraft::ShowStatusPanel(bool remove) {
    PrProcess* owner = manager ? (*manager)[panelSlot] : nullptr;
    if (!owner) return;
    if (!remove) {
        PrParam* location = owner->FindParam(kLocation);
        if (!location) return;
        savedLocation = location->GetValue();
        ItAliases& aliases = GetStatusBarLocationAlias();
        ItAlias* alias = aliases[kPanel];
        if (!alias)
            if (ItControlBoxHolder* holder = GetStatusBarLocationEnv()[kPanelHolder])
                alias = CreateApStatusPanel(holder, kPanel, kPanelResource);
        if (!alias) return;
        location->SetState(0);
        location->flags = (location->flags | kShowsAlias) & ~kOwnValue;
        location->aliases = reinterpret_cast<uintptr_t>(&aliases);
        location->SetValue(reinterpret_cast<uintptr_t>(alias), false);
        location->SetState(3);
        return;
    }
    if (!savedLocation) return;
    PrParam* panel = owner->FindParam(kPanel);
    if (!panel) return;
    ItAlias* alias = reinterpret_cast<ItAlias*>(panel->GetValue());
    panel->SetState(0);
    panel->SetValue(savedLocation, false);
    panel->SetState(3);
    // Restored once: a second removal finds nothing saved.
    savedLocation = 0;
    if (D3Window* window = ActiveWindow()) window->UpdateRequest(kPanelRemoved);
    if (alias && alias->container && alias->container->DetachItem(alias)) return;
    delete alias;
}
