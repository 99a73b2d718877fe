// flatproject model.step N mode [out.png]: projects a STEP model onto the
// projection N of the 3D window (1 front ... 7 isometric) with the
// hidden-line mode (0 removed, 1 kept, 2 shown; add 4 for transition lines),
// prints how many curves each of the four arrays holds after filtering and
// draws them into a PNG (visible black, hidden blue, transition green,
// hidden transition grey).

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_polygon.h"
#include "platform/gdi/gdi.h"
#include "platform/suite/model3d.h"
#include "predraft/flat_projector.h"
#include "tools/cli.h"

namespace {

// Null slots are skipped here, as in Draw and in the bounding-box loop of main, so the printed
// numbers match the curves that are drawn.
int Count(const PArray<MbCurve2D>& curves) {
    int n = 0;
    for (MbCurve2D* c : curves) n += c != nullptr;
    return n;
}

// Strokes each curve as a polyline through the points CalculatePolygon gives, in one colour. The
// caller passes the same r, scale and margin for all four arrays, which keeps them in register
// with each other.
void Draw(cairo_t* cr, const PArray<MbCurve2D>& curves, const MbRect& r, double scale, double margin, int height,
          double red, double green, double blue) {
    cairo_set_source_rgb(cr, red, green, blue);
    for (MbCurve2D* c : curves) {
        if (!c) continue;
        MbPolygon polygon;
        c->CalculatePolygon(0.01, polygon);
        for (uint32_t i = 0; i < polygon.Count(); ++i) {
            const MbCartPoint p = polygon.GetPoint(i);
            // Cairo's y grows downward, so y is measured up from the bottom margin: with height
            // 800 and margin 20, the corner (r.xmin, r.ymin) lands at pixel (20, 780).
            const double x = margin + (p.x - r.xmin) * scale, y = height - margin - (p.y - r.ymin) * scale;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        // Stroking also clears the path, so the next curve starts afresh.
        cairo_stroke(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char kUsage[] = "usage: flatproject model.step N mode [out.png]\n";
    // A negative N or mode is answered here as an unknown switch, with status 2, because it starts
    // with '-'.
    if (int answer = toolcli::AnswerCommandLine("flatproject", kUsage, "", argc, argv); answer >= 0) return answer;
    if (argc < 4 || argc > 5) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    auto model = suite::Model3D::ReadStep(argv[1], &error);
    if (!model) {
        std::fprintf(stderr, "flatproject: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // atoi gives 0 for text that is not a number.
    const int number = std::atoi(argv[2]);
    const int mode = std::atoi(argv[3]);
    MbPlacement3D place;
    std::string name;
    if (!suite::Model3D::GetProjectionParameters(number, place, &name)) {
        std::fprintf(stderr, "flatproject: no projection %d\n", number);
        return 1;
    }
    DraftViewParameters view(number);
    // The low two bits pick the hidden-line mode and bit 4 adds transition lines: mode 6 gives
    // hidden = 2 with kTransitionLines set.
    view.hidden = mode & 3;
    if (mode & 4) view.flags |= DraftViewParameters::kTransitionLines;
    FlatProjector projector(*model, place, &view, name, nullptr);
    const std::string png = argc > 4 ? argv[4] : "flatproject.png";
    // On the standard error when the picture goes to the standard output.
    std::fprintf(toolcli::MessageStream(png), "visible %d\nhidden %d\ntransition %d\nhidden transition %d\n",
                 Count(projector.visible), Count(projector.hidden), Count(projector.transition),
                 Count(projector.hiddenTransition));
    // One box over all four arrays, so that they share a scale.
    MbRect r;
    for (auto* a : {&projector.visible, &projector.hidden, &projector.transition, &projector.hiddenTransition})
        for (MbCurve2D* c : *a)
            if (c) c->AddYourGabaritTo(r);
    // With nothing to frame, a unit square keeps the divisor below at 1.
    if (r.IsEmpty()) r = MbRect(0, 0, 1, 1);
    const int size = 800;
    const double margin = 20.0;
    // The longer side fills the 760 pixels between the margins, less a thousandth: a 380 x 190 box
    // gets scale 1.998 and spans x from 20 to 779.24.
    const double scale = (size - 2 * margin) / std::max(r.xmax - r.xmin, r.ymax - r.ymin) * 0.999;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.5);
    // Later strokes cover earlier ones, so visible lines go last and stay on top where curves
    // coincide.
    Draw(cr, projector.hiddenTransition, r, scale, margin, size, 0.6, 0.6, 0.6);
    Draw(cr, projector.transition, r, scale, margin, size, 0.0, 0.6, 0.0);
    Draw(cr, projector.hidden, r, scale, margin, size, 0.0, 0.0, 0.8);
    Draw(cr, projector.visible, r, scale, margin, size, 0.0, 0.0, 0.0);
    cairo_destroy(cr);
    // The lambda uses the surface during this call, so the surface is released only afterwards.
    const int written = toolcli::WriteReplacing("flatproject", png, [&](const std::string& newFile) {
        return plat::WriteSurfaceToPng(surface, newFile);
    });
    cairo_surface_destroy(surface);
    return written;
}
