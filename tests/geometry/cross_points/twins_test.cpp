// One geometry in two representations: a NURBS against itself after knot
// insertion, degree elevation, reversal, a change of its weights by a
// constant or cutting a piece of it; an arc against itself as a rational
// quadratic, a polyline against itself as an order 2 NURBS; copies moved
// along the normal and offsets by about the rounding. Curves that coincide
// meet in a common stretch given by its two ends, with no crossing inside
// it; both argument orders give the same points (t1 and curve1 on the first
// argument).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/contours/common_stretch.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace twins_test {

using namespace geotest;

namespace {

// A record of the answer for a and b, whichever came first: the parameter
// on a, the one on b, the point and the state.
struct Meeting {
    double ta, tb;
    MbCartPoint p;
    int state;
};

std::vector<Meeting> Meetings(const MbCurve2D& a, const MbCurve2D& b, bool bFirst) {
    SArray<MbCrossPoint> got;
    if (bFirst)
        IntersectTwoCurves(&b, &a, got);
    else
        IntersectTwoCurves(&a, &b, got);
    std::vector<Meeting> out;
    for (const MbCrossPoint& r : got) {
        const bool onA = r.curve1 == &a;
        out.push_back({onA ? r.t1 : r.t2, onA ? r.t2 : r.t1, r.p, int(r.state)});
    }
    return out;
}

// Whether the records of each argument order name the first argument's
// curve first (t1 and curve1 on it).
bool FirstOnFirst(const MbCurve2D& a, const MbCurve2D& b) {
    for (const bool bFirst : {false, true}) {
        SArray<MbCrossPoint> got;
        const MbCurve2D* first = bFirst ? &b : &a;
        const MbCurve2D* second = bFirst ? &a : &b;
        IntersectTwoCurves(first, second, got);
        for (const MbCrossPoint& r : got)
            if (r.curve1 != first || r.curve2 != second) return false;
    }
    return true;
}

// Whether two answers hold the same points (within eps, each once) with
// the same states and parameters.
bool SameAnswer(const std::vector<Meeting>& x, const std::vector<Meeting>& y, double eps) {
    if (x.size() != y.size()) return false;
    std::vector<char> used(y.size(), 0);
    for (const Meeting& m : x) {
        bool found = false;
        for (size_t j = 0; j < y.size() && !found; ++j) {
            if (used[j] || y[j].state != m.state || !(m.p.DistanceToPoint(y[j].p) <= eps)) continue;
            used[j] = 1;
            found = true;
        }
        if (!found) return false;
    }
    return true;
}

// The common stretch of a and of b, a's parameters of its ends [lo, hi]:
// the answer holds a point within tol of each end's point, and none
// labelled a crossing between them farther than tol from both.
struct StretchCheck {
    bool lostEnd = false, crossingInside = false;
};
StretchCheck CheckStretch(const MbCurve2D& a, const std::vector<Meeting>& got, double lo, double hi,
                          double tol) {
    StretchCheck c;
    const MbCartPoint pl = PointAt(a, lo), ph = PointAt(a, hi);
    for (const MbCartPoint& e : {pl, ph}) {
        bool found = false;
        for (const Meeting& m : got) found = found || m.p.DistanceToPoint(e) <= tol;
        c.lostEnd = c.lostEnd || !found;
    }
    for (const Meeting& m : got)
        if (m.state == 0 && m.ta > lo && m.ta < hi && m.p.DistanceToPoint(pl) > tol &&
            m.p.DistanceToPoint(ph) > tol)
            c.crossingInside = true;
    return c;
}

// A touch of c1 and c2 at their parameters t1 and t2, at p.
MbCrossPoint TouchRecord(const MbCurve2D& c1, const MbCurve2D& c2, double t1, double t2,
                         const MbCartPoint& p) {
    MbCrossPoint r;
    r.curve1 = &c1;
    r.curve2 = &c2;
    r.t1 = t1;
    r.t2 = t2;
    r.p = p;
    r.state = 1;
    return r;
}

MbNurbs FromText(int k, const std::vector<MbCartPoint>& pts, const std::vector<double>& wts,
                 const std::vector<double>& knots) {
    SArray<MbCartPoint> p;
    SArray<double> w, u;
    for (const MbCartPoint& q : pts) p.Add(q);
    for (double v : wts) w.Add(v);
    for (double v : knots) u.Add(v);
    return Make(k, false, p, w, u);
}

// Both orders of a pair that shares the stretch of a from lo to hi: the
// same points, the two ends (to the contact tolerance), no crossing inside
// and nothing else.
void ExpectCommonStretch(const MbCurve2D& a, const MbCurve2D& b, double lo, double hi) {
    const double tol = ContactTolerance(PairExtent(a, b));
    const std::vector<Meeting> ab = Meetings(a, b, false), ba = Meetings(a, b, true);
    EXPECT_TRUE(SameAnswer(ab, ba, tol)) << ab.size() << " points against " << ba.size();
    EXPECT_TRUE(FirstOnFirst(a, b));
    for (const bool bFirst : {false, true}) {
        SCOPED_TRACE(bFirst ? "second first" : "in order");
        const std::vector<Meeting>& got = bFirst ? ba : ab;
        const StretchCheck c = CheckStretch(a, got, lo, hi, tol);
        EXPECT_FALSE(c.lostEnd);
        EXPECT_FALSE(c.crossingInside);
        EXPECT_EQ(got.size(), 2u);
        for (const Meeting& m : got) {
            EXPECT_LE(PointAt(a, m.ta).DistanceToPoint(m.p), tol);
            EXPECT_LE(PointAt(b, m.tb).DistanceToPoint(m.p), tol);
        }
    }
}

// Both orders of a pair that shares the stretch of a from its point `from`
// to `to` (ExpectCommonStretch): every point at one of those, to the
// rounding of the pair's size.
void ExpectStretchBetween(const MbCurve2D& a, const MbCurve2D& b, const MbCartPoint& from,
                          const MbCartPoint& to) {
    const double lo = a.PointProjection(from), hi = a.PointProjection(to);
    ASSERT_LE(PointAt(a, lo).DistanceToPoint(from), 1e-14);
    ASSERT_LE(PointAt(a, hi).DistanceToPoint(to), 1e-14);
    ExpectCommonStretch(a, b, lo, hi);
    const double rounding = 1e-14 * std::max(1.0, PairExtent(a, b));
    for (const bool bFirst : {false, true})
        for (const Meeting& m : Meetings(a, b, bFirst))
            EXPECT_LE(std::min(m.p.DistanceToPoint(from), m.p.DistanceToPoint(to)), rounding)
                << (bFirst ? "second first: " : "in order: ") << m.p.x << ", " << m.p.y;
}

} // namespace

// An open rational order 5 NURBS and its twin with knots inserted at 4.336
// and 7.260 to full multiplicity (the two agree to 1.4e-14 at 401
// parameters in 40 digits): a crossing was given inside the common stretch
// at (53.0237, 24.0685) in one order and at (60.319, 15.577) in the other.
// The stretch is the whole of both, from (-47.472564041004553,
// 36.50612833119807) to (118.07235301426601, -6.8292319770474208), their
// end poles.
TEST(Twins, KnotInsertedTwinIsOneCommonStretch) {
    const MbNurbs a = FromText(
        5,
        {{-47.472564041004553, 36.50612833119807},
         {-21.749278058826761, 15.039328051960965},
         {5.8993300494871654, -31.798600221502817},
         {20.039795377448076, 29.065507264856208},
         {36.614754113630426, 30.428354175577667},
         {42.373609118813093, 33.866983244430216},
         {68.428488007725107, 14.359847460767618},
         {79.480381673616293, -38.555262093557076},
         {100.43245294953925, 1.5318218056201971},
         {118.07235301426601, -6.8292319770474208}},
        {1.6610410523199386, 1.9376489695596657, 1.5408640364272304, 1.117563796996857, 1.9057868364244142,
         1.7035739029743775, 0.91337882187171826, 0.53093959529740964, 1.9322444675328927,
         1.3822674451991215},
        {1.4094450898019124, 1.4094450898019124, 1.4094450898019124, 1.4094450898019124, 1.4094450898019124,
         2.6397628859322424, 3.6996940134083474, 5.1546801974686067, 5.9546225768338639, 7.4331836694324105,
         8.4901391180018226, 8.4901391180018226, 8.4901391180018226, 8.4901391180018226, 8.4901391180018226});
    const MbNurbs b = FromText(
        5,
        {{-47.472564041004553, 36.50612833119807},
         {-21.749278058826761, 15.039328051960965},
         {5.8993300494871654, -31.798600221502817},
         {16.104595394314426, 12.127420066257429},
         {29.720512759122517, 26.99789229828712},
         {33.966463399199867, 29.723136674014803},
         {35.251712885644906, 30.349996674027334},
         {36.827297424761845, 31.11846297930667},
         {39.395332377092707, 31.684311195522181},
         {44.042110063985582, 32.342339418133257},
         {57.099264033692037, 22.820266961935289},
         {65.272006385071762, 6.5717907299707008},
         {77.105361513927207, -1.5435112431687623},
         {78.598216605523348, -2.5673096282015333},
         {88.669232145430257, -8.4996335775001057},
         {96.12157753663233, -6.7160703516905373},
         {100.43245294953925, 1.5318218056201971},
         {118.07235301426601, -6.8292319770474208}},
        {1.6610410523199386, 1.9376489695596657, 1.5408640364272304, 1.2100762136125982, 1.5344067586949399,
         1.6677752018467116, 1.7035708176222444, 1.7496056721687616, 1.7940537111810795, 1.6095346033632372,
         1.1439574476484997, 0.85936774363945001, 0.8998966096955171, 0.90528277174326377,
         0.97067564356315772, 1.252238140340834, 1.9322444675328927, 1.3822674451991215},
        {1.4094450898019124, 1.4094450898019124, 1.4094450898019124, 1.4094450898019124, 1.4094450898019124,
         2.6397628859322424, 3.6996940134083474, 4.3361577438299941, 4.3361577438299941, 4.3361577438299941,
         4.3361577438299941, 5.1546801974686067, 5.9546225768338639, 7.2597378506860286, 7.2597378506860286,
         7.2597378506860286, 7.2597378506860286, 7.4331836694324105, 8.4901391180018226, 8.4901391180018226,
         8.4901391180018226, 8.4901391180018226, 8.4901391180018226});
    ExpectCommonStretch(a, b, a.GetTMin(), a.GetTMax());
}

