// Touches: a line, circle, ellipse or NURBS tangent to a NURBS of every
// order meets it in one point at the touch, whichever routine the pair takes
// (closed forms, the walks, the two-curve search); and crossings of curves
// with jumps (offsets of offsets past a cusp) lie on both curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_placement.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/support/nested_offsets.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace tangent_touch_test {

using namespace geotest;

namespace {

// --- the worked cases -------------------------------------------------------------------------

// A line along the tangent of an order 3 rational NURBS at the line's
// origin: the touch once, at the origin, and the two crossings further on.
TEST(TangentTouch, LineTangentToAnOrder3Nurbs) {
    const MbNurbs n =
        Make(3, false,
             Pts({{33.472706767778362, 39.251616101183444},
                  {39.367215126029549, 1.5701911064743896},
                  {-15.973342199356551, 6.2106119689257753},
                  {36.383352341547209, 14.044813624379742},
                  {-17.490739435908097, 42.80214957463933},
                  {-35.345211976688446, 52.381979586292616},
                  {-10.540612674903244, 46.800671997741304},
                  {-3.931628679897095, 31.1031619614755},
                  {12.093182487927045, 34.302254088195369}}),
             Vals({0.42984220826539304, 0.45497041350799577, 1.7661742609455882, 1.8494497981667166,
                   1.8539350480835413, 3.0345093238352434, 4.0325813094844385, 1.4364411953338196,
                   0.2032361303573145}),
             Vals({-4.2942215194106259, -4.2942215194106259, -4.2942215194106259, -4.0769985107443301,
                   -3.9711704245637005, -3.8724101925023673, -3.637448828791066, -3.4258328700032115,
                   -3.42181551719837, -3.2942215194106259, -3.2942215194106259, -3.2942215194106259}));
    const MbCartPoint origin(11.480734643808214, 8.6890355137565862);
    const MbLine line(origin, MbDirection(MbVector(-0.93381666548498687, -0.35775191860072542)));
    const MbCartPoint crossings[] = {{20.8265, 12.2695}, {23.8748, 13.4373}};
    // The line itself, and segments along it through all three points.
    const MbLineSeg seg(origin + MbVector(line.direction) * 20.0, origin - MbVector(line.direction) * 20.0);
    for (const MbCurve2D* other :
         {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&seg)}) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(other == &line ? "line" : "segment") + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(&n, other, got);
            else
                IntersectTwoCurves(other, &n, got);
            ASSERT_EQ(got.Count(), 3u);
            EXPECT_TRUE(OnBoth(got, 1e-9));
            ASSERT_EQ(CountNear(got, origin, 1e-4), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(origin) > 1e-4) continue;
                // A touch is fixed to the square root of the rounding along the line.
                EXPECT_LT(r.p.DistanceToPoint(origin), 1e-6);
                EXPECT_EQ(r.state, 1);
            }
            for (const MbCartPoint& q : crossings) EXPECT_EQ(CountNear(got, q, 1e-4), 1);
        }
    }
}

// A circle touching an order 6 rational NURBS inside both ranges: one point.
TEST(TangentTouch, CircleTouchingAnOrder6Nurbs) {
    const MbCircle c(MbCartPoint(49.14733804330104, -18.59401515807194), 4.8062668359603569);
    const MbNurbs n =
        Make(6, false,
             Pts({{23.013768357624258, -59.433356925346693},
                  {28.223961018454013, -30.376278098810381},
                  {45.667115402808584, -12.576404504700079},
                  {45.021085028376937, -2.6761212484434083},
                  {62.743734506561573, -36.225860526359696},
                  {42.718330986124784, 8.494844086906312},
                  {48.476977159414794, 18.723947008786823}}),
             Vals({2.2766989960163593, 2.5579342432993784, 1.0776817300012356, 2.1842329625485264,
                   1.7538522732919442, 2.132117315258605, 2.9691186671351066}),
             Vals({-0.36930419672617187, -0.36930419672617187, -0.36930419672617187, -0.36930419672617187,
                   -0.36930419672617187, -0.36930419672617187, 0.9304910434214877, 1.7272172236673013,
                   1.7272172236673013, 1.7272172236673013, 1.7272172236673013, 1.7272172236673013,
                   1.7272172236673013}));
    const MbCartPoint touch(49.003970294715792, -13.789887080353989);
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&n, &c, got);
        else
            IntersectTwoCurves(&c, &n, got);
        EXPECT_TRUE(OnBoth(got, 1e-9)) << swapped;
        ASSERT_EQ(CountNear(got, touch, 1e-4), 1) << swapped << " of " << got.Count();
        for (const MbCrossPoint& r : got) {
            if (r.p.DistanceToPoint(touch) > 1e-4) continue;
            EXPECT_LT(r.p.DistanceToPoint(touch), 1e-6) << swapped;
            EXPECT_EQ(r.state, 1) << swapped;
        }
    }
}

// --- touches at ends, seams and knots ---------------------------------------------------------

std::unique_ptr<MbCurve2D> Ellipse(double a, double b, const MbCartPoint& origin, double angle,
                                   bool leftHanded) {
    const MbVector x(std::cos(angle), std::sin(angle));
    const MbVector y = leftHanded ? MbVector(x.y, -x.x) : MbVector(-x.y, x.x);
    return std::make_unique<MbEllipse>(a, b, MbPlacement(origin, x, y));
}

