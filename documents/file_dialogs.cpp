/*
 * Lets the user choose files to open or save, through the provider when it takes the request and
 * otherwise through the system's dialog with an optional preview panel. SelectFileName and
 * SelectFileNames first build the dialog data, then ask the provider, run the dialog if that
 * declined, and finally turn the name buffer into allocated names and remember the folder. The
 * dialog's notifications feed the selected path to the panel, whose window procedure calls the
 * caller's preview function when it paints. The preview switch and the last filter and extension
 * are shared by successive dialogs.
 */
#include "documents/file_dialogs.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "documents/open_save_provider.h"
#include "gui/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "storage/ios.h"
#include "system/folder_options.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"
#include "system/sys_helpers.h"
#include "system/sys_utils.h"

namespace {

// A filter text is a row of pairs, caption|patterns|, where several patterns of one pair are
// parted by semicolons. PrepareFilterIndex counts these pairs, so a bar inside a caption or a
// missing half would shift the index it finds. The short texts from 20431 on are default
// extensions, written without a dot.
const plat::StringDecl kFileDialogStrings[] = {
    {IDS_OPEN_ONE_TITLE, "Выберите файл для открытия"},
    {IDS_OPEN_SEVERAL_TITLE, "Выберите файлы для открытия"},
    {IDS_SAVE_TITLE, "Укажите имя файла для записи"},
    {IDS_PREVIEW_READ_ERROR,
     "При считывании файла документа произошла ошибка. Документ, возможно, отображен некорректно."},
    {IDS_PREVIEW_NO_NAME, "Не определено имя файла документа."},
    {IDS_PREVIEW_FOLDER, "Файл документа не найден в данной папке."},
    {IDS_PREVIEW_SEVERAL, "Селектировано несколько файлов."},
    {IDS_PREVIEW_OFF, "Просмотр выключен."},
    {20371,
     "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Фрагменты чертежа (*.zfr)|*.zfr|ЗОРВЕН-Текстовые документы "
     "(*.zdw)|*.zdw|ЗОРВЕН-Спецификации (*.zsp)|*.zsp|ЗОРВЕН-Документы "
     "(*.zas,*.zpt,*.zdr,*.zfr,*.zdw,*.zsp)|*.zas;*.zpt;*.zdr;*.zfr;*.zdw;*.zsp|Все файлы (*.*)|*.*|"},
    {20372,
     "ЗОРВЕН-Сборки (*.zas)|*.zas|ЗОРВЕН-Детали (*.zpt)|*.zpt|ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-"
     "Фрагменты чертежа (*.zfr)|*.zfr|ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|ЗОРВЕН-Спецификации "
     "(*.zsp)|*.zsp|ЗОРВЕН-Документы (*.zas,*.zpt,*.zdr,*.zfr,*.zdw,*.zsp)|*.zas;*.zpt;*.zdr;*.zfr;*.zdw;*."
     "zsp|Все файлы (*.*)|*.*|"},
    {20373, "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Фрагменты чертежа (*.zfr)|*.zfr|ЗОРВЕН-Документы "
            "(*.zdr,*.zfr)|*.zdr;*.zfr|Все файлы (*.*)|*.*|"},
    {20374,
     "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Фрагменты чертежа (*.zfr)|*.zfr|ЗОРВЕН-Текстовые документы "
     "(*.zdw)|*.zdw|ЗОРВЕН-Спецификации (*.zsp)|*.zsp|ЗОРВЕН-Документы "
     "(*.zdr,*.zfr,*.zdw,*.zsp)|*.zdr;*.zfr;*.zdw;*.zsp|Все файлы (*.*)|*.*|"},
    {20375, "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|Все файлы (*.*)|*.*|"},
    {20376, "ЗОРВЕН-Фрагменты чертежа (*.zfr)|*.zfr|Все файлы (*.*)|*.*|"},
    {20377, "ЗОРВЕН-Детали (*.zpt)|*.zpt|Все файлы (*.*)|*.*|"},
    {20378, "ЗОРВЕН-Сборки (*.zas)|*.zas|Все файлы (*.*)|*.*|"},
    {20379, "ЗОРВЕН-Сборки (*.zas)|*.zas|ЗОРВЕН-Детали (*.zpt)|*.zpt|Все файлы (*.*)|*.*|"},
    {20380, "ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|Все файлы (*.*)|*.*|"},
    {20381, "Все файлы (*.*)|*.*|"},
    {20382, "Спецсимволы З5 и DXF (*.acs)|*.acs|Все файлы (*.*)|*.*|"},
    {20383,
     "Все растровые форматы (*.bmp,*.pcx,*.dcx,*.jpg,*.tif)|*.bmp;*.pcx;*.dcx;*.jpg;*.tif|BMP файлы "
     "(*.bmp)|*.bmp|PCX файлы (*.pcx)|*.pcx|DCX файлы (*.dcx)|*.dcx|JPEG файлы (*.jpg)|*.jpg|TIFF файлы "
     "(*.tif)|*.tif|Все файлы (*.*)|*.*|"},
    {20384, "ЗОРВЕН-Двоичные файлы спецзнаков (*.bss)|*.bss|Все файлы (*.*)|*.*|"},
    {20385, "ЗОРВЕН-Листы чертежа 4.x (*.cad)|*.cad|ЗОРВЕН-Фрагменты 4.x (*.frg)|*.frg|Все файлы (*.*)|*.*|"},
    {20386, "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|ЗОРВЕН-Спецификации "
            "(*.zsp)|*.zsp|ЗОРВЕН-Документы (*.zdr,*.zdw,*.zsp)|*.zdr;*.zdw;*.zsp|Все файлы (*.*)|*.*|"},
    {20387, "Формат ЗОРВЕН-Вектор (*.cv4)|*.cv4|Векторный формат (*.vc4)|*.vc4|Все файлы (*.*)|*.*|"},
    {20388, "Формат AutoCad DWG (*.dwg)|*.dwg|"},
    {20389, "Символьный формат DXF (*.dxf)|*.dxf|Все файлы (*.*)|*.*|"},
    {20390, "Файлы вывода (*.emf)|*.emf|Все файлы (*.*)|*.*|"},
    {20391, "ЗОРВЕН-Фрагменты чертежа (*.zfr)|*.zfr|ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Документы "
            "(*.zdr,*.zfr)|*.zdr;*.zfr|Все файлы (*.*)|*.*|"},
    {20392, "Файлы IGES (*.igs)|*.igs|Все файлы (*.*)|*.*|"},
    {20393,
     "ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|Текстовый файл Windows (*.txt)|*.txt|Текстовый файл DOS "
     "(*.txt)|*.txt|Все файлы (*.*)|*.*|"},
    {20394,
     "ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|Текстовый файл Windows (*.txt)|*.txt|Текстовый файл DOS "
     "(*.txt)|*.txt|Текст в формате RTF (*.rtf)|*.rtf|Все файлы (*.*)|*.*|"},
    {20395, "ЗОРВЕН-Символьный формат (*.zsf)|*.zsf|Все файлы (*.*)|*.*|"},
    {20396, "ЗОРВЕН-Библиотеки моделей (*.l3d)|*.l3d|Все файлы (*.*)|*.*|"},
    {20397, "ЗОРВЕН-Библиотеки типов атрибутов(*.lat)|*.lat|Все файлы (*.*)|*.*|"},
    {20398, "ЗОРВЕН-Библиотеки стилей линий (*.lcs)|*.lcs|Все файлы (*.*)|*.*|"},
    {20399, "ЗОРВЕН-Библиотеки фрагментов (*.lfr)|*.lfr|Все файлы (*.*)|*.*|"},
    {20400, "ЗОРВЕН-Библиотеки стилей штриховок (*.lhs)|*.lhs|Все файлы (*.*)|*.*|"},
    {20401, "ЗОРВЕН-Библиотеки стилей текстов (*.lts)|*.lts|Все файлы (*.*)|*.*|"},
    {20402, "ЗОРВЕН-Библиотеки оформлений (*.lyt)|*.lyt|Все файлы (*.*)|*.*|"},
    {20403, "ЗОРВЕН-Прикладные библиотеки (*.dll)|*.dll|"},
    {20404, "ЗОРВЕН-Предопределенные тексты (*.pdt)|*.pdt|Все файлы (*.*)|*.*|"},
    {20405, "Файлы вывода (*.prn)|*.prn|Все файлы (*.*)|*.*|"},
    {20406, "Текст в формате RTF (*.rtf)|*.rtf|Все файлы (*.*)|*.*|"},
    {20407, "ЗОРВЕН-Прикладные библиотеки (*.rtw)|*.rtw|ЗОРВЕН-Прикладные библиотеки (*.dll)|*.dll|ЗОРВЕН-"
            "Библиотеки фрагментов (*.lfr)|*.lfr|ЗОРВЕН-Библиотеки моделей (*.l3d)|*.l3d|"},
    {20408, "Файлы ACIS (*.sat)|*.sat|Все файлы (*.*)|*.*|"},
    {20409, "ЗОРВЕН-Спецификации (*.zsp)|*.zsp|Все файлы (*.*)|*.*|"},
    {20410, "ЗОРВЕН-Исходные файлы спецзнаков (*.sss)|*.sss|Все файлы (*.*)|*.*|"},
    {20411, "Файлы STL (*.stl)|*.stl|Все файлы (*.*)|*.*|"},
    {20412, "ЗОРВЕН-Таблицы (*.tbl)|*.tbl|Все файлы (*.*)|*.*|"},
    {20413, "ЗОРВЕН-Текстовые шаблоны (*.tdp)|*.tdp|Все файлы (*.*)|*.*|"},
    {20414, "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*|"},
    {20415, "Векторный формат (*.vc5)|*.vc5|Все файлы (*.*)|*.*|"},
    {20416, "Файлы вывода (*.wmf)|*.wmf|Все файлы (*.*)|*.*|"},
    {20417, "Файлы Parasolid (*.x_t;*.xmt_txt;*.xmp_txt)|*.x_t;*.xmt_txt;*.xmp_txt|Все файлы (*.*)|*.*|"},
    {20418, "Файлы STEP AP203 (*.stp;*.step)|*.stp;*.step|Все файлы (*.*)|*.*|"},
    {20419, "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Сборки (*.zas)|*.zas|Все файлы (*.*)|*.*|"},
    {20420, "ЗОРВЕН-Листы чертежа (*.zdr)|*.zdr|ЗОРВЕН-Текстовые документы (*.zdw)|*.zdw|ЗОРВЕН-Спецификации "
            "(*.zsp)|*.zsp|ЗОРВЕН-Детали (*.zpt)|*.zpt|ЗОРВЕН-Сборки (*.zas)|*.zas|ЗОРВЕН-Документы "
            "(*.zdr,*.zdw,*.zsp,*.zpt,*.zas)|*.zdr;*.zdw;*.zsp;*.zpt;*.zas|Все файлы (*.*)|*.*|"},
    {20421, "Файлы IGES (*.igs)|*.igs|Файлы ACIS (*.sat)|*.sat|Все файлы (*.*)|*.*|"},
    {20422, "ЗОРВЕН-Библиотеки фрагментов (*.lfr)|*.lfr|ЗОРВЕН-Библиотеки моделей (*.l3d)|*.l3d|Все файлы "
            "(*.*)|*.*|"},
    {20431, "zdr"},
    {20432, "zfr"},
    {20433, "zdw"},
    {20434, "zsp"},
    {20435, "zpt"},
    {20436, "zas"},
    {20437, "*.*"},
    {20438, "acs"},
    {20439, "bmp"},
    {20440, "bss"},
    {20441, "cad"},
    {20442, "cv4"},
    {20443, "dwg"},
    {20444, "dxf"},
    {20445, "emf"},
    {20446, "igs"},
    {20447, "zsf"},
    {20448, "l3d"},
    {20449, "lat"},
    {20450, "lcs"},
    {20451, "lfr"},
    {20452, "lhs"},
    {20453, "lts"},
    {20454, "lyt"},
    {20455, "ocx"},
    {20456, "pdt"},
    {20457, "prn"},
    {20458, "rtf"},
    {20459, "rtw"},
    {20460, "sat"},
    {20461, "sss"},
    {20462, "stl"},
    {20463, "tbl"},
    {20464, "tdp"},
    {20465, "txt"},
    {20466, "vc5"},
    {20467, "wmf"},
    {20468, "x_t"},
    {20469, "stp"},
};

// The child template with the preview panel; the Save dialog's takes the
// same layout.
plat::DialogDecl PreviewTemplate() {
    plat::DialogDecl t;
    t.style = plat::WS_CHILD | plat::WS_VISIBLE | plat::DS_CONTROL | plat::DS_SETFONT;
    t.cx = 306;
    t.cy = 185;
    const uint32_t child = plat::WS_CHILD | plat::WS_VISIBLE;
    // The placeholder takes the left 204 units, the place of the system's own controls, and the
    // panel, message and switch stand in the 102 units beside it, which makes the width of 306.
    // The message lies 2 units inside its etched frame.
    t.items = {
        {"STATIC", "", plat::kFileTemplatePlaceholder, child, 0, 0, 204, 185},
        {"STATIC", "", IDC_PREVIEW_PANEL, child, 204, 3, 102, 102},
        {"STATIC", "", unsigned(-1), child | plat::SS_ETCHEDFRAME, 204, 108, 102, 44},
        {"STATIC", "", IDC_PREVIEW_TEXT, child, 206, 110, 98, 40},
        {"BUTTON", "В&ыключить просмотр", IDC_PREVIEW_OFF, child | plat::WS_TABSTOP | plat::BS_AUTOCHECKBOX,
         204, 155, 102, 12},
    };
    return t;
}

// Runs during static initialization, so the strings and both templates are registered before a
// dialog can ask for them. Each identifier gets its own copy of the template.
const bool kFileDialogStringsAdded = [] {
    plat::AddStrings(Z5View01Instance(), kFileDialogStrings);
    plat::AddDialog(Z5View01Instance(), IDD_OPEN_PREVIEW, PreviewTemplate());
    plat::AddDialog(Z5View01Instance(), IDD_SAVE_PREVIEW, PreviewTemplate());
    return true;
}();

constexpr uint32_t kDialogFlags = plat::OFN_SHAREAWARE | plat::OFN_PATHMUSTEXIST | plat::OFN_ENABLETEMPLATE;
constexpr size_t kNameBuffer = 0x7FFF;

// Outlives the dialogs: a preview switched off in one dialog is still off in the next, where
// SetupWindow ticks the box to match.
bool g_previewOn = true;
// True while a preview is being drawn. A preview function may cause another paint message, and
// Paint then draws the border only instead of calling the function again from within itself.
bool g_painting = false;
// Allocated once and not freed, so the text stays valid while other static objects are being
// destroyed. The same goes for LastExtension and for the map of preview boxes.
std::string& LastFilter() {
    static auto* text = new std::string;
    return *text;
}
std::string& LastExtension() {
    static auto* text = new std::string;
    return *text;
}

// A resource id here is either a number to look up or a pointer to the text itself. The number 0
// and a null pointer both give an empty text, which callers use for no filter or no extension.
// Without a module the strings of this library are searched.
std::string LoadText(plat::TResId id, plat::TModule* module) {
    if (!id.IsNumber()) return id.Raw() ? id.Raw() : "";
    if (id.Number() == 0) return {};
    const char* text = ItResId(id, module ? module->GetInstance() : Z5View01Instance());
    return text ? text : "";
}

// Strips blanks and tabs at both ends; a text of nothing else gives an empty string. The early
// return also keeps npos out of the length computed below.
std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The receiver must free the copy with delete[], as the name functions below do.
char* NewCopy(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Takes either kind of slash; npos means that the name has no folder.
size_t LastSeparator(const std::string& s) { return s.find_last_of("\\/"); }

// Stores the folder under its kind; a kind other than these three stores nothing. The work folder
// is then passed through CheckPathBackslash whatever the kind was, and set again only if that
// changed it.
void RememberFolder(SfeFileType kind, const std::string& folder) {
    if (kind == sfeWork) SetCurrWorkPath(folder.c_str());
    if (kind == sfeLibs) SetCurrLibsPath(folder.c_str());
    if (kind == sfeSys) SetCurrSysPath(folder.c_str());
    char work[300] = "";
    std::strncpy(work, GetCurrWorkPath() ? GetCurrWorkPath() : "", sizeof work - 2);
    CheckPathBackslash(work);
    if (std::strcmp(work, GetCurrWorkPath() ? GetCurrWorkPath() : "") != 0) SetCurrWorkPath(work);
}

std::string RememberedFolder(SfeFileType kind) {
    const char* folder = kind == sfeWork   ? GetCurrWorkPath()
                         : kind == sfeLibs ? GetCurrLibsPath()
                         : kind == sfeSys  ? GetCurrSysPath()
                                           : nullptr;
    return folder ? folder : "";
}

// ---- The preview panel ----------------------------------------------------------------

class FileViewBox {
public:
    // Puts Proc in place of the control's window procedure and keeps the old one for the messages
    // not handled here. Proc is static and finds its object through the map, so a message that
    // arrives before the entry is made gets the default handling. The object must come from new,
    // since WM_DESTROY deletes it.
    FileViewBox(plat::HWND control, PreviewFunction preview) : control_(control), preview_(preview) {
        previous_ = reinterpret_cast<plat::WNDPROC>(
            plat::SetWindowLongPtr(control, plat::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Proc)));
        Boxes()[control] = this;
    }

    // A new selection: repainted unless it is the same file.
    void TakePath(const std::string& path) {
        // Selecting the same file again would otherwise run a possibly slow preview once more. An
        // empty path does not take this exit, so the panel is repainted with its message when the
        // selection is cleared.
        if (!name_.empty() && !path.empty() && FileNameCompare(name_.c_str(), path.c_str())) return;
        name_ = path;
        plat::InvalidateRect(control_, nullptr, true);
        plat::UpdateWindow(control_);
    }
    // For a change of the preview switch, where the name stays the same and TakePath would return
    // early. UpdateWindow paints at once instead of waiting for the message queue.
    void Repaint() {
        plat::InvalidateRect(control_, nullptr, true);
        plat::UpdateWindow(control_);
    }

private:
    static std::map<plat::HWND, FileViewBox*>& Boxes() {
        static auto* boxes = new std::map<plat::HWND, FileViewBox*>;
        return *boxes;
    }

    static plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
        auto it = Boxes().find(hwnd);
        if (it == Boxes().end()) return plat::DefWindowProc(hwnd, message, wParam, lParam);
        FileViewBox* box = it->second;
        switch (message) {
        case plat::WM_ERASEBKGND: {
            plat::RECT r;
            plat::GetClientRect(hwnd, &r);
            // Leaves the outermost pixels to Border. For a client area of 100 by 100 the fill
            // covers 1 to 98 each way, while the border lines lie on 0 and 99.
            r = plat::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            plat::HBRUSH brush = plat::CreateSolidBrush(GetWorkWindowColor());
            plat::FillRect(plat::HDC(wParam), r, brush);
            plat::DeleteObject(brush);
            return 1;
        }
        case plat::WM_PAINT: {
            // The function paints through a device context of its own; it
            // does so within the paint, so that the picture is shown with it.
            plat::PAINTSTRUCT ps;
            plat::BeginPaint(hwnd, &ps);
            box->Paint();
            plat::EndPaint(hwnd, &ps);
            return 0;
        }
        case plat::WM_DESTROY: {
            // The order matters: the old procedure is copied out because the object is about to
            // go, Release runs while the state is still held, and the map entry is erased before
            // the object is deleted. The old procedure is then restored and gets the message too,
            // so the control can do its own cleanup. Neither box nor the iterator may be used
            // after this.
            plat::WNDPROC previous = box->previous_;
            box->Release();
            Boxes().erase(it);
            plat::SetWindowLongPtr(hwnd, plat::GWLP_WNDPROC, reinterpret_cast<intptr_t>(previous));
            delete box;
            return plat::CallWindowProc(previous, hwnd, message, wParam, lParam);
        }
        default: return plat::CallWindowProc(box->previous_, hwnd, message, wParam, lParam);
        }
    }

