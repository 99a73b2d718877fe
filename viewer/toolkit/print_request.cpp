/*
 * Holds the current print request in a global pointer that nested scopes save and restore,
 * innermost first.
 */
#include "viewer/toolkit/print_request.h"

namespace {
ItPrintRequest* g_current = nullptr;
} // namespace

ItPrintRequest* ItCurrentPrintRequest() { return g_current; }

ItPrintScope::ItPrintScope(ItPrintRequest& request) : previous_(g_current) { g_current = &request; }

ItPrintScope::~ItPrintScope() { g_current = previous_; }