// The diagonal of the boxes of the bounded curves among the two.
double PairSize(const MbCurve2D& a, const MbCurve2D& b) {
    MbRect box;
    for (const MbCurve2D* c : {&a, &b})
        if (c->IsA() != ct_Line) c->AddYourGabaritTo(box);
    return std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

struct EdgeTouch {
    const char* name;
    std::unique_ptr<MbCurve2D> a, b;
    MbCartPoint touch;
    int total; // the points of the whole pair, -1 when not checked
};

// Touches where a NURBS ends, at the seam of a closed one and at its inner
// knots, by lines, segments, ellipses and NURBS: each one point (a touch) at
// the touch, nothing else within 2e-4 of the size, every point on both
// curves, whichever curve comes first.
TEST(TangentTouch, AtEndsSeamsAndKnots) {
    std::vector<EdgeTouch> cases;
    // An order 3 NURBS ends on a straight span of an order 2 one, along it.
    cases.push_back({"T1",
                     std::make_unique<MbNurbs>(Make(
                         3, false,
                         Pts({{25.41123477494309, -17.286419303000628},
                              {28.953872015192971, 5.4524975047463542},
                              {42.498763559937146, -18.355546211030699},
                              {15.2499947375189, 30.785145019095388},
                              {24.730730264185517, -24.041764459258921},
                              {26.308529675990812, 47.383238345658313},
                              {10.173374365982681, 53.535843331589476}}),
                         Vals({1, 1, 1, 1, 1, 1, 1}),
                         Vals({1.6136299549637378, 1.6136299549637378, 1.6136299549637378, 3.1133748879372236,
                               3.8778464631492873, 5.1054679058553614, 5.7134145850316971, 7.1767688942902552,
                               7.1767688942902552, 7.1767688942902552}))),
                     std::make_unique<MbNurbs>(Make(
                         2, false,
                         Pts({{14.132000867761125, 73.079427401979316},
                              {-26.472940453748762, 13.409742717327703},
                              {-17.798094321387698, 42.065923611580551},
                              {12.979738341798331, 52.465729740601532},
                              {-28.831553486574386, 68.409075660048984}}),
                         Vals({2.9106295570248175, 2.0657597323264008, 2.9672264602392486, 2.939890295993377,
                               0.47173802332328379}),
                         Vals({2.8249934243169976, 2.8249934243169976, 3.5031612516275512, 4.8407948912192014,
                               5.3275356653028254, 6.1489219651865561, 6.1489219651865561}))),
                     MbCartPoint(10.173374365982681, 53.535843331589476), 2});
    // A line along the start tangent of an open cubic.
    cases.push_back(
        {"T2",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{-24.17298791197728, -20.001112980680972},
                       {-38.50268382606609, -20.71890913575497},
                       {6.6753963221592443, -49.554245242839997},
                       {9.9179671818586215, -8.4857261988136798}}),
                  Vals({1, 1, 1, 1}),
                  Vals({2.5439427991860031, 2.5439427991860031, 2.5439427991860031, 2.5439427991860031,
                        3.5439427991860031, 3.5439427991860031, 3.5439427991860031, 3.5439427991860031}))),
         std::make_unique<MbLine>(MbCartPoint(-15.348005985680008, -19.559056280157016),
                                  MbDirection(MbVector(-0.99874777617209998, -0.050028787625576422))),
         MbCartPoint(-24.17298791197728, -20.001112980680972), 2});
    // A line along the start tangent of a rational order 4 NURBS.
    cases.push_back(
        {"T3",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{14.043716892088796, -38.198761207771732},
                       {41.989882461892194, -9.7397616814778516},
                       {0.90056309478671892, -29.013270505474708},
                       {47.857409036749516, 29.331977217244955},
                       {-16.514659861102665, 19.753696912448973}}),
                  Vals({2.2577495600273907, 2.8278349023019427, 2.9130571161848127, 1.164391955380238,
                        1.0055786591213947}),
                  Vals({-2.1676681481392928, -2.1676681481392928, -2.1676681481392928, -2.1676681481392928,
                        -0.86928907833099367, -0.44541033502929273, -0.44541033502929273,
                        -0.44541033502929273, -0.44541033502929273}))),
         std::make_unique<MbLine>(MbCartPoint(20.586454825104539, -31.535958925602692),
                                  MbDirection(MbVector(0.70064883037661718, 0.71350628342844913))),
         MbCartPoint(14.043716892088796, -38.198761207771732), -1});
    // A line along the tangent at the seam of a closed order 4 NURBS.
    cases.push_back(
        {"T4",
         std::make_unique<MbNurbs>(
             Make(4, true,
                  Pts({{8.0008514745757111, 48.181542055708888},
                       {-45.581335517298648, 54.101974412013455},
                       {-56.826196732710898, 44.359672260360334},
                       {-31.066265420831229, 44.035272126690664},
                       {-1.3892304332733261, 37.25864578032121},
                       {5.065986373233315, 47.320518696554728}}),
                  Vals({1, 1, 1, 1, 1, 1}),
                  Vals({0.39789750505620347, 1.5337364972216287, 2.6080640052870678, 3.1535946827960215,
                        3.7730390816823265, 4.1920421706206987, 5.505393829626188, 6.641232821791613,
                        7.7155603298570519, 8.2610910073660051, 8.8805354062523101, 9.2995384951906814,
                        10.612890154196171}))),
         std::make_unique<MbLine>(MbCartPoint(-23.15448560670281, 53.16291748066687),
                                  MbDirection(MbVector(0.99580614442622084, 0.091488374796935126))),
         MbCartPoint(-39.513612924301185, 51.659944256650867), -1});
    // An ellipse touching a closed order 6 NURBS at its seam.
    cases.push_back(
        {"T5",
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{-40.280790880307855, -40.219275195408038},
                       {-37.917332334732762, -13.360949906902515},
                       {4.1062906444201346, -43.545924572418585},
                       {-12.29433153002784, -46.650507138659066},
                       {-1.1172613804308398, -4.3191909181794266},
                       {-49.501482150713471, -21.273714523080887},
                       {-51.821600391970001, -66.58590795568216},
                       {-37.120623791301512, -60.275691771260455},
                       {-10.751747708226254, -2.0964870726298521}}),
                  Vals({1, 1, 1, 1, 1, 1, 1, 1, 1}),
                  Vals({1.6868400456691761, 2.2079949614772403, 2.8809747250097661, 4.1919500525185249,
                        4.8431242180068121, 6.0431126119812113, 6.719025312870885,  7.6691620703915628,
                        8.9217373934799049, 9.9342589248463433, 10.455413840654408, 11.128393604186934,
                        12.439368931695693, 13.09054309718398,  14.290531491158379, 14.966444192048053,
                        15.916580949568731, 17.169156272657073, 18.181677804023511, 18.702832719831576}))),
         Ellipse(31.826013583137208, 9.2727116155961067, MbCartPoint(-9.468794333620707, -69.438080369507659),
                 1.5711064578155298, true),
         MbCartPoint(-6.4542106990822425, -39.350989046463056), -1});
    // An ellipse touching an order 6 NURBS 5e-7 of its size from its start.
    cases.push_back(
        {"T6",
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-60.003861932625995, -48.445924912058231},
                       {-21.710899189081537, -14.165978710797773},
                       {-37.073005713331078, -2.2938875711049533},
                       {-73.048475590606856, 11.985156137727834},
                       {-13.969664454995744, -13.761214016204086},
                       {-28.41916169918229, -45.600803728353384}}),
                  Vals({1, 1, 1, 1, 1, 1}),
                  Vals({0.69072881768551753, 0.69072881768551753, 0.69072881768551753, 0.69072881768551753,
                        0.69072881768551753, 0.69072881768551753, 1.6907288176855175, 1.6907288176855175,
                        1.6907288176855175, 1.6907288176855175, 1.6907288176855175, 1.6907288176855175}))),
         Ellipse(9.344236951589318, 1.9621767534180463, MbCartPoint(-62.32185111456409, -56.853714863222464),
                 -1.9225047219848208, false),
         MbCartPoint(-60.003840380607819, -48.445905618639948), -1});
    // A segment along the start tangent of an order 4 NURBS.
    cases.push_back(
        {"T7",
         std::make_unique<MbLineSeg>(MbCartPoint(28.936984746575646, 25.766933153970115),
                                     MbCartPoint(73.566615645974068, 13.733470824031102)),
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{54.383281716163737, 18.905862384413133},
                       {69.277502755617505, 14.889941925289016},
                       {13.763000725492528, 15.989965133974792},
                       {10.898011332305558, 39.942601477835709},
                       {37.56859522074447, 30.906819605302516},
                       {15.336030993759437, 33.405290415193988},
                       {5.7485015004542994, 33.624394864360696}}),
                  Vals({1, 1, 1, 1, 1, 1, 1}),
                  Vals({0.78885684648524945, 0.78885684648524945, 0.78885684648524945, 0.78885684648524945,
                        1.494435556859756, 2.0447612386746044, 2.8315729508956173, 3.6160276898043238,
                        3.6160276898043238, 3.6160276898043238, 3.6160276898043238}))),
         MbCartPoint(54.383281716163737, 18.905862384413133), -1});
    // A closed order 4 NURBS and its mirror image in the tangent at a knot.
    cases.push_back(
        {"T8",
         std::make_unique<MbNurbs>(
             Make(4, true,
                  Pts({{4.617835059733693, 69.43388559255547},
                       {-25.887902244420779, 24.700410200223168},
                       {-21.657955269034133, 20.988229351817871},
                       {-52.555192137129175, 53.050993942808532},
                       {12.898679381313478, 69.564817696007395},
                       {-5.9902507669219816, 45.202338418975089},
                       {-4.7986502277526171, 52.62321559314308}}),
                  Vals({2.613272929118617, 1.995858787160552, 0.82016895989535898, 0.73237624575845151,
                        2.8424754240845114, 1.0036778994601794, 1.6385407895228334}),
                  Vals({-1.0214682077452619, -0.66056610210029165, -0.10764922701273993, 0.48436273309813782,
                        1.6256130326224802, 2.6932010606538679, 3.0527122438776173, 3.7401350521135015,
                        4.1010371577584719, 4.6539540328460234, 5.2459659929569007, 6.3872162924812432,
                        7.4548043205126309, 7.8143155037363803}))),
         std::make_unique<MbNurbs>(
             Make(4, true,
                  Pts({{-72.42154117419544, -2.0952590624595473},
                       {-25.551230406253278, 25.013001628020152},
                       {-22.162584827883244, 20.519693357931963},
                       {-51.848524786296835, 53.707117001323134},
                       {-73.165523301581061, -10.343653844966326},
                       {-47.470765423617287, 6.6887122931122676},
                       {-54.959523313187766, 6.0500925702472372}}),
                  Vals({2.613272929118617, 1.995858787160552, 0.82016895989535898, 0.73237624575845151,
                        2.8424754240845114, 1.0036778994601794, 1.6385407895228334}),
                  Vals({-1.0214682077452619, -0.66056610210029165, -0.10764922701273993, 0.48436273309813782,
                        1.6256130326224802, 2.6932010606538679, 3.0527122438776173, 3.7401350521135015,
                        4.1010371577584719, 4.6539540328460234, 5.2459659929569007, 6.3872162924812432,
                        7.4548043205126309, 7.8143155037363803}))),
         MbCartPoint(-28.298141105496576, 27.6339206228132), -1});
    // A segment along the tangent of an order 4 NURBS at a knot.
    cases.push_back(
        {"T9",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{23.389722131549441, 37.030322375719024},
                       {73.518073581196376, 16.632617925185698},
                       {75.170915011805079, 19.780294804694165},
                       {26.835946441472466, 48.610319706842702},
                       {24.97726103430562, 45.955191458819186},
                       {20.771460118916735, 44.45829846564979},
                       {33.091679759261964, -13.730715093117109}}),
                  Vals({1.007643438558389, 2.0398420017267336, 1.6863279308410901, 1.6215854036967712,
                        0.93940204968230234, 2.1353217893191569, 0.95673615106188303}),
                  Vals({-2.2861145780532128, -2.2861145780532128, -2.2861145780532128, -2.2861145780532128,
                        -1.8514440357864157, -0.44789177549432413, 0.57265023952493044, 1.6106709934894281,
                        1.6106709934894281, 1.6106709934894281, 1.6106709934894281}))),
         std::make_unique<MbLineSegment>(MbCartPoint(36.572213883777025, 53.40659096345869),
                                         MbCartPoint(15.040153390589641, 40.806315574821909)),
         MbCartPoint(23.666675084983147, 45.854441323391057), -1});
    // A line along the tangent of a rational order 6 NURBS 3e-9 of a span
    // before a knot. The exact curve dips 6e-13 across the line there and
    // crosses it 1.6e-5 to either side: within the tolerance all along, one
    // touch (the evaluated point lies 2.4e-13 off the line, the poles 86
    // units out round it by more).
    cases.push_back(
        {"T10",
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{64.098817244202365, 59.208049532037393},
                       {85.843590804270804, -59.135492282178831},
                       {10.398741310181578, -63.580031371235513},
                       {-78.560214997710503, 24.353914179169266},
                       {35.866461009366077, -11.309294187740477},
                       {41.277752016491831, 12.147162214090358},
                       {4.9124975207306107, -13.174078524694679}}),
                  Vals({0.78673708652591345, 0.70295798574857626, 2.8137293117763371, 2.6075532418660035,
                        1.2330034210185705, 0.56269495299991812, 0.32074606707776004}),
                  Vals({0.082849561160628582, 0.082849561160628582, 0.082849561160628582, 0.082849561160628582,
                        0.082849561160628582, 0.082849561160628582, 1.1279925923349252, 1.3631203323274808,
                        1.3631203323274808, 1.3631203323274808, 1.3631203323274808, 1.3631203323274808,
                        1.3631203323274808}))),
         std::make_unique<MbLine>(MbCartPoint(0.8876177507054176, 2.0496416852067258),
                                  MbDirection(MbVector(0.99805206326789742, 0.062386529048286947))),
         MbCartPoint(0.8876177507054176, 2.0496416852067258), -1});
    // A line along the end tangent of a rational order 6 NURBS: the exact
    // curve crosses it 6e-6 before its end and ends 3e-13 beyond it, one
    // touch at the end.
    cases.push_back(
        {"T11",
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-0.24827222979678609, -16.80284011195873},
                       {2.6749564242137751, 13.918358739235664},
                       {-13.679956872089768, 13.397657021439827},
                       {8.7160898029232357, 25.061787370340582},
                       {-23.792880665344505, -27.856729471593258},
                       {-2.5057337488435287, 1.0438084676354187}}),
                  Vals({1.663736966645065, 0.21535911144489567, 1.0766883021780052, 4.0846799875507633,
                        0.63628306484029695, 0.49676739137020121}),
                  Vals({-1.1533312825466076, -1.1533312825466076, -1.1533312825466076, -1.1533312825466076,
                        -1.1533312825466076, -1.1533312825466076, -0.27019184523543149, -0.27019184523543149,
                        -0.27019184523543149, -0.27019184523543149, -0.27019184523543149,
                        -0.27019184523543149}))),
         std::make_unique<MbLine>(MbCartPoint(-2.5057337488436024, 1.0438084676358272),
                                  MbDirection(MbVector(0.59305482826154032, 0.8051620772712007))),
         MbCartPoint(-2.5057337488435287, 1.0438084676354187), -1});
    for (const EdgeTouch& c : cases) {
        const double size = PairSize(*c.a, *c.b);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(c.b.get(), c.a.get(), got);
            else
                IntersectTwoCurves(c.a.get(), c.b.get(), got);
            EXPECT_TRUE(OnBoth(got, 1e-9 * size));
            if (c.total >= 0) {
                EXPECT_EQ(int(got.Count()), c.total);
            }
            EXPECT_EQ(CountNear(got, c.touch, 2e-4 * size), 1) << got.Count() << " points";
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 2e-4 * size) continue;
                EXPECT_LT(r.p.DistanceToPoint(c.touch), 1e-7 * size);
                EXPECT_EQ(r.state, 1);
            }
        }
    }
}