    // Draws a sunken edge: the shadow colour up the left side and along the top, then the
    // highlight down the right side and along the bottom. The second pair of lines goes on from
    // where the first ended, so the order of the calls makes the shape. The old pen is selected
    // back before the two pens are deleted, as GDI requires for an object in use.
    void Border() {
        plat::HDC dc = plat::GetDC(control_);
        plat::RECT r;
        plat::GetClientRect(control_, &r);
        plat::HPEN dark = plat::CreatePen(plat::PS_SOLID, 1, plat::GetSysColor(plat::COLOR_BTNSHADOW));
        plat::HPEN light = plat::CreatePen(plat::PS_SOLID, 1, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
        plat::HGDIOBJ old = plat::SelectObject(dc, dark);
        plat::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        plat::LineTo(dc, r.left, r.top);
        plat::LineTo(dc, r.right - 1, r.top);
        plat::SelectObject(dc, light);
        plat::LineTo(dc, r.right - 1, r.bottom - 1);
        plat::LineTo(dc, r.left, r.bottom - 1);
        plat::SelectObject(dc, old);
        plat::DeleteObject(dark);
        plat::DeleteObject(light);
        plat::ReleaseDC(control_, dc);
    }

    // Draws the border, then either calls the preview function or settles on a message for the
    // text field; message 0 clears that field. The state the function leaves in info is copied
    // back after each call, because info is a local and the next paint must hand the same state
    // on.
    void Paint() {
        Border();
        if (!preview_ || g_painting) return;
        g_painting = true;
        unsigned message = 0;
        if (!g_previewOn) {
            message = IDS_PREVIEW_OFF;
        } else if (name_.empty()) {
            message = IDS_PREVIEW_NO_NAME;
        } else {
            plat::HWND dialog = plat::GetParent(control_);
            plat::HCURSOR cursor = plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_WAIT));
            plat::RECT r;
            plat::GetClientRect(control_, &r);
            // The picture gets the client area less 5 pixels on each side, so a panel of 100 by
            // 100 leaves 5 to 95. The final 0 marks an ordinary call; Release passes 1 there.
            OpPreviewInfo info{control_, plat::RECT{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5},
                               nullptr, state_, 0};
            // With several files selected the dialog returns the names in quotes, as in "a.zdr"
            // "b.zdr", and there is no single file to show.
            if (name_.find('"') != std::string::npos) {
                message = IDS_PREVIEW_SEVERAL;
            } else {
                std::error_code ec;
                // A name that is not a regular file still reaches the preview function, with a
                // null file name, so the function must accept null. The message then depends on
                // whether IOSGetIsDirectory returns 0.
                if (!std::filesystem::is_regular_file(plat::HostPath(name_), ec)) {
                    preview_(info);
                    state_ = info.state;
                    message =
                        IOSGetIsDirectory(name_.c_str()) == 0 ? IDS_PREVIEW_FOLDER : IDS_PREVIEW_NO_NAME;
                } else {
                    // Clears the message of the previous file first, so that it does not stand
                    // beside the new picture while a long preview runs.
                    plat::SetDlgItemText(dialog, IDC_PREVIEW_TEXT, "");
                    // The copy lives for this one call. The function must neither keep the pointer
                    // nor replace it in info, since delete[] is applied to that field afterwards.
                    info.fileName = NewCopy(name_);
                    bool ok = preview_(info);
                    delete[] info.fileName;
                    state_ = info.state;
                    message = ok ? 0u : unsigned(IDS_PREVIEW_READ_ERROR);
                }
            }
            plat::SetCursor(cursor);
            // Setting the pointer to where it already is makes the system choose the cursor again
            // for the window under it, so the wait cursor does not linger until the mouse moves.
            plat::POINT p;
            if (plat::GetCursorPos(&p)) plat::SetCursorPos(p.x, p.y);
        }
        plat::SetDlgItemText(plat::GetParent(control_), IDC_PREVIEW_TEXT,
                             message ? static_cast<const char*>(ItResId(message, Z5View01Instance())) : "");
        g_painting = false;
    }

    // The last call: the function frees what its state refers to.
    void Release() {
        // The call has no window, no file and an empty rectangle, only the state and the closing
        // mark 1, so a preview function must look at that mark before it draws.
        if (!preview_) return;
        OpPreviewInfo info{nullptr, plat::RECT{0, 0, 0, 0}, nullptr, state_, 1};
        preview_(info);
    }

    plat::HWND control_;
    PreviewFunction preview_;
    plat::WNDPROC previous_ = nullptr;
    std::string name_;
    intptr_t state_ = 0;
};

