/*
 * Resolves a style id to a body held by borrowed sources. GetStyle sends option ids straight to
 * the options array and runs local ids through GetUserId, which follows redirects; the id it ends
 * on goes to that array or to GetUserStyle. Where a source has no body, the concrete bank's
 * GetDefStyle answers instead.
 */
#include "documents/style_bank.h"

#include <algorithm>
#include <vector>

#include "platform/ui/message_box.h"

WsStyleDefinitionContainer* WsStylesBank::SetLocalStyles(WsStyleDefinitionContainer* local) {
    WsStyleDefinitionContainer* previous = local_;
    if (local != local_) local_ = local;
    return previous;
}

int WsStylesBank::MessageBoxNotFindStyle(const char*) { return plat::IDNO; }

PArray<WsStyle>* WsStylesBank::SetOptionsStyles(PArray<WsStyle>* styles) {
    PArray<WsStyle>* previous = options_;
    options_ = styles;
    return previous;
}

AbstractFrgContainer* WsStylesBank::SetFrgContainer(AbstractFrgContainer* container) {
    AbstractFrgContainer* previous = fragments_;
    fragments_ = container;
    return previous;
}

WsStyle* WsStylesBank::OptionStyle(const WsStyleId& id) {
    // With 3 option styles, number 3 already falls to the default style.
    if (!options_ || id.GetNumber() >= options_->Count()) return GetDefStyle();
    WsStyle* style = (*options_)[id.GetNumber()];
    return style ? style : GetDefStyle();
}

WsStyle* WsStylesBank::GetStyle(const WsStyleId& id) {
    if (id.GetType() == WsStyleId::wsOptionStyle) return OptionStyle(id);
    // Bank ids skip the redirect search, which would turn them into the null id because FindLocal
    // knows only local ids.
    WsStyleId resolved = id.GetType() == WsStyleId::wsBankStyle ? id : GetUserId(id);
    if (resolved.GetType() == WsStyleId::wsOptionStyle) return OptionStyle(resolved);
    return GetUserStyle(resolved);
}

WsStyleDefinition* WsStylesBank::FindLocal(const WsStyleId& id) const {
    if (!local_ || id.GetType() != WsStyleId::wsLocalStyle) return nullptr;
    for (WsStyleDefinition* def : *local_)
        if (def && def->GetId() == id) return def;
    return nullptr;
}

WsStyleId WsStylesBank::GetUserId(const WsStyleId& start) const {
    // Each link of a redirect chain is one scan of the main list; a chain
    // that comes back to a definition already visited resolves to nothing.
    std::vector<const WsStyleDefinition*> visited;
    WsStyleId id = start;
    for (;;) {
        const WsStyleDefinition* def = FindLocal(id);
        if (!def) return GetNullId();
        // A bad definition is followed if it is redirected, a good one only if it is also a
        // library definition; a good plain one stands for itself.
        bool follow = def->IsBad() ? def->IsRedirected() : def->IsLibrary() && def->IsRedirected();
        if (!follow) return def->IsBad() ? GetNullId() : id;
        // For A to B to A, the third lookup meets A again and stops here.
        if (std::find(visited.begin(), visited.end(), def) != visited.end()) return GetNullId();
        visited.push_back(def);
        id = def->GetRedirectId();
        WsStyleId::WsStyleType kind = id.GetType();
        // These kinds have no local definition, so another round would lose them as the null id.
        if (kind == WsStyleId::wsOptionStyle || kind == WsStyleId::wsBankStyle) return id;
    }
}

WsStyle* WsStylesBank::GetUserStyle(const WsStyleId& id) {
    // Asking a library definition for its body may load it from its library.
    if (WsStyleDefinition* def = FindLocal(id)) {
        if (WsStyle* body = def->GetStyle(local_->RootName())) return body;
    }
    return GetDefStyle();
}
