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
#include <limits>
#include <memory>
#include <string>
#include <utility>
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
#include "tests/geometry/support/either_way.h"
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

// Touches between two crossings close beside them: the toucher crosses the
// curve, comes back to touch it and crosses again, all within a few
// hundredths of the size, the distance of the curves turning three times
// between the crossings. In exact arithmetic each touch is two crossings
// 1e-9 .. 1e-7 of the size apart, the curves within 1e-16 of the size of
// each other between: one touch, at the point given (computed in 40 digits).
struct TouchAmidCrossings {
    const char* what;
    MbNurbs curve;
    std::unique_ptr<MbCurve2D> toucher;
    MbCartPoint touch;
};

TEST(TangentTouch, TouchBetweenCrossingsCloseBeside) {
    const TouchAmidCrossings cases[] = {
        {"a polyline along the tangent of an order 6 NURBS",
         Make(6, false,
              Pts({{14.001739745951255, 69.310753812739051},
                   {-54.407560560291991, 44.737383208307392},
                   {72.342025522097089, -37.490891846780187},
                   {-25.267213308050529, 8.3942934981517254},
                   {67.17651673860351, -91.66097672888607},
                   {64.136120173523665, -21.089864747858698}}),
              Vals({1, 1, 1, 1, 1, 1}),
              Vals({-0.49808851985210945, -0.49808851985210945, -0.49808851985210945, -0.49808851985210945,
                    -0.49808851985210945, -0.49808851985210945, 0.91033409213732019, 0.91033409213732019,
                    0.91033409213732019, 0.91033409213732019, 0.91033409213732019, 0.91033409213732019})),
         std::make_unique<MbPolyline>(MbCartPoint(-25.392010142822148, 70.17697270520533),
                                      MbCartPoint(41.068120088553542, -56.913370501442813)),
         {12.585207132221394, -2.4460805556823412}},
        {"a polyline along the tangent of a closed order 5 NURBS",
         Make(5, true,
              Pts({{-43.34824451407497, 15.332101525144338},
                   {-2.7206952530518436, -60.185595373422096},
                   {49.620474846803106, -49.984679610851828},
                   {36.84448885667706, -62.84981407782017},
                   {14.477496009168476, 27.234124467684509},
                   {12.811792359425255, -46.661762297938722},
                   {43.96316905437493, -35.515652890129374},
                   {40.628444666816733, 45.302023109756007}}),
              Vals({1, 1, 1, 1, 1, 1, 1, 1}),
              Vals({-1.9782874843270779, -1.1140380716757523, -1.1140380716757523, -0.12297040824514482,
                    1.3353855668427972, 2.1327188817096143, 3.8688159037990419, 5.4389398801811524,
                    6.7691026539878543, 7.6333520666391799, 7.6333520666391799, 8.6244197300697873,
                    10.082775705157729, 10.880109020024546, 12.616206042113975, 14.186330018496085,
                    15.516492792302786})),
         std::make_unique<MbPolyline>(MbCartPoint(-20.023601219683322, -52.938928478964172),
                                      MbCartPoint(79.779076278187546, -55.393897096753321)),
         {37.006500207670935, -54.341767689129387}},
        {"a segment along the tangent of a closed rational order 5 NURBS beside its seam",
         Make(5, true,
              Pts({{47.836076231922391, 66.413920342819381},
                   {10.747477778018848, 11.698704533017292},
                   {78.519288661687824, 78.333204921028511},
                   {-79.585288372595571, -63.319276131735691},
                   {-59.016937127060075, 29.240697846770928},
                   {41.944354920666342, -46.419979288746902},
                   {-5.4391224195646117, 8.3396824072922584}}),
              Vals({0.87448831061601184, 0.22445240293127727, 0.25012607701417389, 0.65115980060583778,
                    1.2938925132613768, 0.8770269055429849, 0.59544497034076349}),
              Vals({-3.8114990420877355, -3.6106715550984845, -2.6115408751386351, -2.0017880261778931,
                    -0.26325134531784133, 0.00013928775559313156, 1.0994782552133966, 2.2085501780908521,
                    2.4093776650801031, 3.4085083450399525, 4.0182611940006945, 5.7567978748607462,
                    6.020188507934181, 7.1195274753919842, 8.2285993982694396, 8.4294268852586907})),
         std::make_unique<MbLineSeg>(MbCartPoint(69.921641856741616, 68.266373439539095),
                                     MbCartPoint(-42.138547360888126, -29.320154829632283)),
         {5.8872480179751370, 12.502642999907281}},
        {"a closed rational order 6 NURBS moved onto a closed rational order 6 NURBS",
         Make(6, true,
              Pts({{45.81822726041451, -26.919733741276588},
                   {39.9003873361929, -55.169767570560154},
                   {-18.661439681041458, -31.757255511643958},
                   {45.529659830033602, 57.592892200757539},
                   {1.6488195936900496, -20.260843318507689},
                   {-44.928384788736096, 50.959471300080317},
                   {26.984239017937632, -36.161953857592749},
                   {25.186318725663348, 5.4932488017145928},
                   {-45.061010927271987, -20.774324159098249}}),
              Vals({4.2580878391954631, 0.72876143280235994, 3.0508653575096667, 1.0588744570436588,
                    0.42768826061752763, 0.86786134026151218, 0.20845884162721132, 0.58574982492445504,
                    0.85807830737936042}),
              Vals({-6.7564065653570315, -4.7693519707031307, -3.7101672143755806,  -2.6707155603227495,
                    -1.9443768636037237, -1.1603679436780678, -0.87093638590710842, 1.126284223454008,
                    1.9535112756669701,  1.9535112756669701,  3.9405658703208708,   4.9997506266484208,
                    6.039202280701252,   6.7655409774202777,  7.5495498973459334,   7.838981455116893,
                    9.8362020644780088,  10.663429116690972,  10.663429116690972,   12.650483711344872})),
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{2.0860600460650294, -10.754427102509903},
                       {-1.955852637987721, -0.84786788796029566},
                       {5.2659202085320764, -0.99712257408460259},
                       {1.4495177018483334, 10.583801592295382},
                       {-15.609658617475322, 7.8865279071866254},
                       {-13.454728139932737, 3.3395242529595723},
                       {0.34553708597926835, 5.3812330676354492},
                       {-11.132271328110384, 2.6032354848502814}}),
                  Vals({0.56091892017778644, 0.21964658581481047, 2.7361063284799623, 0.2420152018936905,
                        4.7025866645792957, 1.436286603066339, 1.0907763042299865, 0.34930454602365374}),
                  Vals({-3.7358523939462476, -3.7358523939462476, -2.190545326036986, -2.190545326036986,
                        -0.74465360818714466, 0.36392119424796476, 2.3333398901308349, 3.5531985157403838,
                        3.5531985157403838, 3.5531985157403838, 5.0985055836496453, 5.0985055836496453,
                        6.5443973014994867, 7.6529721039345961, 9.6223907998174667, 10.842249425427015,
                        10.842249425427015, 10.842249425427015, 12.387556493336277}))),
         {3.8487518665517327, -1.9847079167869392}},
        {"a closed order 5 NURBS moved onto a closed order 5 NURBS",
         Make(5, true,
              Pts({{48.44400527128154, 3.4270235490629801},
                   {50.27596756595274, 7.4226763369186557},
                   {-55.785157639853679, -28.520778372024793},
                   {6.5521437535106202, -33.069544914712807},
                   {4.4280674018788204, -21.523405644870628}}),
              Vals({1, 1, 1, 1, 1}),
              Vals({-2.8664909211451608, -1.9359663704639019, -1.0783154496154936, -0.63089240036964167,
                    -0.12458740792464962, 1.2404295147157607, 2.1709540653970194, 3.0286049862454276,
                    3.4760280354912796, 3.9823330279362716, 5.3473499505766817, 6.2778745012579407,
                    7.1355254221063493, 7.5829484713522008})),
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{-4.489168707479565, -28.374310937591581},
                       {-4.1071855703566422, -28.769770984503221},
                       {-2.7081115711753694, -28.21660350997313},
                       {-2.8946268755328877, -28.529428204675089},
                       {-2.3681319460944481, -27.636857346786144},
                       {-5.5831668232380096, -27.207303502489378},
                       {-2.0811490670529378, -26.097729720948564},
                       {-4.4964453966751803, -26.573109714769174}}),
                  Vals({1, 1, 1, 1, 1, 1, 1, 1}),
                  Vals({-2.2701540161771203, -2.2701540161771203, -2.2701540161771203, -2.2701540161771203,
                        -2.2701540161771203, -1.5638404884491388, -1.1297305741410066, -0.90878694204830912,
                        0.61589596373423239, 0.61589596373423239, 0.61589596373423239, 0.61589596373423239,
                        0.61589596373423239}))),
         {-3.0187128251918883, -28.402972226195937}},
        {"a closed order 5 NURBS moved onto a closed order 5 NURBS beside a knot",
         Make(5, true,
              Pts({{21.353963074346041, -28.822018345670593},
                   {38.13092273495792, -14.618373333640378},
                   {-4.4834019197580091, 26.879509539520612},
                   {4.6403569925436159, 41.199680439917614},
                   {-45.509775641646094, -29.450665138779449}}),
              Vals({1, 1, 1, 1, 1}),
              Vals({-4.3805439264465367, -4.3805439264465367, -3.120323745293291, -2.5491515644460474,
                    -0.59058711966843092, 1.3484629344219672, 1.3484629344219672, 2.6086831155752126,
                    3.1798552964224562, 5.1384197412000727, 7.0774697952904706, 7.0774697952904706,
                    8.3376899764437162, 8.9088621572909599})),
         std::make_unique<MbNurbs>(
             Make(5, true,
                  Pts({{-12.263925508318245, -27.619251522052441},
                       {-13.3770114384383, -21.71535485720586},
                       {-7.9353631525396278, -27.230029251534745},
                       {-14.897248545586354, -27.024186036173184},
                       {-14.621439556587708, -27.407989042062777},
                       {-13.633377856057665, -27.368906364202786}}),
                  Vals({1, 1, 1, 1, 1, 1}),
                  Vals({-4.3666494185442009, -2.9277507718528031, -1.9281947776080868, -1.9281947776080868,
                        -1.12692845982615, 0.24717114546004493, 2.2012850259811882, 3.640183672672586,
                        4.6397396669173023, 4.6397396669173023, 5.4410059846992391, 6.8151055899854338,
                        8.7692194705065774, 10.208118117197975, 11.207674111442692}))),
         {-13.643793496494749, -27.410029734511485}},
    };
    for (const TouchAmidCrossings& c : cases) {
        const double size = PairSize(c.curve, *c.toucher);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? ", swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(c.toucher.get(), &c.curve, got);
            else
                IntersectTwoCurves(&c.curve, c.toucher.get(), got);
            EXPECT_TRUE(OnBoth(got, 1e-9 * size));
            ASSERT_EQ(CountNear(got, c.touch, 1e-3 * size), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 1e-3 * size) continue;
                EXPECT_LT(r.p.DistanceToPoint(c.touch), 1e-6 * size);
                EXPECT_EQ(r.state, 1);
            }
        }
    }
}

struct EdgeTouch {
    const char* name;
    std::unique_ptr<MbCurve2D> a, b;
    MbCartPoint touch;
    int total; // the points of the whole pair, -1 when not checked
};

// Crosses a pair both ways round, each answer's points on both curves and
// as many as the whole pair has (total, unless -1), and hands each answer
// to check with the pair's size.
template <class Check>
void BothWaysRound(const std::string& name, const MbCurve2D& a, const MbCurve2D& b, int total, Check check) {
    const double size = PairSize(a, b);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(name + (swapped ? " swapped" : ""));
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&b, &a, got);
        else
            IntersectTwoCurves(&a, &b, got);
        EXPECT_TRUE(OnBoth(got, 1e-9 * size));
        if (total >= 0) {
            EXPECT_EQ(int(got.Count()), total);
        }
        check(got, size);
    }
}

// Each pair, crossed both ways round, gives one point (a touch, or of the
// state given) within 1e-7 of the size of its touch and nothing else within
// 2e-4 of the size, every point on both curves.
void ExpectOneTouchEach(const std::vector<EdgeTouch>& cases, int state = 1) {
    for (const EdgeTouch& c : cases) {
        BothWaysRound(c.name, *c.a, *c.b, c.total, [&](const SArray<MbCrossPoint>& got, double size) {
            EXPECT_EQ(CountNear(got, c.touch, 2e-4 * size), 1) << got.Count() << " points";
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 2e-4 * size) continue;
                EXPECT_LT(r.p.DistanceToPoint(c.touch), 1e-7 * size);
                EXPECT_EQ(r.state, state);
            }
        });
    }
}

// A small open order 5 NURBS wound in loops, moved onto a closed order 5
// NURBS inside a span: it crosses the curve, comes back to touch it and
// crosses again, the crossings 0.12 either side of the touch (checked in
// 40 digits), the curves within 1.8e-4 of each other between. The walk
// between the crossings along the closed curve loses the feet on the
// looped one; along the looped one it holds. One touch at the place,
// whichever curve comes first.
TEST(TangentTouch, TouchBetweenCrossingsOfALoopedCurve) {
    std::vector<EdgeTouch> cases;
    cases.push_back(
        {"looped order 5 NURBS inside a span",
         std::make_unique<MbNurbs>(
             Make(5, true,
                  Pts({{-41.750771752378007, -42.349721191467765},
                       {-30.784721283938826, 25.098202698730432},
                       {15.018969864494764, 5.7164098964480132},
                       {10.970271194867316, 11.135005605251806},
                       {-35.525944701443166, 11.872147265923729},
                       {2.7576800098704126, 48.066977565367949},
                       {11.205151509168303, 24.614449303255412},
                       {-37.573728266093006, 10.717800648647938},
                       {48.738583193263182, 8.0618816034957987},
                       {-15.279970577786678, -42.685837150026728}}),
                  Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
                  Vals({-4.9582129716344792, -4.9582129716344792, -2.9985872617991918, -1.8697156545495908,
                        -0.20635388700502366, 0.76083643807276369, 1.610635281686734, 3.3863087533041112,
                        4.3809440877379906, 4.3809440877379906, 5.1643752578381861, 5.1643752578381861,
                        7.1240009676734735, 8.2528725749230745, 9.9162343424676411, 10.883424667545428,
                        11.7332235111594, 13.508896982776776, 14.503532317210656}))),
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{-15.899462287468005, 12.338430453312693},
                       {-12.534760791088839, 11.36979968930615},
                       {-16.000729463118198, 9.689381740836339},
                       {-17.405447198797273, 10.447507358350107},
                       {-14.262594325366763, 9.0760441382629278},
                       {-15.656870509102289, 13.861810822774725},
                       {-17.20721533011389, 9.9698234673120574},
                       {-15.606496843537537, 8.8050457437306555},
                       {-16.483088333986569, 14.090825606798591}}),
                  Vals({1, 1, 1, 1, 1, 1, 1, 1, 1}),
                  Vals({1.6580056713776203, 1.6580056713776203, 1.6580056713776203, 1.6580056713776203,
                        1.6580056713776203, 3.044350724134202, 3.5426529313012267, 5.449947221162855,
                        6.4324824840420449, 8.0467651836392839, 8.0467651836392839, 8.0467651836392839,
                        8.0467651836392839, 8.0467651836392839}))),
         {-16.412235623215465148, 9.9817127861456768981},
         -1});
    ExpectOneTouchEach(cases);
}

// A touch with a crossing beside it on another branch of one of the curves
// (each point checked in 40 digits): a touch and a crossing, each once at
// its place, whichever curve comes first.
// - A rational order 5 NURBS moved onto an open rational order 5 NURBS
//   inside a span touches it there, turns back in a loop and crosses it
//   1.7e-4 (8.8e-7 of the size) beside the touch at a small angle (sine
//   0.034), on another branch of its own.
// - A circle through the seam corner of a closed order 2 NURBS whose both
//   legs there leave it outwards (a touch), and a leg from the middle of the
//   polygon passing 6.5e-5 (6.8e-7 of the size) from the corner, crossing
//   the circle 1.9e-6 of the size from it at 22 degrees: the crossing is no
//   second point of the touch at the seam. That leg crosses the circle once
//   more, 0.054 of the size away; the pair has those three points.
TEST(TangentTouch, TouchBesideACrossingOfAnotherBranch) {
    struct Case {
        const char* what;
        std::unique_ptr<MbCurve2D> a, b;
        MbCartPoint touch, crossing;
        int total; // the points of the whole pair, -1 when not checked
    };
    std::vector<Case> cases;
    const MbNurbs curve =
        Make(5, false,
             Pts({{80.379068895185881, 54.968994388067543},
                  {1.2087747283521821, -32.185443227223672},
                  {81.522963350139278, -23.383841278634371},
                  {-55.218800190308833, -29.643775984524588},
                  {41.118716875566577, 48.47355669030064},
                  {10.642010376671877, 80.720581791658802},
                  {1.7801088284761022, 76.956195350464739},
                  {-7.553878368017962, 64.827118474019628},
                  {13.746440290014917, -52.74229647102608}}),
             Vals({2.7185815985342865, 0.58544381337724372, 2.5107745458488688, 0.4127017200137364,
                   3.5303580584729444, 0.60688552064135248, 1.1602612240831909, 0.41969392407348288,
                   1.1601066349433773}),
             Vals({1.9759158387649958, 1.9759158387649958, 1.9759158387649958, 1.9759158387649958,
                   1.9759158387649958, 3.5689128059751356, 5.2860316599786454, 5.2860316599786454,
                   6.2027248141941458, 7.7973861850641182, 7.7973861850641182, 7.7973861850641182,
                   7.7973861850641182, 7.7973861850641182}));
    const MbNurbs toucher =
        Make(5, true,
             Pts({{-12.372859420059051, 21.623223063006034},
                  {42.747341113550313, 26.367853346917567},
                  {-19.848239732235328, -15.057333199379066},
                  {-0.97849940702762694, 85.842029354052102},
                  {19.127274538985212, -18.527836097613637},
                  {41.335934707284942, 53.205976437578101}}),
             Vals({0.2043971079929805, 3.4650085958930097, 0.45312264590000151, 0.42980391648528188,
                   2.19459575982347, 2.1156307361156705}),
             Vals({-6.5796761662840755, -5.8330366806922713, -3.8549365366270436, -3.8549365366270436,
                   -2.7579955363901805, -1.2379319211589059, 0.52316828042779173, 1.2698077660195963,
                   3.247907910084824, 3.247907910084824, 4.3448489103216872, 5.8649125255529615,
                   7.6260127271396598, 8.3726522127314631, 10.350752356796692}));
    cases.push_back({"a looped NURBS touching an open one", std::make_unique<MbNurbs>(curve),
                     std::make_unique<MbNurbs>(toucher),
                     MbCartPoint(36.126369901778003278, 42.186777236295080588),
                     MbCartPoint(36.126392955208059908, 42.186944243987176616), -1});
    cases.push_back(
        {"a circle at the seam corner of a closed polygon",
         std::make_unique<MbCircle>(MbCartPoint(-43.413080343808822, 49.787028840960986), 6.9813702290872159),
         std::make_unique<MbNurbs>(
             Make(2, true,
                  Pts({{-39.256445036007136, 44.177936829456655},
                       {0.84389713758399409, 31.520482934927053},
                       {-51.268011050692195, 27.664559739109635},
                       {9.8519077594337006, 57.330411477101308},
                       {-64.650229332333765, 37.376728341637573},
                       {-62.472965704137948, 12.555155811716638},
                       {-66.222416744897487, -1.1171178813184213}}),
                  Vals({1, 1, 1, 1, 1, 1, 1}),
                  Vals({0.19624661682250277, 0.55155881547990415, 0.92846820094226878, 1.8344689564914041,
                        2.4918712484560457, 3.4481398244994592, 4.922590926660229, 5.8638019136068094,
                        6.2191141122642106, 6.5960234977265753}))),
         MbCartPoint(-39.256445036007136, 44.177936829456655),
         MbCartPoint(-39.256588042838605114, 44.177830856617716504), 3});
    for (const Case& c : cases) {
        BothWaysRound(c.what, *c.a, *c.b, c.total, [&](const SArray<MbCrossPoint>& got, double size) {
            ASSERT_EQ(CountNear(got, c.touch, 1e-3 * size), 2);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 1e-3 * size) continue;
                const bool isTouch = r.p.DistanceToPoint(c.touch) < r.p.DistanceToPoint(c.crossing);
                EXPECT_LT(r.p.DistanceToPoint(isTouch ? c.touch : c.crossing), 1e-9 * size);
                EXPECT_EQ(r.state, isTouch ? 1 : 0);
            }
        });
    }
}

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
                  Vals({0.082849561160628582, 0.082849561160628582, 0.082849561160628582,
                        0.082849561160628582, 0.082849561160628582, 0.082849561160628582, 1.1279925923349252,
                        1.3631203323274808, 1.3631203323274808, 1.3631203323274808, 1.3631203323274808,
                        1.3631203323274808, 1.3631203323274808}))),
         std::make_unique<MbLine>(MbCartPoint(0.8876177507054176, 2.0496416852067258),
                                  MbDirection(MbVector(0.99805206326789742, 0.062386529048286947))),
         MbCartPoint(0.8876177507054176, 2.0496416852067258), -1});
    // A line along the end tangent of a rational order 6 NURBS: the exact
    // curve crosses it 6e-6 before its end and ends 3e-13 beyond it, one
    // touch at the end.
    cases.push_back(
        {"T11",
         std::make_unique<MbNurbs>(Make(
             6, false,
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
                   -0.27019184523543149, -0.27019184523543149, -0.27019184523543149, -0.27019184523543149}))),
         std::make_unique<MbLine>(MbCartPoint(-2.5057337488436024, 1.0438084676358272),
                                  MbDirection(MbVector(0.59305482826154032, 0.8051620772712007))),
         MbCartPoint(-2.5057337488435287, 1.0438084676354187), -1});
    // Lines along the tangent of closed rational order 6 NURBS 4.8e-9 and
    // 1.8e-9 of a span before the seam: the exact curves dip 1.6e-13 across
    // them and cross them 1.2e-7 and 3.8e-8 to either side, within the
    // tolerance all along: one touch, not a second point past the seam.
    cases.push_back(
        {"T12",
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{24.068662706796772, 6.30597100984243},
                       {-20.826383429926587, -13.548733689223532},
                       {31.627766107066037, -19.919198970424514},
                       {-15.60598539210935, 29.070137830750852},
                       {-22.89950843248246, -1.5594867093032079},
                       {-29.46410687676908, -45.093378041925035},
                       {-38.73857504842282, 3.5511034785196713},
                       {-15.004803629392438, -16.986956198738675},
                       {22.59656378232087, -23.47353843031365},
                       {15.052864754861758, -15.7255502062585}}),
                  Vals({3.29955263187734, 0.6333611713829079, 0.5521226417670234, 0.42889654913579006,
                        0.8841964423382201, 4.35631427135064, 1.2069129947463646, 0.648896569625494,
                        1.635789791502659, 0.22921894783586647}),
                  Vals({-5.626111524900656, -5.626111524900656, -4.342341341011975,  -4.342341341011975,
                        -3.550631767809614, -1.619043242941416, -0.5377816174025469, -0.5377816174025469,
                        0.2798989201216606, 0.2798989201216606, 1.0158629549050489,  1.0158629549050489,
                        2.29963313879373,   2.29963313879373,   3.0913427119960906,  5.022931236864289,
                        6.104192862403158,  6.104192862403158,  6.921873399927366,   6.921873399927366,
                        7.657837434710753}))),
         std::make_unique<MbLine>(MbCartPoint(1.8259993605342093, 0.8090894667695583),
                                  MbDirection(MbVector(-0.8092973758715358, 0.587399146583859))),
         MbCartPoint(1.8259993605342093, 0.8090894667695583), -1});
    cases.push_back(
        {"T13",
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{57.710545916174475, -25.358685521470882},
                       {-9.586963338855384, 25.564263377338172},
                       {-1.4327510636046554, 54.42545739246291},
                       {-21.253189748440647, -26.484529167614134},
                       {62.540511375231, -19.42210656539155},
                       {58.33422403566488, 47.95056916052169},
                       {52.96819445300216, 3.9862995492623483},
                       {16.96826610204024, -49.68720435142333}}),
                  Vals({2.6218254478562795, 0.4434404178968969, 0.22948449355763148, 1.9176733231494427,
                        0.8799883950679449, 0.5784709499578852, 1.3773400808721736, 0.2378276492607583}),
                  Vals({-4.10843549572847, -4.10843549572847, -3.83809089953505, -3.83809089953505,
                        -2.6595970177847232, -2.378549656319122, -1.3081703783752279, -0.252544579208946,
                        -0.041409688011859846, -0.041409688011859846, 0.22893490818156048,
                        0.22893490818156048, 1.407428789931887, 1.6884761513974882, 2.7588554293413825,
                        3.814481228507664, 4.02561611970475, 4.02561611970475, 4.295960715898171}))),
         std::make_unique<MbLine>(MbCartPoint(2.733581622693082, 1.08228879126033),
                                  MbDirection(MbVector(-0.9986391169832236, -0.05215279504463405))),
         MbCartPoint(2.733581622693082, 1.08228879126033), -1});
    ExpectOneTouchEach(cases);
}

