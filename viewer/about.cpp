/*
 * Shows the viewer's About box and supplies the version data behind it. AddViewerVersion stores a
 * version block in a module; ReadVersionValues takes short texts back out of such a block, and
 * ReadAboutTexts prefixes them for display. The dialog template goes into the viewer module on
 * first use, while the version and the picture may come from other modules. The picture child is
 * made in the dialog's constructor, the three value fields are filled in SetupWindow.
 */
#include "viewer/about.h"

#include <cstdio>

#include "platform/owl/gadgets.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "system/version_info.h"
#include "viewer/frame.h"
#include "viewer/strings.h"

using namespace plat;

namespace {
// Style bits are read per window class, so the button's default style and the static's centring
// can share the value 1.
constexpr uint32_t kDefPushButton = 0x01, kBitmapStatic = 0x0E, kCentred = 0x01;

TModule* AboutModule() {
    // The initialiser runs once, so the template is registered a single time, and the returned
    // pointer stays valid until the program ends.
    static TModule module = [] {
        HINSTANCE m = ViewerModule();
        DialogDecl d;
        d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.cx = 200;
        d.cy = 116;
        d.caption = "О программе";
        d.pointSize = 8;
        d.font = "MS Sans Serif";
        const uint32_t v = WS_VISIBLE;
        d.items = {
            {"STATIC", "", IDC_ABOUT_PICTURE, v | kBitmapStatic, 8, 8, 45, 45},
            {"STATIC", "Утилита просмотра документов\nЗОРВЕН", unsigned(-1), v | kCentred, 60, 8, 132, 18},
            {"STATIC", "Версия", unsigned(-1), v, 60, 32, 60, 8},
            {"STATIC", "", IDC_ABOUT_VERSION, v, 124, 32, 68, 8},
            {"STATIC", "Номер сборки", unsigned(-1), v, 60, 42, 60, 8},
            {"STATIC", "", IDC_ABOUT_BUILD, v, 124, 42, 68, 8},
            {"STATIC", "Дата сборки", unsigned(-1), v, 60, 52, 60, 8},
            {"STATIC", "", IDC_ABOUT_DATE, v, 124, 52, 68, 8},
            {"STATIC", "© ОРВЕКС. Все права защищены.\nПрограмма охраняется законом об авторском праве.",
             unsigned(-1), v, 8, 66, 184, 18},
            {"BUTTON", "OK", unsigned(IDOK), v | WS_TABSTOP | kDefPushButton, 75, 94, 50, 14},
        };
        AddDialog(m, unsigned(IDD_ABOUT), d);
        return TModule(m);
    }();
    return &module;
}
} // namespace

#ifndef Z5_BUILD_DATE
#define Z5_BUILD_DATE ""
#endif
#ifndef Z5_FILE_VERSION
// Expands bare into the initialiser of a four-element array: a replacement must be a
// comma-separated list of at most four numbers without parentheses, and those left out become 0.
#define Z5_FILE_VERSION 5, 11, 0, 0
#endif

void AddViewerVersion(HINSTANCE module) {
    VersionDecl v;
    const uint16_t file[4] = {Z5_FILE_VERSION};
    for (int i = 0; i < 4; ++i) v.fileVersion[i] = v.productVersion[i] = file[i];
    v.fileType = 1; // a program
    v.language = 0x0409;
    v.codePage = 1252;
    char version[32];
    std::snprintf(version, sizeof version, "%u.%u.%u.%u", file[0], file[1], file[2], file[3]);
    v.strings = {{"FileDescription", "Document viewer"}, {"FileVersion", version}, {"Comments", Z5_BUILD_DATE}};
    SetVersion(module, v);
}

VersionValues ReadVersionValues(HINSTANCE module) {
    VersionValues values;
    try {
        FsModuleVersionInfo info(module);
        if (const FixedFileInfo* fixed = info.FixedInfo()) {
            char text[40];
            // With 5, 11, 0, 0 the first two numbers give version "5.11" and the third, padded to
            // two digits, gives build "00"; the fourth is left out.
            std::snprintf(text, sizeof text, "%u.%u", unsigned(fixed->fileVersionMS >> 16),
                          unsigned(fixed->fileVersionMS & 0xFFFF));
            values.version = text;
            std::snprintf(text, sizeof text, "%02u", unsigned(fixed->fileVersionLS >> 16));
            values.build = text;
        }
        const char* comments = nullptr;
        // The key joins the language and code page set in AddViewerVersion, 0x0409 in the high
        // half and 1252 (0x04E4) in the low, so they must change together.
        if (info.GetInfoString("Comments", comments, 0x040904E4) && comments) values.date = comments;
    } catch (const FsVersionInfoError&) {
        // No version block: every value stays empty.
    }
    return values;
}

AboutTexts ReadAboutTexts(HINSTANCE module) {
    VersionValues values = ReadVersionValues(module);
    return {"- " + values.version, "- " + values.build, "- " + values.date};
}

AbShowWindow::AbShowWindow(TWindow* parent, int id, TModule* module) : TWindow(parent, id, module) {}

void AbShowWindow::Paint(TDC& dc, bool, TRect&) {
    HINSTANCE module = Module ? Module->GetInstance() : nullptr;
    // The bitmap's resource number is the control's own id, so the picture module must hold it
    // under that number; without a bitmap handle nothing is drawn.
    TBtnBitmap picture(module, ResId(GetId()));
    if (picture.Handle()) picture.Draw(dc, 0, 0);
}

LRESULT AbShowWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(GetHandle(), &ps)) {
            // The inner block ends the life of this wrapper before EndPaint gives the device
            // context back.
            TDC context(dc);
            TRect r(ps.rcPaint);
            Paint(context, ps.erase, r);
        }
        EndPaint(GetHandle(), &ps);
        return 0;
    }
    return TWindow::WindowProc(message, wParam, lParam);
}

ApAboutDialog::ApAboutDialog(TWindow* parent, HINSTANCE versionSource, TModule* pictures)
    : TWindow(parent, nullptr, AboutModule()),
      SiDialog(parent, TResId(unsigned(IDD_ABOUT)), AboutModule(), false),
      versionSource_(versionSource ? versionSource : ViewerModule()) {
    new AbShowWindow(this, IDC_ABOUT_PICTURE, pictures ? pictures : AboutModule());
}

void ApAboutDialog::SetupWindow() {
    // The base call comes first so that the controls are set up before their texts are written.
    SiDialog::SetupWindow();
    AboutTexts texts = ReadAboutTexts(versionSource_);
    SetDlgItemText(HWindow, IDC_ABOUT_VERSION, texts.version.c_str());
    SetDlgItemText(HWindow, IDC_ABOUT_BUILD, texts.build.c_str());
    SetDlgItemText(HWindow, IDC_ABOUT_DATE, texts.date.c_str());
}

void ShowAboutDialog(MyFrame* frame) { ApAboutDialog(frame).Execute(); }