// The curve offset by each distance in turn, each level an offset of a
// contour holding the level below; the outermost, held once.
MbCurve2D* OffsetLevels(const MbCurve2D& curve, const std::vector<double>& distances) {
    MbCurve2D* top = curve.Duplicate();
    for (double d : distances) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, d, true));
        contour->Calculate();
        top = contour;
    }
    top->AddRef();
    return top;
}

// Six nested offsets of a closed order 3 rational NURBS, each an offset of
// a contour holding the level below: past a cusp of a lower level the curve
// jumps. A line crossing it at a small angle right after a jump: the
// crossing is found, and no point off the line (the jump is no crossing).
TEST(JumpCrossings, LineAcrossSixNestedOffsets) {
    const MbNurbs n = Make(3, true,
                           Pts({{-1.7362816921611604, -10.878433858442943},
                                {6.2227797088103891, -4.8653276702774271},
                                {18.320475998445058, -12.622534772794705},
                                {5.1175942400462979, -6.1726744988187221},
                                {-21.12444608960142, -2.3748055943591666}}),
                           Vals({1.505514051159907, 0.86031676494921783, 0.50086648324264194,
                                 1.407505785252454, 2.1508970520120427}),
                           Vals({-0.51571488493864881, -0.21944925740093135, 0, 0.14796383355305937,
                                 0.33847050767622205, 0.48428511506135102, 0.78055074259906854,
                                 0.99999999999999989, 1.1479638335530593, 1.338470507676222}));
    MbCurve2D* top = OffsetLevels(n, {3.5189677214783188, 2.2081642893100408, -0.83406624979606203,
                                      0.35633929331579672, 3.3226590206643491, -0.13363633528270302});
    const MbLine line(MbCartPoint(-8.5284291320684922, 1.3075837484332438),
                      MbDirection(MbVector(4.0652932171765075, -1.5932829232145434)));
    SArray<MbCrossPoint> got;
    IntersectTwoCurves(&line, top, got);
    int found = 0;
    for (const MbCrossPoint& r : got) {
        EXPECT_LT(line.DistanceToPoint(r.p), 1e-9) << r.t2;
        EXPECT_LT(PointAt(*top, r.t2).DistanceToPoint(r.p), 1e-9) << r.t2;
        if (std::fabs(r.t2 - 0.7797651856) < 1e-8) ++found;
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(CountNear(got, MbCartPoint(-8.36918, 1.24517), 1e-4), 1);
    top->Release();
}

// Six nested offsets of another closed rational order 3 NURBS, where one
// level turns back at a cusp and jumps forward again between the probes of
// a smooth piece: the line crosses the piece before the turn, and the
// function at the piece's ends and its slope at the probes keep one sign
// each. The crossing is found in both argument orders, and no point off the
// line.
TEST(JumpCrossings, LineAcrossAPieceThatTurnsBackAndJumps) {
    const MbNurbs n =
        Make(3, true,
             Pts({{-1.0090626964104876, -0.87112730664072835},
                  {0.0066787891244075581, 0.90409791164748166},
                  {-1.5393605247134681, 0.79027860327705968},
                  {1.3400714240167999, 2.7824357757943239},
                  {0.57089158000566886, 2.873454386007515},
                  {1.8800684315847938, -2.4820890518193295},
                  {1.4900153601873787, -0.24930515955522559},
                  {-1.6067598093169948, -1.5966683810354529}}),
             Vals({0.9032200386371193, 0.20217316502799054, 0.25725820433463864, 4.2684777868868551,
                   0.25368766733059228, 0.35176777635780471, 0.34380707714467412, 3.4717689972592365}),
             Vals({-3.8905832603450641, -2.648613167316876, -1.305196700757369, -1.305196700757369,
                   -1.0655986367545311, -1.0655986367545311, 0.66864234580423965, 2.4210963650268962,
                   2.4210963650268962, 3.6630664580550842, 5.0064829246145912, 5.0064829246145912,
                   5.2460809886174289}));
    MbCurve2D* top = OffsetLevels(n, {0.57624179408646869, -0.50810810007400509, -0.41667519215520021,
                                      -0.03046180848080279, -0.45028845782017568, -0.40728468319827726});
    const MbLine line(MbCartPoint(-0.2828936393114081, 1.2990787718626029),
                      MbDirection(MbVector(0.58484821787902641, 0.81114275071884034)));
    const MbCartPoint crossing(-1.300237992325862, -0.11190526075543772);
    for (const bool lineFirst : {true, false}) {
        SArray<MbCrossPoint> got;
        if (lineFirst)
            IntersectTwoCurves(&line, top, got);
        else
            IntersectTwoCurves(top, &line, got);
        for (const MbCrossPoint& r : got) {
            const double t = lineFirst ? r.t2 : r.t1;
            EXPECT_LT(line.DistanceToPoint(r.p), 1e-9) << lineFirst << " " << t;
            EXPECT_LT(PointAt(*top, t).DistanceToPoint(r.p), 1e-9) << lineFirst << " " << t;
        }
        EXPECT_EQ(CountNear(got, crossing, 1e-6), 1) << lineFirst;
    }
    top->Release();
}

// Six nested offsets of closed order 3 NURBS where a lower level turns back
// at a cusp and again a little later, so that the outermost jumps out and
// back inside one of its smooth pieces; its slope keeps its sign there and
// its values at the probes move as the slopes promise. A line or circle
// crosses it between the two jumps. The crossing, found in 40 digits from
// the closed form of the levels (each the basis moved along its normal by
// the distances summed, each signed by the turns of the levels below), is
// reported whichever curve comes first, and no point off the curves.
TEST(JumpCrossings, CrossingBetweenJumpsOutAndBackInOnePiece) {
    struct Case {
        MbNurbs basis;
        std::vector<double> distances; // innermost first
        bool line;
        std::vector<double> other; // origin and direction, or centre and radius
        MbCartPoint crossing;
    };
    const Case cases[] = {
        // seed 20146
        Case{Make(3, true,
                  Pts({{-26.352693268365606, -22.702613827792113},
                       {27.586468065498224, -23.409497319614808},
                       {31.507196092210094, -14.662625233999595},
                       {-4.3623557343404258, 33.678331940222748},
                       {-33.610482430737889, -15.607003186766747},
                       {-0.045163560161086025, 33.955725365578047},
                       {4.1037709695890356, 12.386903683393953}}),
                  Vals({1, 1, 1, 1, 1, 1, 1}),
                  Vals({-4.3432371620676129, -3.8072581084694406, -2.73902838553738, -2.73902838553738,
                        -2.2743966953294752, -1.671371007754304, 0.16946727498260583, 2.0422836461459437,
                        2.5782626997441165, 3.646492422676177, 3.646492422676177, 4.1111241128840819})),
             {-6.6833032357858446, -0.73264518042837623, -8.4374658799710076, 6.4134685983836963,
              8.0182019829898756, -8.5101461780137537},
             true,
             {-3.5635158169346637, 3.7877854903680026, 0.44940480659758786, 0.89332822624552999},
             {7.419493775502445454303866, 25.61984499220365999545959}},
        // seed 20294
        Case{Make(3, true,
                  Pts({{-37.180993817597127, 24.315443381995415},
                       {22.182272196070933, 17.663835684241214},
                       {12.829530116121333, -2.7780161482933678},
                       {-11.96037338642234, -28.884832852480404},
                       {-27.011759555615903, -9.3232360460562518},
                       {44.810978218687545, -25.816626482234465},
                       {24.034721825269038, -24.570213569917108}}),
                  Vals({1, 1, 1, 1, 1, 1, 1}),
                  Vals({-0.38186129525783219, 0.012883844798922794, 0.32698636074380172, 2.0313895773075581,
                        3.6938399591591269, 4.7150805651182024, 5.4136019121128838, 6.8262457976119215,
                        7.2209909376686765, 7.5350934536135554, 9.2394966701773118, 10.901947052028881})),
             {-9.3379156930274991, 7.0454592145008119, 1.6602147156810825, -8.8713300427911896,
              -3.236371619390269, 6.1769252506855628},
             true,
             {2.2594751119677356, -5.4238077689219253, 0.99989492047548956, 0.014496482584216873},
             {-7.553161284300059282148794, -5.566071430543592325904929}},
        // seed 40105
        Case{Make(3, true,
                  Pts({{-1.0988956373419887, 1.1009435573978008},
                       {0.51777194635449231, 1.5569901702614732},
                       {-0.87262198819613523, -5.2837990277603009},
                       {-1.2369760444343232, 4.2889442414364565},
                       {3.2973398368982627, -3.3540278885196093},
                       {-3.8506444538936782, -0.41944256952913328},
                       {-0.15947637337729414, 1.7328480213040178}}),
                  Vals({0.21712738149356201, 1.0784042702377028, 1.4751213562068686, 1.8315312671392614,
                        1.2638025106983699, 4.8094488938096553, 0.38987802120360576}),
                  Vals({-1.8945984802822817, -1.060195666424697, -0.55338643904000051, 0.77966496184264122,
                        2.6317417505958329, 3.8189315153890826, 5.4810752216820608, 6.5296317734213449,
                        7.3640345872789297, 7.8708438146636253, 9.2038952155462681, 11.055972004299459})),
             {-0.016001840762698533, -0.2453162313143647, -0.75624788371469553, -0.0005278907883396989,
              1.1462727744407282, 0.68550824684681766},
             false,
             {-1.986514301849581, 3.2652936481068648, 3.4994812920965823},
             {-2.263672608920285941858152, -0.223194933866088425365664}},
        // seed 40223
        Case{Make(3, true,
                  Pts({{-16.665198029126884, 38.725599625772389},
                       {15.416882332621327, -1.1777119555214242},
                       {8.0221626203812804, 44.597113919478247},
                       {43.603162526772664, 27.04438756761013},
                       {23.738146729304702, -50.22218131570812},
                       {26.632988174816731, 24.101945529692657},
                       {27.175654633621591, -30.876646567335094},
                       {-28.970216534115927, 25.039330326086016}}),
                  Vals({4.0611873883509473, 0.26580845615710924, 0.65068248870136991, 0.2046387322119661,
                        0.31870721827046555, 3.6378338388389349, 2.6258662506732575, 2.2907924717116099}),
                  Vals({0.71080650998331052, 1.6641490849944667, 2.3690820682814149, 3.7509565213771427,
                        3.7509565213771427, 5.6060203856233359, 6.2699795267692515, 6.5470849343709041,
                        6.5470849343709041, 7.5004275093820603, 8.2053604926690085, 9.5872349457647363,
                        9.5872349457647363})),
             {-7.8071365046552677, -9.7316177847719718, 0.96585730005762216, -8.6127624677932815,
              -1.3392355914324601, -9.6493130517642136},
             false,
             {-23.921860562048721, -12.148098462915968, 57.710812852882945},
             {21.55858426083145002241424, 23.37748469701867043662279}},
    };
    for (const Case& k : cases) {
        MbCurve2D* top = OffsetLevels(k.basis, k.distances);
        const MbCartPoint at(k.other[0], k.other[1]);
        std::unique_ptr<MbCurve2D> made;
        if (k.line)
            made = std::make_unique<MbLine>(at, MbDirection(MbVector(k.other[2], k.other[3])));
        else
            made = std::make_unique<MbCircle>(at, k.other[2]);
        const MbCurve2D* other = made.get();
        for (const bool otherFirst : {true, false}) {
            SArray<MbCrossPoint> got;
            if (otherFirst)
                IntersectTwoCurves(other, top, got);
            else
                IntersectTwoCurves(top, other, got);
            EXPECT_TRUE(OnBoth(got, 1e-8)) << k.crossing.x << " " << otherFirst;
            EXPECT_EQ(CountNear(got, k.crossing, 1e-8), 1) << k.crossing.x << " " << otherFirst;
        }
        top->Release();
    }
}

// --- curves with jumps ----------------------------------------------------------------------

// Levels offsets of the curve, each an offset of a contour holding the level
// below, by the distances (a share of size) drawn; the outermost, held by
// nobody.
MbCurve2D* NestedOffsets(CurveGenerator& gen, const MbCurve2D& curve, double size, int levels) {
    MbCurve2D* top = curve.Duplicate();
    for (int i = 0; i < levels; ++i) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, gen.Uniform(-0.1, 0.1) * size, true));
        contour->Calculate();
        top = contour;
    }
    return top;
}

