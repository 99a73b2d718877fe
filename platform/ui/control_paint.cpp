/*
 * Draws text, fills, frames and check marks on a caller's DC, with each brush or pen deleted by
 * the helper that made it, and tests mouse points against the client area.
 */
#include "platform/ui/control_paint.h"

namespace plat::ui_detail {

void PaintString(HWND hwnd, HDC dc, const std::string& text, RECT rect, unsigned format, COLORREF colour) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    // With no font from the window, the DC's current one is used.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, format);
    if (oldFont) SelectObject(dc, oldFont);
}

void PaintText(HWND hwnd, HDC dc, RECT rect, unsigned format, COLORREF colour) {
    PaintString(hwnd, dc, WindowText(hwnd), rect, format, colour);
}

void FillSolid(HDC dc, const RECT& r, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF frame) {
    HBRUSH brush = CreateSolidBrush(frame);
    FrameRect(dc, r, brush);
    DeleteObject(brush);
}

bool InClient(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Right and bottom edges are outside: in a client area 100 wide, x = 99 is in and x = 100 is
    // not.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void FillFramed(HDC dc, const RECT& r, COLORREF fill, COLORREF frame) {
    // The fill covers the edge pixels too, so the frame must come second.
    FillSolid(dc, r, fill);
    FrameSolid(dc, r, frame);
}

void DrawCheckMark(HDC dc, const RECT& r, COLORREF colour) {
    int w = r.right - r.left, h = r.bottom - r.top;
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // A 13 by 13 box at 0,0 gives (2,6), (5,9) and (10,3).
    POINT mark[3] = {{r.left + w / 5, r.top + h / 2},
                     {r.left + w * 2 / 5, r.top + h * 3 / 4},
                     {r.left + w * 4 / 5, r.top + h / 4}};
    Polyline(dc, mark, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace plat::ui_detail