// A NURBS of order 3 or 4 and its mirror image in its tangent, or another
// moved onto it, touching a little beside a knot: the curves meet at a
// small angle on one side of each other both ways out, a touch that
// rounding split into two crossings 7e-10 of the size apart (K1) or none
// at all (K2, K3), in 40 digits. The one point each was given at was
// labelled a crossing.
TEST(TangentTouch, ATouchBesideAKnotGivenOnceIsATouch) {
    std::vector<EdgeTouch> cases;
    cases.push_back(
        {"K1",
         std::make_unique<MbNurbs>(
             Make(3, false,
                  Pts({{35.471393174594652, -5.4228196599508394},
                       {0.41933300612823304, -7.0077594605480318},
                       {-7.5478725971263927, 2.527250074172394},
                       {48.957357662660783, 33.980330962962476}}),
                  Vals({1.6966379986843796, 1.4112334290647153, 1.6560263278014686, 2.7772200672795715}),
                  Vals({-0.66051045632733274, -0.66051045632733274, -0.66051045632733274, 0.33948954367266726,
                        1.3394895436726673, 1.3394895436726673, 1.3394895436726673}))),
         std::make_unique<MbNurbs>(
             Make(3, false,
                  Pts({{-7.3702015226995208, -41.220078118457756},
                       {0.41932421057870428, -7.0077668098673556},
                       {-7.5478651017308316, 2.5272563371188141},
                       {-48.542889491760931, -47.48819446929874}}),
                  Vals({1.6966379986843796, 1.4112334290647153, 1.6560263278014686, 2.7772200672795715}),
                  Vals({-0.66051045632733274, -0.66051045632733274, -0.66051045632733274, 0.33948954367266726,
                        1.3394895436726673, 1.3394895436726673, 1.3394895436726673}))),
         MbCartPoint(-3.8821948711712633, -1.8597676342589451), -1});
    cases.push_back(
        {"K2",
         std::make_unique<MbNurbs>(Make(3, false,
                                        Pts({{-36.495771669226542, -59.739963709300831},
                                             {9.1808586723557397, -91.102295459840462},
                                             {-11.92806101437248, -65.022396972018711},
                                             {-29.215239401311962, -42.963201151774051},
                                             {-40.181272654038118, -40.450529475006249},
                                             {-35.938276794266898, -55.650384930907435}}),
                                        Vals({1, 1, 1, 1, 1, 1}),
                                        Vals({1.8015586334912017, 1.8015586334912017, 1.8015586334912017,
                                              3.1306324657010345, 3.8691425583321184, 4.286324280088138,
                                              5.7227892898224706, 5.7227892898224706, 5.7227892898224706}))),
         std::make_unique<MbNurbs>(Make(3, false,
                                        Pts({{-28.46470994119715, -24.690203027669327},
                                             {26.310307511807082, -16.344672773962067},
                                             {-4.0480171920428134, -30.631719937440124},
                                             {-29.215240377112213, -42.96320541043454},
                                             {-40.181269294102954, -40.450514811325718},
                                             {-29.743463595845874, -28.614517516980094}}),
                                        Vals({1, 1, 1, 1, 1, 1}),
                                        Vals({1.8015586334912017, 1.8015586334912017, 1.8015586334912017,
                                              3.1306324657010345, 3.8691425583321184, 4.286324280088138,
                                              5.7227892898224706, 5.7227892898224706, 5.7227892898224706}))),
         MbCartPoint(-31.683253083076426, -42.397699667954008), -1});
    cases.push_back(
        {"K3",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{10.376554834591602, -17.209854888391238},
                       {-29.737837119042311, -34.847896245769071},
                       {-21.696861896561686, 22.822678119904179},
                       {-45.349652734482817, -16.82563768386137},
                       {-8.3909201884258948, -13.127000364628202},
                       {29.704624008386073, -20.968207093606011},
                       {5.4906581563225121, -31.619975738289249},
                       {-71.083516644033665, -11.260801891956337}}),
                  Vals({1, 1, 1, 1, 1, 1, 1, 1}),
                  Vals({0.13556416727911058, 0.13556416727911058, 0.13556416727911058, 0.13556416727911058,
                        0.56324970096840521, 1.0291764541344404, 2.0580058908022778, 2.6758228071057597,
                        2.9939639477884068, 2.9939639477884068, 2.9939639477884068, 2.9939639477884068}))),
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{-17.705750542423019, -8.281015725769624},
                       {23.742407238099467, 0.70487239049805694},
                       {25.386889081426496, -30.493477406025395},
                       {8.0633560334141379, -9.816923045189764},
                       {-11.412100936933495, -31.49776120095817},
                       {0.5873559983804526, -15.818598499751328},
                       {-1.4247647860350625, -29.706208839153373}}),
                  Vals({1, 1, 1, 1, 1, 1, 1}),
                  Vals({-1.8249102896112772, -1.8249102896112772, -1.8249102896112772, -1.8249102896112772,
                        -0.64715647875188598, -0.40788312854820252, 0.28945825896663835, 1.5418991578131456,
                        1.5418991578131456, 1.5418991578131456, 1.5418991578131456}))),
         MbCartPoint(17.319771565078, -20.031373294501517), -1});
    ExpectOneTouchEach(cases);
}

// A line, a segment and a polyline along the tangent of a closed order 3
// NURBS a little off a knot, where the curve crosses them again across the
// knot, 1.4e-5, 2.8e-5 and 1.1e-4 of the size away (40 digits): within
// 1e-5 of the size of the touch no crossing but the pair the rounding of
// the tangent makes (a dip of below 1e-16 of the size), the curves parting
// beyond rounding on both sides of it. A tangency at a point, a touch
// whatever the sides beyond it; once given as a crossing, whichever curve
// came first.
TEST(TangentTouch, StraightTouchBesideAKnotWithACrossingPastItIsATouch) {
    struct Case {
        const char* name;
        std::unique_ptr<MbCurve2D> straight;
        MbNurbs curve;
        MbCartPoint touch;
    };
    SArray<MbCartPoint> corners;
    corners.Add(MbCartPoint(44.617689631701609, 10.291515140674049));
    corners.Add(MbCartPoint(35.179369098005473, -13.657261143861273));
    Case cases[] = {
        {"line",
         std::make_unique<MbLine>(MbCartPoint(-69.499714476413814, -47.388260548611214),
                                  MbDirection(MbVector(0.23694372430327754, 0.97152337671992872))),
         Make(3, true,
              Pts({{-68.043609808885151, -41.418147235127783},
                   {-59.362784524410245, -5.8241078211367778},
                   {-46.179960095022473, -30.51583607160639},
                   {-39.444858490973736, 18.231847249944025},
                   {-78.867557228577709, -53.969483573371626}}),
              Vals({2.0239418358487873, 1.1822699239909087, 1.78668924099381, 1.3943766005430105,
                    2.6878229018539312}),
              Vals({-1.1672391435817646, -0.16723914358176462, 0.83276085641823538, 1.8327608564182354,
                    2.8327608564182354, 3.8327608564182354, 4.8327608564182354, 5.8327608564182354,
                    6.8327608564182354, 7.8327608564182354})),
         MbCartPoint(-64.842553680501567, -28.292837803499257)},
        {"segment",
         std::make_unique<MbLineSeg>(MbCartPoint(-37.577981108704847, -0.7520869986924188),
                                     MbCartPoint(-56.924840987068151, 7.227235763118605)),
         Make(3, true,
              Pts({{-41.656977494176886, 0.9304834825313506},
                   {-55.786044583436222, 6.757345043274583},
                   {2.7618696405360978, 29.900210631537199},
                   {-62.158897725625913, -3.1201562301333894}}),
              Vals({1, 1, 1, 1}),
              Vals({-0.24637623299404598, 0.46590316915537733, 0.93643943468859947, 1.3347729529798311,
                    2.6555931711883716, 3.3678725733377948, 3.8384088388710169, 4.2367423571622487,
                    5.5575625753707891})),
         MbCartPoint(-49.308820763678213, 4.0861222229894532)},
        {"polyline", std::make_unique<MbPolyline>(corners, false),
         Make(3, true,
              Pts({{48.603371201339016, 20.403908212352732},
                   {34.034019278452817, -16.562759898286579},
                   {58.58340504502263, 28.416777017057839},
                   {36.647840415911148, -17.217660016936776},
                   {8.4843969252683209, -32.217693459453798},
                   {11.758589839779052, -24.636281597492655}}),
              Vals({1, 1, 1, 1, 1, 1}),
              Vals({-1.7507737580336533, -0.54329126828201835, 0.48528138285623723, 1.3265024534314005,
                    2.2751491377565456, 3.3314229070985109, 3.773214758715163, 4.9806972484667984,
                    6.0092698996050542, 6.8504909701802177, 7.7991376545053628})),
         MbCartPoint(40.58940152430668, 0.070144680830612316)},
    };
    for (const Case& c : cases) {
        const double size = PairSize(*c.straight, c.curve);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(&c.curve, c.straight.get(), got);
            else
                IntersectTwoCurves(c.straight.get(), &c.curve, got);
            EXPECT_TRUE(OnBoth(got, 1e-9 * size));
            // The touch once, at the touch; the crossing past the knot is
            // of its contact.
            EXPECT_EQ(CountNear(got, c.touch, 1e-5 * size), 1) << got.Count() << " points";
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.touch) > 1e-5 * size) continue;
                EXPECT_LT(r.p.DistanceToPoint(c.touch), 1e-7 * size);
                EXPECT_EQ(r.state, 1);
            }
        }
    }
}

// A line along the tangent of a closed order 6 rational NURBS 2e-10 of a
// piece before a simple knot, at the very parameter at which the slope is
// probed just inside that piece's end (the line's distance has its extremum
// there, its slope exactly zero): the curve stays on one side of the line,
// 1.2e-14 off at the touch and farther everywhere else (40 digits). Once
// missed; one touch, whichever curve comes first.
TEST(TangentTouch, TouchWhereTheSlopeIsProbedBesideAKnot) {
    std::vector<EdgeTouch> cases;
    cases.push_back(
        {"tangent line",
         std::make_unique<MbLine>(MbCartPoint(-1.0564056760531109, 0.33763885613527517),
                                  MbDirection(MbVector(0.41719306799695027, 0.90881788275500608))),
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{6.7722912889396127, 8.4938480722048766},
                       {-14.148457500525174, -3.4355185829586485},
                       {-0.53232625102378606, -13.80845119038983},
                       {-5.814255822412985, 5.5875434760216578},
                       {-1.4733220309315058, -8.5654986432558466},
                       {-0.67139778272663264, 6.9092524891404814}}),
                  Vals({4.1213289439537677, 0.2576256947443008, 1.4260239399193035, 0.58816215648176939,
                        0.83697851739383144, 2.0312032240595443}),
                  Vals({-4.1786135149274237, -2.6647285507092269, -1.1415786081661468, -0.41029044823458261,
                        -0.41029044823458261, 1.0748101899698979, 1.0748101899698979, 2.5886951541880947,
                        4.1118450967311748, 4.843133256662739, 4.843133256662739, 6.3282338948672194,
                        6.3282338948672194, 7.8421188590854163, 9.3652688016284955, 10.096556961560061,
                        10.096556961560061}))),
         MbCartPoint(-1.056405676053121802368144914257039790022, 0.3376388561352230738205145362209846304668),
         1});
    ExpectOneTouchEach(cases);
}

// Two NURBS touching where one or both of them end, or just before: the
// end of each lies 2e-14 to 3.8e-4 from the touch, and within 2.4e-8 of the
// other curve all the way from the touch (the touch itself within 6e-14,
// each checked in 40 digits). One contact, the touch, not the touch and an
// end besides.
TEST(TangentTouch, TouchesBesideTheEndsOfBothCurves) {
    std::vector<EdgeTouch> cases;
    // Order 5: both ends 2.4e-5 from the touch, 3e-11 from the other curve.
    cases.push_back(
        {"E1",
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{1.9792689170989206, 36.44716711003666},
                       {82.17296222330445, 46.68737057714536},
                       {44.579721811841765, -23.70144404423543},
                       {13.131842133288657, 27.986426607410138},
                       {84.18439459074482, -37.312986918402636}}),
                  Vals({1.0, 1.0, 1.0, 1.0, 1.0}),
                  Vals({-0.06074881337475535, -0.06074881337475535, -0.06074881337475535,
                        -0.06074881337475535, -0.06074881337475535, 1.7062435779116427, 1.7062435779116427,
                        1.7062435779116427, 1.7062435779116427, 1.7062435779116427}))),
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{84.18439405063894, -37.312986421988846},
                       {69.20802792630596, -23.549329718892047},
                       {109.53672825601654, 59.013177450002374},
                       {155.44970223881674, 14.320896451099777},
                       {207.75272838295348, -30.245775877999883},
                       {208.3519146091342, 16.648838143502957},
                       {113.27727029395776, 70.77710273584921},
                       {141.4512563576896, -35.48568068574421}}),
                  Vals({1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}),
                  Vals({2.664772912717577, 2.664772912717577, 2.664772912717577, 2.664772912717577,
                        2.664772912717577, 4.594044944862683, 5.549373808249646, 7.212430811170843,
                        8.447444642337283, 8.447444642337283, 8.447444642337283, 8.447444642337283,
                        8.447444642337283}))),
         MbCartPoint(84.1843767665439445, -37.312970537431334836), -1});
    // Rational order 5: the ends 3.2e-5 and 5.8e-6 from the touch.
    cases.push_back(
        {"E2",
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{11.611264846263282, -72.16899113644514},
                       {-15.919259051943214, 18.685286427302103},
                       {-39.584746280487124, 1.237826355581305},
                       {-52.35282311302708, -21.38145083194277},
                       {-41.63574449242948, -60.2763822394906},
                       {81.83458956500144, -61.85295208195444}}),
                  Vals({0.2500274756821803, 0.5521818209007594, 0.9548430821115563, 0.7576741530397284,
                        2.19452818770803, 1.362610710397236}),
                  Vals({-0.4889177351519116, -0.4889177351519116, -0.4889177351519116, -0.4889177351519116,
                        -0.4889177351519116, 0.16969708517357796, 1.9184745663815053, 1.9184745663815053,
                        1.9184745663815053, 1.9184745663815053, 1.9184745663815053}))),
         std::make_unique<MbNurbs>(
             Make(5, false,
                  Pts({{17.891068523060905, -83.4110790746646},
                       {78.59855850742136, -148.0427940607824},
                       {167.34409035888572, -36.05104847617082},
                       {138.55978247214207, -40.812922494163736},
                       {39.65862143807299, -164.72993012741713},
                       {11.61125397094965, -72.16895524633728}}),
                  Vals({0.5350971732400083, 0.6888716770675751, 0.7021445829280815, 0.363229240059622,
                        0.30918939708931703, 4.563068054521688}),
                  Vals({-1.6053434611562727, -1.6053434611562727, -1.6053434611562727, -1.6053434611562727,
                        -1.6053434611562727, -0.5524409410921776, 0.717035109276192, 0.717035109276192,
                        0.717035109276192, 0.717035109276192, 0.717035109276192}))),
         MbCartPoint(11.611263153429162389, -72.168985549874442456), -1});
    // Order 6, the pair 20 units across: the ends 8.5e-6 and 7.7e-6 from it.
    cases.push_back(
        {"E3",
         std::make_unique<MbNurbs>(Make(
             6, false,
             Pts({{-3.7149463140221695, -3.518411816984173},
                  {-5.2523020336336455, 2.6372988606109207},
                  {-12.31639340828487, 1.654423232467293},
                  {1.7508851330533854, 3.437162181019966},
                  {-9.385815182990996, -11.743304671014824},
                  {-11.905652738751012, 3.01655006498134}}),
             Vals({1.0, 1.0, 1.0, 1.0, 1.0, 1.0}),
             Vals({-1.4660947998464136, -1.4660947998464136, -1.4660947998464136, -1.4660947998464136,
                   -1.4660947998464136, -1.4660947998464136, -0.44212719464270767, -0.44212719464270767,
                   -0.44212719464270767, -0.44212719464270767, -0.44212719464270767, -0.44212719464270767}))),
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-1.2566217146926517, -4.08826511192653},
                       {-3.667430852180103, 3.8646790541338687},
                       {-10.700772166310536, -5.267093098228656},
                       {-2.013677319043487, -4.410604268333449},
                       {-12.961248713885754, -0.5970859983735948},
                       {-5.345019765308263, 6.598024066477524},
                       {-5.92754399734568, 5.340986380431597},
                       {-3.714946115711967, -3.518412611014566}}),
                  Vals({1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}),
                  Vals({-1.057955237090911, -1.057955237090911, -1.057955237090911, -1.057955237090911,
                        -1.057955237090911, -1.057955237090911, 0.0012778024729043214, 0.48048186972108936,
                        0.83213176032175, 0.83213176032175, 0.83213176032175, 0.83213176032175,
                        0.83213176032175, 0.83213176032175}))),
         MbCartPoint(-3.714948182013439, -3.518404337396266235), -1});
    // Rational order 6: one end 1.4e-4 from the touch, 2.4e-8 from the other.
    cases.push_back(
        {"E4",
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-14.559469375761466, -14.457497356361458},
                       {-16.571152291381914, -8.294134019233146},
                       {11.52608565426599, 17.556553645304298},
                       {3.580551746754214, -3.853544378725301},
                       {15.219043501625883, 2.031351287961229},
                       {-15.742893299490476, -0.225762247874286},
                       {7.095537928934775, -8.59977834906319},
                       {11.804353077550719, 14.828840799740334},
                       {6.4797553976469615, -0.7565626733549422},
                       {-2.858317635870927, 5.38208704725168},
                       {-4.721991024055843, 13.127191389408416}}),
                  Vals({0.2715716254272476, 0.36966669034603133, 4.540936009599655, 0.4686360987300912,
                        0.2828087697046305, 0.5940024121941913, 2.113049883631829, 0.7545352833748945,
                        0.454380247454763, 0.5438533546614804, 1.3054984356986397}),
                  Vals({-2.2832688153791163, -2.2832688153791163, -2.2832688153791163, -2.2832688153791163,
                        -2.2832688153791163, -2.2832688153791163, -1.2736534668804798, 0.3740275591437312,
                        0.3740275591437312, 0.9966260268928645, 1.7854981199838034, 2.065508433082461,
                        2.065508433082461, 2.065508433082461, 2.065508433082461, 2.065508433082461,
                        2.065508433082461}))),
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-14.559519872115075, -14.457342550814758},
                       {-0.8877986096489661, -56.39109960100127},
                       {-161.61938342174406, -100.93387701674057},
                       {-33.12792976107094, -42.89423497880828},
                       {-138.24327291179426, -49.470141794908734},
                       {-56.914818837281395, -76.91746942882205},
                       {-126.77675170390503, -120.63474436222606}}),
                  Vals({0.20095616565283464, 3.9000151781610706, 0.8157259689658177, 0.6164656842170871,
                        0.41832325679413485, 0.39689582449729743, 0.8738011535485617}),
                  Vals({1.8653067173545557, 1.8653067173545557, 1.8653067173545557, 1.8653067173545557,
                        1.8653067173545557, 1.8653067173545557, 2.985096499264686, 3.750001131364793,
                        3.750001131364793, 3.750001131364793, 3.750001131364793, 3.750001131364793,
                        3.750001131364793}))),
         MbCartPoint(-14.559514197312634834, -14.457359956508294356), -1});
    // Rational order 6 touched at its end by the end of another.
    cases.push_back({"E5",
                     std::make_unique<MbNurbs>(Make(
                         6, false,
                         Pts({{1.4129895164036568, -0.7769001166511147},
                              {-0.02392096347845518, 0.7114200923666969},
                              {1.0621210058095953, 0.800842402528744},
                              {-0.14494903344212995, -0.5370631404660138},
                              {-1.791740241313126, -1.878388260775616},
                              {-1.6976207823008675, -1.2995002572619487},
                              {-1.4250784129838654, -1.3502008793480669},
                              {2.2029413854815427, -2.0517291909023654},
                              {1.3212417836037318, 1.4976617048523697},
                              {0.03400147631595596, -0.35317481099174186},
                              {0.8072711353384974, 0.7503592378595303}}),
                         Vals({4.9869491337262435, 0.3337626594046071, 0.4299324181762642, 4.266521254176776,
                               1.8441775092881425, 0.42349366608603034, 2.190571632915639, 4.885410317386056,
                               0.8272041952571489, 0.46263410369735736, 0.21726852058760626}),
                         Vals({-1.838145801193998, -1.838145801193998, -1.838145801193998, -1.838145801193998,
                               -1.838145801193998, -1.838145801193998, -0.13318866955969466,
                               -0.13318866955969466, -0.13318866955969466, 0.23768005367114015,
                               0.7178278075612348, 1.2564312285367811, 1.2564312285367811, 1.2564312285367811,
                               1.2564312285367811, 1.2564312285367811, 1.2564312285367811}))),
                     std::make_unique<MbNurbs>(Make(
                         6, false,
                         Pts({{11.289913292288999, -60.28078516946261},
                              {26.20897888727098, -20.775941214226478},
                              {7.656333425206126, -50.04053482513055},
                              {9.93227683760412, -27.463808433233716},
                              {-64.09980349549289, -54.18926472183829},
                              {-20.0367776106731, -73.52407237828913},
                              {-25.862050062485253, -70.40652681217635},
                              {-6.182068444974105, -23.903857732567346},
                              {-40.337200803401586, -57.9669654686767},
                              {0.8072711353385663, 0.7503592378595553}}),
                         Vals({4.009878072724347, 0.23508634640467524, 1.2178612914956086, 0.6675398211256469,
                               0.32075013528687624, 1.7366265113454338, 0.5146310853269591, 2.937172247691465,
                               1.854870173550871, 0.9150053946787026}),
                         Vals({2.349098391457211, 2.349098391457211, 2.349098391457211, 2.349098391457211,
                               2.349098391457211, 2.349098391457211, 3.536180789406692, 4.487869668259901,
                               5.842063692987284, 7.4074010623037525, 7.736256580716035, 7.736256580716035,
                               7.736256580716035, 7.736256580716035, 7.736256580716035, 7.736256580716035}))),
                     MbCartPoint(0.8072711353385146187, 0.75035923785951820347), -1});
    // Rational order 4: one end 3.8e-4 from the touch, 2.3e-9 from the other.
    cases.push_back(
        {"E6",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{-23.75915326409916, 7.197258734165839},
                       {2.8177636623243885, -1.4208356082622338},
                       {21.271566708192086, 5.619659267205936},
                       {2.9628742364300003, 8.550429725973817},
                       {-6.672649049485887, -21.137872060570245},
                       {12.701679497335721, 21.320766235761955},
                       {21.415876471756665, -22.221931949999178},
                       {1.9727427428625681, 9.430186756457456}}),
                  Vals({0.8101715178458527, 0.20246717610167858, 0.6479109308194021, 0.5573337401076627,
                        0.4819116341617387, 0.39669011145139466, 0.8156024029976233, 0.7560767166863829}),
                  Vals({0.9837917145894886, 0.9837917145894886, 0.9837917145894886, 0.9837917145894886,
                        1.5565613185063514, 3.4392516825994317, 4.9741765013502635, 4.9741765013502635,
                        5.744926619146234, 5.744926619146234, 5.744926619146234, 5.744926619146234}))),
         std::make_unique<MbNurbs>(Make(4, false,
                                        Pts({{-23.75877417285872, 7.1971358089186275},
                                             {-120.40595183163057, 38.53561909236544},
                                             {-160.97231744607026, -106.17111450102485},
                                             {-56.07113785676613, -68.49282104709062},
                                             {-149.10860766153405, -76.53430345284363}}),
                                        Vals({0.22684885160346696, 4.6051750231726984, 0.7311042357306959,
                                              1.1581986741342967, 3.90328636261518}),
                                        Vals({2.551786532852363, 2.551786532852363, 2.551786532852363,
                                              2.551786532852363, 3.0370020278728966, 3.2717355239669987,
                                              3.2717355239669987, 3.2717355239669987, 3.2717355239669987}))),
         MbCartPoint(-23.758790300877330459, 7.1971410385347718195), -1});

    ExpectOneTouchEach(cases);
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

