// The nearest point of a curve over its whole range: cases where the curve
// passes nearer than a local minimum of the distance (beyond a knot, on
// another turn of an offset, at the tip of a thin spike, within a rounding
// of a span's end), and seeded offsets, closed contours, rational NURBS and
// closed Bezier curves against a dense sampling of the distance.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/curves/nearest_check.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nearest_point_test {

using namespace geotest;

namespace {

struct NearestCase {
    const char* name;
    std::function<TestCurve()> curve;
    MbCartPoint point;
    double distance; // the nearest distance, to the 2e-6 of 2,000,000 samples
    double t;        // where the curve reaches it
    // How near the distance must come: a curve moving 1e10 and more for a
    // unit of its parameter holds its nearest point only to the motion of a
    // rounding step of the parameter.
    double tolerance = 2e-6;
};

void PrintTo(const NearestCase& k, std::ostream* os) { *os << k.name; }

TestCurve Nurbs(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& w,
                const SArray<double>& knots) {
    TestCurve c;
    c.curve = std::make_unique<MbNurbs>(Make(k, closed, pts, w, knots));
    c.splits = ToVector(knots);
    c.size = 100.0;
    c.what = "nurbs";
    return c;
}

TestCurve Spline(const SArray<MbCartPoint>& pts, const SArray<double>& params) {
    TestCurve c;
    auto spline = std::make_unique<MbCubicSpline>();
    spline->Init(pts, params, false);
    c.curve = std::move(spline);
    c.splits = ToVector(params);
    c.size = 100.0;
    c.what = "cubic spline";
    return c;
}

TestCurve Offset(TestCurve basis, double d) {
    TestCurve c;
    c.curve.reset(basis.curve->Offset(d));
    c.splits = basis.splits;
    c.size = basis.size;
    c.what = "offset of " + basis.what;
    return c;
}

// The kinds of curve whose nearest points the seeded test draws: offsets of
// NURBS (rational or not, open or closed, to either side by up to a fifth of
// their size), closed contours of segments, arcs and NURBS, rational NURBS
// and closed Bezier curves.
TestCurve DrawCurve(CurveGenerator& gen, int kind) {
    switch (kind) {
    case 0: {
        TestCurve basis = gen.Nurbs(gen.Chance(0.5));
        const double d = gen.Uniform(-0.2, 0.2) * basis.size;
        return Offset(std::move(basis), d);
    }
    case 1: return gen.MixedContour(true);
    case 2: {
        // Drawn one after the other: the order of a call's arguments is the
        // compiler's.
        const int order = gen.Int(2, 6);
        const bool closed = gen.Chance(0.5);
        return gen.NurbsOfOrder(order, closed, true);
    }
    default: return gen.Bezier(true);
    }
}

// The curve of the given row of a draw as the seeded test makes it: each
// row a curve and four points about its box.
TestCurve DrawnCurve(uint64_t seed, int row) {
    CurveGenerator gen(seed);
    for (int i = 0;; ++i) {
        TestCurve c = DrawCurve(gen, i % 4);
        if (i == row) return c;
        MbRect box;
        c.curve->AddYourGabaritTo(box);
        for (int j = 0; j < 4; ++j)
            gen.PointIn(box.xmin - 0.3 * c.size, box.xmax + 0.3 * c.size, box.ymin - 0.3 * c.size,
                        box.ymax + 0.3 * c.size);
    }
}

// The offset by -0.123 of an open rational quadratic with weights 2e-8 ..
// 7e7 whose span after a cluster of knots stands within 1e-14 of a pole for
// its first 6e-9 while its tangent turns.
TestCurve OffsetStandingWhileItTurns() {
    return Offset(
        Nurbs(3, false,
              Pts({{17.317087321075476, 23.679957208023112},
                   {50.309667688412262, 37.389261222097417},
                   {48.085824209999586, 28.12020487758268},
                   {55.847964094615698, 55.667107331289984},
                   {31.219951733794872, 46.47598142470305},
                   {54.900906288122684, 24.417479539356179},
                   {9.646405613961079, 9.2651712099512622},
                   {27.213057220520433, -14.052422162411233},
                   {-36.616950386831611, -35.671960442781753},
                   {24.762195209645739, 38.115707792881153},
                   {42.013613316855469, 23.765934236442657},
                   {-8.2959311981503348, -17.264633267397315}}),
              Vals({1252.821571701641, 0.011284206488860794, 2.5594370815826626e-07,
                    2.0737289465625891e-08, 65126680.057607181, 16511626.060407221, 371368.76026816468,
                    0.00053472200676089594, 11221.896048939812, 1791.6901382370354, 40522130.622805253,
                    0.0026170594408773096}),
              Vals({4.616081053549685, 4.616081053549685, 4.616081053549685, 4.7072502974549524,
                    4.8281780773266556, 4.9101712510939723, 4.9101713996719489, 4.9101715482499255,
                    4.9101716968279021, 5.0102400969219882, 5.0348911777485821, 5.2412261984262569,
                    5.3322118567669765, 5.3322118567669765, 5.3322118567669765})),
        -0.12312994282458219);
}

const NearestCase kCases[] = {
    // The offset of a closed rational cubic: a local minimum 6.5566 away at
    // t 4.0498 on one turn, the curve 3.3257 away on the next.
    {"OffsetOfClosedRationalCubic",
     [] {
         return Offset(
             Nurbs(4, true,
                   Pts({{-4.3493219381771446, -13.655704727208192},
                        {-19.420879111254365, -40.614564850920608},
                        {10.164825487719767, 11.511993339709477},
                        {28.521144305092918, -2.2598187159286525}}),
                   Vals({2.0624348752738295, 4.2036662222897982, 3.501673266221049, 0.20106666146621027}),
                   Vals({3.7516820334184726, 3.8686171795877899, 3.9793851026054288, 4.0439064938338536,
                         4.0744681230306643, 4.1914032691999816, 4.3021711922176209, 4.3666925834460457,
                         4.3972542126428564, 4.5141893588121738, 4.624957281829813})),
             14.032215721956405);
     },
     {-18.732662761354746, -24.25240655803605},
     3.3256684,
     4.34158},
    // An open rational quadratic: the nearest point lies on the other side
    // of a simple knot from a local minimum 16.0984 away.
    {"RationalQuadraticAcrossASimpleKnot",
     [] {
         return Nurbs(
             3, false,
             Pts({{10.094936227123672, 7.8965248058208921},
                  {-37.45885141389126, -38.416223390474549},
                  {2.0376557100734445, 25.252480714694457},
                  {-2.8076235300013437, -58.462895582604276},
                  {52.542767820007214, 9.7178302897356872},
                  {75.096467930811144, 39.220879476975583},
                  {80.411805687916328, 45.184321762685727},
                  {51.833273803769316, 25.08063873670752},
                  {-12.350791062075615, -5.1320670945705444}}),
             Vals({1.2401550509263592, 2.3708825739139572, 0.23069976836556103, 2.7861455971114459,
                   3.4028936065746116, 1.4972188141798788, 1.7501835295166737, 1.4098428810051011,
                   3.2054555191238236}),
             Vals({-4.6685697207901624, -4.6685697207901624, -4.6685697207901624, -4.2643099146453398,
                   -4.0967174035717866, -4.0967174035717866, -3.7337796550914026, -3.2009664346104882,
                   -2.773949937780892, -2.6352021803354329, -2.6352021803354329, -2.6352021803354329}));
     },
     {50.840836373217684, 44.064991178006665},
     16.0921149,
     -2.76833},
    // Drawn offsets: of a closed rational quadratic, whose nearer turn the
    // samples' speeds passed over, and of an open polyline, whose offset
    // jumps at a corner where the nearest point lies just after it (the
    // point at the corner is the other side's).
    {"DrawnOffsetOfAClosedRationalQuadratic",
     [] { return DrawnCurve(11, 76); },
     {-14.282150527017283, -9.9346910186072144},
     5.415462568657972,
     7.6400138727072475},
    {"DrawnOffsetOfAPolylineBesideACornerJump",
     [] { return DrawnCurve(12, 104); },
     {3.0753391068380722, 9.5211078557984763},
     12.89830143049706,
     0.52056539295220761},
    // A drawn offset of a closed rational quartic that loops between the
    // samples of a piece where its own tangent turns little (the same before
    // and after the loop) and its basis bends by far more: the loop passes
    // 8.853 from the point, the samples 73 and more.
    // A drawn closed contour of a segment, an arc and a closing segment
    // whose nearest point is the arc's end: the circle's nearest point lies
    // 3e-7 past it, within the angle tolerance, and the parameter named past
    // the arc's range fell on the closing segment, 1e-5 farther.
    {"DrawnClosedContourNearestAtAnArcsEnd",
     [] { return DrawnCurve(91696, 1); },
     {7.5445566041117171, 39.499783429895494},
     12.460345191325052,
     4.3304136739410488},
    {"DrawnOffsetLoopingBetweenSamples",
     [] { return DrawnCurve(32, 24); },
     {-15.504585752062399, -14.584763815923484},
     8.8529324352008434,
     9.3157415570945652},
    // A drawn offset of an open quartic whose distance falls at two samples
    // of a piece and between them reaches a minimum, a maximum and falls on
    // to a second minimum 4.6e-5 farther, in the next piece.
    {"DrawnOffsetWithTwoMinimaBetweenSamples",
     [] { return DrawnCurve(51, 16); },
     {3.9079989161461466, -3.4917341914755702},
     3.043114765557847,
     1.3689909786474199},
    // A drawn offset of a closed rational quartic whose tangent turns back
    // and forth between two probes: the distance falls to a minimum, rises
    // and falls to a nearer minimum just before a knot, where it rises
    // again. The slope goes from negative to positive between the probes
    // once, and its refined root was the farther minimum (25.46).
    {"DrawnOffsetWithANearerMinimumBesideTheRefinedOne",
     [] { return DrawnCurve(241022, 144); },
     {-14.791603524446231, -80.436231182662084},
     24.918716969983963835,
     2.0552056212535154},
    // An open rational quadratic drawn out to a pole of a heavy weight in a
    // thin spike, whose tip passes 4.969 from the point between samples of
    // the speeds that all lie 19.7 and more away.
    {"RationalQuadraticWithAThinSpike",
     [] {
         return Nurbs(3, false,
                      Pts({{0.0, 2.8420395351053274},
                           {10.0, 0.8151028549898176},
                           {20.0, 4.1914530186976169},
                           {30.0, 79.324223493129892},
                           {40.0, -1.5482174068925958},
                           {50.0, 3.0315872662000354},
                           {60.0, 1.7067720309493939}}),
                      Vals({0.38062229104582651, 2.2856677056191517, 1.9145210869116116, 302.30107088082855,
                            0.57814168304196545, 0.35305851460030679, 0.43189329117921704}),
                      Vals({0.0, 0.0, 0.0, 0.49439602961541684, 1.8614852137718778, 4.4443967605938273,
                            6.8029166330113826, 16.274875158934979, 16.274875158934979, 16.274875158934979}));
     },
     {41.110226646128552, 35.502901966385295},
     4.9691193095,
     6.67382146},
    // An open rational quadratic whose last weight is negative, so that it
    // passes through infinity in its last span, drawn out to a pole of a
    // heavy weight in a thin spike: the spike's flank passes 1.1057 from the
    // point between the samples of the speeds.
    {"RationalQuadraticWithANegativeWeight",
     [] {
         return Nurbs(3, false,
                      Pts({{0.0, 1.3174130623961327},
                           {10.0, 1.8205024004525914},
                           {20.0, 2.5358296667310127},
                           {30.970034464790697, 62.566960328188351},
                           {40.0, 0.17514710729681693},
                           {50.0, 1.8620357975150692},
                           {60.0, 2.1238013468737642}}),
                      Vals({1.9065541046843231, 1.6451439685093523, 0.84006449608253386, 373.84330158820541,
                            0.50660719242530439, 0.78982107472743324, -0.32444446202197885}),
                      Vals({0.0, 0.0, 0.0, 0.94130603590947071, 3.2702400488629015, 3.6001445688189717,
                            6.7615344900276391, 11.84199572499459, 11.84199572499459, 11.84199572499459}));
     },
     {31.332128219425012, 55.51596847853623},
     1.1057215137,
     6.38859369},
    // An open cubic whose parameters lie about 1e14, 64 to a unit: searched
    // by its hulls, a span of one unit was judged by five probes and their
    // refinement, which passed 0.05244 from the point where the curve passes
    // 0.04675 away at 1e14 + 1.484375.
    {"CubicWithFewParametersInASpan",
     [] {
         const double b = 1e14;
         return Nurbs(
             4, false, Pts({{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}, {5, 1}, {6, 3}, {7, 1}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({b, b, b, b, b + 1.0, b + 1.5, b + 2.0, b + 3.0, b + 4.0, b + 4.0, b + 4.0, b + 4.0}));
     },
     {3.0, 1.3210391998291013},
     0.046748117,
     1e14 + 1.484375},
    // An open quadratic with three knots within ten rounding steps of 1,
    // across which it jumps: the search evaluated the nearest point, 0.20379
    // away, but kept a neighbouring parameter 0.20456 away, where the
    // refinement of the slope's root ended.
    {"QuadraticWithKnotsRoundingStepsApart",
     [] {
         const double step = 0x1p-52;
         return Nurbs(3, false, Pts({{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}, {5, 1}, {6, 3}, {7, 1}}),
                      Vals({1, 1, 1, 1, 1, 1, 1, 1}),
                      Vals({0, 0, 0, 1, 1 + 5 * step, 1 + 10 * step, 2, 3, 4, 4, 4}));
     },
     {3.0, 1.5555555555555567},
     0.203791227,
     1.0000000000000016},
    // The offset by 7.367 of an open quintic of weights 1e-8 .. 1e8 with a
    // spike over a cluster of knots 9e-6 apart: the offset's tip, within a
    // millionth of the range, passes 0.0125 from the point, where the
    // samples of the shortest pieces lay 1.658 away and more.
    {"OffsetOfHugeAndTinyWeightsSpike",
     [] {
         return Offset(
             Nurbs(5, false,
                   Pts({{-13.734569974454601, 24.194879804494249},
                        {-20.974061025263964, 3.4463284341960367},
                        {47.768925442925834, -56.353447744379089},
                        {24.774728831889764, -60.979034745091099},
                        {-7.7502605916428919, 53.355836596830386},
                        {-83.64613022918769, 128.12935424165988},
                        {-25.440378373347333, 75.515790924395219},
                        {40.118238999770966, -50.460948622918416},
                        {-11.889035264768346, -50.067045121443698},
                        {41.910573260592642, 43.232587404545328},
                        {-18.845882642043733, -10.123773027167957}}),
                   Vals({5.6721327791635475e-06, 91647774.614536494, 0.011111660146376136,
                         0.0050191567785421503, 4.1113608674323703e-06, 10461.973407441164, 84.085632831367931,
                         34869900.328973189, 34.020652020195108, 51663493.856097825, 0.19669360018748572}),
                   Vals({0, 0, 0, 0, 0, 4.6379588098279418, 4.6379677948138989, 4.6379767797998559,
                         4.6379857647858138, 4.6379947497717708, 4.6380037347577279, 6.9167379936727862,
                         6.9167379936727862, 6.9167379936727862, 6.9167379936727862, 6.9167379936727862})),
             7.3668841365285092);
     },
     {-80.060959830682549, 134.55066093891239},
     0.012522833267154,
     4.6379679069231},
    // The offset by -2.238 of an open rational quadratic with a negative
    // weight and a cluster of knots 1.2e-6 apart: its nearest point, a cusp
    // 2.9703683 from the point, lies in a piece shorter than a millionth of
    // the range whose samples came no nearer than 3.1607.
    {"OffsetOfNegativeWeightSpike",
     [] {
         return Offset(
             Nurbs(3, false,
                   Pts({{-12.248019324179836, -31.437618105512609},
                        {3.4587143069641968, -53.549876560522712},
                        {-34.296761570680061, 59.06205519129422},
                        {-44.50514233930005, 38.597537461623091},
                        {40.70421428450846, -120.38914869840437},
                        {1.4584165531937927, -61.307272291679318},
                        {-16.784261198835203, 27.713795483553994},
                        {-0.13222914984829259, 5.3310214956279047},
                        {-20.217956672785071, 7.0017403081044698},
                        {39.307899589503165, -21.484856047167199},
                        {60.212602400497502, 5.2050676958981938},
                        {18.088685609518123, 39.486209814467429},
                        {34.543263636865987, 38.826771524087349}}),
                   Vals({1.1149038385125281, 0.24421836479691977, -0.47690086960162026, 2.1767942717601878,
                         2.9695342056996359, 3.0019594249954697, 3.5868734084546432, 2.0924584628340623,
                         1.7174493708623111, 0.5272640480462768, 2.395216960549106, 1.2304355389134445,
                         0.35242739911501764}),
                   Vals({-2.3132086238491025, -2.3132086238491025, -2.3132086238491025, -2.2167353037839668,
                         -2.0565093756792425, -2.056508214152617, -2.0565070526259914, -2.0565058910993659,
                         -2.0557283788431642, -1.9095963915666416, -1.8599210183166748, -1.79260720693174,
                         -1.3459208639449103, -1.3132086238491025, -1.3132086238491025, -1.3132086238491025})),
             -2.2381078816454298);
     },
     {29.386297179835864, -101.46785747475744},
     2.9703683,
     -2.0565074},
    // An open NURBS of order 2, all weights positive (1e-8 .. 4.6e3), whose
    // span from a weight of 2.8e3 to one of 2.7e-8 moves almost wholly in
    // its last 1e-11, where it passes 20.1854 from the point: the search's
    // last probe lay 3.9e-12 before the span's end, and its bracket ended
    // there, 20.480 away.
    {"StraightNurbsMovingAtTheEndOfASpan",
     [] {
         return Nurbs(2, false,
                      Pts({{-6.3615573610398002, -2.568595411021299},
                           {23.059779679706907, 52.031553075636495},
                           {-80.678003401994062, 12.739553327239783},
                           {-66.366724966215742, 60.768359772399705},
                           {-47.122958836737226, 56.117182971046404}}),
                      Vals({1.1604763594480067e-05, 6.3049447154556058e-07, 2798.7608755925999,
                            2.7255922149153513e-08, 4572.2162913052962}),
                      Vals({-0.57972985229294949, -0.57972985229294949, 4.3908606914884976, 4.3947856023796854,
                            4.3987105132708733, 5.824771682482881, 5.824771682482881}));
     },
     {-98.896923434973843, 22.282701506660185},
     20.185406,
     4.3987105132704,
     1e-4},
    // A cubic spline through a point far out over two parameter steps of
    // 4.4e-6: its last span flies out to 7e10 and comes back to its end at
    // 1.7e12 for a unit of the parameter, passing 15.8435 from the point
    // 2.8e-11 before its end (then it stands at its end, as evaluated); the
    // last probe lay 2.8e-10 before the end, with the slope of the end, and
    // its bracket ended there.
    {"CubicSplineReturningFastToItsEnd",
     [] {
         return Spline(Pts({{-54.150452453348898, 13.184342199445496},
                            {-159.9681112367542, 12.699800283121448},
                            {-25.374226737770073, 34.746779586380939},
                            {-10.507819679554949, 55.880663135287151}}),
                       Vals({0, 4.4104616555111716e-06, 8.8209233110223431e-06, 0.28114057083592647}));
     },
     {23.31278376076682, 65.498188969417328},
     15.843515,
     0.28114057080781},
    // An open order 6 NURBS with weights 1e-8 .. 1e7 whose first span moves
    // about 0.4 for each rounding step of its parameter at its start: its
    // nearest point (50.3300834 in exact arithmetic, between the third and
    // fourth steps) was answered a step beside the nearest parameter
    // (50.3336).
    {"NurbsMovingFarInARoundingStep",
     [] {
         return Nurbs(
             6, false,
             Pts({{20.044857597410967, 12.704766062643273},
                  {11.770962867792505, -17.647377085417737},
                  {-34.21629747270643, 56.452911681149885},
                  {-36.055648780527719, 83.297466714312577},
                  {-10.673829585904159, 39.85321845574056},
                  {59.966749862453256, -43.556819382508884},
                  {38.293977154571195, -71.964988674347836},
                  {-2.6663189773240887, 62.28587821043417},
                  {-4.0536766987636312, 46.364659291031472},
                  {-2.6235386710812705, -53.929770279091066},
                  {-15.221620860125043, -26.161094565620616},
                  {-10.208434821927291, -50.548089488211005},
                  {-23.757708871815062, -74.15965830642952},
                  {-16.435050220294336, -72.074186997957412},
                  {-24.185030752255507, -24.922758964668489},
                  {-44.054744154333719, -21.091972132254426}}),
             Vals({1.2349688056069948e-05, 12853252.290759889, 4670443.0882617049, 4348.0531803370386,
                   70354.749091199134, 0.40186755077764136, 6.1742440684834144e-05, 2.141980894290938e-06,
                   7190.4444415379121, 1412488.7452838365, 4.5201750494661203e-08, 0.0082620292198072442,
                   1.7304661907945783e-07, 1.5518928204127868e-08, 6553329.7708322732, 0.030865960245570593}),
             Vals({-2.8783555920286998, -2.8783555920286998, -2.8783555920286998, -2.8783555920286998,
                   -2.8783555920286998, -2.8783555920286998, -2.7164708147338432, -2.6827540806811472,
                   -2.6826554821974904, -2.6825568837138332, -2.6824582852301764, -2.6823596867465196,
                   -2.6822610882628628, -2.6821624897792056, -2.45223391144253,   -2.2597920068503239,
                   -2.2236152476678344, -2.2236152476678344, -2.2236152476678344, -2.2236152476678344,
                   -2.2236152476678344, -2.2236152476678344}));
     },
     {68.31325048874109, -1.5953815791790475},
     50.3300834,
     -2.8783555920286987,
     1e-3},
    // An open order 4 NURBS with a negative weight, 3852.87 from the point:
    // its nearest point (3852.8687494 in exact arithmetic) moves 4.5e-6 for
    // a rounding step of its parameter, and the answer lay a step beside.
    {"NegativeWeightNurbsFarFromItsNearestStep",
     [] {
         return Nurbs(
             4, false,
             Pts({{-26.887172838197692, -25.153364398392071},
                  {37.490520432595986, -9.7655275127860222},
                  {43.532104442063918, 19.802335092061874},
                  {40.049340925278315, 32.240326268693366},
                  {-37.494572255676317, -39.348337815419157},
                  {-33.218669626186653, 32.796843738237612},
                  {-15.286138084010169, 43.229161577984463},
                  {76.400390821989049, 53.591434055888158},
                  {-54.181457964798042, -59.376453950864423},
                  {-16.331458725775349, -43.012626945583882},
                  {-43.688914177605895, -72.347330811699393},
                  {-10.842011382622822, 20.077936397234637},
                  {1.6581965483453658, -30.362299445365146},
                  {25.205839296756487, -59.109446386737339},
                  {6.3817918172956638, -72.163524555108594}}),
             Vals({0.24578448989550736, 2.4150104712907075, 2.2062024239948776, 1.5628323057716638,
                   0.40290307461726416, 0.45926731633903783, 1.5754045176869023, 0.49075945266967147,
                   -0.82920819787038125, 3.0519269685940587, 0.67103764149488765, 0.79478541225493227,
                   2.2910731858731546, 2.2357574679197656, 0.56029583883097134}),
             Vals({-2.9342366647343434, -2.9342366647343434, -2.9342366647343434, -2.9342366647343434,
                   -2.6468244664492135, -2.631556859600281, -2.4238956190297616, -1.9689962555141913,
                   -1.9689960333825554, -1.9689958112509194, -1.9689955891192834, -1.9689953669876472,
                   -1.9470959825822267, -1.8032836662971374, -1.6150353141811922, -1.4719846181033656,
                   -1.4719846181033656, -1.4719846181033656, -1.4719846181033656}));
     },
     {-93235.63822589413, -86199.016475592682},
     3852.8687494,
     -1.9689957282865668,
     2.5e-6},
    // The offset by -0.123 of an open rational quadratic with weights 2e-8 ..
    // 7e7 whose span after a cluster of knots stands within 1e-14 of a pole
    // for its first 6e-9 while its tangent turns: the offset sweeps an arc
    // about the pole there, 0.017302422786 from the point (exact arithmetic).
    // The directions between the piece's poles were rounding and bounded its
    // normals wrongly: the piece was passed over (0.0304). Where the basis's
    // speed lies below the length tolerance the offset's derivative is the
    // basis's own, far slower than its point sweeps: five probes of a piece
    // 4e-10 long judged it and answered a sample, 0.017335.
    {"OffsetOfNurbsStandingWhileItTurns",
     OffsetStandingWhileItTurns,
     {9.5202829089231784, 9.2034110886356171},
     0.017302422786069706,
     4.9101716973631328,
     1e-7},
    // The offset by 3.31 of an open rational quadratic with weights 4e-7 ..
    // 6e7, moving 2e-4 for a rounding step of its parameter where it passes
    // 0.0350225 from the point (exact arithmetic): the answer lay nine steps
    // beside, 0.0359.
    {"OffsetOfNurbsMovingFarInARoundingStep",
     [] {
         return Offset(
             Nurbs(3, false,
                   Pts({{31.946329452623036, -23.991985564641016},
                        {29.942132504730623, 53.192939855490536},
                        {54.971381929421881, 37.12730055207453},
                        {70.560374920902007, 26.546405478405752},
                        {-57.35503319478623, 75.515143827917456},
                        {63.032524228575006, 56.634451778312666},
                        {-53.66554024709562, 30.994978812483424},
                        {-15.064274423369795, 43.962480218164799},
                        {14.487885718476335, -56.59379786896443},
                        {5.5577092642703327, -30.969957303197788},
                        {50.413741397377464, 21.926278151520449}}),
                   Vals({1.1477920389987188, 55373598.565737024, 4.0937817831431351, 2318135.7718325369,
                         199.73859124308623, 6.2784409676247056e-05, 212.38488883486417, 30.20204231493241,
                         0.89217756414137372, 4.322758278530399e-07, 0.1010536146918936}),
                   Vals({-3.5958310822423476, -3.5958310822423476, -3.5958310822423476, -2.4884314995550341,
                         -1.8538487997218684, -1.8502935968359859, -1.8467383939501034, -1.8431831910642209,
                         -1.8086998344616276, -0.55307164629234684, 0.31381280607440409, 0.89914439864687434,
                         0.89914439864687434, 0.89914439864687434})),
             3.3143356786656564);
     },
     {-56.844910024421075, 78.825426851881716},
     0.0350224737,
     -1.8467383939501056,
     1e-5},
    // The offset by 0.468 of an open rational quadratic with weights 6e-8 ..
    // 2.5e4 whose last span, 0.6 long, passes 0.00019393 from the point (exact
    // arithmetic) 4e-11 after its first knot: the piece that holds it lay
    // deeper than the search halved pieces, and its samples came no nearer
    // than 0.006.
    {"OffsetOfNurbsNearestJustAfterAKnot",
     [] {
         return Offset(
             Nurbs(3, false,
                   Pts({{-25.449071920625261, -14.182812631078988},
                        {-36.117432677402476, -1.0529347324149541},
                        {-54.284466284881013, -24.325110886254684},
                        {-63.722922428435751, 4.4026172378633284},
                        {-20.264778993593396, -47.810577050808639},
                        {-38.331627142519309, -58.977672273935134},
                        {49.996511005477643, -55.839661134441116}}),
                   Vals({5.7628830691980481e-08, 14904.631587873671, 1.5721240125520379, 0.56797641657303677,
                         26.036670879788403, 8.0894323346914048e-06, 24542.661829370358}),
                   Vals({4.6651771725613429, 4.6651771725613429, 4.6651771725613429, 5.0520600534185638,
                         5.05206894747369, 5.0520778415288152, 5.0520867355839414, 5.6506490399374698,
                         5.6506490399374698, 5.6506490399374698})),
             0.46758323758789822);
     },
     {-19.822882483791872, -47.964014192789044},
     0.00019393369,
     5.0520867356222639,
     1e-6},
    // The offset by 0.945 of an open rational quadratic with weights 1e-8 ..
    // 3e7 whose basis slows to a stop at the end of its first span and turns
    // there within the last 1e-10 of it (the piece's end derivatives, taken
    // 8e-11 inside, never saw the turn): its nearest point lies 1e-5 before
    // that knot, 50.67959864895168 from the point (exact arithmetic), where
    // the search answered 50.7034 in the middle of the span.
    {"OffsetOfNurbsTurningWithinItsEndInset",
     [] {
         return Offset(
             Nurbs(3, false,
                   Pts({{-13.332052633697705, 14.800699061410771},
                        {-6.6590964878973722, 51.164131467941033},
                        {-28.615727530485081, 65.281045075956428},
                        {48.386545824763161, 1.3905718665125235},
                        {59.954798652253132, -8.4995217734245756},
                        {12.325049611835922, -24.487964124403021},
                        {-29.646230872419341, -46.621644977253673},
                        {-29.802982375150723, -51.671770096131013},
                        {-21.528186474071088, -74.043490927571199},
                        {-61.836879911704187, -72.274694410081423},
                        {18.035796227224083, -48.656571626882041},
                        {23.886827139012823, 46.543091042874778}}),
                   Vals({51791.912292760768, 149809.12154582673, 8.6180092876691152e-06, 9.3492969162166785e-05,
                         0.003355663313603366, 0.10084239845219907, 28908773.718982734, 2.0869280474699389e-08,
                         3.8380261266248355e-06, 0.00018282278213756597, 1.1835747947440314e-08,
                         1.7087340892978375e-07}),
                   Vals({-0.53820145942428343, -0.53820145942428343, -0.53820145942428343, -0.45542696412005634,
                         -0.33968609913555003, -0.32672360846595827, -0.32225004811446645, -0.227320456848353,
                         -0.16969312852461355, -0.1696679457902231, -0.16964276305583262, -0.16961758032144217,
                         0.15368854347357574, 0.15368854347357574, 0.15368854347357574})),
             0.94489427224112854);
     },
     {-57.334581617160545, 61.016945760690334},
     50.679598648951678,
     -0.45543679399068884,
     1e-7},
    // The offset by -0.149 of an open rational quartic with weights 3e-8 ..
    // 2e7 whose basis stands at its first point while its tangent turns
    // within the first 1e-12 of its range: the offset sweeps an arc about
    // that point and passes 42.01830633892020 from the point (exact
    // arithmetic) 1.6e-11 after the start; the search answered the start,
    // 42.0498.
    {"OffsetOfNurbsSweepingAnArcAtItsStart",
     [] {
         return Offset(
             Nurbs(5, false,
                   Pts({{-15.201390590770274, 37.156506126743992},
                        {12.68454345750807, -2.1275781268126082},
                        {22.910958967320198, -54.401623182582696},
                        {39.598630320837763, -39.035919990888452},
                        {43.523708741770193, 35.382181506018526},
                        {64.150588944058086, 27.355874980329947},
                        {4.7522657756053235, -21.255891289033059},
                        {106.17174067882712, 13.874447031022861},
                        {-6.3129409453501637, 59.971321918997162},
                        {12.534128699024677, -48.571608170264177},
                        {20.743232692872283, -47.69610903408531},
                        {-28.243500585873885, -56.544848771832889},
                        {-59.065165871369963, -43.860488751796211},
                        {43.383898824019909, -31.354924983672028},
                        {52.552812634361892, -12.451674463568907},
                        {71.820520395652437, -28.557086092659684},
                        {89.096238602838298, -42.725011141755168}}),
                   Vals({4.3665827187748138e-08, 3.1194330338081654e-08, 1558636.2733656995, 7.227743992276764e-07,
                         1.8361452587319196e-07, 42.442249014538945, 95043.130805048728, 7028111.96013181,
                         1.4963017086596691e-06, 9198742.4448513296, 42419.208599821868, 89823.117676074762,
                         2.2033031804812833, 21.822457657437941, 23251208.524711374, 5.9667443422016735,
                         7.3790643645164674e-06}),
                   Vals({0, 0, 0, 0, 0, 0.40096957837595776, 2.0763655794979026, 4.9108127276119999,
                         4.9108282346989656, 4.9108437417859312, 4.9108592488728959, 4.9108747559598616,
                         4.9108902630468272, 6.4906968459720131, 8.1021509478872655, 9.9463114133535093,
                         11.071301456595517, 12.226589702971353, 12.226589702971353, 12.226589702971353,
                         12.226589702971353, 12.226589702971353})),
             -0.14912377915549921);
     },
     {-46.062384284667566, 65.763008627893498},
     42.018306338920196,
     1.6313359517596339e-11,
     1e-7},
    // The offset by 1.83 of an open rational cubic with weights 2e-8 .. 7e5
    // whose basis crawls, slower than the length tolerance, over a long
    // stretch after a spike: its nearest point lies 3.619774831697808 from
    // the point (exact arithmetic) 3e-5 before the spike's knots, where a
    // search that halved every piece of that stretch ran out of halvings and
    // answered 7.82.
    {"OffsetOfNurbsCrawlingOverALongStretch",
     [] {
         return Offset(
             Nurbs(4, false,
                   Pts({{19.735594124275636, -0.51801398785348596},
                        {-31.722028830715544, 57.253834956409435},
                        {-7.3693381592358591, 20.401811412658276},
                        {-21.734543868562088, 5.8669252707949031},
                        {42.514801231662027, 12.273506640467602},
                        {-52.64092486380801, -10.386715896267246},
                        {-53.191669488798006, -0.33584507358145821},
                        {-68.33784176124297, -5.6438453007809404},
                        {-83.407337903501855, 13.57531929337908},
                        {-91.122883016020367, 40.531985666874981},
                        {-102.61462182014029, 60.849580368638073},
                        {-120.41694661925396, 34.340030996446671},
                        {-122.50390660222467, 59.83225432748025},
                        {-148.01224843961728, 70.136004470773187},
                        {20.114925589063134, 52.828214958616044}}),
                   Vals({8.6612569490452625e-07, 0.0085177938013513595, 3.3876050097166949e-08, 188975.15129430691,
                         3.8396245247914828e-08, 3.5089449146116298e-05, 4.0924519240839756e-06, 28.331348820209875,
                         2.0743194842074851e-08, 724789.18806607474, 2.7197846083675296e-06, 305.30843544155016,
                         1.7093544372142433e-05, 8.7738298513245677e-05, 0.12479110290970169}),
                   Vals({-4.051522937957575, -4.051522937957575, -4.051522937957575, -4.051522937957575,
                         -3.8542961894665972, -3.8542958773461993, -3.8542955652258013, -3.8542952531054033,
                         -3.8542949409850054, -3.8140067713293595, -3.7863001918975185, -3.7559095912838685,
                         -3.6693210877199713, -3.6484866656702732, -3.6286753203004265, -3.603368294288066,
                         -3.603368294288066, -3.603368294288066, -3.603368294288066})),
             1.8343354209935332);
     },
     {-62.435602921942305, -13.123419824165467},
     3.6197748316978084,
     -3.8542598797927078,
     1e-7},
    // The same offset and another point: its nearest point, 0.01625170710570560993898202106802221591761
    // from the point (exact arithmetic on the doubles), lies where the basis
    // moves slower than the length tolerance (8.6e-7 for a unit of its
    // parameter) and the offset turns back through a cusp on the arc it
    // sweeps about the basis's point. FirstDer there is the basis's own: the
    // slope of the distance had the wrong size and sign, and the search
    // answered a point 1e-11 of the parameter beside, 0.0162579.
    {"OffsetOfNurbsTurningBackWhereItsBasisStands",
     OffsetStandingWhileItTurns,
     {9.5250850318792093, 9.1965522570256795},
     0.01625170710570560993898202106802221591761,
     4.9101716971908935,
     1e-9},
    // The offset by 5.22 of an open rational quartic with weights 2e-8 ..
    // 9e7 over a cluster of knots 2.6e-5 apart: its nearest point lies
    // 6.843995137327128460956439481585486578603 from the point (exact
    // arithmetic on the doubles) where the basis moves slower than the
    // length tolerance while its tangent turns; the search, seeing the
    // basis's own derivative there, answered 6.84423.
    {"OffsetOfQuarticSweepingWhereItsBasisStands",
     [] {
         return Offset(
             Nurbs(5, false,
                   Pts({{29.782813269098448, -4.8153617353582376},
                        {14.732985229099018, 21.712877004785568},
                        {19.564454445674702, 27.282816321171865},
                        {26.188143609079365, 45.895084104730735},
                        {-0.26192518542037746, 22.157898345582055},
                        {22.301350689265625, 93.002046263990891},
                        {-29.696584785336203, -4.9278217914642113},
                        {-12.971972900117301, 27.007913120002058},
                        {55.894079142626467, -55.247042556455661},
                        {27.412505495012976, -60.180193551889545},
                        {-16.78061709495298, 1.5358363743387713}}),
                   Vals({1.5624083839643153e-07, 37.389241189413937, 1039074.9709541177, 1.9403431641020951e-05,
                         3.187550923231654e-08, 3.6230336143463142, 0.027710019688701404, 0.00039183392876255771,
                         94063754.938401893, 1.5024028053933008e-08, 3.1907144257284748e-07}),
                   Vals({2.082042095844427, 2.082042095844427, 2.082042095844427, 2.082042095844427,
                         2.082042095844427, 2.6851242651380289, 2.6851501235552044, 2.6851759819723804,
                         2.6852018403895559, 2.6852276988067314, 2.6852535572239074, 3.082042095844427,
                         3.082042095844427, 3.082042095844427, 3.082042095844427, 3.082042095844427})),
             5.2163561693780593);
     },
     {64.019150738804555, -55.629601649284247},
     6.843995137327128460956439481585486578603,
     3.0601092854004452,
     1e-9},
    // An open rational quadratic with weights 4e-8 .. 6e7 that races across
    // a knot between poles weighted 4e-8 and 6e7: its nearest point lies
    // 0.6525901060186278118720595580570414544 from the point (exact
    // arithmetic on the doubles) 2.6e-10 of the parameter before the knot;
    // the search answered the knot's side, 0.65259743.
    {"NurbsRacingAcrossAKnotBetweenSteepWeights",
     [] {
         return Nurbs(3, false,
                      Pts({{10.241841606152633, 0.15506905601128551},
                           {-22.603381038178668, 57.045904146856813},
                           {-1.3951404493027226, -44.679250641691191},
                           {-3.2940871730650656, 17.244899914991617},
                           {25.074074297089041, -13.249855348662892},
                           {42.179283090317554, 8.9312681500953897},
                           {35.880728241315168, 28.745179793662636},
                           {22.355644284717211, 13.962047222668556},
                           {-12.138617029091932, 8.3037414208033908}}),
                      Vals({25461008.890695926, 0.019685769943163192, 3.7790741629764712e-08, 56806734.077478983,
                            1.2302574306107889e-06, 1362012.0653122514, 652.39515989441986, 2370.8449653161119,
                            11829640.980145015}),
                      Vals({-1.145583084584858, -1.145583084584858, -1.145583084584858, 3.1712924687151198,
                            3.1714465808444503, 3.1716006929737808, 3.1717548051031113, 7.4224748454301963,
                            8.5568867927824819, 14.288536408035625, 14.288536408035625, 14.288536408035625}));
     },
     {-21.951174832943671, 52.345824867484104},
     0.6525901060186278118720595580570414544,
     3.171292468457466676516814043358578107286,
     1e-9},
};

class NearestPointCases : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestPointCases, AnswersTheNearestPointOverTheWholeCurve) {
    const NearestCase& k = GetParam();
    const TestCurve c = k.curve();
    const double t = c.curve->PointProjection(k.point);
    EXPECT_NEAR(t, k.t, 1e-5);
    EXPECT_NEAR(PointAt(*c.curve, t).DistanceToPoint(k.point), k.distance, k.tolerance);
    EXPECT_NEAR(c.curve->DistanceToPoint(k.point), k.distance, k.tolerance);
    double worst = 0.0;
    CheckNearestPoint(0, c, k.point, worst);
}

INSTANTIATE_TEST_SUITE_P(Cases, NearestPointCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A point whose foot on the whole circle or line lies just past an end of
// the arc or segment, within the tolerance by which the foot counts as on
// it: the nearest point is that end, named by the end's own parameter,
// alone and as a contour's segment, and the distance is the end's.
TEST(NearestPointCases, AFootJustPastAnEndIsTheEnd) {
    const MbCircle circle(MbCartPoint(0, 0), 10.0);
    const double past = 1.0 + 0.4 * Math::AngleEps;
    const MbCartPoint beyondArc(20.0 * std::cos(past), 20.0 * std::sin(past));
    const MbCartPoint beyondSegment(10.0 + 0.5 * Math::paramEpsilon * 10.0, 5.0);
    struct Row {
        const char* what;
        std::function<MbCurve2D*()> make;
        MbCartPoint point;
    };
    const Row rows[] = {
        {"arc", [&] { return new MbArc(circle, 0.0, 1.0, 1); }, beyondArc},
        {"circular ellipse arc", [&] { return new MbEllipseArc(MbEllipse(10.0, 10.0, MbCartPoint(0, 0), 0.0), 0.0, 1.0, 1); }, beyondArc},
        {"trimmed line",
         [&] { return new MbLineSeg(MbCartPoint(0.0, 0.0), MbCartPoint(10.0, 0.0)); }, beyondSegment},
        {"segment",
         [&] { return new MbLineSegment(MbCartPoint(0.0, 0.0), MbCartPoint(10.0, 0.0)); }, beyondSegment},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<MbCurve2D> alone(row.make());
        const MbCartPoint end = PointAt(*alone, alone->GetTMax());
        const double t = alone->PointProjection(row.point);
        EXPECT_EQ(t, alone->GetTMax());
        EXPECT_EQ(alone->DistanceToPoint(row.point), end.DistanceToPoint(row.point));
        // In a contour, followed by a segment running back from the end.
        MbContour contour;
        ASSERT_TRUE(contour.AddSegment(row.make()));
        ASSERT_TRUE(contour.AddSegment(new MbLineSegment(end, MbCartPoint(end.x - 5.0, end.y - 50.0))));
        const double u = contour.PointProjection(row.point);
        EXPECT_EQ(PointAt(contour, u).DistanceToPoint(row.point), end.DistanceToPoint(row.point));
    }
}

TEST(NearestPointProperty, OffsetsClosedContoursRationalNurbsAndClosedBeziers) {
    CurveGenerator gen(PropertySeed(9201));
    const int n = PropertyCurveCount(200);
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = DrawCurve(gen, i % 4);
        CheckNearestPointsAbout(i, c, gen, 4, 0.3, worst);
    }
    RecordProperty("worst_relative", Scientific(worst));
}

} // namespace

} // namespace nearest_point_test
