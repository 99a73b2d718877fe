#pragma once
// Test objects of the annotations: placed annotations whose extent the test
// sets, a view with settable placements, and a tool that maps paper
// millimetres onto a bitmap with y up.
#include <gtest/gtest.h>

#include <numbers>

#include "drawing/annotations/ann_obj.h"
#include "drawing/model/abstract_view.h"
#include "tests/drawing/model/model_fixture.h"
#include "tests/drawing/model/paint_fixture.h"

namespace ann_test {

inline void ExpectPoint(const MbCartPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Limit point 1 (the start) or 2 (the end) of a curve.
inline MbCartPoint Limit(const TaCurve& c, int which) {
    MbCartPoint p;
    c.GetLimitPoint(which, p, nullptr);
    return p;
}

// Reads every prefix of bytes (in steps) as an object of class T: the reader
// reports an error; then the object ends reading in the view and is painted,
// and `check` looks at it.
template <class T, class Check>
void ReadTruncated(const std::vector<uint8_t>& bytes, size_t step, MdAbstractView& view, Check check) {
    for (size_t n = 0; n < bytes.size(); n += step) {
        T part{TapeInit{}};
        model_test::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), [&](reader& in) {
            T::Read(in, &part);
            EXPECT_FALSE(in.good());
        });
        part.ReadingEnd(view);
        model_test::PaintScope scope;
        part.Out();
        check(part);
    }
}

// A placed annotation with a set local extent; JustOut records the tool's
// top clip entry and the matrix it drew with.
class PlacedObj : public MdPlAnnObj {
public:
    explicit PlacedObj(const MbPlacement& p = MbPlacement(), const MbRect& extent = MbRect())
        : MdPlAnnObj(p, nullptr), extent(extent) {}
    explicit PlacedObj(TapeInit init) : TapeBase(init), MdPlAnnObj(init) {}
    PrObject* Duplicate() const override { return new PlacedObj(*this); }
    void GetLocalGabarit(MbRect& r) override { r = extent; }
    void JustOut() override;

    static void Read(reader& in, PlacedObj* obj) { MdPlAnnObj::Read(in, obj); }
    static void Write(writer& out, const PlacedObj* obj) { MdPlAnnObj::Write(out, obj); }

    MbRect extent;
    int outs = 0;
    bool clipWasNull = false; // the top entry was a null entry (or none)
    MbRect clipSeen;
    MbMatrix matrixSeen;
};

// A rebuilt annotation whose primitives are one rectangle.
class RebuiltObj : public MdVplAnnObj {
public:
    explicit RebuiltObj(const MbRect& primitives = MbRect())
        : MdVplAnnObj(MbPlacement(), nullptr), primitives(primitives) {}
    explicit RebuiltObj(TapeInit init) : TapeBase(init), MdVplAnnObj(init) {}
    PrObject* Duplicate() const override { return new RebuiltObj(*this); }
    void CalcGabarit() override {
        ++calcs;
        gabarit_ = primitives;
    }
    void Rebuild(MdAbstractView*) override { ++rebuilds; }
    void RebuildAfterOwnerParametersChanged(double oldScale) override {
        lastOldScale = oldScale;
        MdVplAnnObj::RebuildAfterOwnerParametersChanged(oldScale);
    }

    static void Read(reader& in, RebuiltObj* obj) { MdVplAnnObj::Read(in, obj); }
    static void Write(writer& out, const RebuiltObj* obj) { MdVplAnnObj::Write(out, obj); }

    MbRect primitives;
    int calcs = 0;
    int rebuilds = 0;
    double lastOldScale = -1.0;
};

// A view with a model scaling, a model rotation and a sheet rotation.
class TestView : public MdAbstractView {
public:
    explicit TestView(double scale = 1.0, double sheetAngle = 0.0, bool sheetMirror = false) {
        Set(scale, sheetAngle, sheetMirror);
    }
    void Set(double scale, double sheetAngle = 0.0, bool sheetMirror = false) {
        const double c = std::cos(sheetAngle), s = std::sin(sheetAngle);
        const MbPlacement sheet(MbCartPoint(), MbVector(c, s),
                                sheetMirror ? MbVector(s, -c) : MbVector(-s, c));
        SetPlacements(float(scale), MbPlacement(), sheet);
    }
};

inline MbMatrix Translation(double dx, double dy) {
    MbMatrix m;
    m.Move(dx, dy);
    return m;
}
inline MbMatrix Scaling(double k) {
    MbMatrix m;
    m.Scale(k);
    return m;
}
inline MbMatrix Rotation(double degrees) {
    MbMatrix m;
    m.Rotate(degrees * std::numbers::pi / 180.0);
    return m;
}
// The mirror x -> -x.
inline MbMatrix MirrorY() {
    MbMatrix m;
    m.ScaleX(-1.0);
    return m;
}

// A tool drawing on a bitmap of width x height pixels, `k` pixels per paper
// millimetre, y up (paper (0, 0) at the bottom left).
class PixelScope {
public:
    PixelScope(int width, int height, double k);
    ~PixelScope();

    class Tool : public model_test::PaintScope::Tool {
    public:
        double k = 1.0, height = 0.0;
        void PPtoLP(double x, double y, double& lx, double& ly) override {
            lx = x * k;
            ly = height - y * k;
        }
    };
    Tool tool;
    model_test::RecordingGDC* dc;
    // Whether some pixel within r pixels of (x, y) is not white.
    bool InkNear(int x, int y, int r) const;
    // Whether some pixel of the rectangle is not white.
    bool InkIn(int x1, int y1, int x2, int y2) const;
};

} // namespace ann_test