// Nested offsets of a NURBS (OffsetLevels) crossed by a line or a circle,
// with the crossing found in 40 digits from the closed form of the levels
// (each the basis moved along its normal by the distances summed, each
// signed by the turns of the levels below).
struct OffsetLevelsCrossing {
    MbNurbs basis;
    std::vector<double> distances; // innermost first
    bool line;
    std::vector<double> other; // origin and direction, or centre and radius
    MbCartPoint crossing;
};

// Each crossing reported once whichever curve comes first, no point off
// the curves, and the crossing inside the box of the offsets.
void ExpectOffsetLevelsCrossings(const std::vector<OffsetLevelsCrossing>& cases) {
    for (const OffsetLevelsCrossing& k : cases) {
        MbCurve2D* top = OffsetLevels(k.basis, k.distances);
        MbRect box;
        top->AddYourGabaritTo(box);
        EXPECT_TRUE(k.crossing.x >= box.xmin - 1e-9 && k.crossing.x <= box.xmax + 1e-9 &&
                    k.crossing.y >= box.ymin - 1e-9 && k.crossing.y <= box.ymax + 1e-9)
            << k.crossing.x << " " << k.crossing.y;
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

// Six nested offsets of closed order 3 NURBS where a lower level turns back
// at a cusp and again a little later, so that the outermost jumps out and
// back inside one of its smooth pieces; its slope keeps its sign there and
// its values at the probes move as the slopes promise. A line or circle
// crosses it between the two jumps.
TEST(JumpCrossings, CrossingBetweenJumpsOutAndBackInOnePiece) {
    ExpectOffsetLevelsCrossings({
        // seed 20146
        {Make(3, true,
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
        {Make(3, true,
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
        {Make(3, true,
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
        {Make(3, true,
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
    });
}

// Six nested offsets of closed order 3 NURBS with a corner (a double knot):
// past it every level jumps. The levels map their parameter onto the
// basis's by sums that round, so the jump falls a few rounding steps of the
// parameter after the break rather than at it, and the point a rounding
// step inside the piece beyond the break is still the one before the jump.
// A line crosses the offsets only just past the jump, outside the box of
// the points at the break and a rounding step beside it: the box holds the
// crossing, and the crossing is found whichever curve comes first.
TEST(JumpCrossings, CrossingPastAJumpAFewRoundingStepsBesideABreak) {
    ExpectOffsetLevelsCrossings({
        // seed 91594
        {Make(3, true,
              Pts({{9.3772882860188638, -9.4623518496213848},
                   {21.457531215655973, 20.767704329981552},
                   {12.772574835085702, 23.589090611821337}}),
              Vals({1, 1, 1}),
              Vals({1.2079392202574026, 1.2079392202574026, 2.9979135470638028, 3.427597862676262,
                    3.427597862676262, 5.2175721894826621, 5.6472565050951218, 5.6472565050951218})),
         {0.45540540706494326, 2.6056503294850333, -1.8483980058237601, 0.66102976003359126,
          0.24702246615497064, -0.63822129581479903},
         true,
         {13.183448727034772, 23.065649095200435, 0.9894954461622997, 0.14456404125532551},
         {14.22480338199834827303726962, 23.21778970169382458441095781}},
        // seed 90191
        {Make(3, true,
              Pts({{16.20588846892803, 28.650914337588482},
                   {50.987916319263682, -16.573186674367278},
                   {-37.465833342098563, -47.776508794034903},
                   {-51.536191845794391, -30.861145792274822},
                   {-13.526141920290527, 40.390819220007508}}),
              Vals({0.77842422896215024, 4.1851342295442198, 2.6303485434322482, 0.9280923334628326,
                    0.50119568453883068}),
              Vals({-0.86009937512565848, 0.0025524358818378445, 1.1190150665360905, 2.2665892375598844,
                    4.1937327278351226, 4.1937327278351226, 5.056384538842619, 6.1728471694968716,
                    7.3204213405206655, 9.2475648307959037})),
         {-10.576599197418384, 6.9321341570112516, -11.511169083097444, -0.0032548953504445022,
          5.8359832254427113, -10.427409695168516},
         true,
         {5.337891116004829, -30.21719662588369, 0.9997975349478266, 0.0201218565805794},
         {-28.97416847165457065717035242, -30.90775878259395514913484227}},
        // seed 90216
        {Make(3, true,
              Pts({{-10.334059672051794, -14.900886625468644},
                   {46.874796498890277, 39.889868782421246},
                   {-74.174129808103473, -29.343497532512664},
                   {-27.879074648838767, -63.421151002530806},
                   {-1.5698452216952177, -64.2252203755869},
                   {14.822829142841698, 44.306023214222051},
                   {-40.963882890337466, -33.316587669657693},
                   {-32.558637446567367, 69.46444612758836}}),
              Vals({1, 1, 1, 1, 1, 1, 1, 1}),
              Vals({-0.24844058526692514, 1.0720063806513487, 1.6754251310387671, 1.6754251310387671,
                    1.6754251310387671, 1.9881912256477736, 1.9881912256477736, 3.1648744365748245,
                    3.1648744365748245, 4.4853214024930983, 5.0887401528805167, 5.0887401528805167,
                    5.0887401528805167})),
         {-1.8103503305488269, 7.3597037159753071, 9.0090232105674737, -6.8285134761225486,
          8.0615295720991984, 9.0695892390630899},
         true,
         {-64.95081194845166, 1.4096686289848894, -0.07170802153622813, 0.9974256662264912},
         {-63.97721213568693754480296473, -12.13265789294021553688883453}},
        // seed 101024
        {Make(3, true,
              Pts({{-88.232243498754897, 47.007736821017573},
                   {31.513598243345413, -20.736618530980238},
                   {-54.534553066329586, 13.890320127363253},
                   {12.702424674338985, -64.576107926817912},
                   {-18.39477661901735, 86.391198438096694},
                   {34.292336641557114, -48.137125278069732}}),
              Vals({0.21867039781948588, 0.6417392445275627, 0.55575500740593131, 0.26195652082379245,
                    0.66974437487201854, 0.68752200666551844}),
              Vals({-4.0365552733316949, -3.1717960747261622, -1.4684566487175852, -1.2107864689460426,
                    -1.2107864689460426, -0.10506970872422716, 0.55521747431367396, 1.4199766729192063,
                    3.1233160989277837, 3.3809862786993259, 3.3809862786993259})),
         {-7.7719678302926569, -19.397107904570824, 9.288131908872046, 7.0300518788663542,
          -19.332650455116429, 8.3091528828357877},
         true,
         {-50.66075489859378, 16.55024421684126, 0.022670814231860924, 0.9997429840624361},
         {-51.4287633201050668920564969, -17.31757470021005279869190783}},
        // seed 101121
        {Make(3, true,
              Pts({{-39.21201449461212, -9.4542214102749398},
                   {60.967623355194888, -17.629727274268632},
                   {54.612285661599117, 24.099115636249394}}),
              Vals({3.0430165014651203, 0.43760920364453232, 2.2500922667144332}),
              Vals({1.5418639715468565, 1.5418639715468565, 2.5883972313772245, 4.167728995455283,
                    4.167728995455283, 5.214262255285651, 6.7935940193637094, 6.7935940193637094})),
         {0.32377825471372346, -3.887346988884643, -7.4342334534961214, 0.58134730126850953,
          -9.3555229321818665, 7.4921791461861327},
         true,
         {10.946748884457564, 29.160589920834774, 0.9998538712040763, 0.017094918491248015},
         {33.42289734807404175179592583, 29.54487400178752888456110575}},
        // seed 101846
        {Make(3, true,
              Pts({{13.913077075684427, 6.677913958424746},
                   {55.108642745323081, -3.2998079559054574},
                   {17.360651326309906, -19.049764453242211}}),
              Vals({1, 1, 1}),
              Vals({0.75959512362054848, 0.75959512362054848, 2.2184503663022257, 3.5348848286343806,
                    3.5348848286343806, 4.9937400713160578, 6.3101745336482127, 6.3101745336482127})),
         {-4.6378945886362235, 4.2893492799858626, -1.472314022230325, 4.3784879735468074,
          -3.4132162979807283, -1.0624506073260032},
         true,
         {23.925573228451082, -20.10281584446527, -0.9340801644001703, 0.35706336478859174},
         {19.19678035520877716288621119, -18.29517795741894147606065111}},
        // seed 102253
        {Make(3, true,
              Pts({{-45.557069299053452, -61.884663253494509},
                   {7.5288885303987172, -51.325090291153359},
                   {-39.361351679587997, -44.764971250441626},
                   {-1.8543188386315137, 38.279765433592658},
                   {-32.494349435915396, -41.624400862015875},
                   {3.6543389851915435, -9.3112103384719802},
                   {-11.458589634344079, -56.183507127986729}}),
              Vals({1.2005227030090939, 0.26510849915906931, 3.5044055621043433, 0.4906690512528471,
                    0.83225577626865876, 0.29915653079901894, 0.33081331642369788}),
              Vals({-0.37795835392640953, 0.82631992795290365, 2.4664715831693957, 4.2916842461897886,
                    5.569112440707265, 5.569112440707265, 6.2518096165071615, 6.2518096165071615,
                    7.4560878983864747, 9.0962395536029668, 10.92145221662336, 12.198880411140836})),
         {8.6608322036349179, 2.0594026489141237, -10.606538028828611, 2.317307677700164, 4.1572078246178643,
          -4.1504787423408489},
         true,
         {5.270954323378756, -10.993981632925776, -0.04555118080110386, 0.9989620062482983},
         {5.318368469518998059047362542, -12.03379947562060310945740053}},
        // seed 102633
        {Make(3, true,
              Pts({{-21.769176957508911, 57.218887294222682},
                   {-11.566957179054739, 70.899672520974505},
                   {-10.243796985336886, 22.175667253826077}}),
              Vals({1, 1, 1}),
              Vals({-0.0086907738300379123, -0.0086907738300379123, 0.89944202520975969, 2.2085108169790697,
                    2.2085108169790697, 3.1166436160188673, 4.4257124077881773, 4.4257124077881773})),
         {2.1684772151718645, -3.2596285130339493, 2.0595027067632232, -3.7796121965242704,
          -2.1523103559990999, -1.410863170690881},
         true,
         {-5.01874961878382, 41.58832620420631, 0.29698392595551143, 0.9548824784883485},
         {-7.330945520365025437167856976, 34.15400010002784693231867849}},

    });
}

// Six nested offsets of closed order 3 NURBS where a level turns back past
// a cusp of its own above a level that itself runs back: over a level that
// runs back an offset is one of the basis at the difference of their
// distances, not the sum, and its cusps were looked for at the sum alone,
// so the level above jumped where no cut of the search lay. A line or
// circle crosses the outermost between that jump and the next, 0.006 of the
// parameter apart in the first row. In the last the crossing lies beside
// the end of a piece just before a jump, which the box of the offsets held
// only where it looked for the jumps of the levels below.
TEST(JumpCrossings, CrossingBesideACuspOfALevelAboveOneThatRunsBack) {
    ExpectOffsetLevelsCrossings({
        // seed 141119
        {Make(3, true,
              Pts({{9.411492249106903, -12.27214665151631},
                   {6.534094606265263, 4.917414675470663},
                   {7.281020994368035, -14.717214178522495},
                   {-13.736117610119082, 5.05731285888821}}),
              Vals({1.6849260390133571, 0.22940906798830607, 4.17412157297946, 0.34954965734666377}),
              Vals({-3.8479140739995232, -2.928941446529051, -2.628329240291195, -2.628329240291195,
                    -2.0399029545052274, -1.1209303270347555, -0.8203181207968993, -0.8203181207968993,
                    -0.2318918350109318})),
         {-0.44601404563366104, 2.2614879176492275, -2.5983397760013807,
          -2.3699170703933308, -0.23601566600724275, -2.6961899577714923},
         false,
         {14.387951160239002, -0.34484076144404874, 18.183969486218942},
         {3.645721137358145935249562118652079629925, -15.01662457975526103249347639236848518397}},
        // seed 142268
        {Make(3, true,
              Pts({{-73.93978455120426, -37.42706148132662},
                   {-16.617521412412586, 83.71776514987408},
                   {-49.403475346884626, -73.55466531915869},
                   {13.176181979328405, -60.373636983523724},
                   {-51.5261091868, -17.791200467861472},
                   {-79.15693847802459, -44.947259187030205},
                   {33.14483518210247, 42.65156582835979}}),
              Vals({0.530558669165067, 0.20933667415023224, 0.7313332992266459, 0.40227965978189334,
                    0.6234429506448401, 4.815800682757917, 4.325342562659846}),
              Vals({-4.328745229549526, -3.80953827887988, -2.99061570107171, -1.1492024822873481,
                    0.7770647849906027, 1.7214953890034332, 3.168053596850469, 3.9915832568822154,
                    4.510790207551861, 5.329712785360032, 7.1711260041443925, 9.097393271422344})),
         {13.383430490238773, -1.0267042307743999, 12.920575034706792,
          -0.5609290056999113, 4.024870162457133, -8.807976009981212},
         true,
         {-24.74592373051262, -3.7510921502117047, 0.8648595014446783, 0.502013986618762},
         {-87.73601215473863409248260326615633637426, -40.31414702154303642277097693972816704788}},
        // seed 183349
        {Make(3, true,
              Pts({{4.262143198369511, -19.629858568522753},
                   {-4.734133858240707, 2.856482940725023},
                   {12.495836157559328, -7.894243377294746}}),
              Vals({1, 1, 1}),
              Vals({-5.0625503764213216, -3.1698403384013147, -1.5345209520644443, 0.3834577970476374,
                    2.2761678350676444, 3.9114872214045153, 5.829465970516597, 7.722176008536604})),
         {0.1538854150151793, -2.370715264831088, 1.043093797438463,
          -1.259466651696271, 0.11846615176433098, 2.606451521179331},
         true,
         {5.8826993360437, -2.0655061518537634, -0.9551889276594389, 0.29599681159906327},
         {-0.2522333328930676632135637890130905911002, -0.1643948043532409774729043134745755010346}},
        // seed 200760
        {Make(3, true,
              Pts({{-57.66262276090076, 39.04671205870778},
                   {0.08793575995404268, 45.35568197966707},
                   {-15.284670238932272, 4.623462703563469},
                   {31.587760975396506, -9.082726155809084},
                   {-29.815908459582328, -8.020153804778857},
                   {-40.18366303731894, -57.0220158176576},
                   {-40.477068898970906, -35.0060629450322},
                   {-42.46031535557932, 31.96720812211329}}),
              Vals({2.4604060188136683, 2.203665645722868, 1.3577770452691675, 0.23625011443496247,
                    4.237879096122706, 0.6084387596356565, 0.7859680716666669, 0.6963637024704462}),
              Vals({-3.4921886142296144, -1.5388777761930559, -0.32862653732253033, -0.32862653732253033,
                    0.4365583593479456, 2.125396430983556, 4.083816622520363, 4.469084062986644,
                    6.4574066624738515, 8.41071750051041, 9.620968739380936, 9.620968739380935,
                    10.38615363605141})),
         {-12.803923184403526, -8.646736481385894, 10.990296885196642,
          -11.178917509811676, -12.79802308233325, 11.194534584885105},
         true,
         {-24.081510920500513, -20.08244174058363, 0.7350363121965044, 0.6780277426127657},
         {-24.96618648023243475021674697707485042565, -20.89850288308315790339913964055935734235}},

    });
}

// --- curves with jumps ----------------------------------------------------------------------

// Offsets of the curve by the distances in turn, each an offset of a contour
// holding the level below; the outermost, held by nobody.
MbCurve2D* NestedOffsetsBy(const MbCurve2D& curve, const std::vector<double>& distances) {
    MbCurve2D* top = curve.Duplicate();
    for (const double d : distances) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, d, true));
        contour->Calculate();
        top = contour;
    }
    return top;
}

// Levels offsets of the curve (NestedOffsetsBy) by the distances (a share of
// size) drawn.
MbCurve2D* NestedOffsets(CurveGenerator& gen, const MbCurve2D& curve, double size, int levels) {
    std::vector<double> distances;
    for (int i = 0; i < levels; ++i) distances.push_back(gen.Uniform(-0.1, 0.1) * size);
    return NestedOffsetsBy(curve, distances);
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
                IntersectEitherWay(other, &c, got);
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

// Six nested offsets of a closed rational order 3 NURBS (seed 470188 of the
// table above), crossed by a line at three places (40 digits, the curve's
// exact offsets). Between 3.4631 and 3.5034 the curve runs between two jumps
// across the line; each jump lies where the third level, whose basis has a
// cusp there, turns back. About such a cusp the basis moves slower than
// LengthEps for 7e-10 on either side, where the level took the basis's
// derivative for its own in the basis's sense, not its own: it turned back
// and forth at either end of that stretch, and the levels over it jumped
// there too, apart from the cusp the search cuts its pieces at, so that the
// piece between showed no change of side and the crossing at 3.4833 was
// lost. Each crossing once, in both orders.
TEST(JumpCrossings, CrossingBetweenJumpsBesideACuspOfALowerLevel) {
    const MbNurbs nurbs =
        Make(3, true,
             Pts({{9.4159340605905868, -31.523522073563868},
                  {10.314552664951741, 13.613825087423919},
                  {-37.798980072609567, -6.8377990906083426},
                  {5.2294792919705628, -24.508944330563271},
                  {17.314977153751961, -8.8868467998755136},
                  {26.409584767219471, 18.301388755653413},
                  {33.657481804530804, 33.725392387413194}}),
             Vals({3.3527407621424299, 0.48464016639436275, 1.7636382392153642, 1.1149495507890661,
                   2.5399695745837025, 0.39304465780929621, 0.21109966304553848}),
             Vals({-0.61958297923825167, 0.54408966865613628, 1.5575136102678631, 3.3621860780465154,
                   3.9579898118832273, 3.9579898118832273, 4.453955641635555, 5.0090830357238101,
                   6.172755683618198, 7.1861796252299248, 8.9908520930085771, 9.5866558268452895}));
    MbCurve2D* top = NestedOffsetsBy(nurbs, {1.7005210811125411, -7.8641173533307924, -4.90564256267165,
                                             -2.9331489221331823, -8.8969334635538573, -1.6144963977847353});
    top->AddRef();
    const MbLine line(MbCartPoint(15.284617597887845, -15.610810406015773),
                      MbDirection(0.32368870618446743, 0.94616363356907007));
    struct Crossing {
        double t;
        MbCartPoint p;
    };
    const Crossing crossings[] = {
        {0.6510140904882780780585455732659178105289,
         {20.51565293756842638268548063234576497981, -0.3201459195638913805246478824425285293068}},
        {3.483328331553251975957865395338484239081,
         {26.21564163294985119266393483155522840179, 16.34130044010989329349268913608776197631}},
        {5.127280262323727931954399574491443709427,
         {12.02552343982226486004970908177755328829, -25.13735956211058063246648433381211036955}},
    };
    const double size = 96.764904703798038, tol = 1e-9 * size;
    for (const bool lineFirst : {true, false}) {
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(lineFirst ? static_cast<const MbCurve2D*>(&line) : top,
                           lineFirst ? top : static_cast<const MbCurve2D*>(&line), got);
        EXPECT_TRUE(OnBoth(got, tol)) << lineFirst;
        ASSERT_EQ(got.Count(), 3u) << lineFirst;
        for (const Crossing& x : crossings) {
            int near = 0;
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(x.p) > tol) continue;
                ++near;
                EXPECT_EQ(r.state, 0);
                EXPECT_NEAR(lineFirst ? r.t2 : r.t1, x.t, 1e-10) << lineFirst;
            }
            EXPECT_EQ(near, 1) << x.t << (lineFirst ? " line first" : " curve first");
        }
    }
    top->Release();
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

// Whether the points of the curve all the way from the parameter a to b
// (the shorter way round a closed curve), looked at in 16 steps, hold.
template <class Holds>
bool AllTheWay(const MbCurve2D& curve, double a, double b, Holds holds) {
    if (curve.IsClosed()) {
        const double period = curve.GetTMax() - curve.GetTMin();
        if (b - a > 0.5 * period) b -= period;
        if (a - b > 0.5 * period) b += period;
    }
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        double t = a + (b - a) * i / kSteps;
        curve.CorrectCyclicParameter(t);
        if (!holds(PointAt(curve, t))) return false;
    }
    return true;
}

// Whether the curve lies within tol of the other curve all the way from
// the parameter a to b.
bool OnStretch(const MbCurve2D& curve, const MbCurve2D& other, double a, double b, double tol) {
    return AllTheWay(curve, a, b, [&](const MbCartPoint& q) { return other.DistanceToPoint(q) <= tol; });
}

// Whether the curve stays within reach of the point p all the way from the
// parameter a to b: b lies on the branch of the curve through a, not on
// another that passes near p.
bool OnBranch(const MbCurve2D& curve, double a, double b, const MbCartPoint& p, double reach) {
    return AllTheWay(curve, a, b, [&](const MbCartPoint& q) { return q.DistanceToPoint(p) <= reach; });
}

// The side of the curve other that the point q lies on, signed by the
// other curve's direction at its point nearest q.
double SideOf(const MbCurve2D& other, const MbCartPoint& q) {
    const double t = other.PointProjection(q);
    const MbVector d = FirstDerAt(other, t);
    const double length = d.Length();
    return length > 0.0 ? d.Cross(q - PointAt(other, t)) / length : 0.0;
}

// How many of the crossings among the points near a touch (their
// parameters on the curve) are real: halfway to the next point near either
// way, the curve lies on either side of the other curve, farther from it
// than 256 roundings of the coordinates. A touch split by rounding into two
// crossings parts the curves by less than that between them; a real
// crossing beside a touch parts them by more.
int RealCrossingsBeside(const MbCurve2D& curve, const MbCurve2D& other,
                        const std::vector<std::pair<double, bool>>& near, double size) {
    const double period = curve.IsClosed() ? curve.GetTMax() - curve.GetTMin() : 0.0;
    const auto gap = [&](double a, double b) {
        double g = std::fabs(a - b);
        return period > 0.0 ? std::min(g, period - std::fmod(g, period)) : g;
    };
    int real = 0;
    for (const auto& [u, crossing] : near) {
        if (!crossing) continue;
        double h = std::numeric_limits<double>::infinity();
        for (const auto& [v, unused] : near)
            if (gap(u, v) > 0.0) h = std::min(h, 0.5 * gap(u, v));
        if (!std::isfinite(h)) continue;
        const MbCartPoint p = PointAt(curve, u);
        const double rounding = 256.0 * std::numeric_limits<double>::epsilon() *
                                (size + std::max(std::fabs(p.x), std::fabs(p.y)));
        const double before = SideOf(other, PointAt(curve, u - h)),
                     after = SideOf(other, PointAt(curve, u + h));
        if (std::fabs(before) > rounding && std::fabs(after) > rounding && (before < 0.0) != (after < 0.0))
            ++real;
    }
    return real;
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
    // The toucher's parameter at the touch, where it has branches that may
    // pass the touch apart (a NURBS); NaN for the others.
    double otherT = std::numeric_limits<double>::quiet_NaN();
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
        otherT = at.t;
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
        otherT = from.t;
        size = std::max(size, d.size);
        break;
    }
    }
    ++n.pairs;
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectEitherWay(c.curve.get(), other.get(), got);
        else
            IntersectEitherWay(other.get(), c.curve.get(), got);
        // Points of the touch: near it, a touch or where the curves run
        // along each other (another branch of a curve may cross there at
        // an angle); at a corner every point near it on the branch of the
        // touch (another leg of an order 2 curve may pass the corner a
        // little apart and cross the toucher there), and on the toucher's
        // branch of the touch where it has others (a leg of a NURBS
        // toucher may pass the corner as close and cross the curve's legs
        // there). Near is within 1e-6 of the size; a point where the curves
        // run along each other farther off, with the curve within 1e-9 of
        // the size of the toucher all the way from the touch to it (a knot
        // or an end on a stretch that bends little; the crossings at the
        // ends of such a stretch, which may lie farther than 1e-3 of the
        // size from the touch), is the touch too: it is not missed.
        int near = 0, along = 0;
        std::vector<std::pair<double, bool>> nearOnCurve; // parameter on the NURBS, a crossing
        for (const MbCrossPoint& r : got) {
            const double d = r.p.DistanceToPoint(at.p);
            if (!r.curve1 || !r.curve2) continue;
            const double onCurve = r.curve1 == c.curve.get() ? r.t1 : r.t2,
                         onOther = r.curve1 == c.curve.get() ? r.t2 : r.t1;
            const MbVector d1 = FirstDerAt(*r.curve1, r.t1), d2 = FirstDerAt(*r.curve2, r.t2);
            if (order != 2 && r.state != 1 && !(std::fabs(d1.Cross(d2)) < 0.05 * d1.Length() * d2.Length()))
                continue;
            if (d <= 1e-6 * size && OnBranch(*c.curve, at.t, onCurve, at.p, 1e-3 * size) &&
                (std::isnan(otherT) || OnBranch(*other, otherT, onOther, at.p, 1e-3 * size))) {
                ++near;
                ++along;
                nearOnCurve.emplace_back(onCurve, r.state == 0);
            } else if (order != 2 && d <= 0.1 * size &&
                       OnStretch(*c.curve, *other, at.t, onCurve, 2e-9 * size)) {
                ++along;
            }
        }
        // A crossing near the touch where the curves do change side is a
        // crossing of its own beside the touch, not the touch given again.
        if (near > 1) near -= RealCrossingsBeside(*c.curve, *other, nearOnCurve, size);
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

// Pairs of the random table above that went wrong, each with its touch:
// an ellipse touching an open rational NURBS beside its end, beyond a
// crossing at a small angle a tenth of the size away (the touch lies
// between the crossing and the end); the mirror image of an order 6
// rational NURBS touching it between two crossings, and of an order 4 one
// at a knot between two crossings; mirror images of
// order 2 rational curves at a corner, and the seam corner of one touched
// by a corner of another; a line touching an order 5
// rational closed NURBS 3e-10 of a span before its seam; a segment at the
// seam of an order 5 closed NURBS whose seam knot has multiplicity 3. Each
// one touch at the place, both argument orders (the first two checked in
// 40 digits: the crossing beside the touch is real, the touch too).
std::vector<EdgeTouch> FreshSeedTouches() {
    std::vector<EdgeTouch> cases;
    const MbNurbs near91319 =
        Make(5, false,
             Pts({{19.206009861680826, -27.917092045617501},
                  {-12.335702761678959, -15.730763854969442},
                  {1.6195722651432902, 19.691291982722234},
                  {25.61025496283245, -28.824139711380514},
                  {6.6127826083060768, 37.197433829433102},
                  {-22.002275346827904, 39.622609907772521},
                  {-30.083864601297684, 3.6331408849167346},
                  {0.34111631037205825, 18.953775855712813},
                  {-11.238179726991085, 13.466486874168012}}),
             Vals({0.46242975175014861, 0.32483471269271769, 4.3508976212386106, 1.3611546687087674,
                   1.6366160765974185, 4.3058557158884492, 1.9296421244551634, 0.47720174071873095,
                   3.5875552408019837}),
             Vals({-2.7837785092422451, -2.7837785092422451, -2.7837785092422451, -2.7837785092422451,
                   -2.7837785092422451, -2.3168462501162783, -2.3168462501162783, -0.51204404030584039,
                   -0.51204404030584039, 1.2373882271448626, 1.2373882271448626, 1.2373882271448626,
                   1.2373882271448626, 1.2373882271448626}));
    cases.push_back(
        {"F1", std::make_unique<MbNurbs>(near91319),
         std::make_unique<MbEllipse>(37.731152720881056, 33.517790702206376,
                                     MbCartPoint(-24.905064096867459, 48.313079529935095), 4.83802053605603),
         PointAt(near91319, 1.2248355869863439), -1});
    const MbNurbs near90030 =
        Make(6, false,
             Pts({{-3.6288106562004501, -21.208328461216986},
                  {6.6810080782494339, -16.167153653275271},
                  {-8.5882743687047594, -32.214521717389978},
                  {-53.588715819632412, 4.7534327727039738},
                  {47.814381298058407, 52.624388012904959},
                  {-11.762905952199802, 27.201180640681955},
                  {-30.380181810813816, 47.596782108307082},
                  {19.074332485054512, 27.313536272945029}}),
             Vals({3.7467922758922927, 0.45286956732163636, 0.46905101190971787, 3.8185912512608153,
                   1.0659002730867484, 0.70483362038283204, 1.7538565824786316, 0.51683356700576555}),
             Vals({1.5050227765250099, 1.5050227765250099, 1.5050227765250099, 1.5050227765250099,
                   1.5050227765250099, 1.5050227765250099, 2.7225320326569773, 3.3999935773763061,
                   3.6588000474285964, 3.6588000474285964, 3.6588000474285964, 3.6588000474285964,
                   3.6588000474285964, 3.6588000474285964}));
    cases.push_back({"F2", std::make_unique<MbNurbs>(near90030),
                     std::make_unique<MbEllipse>(48.651916760695443, 25.207514791581008,
                                                 MbCartPoint(-4.6163157722615091, 25.236912657225723),
                                                 4.5440573302386396),
                     PointAt(near90030, 1.5065083945741307), -1});
    struct Mirror {
        const char* name;
        MbNurbs curve;
        double t;
        MbVector tangent;
    };
    std::vector<Mirror> mirrors;
    mirrors.push_back(
        {"F3",
         Make(6, true,
              Pts({{-4.2603942291778196, 56.945515876025837},
                   {84.933970995635832, -31.047464464824714},
                   {53.214347861982674, 44.322893147108061},
                   {17.07625030684855, -57.694614958204987},
                   {33.072331310124113, -92.157737842337482},
                   {-90.781663271702385, 88.52112371341002}}),
              Vals({1.6814579850814313, 0.57111323745160647, 1.9764396266447808, 3.064649059423016,
                    1.4902659861441776, 1.9199640769850983}),
              Vals({-2.0069955393404331, -1.0680703454761904, -0.132924288653264, -0.132924288653264,
                    -0.132924288653264, 0.90718362132201236, 2.368270686635189, 3.3071958804994317,
                    4.2423419373223581, 4.2423419373223581, 4.2423419373223581, 5.2824498472976344,
                    6.7435369126108107, 7.6824621064750538, 8.6176081632979802, 8.6176081632979802,
                    8.6176081632979802})),
         4.6170220539610956, MbVector(0.82991762620693599, -0.55788595045138434)});
    mirrors.push_back(
        {"F4",
         Make(2, true,
              Pts({{1.1275194239387853, 1.8785697418051881},
                   {1.4618942504372998, 3.1324339539630706},
                   {2.9288971408017663, 1.4169100949124185},
                   {-0.096836018673063684, -0.36991241161091093},
                   {-2.9524792518652569, 0.67002880701772627},
                   {-3.7406714189068784, -3.5137475256329087},
                   {2.2853127078519857, 0.6942115062000549}}),
              Vals({1.9236663403724081, 0.27148146645297444, 0.56088209843856762, 0.21227506783084996,
                    0.29698984360758257, 0.59182002133917921, 0.22081693487694606}),
              Vals({-3.8986243434374259, -2.945070521587021, -1.2097865181053278, 0.78340821198968613,
                    1.2697885576698789, 2.73308259240109, 3.0031947643521155, 3.5751808756018493,
                    4.5287346974522542, 6.2640187009339474})),
         1.2697885576698789, MbVector(0.99576209917398206, 0.091966525696172904)});
    mirrors.push_back({"F5",
                       Make(2, true,
                            Pts({{21.485176335972746, -15.87045234499843},
                                 {9.9813186047195117, 23.017038587515174},
                                 {11.657330742321285, 21.226304039105969}}),
                            Vals({2.4033082002562662, 0.51286151680818515, 3.2563396773002422}),
                            Vals({-3.2100221113436365, -1.5449336839193466, -0.22354358212465586,
                                  0.062832055572488721, 1.7279204829967783, 3.0493105847914692})),
                       0.062832055572488721, MbVector(-0.48437328349344494, 0.87486143030641073)});
    mirrors.push_back({"F8",
                       Make(2, false,
                            Pts({{-0.054213851389455558, -0.38267492762739619},
                                 {-0.12498294594381865, 0.027336732593539859},
                                 {0.45382543076705972, 0.46501892676607026}}),
                            Vals({2.5541018268708835, 1.6602669990736112, 0.48730350912273945}),
                            Vals({-0.81925809436426489, -0.81925809436426489, -0.57253182631222499,
                                  0.55997116132846725, 0.55997116132846725})),
                       -0.57253182631222499, MbVector(-0.36740485842971177, -0.9300611108966137)});
    // Order 6 open NURBS (plain F21, rational F22) and their mirror images
    // in the tangent at an inner knot, touching there between two
    // crossings on the mirror's line: for F21 a crossing with another
    // branch of the image lies between the two along either curve; for F22
    // the two lie 0.1 of the size apart, one at a sine of 0.064.
    mirrors.push_back(
        {"F21",
         Make(6, false,
              Pts({{55.716090416439542, -62.404830707005708},
                   {13.319231081707471, -56.44151404122799},
                   {-1.6081335543486546, 11.182081865307083},
                   {-33.625998681070989, 13.900403320645282},
                   {-53.992410128362209, -3.379070265982989},
                   {-4.3260166472347095, -30.009450810709758},
                   {64.664930514490138, -79.939186914289479},
                   {32.150182616421674, 69.442867490505975}}),
              Vals({1, 1, 1, 1, 1, 1, 1, 1}),
              Vals({0.012232282700100683, 0.012232282700100683, 0.012232282700100683, 0.012232282700100683,
                    0.012232282700100683, 0.012232282700100683, 0.39829190978815876, 2.31387797214609,
                    2.5309763572961215, 2.5309763572961215, 2.5309763572961215, 2.5309763572961215,
                    2.5309763572961215, 2.5309763572961215})),
         2.31387797214609, MbVector(0.81852846956670999, -0.57446596462173394)});
    mirrors.push_back(
        {"F22",
         Make(6, false,
              Pts({{24.872834846714497, 26.687049006654703},
                   {-24.231216300722927, 25.385986220734686},
                   {23.349901209620477, 3.7332903100034827},
                   {-28.760840272225987, 13.172817373006303},
                   {-0.58592647915840246, -25.440493376657312},
                   {-12.537047462757599, 32.783857847818794},
                   {32.84377557094686, 1.6415569405981572},
                   {22.235470325595919, 15.561463126356813},
                   {-30.909709382697415, 0.37257560753065633},
                   {21.616734696805764, 10.632527181798302}}),
              Vals({0.31538153731014279, 1.1301218686243968, 0.71601627347201791, 0.30381630281505617,
                    0.52378776557709983, 2.2085922350942546, 2.6913021597450735, 1.4534881772589305,
                    3.514823665792568, 2.0853768683483511}),
              Vals({1.0223902744906379, 1.0223902744906379, 1.0223902744906379, 1.0223902744906379,
                    1.0223902744906379, 1.0223902744906379, 1.365755311403235, 1.365755311403235,
                    3.1049550986187198, 3.1049550986187198, 4.2888135708275037, 4.2888135708275037,
                    4.2888135708275037, 4.2888135708275037, 4.2888135708275037, 4.2888135708275037})),
         3.1049550986187198, MbVector(0.91020688158245033, -0.41415387565487211)});
    // An order 5 rational open NURBS (F23) and an order 6 closed one (F24)
    // and their mirror images in the tangent beside and at a knot, touching
    // there within a step of the walk beside a crossing: F23 0.0036
    // before a crossing at a sine of 3.6e-5 (the crossing before it 0.027
    // of the size away), F24 0.0075 of the size after one at 1.6e-4, the
    // next 0.17 away at a sine of 0.17 (both touches checked in 40 digits:
    // the curves meet within 2e-14 and keep to one side, or cross twice
    // within 8e-7 of the parameter at a sine of 6e-9).
    mirrors.push_back(
        {"F23",
         Make(5, false,
              Pts({{8.9977564810931021, -8.4873429023907931},
                   {-4.2359344303716497, 2.9971815915638196},
                   {-2.330737060559148, -3.3164956655113542},
                   {-12.876435533136998, -5.6888245012138992},
                   {0.42778079190815177, -9.7440732902603919},
                   {-11.422423345233176, 8.925667269849292},
                   {3.2917039469381244, -2.8444157632514138},
                   {3.9719812754964536, 7.9088215500028376},
                   {-2.8372118359905443, -8.2577208666170918}}),
              Vals({2.2660476790770612, 2.2554094365026049, 2.0594076609623495, 0.30308628070525528,
                    0.25916256200568921, 0.9644995690030751, 0.42941153189212966, 1.3886220072669813,
                    2.0358853358549429}),
              Vals({0.94122778004252128, 0.94122778004252128, 0.94122778004252128, 0.94122778004252128,
                    0.94122778004252128, 1.4454812152995038, 1.9240146332791181, 3.1967008963192232,
                    4.3162589242026783, 5.5709041087136644, 5.5709041087136644, 5.5709041087136644,
                    5.5709041087136644, 5.5709041087136644})),
         1.9240659975439356, MbVector(-0.883104657965194, -0.46917604700173854)});
    mirrors.push_back(
        {"F24",
         Make(6, true,
              Pts({{-20.475826686140529, 3.1018431111876126},
                   {4.2904952008638162, -19.458708691198009},
                   {15.034891161937153, -26.309316413138685},
                   {-16.311601174090708, 0.94759128555199368},
                   {-1.828111235919657, -2.5572898260647285},
                   {12.425461116851061, -11.320939930325888},
                   {18.556144744587414, -9.6574371620638395},
                   {-13.597265072720472, -16.725066242444935}}),
              Vals({1, 1, 1, 1, 1, 1, 1, 1}),
              Vals({-5.5533285533053949, -4.1585620802163366, -3.1500743932847812, -3.1500743932847812,
                    -3.1500743932847812, -1.251716839041507, -1.0320245150269776, 0.21902709822055777,
                    0.21902709822055777, 1.6137935713096154, 2.6222812582411712, 2.6222812582411712,
                    2.6222812582411712, 4.5206388124844459, 4.7403311364989751, 5.99138274974651,
                    5.99138274974651, 7.3861492228355683, 8.3946369097671241})),
         0.21902709822055777, MbVector(0.91250624527214919, -0.40906277310374328)});
    // A closed plain order 5 NURBS (F26) and its mirror image in the tangent
    // at a simple inner knot, touching there between the last crossing
    // along the curve, 0.044 of the parameter before it at a sine of
    // 2.9e-4, and the first, past the seam (in 40 digits the curve keeps
    // to one side of the mirror's line within 0.002 of the parameter about
    // the knot, and parts from it by 2.4e-5 between the touch and the
    // crossing before it).
    mirrors.push_back(
        {"F26",
         Make(5, true,
              Pts({{-6.4001244635006032, 7.1376555491657925},
                   {17.10876918201042, -15.699033890954276},
                   {31.361208469969569, -32.036090967571113},
                   {30.039328925030759, 9.0681900784911065},
                   {-13.230429279922511, 33.851283425475501},
                   {-21.15268095583146, -15.320677768085659},
                   {-27.505105247178765, 36.422355091462009}}),
              Vals({1, 1, 1, 1, 1, 1, 1}),
              Vals({-4.311169236773928, -3.6042181358754162, -1.6834144173479988, -0.67297718253847272,
                    -0.40247928668601363, 1.3763749475219063, 2.5787228068490244, 2.5787228068490244,
                    3.2856739077475359, 5.2064776262749533, 6.2169148610844793, 6.487412756936938,
                    8.2662669911448585, 9.468614850471976, 9.468614850471976, 10.175565951370487})),
         6.2169148610844793, MbVector(0.70168402969735055, -0.71248826128413345)});
    // A small open order 6 NURBS touched at a knot by a closed one 90 times
    // its size, moved onto it at a double knot of its own, between two
    // crossings of the large curve with the small one at sines of 0.04 and
    // 0.09 (in 40 digits the curves part there by 1.5e-13, crossing twice
    // 5.5e-6 of the small curve's parameter apart at a sine of 2.7e-7: the
    // rounding of the large curve's poles, more than that of the touch's
    // coordinates near the origin).
    const MbNurbs knot240538 =
        Make(6, false,
             Pts({{0.54075063080815955, -0.82831853499425723},
                  {-0.63587761854579883, -0.7273773787451252},
                  {-0.55877265603560178, -0.52539155104162905},
                  {1.0982107373444299, -0.59185438466116735},
                  {-0.5395131134614144, -0.94825124522309823},
                  {0.3194064438722386, -0.36007783885094913},
                  {-0.59882356875383191, 0.43500775025841909},
                  {0.61088706088316047, -0.29223336937322764},
                  {0.18483941384104385, 0.73087115816060866},
                  {-0.281091388783962, -0.49043156091996021}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({0.56467651268077734, 0.56467651268077734, 0.56467651268077734, 0.56467651268077734,
                   0.56467651268077734, 0.56467651268077734, 1.7060038232777155, 2.6952347465764666,
                   4.4024373448666099, 6.0164122927959207, 7.618290857383883, 7.618290857383883,
                   7.618290857383883, 7.618290857383883, 7.618290857383883, 7.618290857383883}));
    cases.push_back(
        {"F25", std::make_unique<MbNurbs>(knot240538),
         std::make_unique<MbNurbs>(Make(
             6, true,
             Pts({{7.3585406608513706, -3.0179507647632819},
                  {-38.240119167317282, 18.682111669382152},
                  {-84.514417202138461, 7.7271215597455356},
                  {-93.495872046323854, -20.815534295826456},
                  {-52.335581009828708, 42.808497433108791},
                  {-65.485615650733322, -7.6255144427870842},
                  {73.059239960523641, 24.838479072128912},
                  {-16.008189905289179, -37.989591059438773},
                  {3.1294030317187627, 25.192092799838257}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({-6.0483107389796427, -4.4320867653680525, -4.4320867653680525,  -3.2282240819871344,
                   -2.7092346393633537, -1.3502478229506405, -0.33986473806996531, 0.76243267031046558,
                   1.3697370960976918,  1.8856874146685794,  3.5019113882801696,   3.5019113882801696,
                   4.7057740716610876,  5.2247635142848683,  6.5837503306975815,   7.5941334155782565,
                   8.6964308239586874,  9.3037352497459143,  9.8196855683168014,   11.435909541928392}))),
         PointAt(knot240538, 4.4024373448666099), -1});
    for (Mirror& m : mirrors) {
        const MbCartPoint at = PointAt(m.curve, m.t);
        cases.push_back({m.name, std::make_unique<MbNurbs>(m.curve),
                         std::make_unique<MbNurbs>(Mirrored(m.curve, at, m.tangent)), at, -1});
    }
    // The seam corner of an order 2 rational closed curve touched by a
    // corner of another.
    const MbNurbs seam130806 =
        Make(2, true,
             Pts({{0.13922724657107977, 0.94232544601512847},
                  {0.69056415451041153, -0.2081842583781317},
                  {0.50363079040767489, -0.67229296463529531},
                  {1.2424528810572546, 1.7466021620436638},
                  {0.1665721356892671, 0.082663327303368783}}),
             Vals({0.25687281613077401, 0.23160137937553113, 0.21273538722032004, 0.20075291517762578,
                   1.1861272628381039}),
             Vals({1.1658003042922624, 2.0247825995543236, 3.0941353065441799, 4.5747054358675801,
                   6.5714770365191564, 7.0034072358915136, 7.8623895311535748, 8.9317422381434319}));
    cases.push_back({"F9", std::make_unique<MbNurbs>(seam130806),
                     std::make_unique<MbNurbs>(
                         Make(2, true,
                              Pts({{-16.705852269693057, 30.430527003556179},
                                   {0.13922724657114152, 0.94232544601504276},
                                   {1.5316994237732151, 35.447662865511205}}),
                              Vals({4.2780806782091769, 0.207615713501444, 2.9679103864267131}),
                              Vals({-3.1268922622579072, -2.4127984553885038, -0.80527778884016699,
                                    -0.33338386421986188, 0.3807099426495415, 1.9882306091978783}))),
                     PointAt(seam130806, 2.0247825995543236), -1});
    const MbNurbs seam90005 =
        Make(5, true,
             Pts({{-13.236836277010468, 13.937169957595167},
                  {16.340671142285252, -11.69850492822021},
                  {-17.081945200662389, 16.392008559902088},
                  {-8.2036245087158584, -30.869582465520473},
                  {14.922983427506352, 31.978273402401406},
                  {35.185347641839677, 3.2259180734608819},
                  {25.016870739969171, 2.8631669349800859},
                  {12.089599536743457, -19.648813645966236}}),
             Vals({2.4779474512641211, 0.4543370260127263, 0.41460309574026388, 0.6090761235147294,
                   4.9343231719279608, 0.77925315043330079, 1.3395534336910666, 3.4705518543652154}),
             Vals({-1.9974963135718529, -1.1018117475036098, -0.87977906469462397, 0.83974770182959002,
                   1.3008290694935685, 1.7787669237486097, 3.7677467173386976, 4.2423688795265972,
                   4.2423688795265972, 5.1380534455948403, 5.3600861284038261, 7.0796128949280401,
                   7.5406942625920186, 8.0186321168470602, 10.007611910437149, 10.482234072625047,
                   10.482234072625047}));
    const double t90005 = 7.5406942602455764;
    cases.push_back(
        {"F6", std::make_unique<MbNurbs>(seam90005),
         std::make_unique<MbLine>(PointAt(seam90005, t90005),
                                  MbDirection(MbVector(-0.94970567481280499, 0.31314394649801974))),
         PointAt(seam90005, t90005), -1});
    const MbNurbs seam90403 =
        Make(5, true,
             Pts({{7.9320422993758903, -0.48979932475551813},
                  {2.7183824559077703, -7.8169504409514454},
                  {2.8906888472708996, -3.0777941578495795},
                  {-4.7257692916002201, -3.966120878453415},
                  {2.8762130733098594, -4.4232487982353845},
                  {5.9647705318670994, 10.412656033921763}}),
             Vals({1, 1, 1, 1, 1, 1}),
             Vals({-5.1699497781442245, -3.8466828784739233, -3.8466828784739233, -2.059298033418326,
                   -1.6805129122758105, -1.6805129122758105, -1.6805129122758105, -0.35724601260550948,
                   -0.35724601260550948, 1.4301388324500877, 1.8089239535926036, 1.8089239535926034,
                   1.8089239535926034, 3.1321908532629044, 3.1321908532629044}));
    const MbCartPoint at90403 = PointAt(seam90403, -1.6805129122758105);
    const MbVector along90403(-0.99326704212748307, -0.11584724003324681);
    // The segment reaches 0.4 and 0.3 of the diagonal of the control
    // points' box to either side.
    const double size90403 =
        std::hypot(7.9320422993758903 + 4.7257692916002201, 10.412656033921763 + 7.8169504409514454);
    const MbCartPoint from90403 = at90403 - along90403 * (0.4 * size90403),
                      to90403 = at90403 + along90403 * (0.3 * size90403);
    cases.push_back({"F7", std::make_unique<MbNurbs>(seam90403),
                     std::make_unique<MbLineSeg>(from90403, to90403), at90403, -1});
    cases.push_back({"F7 end points", std::make_unique<MbNurbs>(seam90403),
                     std::make_unique<MbLineSegment>(from90403, to90403), at90403, -1});
    // A circle at the seam of an order 5 rational closed NURBS whose last
    // two knots differ in the last digits (a piece of four units in the
    // last place before the seam).
    const MbNurbs seam111931 =
        Make(5, true,
             Pts({{90.502967651770589, 67.432521441638826},
                  {-71.574116480913929, 53.38965250659372},
                  {3.6911712440228683, -6.7323337811445469},
                  {83.340515747202446, -86.790953968694197},
                  {17.542077481684657, -84.789355254433914},
                  {3.3376950759001289, 27.759249537039565},
                  {-40.293654126850193, 18.432955907694719},
                  {25.683228042760746, -15.555443908719184},
                  {36.022739129145904, -54.542089475840179}}),
             Vals({1.7024927527605804, 2.177181562521751, 3.7715179143775619, 2.2207129933319392,
                   4.2097100941712835, 1.2766546017076446, 3.5013912913228853, 2.266358124336489,
                   3.7781471788285899}),
             Vals({-6.2140020098361219, -5.9265114426953769, -5.0037089594012425, -4.0742746814460116,
                   -2.8997759005907739, -2.8997759005907739, -2.1596340908521112, -0.9471509199323227,
                   -0.9471509199323227, 0.10745452911888131, 0.39494509625962582, 1.3177475795537599,
                   2.2471818575089917, 3.4216806383642293, 3.4216806383642289, 4.1618224481028916,
                   5.3743056190226799, 5.3743056190226799}));
    cases.push_back(
        {"F10", std::make_unique<MbNurbs>(seam111931),
         std::make_unique<MbCircle>(MbCartPoint(67.005663670363205, 44.983163237879545), 82.163721537146827),
         PointAt(seam111931, -2.8997759005907739), -1});
    // A line along the tangent at the end of an order 6 rational NURBS,
    // whose end the evaluation rounds 1e-13 of its size off its last
    // control point.
    const MbNurbs end130123 =
        Make(6, false,
             Pts({{-23.822335819818292, -11.284350058413807},
                  {64.306830183326582, 58.483619942100432},
                  {-21.490488482325347, -53.570531306125801},
                  {81.353312734091048, -68.176265003211469},
                  {-77.220932914817553, 72.376207010414305},
                  {-81.333802471550626, -31.124725838201627}}),
             Vals({0.26139778017881909, 0.35449322196430993, 3.6045976094916963, 0.46033684972486033,
                   1.0859928190544295, 0.22525557422516682}),
             Vals({0.57005394532554909, 0.57005394532554909, 0.57005394532554909, 0.57005394532554909,
                   0.57005394532554909, 0.57005394532554909, 2.0452740008758536, 2.0452740008758536,
                   2.0452740008758536, 2.0452740008758536, 2.0452740008758536, 2.0452740008758536}));
    const MbCartPoint at130123 = PointAt(end130123, 2.0452740008758536);
    cases.push_back({"F11", std::make_unique<MbNurbs>(end130123),
                     std::make_unique<MbLine>(
                         at130123, MbDirection(MbVector(-0.039706177594808698, -0.99921139878446619))),
                     at130123, -1});
    // An order 4 rational NURBS and its mirror image in the tangent at the
    // knot 3.2001, which cross at 3.1929 and 3.2076 and touch at the knot
    // (checked in 40 digits). A parameter step either side of the touch
    // they part by more than the pair's contact tolerance and less than
    // LengthEps: the touch is no point of a common stretch.
    const SArray<double> weights112974 =
        Vals({0.44269988842622604, 0.29337055777875864, 0.9306228386392309, 0.36882221342693089,
              1.3062148913295213, 1.0806572426909102, 2.2888389181382451, 2.2019499275366896, 0.48950366178332771});
    const SArray<double> knots112974 =
        Vals({0.73662864505064229, 0.73662864505064229, 0.73662864505064229, 0.73662864505064229,
              1.1393419150240649, 1.1393419150240649, 1.1393419150240649, 1.8628011025745741, 3.200109977880746,
              4.4612341112154752, 4.4612341112154752, 4.4612341112154752, 4.4612341112154752});
    const MbNurbs knot112974 = Make(4, false,
                                    Pts({{-41.188005064746569, 41.611152824624895},
                                         {10.25594288727217, -0.8129366510201379},
                                         {63.716289428220989, 46.189883548072288},
                                         {-40.118970815267076, -49.79555031452383},
                                         {66.300034756867746, 10.549816766993018},
                                         {34.234163697434838, -54.174701218031515},
                                         {48.231859682479268, -56.708074546402415},
                                         {-52.149746175942298, -37.672434856522898},
                                         {-36.308305418154319, 23.051589379268876}}),
                                    weights112974, knots112974);
    cases.push_back({"F12", std::make_unique<MbNurbs>(knot112974),
                     std::make_unique<MbNurbs>(Make(4, false,
                                                    Pts({{-71.050033740875392, -115.38937643380032},
                                                         {-7.6233869855801331, -94.814060394756297},
                                                         {24.847991154340306, -158.16138362660919},
                                                         {-36.497951307865755, -30.757929485650276},
                                                         {40.335681510239333, -125.95856468908622},
                                                         {34.270916637386755, -53.981471511944385},
                                                         {48.221240439804234, -56.763905539614086},
                                                         {-52.139336734036597, -37.617706897273891},
                                                         {-59.69739385462897, -99.917258558850079}}),
                                                    weights112974, knots112974)),
                     PointAt(knot112974, 3.200109977880746), -1});
    // An order 3 NURBS touching a leg of a closed order 2 polygon 4e-6 before
    // its corner, the other leg turning away (no crossing near, checked in
    // 40 digits): the corner lies on the toucher within rounding.
    const MbNurbs corner9611 = Make(2, true,
                                    Pts({{57.148902020428565, -12.934919347324595},
                                         {18.63017403381442, -25.459124463575968},
                                         {58.601647695103708, 17.900576851283375},
                                         {57.792398966801244, 12.913927616419102}}),
                                    Vals({1, 1, 1, 1}),
                                    Vals({1.9249528262564635, 2.4201012936951525, 2.871670364648494,
                                          4.1360578038815428, 4.767658847331945, 5.262807314770634,
                                          5.714376385723976}));
    cases.push_back({"F13", std::make_unique<MbNurbs>(corner9611),
                     std::make_unique<MbNurbs>(Make(3, false,
                                                    Pts({{62.817203158483238, 33.140320539839934},
                                                         {50.032722625666949, -5.4230763597135336},
                                                         {73.877292810944638, 31.094396377580267}}),
                                                    Vals({1, 1, 1}),
                                                    Vals({-0.17348380789022233, -0.17348380789022233,
                                                          -0.17348380789022233, 0.088256383753699208,
                                                          0.088256383753699208, 0.088256383753699208}))),
                     PointAt(corner9611, 4.1360582773848185), -1});
    // An order 5 rational closed NURBS and its mirror image in the tangent
    // 5e-8 of a span past the seam: the touch, and a crossing 9e-5 of the
    // size before the seam, the curves parting by 0.5 of the tolerance
    // between them (one place by the tolerance).
    const MbNurbs seam110159 =
        Make(5, true,
             Pts({{52.961692329159078, -64.858494329823245},
                  {-8.7701528746824664, 51.452923054456178},
                  {9.8387396547110626, -65.225049869804053},
                  {0.79325446437822222, -8.5945886868182271},
                  {-15.582615836980317, 8.6392732884353762},
                  {-49.568049591197415, -27.590836912713527}}),
             Vals({1.2125601587538917, 0.32014471554379986, 0.33905857492964048, 2.1482376646152379,
                   2.0625461734515893, 0.20118962275987251}),
             Vals({-3.7854209622492441, -3.7854209622492441, -3.5244621500082407, -3.0508145829853524,
                   -1.7590334183163474, -1.7590334183163474, -0.0099507165525938301, -0.0099507165525938301,
                   0.25100809568840987, 0.72465566271129822, 2.0164368273803031, 2.0164368273803031,
                   3.7655195291440569, 3.7655195291440569, 4.0264783413850607}));
    cases.push_back(
        {"F14", std::make_unique<MbNurbs>(seam110159),
         std::make_unique<MbNurbs>(
             Make(5, true,
                  Pts({{-31.413919533262316, -78.218880111582521},
                       {-8.6354590793313921, 51.474251030971878},
                       {9.7127371217347775, -65.245001635638801},
                       {0.82018177561221417, -8.5903249042131513},
                       {11.070689289531469, 12.859668625298543},
                       {54.586594765842754, -11.098556751936986}}),
                  Vals({1.2125601587538917, 0.32014471554379986, 0.33905857492964048, 2.1482376646152379,
                        2.0625461734515893, 0.20118962275987251}),
                  Vals({-3.7854209622492441, -3.7854209622492441, -3.5244621500082407, -3.0508145829853524,
                        -1.7590334183163474, -1.7590334183163474, -0.0099507165525938301,
                        -0.0099507165525938301, 0.25100809568840987, 0.72465566271129822, 2.0164368273803031,
                        2.0164368273803031, 3.7655195291440569, 3.7655195291440569, 4.0264783413850607}))),
         MbCartPoint(1.943195623551439917762845506653805392197, -15.76971846271632167372009768239191642407),
         -1});
    // A line along the tangent of an order 6 rational closed NURBS 1.7e-8 of
    // the parameter before its seam, 8e-13 off the curve: its crossings 3.8e-8
    // of the size either side of the touch lie on both sides of the seam.
    cases.push_back(
        {"F15",
         std::make_unique<MbLine>(MbCartPoint(-1.571180959390359, -6.6477134858192635),
                                  MbDirection(MbVector(-0.27154970446486848, 0.96242441677517865))),
         std::make_unique<MbNurbs>(
             Make(6, true,
                  Pts({{7.6510588139110922, -31.905673708967459},
                       {-40.826476731785796, -43.298609899779819},
                       {9.1173195168284735, -23.325447101728358},
                       {-26.149637213066725, 36.007759472573468},
                       {-9.8435150803920308, 9.1406596865907943},
                       {50.527816547124928, 40.671486068762576},
                       {60.53338982999523, -48.024148775043628},
                       {-39.149389292719412, 14.47720895339225}}),
                  Vals({1.8578077645356088, 4.8033911924425539, 1.4513701793047484, 0.23613900043841807,
                        0.43596503985691476, 0.62684398745487935, 3.3596705324419252, 3.9532642025699984}),
                  Vals({-3.3855423453409905, -1.4793283853532397, -1.4793283853532397, -0.9644569778701122,
                        0.30649412951719235, 1.9864516492955477, 2.1990236376997343, 2.1990236376997343,
                        4.0348549041236499, 5.9410688641114007, 5.9410688641114007, 6.4559402715945282,
                        7.7268913789818328, 9.4068488987601881, 9.6194208871643738, 9.6194208871643738,
                        11.45525215358829, 13.361466113576041, 13.361466113576041}))),
         MbCartPoint(-1.57118095938969597269406750736101492636, -6.647713485818554336525789740859083284123),
         -1});
    // Another order 6 rational open NURBS moved onto one beside its end, the
    // two running along each other about the touch.
    cases.push_back(
        {"F16",
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-71.299445458031983, -33.76265440783979},
                       {-62.564982688396363, -34.416184627147643},
                       {-60.84093121045494, -33.387332621439903},
                       {-56.46800508843765, -35.238933847091879},
                       {-64.282365078456422, -30.068953842880589},
                       {-63.992228039587232, -38.001859711046428},
                       {-57.562092510220374, -36.93127583275254},
                       {-60.238330908588864, -28.135419782800717},
                       {-66.620245529949017, -39.475970387685322},
                       {-70.92896647794413, -47.103736045984}}),
                  Vals({3.3711530715500388, 0.80265918332366004, 0.26504385689943322, 0.31582823521289421,
                        4.4995471693736731, 0.27680357277047174, 2.7435048683784498, 0.40922778193166831,
                        0.24288017622849314, 1.0534665004437593}),
                  Vals({-2.9751913070612974, -2.9751913070612974, -2.9751913070612974, -2.9751913070612974,
                        -2.9751913070612974, -2.9751913070612974, -1.343618203299527, -0.51862910323073907,
                        -0.51862910323073907, 0.17879903190194257, 1.4542486704069013, 1.4542486704069013,
                        1.4542486704069013, 1.4542486704069013, 1.4542486704069013, 1.4542486704069013}))),
         std::make_unique<MbNurbs>(
             Make(6, false,
                  Pts({{-70.928969322588827, -47.103741081883506},
                       {0.82524493133078636, 79.923367617793687},
                       {38.660881396428962, -59.519528763156117},
                       {84.996333815799474, 19.549305915859861},
                       {-12.526118035690203, 73.764898278335309},
                       {48.818209692422428, 55.224145664025642},
                       {56.710439464171102, 54.311540623371073},
                       {-34.24636036961622, 3.0303835966653452},
                       {39.580292551711679, 36.26037222123928},
                       {57.080838857235179, 26.028537827476228},
                       {-79.536191982728951, 38.288532152051587}}),
                  Vals({0.36266099722738143, 0.86806616844904139, 1.276536012062901, 0.34742978510878164,
                        2.216938435298335, 0.2523806710411165, 0.4308133728560532, 3.2727374192921213,
                        4.3457641818928607, 1.1420951297021105, 0.26824529126506291}),
                  Vals({0.53555351372574478, 0.53555351372574478, 0.53555351372574478, 0.53555351372574478,
                        0.53555351372574478, 0.53555351372574478, 0.9370767905191637, 2.1280579456454425,
                        3.4758277088045428, 3.4758277088045428, 4.5063317547453403, 5.4692851666234947,
                        5.4692851666234947, 5.4692851666234947, 5.4692851666234947, 5.4692851666234947,
                        5.4692851666234947}))),
         MbCartPoint(-70.92895970175303848779974442555756086254, -47.10372405003457981116025206194026343178),
         -1});
    // Ellipses touching open NURBS at an end (order 6 rational, F17) and
    // 2.7e-9 of the parameter inside one (order 3, F18; order 4 rational,
    // F19): the search stopped at the end with the ellipse's point a little
    // along the stretch, each point 1.2e-7 to 1.8e-7 off the other curve
    // (once given there; the curves meet within 1.2e-14, 40 digits).
    const MbNurbs end222692 =
        Make(6, false,
             Pts({{21.601235167568419, -42.377947006408149},
                  {41.555883377190071, -5.135056611002689},
                  {-24.93727476440224, 31.279403045047658},
                  {26.79966748008593, -3.7627854659028088},
                  {19.823399107842405, 27.696829459734872},
                  {-35.51927557921271, 29.712456937755377},
                  {0.46238556633929306, -36.004801594667086},
                  {-34.641849838168952, -8.382798197177884},
                  {-37.193338112469227, -0.68293317025165123},
                  {-28.437716589332418, 43.946542484341478}}),
             Vals({0.20245744028586046, 0.25108064655720369, 1.7717082532600392, 0.8300025177755701,
                   0.47757531785353713, 2.4772720349851944, 0.6459765678249163, 1.3549604486855229,
                   2.7353644327310076, 0.37686356460564263}),
             Vals({-0.63282457193443697, -0.63282457193443697, -0.63282457193443697, -0.63282457193443697,
                   -0.63282457193443697, -0.63282457193443697, 0.33259749803587679, 0.33259749803587679,
                   1.4080441681883451, 1.4080441681883451, 1.8975139339718106, 1.8975139339718106,
                   1.8975139339718106, 1.8975139339718106, 1.8975139339718106, 1.8975139339718106}));
    cases.push_back(
        {"F17", std::make_unique<MbNurbs>(end222692),
         std::make_unique<MbEllipse>(61.220194977333051, 50.055880594070778,
                                     MbCartPoint(70.535795120585519, -77.229108270946895),
                                     5.3821710368564304),
         MbCartPoint(21.6012352783835581278904305393960905572, -42.37794679958534450075887391758671707415),
         -1});
    const MbNurbs end222300 =
        Make(3, false,
             Pts({{22.23290070516039, -25.071469807910351},
                  {-23.10726343338262, -21.117651067850673},
                  {5.9844193533830961, -6.7161990363106945},
                  {-28.934487446535631, -10.087106555386608},
                  {-27.910283802551383, -29.676234893849692},
                  {5.1931708287376495, 29.456661218631325},
                  {17.841640546994704, -30.982541941314363},
                  {21.371847746232952, -28.938923007643382}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({2.9568545130552302, 2.9568545130552302, 2.9568545130552302, 4.5043522919761356,
                   5.3316703157339269, 6.8526280194851301, 8.6874997771530893, 9.1490703515942933,
                   9.4395016880346869, 9.4395016880346869, 9.4395016880346869}));
    cases.push_back(
        {"F18", std::make_unique<MbNurbs>(end222300),
         std::make_unique<MbEllipse>(45.607050028370857, 29.201105461957503,
                                     MbCartPoint(29.870943101076097, -68.763730808995774),
                                     1.9446651596928974),
         MbCartPoint(22.2329005458237405463463916967231043863, -25.07146979401564540942756623503776191121),
         -1});
    const MbNurbs end232585 = Make(4, false,
                                   Pts({{49.88326195102843, 68.882163889871521},
                                        {-5.4910482354246284, 69.772629240895498},
                                        {-79.767190049425579, 43.982210056037331},
                                        {-65.904815154502089, 13.147829858770564},
                                        {20.441917014472239, -45.532346953610599}}),
                                   Vals({2.3984069435127617, 0.70787242641294779, 0.69862272181802409,
                                         3.7301125687490919, 1.5813812458180125}),
                                   Vals({0.82398164645542682, 0.82398164645542682, 0.82398164645542682,
                                         0.82398164645542682, 1.197907618376842, 1.8089604800703614,
                                         1.8089604800703614, 1.8089604800703614, 1.8089604800703614}));
    cases.push_back(
        {"F19", std::make_unique<MbNurbs>(end232585),
         std::make_unique<MbEllipse>(103.6224040838688, 22.348942306524837,
                                     MbCartPoint(129.52571993302277, 126.93820892600706),
                                     0.55811506213793916),
         MbCartPoint(49.88326159673514016614176086638445864899, 68.88216389556885378394107530727682203343),
         -1});
    // A line along the tangent of an order 6 rational closed NURBS 5.4e-10 of
    // the parameter before its seam, near the origin of a curve whose poles
    // lie 50 units out: it dips 7.7e-14 across the curve, within the
    // rounding of the curve's points there.
    const MbNurbs seam220300 =
        Make(6, true,
             Pts({{46.238770249959835, 46.462959679764346},
                  {3.8210698461122448, 36.473903981144851},
                  {-17.878404215359836, -10.982008861405021},
                  {43.915476255143922, 1.7568691945345094},
                  {0.7125076899733358, 6.5246080784693987},
                  {0.91483150332893359, 16.265905422139404},
                  {49.311528424749987, 33.781203992330312},
                  {31.472522668257263, 50.172135242959378},
                  {-5.5245909706313157, 35.328954156874609},
                  {18.682998128547091, 15.058326683870455},
                  {-11.941901743675324, 47.210743701380558}}),
             Vals({3.471443601366309, 0.2930475298220136, 1.2774377577728078, 0.87180538326625467,
                   3.3868511995129773, 2.3761225002091391, 0.21394151386207677, 1.4413088872570978,
                   0.46105136853850448, 1.3463882336522504, 1.5147447936300045}),
             Vals({-2.4312072500776356, -2.4312072500776356,  -2.1365395092576493, -2.1365395092576493,
                   -2.1365395092576493, -0.50933992985094445, 0.32461033879363455, 2.2937722904373841,
                   2.2937722904373841,  2.2937722904373841,   3.7283941995779797,  4.4584972288328641,
                   4.4584972288328641,  4.7531649696528504,   4.7531649696528504,  4.7531649696528504,
                   6.3803645490595553,  7.2143148177041345,   9.1834767693478838,  9.1834767693478838,
                   9.1834767693478838,  10.618098678488479}));
    cases.push_back(
        {"F20",
         std::make_unique<MbLine>(MbCartPoint(0.31546724738775422, 0.55703255722227618),
                                  MbDirection(MbVector(-0.074624926663351035, -0.99721167277589029))),
         std::make_unique<MbNurbs>(seam220300),
         MbCartPoint(0.3154672473876779013472647673371367136713, 0.5570325572222893446097734743240946113944),
         -1});
    // Another order 4 rational open NURBS moved onto one 3.5e-3 of the
    // parameter before its end, 0.022 after its own start: the first
    // curve's extension crosses the second just past the end, and draws
    // there the searches that start on the far side of the touch along the
    // second curve.
    cases.push_back(
        {"F27",
         std::make_unique<MbNurbs>(
             Make(4, false,
                  Pts({{-36.37343149055522, -15.195443092580085},
                       {9.6278944691581074, 1.195558783046792},
                       {46.359296032805176, 52.552203795495174},
                       {23.539194012312805, 2.1823936788468075},
                       {-28.570238454187091, 30.972170639079209},
                       {36.954419200831111, 17.368598179197292},
                       {18.714712515129307, 14.322381945097774}}),
                  Vals({1.0203369380334304, 2.1990682147628831, 0.67568802791419069, 1.4856154063706604,
                        2.0165501577222966, 4.6432274072353703, 1.2883750750203509}),
                  Vals({-2.9567295472089019, -2.9567295472089019, -2.9567295472089019, -2.9567295472089019,
                        -1.7707699605924871, -0.59478782639458316, 0.73126780166697447, 2.0097601821517168,
                        2.0097601821517168, 2.0097601821517168, 2.0097601821517168}))),
         std::make_unique<MbNurbs>(Make(
             4, false,
             Pts({{19.261794309759757, 14.414179979790321},
                  {-8.9611388657879409, 9.7050539148498487},
                  {67.034601641952321, 14.73585279207451},
                  {-9.9160161689495467, 92.715646645995392},
                  {16.884811511730625, 85.056609828782328},
                  {13.221036527626644, 18.573024817566466},
                  {26.945646112217837, 41.626594991497505},
                  {16.118173676201671, 79.718517081087896}}),
             Vals({3.6861373148568899, 0.20570371590723666, 0.29235514239458138, 1.5232266078490169,
                   3.9057755850834921, 0.29446822991469812, 1.3299037932943034, 3.3199338280989741}),
             Vals({-0.67962519274786315, -0.67962519274786315, -0.67962519274786315, -0.67962519274786315,
                   0.9700837832985163, 2.5330909657962906, 3.3659762649372924, 3.7107276301604335,
                   5.5658805664604287, 5.5658805664604287, 5.5658805664604287, 5.5658805664604287}))),
         MbCartPoint(19.23995238397736333701789434688033968957, 14.41051611297402982746702000902955921990),
         -1});
    return cases;
}

// The pairs named of FreshSeedTouches (a name with its variants: "F7" and
// "F7 end points").
std::vector<EdgeTouch> FreshSeedTouches(std::initializer_list<std::string> names) {
    std::vector<EdgeTouch> all = FreshSeedTouches(), picked;
    for (EdgeTouch& c : all) {
        const std::string name = c.name;
        for (const std::string& n : names)
            if (name == n || name.rfind(n + " ", 0) == 0) picked.push_back(std::move(c));
    }
    return picked;
}

TEST(TangentTouch, FreshSeedsBesideEndsAndBetweenCrossings) {
    ExpectOneTouchEach(FreshSeedTouches({"F1", "F2", "F3", "F12", "F21", "F22", "F23", "F24", "F25", "F26"}));
}

// Corners of order 2 rational curves touching their mirror images (closed
// F4, F5, open F8), whose legs run along those of the image beyond the
// corner: a search that met the curves there once missed the touch or took
// its state from one leg of each; the seam corner of a closed one touched
// by a corner of another (F9), whose legs beside the seam lie on both sides
// of either leg's line; a curve touching one leg just before a corner
// that lies on it within rounding (F13), whose change of side of the other
// leg's line at the corner is no crossing.
TEST(TangentTouch, FreshSeedsAtCorners) {
    ExpectOneTouchEach(FreshSeedTouches({"F4", "F5", "F8", "F9", "F13"}));
}

// A polyline along the tangent at a knot of multiplicity 2 of a closed
// order 6 NURBS, which crosses it there at a contact of high order (one
// real crossing 3.4e-9 of the size from the knot, checked in 40 digits):
// the curve lies within the rounding of the line far to either side, and
// the change of side the distance shows anywhere along that stretch is the
// one point of the touch, not a second one beside it. Both argument orders.
TEST(TangentTouch, ContactOfHighOrderCrossedAtAKnotIsOnePoint) {
    const MbNurbs curve =
        Make(6, true,
             Pts({{15.473689182047067, 4.1963249068132384},
                  {28.837852368110298, -4.8460248261831076},
                  {7.143299024434242, 1.5692915227758277},
                  {10.904530698852753, -14.479056814646388},
                  {4.7497889185928557, 6.3284323823580166},
                  {2.7440921277162147, 17.484997478409859},
                  {-9.2380668423514685, 26.320493348400319},
                  {22.797886465600811, 27.496333793591411},
                  {-33.415693706561747, -14.320888707029741},
                  {-29.453766771680456, 33.16440098148334},
                  {33.278459135164496, -19.068829193949909}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({-8.2236524673740057, -6.793163219127865, -5.7143404837179634, -4.008709402717928,
                   -4.008709402717928, -2.0548150844413975, -2.0548150844413975, -0.59358351812698973,
                   -0.59358351812698973, -0.59358351812698973, 0.9091046872808215, 2.5639961627607581,
                   3.9944854110068979, 5.0733081464167995, 6.778939227416835, 6.778939227416835, 8.7328335456933655,
                   8.7328335456933655, 10.194065112007774, 10.194065112007774, 10.194065112007774,
                   11.696753317415585}));
    const MbPolyline line(MbCartPoint(-2.3442519053686475, -24.994395199193288),
                          MbCartPoint(41.07543983420743, 15.393429012807797));
    const MbCartPoint at = PointAt(curve, 6.778939227416835);
    const double size = PairSize(curve, line);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "");
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&curve, &line, got);
        else
            IntersectTwoCurves(&line, &curve, got);
        EXPECT_TRUE(OnBoth(got, 1e-9 * size));
        EXPECT_EQ(CountNear(got, at, 2e-4 * size), 1) << got.Count() << " points";
        EXPECT_EQ(CountNear(got, at, 1e-7 * size), 1);
    }
}

// Touches at and beside seams and ends: a line 3e-10 of a span before a
// seam, with the curve within the rounding of the line across the seam (F6,
// once given twice, a change of side on either side of the seam); a
// segment at a seam of knot multiplicity 3 (F7) and a circle at a seam
// (F10), each beside a piece a few units in the last place long that the
// knots' rounding leaves before the seam (once missed); a line at the end
// of a rational NURBS whose evaluated end lies off its last control point
// (F11, once given twice); a line whose crossings beside its touch lie on both sides of the seam (F15,
// once given as two crossings); a NURBS touching another beside its end
// (F16, once given 3.6e-5 of the size off); a line touching just before a seam near the origin of a curve of
// poles far out (F20, once given as two crossings); a NURBS touching another
// just before its end, whose extension crosses the other a little way past
// the end (F27, once missed with the first curve first). The touches checked
// in 40 digits.
TEST(TangentTouch, FreshSeedsAtSeamsAndEnds) {
    ExpectOneTouchEach(FreshSeedTouches({"F6", "F7", "F10", "F11", "F15", "F16", "F20", "F27"}));
}

// A mirror image touching beside a seam, beyond which a crossing lies
// within the tolerance, the curves never parting by more between them
// (F14): one contact, at the touch (the bottom of the dip between them, 6e-5
// of the size off, was once given in its place), and a crossing, for the
// curves leave it on opposite sides.
TEST(TangentTouch, TouchAndCrossingWithinTheToleranceAreOneCrossing) {
    ExpectOneTouchEach(FreshSeedTouches({"F14"}), 0);
}

// An ellipse touching a rational order 3 NURBS beside a knot, a crossing
// 1.15e-4 of the size beyond the touch, the curves parting by 1.3 times the
// tolerance between the two (in 40 digits): a touch and a crossing, two
// points. The touch once took the crossing's change of side, seen past the
// dip, for its own.
TEST(TangentTouch, TouchAndCrossingBeyondADipDeeperThanTheToleranceAreTwoPoints) {
    const MbNurbs curve =
        Make(3, false,
             Pts({{-25.767869201182656, -13.188638395668448},
                  {-26.608743267212187, 4.3358683188868881},
                  {1.3372116095333411, 7.626416762975559},
                  {-11.246469009108353, -29.24477031184631},
                  {-31.527485884766833, 9.4193570848233108},
                  {25.725869701040878, -16.397851191685028},
                  {-16.172591539772213, -13.780893506763448},
                  {7.4691700194851123, 3.8796286996727076}}),
             Vals({1.2871181572726553, 1.6897684020252219, 2.1070527171743452, 0.48941954175952018,
                   1.1596896497381923, 2.8565185084730778, 2.438175610277054, 0.82786650283188612}),
             Vals({2.9480714087471309, 2.9480714087471309, 2.9480714087471309, 4.0280278074560156,
                   4.3263074653743718, 4.7327036908142999, 5.2820366413431596, 6.4281497771941085,
                   7.7382070783107437, 7.7382070783107437, 7.7382070783107437}));
    const std::unique_ptr<MbCurve2D> ellipse =
        Ellipse(16.136139939486995, 7.3320742783891486,
                MbCartPoint(-3.5274175782758435, -0.33687285323377925), -6.1425698341231598, false);
    const MbCartPoint touch = PointAt(curve, 4.0279538988799368),
                      crossing = PointAt(curve, 4.0281086973285856);
    const double size = PairSize(curve, *ellipse);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "");
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(ellipse.get(), &curve, got);
        else
            IntersectTwoCurves(&curve, ellipse.get(), got);
        EXPECT_TRUE(OnBoth(got, 1e-9 * size));
        EXPECT_EQ(CountNear(got, touch, 5e-5 * size), 1);
        EXPECT_EQ(CountNear(got, crossing, 5e-5 * size), 1);
        for (const MbCrossPoint& r : got) {
            if (r.p.DistanceToPoint(touch) < 1e-7 * size) {
                EXPECT_EQ(r.state, 1);
            }
            if (r.p.DistanceToPoint(crossing) < 1e-7 * size) {
                EXPECT_EQ(r.state, 0);
            }
        }
    }
}

// A closed rational order 6 NURBS touched 4.8e-6 of the parameter past its
// seam by another moved onto it, whose own seam lies as near the touch; a
// crossing 0.0132 units before the seam, the curves 9.7e-8 apart at most
// between it and the touch (under the pair's tolerance, over the smaller
// curve's), both checked in 40 digits. The seam's point lies within the
// tolerance of the other curve at a small angle: its record, between the
// two, goes with the touch, and neither point is given at the seam.
TEST(TangentTouch, SeamRecordBesideATouchGoesWithTheTouchNotACrossingPastIt) {
    const MbNurbs curve =
        Make(6, true,
             Pts({{45.301479998558563, 44.725805148009783},
                  {-37.436980590423651, -78.392524397120596},
                  {-65.766635298415324, 1.7336403127617217},
                  {82.322328820730064, 10.769535910388072},
                  {-65.922487967404436, 46.87961077308006},
                  {-13.774393324068825, -54.95829110592274},
                  {-0.12256233860192367, 33.593538735138523}}),
             Vals({2.484907763228378, 0.20710964107603477, 2.5510647290838278, 2.7215408703596484,
                   0.38324100437129932, 2.6731405051444277, 3.8660196033133238}),
             Vals({-7.3268513352538625, -5.8133212081617911, -5.1464315050600611, -4.5970847643083648,
                   -3.3679745225112585, -1.975747948858483, -0.72296285053487575, 0.43717653119509148,
                   1.9507066582871628, 2.6175963613888928, 3.1669431021405892, 4.3960533439376954,
                   5.7882799175904704, 7.0410650159140786, 8.2012043976440445, 9.7147345247361159,
                   10.381624227837847, 10.930970968589543}));
    const MbNurbs moved =
        Make(6, true,
             Pts({{12.06753505096172, -3.73553539415918},
                  {-8.886376908275297, 17.272685799784892},
                  {-18.980957281353536, 2.8546248064291433},
                  {-6.6688336412917089, 25.460902957779076},
                  {-14.069981619991397, -0.7143787305028888},
                  {-14.381721825350631, -24.328169341364113},
                  {4.3139878199079433, 17.084164920189359},
                  {-6.4867871003296429, -16.068531793036271},
                  {1.106506513634443, 14.672200956497447}}),
             Vals({0.80709391234915928, 0.20586050914148923, 4.9654460489470367, 0.28936895732263551,
                   0.43728738739699241, 4.3600174099565789, 0.97858222800713179, 0.23788423428365701,
                   4.2667481753017062}),
             Vals({-1.6029044596231392, -0.39911836029393211, -0.39911836029393211, 0.6462038851039642,
                   1.6724278117646927,  1.8867154685309737,   2.7840401590881303,   4.3107387133167254,
                   5.607820092708292,   6.3595206376701441,   7.5633067369993512,   7.5633067369993512,
                   8.6086289823972475,  9.634852909057976,    9.849140565824257,    10.746465256381413,
                   12.273163810610008,  13.570245190001575,   14.321945734963428,   15.525731834292635}));
    const MbCartPoint touch(-18.3119467886508241618934, 3.418677737020274603591379),
        crossing(-18.32506411584505119743345, 3.417315400861062606709868);
    const double size = PairSize(curve, moved);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "");
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&curve, &moved, got);
        else
            IntersectTwoCurves(&moved, &curve, got);
        EXPECT_TRUE(OnBoth(got, 1e-9 * size));
        EXPECT_EQ(CountNear(got, touch, 2e-4 * size), 2) << got.Count() << " points";
        for (const auto& [at, state] : {std::pair{touch, 1}, std::pair{crossing, 0}}) {
            ASSERT_EQ(CountNear(got, at, 1e-7 * size), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(at) <= 1e-7 * size) {
                    EXPECT_EQ(r.state, state);
                }
            }
        }
    }
}

