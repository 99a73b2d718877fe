/*
 * Draws one annotation symbol through the current GrDraw tool and answers the tangent and fill
 * questions of lines that end in terminators. PutAnnSymbol builds a matrix from turn, scale and
 * position, then draws the symbol's curves, walks its terminator path or, when there is neither,
 * draws a triangle from the caller's point and direction. Strokes go through DevicePen, which
 * clamps far points, while a fill needs strictly rounded corners and is dropped whole if one
 * fails. The tool's matrix stack and annotation scale are shared state, so fill polygons must be
 * computed before the matrix is popped. A static object offers the same functions through
 * SymbolCalls.
 */
#include "drawing/symbols/put_symbol.h"

#include <cmath>
#include <numbers>

#include "drawing/model/curve_obj.h"
#include "drawing/model/draw_tool.h"
#include "drawing/shapes/symbol_calls.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/terminators.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr double kMaxDevice = 2147483647.0;
constexpr double kMinDevice = -2147483648.0;

bool Finite(const MbCartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Walks device points into the tool's context; a point that cannot be
// converted breaks the stroke, so the next point moves to its place.
class DevicePen {
public:
    explicit DevicePen(GrDraw& tool) : tool_(tool), dc_(tool.GetDC()) {}

    // A point of the current annotation frame.
    void To(double x, double y, bool drawTo) {
        double lx = 0.0, ly = 0.0;
        tool_.AnnXYtoLP(x, y, lx, ly);
        long dx = 0, dy = 0;
        // Only a value that is not a number fails here, as large ones are clamped. For the points
        // A, bad, C, D the pen moves to A, moves to C and draws to D, so no false line joins A and
        // C.
        if (!SaturatingRound(lx, dx) || !SaturatingRound(ly, dy)) {
            broken_ = true;
            return;
        }
        if (dc_) {
            if (drawTo && !broken_)
                dc_->LineTo(dx, dy);
            else
                dc_->MoveTo(dx, dy);
        }
        broken_ = false;
    }

private:
    GrDraw& tool_;
    GDC* dc_;
    // Starts broken, so the first point is a move even if the caller asks for a line.
    bool broken_ = true;
};

// A point of the current annotation frame as a strictly rounded device point.
bool StrictDevicePoint(GrDraw& tool, double x, double y, plat::POINT& p) {
    double lx = 0.0, ly = 0.0;
    tool.AnnXYtoLP(x, y, lx, ly);
    long dx = 0, dy = 0;
    if (!StrictRound(lx, dx) || !StrictRound(ly, dy)) return false;
    p.x = dx;
    p.y = dy;
    return true;
}

// The triangle terminators, drawn in the caller's frame: the apex H along
// the direction, the base through the point (60: square to the direction,
// 59: along the frame's x axis); the base is not stroked.
void PutTriangle(GrDraw& tool, uint16_t number, const MbCartPoint& p, const MbDirection& d, bool noFill) {
    float w = 0.0f;
    // The direction must have unit length, since it scales both height and base. With d = (0, 1)
    // the apex is (x, y + h) and the base runs between (x - w, y) and (x + w, y) for both numbers;
    // with another direction only the base of 60 turns.
    const double h = GetTriangleSymbolHeight(&w);
    const MbCartPoint apex(p.x + h * d.x, p.y + h * d.y);
    MbCartPoint a, b;
    if (number == 60) {
        a = MbCartPoint(p.x + w * d.y, p.y - w * d.x);
        b = MbCartPoint(p.x - w * d.y, p.y + w * d.x);
    } else {
        a = MbCartPoint(p.x - w, p.y);
        b = MbCartPoint(p.x + w, p.y);
    }
    DevicePen pen(tool);
    pen.To(a.x, a.y, false);
    pen.To(apex.x, apex.y, true);
    pen.To(b.x, b.y, true);
    if (noFill || !TriangleFillOption()) return;
    plat::POINT corners[3];
    // A clamped corner would change the filled shape, so one corner out of range cancels the fill
    // and leaves just the two stroked sides.
    if (StrictDevicePoint(tool, apex.x, apex.y, corners[0]) &&
        StrictDevicePoint(tool, a.x, a.y, corners[1]) && StrictDevicePoint(tool, b.x, b.y, corners[2]))
        FillDevicePolygon(corners, 3);
}

bool IsArrowhead(uint16_t number) {
    return number == 51 || number == 52 || number == 54 || number == 55 || number == 56;
}

// The calls of the curve and point objects, installed when the library loads.
class SystemSymbolCalls : public SymbolCalls {
public:
    SystemSymbolCalls() { previous_ = Install(this); }
    ~SystemSymbolCalls() override {
        // Puts the earlier calls back only while this object is still the installed one; otherwise
        // it would throw out whatever was installed after it.
        if (Installed() == this) Install(previous_);
    }

    // The leading :: in these bodies is needed: the members hide the global functions of the same
    // name, and an unqualified call would recurse.
    void PutAnnSymbol(const WsStyleId& id, const MbCartPoint& at, const MbDirection* direction,
                      bool turnWithSystem, bool noFill) override {
        ::PutAnnSymbol(id, at, direction, turnWithSystem, noFill);
    }
    bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& id, MbDirection& direction,
                             MbCartPoint& point) override {
        return ::CalcDirectionSymbol(curve, atBegin, id, direction, point);
    }
    float GetTriangleSymbolHeight(float* halfBase) override { return ::GetTriangleSymbolHeight(halfBase); }
    bool GetGabaritOnScreen(const WsStyleId& id, MbRect& box, double scale) override {
        GrSysSymbolsBank::Get()->GetGabaritOnScreen(id, box, scale);
        return true;
    }
    GrPen* GetSymbolPen(const WsStyleId& id) override {
        const MdAnnSymbol* symbol = GrSysSymbolsBank::Get()->GetSymbol(id);
        return symbol ? symbol->GetPen() : nullptr;
    }

private:
    SymbolCalls* previous_ = nullptr;
};

