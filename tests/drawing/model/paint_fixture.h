#pragma once
// Test objects for painting: a drawing context that records pen moves (and
// can hold a bitmap for pixel checks), curve objects over kernel curves, and
// a scope that makes a tool current with a recording context.
#include <memory>
#include <vector>

#include "drawing/model/curve_obj.h"
#include "drawing/model/painters.h"
#include "geometry/curves/curve_2d.h"
#include "gui/gdc.h"
#include "tests/drawing/model/model_fixture.h"

namespace model_test {

// One pen move: down is a LineTo, else a MoveTo.
struct PenMove {
    bool down;
    long x, y;
    bool operator==(const PenMove&) const = default;
};

// Records MoveTo and LineTo; with a size, draws into a 32-bit bitmap too.
class RecordingGDC : public GDC {
public:
    RecordingGDC(int width = 0, int height = 0);
    ~RecordingGDC() override;

    bool MoveTo(long x, long y) override;
    bool LineTo(long x, long y) override;
    // Recorded as a move to the first point and lines to the others.
    bool Polyline(const plat::TPoint* points, int count) override;
    int polylines = 0;

    // The drawn stretches (from a move or line end to a line end).
    struct Line {
        double x1, y1, x2, y2;
    };
    std::vector<Line> Lines() const;

    std::vector<PenMove> moves;

private:
    plat::HBITMAP bitmap_ = nullptr;
    plat::HGDIOBJ previous_ = nullptr;
};

// A tool with a recording context: logical units are paper millimetres
// times `scale`, mapped through the matrix stacks.
class PaintScope {
public:
    explicit PaintScope(double scale = 1.0, int width = 0, int height = 0);
    ~PaintScope();

    class Tool : public GrDraw {
    public:
        double scale = 1.0;
        double sumScale = 1.0;
        void PPtoLP(double x, double y, double& lx, double& ly) override {
            lx = x * scale;
            ly = y * scale;
        }
        void AnnXYtoLP(double x, double y, double& lx, double& ly) override { Map(false, x, y, lx, ly); }
        void GeoXYtoLP(double x, double y, double& lx, double& ly) override { Map(true, x, y, lx, ly); }
        void AnnMatrixChanged() override {}
        void GeoMatrixChanged() override {}
        double GetAnnSumScale() const override { return sumScale; }
        double GetGeoSumScale() const override { return sumScale; }

    private:
        void Map(bool geometric, double x, double y, double& lx, double& ly) {
            MbCartPoint p(x, y);
            p.Transform(TopMatrix(geometric));
            PPtoLP(p.x, p.y, lx, ly);
        }
    };

    Tool tool;
    RecordingGDC* dc; // owned by the tool
};

// A curve object over a kernel curve it owns (shared by reference count).
class TestCurve : public MdCurveWithPolygon {
public:
    TestCurve(MbCurve2D* curve, const WsStyleId& style, int kind = mdk_Geometric);
    TestCurve(const TestCurve& other);
    explicit TestCurve(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init) {}
    ~TestCurve() override;

    PrObject* Duplicate() const override { return new TestCurve(*this); }
    int GetType() const override { return kind_; }
    void Put() override;
    const MbCurve2D* GetConstMathCurve() const override { return curve_; }
    MbCurve2D* GetMathCurve() override { return curve_; }
    bool WillDraw() override { return willDraw; }
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;

    static void Read(reader& in, TestCurve* obj) { MdCurveWithPolygon::Read(in, obj); }
    static void Write(writer& out, const TestCurve* obj) { MdCurveWithPolygon::Write(out, obj); }

    bool willDraw = true;
    int puts = 0;
    // Hidden-line parts handed in by the test (not owned).
    RPArray<MbCurve2D>* visibleParts = nullptr;
    RPArray<MbCurve2D>* hiddenParts = nullptr;

private:
    MbCurve2D* curve_ = nullptr;
    int kind_ = mdk_Geometric;
};

// A polygon through the points.
MbPolygon* PolygonOf(std::initializer_list<MbCartPoint> points);
// The square of half side h about the origin.
inline MbPolygon* Square(double h) { return PolygonOf({{-h, -h}, {h, -h}, {h, h}, {-h, h}}); }

// A pattern of (stroke, gap) pairs.
GrDashCurveData* MakeDash(std::initializer_list<float> pairs, bool fit);

} // namespace model_test