// A small closed rational order 6 NURBS (size 3) touched 0.35 of its
// parameter past its seam by a large closed one moved onto it (size 62):
// in 40 digits the curves meet there to 3.2e-15 and part as the square of
// the way from it, the small one crossed 0.083 before the touch (its seam
// between) at a sine of 0.76 and 0.34 after it at 0.024, the curves 2.4e-3
// and 1.3e-3 apart at most between. The searches about the touch run onto
// the crossings, and the walk between them along the large curve loses
// the feet on the small one; the walk along the small one went only the
// long way round it and was not made. Two crossings and the touch,
// whichever curve comes first.
TEST(TangentTouch, TouchBetweenCrossingsAcrossTheSeamOfASmallCurve) {
    const MbNurbs curve =
        Make(6, true,
             Pts({{1.0867746806613188, -0.57489455802383072},
                  {1.5757991234582589, 0.02193287139397504},
                  {0.29255203563045162, 1.1817802658070702},
                  {1.1724057062806217, 0.624468401154189},
                  {-0.12492334308258313, 0.93949665462844156},
                  {1.0182952389122766, -1.5820446542566375},
                  {-0.61759270772905028, 0.60681282605327946},
                  {-0.80497268513600906, -1.0885456981764876},
                  {-1.5045852847249275, -1.0926821608017447},
                  {1.575518968631435, -1.4758268579272635}}),
             Vals({0.9367362247366865, 1.4370793646444218, 0.5832268733849244, 4.8523675786875016,
                   2.6260263955579428, 0.35410993558297843, 0.30157635572362296, 0.21241421649077735,
                   0.2647171164980463, 0.20879541976945135}),
             Vals({-3.0707077111687822, -2.2850568675054896, -1.9064344790959256, -0.77102974171739991,
                   1.169082024994216,   1.7987746585635414,  1.7987746585635414,  3.0355955119844493,
                   3.3527201033184379,  4.1744310739166561,  5.3164396546353254,  6.1020904982986179,
                   6.480712886708182,   7.6161176240867077,  9.5562293907983236,  10.185922024367649,
                   10.185922024367649,  11.422742877788558,  11.739867469122546,  12.561578439720764,
                   13.703587020439432}));
    const MbNurbs moved =
        Make(6, true,
             Pts({{-53.8324626119173, -15.618716525912939},
                  {12.749936588830726, -49.836547695147289},
                  {1.7034287373641659, -20.445701208176082},
                  {65.60702101840667, -1.5315228850559115},
                  {-7.0831518578838848, -8.5418746658705871},
                  {-0.31099986286254022, -9.8723510922118578},
                  {37.60533653182771, 8.4372410957515704},
                  {-8.216000873833325, 3.4288314085481715}}),
             Vals({0.83655029140533965, 1.5760645658737384, 0.39275430350243229, 0.42477447132676971,
                   0.84845849507591087, 0.91993414791569605, 0.26771921143278504, 1.2798647467475095}),
             Vals({-4.9495310604936673, -4.9495310604936673, -3.2715858982437496, -2.3616967109990785,
                   -1.9721663456330312, -1.5764503868354653, -0.22799713680551159, 1.0788464913266116,
                   2.0365477659210032, 2.0365477659210032, 3.7144929281709214, 4.6243821154155924,
                   5.0139124807816398, 5.4096284395792056, 6.7580816896091598, 8.0649253177412827,
                   9.0226265923356745, 9.0226265923356745, 10.700571754585592}));
    const MbCartPoint touch(0.9988679380024099104403874, 0.674700465793732549906032);
    const MbCartPoint crossings[] = {{1.080468885206520603723114, 0.6602643478585405566932087},
                                     {0.6662165063779261663763818, 0.7278296474318266992684434}};
    BothWaysRound("", curve, moved, 3, [&](const SArray<MbCrossPoint>& got, double size) {
        for (const auto& [at, state] :
             {std::pair{touch, 1}, std::pair{crossings[0], 0}, std::pair{crossings[1], 0}}) {
            ASSERT_EQ(CountNear(got, at, 1e-7 * size), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(at) <= 1e-7 * size) {
                    EXPECT_EQ(r.state, state);
                }
            }
        }
    });
}