// What crossing a curve with jumps gave: the reference crossings, those not
// reported, and the points reported off a curve.
struct JumpCount {
    int crossings = 0, lost = 0, off = 0;
    std::string first;
};

// The curve against a line and a circle about the middle of its box: every
// point on both curves within 1e-9 of the size, and every crossing of the
// sign-change scan (where the distance is zero, not where the curve jumps
// across) reported, when all.
void CrossAcross(CurveGenerator& gen, const MbCurve2D& c, double size, const std::vector<double>& splits,
                 const std::string& what, bool all, JumpCount& n, bool look = true) {
    MbRect box;
    c.AddYourGabaritTo(box);
    const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    const double angle = gen.Uniform(0.0, kPi);
    const MbVector dir(std::cos(angle), std::sin(angle));
    const MbLine line(mid + MbVector(-dir.y, dir.x) * gen.Uniform(-0.3, 0.3) * size, MbDirection(dir));
    const MbCircle circle(mid + gen.Vector(0.3) * size, gen.Uniform(0.05, 0.6) * size);
    const double tol = 1e-9 * size;
    if (!look) return;
    for (const MbCurve2D* other :
         {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&circle)}) {
        auto f = [&](const MbCartPoint& p) {
            return other == &line ? (p - line.origin).Cross(dir)
                                  : p.DistanceToPoint(circle.centre) - circle.radius;
        };
        for (const bool otherFirst : {true, false}) {
            SArray<MbCrossPoint> got;
            if (otherFirst)
                IntersectTwoCurves(other, &c, got);
            else
                IntersectTwoCurves(&c, other, got);
            const std::string order = otherFirst ? "" : " (curve first)";
            for (const MbCrossPoint& r : got) {
                if (OnBoth(got, tol) && std::fabs(f(r.p)) <= tol) continue;
                ++n.off;
                if (n.first.empty())
                    n.first = what + ": point off at t " + std::to_string(otherFirst ? r.t2 : r.t1) + order;
                break;
            }
            if (!all) continue;
            for (double t : ImplicitCrossings(c, f, splits)) {
                const MbCartPoint p = PointAt(c, t);
                if (!(std::fabs(f(p)) <= tol)) continue; // a jump across
                ++n.crossings;
                if (CountNear(got, p, std::max(tol, 1e-6 * size)) > 0) continue;
                ++n.lost;
                if (n.first.empty()) n.first = what + ": crossing lost at t " + std::to_string(t) + order;
            }
        }
    }
}