// An open order 6 NURBS and its piece over [2.0159854355811362,
// 4.3489801839473348] (knots inserted to multiplicity 5; the piece agrees
// with the curve to 7e-15 in 40 digits): the piece's start, which lies on
// the curve at (102.5933348227499146770286942445619525023,
// 15.92431355503971342405139019221884882826), was replaced by a point 0.054
// inside the stretch in one order and 0.21 inside in the other. The far end
// is (181.7401072706743630426270953930810434487,
// 11.47484706139928500138490948623672337175).
TEST(Twins, PieceOfACurveHasBothEnds) {
    const MbNurbs a = FromText(
        6,
        {{34.386329994705974, 32.585413849794591},
         {61.027113539716822, 7.1210879505617868},
         {72.678687784919504, -5.0581296204235571},
         {98.483800773629724, 35.51563077169763},
         {119.33786992414288, -19.305383934312566},
         {142.30778414271674, -10.702536091625831},
         {169.73078744425004, -22.799507230326796},
         {184.59783297447999, 22.841060173705579},
         {204.01292178276344, 35.625369634145301},
         {215.19430236893265, 20.61413521584501},
         {241.31707636994329, 19.175127314185225},
         {251.94527073137044, -0.61107194365479955}},
        {2.2219915216146169, 0.75107147630947435, 1.7767638761080944, 2.0718434782420863, 1.1490729377701916,
         2.9448138193322229, 1.4581984392542298, 2.0943853283293858, 2.9600710379094171, 1.9737900612904298,
         2.8550445185807796, 2.4297374992979579},
        {1.0159854355811362, 1.0159854355811362, 1.0159854355811362, 1.0159854355811362, 1.0159854355811362,
         1.0159854355811362, 2.0159854355811362, 2.0159854355811362, 3.0159854355811362, 4.0159854355811362,
         5.0159854355811362, 5.0159854355811362, 6.0159854355811362, 6.0159854355811362, 6.0159854355811362,
         6.0159854355811362, 6.0159854355811362, 6.0159854355811362});
    const MbNurbs b = FromText(
        6,
        {{102.59333482274991, 15.924313555039713},
         {111.39915106781064, 11.470728671677238},
         {129.92012516393899, -15.342046030907339},
         {140.64402852973845, -11.325657112003633},
         {154.03219386592508, -16.277741466513586},
         {170.25380159563457, -2.344412655065502},
         {179.5935375525597, 8.8151771019269098},
         {181.74010727067437, 11.474847061399284}},
        {1.7765583695366822, 1.708838251443425, 1.5980081581606993, 2.6453716696883762, 1.9791877603977106,
         1.8555817781446398, 1.9642856790108734, 2.0010485159442442},
        {2.0159854355811362, 2.0159854355811362, 2.0159854355811362, 2.0159854355811362, 2.0159854355811362,
         2.0159854355811362, 3.0159854355811362, 4.0159854355811362, 4.3489801839473348, 4.3489801839473348,
         4.3489801839473348, 4.3489801839473348, 4.3489801839473348, 4.3489801839473348});
    const MbCartPoint start(102.5933348227499146770286942445619525023,
                            15.92431355503971342405139019221884882826);
    const MbCartPoint end(181.7401072706743630426270953930810434487,
                          11.47484706139928500138490948623672337175);
    EXPECT_LT(PointAt(a, 2.0159854355811362).DistanceToPoint(start), 1e-12);
    EXPECT_LT(PointAt(a, 4.3489801839473348).DistanceToPoint(end), 1e-12);
    ExpectCommonStretch(a, b, 2.0159854355811362, 4.3489801839473348);
}

// An order 3 rational NURBS and its piece from the knot 0.32126624991715569
// to 0.81186576248299502, a loop whose ends lie 0.085 apart on a curve of
// size 96 (its way along the curve is 2.5): the stretch was taken for a
// touch by the distance between its ends, and its far end given 2.7e-5
// short of the piece's end.
TEST(Twins, PieceThatLoopsBackIsOneCommonStretch) {
    const MbNurbs a =
        FromText(3,
                 {{-31.746338978972517, -41.560544797595576},
                  {-30.937656702690941, -20.138372759162213},
                  {-9.4947117221837871, 0.96313078813083308},
                  {-14.596513112286388, -1.3200433421699103},
                  {42.894226122575674, 19.022812590702799}},
                 {0.79896702103357398, 3.3761645913471967, 1.3777155085871962, 4.3263609348585881,
                  0.29311502857385308},
                 {-2.9646815462215859, -2.9646815462215859, -2.9646815462215859, -1.4799427487328327,
                  0.32126624991715569, 1.6593611434450661, 1.6593611434450661, 1.6593611434450661});
    const double lo = 0.32126624991715569, hi = 0.81186576248299502;
    MbNurbs b;
    ASSERT_TRUE(a.NurbsPlus(b, lo, hi));
    EXPECT_LT(PointAt(a, lo).DistanceToPoint(PointAt(a, hi)), 0.1);
    ExpectCommonStretch(a, b, lo, hi);
}