// A circle and an ellipse touching rational order 2 NURBS at a corner,
// tangent to the piece after it, the piece before it turning away: the
// NURBS lies outside the circle or ellipse both ways out from the corner
// (in 40 digits; it dips in by some 1e-16 of the size just after it,
// crossing twice): one touch. The side where the curves part beyond the
// corner, along the piece the point runs beside, was once taken from the
// foot on the piece turning away, and the touch given as a crossing.
TEST(TangentTouch, TouchAtACornerOfAnOrder2CurveIsATouch) {
    struct CornerCase {
        const char* what;
        std::unique_ptr<MbCurve2D> other;
        MbNurbs nurbs;
        MbCartPoint corner;
    };
    std::vector<CornerCase> cases;
    cases.push_back(
        {"circle, closed NURBS",
         std::make_unique<MbCircle>(MbCartPoint(6.4804107899198478, -81.449426905097951), 10.53726428586968),
         Make(2, true,
              Pts({{20.557026976486092, -28.252860974276103},
                   {-14.511304238456958, -19.066816874686268},
                   {13.572077410928344, -73.6556984541742},
                   {-9.7639901099509956, -52.421752327285418}}),
              Vals({1.7480198534921239, 0.34043184100051904, 0.93847145634228157, 1.5839371609156971}),
              Vals({2.2884079737923386, 3.2884079737923386, 4.2884079737923386, 5.2884079737923386,
                    6.2884079737923386, 7.2884079737923386, 8.2884079737923386})),
         MbCartPoint(13.572077410928344, -73.6556984541742)});
    cases.push_back(
        {"ellipse, open NURBS",
         Ellipse(26.656915932214098, 13.376267141856733, MbCartPoint(2.8380464133660723, -6.3625964390769454),
                 1.2791718542965647, false),
         Make(2, false,
              Pts({{71.618940001606106, 8.0591810704405695},
                   {58.063011390881925, 42.609425427366418},
                   {8.8934307600296378, 19.446679568401102},
                   {40.000460386474479, 17.796080107581702}}),
              Vals({1.8145190271997453, 1.1391670749777174, 1.9460868865900018, 2.4429497804241427}),
              Vals({0.33268015024958331, 0.33268015024958331, 0.95645555471803867, 1.7905818982980017,
                    2.1804146511188796, 2.1804146511188796})),
         MbCartPoint(8.8934307600296378, 19.446679568401102)});
    for (const CornerCase& c : cases) {
        const double size = PairSize(*c.other, c.nurbs);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? ", swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(&c.nurbs, c.other.get(), got);
            else
                IntersectTwoCurves(c.other.get(), &c.nurbs, got);
            EXPECT_TRUE(OnBoth(got, 1e-9 * size));
            ASSERT_EQ(CountNear(got, c.corner, 1e-5 * size), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.corner) < 1e-5 * size) {
                    EXPECT_EQ(r.state, 1);
                }
            }
        }
    }
}