SystemSymbolCalls g_calls;

} // namespace

bool SaturatingRound(double v, long& out) {
    if (std::isnan(v)) return false;
    if (v > kMaxDevice) {
        out = 2147483647L;
        return true;
    }
    if (v < kMinDevice) {
        out = -2147483647L - 1;
        return true;
    }
    // Adds half away from zero and truncates: 2.5 gives 3, -2.5 gives -3 and 0 gives 0. The tests
    // above bound the sum, so 2147483647.0 becomes 2147483647.5 and truncates back into range.
    out = long(v > 0.0 ? v + 0.5 : v - 0.5);
    return true;
}

bool StrictRound(double v, long& out) {
    // The negated form also refuses a value that is not a number, because both comparisons are
    // then false.
    if (!(v > -kMaxDevice && v < kMaxDevice)) return false;
    return SaturatingRound(v, out);
}

std::vector<plat::POINT> GetArrowFillPolygon(const TerminatorPath& path) {
    std::vector<plat::POINT> points;
    GrDraw* tool = GrDraw::Tool;
    if (!tool || !path.id) return points;
    // The sizes come from the path itself, so the path must have been started before this call, as
    // PutAnnSymbol does.
    const float a = path.a, b = path.b, c = path.c;
    std::vector<MbCartPoint> frame;
    // Each outline starts and ends at the origin. 51 and 56 visit both (b, c) and (b, -c), 54 and
    // 55 only the first, and 52 is the outline of 51 with x negated.
    switch (path.id->GetNumber()) {
    case 51:
    case 56: frame = {{0, 0}, {b, c}, {a, 0}, {b, -c}, {0, 0}}; break;
    case 54:
    case 55: frame = {{0, 0}, {b, c}, {a, 0}, {0, 0}}; break;
    case 52: frame = {{0, 0}, {-b, c}, {-a, 0}, {-b, -c}, {0, 0}}; break;
    default: return points;
    }
    points.resize(frame.size());
    for (size_t i = 0; i < frame.size(); ++i)
        if (!StrictDevicePoint(*tool, frame[i].x, frame[i].y, points[i])) return {};
    return points;
}

void FillDevicePolygon(const plat::POINT* points, int count) {
    GrDraw* tool = GrDraw::Tool;
    GDC* dc = tool ? tool->GetDC() : nullptr;
    // The count test also accepts the empty polygon that GetArrowFillPolygon returns on failure,
    // so callers need not check for it.
    if (!points || count < 3 || !dc) return;
    plat::HRGN region = plat::CreatePolygonRgn(points, count, plat::ALTERNATE);
    plat::HBRUSH brush = plat::CreateSolidBrush(CacheCurrentPen(nullptr));
    // FillRgn takes over neither handle, so both are deleted below, including when only one of
    // them could be created.
    if (region && brush) plat::FillRgn(dc->GetHDC(), region, brush);
    if (region) plat::DeleteObject(region);
    if (brush) plat::DeleteObject(brush);
}