// ---- The dialogs ------------------------------------------------------------------------

// The Open or Save dialog of the system: its position, its preview panel and
// the switch of the previews; the Open dialog keeps the read-only box.
template <class Base>
class OpFileDialog : public Base {
public:
    OpFileDialog(plat::HWND parent, plat::TOpenSaveDialog::TData& data, plat::TResId templateId,
                 const char* title, plat::TModule* module, bool open, PreviewFunction preview,
                 const FileNameCheck& check)
        : Base(parent, data, templateId, title, module), open_(open), preview_(preview), check_(check) {}
    bool ReadOnly() const { return readOnly_; }

protected:
    void SetupWindow() override {
        plat::HWND hwnd = this->GetHandle();
        // This window is the child made from the template; the read-only box belongs to the dialog
        // around it, hence GetParent. The preview controls are in the child itself.
        if (open_) readOnly_ = BoxTicked(plat::GetParent(hwnd), plat::kFileReadOnlyBox);
        // The box says "switch off", so its tick is the opposite of g_previewOn.
        if (!g_previewOn) plat::SendMessage(plat::GetDlgItem(hwnd, IDC_PREVIEW_OFF), plat::BM_SETCHECK, 1, 0);
        if (preview_)
            if (plat::HWND panel = plat::GetDlgItem(hwnd, IDC_PREVIEW_PANEL))
                box_ = new FileViewBox(panel, preview_);
    }