// Ellipses touching open NURBS at and just beside their ends (F17-F19): the
// touch's point lies on both curves to rounding, where the curves meet
// (once the end of the one with the other's point 1.2e-7 to 1.8e-7 along
// the stretch, within the pair's tolerance but off each curve by half that).
TEST(TangentTouch, TouchAtAnEndNamesThePointWhereTheCurvesMeet) {
    const std::vector<EdgeTouch> cases = FreshSeedTouches({"F17", "F18", "F19"});
    ExpectOneTouchEach(cases);
    for (const EdgeTouch& c : cases) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(swapped ? c.b.get() : c.a.get(), swapped ? c.a.get() : c.b.get(), got);
            EXPECT_TRUE(OnBoth(got, 1e-12 * PairSize(*c.a, *c.b)));
        }
    }
}

// Touches of NURBS whose meeting lies 1e-7 to 1e-6 of a span from the end of
// an open one (E1 its mirror image, E2 and E3 another NURBS moved onto it,
// E2's ending beside the same end): the curves stay within the contact
// tolerance of each other from the touch to the end, and the end lies on
// the other curve. Once the end was given in place of the touch, 1.2e-6 to
// 2.5e-6 of the size from it, as a crossing (E1, E2) or a touch (E3). The
// touches (where the tangents run parallel, in 40 digits) lie in both
// ranges, the curves 2e-13 apart or nearer there.
std::vector<EdgeTouch> TouchesBesideEnds() {
    std::vector<EdgeTouch> cases;
    const MbNurbs end111133 =
        Make(6, false,
             Pts({{-3.2012484652384825, 2.4464003619605679},
                  {-2.3613252847221449, -3.2874326999496262},
                  {-4.5147172508328959, 5.2217317480154355},
                  {3.140037680092111, -5.5316933082438036},
                  {-3.8543099922949198, 5.0861079350823113},
                  {-0.6330387427428299, -0.24553395831132363},
                  {2.709815055424591, 0.59557992714675478},
                  {-2.7005396499853802, -0.4545641236213056},
                  {2.7943055543561206, -3.6036859088794868},
                  {-1.3093975170106189, 0.94794100560244043}}),
             Vals({0.21867782928780757, 0.20173923687978007, 0.50838920234385299, 0.22770680507249536,
                   1.4628499961116421, 1.7269885570300525, 2.5420055268349282, 1.0378950010130665,
                   0.34046309988372236, 0.3214878651451617}),
             Vals({-1.3607098556354658, -1.3607098556354658, -1.3607098556354658, -1.3607098556354658,
                   -1.3607098556354658, -1.3607098556354658, -1.0159632791959883, -1.0159632791959883,
                   0.93256685202438772, 0.93256685202438772, 1.939180339669017, 1.939180339669017,
                   1.939180339669017, 1.939180339669017, 1.939180339669017, 1.939180339669017}));
    cases.push_back(
        {"E1", std::make_unique<MbNurbs>(end111133),
         std::make_unique<MbNurbs>(Make(6, false,
                                        Pts({{-3.2012484652251452, 2.4464003619625214},
                                             {-2.3613354580631065, -3.2874341901869499},
                                             {-2.738969551482592, 5.4818513596004514},
                                             {-6.9878775887509699, -7.0152764697826235},
                                             {-3.3327316022722173, 5.1625111134580921},
                                             {-4.8894712283976673, -0.8690355769880449},
                                             {-8.3331224554390317, -1.0220398603570693},
                                             {-2.8488812241371195, -0.47629387310338456},
                                             {-7.2096519270926001, -5.0691111690893305},
                                             {-4.5838351280230967, 0.46828646917952327}}),
                                        end111133.GetWeights(), end111133.GetKnots())),
         MbCartPoint(-3.201246263283993051221246255219973728136, 2.446385330016222427757149548452737192835),
         -1});
    const MbNurbs end112384 =
        Make(6, false,
             Pts({{8.7858073224668161, -16.678614341741724},
                  {-15.823198722953247, 8.5887441480519264},
                  {10.318099733594217, -10.213292023805684},
                  {4.5983641622613831, -8.3331008070141603},
                  {-8.8838274669395751, 9.8488782955708523},
                  {12.193964827355238, -1.3562164889827351}}),
             Vals({1.372583564035418, 4.2913619276532966, 2.2868425497559888, 2.8553551582621348,
                   1.3551662811350111, 0.77000311286880141}),
             Vals({-0.46290523785534132, -0.46290523785534132, -0.46290523785534132, -0.46290523785534132,
                   -0.46290523785534132, -0.46290523785534132, -0.12221046886058906, -0.12221046886058906,
                   -0.12221046886058906, -0.12221046886058906, -0.12221046886058906, -0.12221046886058906}));
    cases.push_back(
        {"E2", std::make_unique<MbNurbs>(end112384),
         std::make_unique<MbNurbs>(Make(
             6, false,
             Pts({{12.193965097721232, -1.3562166323824816},
                  {-24.211875618603479, 17.997091607596399},
                  {-18.021367768426817, 54.422044628606841},
                  {-5.9808953743065096, 3.7116697669371579},
                  {-5.4091790102159329, 20.976267486162723},
                  {14.272616739641698, 3.5196546294679765}}),
             Vals({0.25331824749700127, 0.6037905282406355, 3.9515030489574716, 3.9094346866923035,
                   1.1807609651214783, 0.82911254727794748}),
             Vals({0.30175182460208738, 0.30175182460208738, 0.30175182460208738, 0.30175182460208738,
                   0.30175182460208738, 0.30175182460208738, 0.57385254713210665, 0.57385254713210665,
                   0.57385254713210665, 0.57385254713210665, 0.57385254713210665, 0.57385254713210665}))),
         MbCartPoint(12.1938794057661592983390695484448788118, -1.356171078383614698642660350331232170516),
         -1});
    const MbNurbs end162479 =
        Make(4, false,
             Pts({{-5.0084685460515601, 33.638847059090509},
                  {21.554287304846198, -38.909855412018501},
                  {2.555932607616306, -33.519185781568787},
                  {16.917578719862107, 9.6218188089566681},
                  {-28.385034061846209, -29.447053516818528},
                  {18.930136097112957, -12.007490259348121},
                  {42.592502323988725, 3.0230955362228045},
                  {-6.004242614540594, 38.913993248075769},
                  {-3.5324310565161596, 0.92060230837608259}}),
             Vals({0.76260273838276982, 1.6960982699320613, 0.34446822284273981, 0.66023752159347904,
                   2.7105728835365022, 0.47736517024105213, 0.21753617728264288, 2.7071028198964098,
                   0.51255953685022471}),
             Vals({0.74348914604671057, 0.74348914604671057, 0.74348914604671057, 0.74348914604671057,
                   1.0845714166698357, 2.9071247016598085, 4.0129028798940327, 4.4379491718980937,
                   6.1708076542729238, 7.0171403093526923, 7.0171403093526923, 7.0171403093526923,
                   7.0171403093526923}));
    cases.push_back(
        {"E3", std::make_unique<MbNurbs>(end162479),
         std::make_unique<MbNurbs>(Make(
             4, false,
             Pts({{11.134700823973443, 43.27910636662142},
                  {-30.174437985197191, 7.3325671170414424},
                  {-36.43938089348169, 54.726149956789072},
                  {-14.022741973345743, 48.94603444556256},
                  {12.362228506218933, 46.379038820507873},
                  {-18.188229799221514, 69.635661240821292},
                  {-5.0084266051441499, 33.638732509288431}}),
             Vals({0.20631945240954591, 4.6069092077514835, 1.4798141321191762, 1.8832462601348934,
                   2.7351995314612223, 4.2224642515253406, 0.53608455524565168}),
             Vals({-2.2647131704690735, -2.2647131704690735, -2.2647131704690735, -2.2647131704690735,
                   -1.8402452487767045, -0.029467554251048744, -0.029467554251048744, 0.55139975112371764,
                   0.55139975112371764, 0.55139975112371764, 0.55139975112371764}))),
         MbCartPoint(-5.008426687105943536702428187886097214137, 33.63873273314394478593765035218373424036),
         -1});
    return cases;
}

