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

// An ellipse touching a leg of a closed order 2 NURBS right beside its
// corner (the curves 1e-16 of their size apart at the touch, no crossing
// within 2e-4 of it, in 40 digits): one touch, whichever the corner's
// own leg. Beside the corner the leg stays within rounding of the
// ellipse's tangent, and the corner within the tolerance of the ellipse.
TEST(CrossingsBesideTouches, EllipseTouchingALegBesideItsCornerTouchesOnce) {
    auto ellipse = [](double a, double b, const MbCartPoint& origin, double angle) {
        // Left-handed: the y axis turned clockwise from the x axis.
        return MbEllipse(a, b,
                         MbPlacement(origin, MbVector(std::cos(angle), std::sin(angle)),
                                     MbVector(std::sin(angle), -std::cos(angle))));
    };
    // The touch 4.7e-7 along the leg from the corner, which lies 3.8e-12
    // from the ellipse.
    const MbEllipse first = ellipse(23.88967718125215, 6.5882182420064659,
                                    {-5.6532159303378098, -78.327512110086204}, 0.70885451211868444);
    const MbNurbs firstLegs = Make(2, true,
                                   Pts({{40.957550908393628, -48.0370473911562},
                                        {4.5025506398888666, -77.788550241735805},
                                        {27.074700214755595, -54.201801320013857},
                                        {-15.336308019880569, -51.77616167454142},
                                        {-8.7058532020911628, -38.589671965888407},
                                        {15.409618506028352, -31.604595226863857}}),
                                   Vals({1, 1, 1, 1, 1, 1}),
                                   Vals({0.60382409881898313, 1.8922494415108548, 2.5941577817371653,
                                         3.0574408268358337, 3.8476337151497146, 4.2720989266363922,
                                         5.2342440906139718, 6.5226694333058433, 7.2245777735321539}));
    ExpectRecords(first, firstLegs, {{{4.5025736964478646, -77.788526148803655}, 1, 1e-9}});
    // The touch 6.8e-9 in parameter before the corner, 1.8e-7 from it.
    const MbEllipse second = ellipse(11.52683486497418, 6.2929573347107484,
                                     {-48.058597811419091, 31.609082573851936}, -0.037703054210645348);
    const MbNurbs secondLegs = Make(2, true,
                                    Pts({{-40.679217112845009, 13.437126386275416},
                                         {5.8677200743628823, 18.834570074368298},
                                         {-6.0526423736185215, 80.613080735554504},
                                         {5.5171187382720213, 39.714725019676528},
                                         {4.2009613297053185, 25.39355894235819},
                                         {-47.465527472313667, 25.305635404897963}}),
                                    Vals({0.73464585627390522, 1.7245851046071119, 1.4820694856925469,
                                          1.5454423322626918, 0.5478722119227456, 1.3140421097069992}),
                                    Vals({-2.7320904416470353, -1.9409952084431059, -0.75085241357085875,
                                          -0.33713917365165558, 0.60205394897471676, 1.8837797157520644,
                                          2.6908323857775267, 3.4819276189814561, 4.672070413853703}));
    ExpectRecords(second, secondLegs, {{{-47.465527291855985, 25.305635405205059}, 1, 2e-7}});
}

// A circle through the corner of an order-2 rational NURBS, the leg beyond
// the corner along its tangent: in 40 digits the curve enters the circle at
// the corner (53.282889780180789, -52.816831638039956) and leaves it 6.5e-7
// along that leg, 1.3e-16 of the size inside between; the leg before the
// corner comes from outside, across the tangent. One contact, two changes
// of side: a touch, in either order (along the circle the NURBS's foot
// stays at the corner, whose legs tell opposite sides).
TEST(CrossingsBesideTouches, CircleThroughACornerAlongTheNextLegTouchesOnce) {
    const MbCircle circle(MbCartPoint(27.10187534052703, -51.701048765168224), 26.20477987903643);
    const MbNurbs nurbs =
        Make(2, false,
             Pts({{53.721390568786539, -23.994930912684186},
                  {38.478442368824346, -6.9985560602847663},
                  {78.048826939022689, -49.824052170343364},
                  {53.282889780180781, -52.816831638039957},
                  {54.291278934519909, -29.155730574968626},
                  {76.105177510982031, -54.243727469355882},
                  {63.790725663228088, -9.7355041715505557}}),
             Vals({1.7019938322023664, 0.45671130518018993, 2.6454950062056626, 2.6088789557982182,
                   0.3252064382935978, 2.9514698261871803, 1.9884776996611109}),
             Vals({-1.0975035211763626, -1.0975035211763626, 0.15915927245629002, 0.87541941855324001,
                   1.7588509553653164, 2.0431257660610793, 2.5900411592994974, 3.2208597119219338,
                   3.2208597119219338}));
    ExpectRecords(circle, nurbs, {{{53.282889780180789092, -52.816831638039956451}, 1, 7e-7}});
}

} // namespace crossings_beside_touches_test
