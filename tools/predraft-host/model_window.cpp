/*
 * Shows a model as a flat line drawing in a window of its own. ShowModelWindow registers the
 * window class when needed, stores a pointer to the model in the window and forces the first
 * paint; Proc then hands each paint message to Paint, which takes the polylines from Outlines and
 * fits them to the client area. Nothing is kept between paints, so the projection is worked out
 * anew each time and the model must stay alive as long as the window.
 */
#include "tools/predraft-host/model_window.h"

#include <algorithm>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_polygon.h"
#include "platform/gdi/gdi.h"
#include "predraft/flat_projector.h"

namespace {

const char* const kClass = "Z5Predraft3DWindow";
// Shared by all windows of this class and read only when one is destroyed, so a change also holds
// for a window already open.
bool g_endsLoop = true;
constexpr int kIsometric = 7;

// The isometric view's visible edges as polylines in the plane's frame.
std::vector<std::vector<MbCartPoint>> Outlines(const suite::Model3D& model) {
    MbPlacement3D place;
    suite::Model3D::GetProjectionParameters(kIsometric, place, nullptr);
    PArray<MbCurve2D> visible(0, 16, true);
    DetachVisialLines(model, place, false, &visible, nullptr, nullptr, nullptr, true);
    std::vector<std::vector<MbCartPoint>> lines;
    for (MbCurve2D* c : visible) {
        if (!c) continue;
        MbPolygon polygon;
        c->CalculatePolygon(0.05, polygon);
        std::vector<MbCartPoint>& line = lines.emplace_back();
        for (uint32_t i = 0; i < polygon.Count(); ++i) line.push_back(polygon.GetPoint(i));
    }
    return lines;
}

void Paint(plat::HWND hwnd) {
    plat::PAINTSTRUCT ps;
    plat::HDC dc = plat::BeginPaint(hwnd, &ps);
    plat::RECT client;
    plat::GetClientRect(hwnd, &client);
    plat::HBRUSH white = plat::CreateSolidBrush(plat::RGB(255, 255, 255));
    plat::FillRect(dc, client, white);
    plat::DeleteObject(white);
    const auto* model = reinterpret_cast<const suite::Model3D*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
    if (model) {
        const auto lines = Outlines(*model);
        MbRect r;
        for (const auto& line : lines)
            for (const MbCartPoint& p : line) r.Include(p);
        const double w = client.right - client.left, h = client.bottom - client.top;
        // The 20 pixels are the margin taken off below; a smaller client area would make the scale
        // zero or negative.
        if (!r.IsEmpty() && w > 20 && h > 20) {
            // The longer side of the outline is fitted to the shorter side of the area: 100 by 50
            // units in 640 by 480 pixels give min(620, 460) / 100 = 4.6 pixels a unit. The 1e-9
            // keeps the division from a zero span.
            const double span = std::max({r.xmax - r.xmin, r.ymax - r.ymin, 1e-9});
            const double scale = std::min(w - 20, h - 20) / span;
            const double cx = (r.xmin + r.xmax) / 2, cy = (r.ymin + r.ymax) / 2;
            plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0));
            plat::HGDIOBJ old = plat::SelectObject(dc, pen);
            for (const auto& line : lines) {
                std::vector<plat::POINT> points;
                // Centred on the outline's middle; y is subtracted because window rows grow
                // downwards while the plane's y grows upwards.
                for (const MbCartPoint& p : line)
                    points.push_back({int(w / 2 + (p.x - cx) * scale), int(h / 2 - (p.y - cy) * scale)});
                if (points.size() > 1) plat::Polyline(dc, points.data(), int(points.size()));
            }
            // The old pen goes back first, since a pen must not be deleted while the device
            // context still holds it.
            plat::SelectObject(dc, old);
            plat::DeleteObject(pen);
        }
    }
    plat::EndPaint(hwnd, &ps);
}

plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_PAINT:
        Paint(hwnd);
        return 0;
    case plat::WM_DESTROY:
        if (g_endsLoop) plat::PostQuitMessage(0);
        return 0;
    default:
        return plat::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void ModelWindowEndsLoop(bool ends) { g_endsLoop = ends; }

plat::HWND ShowModelWindow(const suite::Model3D& model, int width, int height) {
    plat::WNDCLASS wc;
    if (!plat::GetClassInfo(kClass, &wc)) {
        wc.proc = Proc;
        wc.className = kClass;
        wc.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
        if (!plat::RegisterClass(wc)) return nullptr;
    }
    plat::HWND hwnd = plat::CreateWindowEx(0, kClass, "3D", plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_SYSMENU, 40, 40, width, height,
                                           nullptr, 0, nullptr, nullptr);
    if (!hwnd) return nullptr;
    // Set before the window is shown, because Paint draws a blank background as long as the
    // pointer is null.
    plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<intptr_t>(&model));
    plat::ShowWindow(hwnd, plat::SW_SHOW);
    plat::UpdateWindow(hwnd);
    return hwnd;
}