    // Handles what the template window receives; 1 means handled, 0 leaves the message to the
    // usual processing. Positioning sees each message first, because it acts on the notification
    // that the dialog is ready and on its destruction.
    intptr_t DialogFunction(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
        plat::HWND hwnd = this->GetHandle();
        OpenSaveDialogPositioning(hwnd, message, wParam, lParam);
        switch (message) {
        case plat::WM_NOTIFY:
            if (reinterpret_cast<plat::NMHDR*>(lParam)->code == plat::CDN_FILEOK && check_) {
                // What the check tells the user over the dialog carries its title.
                SysBoxCaption caption(plat::WindowText(reinterpret_cast<plat::NMHDR*>(lParam)->hwndFrom));
                // The check runs while the dialog is still open, so after a refusal the user can
                // pick another name. Both the message result and the return value of 1 are needed:
                // the first refuses the name, the second says that the result was set.
                if (!check_(reinterpret_cast<plat::OFNOTIFY*>(lParam)->file)) {
                    plat::SetDialogMsgResult(hwnd, 1); // the dialog stays
                    return 1;
                }
            }
            if (reinterpret_cast<plat::NMHDR*>(lParam)->code == plat::CDN_SELCHANGE && box_) {
                std::vector<char> path(kNameBuffer + 1, '\0');
                plat::LRESULT r = plat::SendMessage(plat::GetParent(hwnd), plat::CDM_GETFILEPATH, kNameBuffer,
                                                    plat::LPARAM(path.data()));
                // The answer is a length, negative on failure. A result that is not positive or
                // would not fit the buffer becomes an empty path, and the panel then says that
                // there is no name.
                box_->TakePath(r > plat::LRESULT(kNameBuffer) || r <= 0 ? std::string()
                                                                        : std::string(path.data()));
            }
            return 0;
        case plat::WM_COMMAND:
            if (plat::LOWORD(wParam) == IDC_PREVIEW_OFF) {
                g_previewOn = !BoxTicked(hwnd, IDC_PREVIEW_OFF);
                if (box_) box_->Repaint();
                return 1;
            }
            if (plat::LOWORD(wParam) == plat::kFileReadOnlyBox && open_) {
                // The tick is copied on each click because the control no longer exists when
                // ReadOnly is asked after Execute.
                readOnly_ = BoxTicked(plat::GetParent(hwnd), plat::kFileReadOnlyBox);
                return 1;
            }
            return 0;
        case plat::WM_DESTROY:
            box_ = nullptr; // the panel goes with its window
            return 0;
        default: return 0;
        }
    }

private:
    static bool BoxTicked(plat::HWND dialog, int id) {
        return plat::SendMessage(plat::GetDlgItem(dialog, id), plat::BM_GETCHECK, 0, 0) == 1;
    }

