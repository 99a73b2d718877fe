// A touch just beside a knot of a closed order 3 NURBS whose curvature
// jumps there, the other curve's curvature lying between the knot's two:
// on the far side of the knot the curves bend together, cross a little way
// off and part by some 4e-12 between the crossing and the touch, all within
// the contact tolerance. The meeting is one touch, given where the curves
// come nearest (the turn of their distance at the touch), not at the turn
// of the bump between, 2e-5 .. 5e-5 away. Places in 40 digits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/mb_placement.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace touch_beside_a_bump_test {

using namespace geotest;

namespace {

struct BumpCase {
    const char* what;
    std::unique_ptr<MbCurve2D> other;
    MbNurbs nurbs;     // the curve with the knot
    MbCartPoint touch; // the midpoint of the curves' points at the touch
    double t;          // the touch's parameter on the NURBS
    int total;         // the records of the whole pair
};

double PairSize(const MbCurve2D& a, const MbCurve2D& b) {
    MbRect box;
    a.AddYourGabaritTo(box);
    b.AddYourGabaritTo(box);
    return std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

std::vector<BumpCase> Cases() {
    std::vector<BumpCase> cases;
    // A plain closed NURBS moved onto a rational one, 2e-7 of the parameter
    // past its knot: the bump 4.6e-12 deep 4.7e-5 from the touch, the
    // crossing 8.9e-5 from it.
    cases.push_back(
        {"moved NURBS",
         std::make_unique<MbNurbs>(
             Make(3, true,
                  Pts({{-32.822917485026309, 20.390254234350039},
                       {-1.5071279851067869, -10.047102227806359},
                       {-8.4932977613099983, -4.7511038951841345},
                       {17.995683826990867, -1.2216490551459147},
                       {-34.234228423275269, 30.725788065691045}}),
                  Vals({1, 1, 1, 1, 1}),
                  Vals({1.801582922340633, 2.8976903823798117, 3.8178859032366916, 4.3565425660856283,
                        5.0246338740267191, 5.610098476661646, 6.7062059367008242, 7.6264014575577042,
                        8.1650581204066413, 8.8331494283477312}))),
         Make(3, true,
              Pts({{32.082003894375816, -56.375896215114295},
                   {-9.7842369129079927, -1.8307210919800738},
                   {18.663985280137027, -31.567377159657433},
                   {22.264040311619468, -58.047064749641635},
                   {50.160765779820096, -47.260623789819626}}),
              Vals({1.1689766001286317, 2.5729938649549209, 0.34556487092033028, 2.0548077736165924,
                    0.59465775434355339}),
              Vals({1.5814356919199746, 2.2651690639754944, 2.8916725696886383, 3.4653902305075928,
                    3.8766788340502631, 5.0945761949238255, 5.7783095669793454, 6.4048130726924892,
                    6.9785307335114437, 7.3898193370541145})),
         MbCartPoint(-5.295530988120058272984688, -6.522722699977215894806189), 3.46539043144656095594972,
         4});
    // An ellipse touching a plain closed NURBS 5.5e-7 of the parameter past
    // its knot: the bump 4e-12 deep 1.8e-5 from the touch, the crossing
    // 3e-5 from it.
    const double angle = 3.714072457994015;
    const MbVector x(std::cos(angle), std::sin(angle));
    cases.push_back(
        {"ellipse",
         std::make_unique<MbEllipse>(
             12.054936715406589, 9.8024572454943844,
             MbPlacement(MbCartPoint(52.111094716731216, -41.213490938863103), x, MbVector(-x.y, x.x))),
         Make(3, true,
              Pts({{66.504162483179542, -56.356366528902299},
                   {50.669187296678771, -27.546508615258773},
                   {64.165823902911754, -34.416239896067637},
                   {53.469648360387716, -47.133127522043701},
                   {61.68523470644682, -56.121495345703138}}),
              Vals({1, 1, 1, 1, 1}),
              Vals({1.0692996653551283, 1.8233142026887745, 2.7920885795749291, 3.7685890049611759,
                    4.3750180224521173, 4.7324826103117124, 5.486497147645359, 6.455271524531514,
                    7.4317719499177608, 8.0382009674087023})),
         MbCartPoint(58.99519726031207594066934, -31.78441267686856723353686), 3.768589557908920699596568,
         4});
    return cases;
}

} // namespace

// Whichever curve comes first: one record about the meeting, a touch, at
// the touch both by its point and by its parameter on the NURBS.
TEST(TouchBesideABump, TouchIsGivenWhereTheCurvesComeNearest) {
    for (const BumpCase& c : Cases()) {
        const double size = PairSize(*c.other, c.nurbs);
        for (const bool nurbsFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (nurbsFirst ? ", NURBS first" : ", NURBS second"));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(nurbsFirst ? static_cast<const MbCurve2D*>(&c.nurbs) : c.other.get(),
                               nurbsFirst ? c.other.get() : static_cast<const MbCurve2D*>(&c.nurbs), got);
            EXPECT_EQ(int(got.Count()), c.total);
            EXPECT_TRUE(OnBoth(got, 1e-9 * size));
            ASSERT_EQ(CountNear(got, c.touch, 2e-4 * size), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 2e-4 * size) continue;
                EXPECT_EQ(int(r.state), 1);
                EXPECT_LT(r.p.DistanceToPoint(c.touch) / size, 2e-8);
                const double t = nurbsFirst ? r.t1 : r.t2;
                EXPECT_LT(PointAt(c.nurbs, t).DistanceToPoint(c.touch) / size, 2e-8) << t - c.t;
            }
        }
    }
}

} // namespace touch_beside_a_bump_test