// An order 6 closed NURBS that crosses itself and its piece from 6.7657
// across the seam (9.0172, a period of 10.784) to 5.8788, knots inserted
// to full multiplicity: the foot of the piece's middle was looked for from
// the place of its start on the curve and from its own parameter, both a
// period off across the seam, and came to another arm; the stretch was
// taken to run against the piece, found not to lie on it and refused, and
// its far end given 1.1e-5 short. The piece's end poles lie on the curve
// at its parameters 6.765717023436304820274699659429524702981 and
// 5.878840150833425807710949216762232567695 (to 2e-15, in 40 digits).
TEST(Twins, PieceAcrossTheSeamOfACurveThatCrossesItselfHasBothEnds) {
    const MbNurbs closed =
        Make(6, true,
             Pts({{-0.8961784035350675, -8.0385097870392741},
                  {12.223554926913671, 15.219652611090183},
                  {-17.30812568089285, 12.369096989075594},
                  {18.972101776060164, -7.6998100819316129},
                  {11.532418089845315, 36.356881978954995},
                  {31.836787813190348, -12.669492453343999},
                  {-2.2486354635945816, -31.124549271061767},
                  {5.7666078742396394, 18.959111172520196},
                  {-19.800103140400637, -21.334850827129664},
                  {-2.4832008870318916, -11.13351079349734},
                  {28.231509107170744, 36.810358779504746}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({-7.601298595117326,  -6.3313819211604727, -5.3679787201580709,  -4.5514530014720442,
                   -3.6634316826811881, -1.7668413669994532, -0.76809864622532364, -0.2683707477902289,
                   -0.2683707477902289, 1.3421199145843863,  2.7424512516952779,   3.1826957818974235,
                   4.4526124558542772,  5.4160156568566791,  6.2325413755427057,   7.1205626943335618,
                   9.0171530100152975,  10.015895730789426,  10.515623629224521,   10.515623629224521,
                   12.126114291599137,  13.526445628710029}));
    const MbNurbs piece = FromText(
        6,
        {{6.2195261999765901, 5.6019751603071928},
         {5.9185372960374769, 5.6271067809556552},
         {4.1975698607210497, 6.5946750094600191},
         {2.266435877849263, 13.893277219819296},
         {-12.791814147660014, 9.8708371153823986},
         {18.972101776060164, -7.6998100819316129},
         {11.532418089845315, 36.356881978954995},
         {31.836787813190348, -12.669492453343999},
         {-2.2486354635945816, -31.124549271061767},
         {5.7666078742396394, 18.959111172520196},
         {-19.800103140400637, -21.334850827129664},
         {-3.7356511275858342, -11.871325824855495},
         {17.16333532763683, 19.656940628797187},
         {16.372565348296764, 18.48632982238837},
         {14.001220297075008, 14.969883895931002},
         {13.131979850264358, 13.695030887095713}},
        std::vector<double>(16, 1.0),
        {6.7657170234363049, 6.7657170234363049, 6.7657170234363049, 6.7657170234363049, 6.7657170234363049,
         6.7657170234363049, 7.1205626943335618, 9.0171530100152975, 10.015895730789426, 10.515623629224521,
         10.515623629224521, 12.126114291599137, 13.526445628710029, 13.966690158912174, 15.236606832869027,
         16.200010033871429, 16.662834527848176, 16.662834527848176, 16.662834527848176, 16.662834527848176,
         16.662834527848176, 16.662834527848176});
    ASSERT_TRUE(closed.IsClosed());
    ExpectCommonStretch(piece, closed, piece.GetTMin(), piece.GetTMax());
    const double on[] = {6.765717023436304820274699659429524702981,
                         5.878840150833425807710949216762232567695};
    for (const bool bFirst : {false, true})
        for (const Meeting& m : Meetings(piece, closed, bFirst))
            EXPECT_LE(std::min(std::fabs(m.tb - on[0]), std::fabs(m.tb - on[1])), 1e-12) << m.tb;
}

// An order 3 closed NURBS (period 13.1995, seam at 7.5999) that crosses
// itself at both ends of its piece from 4.4935 across the seam to 11.1173
// (-2.0822 on the curve), and just past the seam runs within 2.7e-7 of
// another of its arms (the contact tolerance 1.3e-7 of the size 128): the
// piece's parameters past the seam, a period on from the curve's, were
// taken to the curve's end as starts of the feet, which then came to the
// other arm; the piece was found not to lie on the curve all along, the
// walk from its records refused the stretch, and the answer held 16
// touches and crossings, neither end of the piece among them.
TEST(Twins, PieceAcrossTheSeamBesideAnotherArmHasBothEnds) {
    const MbNurbs closed =
        Make(3, true,
             Pts({{-10.541596900104743, -53.679813378980846},
                  {60.411057176405514, -40.136280077949138},
                  {51.056233366309137, -54.513090345570852},
                  {-48.163103447978337, -8.5954857403330323},
                  {14.521452648902105, -37.61163266938226},
                  {-7.9784662330709679, 2.8564731322520274},
                  {-51.6590344587704, -61.110475624133784},
                  {-38.60743632873308, 59.363679364580399}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({-5.5995935061575759, -3.624141028928463, -2.0994633840697747, -1.5790670485636871,
                   -0.20311170661713995, 0.22404084605552799, 0.70818645768890975, 0.70818645768890975,
                   2.2034344350242998, 4.1788869122534127, 5.7035645571121005, 6.2239608926181891,
                   7.599916234564736}));
    const MbNurbs piece = FromText(
        3,
        {{-15.989590874213144, -22.23356833937984},
         {0.37424413223549458, -51.596183690218965},
         {60.411057176405514, -40.136280077949138},
         {51.056233366309137, -54.513090345570852},
         {-48.163103447978337, -8.5954857403330323},
         {14.521452648902105, -37.61163266938226},
         {-7.9784662330709679, 2.8564731322520274},
         {-51.6590344587704, -61.110475624133784},
         {-41.858669689920916, 29.352826443911905},
         {-35.021246811479308, 26.05347639712279}},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {4.4935150647812225, 4.4935150647812225, 4.4935150647812225, 5.7035645571121005, 6.2239608926181891,
         7.599916234564736, 8.027068787237404, 8.511214398870786, 8.511214398870786, 10.006462376206176,
         11.117342025484016, 11.117342025484016, 11.117342025484016});
    ASSERT_TRUE(closed.IsClosed());
    ExpectCommonStretch(piece, closed, piece.GetTMin(), piece.GetTMax());
}

// An order 6 rational NURBS whose speed runs from 400 down to 50 and back,
// against itself with every weight times 1.37e-3 .. 1.37e5: Newton's few
// steps from the last foot left a point of the one 1e-7 from the other, on
// the other side, and the stretch was refused for a change of side, a
// crossing given inside it at (-51.1989, 39.1779); elsewhere a walk ended
// at the foot of the twin's end, 4e-15 short of the curve's own, and the
// curve's end record began a second stretch over the first (each end given
// twice).
TEST(Twins, WeightedTwinOfAFastCurveIsOneCommonStretch) {
    const std::vector<MbCartPoint> pts = {
        {40.651126222215055, 13.715998509990072},  {-6.3281683039538166, -48.054227407596635},
        {73.983087930051141, 51.445846411036825},  {1.6776869873194471, -13.859686435486609},
        {-66.499184971406478, 46.368037960248671}, {-13.16516256601264, 35.071595871074351},
        {25.551140074317416, -48.824429977217846}};
    const std::vector<double> w = {1.2129476511080659,  1.3701260161855466, 0.59193200503590859,
                                   0.44397406391574012, 3.137622588459938,  0.21718905115325754,
                                   0.84037158626485919};
    const std::vector<double> knots = {
        2.3439865566130802, 2.3439865566130802, 2.3439865566130802, 2.3439865566130802, 2.3439865566130802,
        2.3439865566130802, 3.3959962208941605, 4.3110772726047104, 4.3110772726047104, 4.3110772726047104,
        4.3110772726047104, 4.3110772726047104, 4.3110772726047104};
    const MbNurbs a = FromText(6, pts, w, knots);
    for (int e = -6; e <= 10; ++e) {
        const double f = 1.37 * std::pow(10.0, e / 2.0);
        SCOPED_TRACE(f);
        std::vector<double> heavy;
        for (const double v : w) heavy.push_back(v * f);
        const MbNurbs b = FromText(6, pts, heavy, knots);
        ExpectCommonStretch(a, b, a.GetTMin(), a.GetTMax());
    }
}

namespace {

// The representation changes of the table.
enum class Change {
    knotAt,      // a knot inserted at an inner knot
    knotBeside,  // a knot inserted 1e-9 .. 1e-3 of a span beside one
    elevated,    // the order raised by 1 or 2
    reversed,    // run the other way
    piece,       // the piece from a knot to a place farther on
    weighted,    // every weight times 1e-3 .. 1e5
    arc,         // an arc against itself as a rational quadratic
    polyline,    // a polyline against itself as an order 2 NURBS
    moved,       // moved 1e-12 .. 1e-6 of the size along a normal
    offset,      // offset by 1e-12 .. 1e-6 of the size
    closed,      // a closed NURBS with a knot inserted, its order raised or its weights scaled
    circle,      // a circle against itself as a closed rational quadratic
    ring,        // a closed polyline against itself as a closed order 2 NURBS
    closedPiece, // a piece of a closed NURBS (across its seam or not) against the curve
    arcOfCircle, // an arc on part of a circle against the circle
    count
};
const char* const kChangeNames[] = {"knot at a knot",
                                    "knot beside a knot",
                                    "elevated",
                                    "reversed",
                                    "piece",
                                    "weighted",
                                    "arc",
                                    "polyline",
                                    "moved",
                                    "offset",
                                    "closed",
                                    "circle",
                                    "ring",
                                    "piece of a closed curve",
                                    "arc of a circle"};

// A pair of the table: the curve, its twin, a's parameters of the common
// stretch's ends (where the twin is the same points), the move (moved
// copies) or offset distance, and the pair's size.
struct TwinPair {
    std::unique_ptr<MbCurve2D> a, b;
    bool exact = true;
    double lo = 0.0, hi = 0.0;
    MbVector move;
    bool closed = false;
    double offset = 0.0, size = 1.0;
    std::string what;
};

MbNurbs Copy(const MbNurbs& c) { return MbNurbs(c); }

std::vector<double> InnerKnots(const MbNurbs& c) {
    std::vector<double> inner;
    for (double u : c.GetKnots())
        if (u > c.GetTMin() && u < c.GetTMax() && (inner.empty() || inner.back() != u)) inner.push_back(u);
    return inner;
}

double LogUniform(CurveGenerator& gen, double lo, double hi) {
    return std::exp(gen.Uniform(std::log(lo), std::log(hi)));
}

// Draws a pair of the change, or nothing where the change does not apply
// to the curve drawn (a knot already of full multiplicity, say).
bool DrawPair(CurveGenerator& gen, Change change, TwinPair& pair) {
    pair.what = kChangeNames[int(change)];
    if (change == Change::arc) {
        const MbCartPoint centre = gen.Point(50.0);
        const double r = LogUniform(gen, 0.5, 100.0), t1 = gen.Uniform(0.0, Math::PI2),
                     sweep = gen.Uniform(0.2, 6.0);
        auto arc = std::make_unique<MbArc>(centre, r, t1, t1 + sweep, gen.Chance(0.5) ? 1 : -1);
        auto nurbs = std::make_unique<MbNurbs>();
        if (!arc->Nurbs(*nurbs, false)) return false;
        pair.lo = arc->GetTMin();
        pair.hi = arc->GetTMax();
        pair.a = std::move(arc);
        pair.b = std::move(nurbs);
    } else if (change == Change::closedPiece || change == Change::arcOfCircle) {
        // The piece is the first curve, its ends the stretch's; from s1 to
        // s2 along the closed curve, across its seam where s2 comes first.
        std::unique_ptr<MbCurve2D> whole;
        if (change == Change::arcOfCircle)
            whole = std::make_unique<MbCircle>(gen.Point(50.0), LogUniform(gen, 0.5, 100.0));
        else
            whole = std::move(gen.NurbsOfOrder(gen.Int(3, 6), true, gen.Chance(0.6)).curve);
        const double lo = whole->GetTMin(), range = whole->GetTMax() - lo;
        const double s1 = lo + gen.Uniform(0.0, range), s2 = lo + gen.Uniform(0.0, range);
        if (!(std::fabs(s2 - s1) >= 0.05 * range) || !(std::fabs(s2 - s1) <= 0.95 * range)) return false;
        pair.what += s2 < s1 ? " (across the seam)" : "";
        std::unique_ptr<MbCurve2D> piece(whole->Trimmed(s1, s2, 1));
        if (!piece || piece->IsClosed()) return false;
        pair.lo = piece->GetTMin();
        pair.hi = piece->GetTMax();
        pair.a = std::move(piece);
        pair.b = std::move(whole);
    } else if (change == Change::circle || change == Change::ring) {
        pair.closed = true;
        std::unique_ptr<MbCurve2D> curve;
        if (change == Change::circle)
            curve = std::make_unique<MbCircle>(gen.Point(50.0), LogUniform(gen, 0.5, 100.0));
        else
            curve = std::make_unique<MbPolyline>(gen.Points(gen.Int(3, 8), gen.Uniform(1.0, 100.0)), true);
        auto nurbs = std::make_unique<MbNurbs>();
        if (!curve->Nurbs(*nurbs, false)) return false;
        pair.a = std::move(curve);
        pair.b = std::move(nurbs);
    } else if (change == Change::closed) {
        pair.closed = true;
        TestCurve drawn = gen.NurbsOfOrder(gen.Int(3, 6), true, gen.Chance(0.6));
        const auto& c = static_cast<const MbNurbs&>(*drawn.curve);
        const int k = c.GetDegree();
        MbNurbs twin = Copy(c);
        const int how = gen.Int(0, 2);
        pair.what += how == 0 ? " (knot)" : how == 1 ? " (order)" : " (weights)";
        if (how == 0) {
            const std::vector<double> inner = InnerKnots(c);
            if (inner.empty()) return false;
            double t = inner[size_t(gen.Int(0, int(inner.size()) - 1))];
            if (twin.InsertKnots(t, gen.Int(1, k - 1), 0.0) == 0) return false;
        } else if (how == 1) {
            if (!twin.RaiseDegree(k + 1, Math::LengthEps)) return false;
        } else {
            const double f = LogUniform(gen, 1e-3, 1e5);
            SArray<double> w;
            for (double v : c.GetWeights()) w.Add(v * f);
            twin.Init(k, true, c.GetPoints(), w, c.GetKnots(), ncf_Free);
        }
        if (!twin.IsClosed()) return false;
        // Raising the order of a closed NURBS approximates it (to
        // LengthEps): a twin farther than the rounding from the curve
        // anywhere is no twin.
        std::vector<double> at;
        for (int i = 0; i <= 400; ++i)
            at.push_back(twin.GetTMin() + (twin.GetTMax() - twin.GetTMin()) * (i / 400.0));
        const SArray<double>& knots = twin.GetKnots();
        for (uint32_t i = 0; i < knots.Count(); ++i) {
            at.push_back(knots[i]);
            if (i > 0) at.push_back(0.5 * (knots[i - 1] + knots[i]));
        }
        for (const double t : at)
            if (t >= twin.GetTMin() && t <= twin.GetTMax() &&
                !(c.DistanceToPoint(PointAt(twin, t)) <= 1e-12 * drawn.size))
                return false;
        pair.a = std::move(drawn.curve);
        pair.b = std::make_unique<MbNurbs>(twin);
    } else if (change == Change::polyline) {
        const int n = gen.Int(2, 8);
        const SArray<MbCartPoint> pts = gen.Points(n, gen.Uniform(1.0, 100.0));
        auto poly = std::make_unique<MbPolyline>(pts, false);
        auto nurbs = std::make_unique<MbNurbs>();
        if (!poly->Nurbs(*nurbs, false)) return false;
        pair.lo = poly->GetTMin();
        pair.hi = poly->GetTMax();
        pair.a = std::move(poly);
        pair.b = std::move(nurbs);
    } else {
        TestCurve drawn = gen.NurbsOfOrder(gen.Int(2, 6), false, gen.Chance(0.6));
        const auto& c = static_cast<const MbNurbs&>(*drawn.curve);
        const int k = c.GetDegree();
        const std::vector<double> inner = InnerKnots(c);
        MbNurbs twin = Copy(c);
        pair.lo = c.GetTMin();
        pair.hi = c.GetTMax();
        switch (change) {
        case Change::knotAt:
        case Change::knotBeside: {
            if (inner.empty()) return false;
            double t = inner[size_t(gen.Int(0, int(inner.size()) - 1))];
            if (change == Change::knotBeside) {
                const double delta =
                    LogUniform(gen, 1e-9, 1e-3) * (pair.hi - pair.lo) / double(inner.size() + 1);
                t += gen.Chance(0.5) ? delta : -delta;
            }
            if (twin.InsertKnots(t, gen.Int(1, k - 1), 0.0) == 0) return false;
            break;
        }
        case Change::elevated:
            if (!twin.RaiseDegree(k + gen.Int(1, 2), Math::LengthEps)) return false;
            break;
        case Change::reversed: twin.Inverse(); break;
        case Change::piece: {
            std::vector<double> starts = inner;
            starts.push_back(c.GetTMin());
            const double from = starts[size_t(gen.Int(0, int(starts.size()) - 1))];
            const double to = gen.Uniform(from + 0.1 * (pair.hi - from), pair.hi);
            if (!c.NurbsPlus(twin, from, to)) return false;
            pair.lo = from;
            pair.hi = to;
            break;
        }
        case Change::weighted: {
            const double f = LogUniform(gen, 1e-3, 1e5);
            SArray<double> w;
            for (double v : c.GetWeights()) w.Add(v * f);
            twin.Init(k, false, c.GetPoints(), w, c.GetKnots(), ncf_Free);
            break;
        }
        case Change::moved:
        case Change::offset: {
            pair.exact = false;
            const double d = LogUniform(gen, 1e-12, 1e-6) * drawn.size * (gen.Chance(0.5) ? 1.0 : -1.0);
            if (change == Change::moved) {
                const double t = gen.Uniform(pair.lo, pair.hi);
                const MbVector der = FirstDerAt(c, t);
                const double l = der.Length();
                if (!(l > 0.0)) return false;
                pair.move = MbVector(-der.y / l * d, der.x / l * d);
                twin.Move(pair.move);
            } else {
                // Offsets of smooth curves only: beside a corner an offset
                // crosses the curve.
                if (k == 2) return false;
                for (double u : inner) {
                    int m = 0;
                    for (double v : c.GetKnots()) m += v == u ? 1 : 0;
                    if (m >= k - 1) return false;
                }
                pair.offset = d;
                pair.a = std::move(drawn.curve);
                pair.b = std::make_unique<MbOffsetCurve>(*pair.a, d);
                pair.size = PairExtent(*pair.a, *pair.b);
                return true;
            }
            break;
        }
        default: break;
        }
        pair.a = std::move(drawn.curve);
        pair.b = std::make_unique<MbNurbs>(twin);
    }
    pair.size = PairExtent(*pair.a, *pair.b);
    return pair.size > 0.0 && std::isfinite(pair.size);
}

struct TwinCount {
    int pairs = 0, differ = 0, notFirst = 0, many = 0, off = 0, lostEnd = 0, inside = 0, falseCrossing = 0;
    std::string first;
    int Faults() const { return differ + notFirst + many + off + lostEnd + inside + falseCrossing; }
};

// Whether the moved copy's side of the curve changes near a's parameter t:
// the side of the move to the tangent (move x unit tangent, the copy's
// distance from the curve to first order) changes sign within the stretch
// about t where that distance stays within 4 tol, widened by a step each
// way (steps of a 4096th of the range, the signs looked at in eighths of
// one). A copy within the tolerance crosses the curve where it does (at a
// corner of a polyline moved across the bisector, say).
bool MovedCrossesNear(const MbCurve2D& a, const MbVector& move, double t, double tol) {
    const double lo = a.GetTMin(), hi = a.GetTMax(), step = (hi - lo) / 4096.0;
    auto side = [&](double s) {
        const MbVector d = FirstDerAt(a, s);
        const double l = d.Length();
        return l > 0.0 ? move.Cross(d) / l : 0.0;
    };
    double from = t, to = t;
    while (from > lo && std::fabs(side(from)) <= 4.0 * tol) from = std::max(lo, from - step);
    while (to < hi && std::fabs(side(to)) <= 4.0 * tol) to = std::min(hi, to + step);
    int last = 0;
    const double end = std::min(hi, to + step);
    for (double s = std::max(lo, from - step);; s = std::min(end, s + step / 8.0)) {
        const double v = side(s);
        const int sign = v > 0.0 ? 1 : v < 0.0 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last) return true;
        if (sign != 0) last = sign;
        if (s >= end) break;
    }
    return false;
}

// Whether the offset of a by d (to its left) loops over a turn of a: a
// turns towards the offset's side tighter than |d| somewhere (d times its
// signed bend beyond 1). The bend at 4096 steps of a's range, each of the
// eight largest narrowed down between its neighbours. The offset's loop
// over such a turn reaches the curve's other arm, and crosses it there.
bool OffsetLoopsOverATurn(const MbCurve2D& a, double d) {
    const double lo = a.GetTMin(), hi = a.GetTMax(), step = (hi - lo) / 4096.0;
    auto reach = [&](double t) {
        const MbVector d1 = FirstDerAt(a, t), d2 = SecondDerAt(a, t);
        const double l = d1.Length(), bend = d * d1.Cross(d2);
        return l > 0.0 ? bend / (l * l * l) : bend > 0.0 ? HUGE_VAL : 0.0;
    };
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i <= 4096; ++i) {
        const double t = i == 4096 ? hi : lo + step * i;
        at.push_back({reach(t), t});
    }
    std::sort(at.begin(), at.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (size_t k = 0; k < std::min<size_t>(8, at.size()); ++k) {
        double x0 = std::max(lo, at[k].second - step), x1 = std::min(hi, at[k].second + step);
        for (int round = 0; round < 100; ++round) {
            const double m0 = x0 + (x1 - x0) / 3.0, m1 = x1 - (x1 - x0) / 3.0;
            if (reach(m0) > reach(m1))
                x1 = m1;
            else
                x0 = m0;
        }
        if (std::max(at[k].first, reach(0.5 * (x0 + x1))) > 1.0) return true;
    }
    return false;
}

// Whether b crosses a at the record (a's parameter ta, b's tb): b's points
// on the two sides of it lie on the two sides of a (their signed distance
// from their foot on a, beyond `beyond`; b's points from 4 tol of its length
// away out to a 64th of its range, doubling, and between). A side where b stays within
// `beyond` of a, runs off its end or has no foot found, tells nothing, and
// the crossing stands. A copy moved beyond the tolerance, or an offset,
// meets the curve where the curve turns within the move (a tight turn, a
// cusp's other arm), and crosses it there.
// The sides are taken two ways: from the nearest of the feet, and from the
// nearest of those on a's branch through the record (a's tangent there
// within a right angle of its tangent at ta; a point of b with no such
// foot tells nothing and the walk goes on). At a hairpin (a polyline's
// corner turning back by more than 150 degrees), a copy moved across it by
// a few tol crosses the other leg a little off the corner, and b's points
// near the corners lie nearer a's other leg than the leg through the
// record, or nearest the corner itself: the nearest feet tell one side
// twice. Where the branch tells two sides, the crossing stands.
bool SidesChangeAt(const MbCurve2D& a, const MbCurve2D& b, double ta, double tb, double tol, double beyond) {
    const double speed = FirstDerAt(b, tb).Length(), reach = (b.GetTMax() - b.GetTMin()) / 64.0;
    const MbVector along = FirstDerAt(a, ta);
    // The side of b's point h from tb the way dir: +1 or -1 beyond
    // `beyond`, 0 within it, kNone where the point runs off b or has no
    // foot. On the branch (branch true), feet where a runs against its
    // tangent at ta are passed over, and a point without a foot left is 0.
    constexpr int kNone = 2;
    auto sideAt = [&](double dir, double h, bool branch) {
        const double s = tb + dir * h;
        if (s < b.GetTMin() || s > b.GetTMax()) return kNone;
        const MbCartPoint q = PointAt(b, s);
        // The nearest of the feet from ta and from ta moved on by the
        // step either way (b may run with a or against it there: a
        // copy's arm across the other arm of a cusp), else the one from
        // b's own parameter (a copy's own place, whose foot at a cusp is
        // the other arm's).
        bool found = false;
        MbCartPoint foot;
        MbVector d;
        for (const double from : {ta, ta + h, ta - h, s}) {
            if (found && from == s) break;
            double v = std::clamp(from, a.GetTMin(), a.GetTMax());
            const MbCartPoint f = LocalFoot(a, q, v);
            const MbVector e = FirstDerAt(a, v);
            if (!(e.Length() > 0.0) || !(std::fabs((q - f).Dot(e)) <= tol * e.Length())) continue;
            if (branch && !(e.Dot(along) > 0.0)) continue;
            if (found && !(q.DistanceToPoint(f) < q.DistanceToPoint(foot))) continue;
            found = true;
            foot = f;
            d = e;
        }
        if (!found) return branch ? 0 : kNone;
        const double sep = d.Cross(q - foot) / d.Length();
        return std::fabs(sep) > beyond ? (sep > 0.0 ? 1 : -1) : 0;
    };
    // Out to each doubling step and at eighths of the way between two: a
    // dip of b beyond `beyond` between two crossings close together may
    // lie between two doubling steps, and the side beyond it is the
    // other crossing's.
    auto sidesOf = [&](bool branch, int(&sides)[2]) {
        for (int k = 0; k < 2; ++k) {
            const double dir = k == 0 ? -1.0 : 1.0;
            int side = 0;
            double last = 0.0;
            for (double h = speed > 0.0 ? 4.0 * tol / speed : reach; h <= reach && side == 0;
                 last = h, h *= 2.0)
                for (int j = last > 0.0 ? 1 : 8; j <= 8 && side == 0; ++j)
                    side = sideAt(dir, last + (h - last) * (j / 8.0), branch);
            sides[k] = side == kNone ? 0 : side;
        }
    };
    int nearest[2], branch[2];
    sidesOf(false, nearest);
    if (nearest[0] == 0 || nearest[1] == 0 || nearest[0] != nearest[1]) return true;
    sidesOf(true, branch);
    return branch[0] != 0 && branch[1] != 0 && branch[0] != branch[1];
}

// The separation beyond which a copy moved by d tells its side of the
// curve: a copy moved by a few tolerances is in contact with the curve
// while its separation stays under 4 tol; one moved farther tells its side
// from a separation beyond the tolerance (two crossings of a tight turn may
// part by less than 4 tol).
double SideBeyond(double d, double tol) { return d > 8.0 * tol ? tol : 4.0 * tol; }

void CheckPair(const TwinPair& pair, TwinCount& n) {
    ++n.pairs;
    const MbCurve2D &a = *pair.a, &b = *pair.b;
    const double tol = ContactTolerance(pair.size);
    const std::vector<Meeting> ab = Meetings(a, b, false), ba = Meetings(a, b, true);
    std::string fault;
    auto note = [&](int& column, const char* what) {
        ++column;
        if (fault.empty()) fault = what;
    };
    if (!SameAnswer(ab, ba, 2.0 * tol)) note(n.differ, "orders differ");
    if (!FirstOnFirst(a, b)) note(n.notFirst, "t1 not on the first argument");
    for (const bool bFirst : {false, true}) {
        const std::vector<Meeting>& got = bFirst ? ba : ab;
        if (got.size() > 64) note(n.many, "many points");
        bool off = false;
        for (const Meeting& m : got)
            off = off || !(PointAt(a, m.ta).DistanceToPoint(m.p) <= 1e-9 * pair.size) ||
                  !(PointAt(b, m.tb).DistanceToPoint(m.p) <= 1e-9 * pair.size);
        if (off) note(n.off, "point off a curve");
        const double d = std::max(pair.move.Length(), std::fabs(pair.offset));
        if (pair.closed) {
            // One geometry all around: the stretch from a's start to its
            // end, one touch where those are one point (the seam).
            const bool seam = PointAt(a, a.GetTMin()).DistanceToPoint(PointAt(a, a.GetTMax())) <= tol;
            bool touches = got.size() == (seam ? 1u : 2u);
            for (const Meeting& m : got) touches = touches && m.state == 1;
            if (!touches || CheckStretch(a, got, a.GetTMin(), a.GetTMax(), tol).lostEnd)
                note(n.lostEnd, "closed twins not met at the ends");
        } else if (pair.exact || d <= 0.5 * tol) {
            // A copy within the tolerance crosses the curve where its side
            // changes, an offset where it loops over a turn of the curve.
            const bool sideChanges = pair.move.Length() > 0.0
                                         ? MovedCrossesNear(a, pair.move, a.GetTMin(), tol)
                                         : pair.offset != 0.0 && OffsetLoopsOverATurn(a, pair.offset);
            const StretchCheck c = CheckStretch(a, got, pair.lo, pair.hi, pair.exact ? tol : 2.0 * tol);
            if (pair.exact && c.lostEnd) note(n.lostEnd, "an end lost");
            if (c.crossingInside && !sideChanges) note(n.inside, "a crossing inside the stretch");
        } else if (d > 2.0 * tol) {
            // Beyond the tolerance, a crossing is one where the sides of the
            // curves change.
            bool wrong = false;
            const double beyond = SideBeyond(d, tol);
            for (const Meeting& m : got)
                wrong = wrong || (m.state == 0 && !SidesChangeAt(a, b, m.ta, m.tb, tol, beyond));
            if (wrong) note(n.falseCrossing, "a crossing where the copy does not cross");
        }
    }
    if (!fault.empty() && n.first.empty()) {
        char buf[160];
        std::snprintf(buf, sizeof buf, ": %zu and %zu points, size %.3g, move %.3g, offset %.3g", ab.size(),
                      ba.size(), pair.size, pair.move.Length(), pair.offset);
        n.first = pair.what + ": " + fault + buf;
    }
}

} // namespace

// Every representation change of a drawn curve against the curve, both
// argument orders: the same points either way, t1 on the first argument,
// never more than 64 points, each on both curves; where the twin is the
// same points (or a copy within the contact tolerance), the common
// stretch's two ends and no crossing inside it (closed twins: touches at
// the ends of the first curve, one where they meet at its seam); a copy
// moved beyond the tolerance crosses only where its side changes, an
// offset nowhere.
TEST(Twins, RandomRepresentationChanges) {
    const int perChange = PropertyCurveCount(10);
    CurveGenerator gen(PropertySeed(12601));
    std::string table;
    int faults = 0;
    for (int i = 0; i < int(Change::count); ++i) {
        const Change change = Change(i);
        TwinCount n;
        for (int j = 0; j < perChange; ++j) {
            TwinPair pair;
            if (DrawPair(gen, change, pair)) CheckPair(pair, n);
        }
        EXPECT_EQ(n.Faults(), 0) << n.first;
        faults += n.Faults();
        char line[240];
        std::snprintf(
            line, sizeof line,
            "%s: %d pairs, %d differ, %d not first, %d many, %d off, %d lost end, %d inside, %d false "
            "crossings\n",
            kChangeNames[i], n.pairs, n.differ, n.notFirst, n.many, n.off, n.lostEnd, n.inside,
            n.falseCrossing);
        table += line;
        if (std::getenv("Z5_PROPERTY_CURVES") && !n.first.empty()) table += "  first: " + n.first + "\n";
    }
    RecordProperty("table", table);
    if (std::getenv("Z5_PROPERTY_CURVES")) std::printf("%s%d faults\n", table.c_str(), faults);
}

} // namespace twins_test

namespace twins_test {

// Polylines (order 2 NURBS, some rational) against copies moved by 4-5
// contact tolerances, that turn back at corners by 150 to 179 degrees: at
// such a hairpin the copy crosses the other leg a little off the corner
// (2e-8 .. 5e-7 of a leg), at an angle, once. Each copy meets its curve in
// exactly the crossings of the segments (worked out in rational
// arithmetic), and nothing else; the copy's points beyond a hairpin's
// corners lie nearer the other leg than the leg crossed, and the sides are
// told from that leg (SidesChangeAt). Both orders alike.
TEST(Twins, ACopyMovedAcrossAHairpinCrossesItOnce) {
    struct Case {
        std::vector<MbCartPoint> a, b;
        std::vector<double> weights, knots;
        std::vector<MbCartPoint> crossings;
    };
    const Case cases[] = {
        {{{-39.023212229931822, 32.055100848749788},
          {76.236607205776636, 45.755127206314114},
          {11.867748502925537, 14.029548831252058},
          {82.541393402100994, 63.682337776230781},
          {33.040556757348654, 13.302019179069376},
          {67.17061257920858, 1.9216583161841214}},
         {{-39.023212486322137, 32.055101368946836},
          {76.236606949386314, 45.755127726511162},
          {11.867748246535218, 14.029549351449104},
          {82.541393145710671, 63.68233829642783},
          {33.040556500958338, 13.302019699266422},
          {67.170612322818258, 1.9216588363811673}},
         {1, 1, 1, 1, 1, 1},
         {-1.5205373086903284, -1.5205373086903284, -0.70657074142496556, -0.13035625318767974,
          1.2859050659418871, 2.2173022943520744, 3.9853480628097389, 3.9853480628097389},
         {{76.236605477037983, 45.755127000832573},
          {53.112332153513783, 43.006526876497702},
          {63.431684201139838, 44.233106926142156},
          {54.30765465810412, 34.946970641882345},
          {53.112334296729408, 43.006527681916999},
          {11.867751586313506, 14.029550997530766},
          {82.541390923876818, 63.682336035118631},
          {63.431685682736848, 44.233107652920062},
          {54.307657378087939, 34.94697262904949},
          {33.040557079065209, 13.302019506501873}}},
        {{{64.574933719457064, 0.88046726643972306},
          {-60.214506801985735, 28.078777668459225},
          {45.551822514173736, -20.194265131120453},
          {-68.429687180413183, -18.434861936100518}},
         {{64.574933729303226, 0.88046790431553312},
          {-60.214506792139566, 28.078778306335035},
          {45.551822524019904, -20.194264493244642},
          {-68.429687170567021, -18.434861298224707}},
         {1.6372670733223524, 1.8893384439597787, 0.40780603711343894, 0.94090209779279499},
         {2.9951753901089297, 2.9951753901089297, 3.9646387136531858, 5.0943944209033134, 6.7043548697082382,
          6.7043548697082382},
         {{-60.214504108143764, 28.078777081326614}, {45.551821067321043, -20.194264470759236}}},
        {{{-83.036999746786123, 22.684579872642928},
          {0.87035414733752248, 85.03883026960051},
          {-25.946863592788461, 28.973578086044171},
          {-21.096607597206656, 47.416413312433491}},
         {{-83.036999425865062, 22.684579440793673},
          {0.87035446825857732, 85.038829837751251},
          {-25.946863271867407, 28.973577654194916},
          {-21.096607276285603, 47.41641288058424}},
         {4.6430498281283183, 1.868697552333654, 2.3955287800894993, 0.25346455094947867},
         {1.3577570171885327, 1.3577570171885327, 1.8543329417207979, 2.5644067157420363, 4.4553699121670949,
          4.4553699121670949},
         {{0.87035364987543895, 85.038829229584451}, {-25.946862627645128, 28.973580103815173}}},
        {{{-10.035825315432511, 15.219523695872024},
          {-15.480648785276815, -0.24218815892891321},
          {13.295644901032464, 0.032762090961281132},
          {-0.50982766147216374, -3.7640859601016992},
          {15.444961411386714, -0.93217911278262378},
          {-2.8934528057645554, -3.8753072867182521}},
         {{-10.035825313979782, 15.219523543829272},
          {-15.480648783824085, -0.24218831097166524},
          {13.295644902485193, 0.032761938918529111},
          {-0.50982766001943347, -3.7640861121444513},
          {15.444961412839444, -0.93217926482537583},
          {-2.8934528043118251, -3.8753074387610043}},
         {0.20153402712143212, 2.4268390137983462, 0.34479988208403645, 2.1006328190229984,
          0.86161742316483358, 2.2004032652369503},
         {0.8668634198010472, 0.8668634198010472, 2.0369693140436218, 3.8469055110942096, 4.5705102015280925,
          6.475227297435743, 6.9625413854341289, 6.9625413854341289},
         {{-15.480648730096746, -0.24218815840168154},
          {13.295644328249953, 0.032761933431855794},
          {1.8591063216911372, -3.1125702415091125},
          {-0.50982609842845727, -3.7640856826681239},
          {15.444952457108789, -0.93218070212867254},
          {1.8591089821705844, -3.1125696622534349}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crossings.size());
        const MbNurbs a = FromText(2, c.a, c.weights, c.knots), b = FromText(2, c.b, c.weights, c.knots);
        const double size = PairExtent(a, b), tol = ContactTolerance(size);
        const double move = (c.b[0] - c.a[0]).Length();
        ASSERT_GT(move, 4.0 * tol);
        for (const bool bFirst : {false, true}) {
            SCOPED_TRACE(bFirst ? "copy first" : "curve first");
            const std::vector<Meeting> got = Meetings(a, b, bFirst);
            EXPECT_EQ(got.size(), c.crossings.size());
            for (const MbCartPoint& x : c.crossings) {
                bool found = false;
                for (const Meeting& m : got)
                    found = found || (m.state == 0 && m.p.DistanceToPoint(x) <= 1e-9 * size);
                EXPECT_TRUE(found) << x.x << " " << x.y;
            }
            for (const Meeting& m : got)
                EXPECT_TRUE(SidesChangeAt(a, b, m.ta, m.tb, tol, SideBeyond(move, tol)))
                    << m.ta << " " << m.tb;
        }
    }
}

} // namespace twins_test

namespace twins_test {

// A curve lying on a line but for narrow bumps that cross it (1e-4 deep, a
// 300th of the curve long, each from one side to the other): it meets the
// line, as an order 2 NURBS from its start to its end, in a crossing at
// each bump, however the steps of a walk along it fall. The flat parts
// between are no common stretch reaching past a bump.
TEST(Twins, NarrowBumpsAcrossALineKeepTheirCrossings) {
    SArray<MbCartPoint> pts;
    const int n = 1001;
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(0.1 * i, 0.0));
    const int bumps[] = {403, 611, 777};
    for (const int b : bumps) {
        pts[uint32_t(b)].y = 1e-4;
        pts[uint32_t(b + 1)].y = -1e-4;
    }
    const MbNurbs wave(3, pts, false);
    SArray<MbCartPoint> ends;
    ends.Add(pts[0]);
    ends.Add(pts[uint32_t(n - 1)]);
    const MbNurbs line(2, ends, false);
    for (const bool lineFirst : {false, true}) {
        SCOPED_TRACE(lineFirst ? "line first" : "wave first");
        const std::vector<Meeting> got = Meetings(wave, line, lineFirst);
        for (const int b : bumps) {
            // The bump crosses the line midway between its two poles.
            const double x = 0.1 * (b + 0.5);
            bool crossing = false;
            for (const Meeting& m : got)
                crossing = crossing || (m.state == 0 && std::fabs(m.p.x - x) <= 0.05);
            EXPECT_TRUE(crossing) << "bump at " << x << ", " << got.size() << " points";
        }
    }
}

} // namespace twins_test

namespace twins_test {

// A curve lying on a line but for narrow bumps to one side of it (1e-4
// high, a 300th of the curve long) away from the places a walk along it in
// 64ths comes to and from its records: records at the two ends alone are
// not joined into a common stretch over the bumps, in either order.
TEST(Twins, BumpsBetweenTheStepsOfAWalkPartTheCurves) {
    SArray<MbCartPoint> pts;
    const int n = 1001;
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(0.1 * i, 0.0));
    for (const int b : {130, 370, 620, 880}) pts[uint32_t(b)].y = 1e-4;
    const MbNurbs wave(3, pts, false);
    SArray<MbCartPoint> ends;
    ends.Add(pts[0]);
    ends.Add(pts[uint32_t(n - 1)]);
    const MbNurbs line(2, ends, false);
    const double tol = ContactTolerance(PairExtent(wave, line));
    for (const bool lineFirst : {false, true}) {
        SCOPED_TRACE(lineFirst ? "line first" : "wave first");
        const MbCurve2D& c1 = lineFirst ? static_cast<const MbCurve2D&>(line) : wave;
        const MbCurve2D& c2 = lineFirst ? static_cast<const MbCurve2D&>(wave) : line;
        SArray<MbCrossPoint> records;
        // The ends and a touch on the flat between the second and third
        // bumps (x 50, the wave's parameter 499.5, the line's 0.5).
        for (const double share : {0.0, 0.5, 1.0}) {
            const double t1 = c1.GetTMin() + (c1.GetTMax() - c1.GetTMin()) * share;
            records.Add(TouchRecord(c1, c2, t1, c2.GetTMin() + (c2.GetTMax() - c2.GetTMin()) * share,
                                    PointAt(c1, t1)));
        }
        JoinCommonStretches(records, 0, tol);
        // The touch is no point inside a stretch from end to end.
        EXPECT_EQ(records.Count(), 3u);
    }
}

} // namespace twins_test

namespace twins_test {

// Both orders of a curve a against its offset by d, within the contact
// tolerance of a: the same points, the ends of the common stretch, and
// beside those only points of one contact about a's parameter turn (within
// the clustering distance of its point), crossings there where crosses is
// set (the offset loops over a turn of a tighter than d, and reaches its
// other arm) and none where not; each point on both curves.
void ExpectOffsetMeetsOnlyAtTheTurn(const MbNurbs& a, double d, bool crosses, double turn) {
    const MbOffsetCurve b(a, d);
    const double tol = ContactTolerance(PairExtent(a, b)), cluster = kContactClusterShare * PairExtent(a, b);
    EXPECT_EQ(OffsetLoopsOverATurn(a, d), crosses);
    const std::vector<Meeting> ab = Meetings(a, b, false), ba = Meetings(a, b, true);
    EXPECT_TRUE(SameAnswer(ab, ba, tol)) << ab.size() << " points against " << ba.size();
    EXPECT_TRUE(FirstOnFirst(a, b));
    const MbCartPoint at = PointAt(a, turn), ends[2] = {PointAt(a, a.GetTMin()), PointAt(a, a.GetTMax())};
    for (const bool bFirst : {false, true}) {
        SCOPED_TRACE(bFirst ? "offset first" : "curve first");
        const std::vector<Meeting>& got = bFirst ? ba : ab;
        EXPECT_FALSE(CheckStretch(a, got, a.GetTMin(), a.GetTMax(), 2.0 * tol).lostEnd);
        int crossings = 0;
        for (const Meeting& m : got) {
            EXPECT_LE(PointAt(a, m.ta).DistanceToPoint(m.p), tol);
            EXPECT_LE(PointAt(b, m.tb).DistanceToPoint(m.p), tol);
            if (m.p.DistanceToPoint(ends[0]) <= 2.0 * tol || m.p.DistanceToPoint(ends[1]) <= 2.0 * tol)
                continue;
            EXPECT_LE(m.p.DistanceToPoint(at), cluster) << m.ta << " (" << m.p.x << ", " << m.p.y << ")";
            crossings += m.state == 0 ? 1 : 0;
        }
        EXPECT_EQ(crossings > 0, crosses);
    }
}

// An order 4 NURBS that turns about within 1.3e-8 at t = 2.1192 (its speed
// there nearly 0), against its offset by -3.48e-8 (0.43 of the pair's
// contact tolerance): the offset over the turn reaches its other arm, and
// crosses the curve there; elsewhere the two are one geometry to the
// tolerance, met in a common stretch by their two ends. Both orders alike.
TEST(Twins, OffsetBeyondATightTurnCrossesOnlyThere) {
    const MbNurbs a =
        FromText(4,
                 {{15.576398178171303, 13.015510043125019},
                  {-36.735531842464184, -43.274510918180766},
                  {-20.364950256407308, 13.358989563861975},
                  {-0.69985914012876549, 42.086317701703649},
                  {35.78363849103232, -3.9945335128859369},
                  {15.405302879983736, -48.111417839101513},
                  {26.787413879583369, -14.012318407196943}},
                 {1, 1, 1, 1, 1, 1, 1},
                 {-1.9718089402532906, -1.9718089402532906, -1.9718089402532906, -1.9718089402532906,
                  -0.11566692032444514, -0.11566692032444514, 1.6144401195439655, 2.5224340966461849,
                  2.5224340966461849, 2.5224340966461849, 2.5224340966461849});

    // The offset into the turn by more than its radius, out of it, and into
    // it by less than its radius.
    const struct {
        double d;
        bool crosses;
    } cases[] = {{-3.4845000944745641e-08, true}, {3.4845000944745641e-08, false}, {-0.5e-8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        ExpectOffsetMeetsOnlyAtTheTurn(a, c.d, c.crosses, 2.1192);
    }
}

// A rational order 5 NURBS of size 12.2 that turns about within 3.9e-12 at
// t = 3.11180 (in 40 digits; its speed there 1e-4) and round a turn of
// radius 2.02e-3 at t = 0.00877, against its offset by 1.01e-8 (0.82 of
// the pair's contact tolerance): the offset loops over the first turn and
// crosses the curve there, and stays on one side of it round the second,
// where the search met the two in 115 crossings. The walk along the two
// from end to end, refused for the change of side at the first turn, left
// them all standing (129 points in both orders).
TEST(Twins, OffsetLoopingOverOneTurnMeetsNothingRoundAnother) {
    const MbNurbs a =
        FromText(5,
                 {{-3.9337158316264946, 5.3399600016520585},
                  {6.3090982981005039, -2.3820896605857245},
                  {0.32863483389725623, 2.0989409076326586},
                  {-4.0619967219953557, -1.4210498821955344},
                  {0.72984154576291171, 0.0042255586372350606},
                  {5.0481660107986785, 0.80944656571581231},
                  {-7.1126256219332697, -1.7628408974043444},
                  {2.4797674635283888, 3.1181567251796141},
                  {-2.1213769587137774, 2.4091651627244905}},
                 {0.28361856111832617, 4.9182593266976413, 0.83616994508791831, 0.96240945957900281,
                  0.48138971858689344, 1.2937851976204193, 0.58221828454228086, 1.6894293037432511,
                  2.3708239483963958},
                 {-0.32885242991783148, -0.32885242991783148, -0.32885242991783148, -0.32885242991783148,
                  -0.32885242991783148, 0.79757867038353503, 2.1758874619424038, 3.4242935536891554,
                  3.7677501981254107, 4.1641813483252292, 4.1641813483252292, 4.1641813483252292,
                  4.1641813483252292, 4.1641813483252292});
    ExpectOffsetMeetsOnlyAtTheTurn(a, 1.0055957540008287e-08, true, 3.1118);
}

} // namespace twins_test

namespace twins_test {

// An open curve on part of a closed one: an arc on a circle, pieces of the
// circle and of a closed NURBS, within their ranges and across their seams.
// They meet in the stretch from the open
// curve's start to its end, given by its two ends, in either order.
TEST(Twins, OpenCurveOnPartOfAClosedOneIsOneCommonStretch) {
    const MbCircle circle(MbCartPoint(3.0, -2.0), 7.5);
    SArray<MbCartPoint> loop;
    for (const MbCartPoint q : {MbCartPoint(0.0, 0.0), MbCartPoint(6.0, -1.0), MbCartPoint(11.0, 3.0),
                                MbCartPoint(9.0, 9.0), MbCartPoint(4.0, 7.5), MbCartPoint(-2.0, 5.0)})
        loop.Add(q);
    const MbNurbs ring(4, loop, true);
    ASSERT_TRUE(ring.IsClosed());
    const double lo = ring.GetTMin(), range = ring.GetTMax() - lo;
    struct Case {
        const MbCurve2D* whole;
        std::unique_ptr<MbCurve2D> piece;
    } cases[] = {
        {&circle, std::make_unique<MbArc>(MbCartPoint(3.0, -2.0), 7.5, 1.0, 4.0, 1)},
        {&circle, std::unique_ptr<MbCurve2D>(circle.Trimmed(0.5, 2.0, 1))},
        {&circle, std::unique_ptr<MbCurve2D>(circle.Trimmed(5.5, 1.0, 1))},
        {&ring, std::unique_ptr<MbCurve2D>(ring.Trimmed(lo + 0.2 * range, lo + 0.6 * range, 1))},
        {&ring, std::unique_ptr<MbCurve2D>(ring.Trimmed(lo + 0.8 * range, lo + 0.3 * range, 1))},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.piece) << &c - cases;
        SCOPED_TRACE(testing::Message() << c.piece->GetTMin() << " .. " << c.piece->GetTMax());
        ASSERT_FALSE(c.piece->IsClosed());
        ExpectCommonStretch(*c.piece, *c.whole, c.piece->GetTMin(), c.piece->GetTMax());
    }
}

} // namespace twins_test

namespace twins_test {

// Curves that share a stretch inside both and part at its ends, at an
// angle or tangentially: polylines (order 2 NURBS) along one segment, a
// segment along part of it, cubics with a straight span on one line (its
// knots 1 and 2, at 23/12 and 37/12 along it), and a segment on part of
// that span. Each pair meets in the stretch from where the curves meet to
// where they part, given by its two ends (their places exact), in either
// order. The walk along a common stretch found its ends only at curve
// ends: these were left to the merge, which dropped the touches inside.
TEST(Twins, CurvesThatPartMeetInTheStretchTheyShare) {
    const MbNurbs up(2, Pts({{0, 1}, {1, 0}, {3, 0}, {4, 1}}), false);
    const MbNurbs down(2, Pts({{0, -1}, {1, 0}, {3, 0}, {4, -1}}), false);
    const MbNurbs across(2, Pts({{0, -1}, {1, 0}, {3, 0}, {4, 2}}), false);
    const MbNurbs segment(2, Pts({{2, 0}, {5, 0}}), false);
    const MbNurbs cubicUp(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}), false);
    const MbNurbs cubicDown(4, Pts({{0, -2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}}), false);
    const struct {
        const char* what;
        const MbNurbs &a, &b;
        MbCartPoint from, to; // the stretch's ends
    } cases[] = {
        {"polylines leaving to either side", up, down, {1, 0}, {3, 0}},
        {"polylines leaving to one side", up, across, {1, 0}, {3, 0}},
        {"a segment on a polyline", up, segment, {2, 0}, {3, 0}},
        {"cubics with a straight span", cubicUp, cubicDown, {23.0 / 12.0, 0}, {37.0 / 12.0, 0}},
        {"a segment on a straight span", cubicUp, segment, {2, 0}, {37.0 / 12.0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectStretchBetween(c.a, c.b, c.from, c.to);
    }
}

// An open rational quadratic on part of a circle (the circle, and its
// rational form, whose ends meet at (1, 0)) that then leaves it: a quarter
// from (1, 0) to (0, 1), or half from (0, -1) across the circle's seam
// and across the ends of the rational form (an open curve that closes on
// itself there along one tangent: the stretch goes on over them; it was
// given as one stretch up to them, every point beyond left as found), then
// a segment at an angle or along the tangent; one that comes onto the circle
// along its tangent first. An open cubic on part of a closed cubic that
// leaves it along the tangent or at an angle. Each pair meets in the
// stretch the open curve lies on the closed one, given by its two ends
// (poles of the open curve), in either order.
TEST(Twins, OpenCurveThatLeavesAClosedOneMeetsItInTheStretchOnIt) {
    const MbCircle round(MbCartPoint(0, 0), 1.0);
    MbNurbs circle;
    ASSERT_TRUE(round.Nurbs(circle, false));
    const double h = std::sqrt(0.5);
    auto quadratic = [](std::vector<MbCartPoint> pts, std::vector<double> wts, std::vector<double> knots) {
        return FromText(3, pts, wts, knots);
    };
    const MbNurbs atAngle =
        quadratic({{1, 0}, {1, 1}, {0, 1}, {-0.5, 1.5}, {-1, 2}}, {1, h, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 2});
    const MbNurbs alongTangent =
        quadratic({{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-2, 1}}, {1, h, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 2});
    const MbNurbs acrossSeam = quadratic({{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-0.5, 1.5}, {-1, 2}},
                                         {1, h, 1, h, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
    const MbNurbs onAndOff = quadratic({{1, -1}, {1, -0.5}, {1, 0}, {1, 1}, {0, 1}, {-0.5, 1.5}, {-1, 2}},
                                       {1, 1, 1, h, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
    // A cubic piece of the closed cubic from its parameter 0 to 1.5, its end
    // poles on the ring, then a straight span from the last pole, along the
    // last leg (the tangent) or turned from it.
    const MbNurbs ring = ClosedCubic(false);
    MbNurbs piece;
    ASSERT_TRUE(ring.NurbsPlus(piece, 0.0, 1.5));
    auto leaving = [&](double turn) {
        const SArray<MbCartPoint>& p = piece.GetPoints();
        const SArray<double>& k = piece.GetKnots();
        std::vector<MbCartPoint> pts(p.begin(), p.end());
        const MbCartPoint last = pts.back();
        const MbVector leg = last - pts[pts.size() - 2];
        const MbVector d(leg.x * std::cos(turn) - leg.y * std::sin(turn),
                         leg.x * std::sin(turn) + leg.y * std::cos(turn));
        for (const double f : {1.0, 2.0, 3.0}) pts.push_back(last + d * f);
        std::vector<double> knots(k.begin(), k.end() - 1);
        for (int i = 0; i < 4; ++i) knots.push_back(k[k.Count() - 1] + 1.0);
        return FromText(4, pts, std::vector<double>(pts.size(), 1.0), knots);
    };
    const MbNurbs cubicAlong = leaving(0.0), cubicTurned = leaving(0.5);
    const MbCartPoint pieceStart = piece.GetPoints()[0],
                      pieceEnd = piece.GetPoints()[piece.GetPoints().Count() - 1];
    const struct {
        const char* what;
        const MbNurbs& open;
        const MbCurve2D& closed;
        MbCartPoint from, to; // the stretch's ends
    } cases[] = {
        {"leaving at an angle", atAngle, circle, {1, 0}, {0, 1}},
        {"leaving along the tangent", alongTangent, circle, {1, 0}, {0, 1}},
        {"coming on along the tangent", onAndOff, circle, {1, 0}, {0, 1}},
        {"leaving a circle at an angle", atAngle, round, {1, 0}, {0, 1}},
        {"leaving a circle along the tangent", alongTangent, round, {1, 0}, {0, 1}},
        {"across a circle's seam", acrossSeam, round, {0, -1}, {0, 1}},
        {"across the ends of a circle's rational form", acrossSeam, circle, {0, -1}, {0, 1}},
        {"a cubic leaving along the tangent", cubicAlong, ring, pieceStart, pieceEnd},
        {"a cubic leaving at an angle", cubicTurned, ring, pieceStart, pieceEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.open.IsClosed());
        ExpectStretchBetween(c.open, c.closed, c.from, c.to);
    }
}

} // namespace twins_test

namespace twins_test {

// Splines that lie on the x axis over a span (their knots at 1.5 and 2.5,
// or 23/12 and 37/12) and leave it along it at the knots, from and to one
// side or across; one that starts on the axis and crosses it beyond. With
// the axis as a line or as a long segment, in either order: the stretch is
// given by its two ends and nothing beside them, one of them a crossing
// where the spline passes to the other side, both touches where it comes
// back; a crossing beyond the stretch stays one point.
TEST(Twins, SplineLeavingALineAlongItAtAKnotMeetsItInTheStretch) {
    const MbNurbs cubicAcross(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}}), false);
    const MbNurbs cubicBack(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}), false);
    const MbNurbs quadraticAcross(3, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, -2}}), false);
    const MbNurbs quadraticBack(3, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 2}}), false);
    const MbNurbs fromStart(4, Pts({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}, {6, 2}}), false);
    const MbLine line(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbNurbs segment(2, Pts({{-1, 0}, {9, 0}}), false);
    const struct {
        const char* what;
        const MbNurbs& spline;
        double from, to; // the x of the stretch's ends
        int crossings;   // of the two ends
        double beyond;   // the x of a crossing beyond the stretch, else 0
    } cases[] = {
        {"a cubic across", cubicAcross, 23.0 / 12.0, 37.0 / 12.0, 1, 0.0},
        {"a cubic back", cubicBack, 23.0 / 12.0, 37.0 / 12.0, 0, 0.0},
        {"a quadratic across", quadraticAcross, 1.5, 2.5, 1, 0.0},
        {"a quadratic back", quadraticBack, 1.5, 2.5, 0, 0.0},
        {"from the start, then across", fromStart, 1.0, 35.0 / 12.0, 0, 5.3974751931569154},
    };
    for (const auto& c : cases)
        for (const MbCurve2D* axis :
             {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&segment)})
            for (const bool bFirst : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (axis == &line ? ", the line" : ", the segment") +
                             (bFirst ? ", second first" : ", in order"));
                const std::vector<Meeting> got = Meetings(c.spline, *axis, bFirst);
                ASSERT_EQ(got.size(), c.beyond != 0.0 ? 3u : 2u);
                int ends = 0, crossings = 0;
                for (const Meeting& m : got) {
                    EXPECT_LE(std::fabs(m.p.y), 1e-14);
                    EXPECT_LE(PointAt(c.spline, m.ta).DistanceToPoint(m.p), 1e-12);
                    if (std::fabs(m.p.x - c.beyond) <= 1e-9) {
                        EXPECT_EQ(m.state, 0);
                        continue;
                    }
                    EXPECT_LE(std::min(std::fabs(m.p.x - c.from), std::fabs(m.p.x - c.to)), 1e-14) << m.p.x;
                    ++ends;
                    crossings += m.state == 0;
                }
                EXPECT_EQ(ends, 2);
                EXPECT_EQ(crossings, c.crossings);
            }
}

} // namespace twins_test