    bool open_;
    PreviewFunction preview_;
    // A reference, so the caller's check must outlive the dialog. The default argument of
    // RunDialog does, as a temporary lasts until the whole call has ended.
    const FileNameCheck& check_;
    // Not owned: the box deletes itself when the panel is destroyed. The pointer is cleared in
    // WM_DESTROY of this window, which comes before that of its children.
    FileViewBox* box_ = nullptr;
    bool readOnly_ = false;
};
using OpFileOpenDialog = OpFileDialog<plat::TFileOpenDialog>;
using OpFileSaveDialog = OpFileDialog<plat::TFileSaveDialog>;

// Phase 0 goes out before a choice and phase 1 after it, and a main window may count on the pair.
// A return added between the two calls in the functions below would break it.
void Notice(plat::WPARAM phase) {
    if (plat::HWND main = GetMainWindow()) plat::SendMessage(main, WM_Z5_FILE_DIALOG, phase, 0);
}

// The dialog data of both functions.
void MakeData(OpFileDialogData& data, SfeFileType kind, bool open, bool several,
              plat::TResId defaultExtension, plat::TResId filter, plat::TModule* module, unsigned long* flags,
              unsigned long* flagsOff) {
    // Without flags from the caller the read-only box is hidden; with them the caller decides
    // about it. The fixed flags are added in both cases.
    data.Flags = flags ? uint32_t(*flags) | kDialogFlags : kDialogFlags | plat::OFN_HIDEREADONLY;
    if (several) data.Flags |= plat::OFN_ALLOWMULTISELECT;
    data.Flags |= open ? plat::OFN_FILEMUSTEXIST : plat::OFN_NOREADONLYRETURN | plat::OFN_OVERWRITEPROMPT;
    // Comes after the additions so that the caller can take away the built-in flags as well, for
    // example OFN_OVERWRITEPROMPT when saving.
    if (flagsOff) data.Flags &= ~uint32_t(*flagsOff);
    data.InitialDir = RememberedFolder(kind);
    // The texts are kept beyond this call because the provider is given them as C strings later,
    // through LastFilter and LastExtension.
    LastFilter() = LoadText(filter, module);
    LastExtension() = LoadText(defaultExtension, module);
    data.Filter = LastFilter();
    data.DefExt = LastExtension();
    data.FilterIndex = 0;
    // Looks for the filter that fits the default extension. An extension given as the number 0
    // means there is none, and the index stays 0.
    if (!data.Filter.empty() && !(defaultExtension.IsNumber() && defaultExtension.Number() == 0))
        PrepareFilterIndex(data, data.DefExt.c_str());
}

