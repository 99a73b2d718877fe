/*
 * Stands in for interactive symbol drawing with a child process that runs a supplied callback and
 * then reports to its owner.
 */
#include "platform/suite/symbol_input.h"

ApMainSymbol::ApMainSymbol(PrProcess* owner, unsigned command, bool a, bool b, const std::string* name)
    : PrProcess(owner, 0), command(command), a(a), b(b), named(name != nullptr), name(name ? *name : "") {}

void ApMainSymbol::Input() {
    if (stopped) return;
    if (input) input(*this);
    // Set before the owner is told, so a nested Input does nothing.
    stopped = true;
    if (auto* owner = dynamic_cast<PrMainProcess*>(parent)) owner->ChildStopped(kDone);
}

void ApMainSymbol::Stop() {
    PrProcess::Stop();
    // Clears the owner's slot only while it still holds this child.
    if (parent && !parent->params.empty() && parent->params[0].GetValue() == reinterpret_cast<uintptr_t>(this))
        parent->params[0].SetValue(0, false);
}

ApMainSymbol* CreateApMainSymbol(PrProcess* owner, unsigned command, bool a, bool b, const std::string* name) {
    if (!owner) return nullptr;
    auto* child = new ApMainSymbol(owner, command, a, b, name);
    owner->children.emplace_back(child);
    return child;
}

void BuiltSpecialTools(int, bool, bool) {}
