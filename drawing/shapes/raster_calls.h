#pragma once
// What raster pictures ask of the document-management provider, the file
// dialog and the message boxes.
//
// The provider and the Open dialog lie outside the drawing library; they
// install their implementation with RasterFileCalls::Install. Until one is
// installed the provider calls do nothing (no provider is active), every
// file may be accessed, the dialog is cancelled and a message box is shown
// through the platform.
#include <string>

class ZorvenDocument;

// What a preview callback of the Open dialog receives.
struct OpPreviewInfo {
    void* window = nullptr;                       // the dialog's preview window (a window handle), or null
    const char* fileName = nullptr;               // the selected file, or null
    int left = 0, top = 0, right = 0, bottom = 0; // the preview rectangle
};
using OpPreviewCallback = bool (*)(OpPreviewInfo&);

class RasterFileCalls {
public:
    virtual ~RasterFileCalls() = default;

    virtual void JustOpen(const char* fileName, ZorvenDocument* document) = 0;
    virtual void JustClose(const char* fileName) = 0;
    virtual void UndoSelectFileName(const char* fileName, bool flag) = 0;
    virtual void SetAccessToOpenedDocument(const char* fileName, bool access) = 0;
    virtual bool IsEnableAccesToFile(const char* fileName, bool flag) = 0;
    // The Open dialog of raster-picture files (kind 12), starting at *name;
    // true with *name replaced (new[]) when a file was chosen.
    virtual bool SelectFileName(char** name, OpPreviewCallback preview) = 0;
    virtual int MessageBox(const std::string& text, unsigned type) = 0;

    // Installs calls (null: the defaults); returns those installed before.
    static RasterFileCalls* Install(RasterFileCalls* calls);
    static RasterFileCalls* Installed();
};

void OpenSaveProvider_JustOpen(const char* fileName, ZorvenDocument* document);
void OpenSaveProvider_JustClose(const char* fileName);
void OpenSaveProvider_UndoSelectFileName(const char* fileName, bool flag);
void OpenSaveProvider_SetAccessToOpenedDocument(const char* fileName, bool access);
bool IsEnableAccesToFile(const char* fileName, bool flag);
bool SelectRasterFileName(char** name, OpPreviewCallback preview);
int RasterMessageBox(const std::string& text, unsigned type);