// Runs the dialog on the data; readOnly receives the read-only box of an Open dialog.
bool RunDialog(OpFileDialogData& data, bool open, plat::HWND parent, plat::HINSTANCE templateInstance,
               unsigned templateId, unsigned title, PreviewFunction preview, bool& readOnly,
               const FileNameCheck& check = {}) {
    const char* caption = ItResId(title, Z5View01Instance());
    // Declared before the dialog, which gets a pointer to it, and therefore destroyed after it.
    plat::TModule templateModule(templateInstance);
    if (open) {
        OpFileOpenDialog dialog(parent, data, templateId, caption, &templateModule, true, preview, check);
        bool ok = dialog.Execute() == plat::IDOK;
        // Read after Execute, since the box is followed only while the dialog runs. It is taken
        // over even when the user cancels.
        readOnly = dialog.ReadOnly();
        return ok;
    }
    OpFileSaveDialog dialog(parent, data, templateId, caption, &templateModule, false, preview, check);
    readOnly = false;
    return dialog.Execute() == plat::IDOK;
}

plat::HWND ParentWindow(plat::TWindow* parent) { return parent ? parent->GetHandle() : GetLastPopupWindow(); }

} // namespace

// ---- Filters ------------------------------------------------------------------------

unsigned GetFileFilter(OpenSaveFilters kind) {
    // Kind 0 has a fixed filter of its own; the others follow the first filter id in the order of
    // the enumeration, so the string table and the enumeration must be changed together.
    return kind == 0 ? 20372u : unsigned(IDS_FILTER_FIRST + kind);
}

unsigned GetFileExtension(OpenSaveFilters kind) {
    // Indexed by the filter kind, because several kinds share an extension: kinds 0 to 4 give
    // 20431 ("zdr"), kind 5 gives 20432 ("zfr"), and kinds 6 and 8 both give 20435 ("zpt"). A new
    // kind needs an entry here and a wider range check below; a kind outside 0 to 51 gives 0.
    static const unsigned short kExtensions[52] = {
        20431, 20431, 20431, 20431, 20431, 20432, 20435, 20436, 20435, 20433, 20437, 20438, 20439,
        20440, 20441, 20431, 20442, 20443, 20444, 20445, 20432, 20446, 20433, 20433, 20447, 20448,
        20449, 20450, 20451, 20452, 20453, 20454, 20455, 20456, 20457, 20458, 20459, 20460, 20434,
        20461, 20462, 20463, 20464, 20465, 20466, 20467, 20468, 20469, 20431, 20431, 20446, 20451,
    };
    return kind >= 0 && kind <= 51 ? kExtensions[kind] : 0;
}

const char* GetTextFileFilter(OpenSaveFilters kind) {
    return ItResId(GetFileFilter(kind), Z5View01Instance());
}

const char* GetTextFileExtension(OpenSaveFilters kind) {
    return ItResId(GetFileExtension(kind), Z5View01Instance());
}

