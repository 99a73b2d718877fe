// Choosing a picture file: the Open dialog of picture files with a preview.
#include <cstring>
#include <memory>
#include <string>

#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "drawing/annotations/raster_obj.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_box.h"
#include "system/sys_utils.h"

namespace {

// The raster-picture entry of the file filters.
constexpr OpenSaveFilters kRasterFiles = 12;

// The preview holder of the file dialog and the name it shows.
std::unique_ptr<CSRaster>& PreviewHolder() {
    static std::unique_ptr<CSRaster> holder;
    return holder;
}
std::string& PreviewName() {
    static std::string name;
    return name;
}

// The preview holder with the file loaded (reused for the same name).
CSRaster& PreviewOf(const char* fileName) {
    std::unique_ptr<CSRaster>& holder = PreviewHolder();
    if (!holder)
        holder = std::make_unique<CSRaster>(fileName);
    else if (PreviewName() != fileName)
        holder->Load(fileName);
    PreviewName() = fileName;
    return *holder;
}

} // namespace

bool RasterPreview(OpPreviewInfo& info) {
    if (!info.window || !info.fileName) return false;
    CSRaster& holder = PreviewOf(info.fileName);
    if (!holder.IsValid()) return false;
    plat::HWND window = info.window;
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return false;
    const plat::RECT rect = info.rect;
    const int saved = plat::SaveDC(dc);
    plat::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    holder.Paint(dc, &rect);
    plat::RestoreDC(dc, saved);
    plat::ReleaseDC(window, dc);
    return true;
}

char* RasterImageFileName(const char* initialName, bool check) {
    const char* start = initialName ? initialName : "";
    char* name = new char[std::strlen(start) + 1];
    std::strcpy(name, start);
    char* result = nullptr;
    for (;;) {
        if (!SelectFileName(&name, sfeWork, true, GetFileExtension(kRasterFiles), GetFileFilter(kRasterFiles),
                            true, nullptr, nullptr, nullptr, nullptr, 0, nullptr, RasterPreview, nullptr))
            break;
        if (!check || PreviewOf(name).IsValid()) {
            result = name;
            name = nullptr;
            break;
        }
        SysMessageBox(RasterUnsuitableFileText(), nullptr, plat::MB_ICONEXCLAMATION);
        OpenSaveProvider_UndoSelectFileName(name, true);
    }
    delete[] name;
    PreviewHolder().reset();
    return result;
}