namespace twins_test {

// The touches the merge keeps out as inside a stretch the curves share are
// answered for by the common-stretch pass, whatever records the searches
// left: here none at all. A touch kept out on the straight span the cubics
// share (23/12 to 37/12 along the x axis, 0.2 of the pair's size) gives
// the span by its two ends; one kept out on a span 0.001 long (2e-4 of the
// size, shorter than a common stretch and than the clustering distance)
// and one where a parabola touches the axis are given back as one touch
// each. Either order of the curves.
TEST(Twins, TouchKeptOutIsAnsweredByTheCommonStretchPass) {
    const MbNurbs cubicUp(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}), false);
    const MbNurbs cubicDown(4, Pts({{0, -2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}}), false);
    const double e = 1e-3;
    const MbNurbs shortSpan(3, Pts({{0, 2}, {1, 0}, {1 + e, 0}, {1 + 2 * e, 0}, {2 + 2 * e, 2}}), false);
    const MbNurbs parabola(3, Pts({{-1, 1}, {0, -1}, {1, 1}}), false);
    const MbNurbs axis(2, Pts({{-1, 0}, {9, 0}}), false);
    const struct {
        const char* what;
        const MbNurbs &a, &b;
        double x;                     // the touch kept out, on the x axis
        std::vector<double> expected; // the x of the points given
    } cases[] = {
        {"a span the cubics share", cubicUp, cubicDown, 2.5, {23.0 / 12.0, 37.0 / 12.0}},
        {"a span shorter than a common stretch", shortSpan, axis, 1.001, {1.001}},
        {"a parabola touching the axis", parabola, axis, 0.0, {0.0}},
    };
    for (const auto& c : cases)
        for (const bool bFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bFirst ? ", second first" : ", in order"));
            const MbCurve2D& c1 = bFirst ? static_cast<const MbCurve2D&>(c.b) : c.a;
            const MbCurve2D& c2 = bFirst ? static_cast<const MbCurve2D&>(c.a) : c.b;
            const MbCartPoint at(c.x, 0.0);
            const MbCrossPoint touch =
                TouchRecord(c1, c2, c1.PointProjection(at), c2.PointProjection(at), at);
            ASSERT_LE(PointAt(c1, touch.t1).DistanceToPoint(at), 1e-14);
            ASSERT_LE(PointAt(c2, touch.t2).DistanceToPoint(at), 1e-14);
            SArray<MbCrossPoint> records;
            JoinCommonStretches(records, 0, ContactTolerance(PairExtent(c1, c2)), {touch});
            ASSERT_EQ(records.Count(), c.expected.size());
            for (const MbCrossPoint& r : records) {
                EXPECT_EQ(r.curve1, &c1);
                EXPECT_EQ(r.state, 1);
                double nearest = HUGE_VAL;
                for (const double x : c.expected)
                    nearest = std::min(nearest, r.p.DistanceToPoint(MbCartPoint(x, 0)));
                EXPECT_LE(nearest, 1e-12) << r.p.x << ", " << r.p.y;
                EXPECT_LE(PointAt(c1, r.t1).DistanceToPoint(r.p), 1e-12);
                EXPECT_LE(PointAt(c2, r.t2).DistanceToPoint(r.p), 1e-12);
            }
        }
}