TEST(TangentTouch, TouchBesideAnEndIsGivenAtTheTouch) { ExpectOneTouchEach(TouchesBesideEnds()); }

// The pair, crossed both ways round, gives `total` points, all on both
// curves, one within 1e-9 of the size of each of the points.
void ExpectPointsBothWays(const MbCurve2D& a, const MbCurve2D& b, std::initializer_list<MbCartPoint> points,
                          uint32_t total) {
    const double size = PairSize(a, b);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "second curve first" : "first curve first");
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&b, &a, got);
        else
            IntersectTwoCurves(&a, &b, got);
        EXPECT_EQ(got.Count(), total);
        EXPECT_TRUE(OnBoth(got, 1e-9 * size));
        for (const MbCartPoint& x : points) EXPECT_EQ(CountNear(got, x, 1e-9 * size), 1);
    }
}

// A circle touching a closed order 2 curve at a corner, where another leg
// passes the corner 1.2e-4 away and crosses the circle there: the touch at
// the corner and that crossing are two points, and a third leg's crossing
// farther off a third; a corner of an open order 2 curve touching the seam
// corner of a closed one, whose third leg crosses both legs of the seam
// 1e-4 and 2e-4 from it: the touch and two crossings (all checked in 40
// digits).
TEST(TangentTouch, TouchAtACornerAndACrossingOfAnotherLegBesideIt) {
    const MbNurbs polygon =
        Make(2, true,
             Pts({{25.230386188110742, -83.003853297011659},
                  {-19.236408000328311, 70.61977027611016},
                  {-43.524201342891253, -31.371441620832691},
                  {75.454139617652885, 46.884079046113101},
                  {56.251698986561877, -8.7473733165519434},
                  {85.716338190764304, 60.446738398095476},
                  {60.714986281356573, 27.405098605549682}}),
             Vals({1, 1, 1, 1, 1, 1, 1}),
             Vals({0.21920852860881368, 0.62516403535495257, 1.955660245208378, 2.4402073164836375,
                   3.5449512422627718, 4.7536368451778017, 5.1375617790001771, 5.6301766558084845,
                   6.0361321625546234, 7.3666283724080488}));
    const MbCircle circle(MbCartPoint(88.211733732497322, 63.298754225999929), 20.789366725812176);
    ExpectPointsBothWays(
        circle, polygon,
        {{75.45413961765287674861055818916059429233, 46.88407904611309536368328275754470296435},
         {75.454045272813960858466557273880134658, 46.88415237198079269555080994008435048797},
         {78.99557149663542450661237139946536869627, 44.6638374700125411449944692376981892108}},
        3);
    const MbNurbs square =
        Make(2, true,
             Pts({{-6.5731124001104675, -6.126414927050007},
                  {4.6850607966637909, -11.028727255167528},
                  {17.013605341603824, 2.3611851608420587},
                  {6.8141135374128972, -3.2187991516091117}}),
             Vals({1, 1, 1, 1}),
             Vals({1.7406344516757617, 2.4775791407466201, 4.4551552402736494, 6.4470005495902356,
                   7.7679743250177946, 8.504919014088653, 10.482495113615682}));
    const MbNurbs legs = Make(2, false,
                              Pts({{-64.292652077002742, -50.658768695098431},
                                   {-6.5731124001104675, -6.126414927050007},
                                   {-17.70919400800398, 6.6516190095990808},
                                   {37.346001418486729, -56.520495727030927},
                                   {-25.099570726660588, -54.613096535560622},
                                   {-62.561470732382055, 23.681642224242005},
                                   {26.181439659407985, 19.953196757539835}}),
                              Vals({1, 1, 1, 1, 1, 1, 1}),
                              Vals({-2.1255287220557779, -2.1255287220557779, -1.2911901242184918,
                                    -0.89118260062936716, -0.45721920481416189, -0.0024727673649629356,
                                    1.1329359095467619, 2.4301239192278823, 2.4301239192278823}));
    ExpectPointsBothWays(
        legs, square,
        {{-6.5731124001104675, -6.126414927050007},
         {-6.572925391018195416739907291017209069364, -6.126496359176027070448748044562639959174},
         {-6.573014828911923042515984302278355374955, -6.126393735239437690620859026459828358158}},
        3);
}