// Finds the first pair whose patterns contain the extension and stores its number, counted from 1;
// without a match the index is left as it was. Captions are skipped, though they often repeat the
// pattern. In string 20371 "zdw" is found in pair 3, while "zpt" has no pair of its own and is
// found in pair 5, the one that joins the document types.
void PrepareFilterIndex(OpFileDialogData& data, const char* extension) {
    if (!extension || !*extension) return;
    const std::string wanted = std::string("*.") + extension;
    int pair = 0;
    size_t i = 0;
    for (;;) {
        size_t bar = data.Filter.find('|', i);
        if (bar == std::string::npos) return;
        size_t end = data.Filter.find('|', bar + 1);
        // A filter text without the closing bar is accepted: its last pattern then runs to the end
        // of the text.
        if (end == std::string::npos) end = data.Filter.size();
        ++pair;
        if (data.Filter.substr(bar + 1, end - bar - 1).find(wanted) != std::string::npos) {
            data.FilterIndex = pair;
            return;
        }
        if (end >= data.Filter.size()) return;
        i = end + 1;
    }
}

// The dialog hands back the names chosen as they are: blanks at their ends
// are the names' own (the dialog dropped those of a name typed with them
// where no file has them; a provider's name comes trimmed).
void PrepareFileResult(char** name, OpFileDialogData& data, SfeFileType kind) {
    // Copied before the old name is freed. The old name must be null or come from new[], and the
    // caller owns the new one.
    std::string chosen = data.FileName.data();
    delete[] * name;
    *name = NewCopy(chosen);
    size_t cut = LastSeparator(chosen);
    RememberFolder(kind, cut == std::string::npos ? std::string() : chosen.substr(0, cut));
}

// Reads the two layouts of a multiple choice. Several files come as the folder and then the bare
// names, each ended by a zero: "/w", "a.zdr", "b.zfr" becomes "/w/a.zdr" and "/w/b.zfr". A single
// file comes as one full name with nothing after it. The names are appended to the list as new[]
// copies that the caller frees.
void PrepareFileResult(SArray<char*>& names, OpFileDialogData& data, SfeFileType kind) {
    const char* p = data.FileName.data();
    const char* end = p + data.FileName.size();
    std::string folder = p;
    p += folder.size() + 1;
    std::vector<std::string> files;
    while (p < end && *p) {
        files.emplace_back(p);
        p += files.back().size() + 1;
    }
    if (files.empty()) { // one full name
        // Splits the single name so that both layouts share the code below: "/w/a.zdr" becomes the
        // folder "/w" and the file "a.zdr". For "/a.zdr" the folder would come out empty, which
        // stands for no folder at all, so it is set to "/".
        size_t cut = LastSeparator(folder);
        if (cut == std::string::npos) {
            files.push_back(folder);
            folder.clear();
        } else {
            files.push_back(folder.substr(cut + 1));
            folder.erase(cut);
            if (folder.empty()) folder = "/";
        }
    }
    // Drops a trailing separator, so "/w/" does not lead to "/w//a.zdr". The size test keeps the
    // root itself.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    for (const std::string& f : files) {
        std::string full = folder.empty() ? f : folder == "/" ? "/" + f : folder + "/" + f;
        names.Add(NewCopy(full));
    }
    RememberFolder(kind, folder);
}

