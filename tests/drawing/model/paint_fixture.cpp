/*
 * Supplies what the painting tests draw with: a device context that records pen movements, a scope
 * that starts a drawing tool on it, a curve object, and builders for polygons and dashes. Moves,
 * lines and polylines go into one list in call order, from which Lines derives the segments.
 * PaintScope clears the global tool pointer when it ends, so painting belongs inside its lifetime.
 */
#include "tests/drawing/model/paint_fixture.h"

#include "platform/gdi/gdi.h"

static const TapeClassOf<model_test::TestCurve> testCurveClass("TestCurve");

namespace model_test {

RecordingGDC::RecordingGDC(int width, int height) : GDC(plat::CreateCompatibleDC(nullptr), AutoDelete) {
    // Without a positive size no bitmap is made; pen calls are still recorded and the destructor
    // has nothing to undo.
    if (width > 0 && height > 0) {
        bitmap_ = plat::CreateBitmap(width, height, 1, 32, nullptr);
        previous_ = plat::SelectObject(GetHDC(), bitmap_);
        plat::HBRUSH white = plat::CreateSolidBrush(plat::RGB(255, 255, 255));
        GDC::FillRect(0, 0, width, height, white);
        plat::DeleteObject(white);
    }
}

RecordingGDC::~RecordingGDC() {
    if (bitmap_) {
        // GDI does not delete a bitmap that is still selected, so the previous one goes back
        // first.
        plat::SelectObject(GetHDC(), previous_);
        plat::DeleteObject(bitmap_);
    }
}

bool RecordingGDC::MoveTo(long x, long y) {
    moves.push_back({false, x, y});
    return true;
}

bool RecordingGDC::LineTo(long x, long y) {
    moves.push_back({true, x, y});
    return true;
}

bool RecordingGDC::Polyline(const plat::TPoint* points, int count) {
    ++polylines;
    // The first point is a move and the rest are lines, so three points give two segments.
    for (int i = 0; i < count; ++i) moves.push_back({i != 0, long(points[i].x), long(points[i].y)});
    return true;
}

std::vector<RecordingGDC::Line> RecordingGDC::Lines() const {
    std::vector<Line> lines;
    long px = 0, py = 0;
    for (const PenMove& m : moves) {
        // Drops segments of no length, while the pen position still follows every move.
        if (m.down && (m.x != px || m.y != py))
            lines.push_back({double(px), double(py), double(m.x), double(m.y)});
        px = m.x;
        py = m.y;
    }
    return lines;
}

PaintScope::PaintScope(double scale, int width, int height) : dc(new RecordingGDC(width, height)) {
    tool.scale = scale;
    tool.SetDrawDC(dc, true);
    tool.BeginDraw();
}

PaintScope::~PaintScope() { GrDraw::Tool = nullptr; }

TestCurve::TestCurve(MbCurve2D* curve, const WsStyleId& style, int kind)
    : MdCurveWithPolygon(style), curve_(curve), kind_(kind) {
    if (curve_) curve_->AddRef();
}

TestCurve::TestCurve(const TestCurve& other)
    : TapeBase(other), MdCurveWithPolygon(other), curve_(other.curve_ ? other.curve_->Duplicate() : nullptr),
      kind_(other.kind_) {
    // The copy holds its own duplicate of the curve, with one reference that its destructor
    // releases.
    if (curve_) curve_->AddRef();
}

TestCurve::~TestCurve() {
    if (curve_) curve_->Release();
}

void TestCurve::Put() {
    ++puts;
    if (!curve_) return; // one read from a stream may have none
    if (kind_ == mdk_Geometric)
        CurvePainters::PutGeoCurve(style, *curve_, polygon.ForPainting());
    else
        CurvePainters::PutAnnCurve(style, *curve_, polygon.ForPainting());
}

const MbCurve2D* TestCurve::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                      const RPArray<MbCurve2D>*& hidden) const {
    hasParts = visibleParts != nullptr;
    visible = visibleParts;
    hidden = hiddenParts;
    return curve_;
}

MbPolygon* PolygonOf(std::initializer_list<MbCartPoint> points) {
    auto* p = new MbPolygon();
    for (const MbCartPoint& q : points) p->AddPoint(q);
    return p;
}

GrDashCurveData* MakeDash(std::initializer_list<float> pairs, bool fit) {
    auto* dash = new GrDashCurveData(fit, unsigned(pairs.size() / 2));
    // An odd last value is left out: five numbers give two patterns.
    for (auto it = pairs.begin(); it + 1 < pairs.end(); it += 2) dash->AddPattern(it[0], it[1]);
    return dash;
}

} // namespace model_test
