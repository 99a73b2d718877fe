#pragma once
// Cursors: the system's shapes and the cursor resources of modules. The
// window system keeps which cursor is set; a presenter may show it.
#include "platform/resources/resources.h"

namespace plat {

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// System cursor names (LoadCursor with a null module).
enum : unsigned {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZEALL = 32646
};
enum : unsigned { RT_CURSOR = 1, RT_GROUP_CURSOR = 12 };

// A system cursor (null module; the same handle every time, never destroyed)
// or a new cursor from a module's RT_GROUP_CURSOR resource; null when there is
// no such cursor.
HCURSOR LoadCursor(HINSTANCE module, ResId id);
// Sets the shown cursor; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Frees a module cursor (a shown one stops being shown); system cursors stay.
bool DestroyCursor(HCURSOR cursor);
// The resource number a cursor was loaded by, and its module (null: system).
unsigned CursorId(HCURSOR cursor);
HINSTANCE CursorModule(HCURSOR cursor);

} // namespace plat