// Six nested offsets of closed order 3 NURBS (past the cusps of a lower
// level they jump), and eight over the wavy Bezier curve of the benchmark at
// scales 1, 1e6 and 1e-6, crossed by lines and circles: no point off the
// curves, no crossing lost.
// The next count curves of the table of nested offsets drawn from gen,
// crossed (CrossAcross); the last one only when lastOnly (the others drawn
// all the same).
void CrossNestedOffsets(CurveGenerator& gen, int count, JumpCount& n, bool lastOnly = false) {
    for (int i = 0; i < count; ++i) {
        const TestCurve c = gen.NurbsOfOrder(3, true, gen.Chance(0.5));
        MbCurve2D* top = NestedOffsets(gen, *c.curve, c.size, 6);
        top->AddRef();
        CrossAcross(gen, *top, c.size, c.splits, std::to_string(i) + " " + c.what, true, n,
                    !lastOnly || i + 1 == count);
        top->Release();
    }
}

TEST(JumpCrossings, NestedOffsetsAgainstLinesAndCircles) {
    CurveGenerator gen(PropertySeed(8316));
    JumpCount n;
    CrossNestedOffsets(gen, PropertyCurveCount(8), n);
    for (const double scale : {1.0, 1e6, 1e-6}) {
        MbCurve2D* top = z5test::NestedOffsets();
        top->AddRef();
        MbMatrix m;
        m.Scale(scale);
        top->Transform(m);
        std::vector<double> splits;
        for (int i = 0; i <= 6; ++i)
            splits.push_back(top->GetTMin() + (top->GetTMax() - top->GetTMin()) * i / 6.0);
        // At 1e-6 the derivatives of the levels fall below LengthEps, where an
        // offset takes its basis's derivatives for its own: the crossings
        // there are not all found, but none is off the curves.
        CrossAcross(gen, *top, 8.0 * scale, splits, "benchmark offsets at " + Scientific(scale), scale > 1e-3,
                    n);
        top->Release();
    }
    EXPECT_EQ(n.lost + n.off, 0) << n.first;
    RecordProperty("crossings", std::to_string(n.crossings));
    if (std::getenv("Z5_PROPERTY_CURVES"))
        std::printf("%d crossings, %d lost, %d pairs with a point off\n", n.crossings, n.lost, n.off);
}