// The pass that joins common stretches, handed touches along an open
// quadratic that runs on a circle's rational form (open, its ends meeting
// at (1, 0) along one tangent) from (0, -1) over those ends to (0, 1) and
// then leaves it, either curve first: one stretch from (0, -1) to (0, 1),
// given by its two ends, whichever curve it walks along.
TEST(Twins, StretchOverTheEndsOfACurveThatClosesOnItselfIsOne) {
    const MbCircle round(MbCartPoint(0, 0), 1.0);
    MbNurbs circle;
    ASSERT_TRUE(round.Nurbs(circle, false));
    ASSERT_FALSE(circle.IsClosed());
    const double h = std::sqrt(0.5);
    const MbNurbs open = FromText(3, {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-0.5, 1.5}, {-1, 2}},
                                  {1, h, 1, h, 1, 1, 1}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
    const double tol = ContactTolerance(PairExtent(open, circle));
    for (const bool circleFirst : {false, true}) {
        SCOPED_TRACE(circleFirst ? "circle first" : "open first");
        const MbCurve2D& c1 = circleFirst ? static_cast<const MbCurve2D&>(circle) : open;
        const MbCurve2D& c2 = circleFirst ? static_cast<const MbCurve2D&>(open) : circle;
        SArray<MbCrossPoint> records;
        for (const double t : {0.5, 1.0, 1.5}) {
            const MbCartPoint p = PointAt(open, t);
            records.Add(TouchRecord(c1, c2, c1.PointProjection(p), c2.PointProjection(p), p));
        }
        JoinCommonStretches(records, 0, tol);
        ASSERT_EQ(records.Count(), 2u);
        for (const MbCrossPoint& r : records) {
            EXPECT_LE(
                std::min(r.p.DistanceToPoint(MbCartPoint(0, -1)), r.p.DistanceToPoint(MbCartPoint(0, 1))),
                1e-14)
                << r.p.x << ", " << r.p.y;
            EXPECT_LE(PointAt(c1, r.t1).DistanceToPoint(r.p), 1e-14);
            EXPECT_LE(PointAt(c2, r.t2).DistanceToPoint(r.p), 1e-14);
        }
    }
}

} // namespace twins_test

