// Damaged records of the three spline classes: every truncation and a
// spread of overwritten bytes read without crashing, and whatever reads
// back can be evaluated, stepped and written again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace stream_mutation_test {

using namespace geotest;

namespace {

std::vector<std::unique_ptr<MbCurve2D>> Samples() {
    std::vector<std::unique_ptr<MbCurve2D>> curves;
    const SArray<MbCartPoint> pts = Pts({{0, 0}, {1, 2}, {3, 1}, {4, 3}, {2, 5}});
    auto spline = std::make_unique<MbCubicSpline>();
    spline->Init(pts, true);
    curves.push_back(std::move(spline));
    auto bezier = std::make_unique<MbBezier>();
    bezier->Init(pts, false);
    curves.push_back(std::move(bezier));
    curves.push_back(std::make_unique<MbHermit>(pts, false, MbVector(1, 0), MbVector(0, 1)));
    return curves;
}

// Reads one object from the bytes and exercises what came back.
void ReadAndUse(const Bytes& bytes) {
    std::unique_ptr<TapeBase> obj;
    ReadBack(bytes, [&](reader& in) { obj.reset(in.readObjectPointer()); });
    auto* curve = dynamic_cast<MbCurve2D*>(obj.get());
    if (!curve) return;
    const double tmin = curve->GetTMin(), tmax = curve->GetTMax();
    for (double s : {-0.5, 0.0, 0.3, 1.0, 1.7}) {
        double t = tmin + (tmax - tmin) * s;
        MbCartPoint p;
        MbVector d;
        curve->PointOn(t, p);
        curve->FirstDer(t, d);
        curve->SecondDer(t, d);
        (void)curve->Step(t, 0.01);
    }
    Written([&](writer& out) { out.writeObjectPointer(curve); });
}

} // namespace

TEST(SplineStreams, DamagedRecordsNeverCrash) {
    for (const auto& curve : Samples()) {
        const Bytes good = Written([&](writer& out) { out.writeObjectPointer(curve.get()); });
        for (size_t n = 0; n < good.size(); ++n) ReadAndUse(Bytes(good.begin(), good.begin() + long(n)));
        uint32_t seed = 12345;
        for (int round = 0; round < 400; ++round) {
            Bytes bad = good;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                const size_t at = 4 + (seed >> 8) % (bad.size() - 4); // keep the record header
                seed = seed * 1103515245u + 12345u;
                bad[at] = uint8_t(seed >> 16);
            }
            ReadAndUse(bad);
        }
    }
}

}  // namespace stream_mutation_test
