// Crossings a little way beside a touch: a touch at a knot of a smooth
// NURBS, or on one leg of a corner of a straight one, with a crossing
// close by, which the touch does not stand for (the curves part beyond the
// contact tolerance between them). Every place is a root of the exact
// curves in 40 digits.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/mb_placement.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace crossings_beside_touches_test {

using namespace geotest;

namespace {

struct Expected {
    MbCartPoint at;
    int state;     // 0 a crossing, 1 a touch
    double within; // of the exact place
};

// Both argument orders give every expected record once, at its place and
// parameter on the NURBS, and nothing else.
void ExpectRecords(const MbCurve2D& other, const MbNurbs& nurbs, const std::vector<Expected>& expected) {
    for (const bool nurbsFirst : {false, true}) {
        SCOPED_TRACE(nurbsFirst ? "NURBS first" : "NURBS second");
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(nurbsFirst ? static_cast<const MbCurve2D*>(&nurbs) : &other,
                           nurbsFirst ? static_cast<const MbCurve2D*>(&other) : &nurbs, got);
        ASSERT_EQ(got.Count(), expected.size());
        for (const Expected& e : expected) {
            int hits = 0;
            for (const MbCrossPoint& r : got) {
                if (!(r.p.DistanceToPoint(e.at) <= e.within)) continue;
                ++hits;
                EXPECT_EQ(int(r.state), e.state) << e.at.x << " " << e.at.y;
                const double t = nurbsFirst ? r.t1 : r.t2;
                EXPECT_LE(PointAt(nurbs, t).DistanceToPoint(e.at), e.within) << t;
            }
            EXPECT_EQ(hits, 1) << e.at.x << " " << e.at.y;
        }
    }
}

} // namespace

// A circle touching an order-6 rational NURBS at its knot (the exact curves
// cross twice there, 2.7e-7 either side, 1.5e-14 apart between: a touch)
// and crossing it again 0.117 away, the curves up to 7.7e-7 apart between.
TEST(CrossingsBesideTouches, CircleTouchingAtAKnotCrossesBeside) {
    const MbCircle circle(MbCartPoint(-472.33626949278715, 189.32696727189131), 435.89177723020111);
    const MbNurbs nurbs =
        Make(6, false,
             Pts({{-14.389604663405052, 43.372717445254366},
                  {-56.184836118032862, 75.508828752668791},
                  {-62.739972407541373, 16.373704317269549},
                  {-80.187655295644603, 37.700990813593137},
                  {-73.178009711741836, 55.31255573167217},
                  {-22.960046788513594, 32.208126976798944},
                  {-77.686085462901389, 70.549440399986835},
                  {-81.382396211705554, 40.739814725418256},
                  {-12.221953442197716, 10.802113706930047}}),
             Vals({1.0896593117472475, 2.9381244551285359, 1.2116719272147738, 0.51278891721331299,
                   0.55957367126066515, 2.9926202498996863, 1.5385180183264211, 2.1746193032235075,
                   1.9485285245398269}),
             Vals({-1.1018232369291336, -1.1018232369291336, -1.1018232369291336, -1.1018232369291336,
                   -1.1018232369291336, -1.1018232369291336, -0.10182323692913364, 0.89817676307086636,
                   1.8981767630708664, 2.8981767630708664, 2.8981767630708664, 2.8981767630708664,
                   2.8981767630708664, 2.8981767630708664, 2.8981767630708664}));
    const double eps = 1e-9;
    ExpectRecords(circle, nurbs,
                  {{{-55.32736621673485726890831, 62.42063943357059900938024}, 0, eps},
                   {{-64.66259269007222046629128, 35.04211805117613833777524}, 1, 2e-5},
                   {{-64.7041795772534173805937, 34.93227588647646461014521}, 0, eps},
                   {{-59.53266239214672522773788, 49.34545627274770830890112}, 0, eps},
                   {{-63.49257431965923697432368, 38.16984909981932571592818}, 0, eps}});
}

// An ellipse touching one leg of a closed order-2 rational NURBS (1.7e-15
// apart: a touch) and crossing the leg before it 0.09 from their corner:
// four crossings of the two closed curves and the touch.
TEST(CrossingsBesideTouches, EllipseTouchingOneLegCrossesTheNext) {
    const double angle = 2.1827922331961749;
    const MbEllipse ellipse(43.988817141189223, 16.54123317295744,
                            MbPlacement(MbCartPoint(52.4999123793027, 6.4457996627241112),
                                        MbVector(std::cos(angle), std::sin(angle)),
                                        MbVector(-std::sin(angle), std::cos(angle))));
    const MbNurbs nurbs =
        Make(2, true,
             Pts({{60.72731966835785, 28.897768846365565},
                  {41.680060573349223, 49.850706086653886},
                  {38.784108161810948, -19.517810693876442},
                  {15.053921640587006, 54.648830767064396},
                  {75.274342912877245, 0.29519600629566511}}),
             Vals({0.80587615685853109, 0.67886215314946741, 1.8426508233138765, 2.7748823822539221,
                   1.1429810482667992}),
             Vals({-0.22677198815055899, 0.77322801184944101, 1.773228011849441, 2.773228011849441,
                   3.773228011849441, 4.773228011849441, 5.773228011849441, 6.773228011849441}));
    const double eps = 1e-9;
    ExpectRecords(ellipse, nurbs,
                  {{{41.28804942426718992293126, 40.46062361675326409011093}, 0, eps},
                   {{39.4428452237360352318376, -3.738679534108862646554944}, 0, eps},
                   {{28.03606710409554368481508, 42.93143029017002215651384}, 0, eps},
                   {{75.2084628319055560677133, 0.3546579260812167558331889}, 0, eps},
                   {{74.113613470212869, 2.5774394504263967}, 1, 2e-6}});
}

} // namespace crossings_beside_touches_test