void PutAnnSymbol(const WsStyleId& id, const MbCartPoint& at, const MbDirection* direction,
                  bool turnWithSystem, bool noFill) {
    GrDraw* tool = GrDraw::Tool;
    if (!tool || !Finite(at)) return;
    if (direction && !(std::isfinite(direction->x) && std::isfinite(direction->y))) return;
    MdAnnSymbol* symbol = GrSysSymbolsBank::Get()->GetSymbol(id);
    if (!symbol) return;
    const uint32_t n = symbol->CurveCount();
    if (n == 0 && !symbol->IsByPath()) return;

    MbMatrix m;
    m.Init();
    // Taking a full turn off the system's angle leaves the rotation itself unchanged.
    if (direction)
        m.Rotate(*direction);
    else if (turnWithSystem || id.GetValue() == 58)
        m.Rotate(tool->GetCurrentCSAngle() - 2.0 * std::numbers::pi);

    // A symbol that is not fixed size keeps its size on the screen.
    const double s = tool->GetViewScale();
    // A scale of 0 or infinity has no usable inverse, and 1 needs no correction. At a view scale
    // of 4 the symbol is drawn with the factor 0.25.
    const bool compensate = !symbol->IsFixedSize() && s != 1.0 && s != 0.0 && std::isfinite(s);
    const double savedAnnScale = tool->GetAnnScale();
    if (compensate) {
        m.Scale(1.0 / s);
        tool->SetAnnScale(1.0 / s);
    }
    // The move comes after the scale, so that the scale acts on the symbol and not on its
    // position.
    m.Move(at.x, at.y);

    if (n > 0) {
        tool->PushMatrix(m, false);
        for (TaCurve* curve : *symbol->Curves())
            if (curve) curve->Put();
        tool->PopMatrix(false);
    } else {
        TerminatorPath path;
        path.id = &id;
        // The call with true starts the path and fails for an id that has none, which leads to the
        // triangles below; the calls with false then deliver one vertex each.
        if (NextTerminatorVertex(path, true)) {
            tool->PushMatrix(m, false);
            DevicePen pen(*tool);
            while (NextTerminatorVertex(path, false)) pen.To(path.x, path.y, path.drawTo & 1);
            if (!noFill && ArrowFillOption()) {
                // Has to run while m is still pushed, because the polygon is mapped through the
                // tool's current matrix.
                const std::vector<plat::POINT> polygon = GetArrowFillPolygon(path);
                FillDevicePolygon(polygon.data(), int(polygon.size()));
            }
            tool->PopMatrix(false);
        } else if ((id.GetNumber() == 59 || id.GetNumber() == 60) && direction) {
            PutTriangle(*tool, id.GetNumber(), at, *direction, noFill);
        }
    }
    // Every early return lies above the first SetAnnScale, so the saved scale is put back on each
    // path that changed it.
    if (compensate) tool->SetAnnScale(savedAnnScale);
}

bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& id, MbDirection& direction,
                         MbCartPoint& point) {
    double t = atBegin ? curve.GetTMin() : curve.GetTMax();
    curve.PointOn(t, point);
    MbVector v;
    curve.FirstDer(t, v);
    const double len = std::hypot(v.x, v.y);
    // A vanishing or unusable derivative gives no direction.
    if (!std::isfinite(len) || !Finite(point)) return false;
    const MbDirection d = len != 0.0 ? MbDirection(v.x / len, v.y / len) : MbDirection(0.0, 0.0);
    // The point has already been written when this returns false, but the direction is still the
    // caller's.
    if (std::fabs(d.x) < Math::LengthEps && std::fabs(d.y) < Math::LengthEps) return false;
    direction = d;
    const uint16_t number = id.GetNumber();
    if (IsArrowhead(number)) {
        float notch = 0.0f;
        GetTerminatorSizes(number, &notch, nullptr, nullptr);
        const double k = curve.Curvature(t);
        // Half the notch length over the radius is the sine of the angle between the tangent and a
        // chord of that length. With curvature 0.1 and notch 4, s is 0.2 and the turn about 11.5
        // degrees. Beyond 0.7071, about 45 degrees, the plain tangent is kept.
        const double s = k * notch / 2.0;
        if (s != 0.0 && s >= -0.7071 && s <= 0.7071) {
            const double phi = std::asin(s);
            // At the begin 52 turns by -phi and the other heads by +phi; at the end the signs are
            // exchanged.
            const bool turnBack = (number == 52) == atBegin;
            direction.Rotate(turnBack ? -phi : phi);
        }
    }
    return true;
}

bool IsFilledTerminator(const WsStyleId& id) {
    if (id.GetType() != WsStyleId::wsOptionStyle) return false;
    const uint16_t number = id.GetNumber();
    // PutAnnSymbol tests the same options, but its noFill argument or a corner out of range can
    // still leave a symbol unfilled that this reports as filled.
    if (IsArrowhead(number)) return ArrowFillOption();
    if (number == 59 || number == 60) return TriangleFillOption();
    return false;
}