// A corner of an open order 2 curve touching a leg of another 1.3e-7 to
// 2.5e-7 short of that leg's end: a corner of a closed curve (C1, C2),
// which lies within the tolerance of the toucher's leg (2.2e-8, 3.3e-8), or
// the start or end of an open one (C3, C4), which lies within LengthEps of
// the toucher's leg but beyond the tolerance, on a leg that runs 30 to 80
// units a parameter (the end lies within paramEpsilon of the touch). In 40
// digits the toucher's corner lies on the leg to rounding and both its legs
// leave to one side: one touch, at that corner, whatever the other curve's
// corner or end beside it, and the legs' other crossings.
TEST(TangentTouch, ACornerTouchingALegJustShortOfItsEnd) {
    std::vector<EdgeTouch> cases;
    cases.push_back(
        {"C1 beside a corner",
         std::make_unique<MbNurbs>(Make(2, true,
                                        Pts({{-45.43966190211939, -38.962968208021273},
                                             {-47.125858041573785, -24.042460993965477},
                                             {-32.794044897407169, -60.166704182498847},
                                             {2.3035798268674625, -82.025633405090176},
                                             {-2.778964323749797, -69.706635005089723},
                                             {-44.211477038824924, -18.101011679590712}}),
                                        Vals({1, 1, 1, 1, 1, 1}),
                                        Vals({-2.8593679743009739, -1.8593679743009739, -0.85936797430097389,
                                              0.14063202569902611, 1.1406320256990261, 2.1406320256990261,
                                              3.1406320256990261, 4.1406320256990261, 5.1406320256990261}))),
         std::make_unique<MbNurbs>(Make(2, false,
                                        Pts({{13.544034107565309, -81.577375442392594},
                                             {-2.7789642280157727, -69.706635237128495},
                                             {-10.49609791580983, -40.734544272143808},
                                             {-40.582105294796072, -21.622950693553996}}),
                                        Vals({1, 1, 1, 1}),
                                        Vals({-0.77327309371747299, -0.77327309371747299, 0.71297124301810277,
                                              1.7991727947814391, 2.1043361119116728, 2.1043361119116728}))),
         MbCartPoint(-2.7789642280157727, -69.706635237128495), 1});
    cases.push_back({"C2 beside a corner, rational toucher",
                     std::make_unique<MbNurbs>(Make(
                         2, true,
                         Pts({{-6.4455196294385786, -58.955915973894776},
                              {30.255753140955399, -32.463980419871675},
                              {10.073977525917257, -11.895140122616006},
                              {21.374310900877923, -47.109928620191035},
                              {30.383031978231436, -19.104522226845496},
                              {-23.250110779385064, -43.063891550153421},
                              {-24.751051682539341, -43.461395687649869}}),
                         Vals({1, 1, 1, 1, 1, 1, 1}),
                         Vals({-2.4965451913220145, -1.4707690450877402, -0.45792232426665991,
                               0.25172763967160638, 1.4478179555733719, 1.997782064072199, 3.3193082228513271,
                               3.6855795274267149, 4.7113556736609894, 5.7242023944820701}))),
                     std::make_unique<MbNurbs>(Make(
                         2, false,
                         Pts({{62.186359492793329, -46.402938198430533},
                              {26.887480889415791, -84.495614105386878},
                              {21.37431085919772, -47.10992849030464},
                              {18.074087624353311, -47.349923146037014},
                              {81.068914617510998, -13.796903388953005},
                              {21.220027522025845, -28.164624543349628},
                              {59.162715868397136, -29.416003237692394}}),
                         Vals({2.1057417924769068, 1.8743550379489762, 1.742721742232336, 0.43107075995711819,
                               2.5721692409934409, 0.63816812739512918, 1.4727129971513557}),
                         Vals({-1.4193237986553833, -1.4193237986553833, -0.86981304576670615,
                               -0.33229800743304705, 0.63832789533735035, 1.4280213940222484,
                               1.988612977231571, 2.4317985131466244, 2.4317985131466244}))),
                     MbCartPoint(21.37431085919772, -47.10992849030464), 7});
    cases.push_back(
        {"C3 beside a start",
         std::make_unique<MbNurbs>(Make(2, false,
                                        Pts({{-50.817801564500563, -54.384288933370826},
                                             {-64.297840442461975, -83.050847802491887},
                                             {-33.157069352012392, -65.895888353333078},
                                             {-77.586140110925868, -68.235618631349894}}),
                                        Vals({1, 1, 1, 1}),
                                        Vals({0.57862101119794929, 0.57862101119794929, 1.5786210111979493,
                                              2.5786210111979493, 3.5786210111979493, 3.5786210111979493}))),
         std::make_unique<MbNurbs>(
             Make(2, false,
                  Pts({{-36.49454612380967, -46.866988936540849},
                       {-50.817801657774389, -54.384289131726305},
                       {-33.047904030846887, -77.68207579323402},
                       {-73.345894187129204, -32.620069942911996}}),
                  Vals({1, 1, 1, 1}),
                  Vals({-2.0537758925131602, -2.0537758925131602, -1.0537758925131602, -0.053775892513160173,
                        0.94622410748683983, 0.94622410748683983}))),
         MbCartPoint(-50.817801657774389, -54.384289131726305), 6});
    cases.push_back(
        {"C4 beside an end",
         std::make_unique<MbNurbs>(Make(2, false,
                                        Pts({{-14.019985037272299, 47.025173175532586},
                                             {4.3682614950726162, 49.198321639745259},
                                             {31.681850360791238, -1.4267506278169435},
                                             {9.0261120744353889, 20.361506370813398}}),
                                        Vals({1, 1, 1, 1}),
                                        Vals({1.9939295098131042, 1.9939295098131042, 3.2766453323792097,
                                              3.6524913760603921, 4.0374465930849617, 4.0374465930849617}))),
         std::make_unique<MbNurbs>(
             Make(2, false,
                  Pts({{-12.913390148843206, 50.715804654648153},
                       {-14.21322418419582, 41.99791592842611},
                       {-8.6053330925136216, -5.2686990222935144},
                       {-11.36298843679937, -11.654670149065069},
                       {9.0261121657387058, 20.361506283006058},
                       {14.748971482985004, -5.7446657850490084},
                       {-14.474840007967934, 0.34626434196330536}}),
                  Vals({2.7097126668831133, 1.6481872876645778, 0.83532595131768295, 2.0353776442903229,
                        0.76104447506055928, 2.971739290590147, 0.64798966456823415}),
                  Vals({-2.8514224050506982, -2.8514224050506982, -2.0283977171851859, -1.4105421337978259,
                        -0.38218181368386817, -0.069348842581204218, 1.3960586364335392, 1.7370131807466409,
                        1.7370131807466409}))),
         MbCartPoint(9.0261121657387058, 20.361506283006058), 2});
    ExpectOneTouchEach(cases);
}

// A segment along the tangent at an order 4 knot of a rational closed NURBS
// that bends back across it 0.0048 and 0.0022 of the parameter on either
// side: between its crossings there (40 digits) the curve stays within
// 8.9e-9 of the segment, inside the contact tolerance of 1.08e-8, and the
// touch at the knot lies on that stretch. The two crossings, the ends of the
// stretch, are the answer, whichever curve comes first.
TEST(TangentTouch, SegmentAlongAKnotWithinTheToleranceBetweenTwoCrossings) {
    const MbNurbs curve =
        Make(4, true,
             Pts({{-5.9613456804348788, 4.6809606530142869},
                  {4.386039270874738, -1.0114225236254626},
                  {2.0681270728403742, 2.9060155862649051},
                  {-1.6798593623891289, 5.1081797462209337},
                  {2.6549353016300259, -1.2858573286449948},
                  {-4.1094485323001928, 3.403904654058385}}),
             Vals({3.7423423031669119, 3.8892763073124286, 0.27247168090627261, 3.3315849123265497,
                   2.2555323601669235, 0.65929041690015833}),
             Vals({-4.9967159920548454, -3.6088868946661909, -2.5224769455896814, -2.1569290834311685,
                   -2.1569290834311685, -1.5951502284273809, -0.58963705709664205, 0.79819204029201285,
                   1.8846019893685224, 2.2501498515270351, 2.2501498515270351, 2.8119287065308227,
                   3.8174418778615617}));
    const MbLineSeg segment(MbCartPoint(-0.70934032533484159, 1.0458723815382145),
                            MbCartPoint(-6.4647579198480933, 5.0302378658741196));
    ExpectPointsBothWays(
        segment, curve,
        {{-3.970243464587870277112160355097340958215, 3.303333235150033450511199691294284557821},
         {-4.010940323234143767821704150399346405738, 3.331506891752412938137775440450344481471}},
        2);
}

// A closed NURBS given again with its seam moved on by `by` of its points
// (points, weights and knots turned round, the last knot interval repeated
// a period on): the same curve, its range starting elsewhere.
MbNurbs SeamMoved(int order, std::vector<MbCartPoint> pts, std::vector<double> wts, std::vector<double> kts,
                  int by) {
    const size_t n = pts.size(), count = kts.size();
    for (int i = 0; i < by; ++i) {
        std::rotate(pts.begin(), pts.begin() + 1, pts.end());
        std::rotate(wts.begin(), wts.begin() + 1, wts.end());
        const double next = kts[count - 1] + (kts[count - n] - kts[count - n - 1]);
        kts.erase(kts.begin());
        kts.push_back(next);
    }
    SArray<MbCartPoint> p;
    SArray<double> w, k;
    for (const MbCartPoint& q : pts) p.Add(q);
    for (const double v : wts) w.Add(v);
    for (const double v : kts) k.Add(v);
    return Make(order, true, p, w, k);
}

// A segment touching an order 5 rational closed NURBS 1.5e-8 of the
// parameter past its seam, where the curve, bending sharply, crosses the
// segment again 4.9e-5 before the seam (7e-7 of the size) and dips 2.4e-11
// below it between (five times the rounding of the coordinates, within the
// contact tolerance of 6.4e-8): the touch and the crossing are both real in
// 40 digits, one contact by the rule of the tolerance, so one crossing at
// the touch, and a third crossing far off. Once given as a touch and a
// crossing with the seam between them, and as one crossing with the seam
// elsewhere: the same wherever the seam lies, whichever curve comes first.
TEST(TangentTouch, TouchAndCrossingOnEitherSideOfASeamAreOneCrossing) {
    const MbCartPoint touch(10.01610768991982196555124292593480222064,
                            20.37658972577639436290225724954764949167),
        far(3.489410953635362354091593000423808080692, 26.03459136775408558042811054400412150422);
    std::vector<EdgeTouch> cases;
    for (const int by : {0, 1, 5}) {
        cases.push_back(
            {by == 0   ? "seam in the contact"
             : by == 1 ? "seam moved by one"
                       : "seam moved by five",
             std::make_unique<MbLineSeg>(MbCartPoint(30.554741117257649, 2.5716224733818152),
                                         MbCartPoint(-5.3878673805833213, 33.730315165072128)),
             std::make_unique<MbNurbs>(
                 SeamMoved(5,
                           {{10.687459495585088, 25.911247265762448},
                            {9.2671399594846022, 6.3089616476844057},
                            {10.121947611474525, 29.901373308787491},
                            {10.614046246226685, -8.8709511622046548},
                            {6.8265883370899445, 20.943535066604319},
                            {-17.305532894723559, 21.091760910845451},
                            {-14.152125787782097, -10.57689270432633},
                            {23.817796316652945, -18.634173342111705},
                            {-23.744034212744175, 18.833351302982663},
                            {-7.163712043817231, 27.623798893037616}},
                           {4.3024415176587603, 1.0519982343779328, 1.8515394179990681, 1.6227268558956134,
                            0.20755362559331517, 1.5673386427535825, 3.9452715460256167, 0.69268711500016478,
                            0.51382443328839578, 0.69772946673142755},
                           {-6.5756890166628237, -5.443452630200194, -4.8167514579809128, -3.9332901480662121,
                            -2.8278330814894983, -1.2893369928914293, -0.54084832744522182,
                            0.065916822338825565, 1.1805822517480002, 1.802263893303746, 3.0043643709135326,
                            4.1366007573761623, 4.7633019295954435, 5.6467632395101441, 6.7522203060868575,
                            8.2907163946849263, 9.0392050601311347, 9.6459702099151823, 10.760635639324356},
                           by)),
             touch, 2});
    }
    ExpectOneTouchEach(cases, 0);
    for (const EdgeTouch& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPointsBothWays(*c.a, *c.b, {touch, far}, 2);
    }
}

// A segment of two end points (and its line) touching an order 3 closed
// NURBS 5e-6 of the parameter past its seam, where the curve crosses it
// again as far before the seam, 6.1e-6 of the size away; the touch is two
// crossings 6e-8 of the parameter apart (a dip of 3.6e-15 across), and
// the curve stays within the contact tolerance of the line all along
// between (40 digits): one contact, a crossing, at the touch, and a
// crossing 0.005 of the size off. Once given as the touch and the
// crossing beyond the seam, for the segment also with the seam elsewhere
// (its line's points labelled again on the segment alone). The same
// wherever the seam lies, whichever curve comes first.
TEST(TangentTouch, ContactCutByASeamIsOnePlace) {
    const MbCartPoint touch(49.30535695550812727331895404601413649382,
                            57.84239438647395110258883371627832285993);
    const MbCartPoint from(66.34596669505477, 60.093667612362466), to(35.853386435982358, 56.065224348023463);
    std::vector<EdgeTouch> cases;
    for (const int by : {0, 1, 2}) {
        const MbNurbs curve = SeamMoved(3,
                                        {{25.282751525329896, 54.668743591803604},
                                         {59.417067864973014, 59.178262781478395},
                                         {48.553168371661101, 61.796676884695827},
                                         {18.800136715235332, 4.1534657695215067}},
                                        {1, 1, 1, 1},
                                        {2.8990016363363722, 4.3014603664448856, 5.7595354525800655,
                                         6.3732896673494643, 7.3894074243640517, 8.7918661544725651,
                                         10.249941240607745, 10.863695455377144, 11.879813212391731},
                                        by);
        static const char* const kNames[3][3] = {
            {"segment of end points, seam in the contact", "trimmed segment, seam in the contact",
             "line, seam in the contact"},
            {"segment of end points, seam moved by one", "trimmed segment, seam moved by one",
             "line, seam moved by one"},
            {"segment of end points, seam moved by two", "trimmed segment, seam moved by two",
             "line, seam moved by two"}};
        for (const int kind : {0, 1, 2}) {
            std::unique_ptr<MbCurve2D> straight;
            if (kind == 0) straight = std::make_unique<MbLineSegment>(from, to);
            if (kind == 1) straight = std::make_unique<MbLineSeg>(from, to);
            if (kind == 2) straight = std::make_unique<MbLine>(from, MbDirection(to - from));
            // The line meets the curve a second time beyond the segment.
            cases.push_back({kNames[by][kind], std::move(straight), std::make_unique<MbNurbs>(curve), touch,
                             kind == 2 ? -1 : 2});
        }
    }
    ExpectOneTouchEach(cases, 0);
}

// A polyline touching an order 3 rational closed NURBS 1.3e-5 of the
// parameter before its seam: the touch dips across the polyline by 6.5e-15
// (two crossings 4e-8 of the parameter apart, the rounding of the tangent),
// then the curve stays within 5.1e-8 of the polyline (the contact tolerance
// 7.9e-8) and crosses it 0.03 away (3.8e-4 of the size), 4.6e-4 of the
// parameter past the seam (40 digits). The curves meet at the touch with
// parallel tangents and part beyond rounding on both sides of it before
// that crossing: a tangency at a point, one touch at the touch whatever the
// sides beyond it. Once given as a touch and a crossing beyond the seam,
// then as one crossing; the same wherever the seam lies, with the three
// crossings elsewhere, whichever curve comes first.
TEST(TangentTouch, PolylineContactCutByASeamIsOneTouch) {
    const MbCartPoint touch(-44.05265830327407289608, -33.22384236896763713735);
    SArray<MbCartPoint> corners;
    for (const MbCartPoint& p : {MbCartPoint(-19.233702657491996, -33.400173651999353),
                                 MbCartPoint(-20.110077501539536, -53.402166912487679),
                                 MbCartPoint(-56.564335013804843, -22.679253406761823),
                                 MbCartPoint(-81.56698745409247, -31.572260504246373)})
        corners.Add(p);
    std::vector<EdgeTouch> cases;
    for (const int by : {0, 1, 4}) {
        cases.push_back(
            {by == 0   ? "seam in the contact"
             : by == 1 ? "seam moved by one"
                       : "seam moved by four",
             std::make_unique<MbPolyline>(corners, false),
             std::make_unique<MbNurbs>(SeamMoved(
                 3,
                 {{-7.4826859563694796, -64.043852350736742},
                  {-54.623376471707651, -24.315177179248352},
                  {-34.908849426287041, -39.347140636800169},
                  {-24.004889776359235, -45.048267835386866},
                  {-12.544668899213733, -36.504792444858637},
                  {-60.742589812019922, -14.834640836142057},
                  {-47.282964251611737, -68.069919038130948}},
                 {1.3064948922946218, 1.5273957920112349, 0.91037190789123423, 0.6279067795300699,
                  0.7543774538908854, 2.2903550578219494, 2.6804238679489494},
                 {-1.9940110361970278, -1.0051362320573189, 0.34798972491528968, 0.80521379925258363,
                  2.087752075058499, 2.8474789228233575, 4.138547978718484, 5.5380202617524175,
                  6.5268950658921261, 7.8800210228647352, 8.3372450972020289, 9.6197833730079445},
                 by)),
             touch, 4});
    }
    ExpectOneTouchEach(cases);
}

// A circle touching a closed order 6 NURBS on a simple knot, from outside
// (in 40 digits the curves come within 2.6e-14 of each other there and part
// as the square of the way on both sides). The knot lies a rounding-sized
// share of a piece from a node of the smooth pieces, so that the piece
// between the two is 7e-8 long: the slope probed just inside it must not
// fall on the knot itself, where it is zero. One touch at the knot, either
// curve first.
TEST(TangentTouch, CircleOnASimpleKnotBesideAShortPiece) {
    std::vector<EdgeTouch> cases;
    const MbNurbs curve =
        Make(6, true,
             Pts({{-12.845490794896463, -12.528347218677069},
                  {45.617495636672615, -29.247425967104824},
                  {-58.022387914811603, 16.345999440232532},
                  {-77.061287571370826, 5.1797368493077443},
                  {-35.644312062381637, 60.219029324518672},
                  {-70.560207875888352, 63.027101921916298}}),
             Vals({1, 1, 1, 1, 1, 1}),
             Vals({-0.55242891728483556, 1.1180316644699744, 1.1180316644699744, 1.1180316644699744,
                   2.0051215686320578, 2.4083443540167098, 3.9384430040807565, 5.6089035858355665,
                   5.6089035858355665, 5.6089035858355665, 6.4959934899976499, 6.8992162753823019,
                   8.4293149254463486, 10.099775507201159, 10.099775507201159, 10.099775507201159,
                   10.986865411363242}));
    cases.push_back(
        {"circle", std::make_unique<MbNurbs>(curve),
         std::make_unique<MbCircle>(MbCartPoint(5.4157187280553067, -105.53187359930388), 88.721593669827399),
         PointAt(curve, 6.4959934899976499), 1});
    ExpectOneTouchEach(cases);
}

// Ellipses touching an order 3 NURBS 1e-10 of a span from an inner knot and
// at a closed curve's seam, where the curve's curvature jumps: in exact
// arithmetic the curves also cross within 1e-7 of the size of the touch (40
// digits), and no record of the contact need sit where the tangents run
// parallel. The curves meet there with parallel tangents and part as the
// square of the distance on both sides: a tangency at a point, one touch.
TEST(TangentTouch, TouchWithACrossingBesideAKnotOrASeam) {
    std::vector<EdgeTouch> cases;
    cases.push_back(
        {"ellipse beside an inner knot",
         Ellipse(3.255995737816499, 0.87267096546989187, MbCartPoint(24.337997656260143, 37.787592245272421),
                 -2.1117485312474051, true),
         std::make_unique<MbNurbs>(
             Make(3, false,
                  Pts({{79.67345480141401, 52.807045624159286},
                       {40.892839137929371, 64.163582457613245},
                       {16.483266011198786, 27.623645413928831},
                       {83.978437811527186, 6.1238392519639717}}),
                  Vals({1, 1, 1, 1}),
                  Vals({-1.866269219137086, -1.866269219137086, -1.866269219137086, -1.2891381677693445,
                        -1.0373694166328296, -1.0373694166328296, -1.0373694166328296}))),
         {23.89739221561187, 38.722229700374754},
         -1});
    cases.push_back(
        {"ellipse at a seam",
         Ellipse(30.298006221707872, 9.9138672439339786, MbCartPoint(63.052422575817765, 51.616403600431155),
                 1.6907382137143658, true),
         std::make_unique<MbNurbs>(
             Make(3, true,
                  Pts({{75.093614777926689, 40.994288552732719},
                       {69.688960982698347, 71.884834436066456},
                       {58.095139291726696, 46.313440955170172},
                       {51.94194570995262, 26.760507519965785},
                       {51.252868039646522, 65.417365101231695},
                       {24.975036217539063, 58.050133303453975}}),
                  Vals({1.8774814991671551, 2.0077896247153828, 0.82895875815977238, 2.0105248062279282,
                        0.6896983932466807, 1.9853951769730931}),
                  Vals({-0.40614882384172635, 0.46898442839450682, 1.7647513340842629, 2.9529413632682262,
                        3.6488428182170436, 4.3977103933610708, 5.8488379504321317, 6.7239712026683645,
                        8.019738108358121, 9.2079281375420834, 9.9038295924909008}))),
         {72.183921542590468, 57.624773279050331},
         -1});
    ExpectOneTouchEach(cases);
}

// An order 5 NURBS whose poles 2 to 5 lie on a line, against an order 2
// NURBS along that line: the curve touches the line at the knot between
// them, at (3.5, 0) exactly (the knots are symmetric about it), and parts
// from it as the fourth power of the distance, the less the nearer poles
// 1 and 6 lie to the line. However flat, one touch there in either order.
TEST(TangentTouch, FlatTouchAtAKnotOfHighOrder) {
    const MbNurbs line =
        Make(2, false, Pts({{-1.0, 0.0}, {8.0, 0.0}}), Vals({1.0, 1.0}), Vals({0.0, 0.0, 1.0, 1.0}));
    for (const double off : {0.25, 0.01, 1e-3, 1e-4}) {
        const MbNurbs curve = Make(5, false,
                                   Pts({{0.0, 1.0}, {1.0, off}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}, {5.0, 0.0},
                                        {6.0, 2.0 * off}, {7.0, 1.0}}),
                                   Vals({1, 1, 1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4}));
        SCOPED_TRACE("off " + Scientific(off));
        SArray<MbCrossPoint> got;
        IntersectEitherWay(&curve, &line, got);
        ASSERT_EQ(got.Count(), 1u);
        EXPECT_EQ(got[0].state, 1);
        EXPECT_EQ(got[0].t1, 2.0);
        EXPECT_EQ(got[0].t2, 0.5);
        EXPECT_LE(got[0].p.DistanceToPoint(MbCartPoint(3.5, 0.0)), 1e-15);
    }
}

} // namespace

} // namespace tangent_touch_test
