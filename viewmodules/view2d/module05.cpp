// The entry points of the 2D view module, looked up by the program by name.
#include "platform/ui/window.h"
#include "text/documents/te_edit_doc.h"
#include "viewer/toolkit/view_modules.h"
#include "viewmodules/view2d/quiet_reader.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/view_pages.h"
#include "viewmodules/view2d/zsp_document.h"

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

// The reader of a text document on the catalog, which the reader closes as
// it goes; it shows nothing.
Z5_EXPORT ZorvenDocReader* CREATETEXTREADER(Catalog* catalog) {
    return catalog ? new TeTextDocumentReader(*catalog, false) : nullptr;
}

// The reader of a specification on the catalog, which stays open; it shows
// nothing.
Z5_EXPORT ZorvenDocReader* CREATESPCREADER(Catalog* catalog) {
    return catalog ? new ZspReader(*catalog) : nullptr;
}

// While set, texts are drawn in full, not simplified to rectangles; the
// previous setting.
Z5_EXPORT bool DISABLETEXTASRECTANGLE(bool disable) {
    bool previous = g_textAsRectangleDisabled;
    g_textAsRectangleDisabled = disable;
    return previous;
}

// Paints the first page of a document into the rectangle of the window (the
// Open dialog's preview) at once; the document stays the caller's.
Z5_EXPORT void PAINTTOPREVIEW(ZorvenDocument* document, const plat::RECT* rect, plat::HWND window, bool) {
    std::unique_ptr<ViewPages> pages = ViewPages::For(document);
    if (!pages || !rect || !window) return;
    plat::HDC hdc = plat::GetDC(window);
    if (!hdc) return;
    View2D::PaintPreview(*pages, hdc, plat::TRect(*rect));
    plat::ReleaseDC(window, hdc);
}