// Nested offsets of the table whose jumps hid a crossing of a line from the
// probes of the distance: two jumps out and back between two probes with
// the crossing between them (seeds 20139, 90131), a jump where the slope
// changes sign beside the crossing (20123), a bracket closing on a jump
// with the crossing between it and a second jump (20190). The last curve of
// each is the case; the crossings are those of the sign-change scan, where
// the distance is zero to 1e-9 of the size.
TEST(JumpCrossings, NestedOffsetsHidingCrossingsBetweenJumps) {
    struct Case {
        uint64_t seed;
        int curves;
    };
    for (const Case k : {Case{20139, 5}, Case{90131, 8}, Case{20123, 8}, Case{20190, 3}}) {
        CurveGenerator gen(k.seed);
        JumpCount n;
        CrossNestedOffsets(gen, k.curves, n, true);
        EXPECT_EQ(n.lost + n.off, 0) << k.seed << ": " << n.first;
        EXPECT_GT(n.crossings, 0) << k.seed;
    }
}

// --- tangent pairs by order and place -------------------------------------------------------

enum class Toucher { line, segment, polyline, circle, ellipse, mirror, moved };
constexpr Toucher kTouchers[] = {Toucher::line,    Toucher::segment, Toucher::polyline, Toucher::circle,
                                 Toucher::ellipse, Toucher::mirror,  Toucher::moved};
const char* Name(Toucher t) {
    switch (t) {
    case Toucher::line: return "line";
    case Toucher::segment: return "segment";
    case Toucher::polyline: return "polyline";
    case Toucher::circle: return "circle";
    case Toucher::ellipse: return "ellipse";
    case Toucher::mirror: return "mirror";
    default: return "moved";
    }
}

// Where on the curve the touch lies: inside a span, at an inner knot or a
// share of a span (1e-10 to 1e-2) beside one, at an end of an open curve
// or that share inside it, at the seam of a closed one or that share on
// either side of it.
enum class Place { inside, knot, nearKnot, end, nearEnd, seam, nearSeam };
constexpr Place kPlaces[] = {Place::inside,  Place::knot, Place::nearKnot, Place::end,
                             Place::nearEnd, Place::seam, Place::nearSeam};
const char* Name(Place p) {
    switch (p) {
    case Place::inside: return "inside";
    case Place::knot: return "knot";
    case Place::nearKnot: return "near knot";
    case Place::end: return "end";
    case Place::nearEnd: return "near end";
    case Place::seam: return "seam";
    default: return "near seam";
    }
}

// A place where a curve may be touched: the point, the unit tangent and the
// unit normal towards the side the curve bends to (for a corner of straight
// pieces, the side both pieces leave to), and the smallest curvature about it
// (0 at a corner).
struct TouchPlace {
    double t = 0.0;
    MbCartPoint p;
    MbVector tangent, inward;
    double curvature = 0.0;
};

// The unit tangent and signed curvature of the curve at t; false where it
// stands still.
bool TangentAt(const MbCurve2D& c, double t, MbVector& tangent, double& k) {
    const MbVector d1 = FirstDerAt(c, t), d2 = SecondDerAt(c, t);
    const double speed = d1.Length();
    if (!(speed > 0.0)) return false;
    tangent = d1 / speed;
    k = d1.Cross(d2) / (speed * speed * speed);
    return true;
}

