/*
 * Passes requests about raster files and messages on to one installed RasterFileCalls object, or
 * answers them itself when there is none. All the free functions read the same pointer, so Install
 * changes what each of them does from the next call on.
 */
#include "drawing/shapes/raster_calls.h"

#include "platform/ui/message_box.h"

namespace {
// Not owned: nothing here deletes it, so the installer must keep the object alive until another,
// or null, replaces it.
RasterFileCalls* installed = nullptr;
} // namespace

RasterFileCalls* RasterFileCalls::Install(RasterFileCalls* calls) {
    RasterFileCalls* previous = installed;
    installed = calls;
    return previous;
}

RasterFileCalls* RasterFileCalls::Installed() { return installed; }

void OpenSaveProvider_JustOpen(const char* fileName, ZorvenDocument* document) {
    if (installed) installed->JustOpen(fileName, document);
}

void OpenSaveProvider_JustClose(const char* fileName) {
    if (installed) installed->JustClose(fileName);
}

void OpenSaveProvider_UndoSelectFileName(const char* fileName, bool flag) {
    if (installed) installed->UndoSelectFileName(fileName, flag);
}

void OpenSaveProvider_SetAccessToOpenedDocument(const char* fileName, bool access) {
    if (installed) installed->SetAccessToOpenedDocument(fileName, access);
}

bool IsEnableAccesToFile(const char* fileName, bool flag) {
    return installed ? installed->IsEnableAccesToFile(fileName, flag) : true;
}

// Without an installed object the result is false and *name is left as it was.
bool SelectRasterFileName(char** name, OpPreviewCallback preview) {
    return installed && installed->SelectFileName(name, preview);
}

int RasterMessageBox(const std::string& text, unsigned type) {
    if (installed) return installed->MessageBox(text, type);
    return plat::ShowMessageBox(text, "", type);
}
