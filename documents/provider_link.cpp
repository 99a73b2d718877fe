/*
 * Keeps one process-wide pointer to the provider link and forwards document events to it, dropping
 * a call when no link is set or the file name is null or empty.
 */
#include "documents/provider_link.h"

namespace {
DocProviderLink* g_provider = nullptr;

// Both conditions are settled here, so the callers below need to test just the returned pointer
// before the name is turned into a std::string.
DocProviderLink* ProviderFor(const char* fileName) { return fileName && *fileName ? g_provider : nullptr; }
} // namespace

DocProviderLink* CurrentDocProvider() { return g_provider; }

DocProviderLink* SetDocProvider(DocProviderLink* provider) {
    DocProviderLink* previous = g_provider;
    g_provider = provider;
    return previous;
}

bool DocProviderIsProvided(const char* fileName) {
    DocProviderLink* p = ProviderFor(fileName);
    return p && p->IsProvided(fileName);
}

void DocProviderJustOpen(const char* fileName, ZorvenDocument* document) {
    if (DocProviderLink* p = ProviderFor(fileName)) p->JustOpen(fileName, document);
}

void DocProviderJustSave(const char* fileName, ZorvenDocument* document) {
    if (DocProviderLink* p = ProviderFor(fileName)) p->JustSave(fileName, document);
}

void DocProviderJustClose(const char* fileName) {
    if (DocProviderLink* p = ProviderFor(fileName)) p->JustClose(fileName);
}