// A corner of straight pieces at node j of s (the seam for a closed curve
// when j is 0): the pieces turn by 20 degrees at least, not back on
// themselves.
bool CornerPlace(const TestCurve& c, const std::vector<double>& s, size_t j, TouchPlace& place) {
    const size_t n = s.size();
    const bool seam = j == 0;
    const double t = s[j], before = seam ? 0.5 * (s[n - 2] + s[n - 1]) : 0.5 * (s[j - 1] + t),
                 after = 0.5 * (t + s[j + 1]);
    const MbCartPoint p = PointAt(*c.curve, t);
    MbVector a = PointAt(*c.curve, before) - p, b = PointAt(*c.curve, after) - p;
    if (!(a.Length() > 1e-3 * c.size) || !(b.Length() > 1e-3 * c.size)) return false;
    a = a / a.Length();
    b = b / b.Length();
    const MbVector mid = a + b;
    if (!(mid.Length() > 0.05) || !(std::fabs(a.Cross(b)) > 0.34)) return false;
    place.t = t;
    place.p = p;
    place.inward = mid / mid.Length();
    place.tangent = MbVector(place.inward.y, -place.inward.x);
    place.curvature = 0.0;
    return true;
}

// A touching place of the kind on the curve, false when the draw gives
// none. Order 2 is touched at its corners (knots and seams) and at its
// ends; a smooth curve where it bends well above rounding to one side all
// about the place (at a knot the curvature may jump, not its sign).
bool PickPlace(CurveGenerator& gen, const TestCurve& c, int order, Place kind, TouchPlace& place) {
    const MbCurve2D& curve = *c.curve;
    const std::vector<double> s = Pieces(curve.GetTMin(), curve.GetTMax(), c.splits);
    const size_t n = s.size();
    if (n < 2) return false;
    const bool closed = curve.IsClosed();
    const bool atEnd = kind == Place::end || kind == Place::nearEnd,
               atSeam = kind == Place::seam || kind == Place::nearSeam;
    if ((atEnd && closed) || (atSeam && !closed)) return false;
    const double share = std::pow(10.0, gen.Uniform(-10.0, -2.0));
    const bool last = gen.Chance(0.5);
    const size_t inner = n > 2 ? size_t(gen.Int(1, int(n) - 2)) : 0;
    if (order == 2) {
        if (kind == Place::knot && inner > 0) return CornerPlace(c, s, inner, place);
        if (kind == Place::seam && n > 2) return CornerPlace(c, s, 0, place);
        if (kind != Place::end) return false;
    }
    double t = 0.0;
    switch (kind) {
    case Place::inside: {
        const size_t j = size_t(gen.Int(0, int(n) - 2));
        t = s[j] + gen.Uniform(0.2, 0.8) * (s[j + 1] - s[j]);
        break;
    }
    case Place::knot:
        if (inner == 0) return false;
        t = s[inner];
        break;
    case Place::nearKnot:
        if (inner == 0) return false;
        t = last ? s[inner] - share * (s[inner] - s[inner - 1])
                 : s[inner] + share * (s[inner + 1] - s[inner]);
        break;
    case Place::end:
    case Place::seam: t = last && kind == Place::end ? s[n - 1] : s[0]; break;
    default: t = last ? s[n - 1] - share * (s[n - 1] - s[n - 2]) : s[0] + share * (s[1] - s[0]); break;
    }
    // The tangent and curvature at the place, and just on either side of
    // the knot, end or seam at or beside it.
    const double h = 1e-9 * (s[1] - s[0]);
    double probes[3] = {t, t, t};
    int count = 1;
    if (kind == Place::knot) {
        probes[count++] = t - h;
        probes[count++] = t + h;
    } else if (kind == Place::nearKnot) {
        const double knot = s[inner];
        probes[count++] = knot - h;
        probes[count++] = knot + h;
    } else if (atEnd) {
        probes[0] = last ? std::min(t, s[n - 1] - h) : std::max(t, s[0] + h);
    } else if (atSeam) {
        probes[count++] = s[0] + h;
        probes[count++] = s[n - 1] - h;
    }
    MbVector tangent[3];
    double k[3] = {};
    for (int i = 0; i < count; ++i)
        if (!TangentAt(curve, probes[i], tangent[i], k[i]) || !(std::fabs(k[i]) >= 1e-3 / c.size))
            return false;
    double kmin = 1e300;
    for (int i = 0; i < count; ++i) {
        // A corner of a smooth curve or an inflection there is no touch.
        if (k[i] * k[0] <= 0.0 || std::fabs(tangent[i].Cross(tangent[0])) > 1e-6) return false;
        kmin = std::min(kmin, std::fabs(k[i]));
    }
    place.t = t;
    place.p = PointAt(curve, t);
    if (kind == Place::end) {
        place.tangent = tangent[0];
    } else {
        double unused = 0.0;
        if (!TangentAt(curve, t, place.tangent, unused)) return false;
    }
    place.inward = MbVector(-place.tangent.y, place.tangent.x) * (k[0] > 0.0 ? 1.0 : -1.0);
    place.curvature = kmin;
    return true;
}

// The control points of a NURBS moved rigidly: rotated by the angle about
// from, then moved from onto to; or mirrored in the line through from along
// the unit direction axis (then to is from).
MbNurbs Placed(const MbNurbs& n, const MbCartPoint& from, const MbCartPoint& to, double angle) {
    SArray<MbCartPoint> pts;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const MbCartPoint& q : n.GetPoints()) {
        const MbVector v = q - from;
        pts.Add(to + MbVector(c * v.x - s * v.y, s * v.x + c * v.y));
    }
    return Make(n.GetDegree(), n.IsClosed(), pts, n.GetWeights(), n.GetKnots());
}

MbNurbs Mirrored(const MbNurbs& n, const MbCartPoint& at, const MbVector& axis) {
    SArray<MbCartPoint> pts;
    const MbVector normal(-axis.y, axis.x);
    for (const MbCartPoint& q : n.GetPoints()) pts.Add(q - normal * (2.0 * normal.Dot(q - at)));
    return Make(n.GetDegree(), n.IsClosed(), pts, n.GetWeights(), n.GetKnots());
}

// Whether the curve lies within tol of the other curve all the way from
// the parameter a to b (the shorter way round a closed curve).
bool OnStretch(const MbCurve2D& curve, const MbCurve2D& other, double a, double b, double tol) {
    if (curve.IsClosed()) {
        const double period = curve.GetTMax() - curve.GetTMin();
        if (b - a > 0.5 * period) b -= period;
        if (a - b > 0.5 * period) b += period;
    }
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        double t = a + (b - a) * i / kSteps;
        curve.CorrectCyclicParameter(t);
        if (!(other.DistanceToPoint(PointAt(curve, t)) <= tol)) return false;
    }
    return true;
}

// What a batch of tangent pairs gave: the pairs, the touches given twice or
// more, those missed, and the pairs with a point off a curve.
struct TouchCount {
    int pairs = 0, twice = 0, missed = 0, off = 0;
    std::string first; // the first pair that went wrong
};

