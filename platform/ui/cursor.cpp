/*
 * Hands out cursor handles and remembers which one is shown. A handle is the address of its
 * record, which the live map owns, so lookups search that map and never dereference the handle
 * itself. System cursors are made on first request and then reused, while each module load makes a
 * new one that lasts until DestroyCursor.
 */
#include "platform/ui/cursor.h"

#include <map>
#include <memory>

namespace plat {

namespace {

struct CursorRecord {
    HINSTANCE module;
    unsigned id;
};

struct Cursors {
    std::map<HCURSOR, std::unique_ptr<CursorRecord>> live;
    std::map<unsigned, HCURSOR> system;
    HCURSOR shown = nullptr;
};

Cursors& C() {
    static auto* cursors = new Cursors;
    return *cursors;
}

HCURSOR Make(HINSTANCE module, unsigned id) {
    auto record = std::make_unique<CursorRecord>(CursorRecord{module, id});
    auto handle = reinterpret_cast<HCURSOR>(record.get());
    // Moving the pointer leaves the record where it is, so the handle stays valid.
    C().live.emplace(handle, std::move(record));
    return handle;
}

const CursorRecord* FindCursor(HCURSOR cursor) {
    auto it = C().live.find(cursor);
    return it == C().live.end() ? nullptr : it->second.get();
}

} // namespace

HCURSOR LoadCursor(HINSTANCE module, ResId id) {
    if (!id.IsNumber()) return nullptr;
    if (!module) {
        switch (id.Number()) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_CROSS:
        case IDC_SIZEALL: {
            HCURSOR& h = C().system[id.Number()];
            if (!h) h = Make(nullptr, id.Number());
            return h;
        }
        default: return nullptr;
        }
    }
    if (LoadResourceData(module, RT_GROUP_CURSOR, id).empty()) return nullptr;
    return Make(module, id.Number());
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = C().shown;
    // Null or an unknown handle leaves no cursor shown.
    C().shown = FindCursor(cursor) ? cursor : nullptr;
    return old;
}

HCURSOR GetCursor() { return C().shown; }

bool DestroyCursor(HCURSOR cursor) {
    const CursorRecord* r = FindCursor(cursor);
    if (!r) return false;
    if (!r->module) return true;
    // Cleared before the record goes, or GetCursor would return a dead handle.
    if (C().shown == cursor) C().shown = nullptr;
    C().live.erase(cursor);
    return true;
}

unsigned CursorId(HCURSOR cursor) {
    const CursorRecord* r = FindCursor(cursor);
    return r ? r->id : 0;
}

HINSTANCE CursorModule(HCURSOR cursor) {
    const CursorRecord* r = FindCursor(cursor);
    // Null means a system cursor or an unknown handle; CursorId is 0 only for the latter among
    // these.
    return r ? r->module : nullptr;
}

} // namespace plat