namespace twins_test {

// Copies of rational and plain NURBS moved along a normal by a few contact
// tolerances, where the copy's side changes twice close together: between
// the two changes it dips to the other side by less than the tolerance (in
// 40 digits, the curve's parameters of the changes and the deepest gap:
// 6.2439535 and 6.2936945, 8.20e-8 at 6.2778, 0.67 of the tolerance;
// 4.1467376 and 4.1877968, 6.25e-8, 0.39; 0.04163701 and 0.04698749 about a
// double knot, 4.92e-8, 0.81). Over the long shallow contact the bound of
// the curves' stretches gave up, the foot of a point a doubling step out
// went astray, and a record of the other change lay between the sides: the
// dip was given a crossing. It is a touch in either order, and the first
// copy's crossing at 6.9094684, where its side changes by 3.6 tolerances
// before and 2.5 after within 0.01 of the parameter, stays a crossing. The
// last copy comes down to 0.9950 of the tolerance at -0.2025788 (beside a
// knot) and stays within 1.01 of it on that side to 0.0; its side changes
// only at 0.3450765. The side found beyond that long shallow contact, where
// only a search finds no parting, was taken by the two groups of records at
// the dip, each given a crossing.
TEST(Twins, MovedCopyDippingWithinTheToleranceTouches) {
    const struct {
        int k;
        std::vector<MbCartPoint> pts;
        std::vector<double> w, knots;
        MbVector move;
        double lo, hi, crossing; // the dip's stretch of a, a crossing of a (or 0)
    } cases[] = {
        {5,
         {{58.86230131181496, -11.272277958664723},
          {-6.6197959068126195, -46.114799556326687},
          {-1.8490448715296992, 44.149443984910022},
          {-62.99750666745976, 0.45668115819702848},
          {26.902631454851871, -17.523887520607339},
          {-33.360455312135571, -33.721944568317127},
          {23.701015528681069, -27.958125432925939},
          {-6.0069660816092494, -32.858540785889005},
          {28.693842349247959, 27.806426027822724},
          {-51.446637684351238, 8.8461156847520499}},
         {1.4826306007584811, 0.84251499947603359, 0.7697738828926004, 0.86929773193502957,
          0.40763262394665706, 1.1828120040661856, 0.93248985310874788, 4.5702401740604417,
          3.0144445147009375, 0.37237521566962634},
         {2.3051734044495271, 2.3051734044495271, 2.3051734044495271, 2.3051734044495271, 2.3051734044495271,
          3.4810844918096961, 4.7223714026175445, 5.6938894269126816, 6.1764463203487363, 6.6217116650434695,
          6.9404392460546145, 6.9404392460546145, 6.9404392460546145, 6.9404392460546145, 6.9404392460546145},
         {1.5274071890052181e-06, -2.1932966910296539e-07},
         6.2,
         6.34,
         6.9094684},
        {4,
         {{24.048191127726028, -62.748557785867987},
          {-39.381188135488259, 54.569450625402851},
          {26.736451451450691, -4.5596367220164638},
          {-31.142746697049354, -23.441224560148626},
          {49.082587359328016, 52.265485586531639},
          {-50.582266147770227, -33.09814008600118},
          {60.00862808817709, 78.69544784875859}},
         {0.65425192114644204, 0.31423949454261102, 3.1323368077548461, 2.9787532559383312,
          0.53204041907410604, 0.36464608240489249, 0.8081052070017043},
         {0.0071398879729729359, 0.0071398879729729359, 0.0071398879729729359, 0.0071398879729729359,
          0.41364170314782633, 1.9550454448910526, 3.7991080584520383, 5.4405045310351721, 5.4405045310351721,
          5.4405045310351721, 5.4405045310351721},
         {-1.8048749214197817e-06, 3.7419524369165534e-06},
         4.1,
         4.24,
         0.0},
        {4,
         {{11.867719848006082, 17.374540541062572},
          {7.5898038053505843, -10.508562759044057},
          {-7.710279512755946, 17.821822238517441},
          {9.9718309163230501, -32.233103338710599},
          {10.081894220557494, -25.229598559979234},
          {16.23447416190379, 6.7367755390167829},
          {-15.3644936540305, 26.507969482163887}},
         {1, 1, 1, 1, 1, 1, 1},
         {-2.7407588238221425, -2.7407588238221425, -2.7407588238221425, -2.7407588238221425,
          -1.2122844550859244, 0.045864239781885141, 0.045864239781885141, 0.5519197671669791,
          0.5519197671669791, 0.5519197671669791, 0.5519197671669791},
         {-1.1607787568014627e-07, -4.2473989981559279e-06},
         0.03,
         0.06,
         0.0},
        {4,
         {{-6.3755944209312858, 16.172886296164222},
          {-38.262000090027833, 5.1242787332620452},
          {6.2668259862371087, -12.180134070538507},
          {8.2098782432728257, -15.39620923232993},
          {37.978225603139073, 29.535150435184498},
          {43.850856182617527, 25.427805447954718},
          {7.5630777589082001, 35.461620177861057},
          {37.31549625360713, 2.8316342775125349}},
         {2.3514454295292411, 2.0449161321021871, 1.4282648291064179, 0.24870465976457987,
          0.29908122598412601, 1.158353890388695, 2.2056357583953581, 3.426641756236362},
         {-0.51540807265559652, -0.51540807265559652, -0.51540807265559652, -0.51540807265559652,
          -0.20239022477003343, 0.7805975243794615, 1.5701818457067018, 3.3010017867979347,
          5.1119210690179244, 5.1119210690179244, 5.1119210690179244, 5.1119210690179244},
         {1.0684655855997341e-06, -3.3158590925843643e-07},
         -0.21,
         -0.15,
         0.0},
    };
    for (const auto& c : cases) {
        const MbNurbs a = FromText(c.k, c.pts, c.w, c.knots);
        MbNurbs b(a);
        b.Move(c.move);
        SCOPED_TRACE(c.lo);
        const double tol = ContactTolerance(PairExtent(a, b));
        const std::vector<Meeting> ab = Meetings(a, b, false), ba = Meetings(a, b, true);
        EXPECT_TRUE(SameAnswer(ab, ba, 2.0 * tol)) << ab.size() << " points against " << ba.size();
        for (const bool bFirst : {false, true}) {
            SCOPED_TRACE(bFirst ? "copy first" : "curve first");
            int inDip = 0;
            bool crossing = false;
            for (const Meeting& m : bFirst ? ba : ab) {
                if (m.ta > c.lo && m.ta < c.hi) {
                    ++inDip;
                    EXPECT_EQ(m.state, 1) << "a crossing at " << m.ta;
                }
                crossing = crossing || (m.state == 0 && std::fabs(m.ta - c.crossing) <= 1e-6);
            }
            EXPECT_GE(inDip, 1);
            EXPECT_TRUE(crossing || c.crossing == 0.0);
        }
    }
}

} // namespace twins_test

