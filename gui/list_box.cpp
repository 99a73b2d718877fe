/*
 * Marks the list as changed when a string is added, inserted or deleted or the list is cleared,
 * and at the next WM_PAINT invalidates the parent's area beneath the box. The flag is set before
 * the base call, whatever that call returns.
 */
#include "gui/list_box.h"

using namespace plat;

TResponseTableEntry<GENERIC> ItListBox::__entries[] = {
    {WM_PAINT, 0, &OwlVoid<&ItListBox::EvPaint>},
    {0, 0, nullptr},
};

ItListBox::ItListBox(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, module) {}

ItListBox::ItListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListBox(parent, id, x, y, w, h, module) {}

bool ItListBox::Find(TEventInfo& info, TEqualOperator equal) {
    // The class's own entries are tried first, so WM_PAINT reaches EvPaint.
    return SearchEntries(__entries, info, equal) || TListBox::Find(info, equal);
}

int ItListBox::AddString(const char* text) {
    changed_ = true;
    return TListBox::AddString(text);
}

int ItListBox::InsertString(const char* text, int index) {
    changed_ = true;
    return TListBox::InsertString(text, index);
}

int ItListBox::DeleteString(int index) {
    changed_ = true;
    return TListBox::DeleteString(index);
}

void ItListBox::ClearList() {
    changed_ = true;
    TListBox::ClearList();
}

void ItListBox::EvPaint() {
    DefaultProcessing();
    if (!changed_) return;
    // Clearing the flag limits a run of changes to one invalidation; otherwise every paint of the
    // list would invalidate the parent again.
    changed_ = false;
    HWND parent = GetParent(HWindow);
    if (!parent) return;
    RECT r;
    plat::GetWindowRect(HWindow, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    plat::ScreenToClient(parent, &corners[0]);
    plat::ScreenToClient(parent, &corners[1]);
    RECT under{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    InvalidateRect(parent, &under, true);
}