void OpenSaveDialogPositioning(plat::HWND templateWindow, unsigned message, uintptr_t, intptr_t lParam) {
    plat::HWND dialog = plat::GetParent(templateWindow);
    if (message == plat::WM_NOTIFY && reinterpret_cast<plat::NMHDR*>(lParam)->code == plat::CDN_INITDONE) {
        plat::TPoint p = SiDialog::GetStartPosition(kFileDialogPositionKey);
        plat::RECT r;
        plat::GetWindowRect(dialog, &r);
        // INT_MAX in either coordinate stands for no stored position, and the dialog is centred: a
        // 600 by 400 dialog on a 1920 by 1080 screen goes to 960 - 300 = 660 and 540 - 200 = 340.
        if (p.x == INT_MAX || p.y == INT_MAX) {
            int w = r.right - r.left, h = r.bottom - r.top;
            plat::SetWindowPos(dialog, nullptr, plat::GetSystemMetrics(plat::SM_CXSCREEN) / 2 - w / 2,
                               plat::GetSystemMetrics(plat::SM_CYSCREEN) / 2 - h / 2, 0, 0,
                               plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        } else {
            plat::SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        }
        ZGReLoadDlg(templateWindow, Z5View01Instance(), IDD_OPEN_PREVIEW, true);
        ConvertLangWindow(templateWindow);
    } else if (message == plat::WM_DESTROY && plat::IsWindow(dialog)) {
        // The template window is destroyed while the dialog around it still exists, so the
        // dialog's last position can still be read here and stored for the next start.
        plat::RECT r;
        plat::GetWindowRect(dialog, &r);
        plat::TPoint p(r.left, r.top);
        SiDialog::SetStartPosition(kFileDialogPositionKey, p);
    }
}

bool FilePreviewSwitch() { return g_previewOn; }

// ---- The two functions -----------------------------------------------------------------

bool SelectFileName(char** name, SfeFileType folderKind, bool open, plat::TResId defaultExtension,
                    plat::TResId filter, bool useProvider, plat::TModule* module, plat::TWindow* parent,
                    unsigned long* flags, unsigned long* flagsOff, unsigned templateId, int* filterIndex,
                    PreviewFunction preview, ZorvenDocument* document, const FileNameCheck& check) {
    OpFileDialogData data;
    MakeData(data, folderKind, open, false, defaultExtension, filter, module, flags, flagsOff);
    // An index from the caller wins over the one MakeData found by extension; 0 or less leaves
    // that one in force.
    if (filterIndex && *filterIndex > 0) data.FilterIndex = *filterIndex;
    // Keeps the full name for the provider, because the caller's buffer is cut down to the bare
    // file name just below.
    const std::string given = *name ? *name : "";
    if (*name) {
        std::string n = *name;
        size_t cut = LastSeparator(n);
        if (cut != std::string::npos) {
            data.InitialDir = n.substr(0, cut);
            // Shifts the bare name to the front within the same buffer; the ranges overlap, hence
            // memmove. The count includes the closing zero: for "/w/a.zdr" the size is 8 and cut
            // is 2, so 6 bytes move, "a.zdr" and its zero, and "/w" becomes the initial folder.
            std::memmove(*name, *name + cut + 1, n.size() - cut);
        }
        std::strncpy(data.FileName.data(), *name, data.FileName.size() - 1);
    }
    // The caller's module is used only together with the caller's template; the built-in preview
    // templates are registered in this library. With neither a template nor a preview the id is 0.
    plat::HINSTANCE templateModule = templateId && module ? module->GetInstance() : Z5View01Instance();
    unsigned tmpl = templateId ? templateId
                    : preview  ? unsigned(open ? IDD_OPEN_PREVIEW : IDD_SAVE_PREVIEW)
                               : 0u;

    Notice(0);
    bool result = false, decided = false, readOnly = false;
    if (useProvider) {
        // The provider gets the filter for opening but the default extension for saving.
        OpenSaveProvider_SetParam(open ? LastFilter().c_str() : LastExtension().c_str(), preview != nullptr);
        int r = open ? OpenSaveProvider_OpenFile(data.FileName.data(), kNameBuffer, given.c_str(),
                                                 data.Flags & plat::OFN_HIDEREADONLY)
                     : OpenSaveProvider_SaveFile(data.FileName.data(), kNameBuffer, given.c_str(), document);
        // -1 means that the provider leaves the choice to the system's dialog. Any other answer is
        // final, 0 being no file chosen, and the dialog is then not shown.
        if (r != -1) {
            decided = true;
            result = r != 0;
            // The provider's name comes without the blanks around it.
            const std::string taken = Trimmed(data.FileName.data());
            // The trimmed name is a separate string, so the buffer can be cleared under it.
            // Clearing is needed because string::copy writes no closing zero and the old, longer
            // text would show behind the name.
            std::memset(data.FileName.data(), 0, data.FileName.size());
            taken.copy(data.FileName.data(), data.FileName.size() - 1);
        }
    }
    if (!decided)
        result = RunDialog(data, open, ParentWindow(parent), templateModule, tmpl,
                           open ? IDS_OPEN_ONE_TITLE : IDS_SAVE_TITLE, preview, readOnly, check);
    Notice(1);
    if (result) {
        PrepareFileResult(name, data, folderKind);
        // Only a name from the system's dialog is tested for access; one from the provider is
        // taken as it is.
        if (open && !decided && !IsEnableAccesToFile(*name, false)) result = false;
        if (decided && check && !check(*name)) result = false; // the dialog checked its own
    }
    // The caller's flags are updated only when opening, and after a cancel as well, with
    // OFN_READONLY added if the box was ticked.
    if (open && flags) {
        if (readOnly) data.Flags |= plat::OFN_READONLY;
        *flags = data.Flags;
    }
    if (filterIndex) *filterIndex = data.FilterIndex;
    return result;
}

bool SelectFileNames(SArray<char*>& names, SfeFileType folderKind, plat::TResId defaultExtension,
                     plat::TResId filter, bool useProvider, plat::TModule* module, plat::TWindow* parent,
                     unsigned long* flags, unsigned long* flagsOff, unsigned templateId, int* filterIndex,
                     PreviewFunction preview) {
    OpFileDialogData data;
    MakeData(data, folderKind, true, true, defaultExtension, filter, module, flags, flagsOff);
    if (filterIndex && *filterIndex > 0) data.FilterIndex = *filterIndex;
    plat::HINSTANCE templateModule = templateId && module ? module->GetInstance() : Z5View01Instance();
    unsigned tmpl = templateId ? templateId : preview ? unsigned(IDD_OPEN_PREVIEW) : 0;

    Notice(0);
    bool result = false, decided = false, readOnly = false;
    if (useProvider) {
        OpenSaveProvider_SetParam(LastFilter().c_str(), preview != nullptr);
        int r = OpenSaveProvider_OpenFiles(data.FileName.data(), kNameBuffer, nullptr,
                                           data.Flags & plat::OFN_HIDEREADONLY);
        if (r != -1) {
            decided = true;
            result = r != 0;
            if (result) {
                // The provider returns full names parted by bars, so " /w/a.zdr | /w/b.zdr" gives
                // two names. Empty pieces are skipped. At the last piece bar is set to the size,
                // which moves i past the end and stops the loop. The folder of the last name is
                // the one remembered.
                std::string all = data.FileName.data(), last;
                for (size_t i = 0; i <= all.size();) {
                    size_t bar = all.find('|', i);
                    if (bar == std::string::npos) bar = all.size();
                    std::string one = Trimmed(all.substr(i, bar - i).c_str());
                    if (!one.empty()) {
                        names.Add(NewCopy(one));
                        last = one;
                    }
                    i = bar + 1;
                }
                size_t cut = LastSeparator(last);
                if (!last.empty())
                    RememberFolder(folderKind,
                                   cut == std::string::npos ? std::string() : last.substr(0, cut));
            }
        }
    }
    if (!decided) {
        // The list may hold names from before the call; this mark keeps the access check and the
        // deletion away from them.
        const uint32_t before = names.Count();
        result = RunDialog(data, true, ParentWindow(parent), templateModule, tmpl, IDS_OPEN_SEVERAL_TITLE,
                           preview, readOnly);
        if (result) {
            PrepareFileResult(names, data, folderKind);
            // Goes backwards so that removing a name does not shift those still to be checked.
            // With 2 names before and 5 now, it looks at 4, 3 and 2. The text is freed here
            // because it was allocated by NewCopy and the list holds bare pointers.
            for (uint32_t i = names.Count(); i-- > before;)
                if (!IsEnableAccesToFile(names[i], false)) {
                    delete[] names[i];
                    names.RemoveAt(i);
                }
        }
    }
    Notice(1);
    if (flags) {
        if (readOnly) data.Flags |= plat::OFN_READONLY;
        *flags = data.Flags;
    }
    if (filterIndex) *filterIndex = data.FilterIndex;
    return names.Count() > 0;
}