namespace twins_test {

// Curves that share a stretch inside both and leave it, each to its own
// side: polylines (order 2 NURBS) along one segment from (1, 0) to (3, 0),
// cubics with a straight span on the x axis from 23/12 to 37/12. Where the
// first lies on one side of the second before the stretch and on the other
// after it, the curves cross over the stretch: one of its two ends is a
// crossing, the other a touch (both were touches for the cubics). Where it
// leaves on the side it came from, both ends are touches (the polylines'
// were both crossings). Either order of the curves.
TEST(Twins, StretchEndsTellWhetherTheCurvesCrossOverIt) {
    const MbNurbs up(2, Pts({{0, 1}, {1, 0}, {3, 0}, {4, 1}}), false);
    const MbNurbs down(2, Pts({{0, -1}, {1, 0}, {3, 0}, {4, -1}}), false);
    const MbNurbs across(2, Pts({{0, -1}, {1, 0}, {3, 0}, {4, 2}}), false);
    const MbNurbs cubicUp(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}), false);
    const MbNurbs cubicDown(4, Pts({{0, -2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}}), false);
    const MbNurbs cubicFalling(4, Pts({{0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, -2}}), false);
    const MbNurbs cubicRising(4, Pts({{0, -2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}}), false);
    const struct {
        const char* what;
        const MbNurbs &a, &b;
        double from, to; // the x of the stretch's ends, on the x axis
        int crossings;   // of the two ends
    } cases[] = {
        {"polylines leaving to either side", up, down, 1.0, 3.0, 0},
        {"polylines crossing over the segment", up, across, 1.0, 3.0, 1},
        {"cubics leaving to either side", cubicUp, cubicDown, 23.0 / 12.0, 37.0 / 12.0, 0},
        {"cubics crossing over the span", cubicFalling, cubicRising, 23.0 / 12.0, 37.0 / 12.0, 1},
    };
    for (const auto& c : cases)
        for (const bool bFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bFirst ? ", second first" : ", in order"));
            const std::vector<Meeting> got = Meetings(c.a, c.b, bFirst);
            ASSERT_EQ(got.size(), 2u);
            int crossings = 0;
            for (const Meeting& m : got) {
                EXPECT_LE(std::fabs(m.p.y), 1e-14);
                EXPECT_LE(std::min(std::fabs(m.p.x - c.from), std::fabs(m.p.x - c.to)), 1e-14) << m.p.x;
                crossings += m.state == 0;
            }
            EXPECT_LE(std::fabs(got[0].p.x - got[1].p.x), c.to - c.from + 1e-14);
            EXPECT_GE(std::fabs(got[0].p.x - got[1].p.x), c.to - c.from - 1e-14);
            EXPECT_EQ(crossings, c.crossings);
        }
}

} // namespace twins_test