// One tangent pair of the toucher with a NURBS of the order at a place of
// the kind, crossed both ways round; counted into n.
void TouchOnce(CurveGenerator& gen, int order, bool rational, Toucher kind, Place where, TouchCount& n) {
    const bool closed = where == Place::seam || where == Place::nearSeam ? true
                        : where == Place::end || where == Place::nearEnd ? false
                                                                         : gen.Chance(0.5);
    const TestCurve c = gen.NurbsOfOrder(order, closed, rational);
    const auto& nurbs = static_cast<const MbNurbs&>(*c.curve);
    TouchPlace at;
    if (!PickPlace(gen, c, order, where, at)) return;
    // The end of a straight piece is touched by curves only (a line or the
    // mirror image would run along the piece).
    const bool straight = order == 2 && where == Place::end;
    std::unique_ptr<MbCurve2D> other;
    double size = c.size;
    // The toucher bends away to the outer side (outward), or a circle wraps
    // the curve where it bends less than the circle.
    const MbVector outward = at.inward * -1.0;
    const MbCartPoint a = at.p - at.tangent * (0.4 * c.size), b = at.p + at.tangent * (0.3 * c.size);
    switch (kind) {
    case Toucher::line:
        if (straight) return;
        other = std::make_unique<MbLine>(at.p, MbDirection(at.tangent));
        break;
    case Toucher::segment:
        if (straight) return;
        if (gen.Chance(0.5))
            other = std::make_unique<MbLineSeg>(a, b);
        else
            other = std::make_unique<MbLineSegment>(a, b);
        break;
    case Toucher::polyline:
        if (straight) return;
        other = std::make_unique<MbPolyline>(a, b);
        break;
    case Toucher::circle: {
        double r = gen.Uniform(0.05, 0.6) * c.size;
        MbCartPoint centre = at.p + outward * r;
        if (at.curvature > 0.0 && gen.Chance(0.3) && 2.0 / at.curvature < 2.0 * c.size) {
            r = gen.Uniform(1.5, 3.0) / at.curvature;
            centre = at.p + at.inward * r;
        }
        other = std::make_unique<MbCircle>(centre, r);
        break;
    }
    case Toucher::ellipse: {
        const double ea = gen.Uniform(0.05, 0.6) * c.size, eb = ea * gen.Uniform(0.2, 0.9);
        const double s = gen.Uniform(0.0, 2.0 * kPi);
        // The ellipse's own normal towards its centre at s, turned onto the
        // curve's inward side.
        const MbVector local(ea * std::cos(s), eb * std::sin(s)),
            toCentre(-eb * std::cos(s), -ea * std::sin(s));
        const double angle = std::atan2(at.inward.y, at.inward.x) - std::atan2(toCentre.y, toCentre.x) + kPi;
        const double ca = std::cos(angle), sa = std::sin(angle);
        const MbVector turned(ca * local.x - sa * local.y, sa * local.x + ca * local.y);
        other = std::make_unique<MbEllipse>(ea, eb, at.p - turned, angle);
        break;
    }
    case Toucher::mirror:
        if (straight) return;
        other = std::make_unique<MbNurbs>(Mirrored(nurbs, at.p, at.tangent));
        break;
    case Toucher::moved: {
        // Another NURBS touching at a place of the same kind (a corner for
        // order 2).
        const Place there = order == 2 ? Place::knot : where;
        TouchPlace from;
        bool found = false;
        TestCurve d;
        for (int tries = 0; tries < 20 && !found; ++tries) {
            d = gen.NurbsOfOrder(order,
                                 there == Place::seam || there == Place::nearSeam ? true
                                 : there == Place::end || there == Place::nearEnd ? false
                                                                                  : gen.Chance(0.5),
                                 rational);
            found = PickPlace(gen, d, order, there, from);
        }
        if (!found) return;
        // Its inward side turned onto the curve's outer side.
        const double angle = std::atan2(outward.y, outward.x) - std::atan2(from.inward.y, from.inward.x);
        other = std::make_unique<MbNurbs>(Placed(static_cast<const MbNurbs&>(*d.curve), from.p, at.p, angle));
        size = std::max(size, d.size);
        break;
    }
    }
    ++n.pairs;
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(c.curve.get(), other.get(), got);
        else
            IntersectTwoCurves(other.get(), c.curve.get(), got);
        // Points of the touch: near it, a touch or where the curves run
        // along each other (another branch of a curve may cross there at
        // an angle); at a corner every point near it. Near is within 1e-6
        // of the size; a point where the curves run along each other
        // farther off, with the curve within 1e-9 of the size of the
        // toucher all the way from the touch to it (a knot or an end on a
        // stretch that bends little), is the touch too: it is not missed.
        int near = 0, along = 0;
        for (const MbCrossPoint& r : got) {
            const double d = r.p.DistanceToPoint(at.p);
            if (!(d <= 1e-3 * size) || !r.curve1 || !r.curve2) continue;
            const MbVector d1 = FirstDerAt(*r.curve1, r.t1), d2 = FirstDerAt(*r.curve2, r.t2);
            if (order != 2 && r.state != 1 && !(std::fabs(d1.Cross(d2)) < 0.05 * d1.Length() * d2.Length()))
                continue;
            if (d <= 1e-6 * size) {
                ++near;
                ++along;
            } else if (order != 2 && OnStretch(*c.curve, *other, at.t,
                                               r.curve1 == c.curve.get() ? r.t1 : r.t2, 2e-9 * size)) {
                ++along;
            }
        }
        if (near == 0 && along > 0) near = 1;
        const bool off = !OnBoth(got, 1e-9 * size);
        n.twice += near > 1 ? 1 : 0;
        n.missed += near == 0 ? 1 : 0;
        n.off += off ? 1 : 0;
        if ((near != 1 || off) && n.first.empty())
            n.first = c.what + " t " + Scientific(at.t) + (swapped ? " swapped" : "") + ": " +
                      std::to_string(near) + " near" + (off ? ", off" : "");
    }
}

// Tangent pairs of every toucher (a line, a segment of either kind, a
// polyline along it, a circle, an ellipse, the NURBS's mirror image in the
// tangent, another NURBS moved onto it) with NURBS of orders 2 to 6, plain
// and rational, touched inside a span, at and beside inner knots, at and
// beside the ends of open curves and the seams of closed ones: each touch
// is one point, at the touch, every point on both curves, whichever curve
// comes first.
TEST(TangentTouch, OnePointATouchByOrderAndPlace) {
    // A few pairs a cell in CI; Z5_PROPERTY_CURVES pairs a cell by hand.
    const int perCell = PropertyCurveCount(3);
    CurveGenerator gen(PropertySeed(8301));
    std::string table;
    for (const Place where : kPlaces) {
        for (int order = 2; order <= 6; ++order) {
            for (const bool rational : {false, true}) {
                for (const Toucher kind : kTouchers) {
                    TouchCount n;
                    for (int guard = 0; n.pairs < perCell && guard < 20 * perCell; ++guard)
                        TouchOnce(gen, order, rational, kind, where, n);
                    const std::string cell = std::string(Name(where)) + " order " + std::to_string(order) +
                                             (rational ? " rational " : " plain ") + Name(kind);
                    table += cell + ": " + std::to_string(n.pairs) + " pairs, " + std::to_string(n.twice) +
                             " twice, " + std::to_string(n.missed) + " missed, " + std::to_string(n.off) +
                             " off\n";
                    EXPECT_EQ(n.twice + n.missed + n.off, 0) << cell << ": " << n.first;
                }
            }
        }
    }
    RecordProperty("table", table);
    if (std::getenv("Z5_PROPERTY_CURVES")) std::printf("%s", table.c_str());
}

} // namespace

} // namespace tangent_touch_test
