// The entry points of the 2D view module, looked up by the program by name.
#include "platform/ui/window.h"
#include "viewer/toolkit/view_modules.h"
#include "viewmodules/view2d/quiet_reader.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/zdr_document.h"

#define Z5_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bool g_textAsRectangleDisabled = false;
} // namespace

Z5_EXPORT View2DObject* CREATEVIEW2D() { return new View2D; }

// The reader of a drawing sheet or fragment on the catalog; the list of
// problems met while reading stays the reader's.
Z5_EXPORT ZorvenDocReader* CREATEGRQUIETREADER(Catalog* catalog, ViewProblemList** problems) {
    if (!catalog) return nullptr;
    auto* reader = new ZdrQuietReader(*catalog);
    if (problems) *problems = &reader->Problems();
    return reader;
}

// While set, texts are drawn in full, not simplified to rectangles; the
// previous setting.
Z5_EXPORT bool DISABLETEXTASRECTANGLE(bool disable) {
    bool previous = g_textAsRectangleDisabled;
    g_textAsRectangleDisabled = disable;
    return previous;
}

// Paints a drawing into the rectangle of the window (the Open dialog's
// preview) at once; the document stays the caller's.
Z5_EXPORT void PAINTTOPREVIEW(ZorvenDocument* document, const plat::RECT* rect, plat::HWND window, bool) {
    auto* drawing = dynamic_cast<ZdrDocument*>(document);
    if (!drawing || !rect || !window) return;
    plat::HDC hdc = plat::GetDC(window);
    if (!hdc) return;
    View2D::PaintPreview(*drawing, hdc, plat::TRect(*rect));
    plat::ReleaseDC(window, hdc);
}