namespace twins_test {

// Curves that share a stretch about the clustering distance long (a
// thousandth of the pair's size) and leave it, to the other side (they
// cross over it) or to the side they came from: polylines (order 2
// NURBS) along one segment, cubics with a straight span, a cubic against
// a polyline along its span. A stretch shorter than the clustering distance is one point,
// a crossing where the curves cross over it and a touch where they leave
// it on the side they came from; a longer one is given by both ends, one
// of them a crossing where the curves cross over it. At the distance
// itself either. Either order of the curves.
TEST(Twins, ShortStretchIsOnePointLabelledByTheSidesBeyondIt) {
    // The pair about a stretch of length len, crossing over it or not,
    // and the distance between the stretch's ends where it is not len.
    struct Pair {
        std::unique_ptr<MbCurve2D> a, b;
        double chord = 0.0;
    };
    auto polyPoints = [](double len, bool across, bool first) {
        const double y0 = first ? 1.0 : -1.0, y1 = across ? -y0 : y0;
        return Pts({{0, y0}, {1, 0}, {1 + len, 0}, {3, y1}});
    };
    auto cubic = [](double len, bool across, bool first) {
        // The span [1, 2] of the knots runs along the x axis, 14/12 as long
        // as the spacing of the points on it.
        const double s = len * 12.0 / 14.0, y0 = first ? 2.0 : -2.0, y1 = across ? -y0 : y0;
        return new MbNurbs(4,
                           Pts({{0, y0},
                                {2.5 - 1.5 * s, 0},
                                {2.5 - 0.5 * s, 0},
                                {2.5 + 0.5 * s, 0},
                                {2.5 + 1.5 * s, 0},
                                {5, y1}}),
                           false);
    };
    const struct {
        const char* what;
        std::function<Pair(double len, bool across)> make;
    } classes[] = {
        {"order 2 NURBS",
         [&](double len, bool across) {
             return Pair{std::make_unique<MbNurbs>(2, polyPoints(len, across, true), false),
                         std::make_unique<MbNurbs>(2, polyPoints(len, across, false), false)};
         }},
        {"cubics",
         [&](double len, bool across) {
             return Pair{std::unique_ptr<MbCurve2D>(cubic(len, across, true)),
                         std::unique_ptr<MbCurve2D>(cubic(len, across, false))};
         }},
        {"polylines",
         [&](double len, bool across) {
             return Pair{std::make_unique<MbPolyline>(polyPoints(len, across, true), false),
                         std::make_unique<MbPolyline>(polyPoints(len, across, false), false)};
         }},
        {"arc and contour",
         [&](double len, bool across) {
             // The unit circle's arc over [-1, 1]; the contour comes to it
             // from outside, runs along it over len and leaves inward
             // (across) or outward.
             auto contour = std::make_unique<MbContour>();
             const MbCartPoint p1(std::cos(-len / 2), std::sin(-len / 2)),
                 p2(std::cos(len / 2), std::sin(len / 2));
             contour->AddSegment(new MbLineSegment(MbCartPoint(1.5, -0.5), p1));
             contour->AddSegment(new MbArc(MbCartPoint(0, 0), 1.0, -len / 2, len / 2, 1));
             contour->AddSegment(
                 new MbLineSegment(p2, across ? MbCartPoint(0.5, 0.5) : MbCartPoint(1.5, 0.5)));
             return Pair{std::make_unique<MbArc>(MbCartPoint(0, 0), 1.0, -1.0, 1.0, 1), std::move(contour),
                         2.0 * std::sin(len / 2)};
         }},
        {"cubic and polyline",
         [&](double len, bool across) {
             const double y1 = across ? 2.0 : -2.0;
             return Pair{std::unique_ptr<MbCurve2D>(cubic(len, across, true)),
                         std::make_unique<MbNurbs>(
                             2, Pts({{0, -2}, {2.5 - 0.5 * len, 0}, {2.5 + 0.5 * len, 0}, {5, y1}}), false)};
         }},
    };
    for (const auto& c : classes)
        for (const bool across : {false, true}) {
            const Pair ref = c.make(1e-3, across);
            const double size = PairExtent(*ref.a, *ref.b), cluster = kContactClusterShare * size;
            for (const double share : {0.5, 0.999, 1.0, 1.001, 2.0})
                for (const bool bFirst : {false, true}) {
                    const double len = share * cluster;
                    SCOPED_TRACE(std::string(c.what) + (across ? ", across" : ", same side") + ", " +
                                 std::to_string(share) + " of the distance" +
                                 (bFirst ? ", second first" : ""));
                    const Pair pair = c.make(len, across);
                    const std::vector<Meeting> got = Meetings(*pair.a, *pair.b, bFirst);
                    int crossings = 0;
                    for (const Meeting& m : got) {
                        EXPECT_LE(pair.a->DistanceToPoint(m.p), 1e-12 * size);
                        EXPECT_LE(pair.b->DistanceToPoint(m.p), 1e-12 * size);
                        crossings += m.state == 0;
                    }
                    // At the distance itself either.
                    const size_t lo = share > 1.0 ? 2 : 1, hi = share < 1.0 ? 1 : 2;
                    EXPECT_TRUE(got.size() >= lo && got.size() <= hi) << got.size();
                    if (got.size() == 2u) {
                        EXPECT_NEAR(got[0].p.DistanceToPoint(got[1].p), pair.chord > 0.0 ? pair.chord : len,
                                    1e-9 * size);
                    }
                    EXPECT_EQ(crossings, across ? 1 : 0);
                }
        }
}

} // namespace twins_test
