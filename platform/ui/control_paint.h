#pragma once
// Painting helpers shared by the window system's controls; not for other code.
#include <map>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace plat::ui_detail {

// The control's text (or the given one) in its font, drawn with the format.
void PaintText(HWND hwnd, HDC dc, RECT rect, unsigned format, COLORREF colour);
void PaintString(HWND hwnd, HDC dc, const std::string& text, RECT rect, unsigned format, COLORREF colour);
// Fills a rectangle and frames it with one-pixel lines.
void FillFramed(HDC dc, const RECT& r, COLORREF fill, COLORREF frame);
void FillSolid(HDC dc, const RECT& r, COLORREF fill);
// Frames a rectangle with one-pixel lines and leaves its inside as it is.
void FrameSolid(HDC dc, const RECT& r, COLORREF frame);
// A check mark inside the rectangle.
void DrawCheckMark(HDC dc, const RECT& r, COLORREF colour);

// Whether a mouse message's point (lParam) is inside the window's client area.
bool InClient(HWND hwnd, LPARAM lParam);

// Runs paint(dc, client rectangle) between BeginPaint and EndPaint.
template <class Paint>
void Painted(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(hwnd, &ps)) {
        RECT r;
        GetClientRect(hwnd, &r);
        paint(dc, r);
    }
    EndPaint(hwnd, &ps);
}

// The per-window record of a control kind, made on first use and dropped
// with the window.
template <class Data>
class ControlTable {
public:
    Data& operator[](HWND hwnd) { return map()[hwnd]; }
    Data* Find(HWND hwnd) {
        auto it = map().find(hwnd);
        return it == map().end() ? nullptr : &it->second;
    }
    void Erase(HWND hwnd) { map().erase(hwnd); }

private:
    static std::map<HWND, Data>& map() {
        static auto* records = new std::map<HWND, Data>;
        return *records;
    }
};

void RegisterListControls(); // "LISTBOX", "COMBOBOX" and the dropped list
void RegisterTreeView();
void RegisterTabControls(); // "SysTabControl32" and "tooltips_class32"
void RegisterProgressControl(); // "msctls_progress32"

} // namespace plat::ui_detail
