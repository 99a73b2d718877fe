/*
 * Keeps two application-wide collections, panel aliases and the holders they are made from, both
 * searched by id in the order added.
 */
#include "platform/suite/status_panel.h"

ItAlias* ItAliases::operator[](unsigned id) const {
    for (const auto& a : items)
        if (a->id == id) return a.get();
    return nullptr;
}

void ItAliases::Add(ItAlias* alias) {
    alias->container = this;
    items.emplace_back(alias);
}

// Compares addresses only and never reads through the pointer.
bool ItAliases::DetachItem(const ItAlias* alias) const {
    for (const auto& a : items)
        if (a.get() == alias) return true;
    return false;
}

ItControlBoxHolder* ItEnviron::operator[](unsigned id) const {
    for (const auto& h : items)
        if (h->id == id) return h.get();
    return nullptr;
}

void ItEnviron::Add(unsigned id) {
    if (!(*this)[id]) items.push_back(std::make_unique<ItControlBoxHolder>(id));
}

ItAliases& GetStatusBarLocationAlias() {
    static ItAliases aliases;
    return aliases;
}

ItEnviron& GetStatusBarLocationEnv() {
    static ItEnviron environ;
    return environ;
}

ItAlias* CreateApStatusPanel(ItControlBoxHolder* holder, unsigned id, unsigned resource) {
    if (!holder) return nullptr;
    // The alias stores the bare holder pointer, so the holder must stay in the environment as long
    // as the alias is used.
    ItAlias* alias = new ItAlias(id, holder, resource);
    GetStatusBarLocationAlias().Add(alias);
    return alias;
}
