// Contacts at the ends and corners of NURBS within rounding, and the
// self-crossings of NURBS, contours and polylines: the worked cases, then
// seeded random curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/either_way.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace contact_and_self_crossing_test {

using namespace geotest;

namespace {

// Builds the curve on the heap and returns a raw pointer, so the caller must wrap it in a
// unique_ptr or hand it to Chain. k is the order, and the number of knots must suit it and the
// kind of curve. An open curve takes as many knots as points plus k, as with 2 points of order 2
// and {0, 0, 1, 1}. A closed one takes points plus 2k - 1, as with 6 points of order 2 and 9
// knots, whose first and last ones repeat the others one period away.
MbCurve2D* Nurbs(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& w,
                 const SArray<double>& knots) {
    auto* c = new MbNurbs();
    c->Init(k, closed, pts, w, knots, ncf_Free);
    return c;
}

// t1 and t2 are the angles of the start and the end in radians, and sense is the way round between
// them, 1 for rising angles and -1 for falling ones. In SelfCases an arc of radius 17.69 about
// (-25.71, 33.44) runs from 4.992 to 3.234 with sense -1. It starts at (-20.82, 16.44), the end of
// the piece before it, so swapped angles or the other sense would break that joint. The caller
// owns the result.
MbCurve2D* Arc(const MbCartPoint& centre, double r, double t1, double t2, int sense) {
    return new MbArc(centre, r, t1, t2, sense);
}

// This kind of segment takes the distance from its start as its parameter, so the middle of (0, 0)
// to (10, 0) is at 5. The MbLineSegment used directly in some contours below runs from 0 to 1
// whatever its length. Swapping one kind for the other in a chain therefore shifts the contour
// parameters of everything after it, and the expected values with them.
MbCurve2D* Seg(const MbCartPoint& a, const MbCartPoint& b) { return new MbLineSeg(a, b); }

// The pieces joined end to start into a contour that owns them.
MbCurve2D* Chain(std::initializer_list<MbCurve2D*> pieces) {
    // The order of the list is the order along the contour, and each piece has to start where the
    // one before it ends. Rounding in the joints is accepted: one contour below joins
    // -25.211482537584818 to -25.211482537584811. For a closed contour the last piece must also
    // come back to the start of the first.
    auto* c = new MbContour();
    // EXPECT and not ASSERT, because the ASSERT macros of googletest return without a value and so
    // compile only in functions returning void. A piece that is refused fails the test, but the
    // loop goes on with the pieces after it. The raw pointer must not be used after the call,
    // whichever way it went.
    for (MbCurve2D* p : pieces) EXPECT_TRUE(c->AddSegmentOrDeleteCurve(p));
    return c;
}

// The points of got within LengthEps of p.
int CountNear(const SArray<MbCrossPoint>& got, const MbCartPoint& p) {
    // Counts instead of merely searching, so that a point reported twice, once on each side of a
    // corner or a seam, shows as 2 and fails a check for 1. The distance is fixed at LengthEps
    // here. A test that needs a distance scaled to its curves calls the version in geotest, which
    // takes it as a third argument.
    int n = 0;
    for (const MbCrossPoint& r : got) n += r.p.DistanceToPoint(p) < Math::LengthEps ? 1 : 0;
    return n;
}

// The length is the divisor, so v must not be zero. The callers take derivatives a small step
// beside a knot or an end, or sums of two unit vectors that are not opposite.
MbVector UnitOf(const MbVector& v) { return v / v.Length(); }

// --- contacts at NURBS ends and corners ---------------------------------------------------------

// A segment and an order 2 NURBS starting on it within rounding: one point,
// the NURBS start, whichever curve comes first, and as a polyline alike.
TEST(EndContact, NurbsStartOnASegmentWithinRounding) {
    // The segment lies on the x axis with its start at the origin and is parametrised by distance,
    // so the parameter of a point on it is simply its x. That is why 5 is expected for the segment
    // below.
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // g is the height of the start above the segment. Where it is negative the first leg really
    // crosses the segment, just after its start. Where it is positive the curve stays above and
    // only comes near. Both must give the same answer, so the result may not depend on which side
    // of the segment rounding puts the start.
    for (double g : {0.0, -1e-14, 1e-15, 1e-12, 1e-9, -1e-9}) {
        SCOPED_TRACE("g " + Scientific(g));
        // With the knots {0, 0, 1, 1} and equal weights the single span is a straight leg with
        // parameter 0 at its start and 1 at its end. The polyline of the same two points has the
        // same parameters on its one side, so one expected value serves both.
        const MbNurbs nurbs = Make(2, false, Pts({{5, g}, {8, 6}}), Vals({1, 1}), Vals({0, 0, 1, 1}));
        const MbPolyline polyline(Pts({{5, g}, {8, 6}}), false);
        // The casts are needed because a braced list in a range for must have one element type,
        // and the two addresses have different ones. The base pointer also makes sure that both
        // kinds go through the same call.
        for (const MbCurve2D* other :
             {static_cast<const MbCurve2D*>(&nurbs), static_cast<const MbCurve2D*>(&polyline)}) {
            for (const bool swapped : {false, true}) {
                SArray<MbCrossPoint> got;
                if (swapped)
                    IntersectTwoCurves(other, &seg, got);
                else
                    IntersectTwoCurves(&seg, other, got);
                // This has to be an ASSERT, since the lines after it read got[0], which does not
                // exist when the result is empty. The curve kind goes into the message because the
                // trace above names g and nothing else.
                ASSERT_EQ(got.Count(), 1u) << swapped << " " << other->IsA();
                // The bound follows from the slope of the leg, which rises by 2 for each unit of
                // x. For g = -1e-9 it meets y = 0 at x = 5 + 5e-10, which is 1.12e-9 from the
                // start and below the 2e-9 allowed. For a positive g the nearest point of the
                // segment is g away. The added 1e-14 leaves room for rounding when g is 0.
                EXPECT_LT(got[0].p.DistanceToPoint(MbCartPoint(5, g)), 2.0 * std::fabs(g) + 1e-14);
                // State 0 is a crossing and 1 a touch. A curve that ends on the inside of another
                // counts as a crossing here, although it does not go on to the other side.
                EXPECT_EQ(got[0].state, 0);
                // The parameters in a result follow the order of the arguments: t1 belongs to the
                // curve passed first and t2 to the one passed second. They are sorted back by
                // curve here, so that the same two expectations hold for both orders.
                const double tSeg = swapped ? got[0].t2 : got[0].t1, tOther = swapped ? got[0].t1 : got[0].t2;
                EXPECT_NEAR(tSeg, 5.0, 1e-9);
                EXPECT_NEAR(tOther, 0.0, 1e-9);
                // The tolerance is ten times the largest |g|. The reported point can lie on one
                // curve exactly and off the other by about g, so a bound below 1e-9 would reject
                // right answers in the last two cases.
                EXPECT_ON_BOTH(got[0], 1e-8);
            }
        }
    }
}

// A line through the inner corner of an order 2 NURBS, the pieces on one
// side: the corner, a touch, as for the polyline of the same points.
TEST(EndContact, LineTouchingAnInnerCornerOfANurbs) {
    // Three points make two straight legs with the corner at the middle one. Both curves are built
    // from this one array, so the corner has the same bits in each, and the line below starts from
    // it too.
    const SArray<MbCartPoint> pts = Pts({{19.748706236367269, -34.255317315192322},
                                         {5.5659837732379023, -28.760030887895773},
                                         {-7.5700836678391141, -35.767725219229632}});
    // At order 2 the curve passes through its middle point at the inner knot, here
    // 7.0023215219736326. The doubled first and last knots make it start and end at the outer
    // points. The span lengths, 4.77 and 2.48, set the speed along the legs and do not change
    // their shape.
    const MbNurbs nurbs = Make(2, false, pts, Vals({1, 1, 1}),
                               Vals({2.2371920081043326, 2.2371920081043326, 7.0023215219736326,
                                     9.4848373061456872, 9.4848373061456872}));
    const MbPolyline polyline(pts, false);
    // The line starts at the corner, and both legs leave to the same side of it. The cross
    // products of its direction with the vectors from the corner to the outer points are about
    // -6.05 and -6.48. Equal signs are what make this contact a touch; a direction turned far
    // enough to separate the signs would make it a crossing.
    const MbLine line(pts[1], MbDirection(MbVector(0.99920962013278714, 0.039750912368035345)));
    for (const MbCurve2D* c :
         {static_cast<const MbCurve2D*>(&nurbs), static_cast<const MbCurve2D*>(&polyline)}) {
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(&line, c, got);
        ASSERT_EQ(got.Count(), 1u) << c->IsA();
        EXPECT_LT(got[0].p.DistanceToPoint(pts[1]), 1e-12);
        // The corner has a different parameter on each curve: the inner knot on the NURBS and the
        // index of the vertex, 1, on the polyline. Comparing the address of the curve is enough to
        // tell which one this pass is about.
        EXPECT_NEAR(got[0].t2, c == &nurbs ? 7.0023215219736326 : 1.0, 1e-9);
        // The state is checked for the NURBS alone. For the polyline the test fixes the number of
        // points, the place and the parameter, and leaves the state open.
        if (c == &nurbs) {
            EXPECT_EQ(got[0].state, 1);
        }
    }
}

// A curve across the bisector of the corner of an order 2 rational NURBS,
// passing a hair outside the corner (it meets both legs' lines beyond the
// legs) or cutting it (it crosses each leg once, in and out): one point at
// the corner, a touch; along the bisector a hair beside the corner (it
// crosses one leg and meets the other's line beyond that leg): a crossing;
// whichever curve comes first.
TEST(EndContact, CurveGrazingTheCornerOfARationalNurbs) {
    // The legs go up to the left and up to the right from the corner, about 54 degrees each from
    // the bisector. Such a wide angle keeps the points where a grazing curve meets the legs within
    // a few offsets of the corner, which the distance check below relies on.
    const MbCartPoint corner(3.0, 2.0), start(-4.0, 7.0), end(9.0, 6.5);
    // The spans of an order 2 NURBS stay straight whatever the weights are. The unequal weights
    // change only how fast the parameter runs along a leg, so the answers expected are those of a
    // plain corner. The corner lies at the inner knot, parameter 1.
    const std::unique_ptr<MbCurve2D> legs(
        Nurbs(2, false, Pts({start, corner, end}), Vals({1.0, 2.5, 0.7}), Vals({0, 0, 1, 2, 2})));
    // The sum of the two unit directions points along the bisector into the corner. Using unit
    // vectors matters, as the legs differ in length and the plain sum would lean towards the
    // longer one. Here mid is about (-0.012, 1.0), and across, mid turned clockwise by a right
    // angle, is about (1.0, 0.012).
    const MbVector mid = UnitOf(UnitOf(start - corner) + UnitOf(end - corner)), across(mid.y, -mid.x);
    for (const bool touch : {true, false}) {
        for (const double offset : {1e-12, -1e-12, 1e-9, -1e-9}) {
            // A parabola tangent to d at the corner moved by offset to its
            // left (into the corner where positive for a touch), bending
            // away from the legs or to its right.
            const MbVector d = touch ? across : mid, n(-d.y, d.x);
            const MbCartPoint q = corner + n * offset;
            // The minus sign decides the side of the bend. In the touching case the curve must
            // fall away from the legs on both sides of the corner; bent the other way it could
            // meet them again further on, and the count of one would no longer hold.
            const MbVector m = n * -1.5;
            // The middle point is chosen so that the parabola goes through q at parameter 0.5: a
            // quarter of the sum of the first, twice the second and the third gives q, as the
            // terms in d and m cancel. With s = 2t - 1 the curve is q + 6 s d - 1.5 s^2 n, so it
            // is tangent to d at q and has bent aside by 1.5 at its two ends.
            const std::unique_ptr<MbCurve2D> other(Nurbs(3, false,
                                                         Pts({q - d * 6.0 + m, q - m, q + d * 6.0 + m}),
                                                         Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1})));
            for (const bool swapped : {false, true}) {
                SCOPED_TRACE(Scientific(offset) + (touch ? " across" : " along") +
                             (swapped ? " swapped" : ""));
                SArray<MbCrossPoint> got;
                if (swapped)
                    IntersectTwoCurves(other.get(), legs.get(), got);
                else
                    IntersectTwoCurves(legs.get(), other.get(), got);
                ASSERT_EQ(got.Count(), 1u);
                // The bound covers the worst of the offsets. At 1e-9 across the corner the curve
                // meets the legs 1e-9 / cos(53.8 degrees), about 1.7e-9, from it. Along the
                // bisector the point lies within 1e-9 / sin(53.8 degrees), about 1.24e-9. Both
                // leave room below 1e-8.
                EXPECT_LT(got[0].p.DistanceToPoint(corner), 1e-8);
                EXPECT_EQ(got[0].state, touch ? 1 : 0);
            }
        }
    }
}

// A closed order 2 NURBS whose seam vertex lies on a segment, its legs on
// both sides: one crossing at the vertex, as with the same polygon started
// one vertex later.
TEST(EndContact, SegmentThroughTheSeamVertexOfAClosedNurbs) {
    // The vertex defined next lies on this segment 0.386 of the way along it, well inside, so the
    // test is about the seam of the closed curve and not about an end of the segment.
    const MbLineSeg seg(MbCartPoint(6.4559472089134857, -30.473444631053905),
                        MbCartPoint(-3.6368195472313047, 3.6592986998389456));
    // Both neighbours of this vertex in the polygon matter: the first point of rest lies on one
    // side of the segment and last on the other. The curve therefore passes through the segment
    // here, and splitting it at the seam must not turn the one crossing into two ends that touch.
    const MbCartPoint vertex(2.5631307899568849, -17.308322829181868);
    const SArray<MbCartPoint> rest = Pts({{-3.8361958343792413, -29.572108534378341},
                                          {-32.534198797211005, -56.555756719409779},
                                          {-26.019645938721695, -50.529368365604945},
                                          {31.826971667854437, -21.905483432176752}});
    const MbCartPoint last(58.920700652088577, -46.267813960727537);
    // Six points of order 2 on a closed curve take nine knots, and the range is from the second,
    // 2.1809, to the eighth, 3.1809. The period is 1: the first knot, 1.9693, is 2.9693 less 1,
    // and the last, 3.3269, is 2.3269 plus 1. A knot changed here has to be changed one period on
    // as well.
    const SArray<double> knots =
        Vals({1.969299640161283, 2.1809141525786044, 2.3268618537668706, 2.538689819001422, 2.707095671331269,
              2.7934468220593369, 2.969299640161283, 3.1809141525786044, 3.3268618537668706});
    // The two arrays hold the same cycle of points, started one place apart. One begins vertex,
    // rest, last; the other last, vertex, rest. The polygon is the same in the plane, but in the
    // first the vertex is both the start and the end of the parameter range, and in the second it
    // sits at an inner knot.
    SArray<MbCartPoint> atSeam, second;
    atSeam.Add(vertex);
    second.Add(last);
    second.Add(vertex);
    for (const MbCartPoint& p : rest) {
        atSeam.Add(p);
        second.Add(p);
    }
    atSeam.Add(last);
    for (const SArray<MbCartPoint>* pts : {&atSeam, &second}) {
        // The knots are the same for both arrays although the points have moved on by one. That is
        // sound because the spans are straight with equal weights: the knots change the parameters
        // along the sides and not their shape.
        const MbNurbs n = Make(2, true, *pts, Vals({1, 1, 1, 1, 1, 1}), knots);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(pts == &atSeam ? "seam vertex" : "second vertex") +
                         (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(&n, &seg, got);
            else
                IntersectTwoCurves(&seg, &n, got);
            // One is expected in both orders of the curves and for both starts of the polygon. A
            // result of 2 would mean that the vertex was reported once for the start of the range
            // and once for its end.
            ASSERT_EQ(got.Count(), 1u);
            EXPECT_LT(got[0].p.DistanceToPoint(vertex), 1e-12);
            EXPECT_ON_BOTH(got[0], 1e-9);
        }
    }
}

// A line along the tangent of an order 5 rational NURBS at one of its
// points: the touch is one point there, refined and merged (not two points
// either side of it), besides the line's one crossing further on.
TEST(EndContact, LineTangentToANurbsTouchesOnce) {
    // Seven points of order 5 take twelve knots. The first and the last are repeated five times,
    // so the curve starts and ends at its outer points. The doubled inner knot at -3.7351 splits
    // the range into a long span and a short one of 0.014.
    const MbNurbs n =
        Make(5, false,
             Pts({{9.7745759972703752, -28.503004495040607},
                  {27.805910864956424, -49.448150077658887},
                  {1.2573219141530423, -37.691110586273858},
                  {-44.919900154463612, 22.722126077276044},
                  {-74.462336713710286, 31.366165603765005},
                  {-81.133020357350688, 24.176571224197225},
                  {-1.7940795284687354, -35.880299084380376}}),
             Vals({2.1919439865726056, 2.4452394419912564, 0.28751895678461808, 0.33491503129428374,
                   0.70309213595062769, 1.2251662264865903, 4.6942632065861263}),
             Vals({-4.2084644354872545, -4.2084644354872545, -4.2084644354872545, -4.2084644354872545,
                   -4.2084644354872545, -3.7351107069037881, -3.7351107069037881, -3.7209393494986531,
                   -3.7209393494986531, -3.7209393494986531, -3.7209393494986531, -3.7209393494986531}));
    const MbCartPoint origin(-28.389747700412347, -2.3403258005196559);
    // The origin of the line is the point of contact, so the touch must come out at parameter 0 on
    // the line. That gives an exact value to compare with, independent of where the NURBS has it.
    const MbLine line(origin, MbDirection(MbVector(-0.77094926483774839, 0.63689656228161207)));
    SArray<MbCrossPoint> got;
    IntersectTwoCurves(&line, &n, got);
    // The number near the point of contact comes first and stops the test if it is wrong, with the
    // total in the message. Near a tangent two close roots are the typical result of rounding, and
    // this count would then be 2. The total below is a separate check that the line's other
    // crossing is neither lost nor doubled.
    ASSERT_EQ(CountNear(got, origin), 1) << got.Count();
    EXPECT_EQ(got.Count(), 2u);
    for (const MbCrossPoint& r : got) {
        EXPECT_ON_BOTH(r, 1e-9);
        // The loop also sees the crossing further along the line. It has to lie on both curves
        // like the touch, but the checks after this line are about the touch.
        if (r.p.DistanceToPoint(origin) >= Math::LengthEps) continue;
        EXPECT_LT(r.p.DistanceToPoint(origin), 1e-9);
        EXPECT_NEAR(r.t1, 0.0, 1e-9);
        EXPECT_EQ(r.state, 1);
    }
}

// An arc and an order 6 NURBS starting on it: the start once among the
// four points.
TEST(EndContact, ArcAndANurbsStartingOnIt) {
    // The first knot is repeated six times, the order of the curve, so it starts exactly at its
    // first point. That point lies on the arc defined below, and its parameter is the first knot,
    // 4.0001514623676506. The two triple inner knots lower the smoothness there but leave a common
    // tangent direction possible.
    const MbNurbs n =
        Make(6, false,
             Pts({{-21.228841533962367, -12.948177301768752},
                  {-87.127885895430524, 80.729928464078426},
                  {-31.877867236246615, 95.459844817292577},
                  {-9.7603235290609831, 39.282365836397346},
                  {-21.61379480316954, 1.6352893631095853},
                  {-18.541016502339907, 23.080556362085005},
                  {7.0027966254758667, 90.503361712247454},
                  {0.81286419455065584, 98.867668448326128},
                  {12.109036620100539, 44.518540153877936},
                  {16.724399200556221, 54.914413120505415},
                  {-26.858381474101762, 33.526510474245704},
                  {-28.489312477258363, 54.898717559799145},
                  {-31.440226323305847, 71.642490949370384}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({4.0001514623676506, 4.0001514623676506, 4.0001514623676506, 4.0001514623676506,
                   4.0001514623676506, 4.0001514623676506, 4.2509330704164787, 5.0661883554378218,
                   5.0661883554378218, 5.0661883554378218, 5.193155190159926, 5.193155190159926,
                   5.193155190159926, 6.7123867942230886, 6.7123867942230886, 6.7123867942230886,
                   6.7123867942230886, 6.7123867942230886, 6.7123867942230886}));
    // The angles fall from 4.551 to 1.671, which goes with the sense of -1. The start of the NURBS
    // is at the angle 4.1815 seen from this centre, between the two, so the contact is inside the
    // arc and not at one of its ends.
    const MbArc a(MbCartPoint(-5.461879482648226, 13.904625840540096), 31.139526793565317, 4.5511976672044794,
                  1.6710626930586741, -1);
    // The same digits as the first control point of the NURBS above, repeated so that it can be
    // compared with the results. The two have to be changed together.
    const MbCartPoint start(-21.228841533962367, -12.948177301768752);
    SArray<MbCrossPoint> got;
    IntersectTwoCurves(&a, &n, got);
    EXPECT_EQ(got.Count(), 4u);
    ASSERT_EQ(CountNear(got, start), 1);
    for (const MbCrossPoint& r : got) {
        EXPECT_ON_BOTH(r, 1e-9);
        if (r.p.DistanceToPoint(start) >= Math::LengthEps) continue;
        // For this arc the parameter is the angle travelled from its start and not the angle in
        // the plane. The point is at 4.18146 seen from the centre and the arc starts at 4.55120
        // going down, and the difference is 0.36974.
        EXPECT_NEAR(r.t1, 0.36973545, 1e-8);
        EXPECT_NEAR(r.t2, 4.0001514623676506, 1e-9);
    }
}

// --- touches at seams and corners, a crossing beside a pole --------------------------------

// A pair of curves and the points meeting them gives, in either order:
// each exactly once within 1e-5 of the pair's size, a touch or a crossing,
// and no other point; every point on both curves. The answers were checked
// in 40-digit arithmetic.
struct WorkedPair {
    const char* what;
    // The struct owns both curves, which makes it movable but not copyable. The helpers return raw
    // pointers, so each entry wraps them at once.
    std::unique_ptr<MbCurve2D> a, b;
    // State 0 is a crossing and 1 a touch; -1 accepts either, for a point so close to the border
    // between them that rounding decides. The list must be complete, as the test also compares its
    // length with the number of points found.
    std::vector<std::pair<MbCartPoint, int>> points; // the point and its state
};

// The entries are added one by one with push_back, which moves each temporary into place.
// Returning them as one braced list would not compile: the elements of an initializer list are
// const and have to be copied, and the unique_ptr members forbid that. The list is built anew with
// each call.
std::vector<WorkedPair> WorkedPairs() {
    std::vector<WorkedPair> out;
    // The touch is at the second point of the open curve, a corner, which differs from the first
    // point of the closed one by 2.9e-7 in x and 2.7e-7 in y, some 4e-7 in all. The seam and the
    // touch are thus one place for any tolerance in use, and an answer for each of them would be
    // one too many.
    out.push_back(
        {"a NURBS touching a span of a closed order 2 NURBS 4e-7 beside its seam vertex",
         std::unique_ptr<MbCurve2D>(Nurbs(
             2, true,
             Pts({{12.633956816488656, -16.40562524734576},
                  {45.845097550171815, -15.10433757018761},
                  {8.7414407641940954, -12.024990217238962},
                  {25.691275168313979, 46.637329577197633},
                  {28.952538850747064, 31.147769093473471},
                  {72.001910479954702, 39.484747632031642}}),
             Vals({0.75113229221882483, 2.9956226123454002, 2.4458035668065783, 2.654209523090258,
                   2.0175700750951742, 1.3820544398762709}),
             Vals({-0.78897400280279406, 0.21721084829903492, 1.213499615492921, 1.5583667077533778,
                   1.9923050301346621, 2.8985844254351054, 3.6209299269200366, 4.6271147780218653,
                   5.6234035452157514}))),
         std::unique_ptr<MbCurve2D>(Nurbs(
             2, false,
             Pts({{-7.5242900202735967, 50.312702298421186},
                  {12.633957107336485, -16.405624973534827},
                  {-16.461358494169545, 6.0040883086491448},
                  {-45.758178873036584, 14.536583113310655},
                  {-30.898508353391819, -8.2571868754421232},
                  {29.986528271765938, -4.8397610065155945},
                  {26.871462557367821, 36.737781653941042}}),
             Vals({1, 1, 1, 1, 1, 1, 1}),
             Vals({0.43495238930077118, 0.43495238930077118, 1.4349523893007712, 2.4349523893007712,
                   3.4349523893007712, 4.4349523893007712, 5.4349523893007712, 6.4349523893007712,
                   6.4349523893007712}))),
         {{{12.633957107336485, -16.405624973534827}, 1},
          {{11.376468616486617, -12.243679336985497}, 0},
          {{24.598205655898056, -5.1422030204862343}, 0},
          {{9.9972312056948116, -7.6787778167092018}, 0},
          {{10.50152811385877, -5.9334376680839505}, 0},
          {{29.652679766273103, -0.3838034916868524}, 0}}});
    // Both curves here are closed and smooth at order 3, so neither has a corner to settle the
    // contact. The point at the seam sits between a crossing and a touch, and six of the other
    // seven are well apart from it. It must still be reported once, whichever state it gets.
    out.push_back(
        {"a closed order 3 NURBS meeting another at its seam",
         std::unique_ptr<MbCurve2D>(Nurbs(
             3, true,
             Pts({{-1.3371338498903071, 28.740993679205708},
                  {-16.18667566349535, 25.559719443504754},
                  {-36.26108043580642, 45.290286247479699},
                  {-11.473551853111353, 38.629559309947567},
                  {-27.789774183334799, 57.717131215143624},
                  {-50.759459947880217, 48.567023885942852},
                  {-52.142112641959791, 8.6909626195508878},
                  {-46.760267549940195, 27.621497482575094}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({-1.4966268907171831, -0.054155492861680532, 1.1186686364353657, 2.0721778350980715,
                   2.6589678652578419, 3.5749102728197091, 4.8417063997777037, 5.2655135722226811,
                   6.0998662057314608, 7.5423376035869634, 8.7151617328840096, 9.6686709315467159,
                   10.255460961706486}))),
         std::unique_ptr<MbCurve2D>(Nurbs(
             3, true,
             Pts({{1.4721605419480159, 34.669288347008312},
                  {-12.944591153621163, 22.11667748565322},
                  {-26.930832239208755, 48.922654356419571},
                  {-47.779274943876466, 54.719080284381569},
                  {-1.9355191809786616, 25.802901625415945}}),
             Vals({1, 1, 1, 1, 1}),
             Vals({-1.7249317706265053, -0.95048473535529943, -0.53369168135741352, 0.3227465724757832,
                   1.6256475405272675, 2.5731105918101878, 3.3475576270813936, 3.7643506810792795,
                   4.6207889349124764, 5.9236899029639609}))),
         // The seam point is a crossing 3e-9 of the size from a touch: either
         // state (-1) stands for it.
         {{{-9.5277127767911853, 26.986294575173275}, -1},
          {{-12.021752972336433, 26.903088378645581}, 0},
          {{-15.131955098707543, 28.347561785424013}, 0},
          {{-29.564907517813225, 43.304850524519047}, 0},
          {{-24.582309379559518, 42.182031837518629}, 0},
          {{-39.997249035132768, 52.518027702436925}, 0},
          {{-7.1826108415692387, 27.832344410008552}, 0},
          {{-41.240715589401589, 52.172353306789773}, 0}}});
    // The second point lies 0.094 from the touch, (0.081, -0.048) away. The box of the pair is
    // that of the circle, 814.3 on a side, so the size is about 1152 and the distance for matching
    // 0.0115. That is an eighth of the gap, so the two points are still counted apart. A much
    // larger circle in this case would merge them in the check.
    out.push_back(
        {"a circle touching a closed order 5 NURBS at its seam and crossing it 0.094 on, 2e-6 apart "
         "between",
         std::make_unique<MbCircle>(MbCartPoint(258.65740009149721, 288.51843595836874), 407.16894036566077),
         std::unique_ptr<MbCurve2D>(Nurbs(
             5, true,
             Pts({{52.974055972467021, -30.451409510825066},
                  {37.106373793298651, -58.190853105611282},
                  {65.609522802376077, -66.797128176657125},
                  {29.598702376442496, -57.549304021701161},
                  {55.419778455841808, -16.235497511642251},
                  {64.386456321869403, 1.3996546792497497},
                  {18.718877874330417, -23.010894474421427},
                  {48.208116213861373, -38.380799941320433}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}),
             Vals({2.1038440019142719, 3.4794044646815343, 4.5298775796783852, 5.2890813995546369,
                   6.3604669653003727, 6.7802673480603364, 7.7640281352008902, 8.9704730934602619,
                   9.5715836258048785, 10.947144088572141, 11.997617203568993, 12.756821023445244,
                   13.82820658919098, 14.248006971950943, 15.231767759091497, 16.438212717350869,
                   17.039323249695485}))),
         {{{53.086144154754095, -62.945651440450831}, 1},
          {{53.167446121256, -62.993192321270}, 0},
          {{45.727433212503939, -58.536855318692517}, 0}}});
    // The closed contour's seam is a tip 9 degrees wide, the start of a
    // rational quadratic and the end of the closing segment (0..1 over 105):
    // a span of the polygon passes 1.1e-7 from the tip, crossing the segment
    // 5.8e-7 and the quadratic 3.3e-7 from it, 2.6e-7 apart, one point
    // within LengthEps, in opposite directions: the span stays within 5.1e-8
    // of the contour between them (the tolerance is 1.9e-7) and both legs lie
    // on one side of it beyond, a touch. The segment's crossing, 5.5e-9
    // before the contour's end, was named by the seam's parameter.
    out.push_back(
        {"a closed order 2 NURBS crossing both legs of a closed contour's tip at its seam",
         std::unique_ptr<MbCurve2D>(Chain(
             {Nurbs(3, false,
                    Pts({{2.0143058848233295, -0.91171053322334927},
                         {-21.779064259529139, -82.291229974738656},
                         {2.9804315033760176, -3.7403726201030665},
                         {51.744365911810178, 3.5739497577923274},
                         {31.082667417132495, -5.0278269315200887},
                         {35.814443440042453, -0.16743266515765498},
                         {-25.211482537584818, -62.576554694778743}}),
                    Vals({1.0674251978467846, 1.8491120037634312, 0.39450089045777131, 0.52865778905273852,
                          2.4069091604366819, 0.51005856900113178, 1.0022969493285976}),
                    Vals({-2.3984352077861724, -2.3984352077861724, -2.3984352077861724, -0.78838670555975288,
                          -0.0088709905257524646, 1.0652918287693318, 2.1468877824174539, 2.3480133038908937,
                          2.3480133038908937, 2.3480133038908937})),
              new MbLineSegment(MbCartPoint(-25.211482537584811, -62.576554694778729),
                                MbCartPoint(-43.108488119600466, -96.093483614228063)),
              new MbLineSegment(MbCartPoint(-43.108488119600466, -96.093483614228063),
                                MbCartPoint(2.0143058848233295, -0.91171053322334572))})),
         std::unique_ptr<MbCurve2D>(
             Nurbs(2, true,
                   Pts({{84.862444177447912, -30.73620964494252},
                        {40.290529592458213, 50.429773595784908},
                        {-17.097685037330848, -26.547415794958638},
                        {8.5485098078146677, -61.79846221427912}}),
                   Vals({1, 1, 1, 1}),
                   Vals({0.65086819098810711, 1.7398446397831506, 2.0606998970960633, 2.6998440993122692,
                         3.3451735698655751, 4.4341500186606186, 4.7550052759735308}))),
         {{{2.014305637583359960445498, -0.9117110547499753644601332}, 1},
          {{-12.88430677018833740579153, -32.33876198779592491266049}, 0},
          {{-8.801634473460798279214327, -37.95045103234274597422027}, 0},
          {{-7.086246761013429922171954, -40.30827496075527521833915}, 0},
          {{-5.529019348958409060192262, -42.44870538792956340897456}, 0}}});
    // The point expected is the fourth point of the order 2 curve, its corner, although the
    // contact is 2.2e-7 away on a span. The box is at least 57 by 74, so points are matched within
    // 9e-4 or more and the difference does not show. What the case settles is the state and that
    // the corner adds no second point.
    out.push_back(
        {"a NURBS touching a span of an order 2 NURBS 2.2e-7 from its corner",
         std::unique_ptr<MbCurve2D>(Nurbs(
             2, false,
             Pts({{46.437895106770021, -15.424476738629586},
                  {14.07575504553963, 35.840560024781567},
                  {33.871378996853821, -23.699975949174988},
                  {71.660682110712386, -20.723025399064547},
                  {67.342977077888321, -38.625901054689031},
                  {34.426033254519034, 14.51057183300108}}),
             Vals({1.899402785629432, 1.5154592374436724, 1.6586243999810526, 2.846600802235963,
                   2.2863795573499535, 1.9918180929662235}),
             Vals({0.24636494366810746, 0.24636494366810746, 0.74647407606943506, 1.0696028607023353,
                   2.063080674671272, 3.0204567301134873, 3.3282414891085312, 3.3282414891085312}))),
         std::unique_ptr<MbCurve2D>(Nurbs(
             6, false,
             Pts({{43.247934235237224, -62.374725130530379},
                  {59.859139647420704, -20.286387218115994},
                  {62.897842608860316, -53.378777968622444},
                  {72.466004597217662, -41.577087741448054},
                  {74.367468954667487, -55.029063130600122},
                  {67.640253633799077, -1.3981619569775994},
                  {112.80811979783095, -52.760282407687967}}),
             Vals({2.9212756374274726, 0.69557862986760277, 2.2808595659086506, 1.3601446610137744,
                   2.0068823494863213, 2.4539363187895957, 0.83050478607660017}),
             Vals({2.5067755020886624, 2.5067755020886624, 2.5067755020886624, 2.5067755020886624,
                   2.5067755020886624, 2.5067755020886624, 3.5067755020886624, 4.5067755020886624,
                   4.5067755020886624, 4.5067755020886624, 4.5067755020886624, 4.5067755020886624,
                   4.5067755020886624}))),
         {{{71.660682110712386, -20.723025399064547}, 1}}});
    // A quadratic NURBS cutting the corner of an order 2 NURBS 1e-12 inside
    // it: it crosses both spans there 7e-12 apart, one touch.
    out.push_back(
        {"a NURBS cutting the corner of an order 2 NURBS 1e-12 inside it",
         std::unique_ptr<MbCurve2D>(Nurbs(2, false,
                                          Pts({{74.507712278095113, -7.3700696147596432},
                                               {-52.294192954767325, 34.120554676638903},
                                               {-67.013689656523951, 30.92525272454229},
                                               {67.873572900401371, 86.172724004695908}}),
                                          Vals({1, 1, 1, 1}),
                                          Vals({-0.57041353292715558, -0.57041353292715558, 0.7161562883646857,
                                                1.4390867232585058, 2.4787628809756281, 2.4787628809756281}))),
         std::unique_ptr<MbCurve2D>(Nurbs(3, false,
                                          Pts({{1.5898653068070099, 38.543853833713349},
                                               {-52.66172209237341, 26.953072407739633},
                                               {-105.44319294112969, 44.032220057358991}}),
                                          Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}))),
         {{{-52.294192954767377, 34.120554676637902}, 1}, {{-58.249213452313342, 34.515029388394195}, 0}}});
    // The expected touch differs from the fifth control point of the rational curve by 3.0e-13 in
    // x and 9.5e-13 in y, the 1e-12 by which the corner is cut. The weights on the two sides of
    // that corner are 3.70 and 0.45, so the parameter runs at very different speeds on the legs
    // while the crossings are equally close.
    out.push_back(
        {"a NURBS cutting the corner of a rational order 2 NURBS 1e-12 inside it",
         std::unique_ptr<MbCurve2D>(Nurbs(
             2, false,
             Pts({{-67.625454975182564, -2.5302732535092787},
                  {24.508840900376839, -73.686109128462761},
                  {24.105639149767114, -69.126944463233272},
                  {69.543581989697429, 1.6962101780978998},
                  {-5.9524872737024594, -3.7639495385560764},
                  {-82.386315717140633, 57.925909690014151}}),
             Vals({2.6636819308545947, 4.4711141829364749, 0.29582747419768823, 3.6950925219756425,
                   4.1726923108792207, 0.45253791384485542}),
             Vals({0.90877745573788271, 0.90877745573788271, 2.799363919495423, 3.7537071329917531,
                   4.0028233696616642, 5.5197353952027033, 6.8191332593140865, 6.8191332593140865}))),
         std::unique_ptr<MbCurve2D>(Nurbs(3, false,
                                          Pts({{-179.21525538477076, 11.070359120768067},
                                               {5.2861541322691652, 32.131079608309477},
                                               {144.83299802542379, -90.388316491607526}}),
                                          Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}))),
         {{{-5.9524872737021616, -3.7639495385551252}, 1}, {{51.237646723549893, -26.836861593567571}, 0}}});
    // A quadratic NURBS passing 1e-12 outside the corner of a rational
    // order 2 NURBS, across the bisector of its spans: it meets the lines
    // of both spans 1.04e-12 past the corner, at the edge of the rounding
    // about it, and neither span: one touch (once a crossing). It crosses
    // the last span further on.
    out.push_back(
        {"a NURBS passing 1e-12 outside the corner of a rational order 2 NURBS",
         std::unique_ptr<MbCurve2D>(Nurbs(
             2, false,
             Pts({{8.2408399582011995, -2.6549202519506707},
                  {-18.347974797460797, -17.749884071394778},
                  {9.1293621715226152, 15.850432919583113},
                  {0.58893959913906713, -35.912905461454152},
                  {22.355500744060748, -18.412247568896266},
                  {35.793487118139922, 43.83629725283707}}),
             Vals({2.2521611649806124, 2.0069022778757195, 1.0031149891555935, 0.28854755622433909,
                   2.1571269041640098, 3.123788036465851}),
             Vals({2.9959161664088176, 2.9959161664088176, 3.5491374917702001, 5.2872919238745553,
                   5.6849753873547026, 7.5638871484975594, 7.773640637134676, 7.773640637134676}))),
         std::unique_ptr<MbCurve2D>(Nurbs(3, false,
                                          Pts({{92.016943406142886, -5.4695699739663244},
                                               {3.0705183549277404, 2.4453361640399365},
                                               {-61.640531429906261, 63.980629324222569}}),
                                          Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}))),
         {{{9.1293621715226152, 15.850432919583113}, 1}, {{28.105192384286608764, 8.2219465591856964908}, 0}}});
    // The spans that use the point at 1e308 overflow once its weight is applied, and the last one,
    // between the third and fourth points, does not. The answer lies 0.113 of the way along it:
    // (6.025, -3.563) from the centre of the circle, a distance of 7. The circle must come first
    // in the pair, as the test falls back on the size of the first curve.
    out.push_back(
        {"a circle crossing the finite span of an order 2 NURBS beside a pole at 1e308",
         std::make_unique<MbCircle>(MbCartPoint(-28.38399709153893, 12.248585720044391), 7.0),
         std::unique_ptr<MbCurve2D>(
             Nurbs(2, false,
                   Pts({{18.437888977700268, 7.5837602192408866},
                        {1e308, 24.381622611859882},
                        {-25.331656011375166, 13.035348758079593},
                        {0.9250609084330037, -25.381258069681497}}),
                   Vals({2.51931943497758, 2.269780966409392, 1.5521088304574147, 0.76102926972234752}),
                   Vals({0.080799579640501662, 0.080799579640501662, 1.0732353195317652, 1.4004013653292142,
                         2.4363573343331559, 2.4363573343331559}))),
         {{{-22.358667907086438, 8.6855240844583186}, 0}}});
    // The pole at 1e308 takes in every span of the order 5 NURBS but the
    // last, at whose knot (no break) the points begin: the circle crosses
    // that span twice, and a smooth piece from the overflowing spans over
    // the knot had no point at its start (the box missed the span too).
    out.push_back(
        {"a circle crossing the last span of an order 5 NURBS twice, the other spans overflowing beside a pole "
         "at 1e308",
         std::make_unique<MbCircle>(MbCartPoint(9.2512074433891733, 14.991825725091127), 7.0),
         std::unique_ptr<MbCurve2D>(
             Nurbs(5, false,
                   Pts({{-24.421835799342574, -8.045649792128021},
                        {27.15312734946518, 13.704816562838751},
                        {17.973445704390663, 22.254287940361451},
                        {1e308, 13.97958780504716},
                        {10.156872918493825, -19.787949059588641},
                        {31.715274210656389, -34.811405921466402},
                        {-4.0057982473654192, 11.348528683436143},
                        {30.138229367559447, 15.450545730531601},
                        {27.718590309554557, 33.140180182358023}}),
                   Vals({1.843620613989281, 2.8297328675869338, 1.4186043441426079, 3.2642046623424159,
                         2.5241930445850294, 1.5107549548706469, 2.4516545945765604, 1.8042324092173603,
                         1.2198514275724825}),
                   Vals({-1.7818620700786969, -1.7818620700786969, -1.7818620700786969, -1.7818620700786969,
                         -1.7818620700786969, -0.78386666144605632, -0.11935659625792017, 0.46494902047439446,
                         1.367650122476932, 1.7356159583661841, 1.7356159583661841, 1.7356159583661841,
                         1.7356159583661841, 1.7356159583661841}))),
         {{{10.425104299747523, 8.0909586657548884}, 0}, {{15.585258900840097, 12.011927717715065}, 0}}});
    return out;
}

// Runs each pair in both orders and compares the answer as a set: the total must match, and each
// listed point must be found exactly once. As the listed points lie further apart than the
// matching distance, these two together leave no room for an extra point. The tolerances scale
// with the size of the pair.
TEST(EndContact, TouchesAtSeamsAndCornersAndACrossingBesideAPoleInBothOrders) {
    for (const WorkedPair& c : WorkedPairs()) {
        // The size of the pair's box, or of the first curve's where the
        // other overflows.
        MbRect box;
        // The same box is filled twice. After this call it holds the first curve alone and its
        // diagonal is kept; the second call widens it to the pair. The order cannot be changed,
        // since the first size is the fallback when the second curve spoils the box.
        c.a->AddYourGabaritTo(box);
        const double first = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        c.b->AddYourGabaritTo(box);
        double size = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        // An overflowing curve can make the diagonal infinite or not a number, and every tolerance
        // taken from it would then accept everything or nothing. The pairs with a point at 1e308
        // start with a circle of radius 7, whose own box gives hypot(14, 14), about 19.8, and a
        // matching distance of about 2e-4.
        if (!std::isfinite(size)) size = first;
        const double near = 1e-5 * size;
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(c.b.get(), c.a.get(), got);
            else
                IntersectTwoCurves(c.a.get(), c.b.get(), got);
            // EXPECT and not ASSERT, so that with a wrong total the loop below still runs and
            // names the listed point that is missing or doubled.
            EXPECT_EQ(got.Count(), c.points.size());
            for (const auto& [p, state] : c.points) {
                // The namespace is written out because the unqualified name finds the function
                // with two arguments in this file, which is fixed at LengthEps. The distance here
                // goes with the size of the pair, as the points of the table are matched loosely
                // and their accuracy is checked separately.
                ASSERT_EQ(geotest::CountNear(got, p, near), 1) << p.x << " " << p.y;
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(p) > near) continue;
                    // Two tolerances do two jobs. The listed point is found within 1e-5 of the
                    // size, and then the reported one must lie on both curves within 1e-9 of it. A
                    // point that is merely near the right place therefore passes the count and
                    // fails here.
                    EXPECT_ON_BOTH(r, 1e-9 * size);
                    if (state >= 0) {
                        EXPECT_EQ(r.state, state) << p.x << " " << p.y;
                    }
                }
            }
        }
    }
}

// --- contacts of random NURBS ----------------------------------------------------------------

// A place of a NURBS where the other curve is put: the start, the end or an
// inner corner, the unit directions from it along the pieces before and
// after (a zero vector where there is none).
struct Node {
    // The parameter of the node on its curve. At a start or an end it is the limit of the range,
    // which the test compares for equality to tell the two apart.
    double t = 0.0;
    MbCartPoint p;
    // Both vectors point away from the node. On a curve that runs straight on they are opposite,
    // with a dot product of -1, and in a spike that turns right back they are equal, with a
    // product of 1. At an end one of the two stays zero and must not be normalised.
    MbVector back, ahead;
};

// The inner corners of c whose tangent turns by 20 degrees or more, with
// pieces that keep their directions (within 5 degrees) from 1e-6 of the
// range down to the corner itself. A knot where the tangent runs on (the
// curve only turns fast within 1e-7 of the range beside it) is no corner:
// a curve put across it crosses the turning piece again close by.
std::vector<Node> Corners(const TestCurve& c) {
    std::vector<Node> out;
    // All the steps beside a knot are fractions of the parameter range, so the test works alike
    // for a range of 0.5 and one of 500. h, a ten millionth of the range, is where the direction
    // of a piece is taken.
    const double tmin = c.curve->GetTMin(), tmax = c.curve->GetTMax(), h = 1e-7 * (tmax - tmin);
    // The cosine of 5 degrees, about 0.9962. Two unit vectors with a larger dot product differ by
    // less than that angle, so no arc cosine is needed.
    const double keep = std::cos(5.0 * kPi / 180.0);
    for (double t : Pieces(tmin, tmax, c.splits)) {
        // The probes below reach ten steps to either side, so a knot closer than that to an end is
        // left out; probing it would leave the range. This also drops the two ends themselves.
        // Being the negation of the condition wanted, the test skips a knot that is not a number
        // too.
        if (!(t - 10.0 * h > tmin && t + 10.0 * h < tmax)) continue;
        Node n;
        n.t = t;
        n.p = PointAt(*c.curve, t);
        // The derivative is taken a step beside the knot, since at a corner the curve has two of
        // them and a call at the knot itself could give either. The sign is turned because back
        // looks from the corner into the piece before it, against the direction of travel.
        n.back = UnitOf(FirstDerAt(*c.curve, t - h)) * -1.0;
        n.ahead = UnitOf(FirstDerAt(*c.curve, t + h));
        bool steady = true;
        // The factors multiply h, so the probes lie at 1e-6, 1e-9, 1e-11 and 1e-13 of the range on
        // each side. The widest one catches a piece that bends soon after the corner, and the
        // narrow ones a direction that changes only right beside it. One failing probe rules the
        // corner out.
        for (const double f : {10.0, 1e-2, 1e-4, 1e-6})
            steady = steady && (UnitOf(FirstDerAt(*c.curve, t - f * h)) * -1.0).Dot(n.back) > keep &&
                     UnitOf(FirstDerAt(*c.curve, t + f * h)).Dot(n.ahead) > keep;
        // For a turn by an angle the product of the two vectors is minus its cosine. No turn gives
        // -1, a turn by 20 degrees -0.94, a right angle 0 and a spike 1, so values above -0.94 are
        // turns of 20 degrees or more. This also keeps the sum of the two vectors at 0.35 or
        // longer, which the caller needs to get a bisector from it.
        if (steady && n.back.Dot(n.ahead) > -std::cos(20.0 * kPi / 180.0)) out.push_back(n);
    }
    return out;
}

// The other curve through q with the unit direction d, bending towards the
// side -n (n the left normal of d) where it bends: a line, a segment, an
// arc, a quadratic NURBS or a contour of a segment and a NURBS.
std::unique_ptr<MbCurve2D> Through(CurveGenerator& gen, int kind, const MbCartPoint& q, const MbVector& d,
                                   double size, std::string& what) {
    // The caller offsets the curve along this same normal, so the bend towards -n and a positive
    // offset work against each other. For a touch n is the bisector pointing into the corner, and
    // the curve bends away from the pieces.
    const MbVector n(-d.y, d.x);
    // Both lengths are drawn before the kind is looked at, also for a line, which uses neither.
    // They are at least a fifth of the size of the first curve, so q stays well inside the curve
    // built and the contact is not at one of its ends.
    const double l1 = gen.Uniform(0.2, 1.0) * size, l2 = gen.Uniform(0.2, 1.0) * size;
    switch (kind) {
    case 0: what = "line"; return std::make_unique<MbLine>(q, MbDirection(d));
    case 1: what = "segment"; return std::make_unique<MbLineSeg>(q - d * l1, q + d * l2);
    case 2: {
        what = "arc";
        // The centre lies on the side -n at the distance r, and a is the angle of n, so the arc
        // passes q at the angle a, half a radian from either end. With d = (1, 0), n is (0, 1), a
        // is a right angle and the centre is straight below q. The arc has the line of d as its
        // tangent there.
        const double r = gen.Uniform(0.3, 3.0) * size, a = std::atan2(n.y, n.x);
        return std::make_unique<MbArc>(q - n * r, r, a - 0.5, a + 0.5, 1);
    }
    case 3: {
        what = "nurbs";
        // The bend is between nothing and 0.3 of l1. At 0 the three points lie on one line and the
        // NURBS is a straight piece, a case the test wants as well.
        const MbVector m = n * (-gen.Uniform(0.0, 0.3) * l1);
        // The same length l1 is used on both sides, which puts q at the middle of the parameter
        // range: the first point, twice the second and the third add up to 4q. With l2 on one side
        // the curve would pass q beside it and the offset would be lost in the difference.
        return std::unique_ptr<MbCurve2D>(Nurbs(3, false, Pts({q - d * l1 + m, q - m, q + d * l1 + m}),
                                                Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1})));
    }
    default: {
        what = "contour";
        // The contact is inside the first piece of the contour, l1 after its start and l2 before
        // the joint. The joint follows at b, at least a fifth of the size away.
        const MbCartPoint a = q - d * l1, b = q + d * l2;
        // The NURBS leaves b along d, so the contour has no corner at the joint, and ends at b +
        // 1.5 l2 d - 0.5 l2 n, on the side -n like the other kinds. The double weight in the
        // middle makes it a rational curve.
        const MbVector m = (d - n) * (0.5 * l2);
        return std::unique_ptr<MbCurve2D>(
            Chain({Seg(a, b), Nurbs(3, false, Pts({b, b + d * l2, b + d * l2 + m}), Vals({1, 2, 1}),
                                    Vals({0, 0, 0, 1, 1, 1}))}));
    }
    }
}

// NURBS of orders 2 to 6 with multiple knots whose start, end or an inner
// corner lies on a line, segment, arc, NURBS or contour, a rounding off it
// on either side or exactly on it: one point there, whichever curve comes
// first, a touch at a corner whose pieces stay on one side, a crossing
// otherwise; every point lies on both curves.
TEST(ContactProperty, NurbsEndsAndCornersOnOtherCurves) {
    CurveGenerator gen(PropertySeed(7103));
    const int n = PropertyCurveCount(200);
    // Seven offsets, zero and three sizes on both sides: below the rounding of the coordinates,
    // near it and well above it. All are meant to be within the tolerance of a contact. The draw
    // further down uses the indices 0 to 6, so a change in their number has to be made there as
    // well.
    const double offsets[] = {0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9};
    int cases = 0;
    for (int i = 0; i < n; ++i) {
        const int place = gen.Int(0, 2); // start, end, corner
        // The second draw happens only for a corner, because the left side of the condition is
        // tested first. Half of those curves have short spans. All the curves here are open, as
        // the test needs a start and an end.
        const TestCurve c = place == 2 && gen.Chance(0.5) ? gen.NurbsWithShortSpans(false) : gen.Nurbs(false);
        MbRect box;
        c.curve->AddYourGabaritTo(box);
        const double size = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        const double tmin = c.curve->GetTMin(), tmax = c.curve->GetTMax(), h = 1e-7 * (tmax - tmin);
        Node node;
        bool corner = false;
        const std::vector<Node> corners = Corners(c);
        // A curve that was to give a corner but has none that qualifies goes on to the last branch
        // and is tested at its start. It is not thrown away, and the label in the trace is made
        // from the node and not from the place drawn.
        if (place == 2 && !corners.empty()) {
            node = corners[size_t(gen.Int(0, int(corners.size()) - 1))];
            corner = true;
        } else if (place == 1) {
            node.t = tmax;
            // The direction is taken a step inside the curve, as multiple knots or a point
            // repeated at the end can leave the derivative at the end itself without a length.
            // Only back is set; ahead stays zero, since nothing follows.
            node.back = UnitOf(FirstDerAt(*c.curve, tmax - h)) * -1.0;
        } else {
            node.t = tmin;
            node.ahead = UnitOf(FirstDerAt(*c.curve, tmin + h));
        }
        node.p = PointAt(*c.curve, node.t);
        // The other curve's direction and the side n of the pieces: at a
        // corner across the bisector of its pieces (a touch) or along it (a
        // crossing); at an end at 20 to 160 degrees to the piece.
        // (A crossing only where the pieces leave the bisector by 20 degrees
        // or more: it lies within the offset over that angle's sine.)
        const bool touch =
            corner && (gen.Chance(0.5) || node.back.Dot(node.ahead) > std::cos(40.0 * kPi / 180.0));
        MbVector d;
        if (corner) {
            // The sum cannot vanish, as Corners accepts nothing flatter than a turn by 20 degrees.
            // At that limit its length is 2 cos(80 degrees), about 0.35.
            const MbVector mid = UnitOf(node.back + node.ahead);
            d = touch ? MbVector(mid.y, -mid.x) : mid;
        } else {
            const MbVector piece = node.t == tmin ? node.ahead : node.back;
            // Keeping 20 degrees away from the direction of the piece bounds the error of the
            // meeting point: an offset of 1e-9 moves it by at most 1e-9 / sin(20 degrees), about
            // 2.9e-9. Closer to parallel the curves could run along each other, and there would be
            // no single point to expect.
            const double a = gen.Uniform(20.0, 160.0) * kPi / 180.0 * (gen.Chance(0.5) ? 1.0 : -1.0);
            d = MbVector(piece.x * std::cos(a) - piece.y * std::sin(a),
                         piece.x * std::sin(a) + piece.y * std::cos(a));
        }
        const double offset = offsets[gen.Int(0, 6)];
        const int kind = gen.Int(0, 4);
        const bool swapped = gen.Chance(0.5);
        // At a size of 1 the largest offset equals the tolerance of 1e-9 of the size used below,
        // and for smaller curves it would exceed it. The negated form also passes over a curve
        // whose box gives no number for its size. The skipped curves still use up their index i.
        if (!(size >= 1.0)) continue; // the offsets are absolute: within 1e-9 of the size
        ++cases;
        const MbVector side(-d.y, d.x);
        std::string what;
        const std::unique_ptr<MbCurve2D> other = Through(gen, kind, node.p + side * offset, d, size, what);
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectEitherWay(other.get(), c.curve.get(), got);
        else
            IntersectEitherWay(c.curve.get(), other.get(), got);
        // The trace is made after the intersection, from what was really built: the index of the
        // curve, where the node is, the other curve and the offset. The index counts skipped
        // curves as well, so it gives the place in the sequence of the generator and the case can
        // be found again.
        SCOPED_TRACE(std::to_string(i) + " " + c.what +
                     (corner           ? " corner"
                      : node.t == tmin ? " start"
                                       : " end") +
                     (touch ? " touch" : "") + " on a " + what + " offset " + Scientific(offset) +
                     (swapped ? " swapped" : ""));
        // LengthEps is much larger than the biggest offset, so this counts the answers that stand
        // for the one contact. No check is made on the total, because the random curves may meet
        // again elsewhere.
        ASSERT_EQ(CountNear(got, node.p), 1);
        for (const MbCrossPoint& r : got) {
            EXPECT_ON_BOTH(r, 1e-9 * size);
            if (r.p.DistanceToPoint(node.p) >= Math::LengthEps) continue;
            // The bound is in units of the size and takes in the shift of the meeting point, at
            // most 2.9 times the offset at 20 degrees, together with rounding.
            EXPECT_LT(r.p.DistanceToPoint(node.p), 1e-8 * size);
            // The state is compared for touches at a corner and for the ends, which must be
            // crossings. For a curve along the bisector of a corner just its place and number are
            // checked.
            if (touch || !corner) {
                EXPECT_EQ(r.state, touch ? 1 : 0);
            }
        }
    }
    // Skipped curves are not counted, so the number stored with the test result shows how much a
    // run has really covered.
    RecordProperty("cases", std::to_string(cases));
}

// --- self-crossings --------------------------------------------------------------------------

struct SelfCase {
    // A raw pointer so that the table can be written as one braced list, whose elements are copied
    // into the vector. Nothing in the struct frees the curve; the test that walks the table takes
    // it over.
    MbCurve2D* curve;
    // The smaller parameter comes first, as the test compares t1 with the lower one of a reported
    // pair. On a contour the parameter runs on through the pieces. In the second case the arc
    // covers 2.28964 and the NURBS after it 6.07683, so their joint with the next piece is at
    // 8.36648, between the two values given, 8.34824 and 8.36653.
    double t1, t2;
};

// Transversal self-crossings of NURBS and contours (one crossing named by
// its two parameters each; the curves may cross themselves elsewhere too).
std::vector<SelfCase> SelfCases() {
    // Each call creates all the curves anew, and whoever calls must take over every one of them
    // exactly once. The parameters are those of a single crossing per curve and come with more
    // digits than a double holds where they matter, at crossings in very short spans.
    return {
        {Nurbs(2, true,
               Pts({{15.08994600119351, -11.917382503848394},
                    {-38.382973016253807, 12.845400794121645},
                    {49.968730040070824, -27.514539993387373},
                    {-31.379601085334279, -52.392863919279648},
                    {-42.023128882063062, -75.758834140768158},
                    {48.351178515261111, -12.208887748107344},
                    {-59.5567810369526, -17.53945117946926},
                    {-17.989501940946163, 8.9341963388604313},
                    {-11.274911183028799, -7.8521935858247183},
                    {-40.675600982031661, -11.027698751751771},
                    {22.08581641989467, 34.340658530444145},
                    {14.811213509308004, 23.027190593041805}}),
               Vals({0.34130141278625808, 0.20663570317864144, 0.91181332991350339, 0.30539687974733276,
                     0.23545573130620237, 1.8310863158545674, 0.4491988315302784, 0.21297527410401354,
                     0.24700463107483839, 3.8026247414289829, 1.4787790738689677, 2.8463315211992097}),
               Vals({-0.085091536489225517, 1.6070038949666365, 2.493720247401602, 2.8521720210552672,
                     3.550524190819794, 4.1147376742852071, 5.8465607522480729, 6.6361077485783539,
                     7.4733485627723146, 8.0516841596224236, 8.417729350235966, 9.5130987563623677,
                     9.9098630740528773, 11.601958505508739, 12.488674857943703})),
         2.5861377549332021, 11.599984759009724},
        {Chain({Arc({-21.542121164544685, 10.878244083087365}, 3.9542686008366466, 5.9392334185829627,
                    8.2288773584234214, 1),
                Nurbs(4, false,
                      Pts({{-22.990077438285862, 14.557872161697508},
                           {-23.054707735660521, 30.336028781674266},
                           {-45.887337667706966, -8.7536133636067905},
                           {-44.433879870829088, -6.8091716526827764}}),
                      Vals({1, 1, 1, 1}),
                      Vals({0, 0, 0, 0, 6.0768322844534142, 6.0768322844534142, 6.0768322844534142,
                            6.0768322844534142})),
                Nurbs(2, false,
                      Pts({{-44.433879870829088, -6.8091716526827764},
                           {-64.609177737764298, -33.426453101889834},
                           {-72.78696216394529, -44.51423835818909},
                           {-45.536815905766424, -1.5233322289685347},
                           {-33.189949361642107, 10.881330071264156},
                           {-47.573678654357693, 4.6939708622987197}}),
                      Vals({1, 1, 1, 1, 1, 1}),
                      Vals({-1.0187354841949494, -1.0187354841949494, -0.93297632839757327,
                            -0.87383165631314075, -0.73486584778002983, -0.71178945877877697,
                            -0.66798376046202357, -0.66798376046202357})),
                Seg({-47.573678654357693, 4.6939708622987197}, {-58.771334761546527, -9.5389759006946129}),
                Seg({-58.771334761546527, -9.5389759006946129}, {-29.99850312595207, 8.5622645575238288}),
                Nurbs(5, false,
                      Pts({{-29.99850312595207, 8.5622645575238288},
                           {-25.384147406357439, 21.484670504609984},
                           {-36.558631111128548, 33.573146081681898},
                           {-34.203735257082243, 41.34597085876586},
                           {-29.298506957567739, 49.043447141630281},
                           {-40.681224450603324, 55.158960702281647},
                           {-14.760454355655707, -6.1638295431112518},
                           {2.2893649970865546, 14.766083109509673},
                           {-7.9669264852890915, 11.721883925459265}}),
                      Vals({0.66619651692965876, 0.21361849966922652, 0.28855569468413256,
                            0.42927113935716438, 0.28407020607262373, 0.53823410482419465,
                            0.98371989530166681, 0.32744013740085393, 1.6976602991434446}),
                      Vals({4.0846633777164563, 4.0846633777164563, 4.0846633777164563, 4.0846633777164563,
                            4.0846633777164563, 4.2837275151204155, 4.2837275151204155, 4.2869964911890044,
                            4.4101642614384868, 4.6466373540122623, 4.6466373540122623, 4.6466373540122623,
                            4.6466373540122623, 4.6466373540122623})),
                Seg({-7.9669264852890915, 11.721883925459265}, {-17.819456434647869, 9.5448246155735319})}),
         // The crossing of the pieces [1] and [2] just after their joint (the
         // pair 8.3580195945667892, 8.3665007252830694 once given for it names
         // points 3.2e-4 apart).
         8.3482353695662717, 8.3665290747678078},
        {Nurbs(2, false,
               Pts({{18.594560037069677, 27.925090522995031},
                    {6.8594881939636316, 19.726488367350715},
                    {8.3895046089074334, 18.040866947632392},
                    {13.685033124393858, 30.169134293747543},
                    {17.339971223313928, 45.203384231493544},
                    {-28.919855171596318, 39.331639595813783},
                    {-3.1107294050703302, 46.06472323949037},
                    {21.997851596952678, 68.535395522213932},
                    {7.2259497938993604, 55.893109065775803},
                    {23.479986318062167, 29.555948374996657},
                    {6.9347616798155798, 51.631459255669142},
                    {-6.1888001347201183, 49.870012011286548}}),
               Vals({4.6247596765111263, 4.9225610821383565, 1.1173462806248287, 1.5600168263043399,
                     1.7036755193171869, 1.000421562197541, 0.43145757921833744, 0.90637793733076799,
                     0.45089374145976796, 4.1940058433876075, 3.5185395641812818, 4.0698092450191723}),
               Vals({4.130852339530076, 4.130852339530076, 4.1822595774846594, 4.4007131409997058,
                     4.4094525944185339, 4.4213482915088553, 4.4613879573093778, 4.527364801816181,
                     4.5960662462772097, 4.7354751859524633, 4.7987531534651158, 4.8803684909128533,
                     4.94012892648602, 4.94012892648602})),
         4.5450204134729137, 4.7355725384386291},
        {Nurbs(2, true,
               Pts({{-5.0112775550867958, -30.147363539020738},
                    {-26.957301367279403, -32.159509868036608},
                    {50.112030625558589, -17.656442500620692},
                    {-45.436739208458128, 44.955559190719029},
                    {-57.745984919586959, 49.387574984656595},
                    {6.3394280033779609, -54.017078105602359},
                    {-6.9219514569165845, -44.029346963184345},
                    {-38.85727077002322, 46.670274857247065}}),
               Vals({0.43101393290825735, 2.3248713837550219, 1.8760120801537634, 1.7950667246609189,
                     0.38608140084745934, 0.45553947354495489, 2.9022133282019547, 2.013746708792155}),
               Vals({-0.27991880424091931, 0, 0.1900169268300626, 0.41775097646407777, 0.63085797578067582,
                     0.72191092643511801, 0.98837994725744205, 1.208026473204574, 1.4136408231899369,
                     1.6935596274308562, 1.8835765542609189})),
         0.26248306492188722, 1.6920032805354392},
        {Nurbs(3, false,
               Pts({{-12.513074249375347, 9.814786278300808},
                    {-14.508422855066161, -17.437994454558417},
                    {38.75636649578783, -12.328632198068632},
                    {62.007856898496506, -33.783509584793656},
                    {56.280687161996028, -46.434555416216568},
                    {20.018330092351079, -13.1385715291363},
                    {-3.8462259290326557, -48.559502770304725},
                    {7.420053538005142, -20.803294395693634},
                    {-31.848902420458501, -40.790670912992582},
                    {-30.80689979492314, -58.122018300852623},
                    {22.411365511720362, -24.602575854335967}}),
               Vals({0.69993692820807729, 1.6412923324340802, 1.0989755826199847, 1.6678300551720049,
                     1.0560683182917521, 1.1223432455405973, 0.44713372007080165, 0.50925601192585523,
                     0.2529981909572746, 2.0785975059378066, 2.8528028159058891}),
               Vals({-0.67547437180763836, -0.67547437180763836, -0.67547437180763836, -0.5730222128009983,
                     -0.31748827424172849, -0.31361462484853381, -0.27289255882228081, -0.27237171955077899,
                     -0.27237171955077899, -0.2604792073248296, -0.2604792073248296, -0.18509685214650951,
                     -0.18509685214650951, -0.18509685214650951})),
         -0.49864826181281779, -0.27264970376095726},
        {Chain(
             {Nurbs(2, false,
                    Pts({{-38.834372240155318, 24.583956180670683},
                         {-40.170468647819277, 35.609367065233798},
                         {-19.53957302148013, -4.9771048247689862},
                         {-45.580050956634821, 44.150608126199785},
                         {-55.18772522092263, 54.243396809992866},
                         {-26.387278087546001, 26.982318327845263}}),
                    Vals({1, 1, 1, 1, 1, 1}),
                    Vals({-3.1690894210733944, -3.1690894210733944, -2.8320439621799385, -2.8076970181972114,
                          -2.805159162070666, -2.451915860184009, -2.1690894210733944, -2.1690894210733944})),
              Nurbs(
                  2, false,
                  Pts({{-26.387278087546001, 26.982318327845263}, {-20.822200599011175, 16.441799200414582}}),
                  Vals({1, 1}),
                  Vals({0.4883860048806028, 0.4883860048806028, 2.304425236479986, 2.304425236479986})),
              Arc({-25.710105858940636, 33.440606227457792}, 17.687596167164703, 4.992379459092473,
                  3.2340328426673466, -1),
              Arc({-56.536601728170638, 45.655542547868272}, 19.141012087511339, 5.4743920364058649,
                  8.6229953528711452, 1),
              Arc({-74.744483063506777, 64.470069767124315}, 7.0412982995765203, 5.481402699281352,
                  4.3784377472785021, -1),
              Seg({-77.052469420003519, 57.817770862095763}, {-104.80269524145601, 66.987211234985551}),
              Nurbs(4, false,
                    Pts({{-104.80269524145601, 66.987211234985551},
                         {-84.302763084876844, 82.578543599288196},
                         {-124.2596254333681, 93.957785528010746},
                         {-98.562688327520078, 85.084875575079778}}),
                    Vals({0.43676352299512006, 1.2015209660167867, 2.5643961445389865, 0.23286283767179489}),
                    Vals({0.010699175540027639, 0.010699175540027639, 0.010699175540027639,
                          0.010699175540027639, 1.0106991755400276, 1.0106991755400276, 1.0106991755400276,
                          1.0106991755400276}))}),
         0.27108384156874826, 0.36337756778395125},
        {Nurbs(3, true,
               Pts({{-6.9123941707689056, 9.1896620706334033},
                    {-22.506379528815636, -6.0030852492491196},
                    {-2.192129396471131, 10.438811777908951},
                    {17.908151503836116, 24.532436198001122},
                    {-20.048796882160474, -45.490718608247867},
                    {4.6826540214996868, -41.995524432046004},
                    {3.1901588283988467, -22.709827619466587},
                    {-38.041303247104764, 47.776531102726778},
                    {56.243884114135369, -28.707731763027109},
                    {51.031556356469281, -38.452654130034404}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({-1.6367084996695069, -1.4573123898403595, -1.4573123898403595, -1.3189824835556725,
                     -1.252701093334244, -1.1147245329457958, -1.0357748052186904, -0.98961606543377023,
                     -0.84475064743446049, -0.69130905476376636, -0.62473808946967446, -0.44534197964052691,
                     -0.44534197964052691, -0.30701207335583991, -0.24073068313441146})),
         -1.3014988914847694, -0.44784641241750267},
        {Nurbs(2, false,
               Pts({{36.691532504559959, 14.161344310995347},
                    {26.886488452317678, 1.6354405042141593},
                    {-45.995383871645956, -55.154612011496468},
                    {-3.496875762828175, -11.132817046432287},
                    {24.115821753277906, 4.0704857385321489},
                    {20.510005163144292, -21.391095280976195},
                    {11.261809745464507, -24.527103807236781},
                    {-46.72982142982724, 51.978766909369782},
                    {34.281552907943464, -6.6074376493381664},
                    {8.5148270040299536, -14.363440253564015},
                    {4.5976619439081077, -39.276638570480685}}),
               Vals({0.50697692628421076, 0.20343360704603955, 2.6047871054841742, 0.85208835867464616,
                     2.4175383360311873, 0.59059679766662576, 4.178217040331357, 0.52412820198420063,
                     0.32339932107032049, 0.89548628718190848, 0.22681335829597504}),
               Vals({0, 0, 4.0719855811987244, 4.8498007556960054, 5.0140500703717903, 10.986430271966245,
                     12.929791887697187, 13.513741083658887, 13.820378182823374, 18.103885016395068,
                     21.077844982380107, 25.190637144206594, 25.190637144206594})),
         4.0736317366351518, 17.785733952427858},
        // An order 5 NURBS whose first span runs a hundred times faster
        // than the span it crosses: Newton's method from the start of the
        // two branches goes to the trivial root of one point.
        {Nurbs(5, false,
               Pts({{47.266093334681273, -47.24282903190651},
                    {-32.424924540462563, 71.620099050599308},
                    {-52.97515075399442, 56.455266097639011},
                    {-79.105937339239787, 47.968884739576097},
                    {67.197330202003755, 45.076972434495744},
                    {16.694144195563908, -6.8546235323411651},
                    {-35.664970418650483, -66.15069530952313},
                    {19.463479159458643, 74.20376028324047},
                    {9.9241183257818903, 6.9296713854998018},
                    {15.486321032026481, 23.133522553851478},
                    {69.726779291289532, -15.238833172515371}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({0.39259586844817562, 0.39259586844817562, 0.39259586844817562, 0.39259586844817562,
                     0.39259586844817562, 0.40203921373296791, 0.40203921373296791, 0.40203921373296791,
                     0.40203921373296791, 0.40779816966772103, 1.7486415271417883, 3.4301460868154146,
                     3.4301460868154146, 3.4301460868154146, 3.4301460868154146, 3.4301460868154146})),
         0.3935781992534128987, 0.40548832262189070948},
        // An order 6 rational NURBS that runs out to the tip of a spike (a knot
        // of multiplicity 5) and straight back: its branches cross beside the
        // tip, in the two pieces that meet there.
        {Nurbs(6, true,
               Pts({{-27.068461772899241, 34.629987262480213},
                    {31.8318067239247, -29.259322525846205},
                    {-4.4028379575322987, -0.44440578119098006},
                    {13.18854738908805, 25.575881040185138},
                    {-23.053259425972922, -42.830273673560299},
                    {-37.055722594372185, 39.117158559808047},
                    {28.768557736137382, -8.4939627841541068},
                    {-20.131755803140134, -21.427836693590471},
                    {28.471700313906254, 28.849725651963652},
                    {1.1197551852086391, 35.902467562892824},
                    {36.19102137135414, 42.02474386317509},
                    {-37.845654542624629, -18.151569942068349},
                    {-11.963596120835085, 5.9646841831704478},
                    {19.277013347751449, 9.7958622963168267},
                    {-41.748709140386751, -30.802767631057911}}),
               Vals({0.2623076788250111, 1.0345027105758182, 1.0061915964048107, 0.33082667107607305,
                     0.3915608894021943, 1.0540389789713522, 3.2794823997129425, 0.25630980181528484,
                     0.24998276629810245, 4.5835842300133773, 0.20880670848833882, 0.28688249099720231,
                     4.4605275457408586, 1.8902573673707355, 4.6660154879172682}),
               Vals({-5.1323626966791398, -5.1323626966791398, -4.7132077785462343, -3.1164183276032364,
                     -1.3756815134094769, 0.32990509342862406, 1.8095586800998193,  1.8173672743411213,
                     2.6445121790744945,  3.5945992327462655,  3.9754488020678265,  3.979412645355731,
                     3.9849667689301835,  3.9849667689301835,  3.9849667689301835,  3.9849667689301835,
                     3.9849667689301835,  4.404121687063089,   6.0009111380060869,  7.7416479521998465,
                     9.4472345590379465,  10.926888145709142,  10.934696739950445,  11.761841644683818,
                     12.711928698355589,  13.092778267677151})),
         3.984863018338800227912, 3.986553889867563307356},
        // An order 5 rational NURBS whose span of 0.003 before a knot of
        // multiplicity 4 runs hundreds of times faster than the span before it
        // and turns round a loop between the tangents that judge the piece
        // holding both.
        {Nurbs(5, false,
               Pts({{-1.0833305076266591, 2.123465437836936},
                    {3.9843083877047363, -3.9190831696043804},
                    {-4.3321365908186165, -1.384809065236372},
                    {-0.80647346555846067, 3.7432371146618468},
                    {-1.0608153858310807, 0.60782253857447444},
                    {-1.3701052876608331, 4.5068225635590231},
                    {4.2805684543094067, -4.4555771104246551},
                    {3.6157271519830605, 4.7835243921842512},
                    {1.7805060534680131, -4.1035545743616577},
                    {2.0814331265079131, -0.87268278368411201},
                    {4.2711053976595608, -2.5652076800907531},
                    {-1.4451765902782387, -1.2661236183765889},
                    {-2.344286145977593, 4.4473580358206881}}),
               Vals({1.0230535045166855, 2.3995579910740403, 1.8739898595986892, 0.83334312646221331,
                     1.1258824787926285, 4.5496210279531102, 0.54629649730312979, 1.9031872763848803,
                     1.5783932858575465, 0.39453417460664925, 0.29792784456515276, 2.0883129716049473,
                     4.4131841663381799}),
               Vals({2.6461752936392431, 2.6461752936392431, 2.6461752936392431, 2.6461752936392431,
                     2.6461752936392431, 4.46693949349749, 5.4172036457271977, 5.4199206627623768,
                     5.4266905227756617, 5.4266905227756617, 5.4266905227756617, 5.4266905227756617,
                     5.4314515222238891, 5.9056677018286852, 5.9056677018286852, 5.9056677018286852,
                     5.9056677018286852, 5.9056677018286852})),
         5.426324375086155230317, 5.426784567125118428637},
        // An order 5 NURBS that turns back in its fast short span before a knot
        // of multiplicity 4 and crosses the branch after that knot.
        {Nurbs(5, false,
               Pts({{-3.9891547375830534, -0.15570390690128022},
                    {-26.447285542608416, -3.5047709004343268},
                    {26.780608414586951, 9.9653070929419201},
                    {-20.9057443564854, -28.427316356212216},
                    {29.727916501918109, -12.11045663358728},
                    {-28.996455549005276, 11.34669102257444},
                    {-1.6859233342145572, 20.95862134812171},
                    {-6.9445773231141601, 25.361304478340244},
                    {-21.010104610392077, -15.669150003392073},
                    {-11.513275000748781, -18.142441193701547},
                    {25.011137845271257, -27.870744218472563}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({-1.1546746250192474, -1.1546746250192474, -1.1546746250192474, -1.1546746250192474,
                     -1.1546746250192474, 0.51730269804965046, 0.51972308541416534, 0.52750752306838855,
                     0.52750752306838855, 0.52750752306838855, 0.52750752306838855, 0.52870436673156185,
                     0.52870436673156185, 0.52870436673156185, 0.52870436673156185, 0.52870436673156185})),
         0.5258138156928662497395, 0.5278430846173538370679},
        // A closed order 6 NURBS with short spans whose search from the chords
        // of the two pieces that cross runs off to another crossing.
        {Nurbs(6, true,
               Pts({{-17.583275631818278, 18.797349526296731},
                    {-5.2345798307581806, -10.507805182980253},
                    {19.687173871416849, -14.763782973079374},
                    {10.420346488664137, 6.5458034902795639},
                    {16.859565453599483, 15.462996851177824},
                    {-12.941630956502795, -2.750758431011004},
                    {5.9983462186342464, -7.8798202056096844},
                    {1.4416488078297718, -8.5450996636475622},
                    {-5.0172468482381554, -7.7693874554673119},
                    {-7.1385487385840438, 10.271360191745821},
                    {15.948002200567597, -0.98337672670361442},
                    {12.84269724820324, 5.0501181290102579},
                    {1.0001836210836537, -17.667263776616803},
                    {3.1926663170554015, -1.282612820965447},
                    {5.3363589160357741, 1.4401781962226075}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({0.2456155346778619, 0.2456155346778619, 0.2456155346778619, 1.9630618772415449,
                     2.9660447561637735, 2.967070493456573,  3.6769959181179788, 4.0235757635468907,
                     4.2920062129397278, 4.8110511715463113, 5.8038711597792645, 6.1638093283402302,
                     7.6677116888217265, 7.6691389513916981, 7.6691389513916981, 7.6691389513916981,
                     7.6691389513916981, 7.6691389513916981, 9.3865852939553811, 10.38956817287761,
                     10.390593910170409, 11.100519334831816, 11.447099180260727, 11.715529629653563,
                     12.234574588260148, 13.227394576493101})),
         5.031683091413262503328, 9.900829430742096110629},
        // An order 6 rational NURBS crossing itself within one short span: the
        // search from the chords' meeting runs off to another crossing.
        {Nurbs(6, false,
               Pts({{42.213404362169072, -11.513100767672192},
                    {53.025004396760664, 17.637999604155738},
                    {-52.599540544739895, -48.378935727592754},
                    {-23.647334330225771, 51.692451351462026},
                    {29.020604028905723, 41.255913533939236},
                    {-0.22430641652930206, 43.783379152676474},
                    {48.488674913468458, 3.5802433767747104},
                    {11.879079871485473, -26.264903891761477},
                    {-9.6814988076552453, 33.493431157991424},
                    {-13.254285695170886, -19.365847354368725},
                    {-39.810329545583045, -15.919270083951886},
                    {-1.5547768434515703, 15.807090307915558}}),
               Vals({0.32210016781093886, 1.5366056814748628, 1.0746859477467701, 1.9751087453920539,
                     0.4083524092903571, 0.49036044625824249, 0.62235723788888875, 3.1018101460585559,
                     1.4519676355595246, 2.4301866731566979, 1.3650655055019745, 0.95842071904653459}),
               Vals({-2.7630573338867626, -2.7630573338867626, -2.7630573338867626, -2.7630573338867626,
                     -2.7630573338867626, -2.7630573338867626, -2.7576548193604506, -2.7576548193604506,
                     -2.7576548193604506, -2.7576548193604506, -2.7576548193604506, -1.3388613099856825,
                     -0.80381188858281938, -0.80381188858281938, -0.80381188858281938, -0.80381188858281938,
                     -0.80381188858281938, -0.80381188858281938})),
         -2.758189319420193689968, -2.757668659078628404589},
        // NURBS of orders 4 and 5 with a knot of multiplicity k - 1 (a
        // corner) just after a short span: the branch leaving the corner
        // crosses the short span's branch at a few degrees, a little before
        // the corner.
        {Nurbs(4, true,
               Pts({{1.7355553748680967, 1.7492897844603852},
                    {1.0694116816133041, 1.020059234931752},
                    {-1.9081430431992568, -2.0070679874934774},
                    {0.4003267213839843, 1.2059241470501703},
                    {0.3359644259938741, 1.1043021293373978},
                    {0.7357471478190809, 0.49985184170547825},
                    {-1.376896018329306, -0.7027864817338572},
                    {-0.5560314345020683, 1.2354670933305827},
                    {1.0115184099748742, 1.4024732050804443},
                    {-1.9366401690634445, 0.3495161950690373}}),
               Vals({0.22671245006898044, 2.4663976254224114, 0.5096249097882923, 0.2410073358940393,
                     0.21416239071921037, 1.8272599887847492, 0.42024155141268377, 0.4536533813186804,
                     1.9636193295315898, 1.0927183170320753}),
               Vals({0.002867082704643309, 0.002867082704643309, 0.002867082704643309, 0.5862334993874874,
                     2.406036378484296, 4.132200269635828, 4.7007711208976914, 5.269810095186862,
                     6.360649862278093, 7.897482569723115, 7.901507089358089, 7.901507089358089,
                     7.901507089358089, 8.484873506040934, 10.304676385137743, 12.030840276289275,
                     12.599411127551138})),
         7.901447019786024765378, 7.946736438655319090855},
        {Nurbs(5, false,
               Pts({{29.893989950973975, -81.02490775634847},
                    {80.14825042485309, 7.164961002080972},
                    {-30.558095401241395, -35.98059542553828},
                    {55.70347729645623, -76.61339493792686},
                    {-47.776297204979315, 1.6207398408908062},
                    {9.558381988413089, 10.142615324707862},
                    {-54.05752448306007, 80.70982012433474},
                    {-3.8269506820370225, 21.885900836702305},
                    {59.77562016547175, 28.519297255182266},
                    {34.1246732242236, -52.481803474516354},
                    {-57.37088683132098, 82.31012751205729},
                    {-79.39889476231824, -1.7391352009412202}}),
               Vals({1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}),
               Vals({-2.8143579303097983, -2.8143579303097983, -2.8143579303097983, -2.8143579303097983,
                     -2.8143579303097983, -0.8858485946798822, -0.4945036452689856, -0.4894785004121896,
                     -0.4894785004121896, -0.4894785004121896, -0.4894785004121896, 1.4535850872062455,
                     2.5166326480152055, 2.5166326480152055, 2.5166326480152055, 2.5166326480152055,
                     2.5166326480152055})),
         -0.4896491802223247731549, -0.4091247168179955007049},
        {Nurbs(5, true,
               Pts({{53.35651935941421, -36.071322421576205},
                    {46.53741773332639, -73.30699286095651},
                    {-88.79922650156655, 19.5305288675074},
                    {39.84557581901332, -93.22799226458166},
                    {-9.030672347821238, 1.8095178251646473},
                    {92.02346134082968, 89.35325711010525},
                    {70.66099811198048, -55.160468471466025},
                    {25.066079881460766, 7.251248750852881},
                    {-42.14988096453319, -88.12656067114834},
                    {64.31487633123693, 41.07824961179402},
                    {-66.82635767626715, 78.58421891592123},
                    {78.00252423443159, -53.81515663798972},
                    {-93.33068403455518, 49.62813524173721}}),
               Vals({0.4544449481814675, 4.384507803828123, 0.9551781872870437, 0.9777387363200282,
                     0.7526618912060304, 0.3657343424643164, 0.5666818671079112, 0.29567761536397424,
                     0.5690534211559822, 0.28922002745723946, 1.2393600918545207, 2.47382268563926,
                     0.2883576152089879}),
               Vals({-3.5815513450970258, -3.5815513450970258, -3.5815513450970258, -3.5815513450970258,
                     -2.9413444134908318, -1.001462691000498,  -0.3089052195335844, 1.3794159872597844,
                     2.240500873225737,   3.3059964470554406,  4.244988284141998,   5.60131858075874,
                     6.896332079280176,   6.899222727682766,   6.899222727682766,   6.899222727682766,
                     6.899222727682766,   7.53942965928896,    9.479311381779294,   10.171868853246206,
                     11.860190060039576,  12.72127494600553})),
         6.899212688058432855765, 6.912236395453510271379},
        {Nurbs(4, true,
               Pts({{20.604551018211318, 9.051275159197509},
                    {-23.676186560718875, -20.58140859714193},
                    {-15.039772798403563, 26.967660362138446},
                    {-2.34029271033366, 18.004723319105267},
                    {0.2733124297490974, 12.580377716184103},
                    {-19.10126931507378, 19.126283527949283},
                    {0.42587858993800864, -15.196517573482629},
                    {-15.13681970663302, 16.152056481773037},
                    {-23.82467570812239, 14.32138934695407}}),
               Vals({1.9355698693192063, 0.22092209162109347, 0.9937951048099097, 0.332978994965052,
                     0.3614430684110335, 1.9578875864979017, 0.6036583211271507, 0.2786981916221057,
                     1.8961035096172156}),
               Vals({-0.7596465684745732, 0.3960122250900451, 1.9973889660929487, 2.304663841844526,
                     4.175932866458382, 4.728323096734009, 4.971842654381253, 4.976271169539769,
                     4.976271169539769, 4.976271169539769, 6.131929963104387, 7.7333067041072905,
                     8.040581579858868, 9.911850604472724, 10.46424083474835, 10.707760392395596})),
         4.976182772672642177189, 5.097038064319379677739},
        {Nurbs(5, false,
               Pts({{8.62767170943252, 17.883577041975364},
                    {-16.377232850919945, 28.27706071046434},
                    {12.148098062231504, -12.707301860693342},
                    {-4.163301314411555, 45.261551999109884},
                    {-32.81526038213625, 41.49780562058611},
                    {37.30509536741846, 13.358532942531475},
                    {37.07561659975728, -3.2653215653115453},
                    {-15.379075635678237, -3.9111442639379987},
                    {-14.800236920502119, 29.214769795608404},
                    {-14.896729688909147, -25.45942741058506},
                    {-32.1171996445283, 10.797849800710779},
                    {34.961002845467064, -40.047318167051976},
                    {42.82833045590229, -42.300424730341376}}),
               Vals({0.20369702891239674, 1.8303496971698063, 1.018126321134409, 0.27411413628070397,
                     3.874134896792969, 2.7369596741388906, 0.6544927112087904, 0.24382316025468675,
                     1.409069072748743, 0.41373563584526424, 0.4474897124600109, 0.3284894099832062,
                     0.4687368375584394}),
               Vals({-1.5157756947464789, -1.5157756947464789, -1.5157756947464789, -1.5157756947464789,
                     -1.5157756947464789, -1.061362155072738, -0.008643498552119544, 0.8613541456085225,
                     1.424368587340875, 1.4286653040545374, 1.4286653040545374, 1.4286653040545374,
                     1.4286653040545374, 1.709517614621386, 1.709517614621386, 1.709517614621386,
                     1.709517614621386, 1.709517614621386})),
         1.428394626083621940390, 1.435698274686671001193},
        // An order 6 NURBS turning back at a corner of a knot of multiplicity
        // k - 1 after a short span: the pieces meeting at the corner bend
        // across each other 21 units from it, their other ends beyond the bows.
        {Nurbs(6, false,
               Pts({{44.044681058181027, 0.74341320656738219},
                    {-1.8215817461220354, 10.744636411657481},
                    {21.550377364143159, -24.158699937887981},
                    {-54.214228756201479, 47.322524157789232},
                    {11.961299419806878, -43.999824447134699},
                    {38.654021345252914, 67.733373741222834},
                    {20.670881741321296, 22.45584366309528},
                    {72.298418299648318, -56.258715584966275},
                    {-24.593287223374318, 21.440241796229131},
                    {36.770125545139578, -14.083911172082921},
                    {70.267351398285655, 27.88569964762597},
                    {-35.109692785675904, 41.528722140358028}}),
               Vals({1, 1, 1, 1,
                     1, 1, 1, 1,
                     1, 1, 1, 1}),
               Vals({0.47362309031841487, 0.47362309031841487, 0.47362309031841487, 0.47362309031841487,
                     0.47362309031841487, 0.47362309031841487, 0.47548642737936869, 0.47548642737936869,
                     0.47548642737936869, 0.47548642737936869, 0.47548642737936869, 1.076240900263727,
                     3.0276394389203229, 3.0276394389203229, 3.0276394389203229, 3.0276394389203229,
                     3.0276394389203229, 3.0276394389203229})),
         0.4754036101175444781982, 0.5389273763593459902648},
        // Two pieces whose chords cross, the search from their meeting running
        // off to no root: their halves find the crossing.
        {Nurbs(4, false,
               Pts({{1.0036957683892851, -8.5506047500834956},
                    {-3.735072103189518, 9.7552449880370204},
                    {-18.229881167319853, 18.325377535107705},
                    {-3.8091543076069492, 11.067998817018317},
                    {-14.103484206938415, -15.74922477504755},
                    {6.7866190930590058, -14.997348965649072},
                    {-4.1110548422829449, -18.060180149667026},
                    {8.9167088668467755, -4.7165234684674644},
                    {9.3810515573341569, 18.727865653544988},
                    {5.8923389789137843, -2.2319343700929437}}),
               Vals({1, 1, 1, 1,
                     1, 1, 1, 1,
                     1, 1}),
               Vals({2.0064764528284638, 2.0064764528284638, 2.0064764528284638, 2.0064764528284638,
                     2.0142964260447256, 3.8890574100973181, 3.8919042425684274, 3.8919042425684274,
                     3.8919042425684274, 3.8957379763657078, 3.904027825732078, 3.904027825732078,
                     3.904027825732078, 3.904027825732078})),
         3.897544249721280864381, 3.903856314840135405970},
        // The same on a closed rational order 6 NURBS, at 1.4 degrees.
        {Nurbs(6, true,
               Pts({{17.531124323315343, 26.382811541841665},
                    {23.043417767629069, 10.934141880140711},
                    {17.018250781639264, 1.2646299112053221},
                    {-25.00898636061498, 12.073455491481621},
                    {21.226555248092577, 28.837977416469396},
                    {-4.9490777762302116, 18.936253812019654},
                    {13.065290627386215, 2.6941467195065876},
                    {-18.721807211094259, 1.1176317418490918},
                    {-22.619114324510999, -2.3577261408758901},
                    {-14.34217004342122, -28.747035964392545},
                    {30.262115308613904, 22.389702840354243},
                    {-14.824870497637288, -23.468204704558268},
                    {-28.261265476486116, -3.286200227036332},
                    {25.315863850837882, -16.356779471553018}}),
               Vals({0.9972978487959745, 2.7024533644437772, 0.95516166933149327, 1.0956918827218425,
                     0.41310203645628041, 0.72112180773540113, 0.63688340519901798, 1.3351632266140085,
                     0.96280801629862445, 0.45489278396677352, 0.65301968571628333, 1.1136673788125468,
                     1.2454418034130437, 1.5003861834561465}),
               Vals({-2.5603732093699128, -1.9988094032285195, -1.5063799738581292, 0.30432578351426631,
                     0.92901665966968139, 1.1717763519207933, 1.1735142836509187, 1.1735142836509187,
                     1.1735142836509187, 1.1735142836509187, 1.1735142836509187, 2.1582277486024859,
                     2.5624113563193021, 4.0370540352545161, 4.3350743196045372, 4.8966381257459304,
                     5.3890675551163207, 7.1997733124887162, 7.8244641886441313, 8.0672238808952432,
                     8.0689618126253677, 8.0689618126253677, 8.0689618126253677, 8.0689618126253677,
                     8.0689618126253677})),
         1.173382538447566603409, 8.055560318781842539548},
        // A rational order 4 NURBS running out along a line and back across it
        // past a tip of short spans, at 2.3 degrees: the pieces' chords pass
        // near without crossing and the search from their nearest places meets no
        // root; their halves find it.
        {Nurbs(4, false,
               Pts({{1.6041403419882556, -32.26252704072084},
                    {-54.600197659319363, 46.103161056171786},
                    {26.168976468367987, -37.229302561709495},
                    {18.900100998367506, -41.108377742656828},
                    {-0.37243929524526465, -17.623356691387983},
                    {9.6472787406999174, -9.0181145823514299},
                    {-17.310095302517908, 41.892353027964461},
                    {19.065821167253304, -33.038725207213552},
                    {-25.185851532490013, -61.878726524906277},
                    {-38.005043678662965, -26.44057324723385},
                    {-35.551555716575479, -19.457432539318965}}),
               Vals({2.7964163677156657, 1.1012906510878655, 0.37721182880393206, 2.830675703058477,
                     0.37224487757927804, 0.2081888000369192, 0.259768570083168, 0.25892514910527348,
                     0.22772566841694505, 1.2474670639430809, 0.67335294485900532}),
               Vals({1.4624357104831844, 1.4624357104831844, 1.4624357104831844, 1.4624357104831844,
                     2.5036440657021561, 2.9576556842209558, 4.3170516612707051, 5.0801419232772522,
                     5.0843699865497634, 5.0843699865497634, 5.0843699865497634, 5.2886104158788978,
                     5.2886104158788978, 5.2886104158788978, 5.2886104158788978})),
         4.910269777605822254075, 5.083139373665968445034},
        // A rational order 6 NURBS crossing itself 5.2e-9 of its parameter
        // before its end, over a short span where that is 3.8e-4 of length:
        // the crossing keeps its parameter (taken onto the end it lay on
        // neither branch).
        {Nurbs(6, false,
               Pts({{-13.262405871999498, 20.724622761179759},
                    {-16.962979998259371, 73.158721102180436},
                    {7.7258224618475708, -28.63158689556618},
                    {-51.561163722136357, 12.31673154542311},
                    {-60.609753927454129, 31.822228177993068},
                    {38.770967845824273, -12.769811465578577},
                    {71.51955725282906, -9.7247594089461131},
                    {-40.809961911253644, -50.304071606193887},
                    {-48.687011338633212, 12.155114456144091},
                    {41.962233314070261, 27.252571574988238},
                    {-43.639615721045658, -41.814572454330396},
                    {56.950571051359333, 56.211035381891492},
                    {-0.63303833682263644, -3.1510071170677634}}),
               Vals({0.33105652536161273, 0.27493542361569884, 0.42629876849366455, 2.2583223185045385,
                     3.6936244008584405, 0.87552066473837753, 1.3364873878130734, 0.64384544330831961,
                     1.39919375590641, 3.0710562990295598, 4.4547042133316852, 0.88323335462124331,
                     2.3667014485420057}),
               Vals({1.181851710656499, 1.181851710656499, 1.181851710656499, 1.181851710656499,
                     1.181851710656499, 1.181851710656499, 1.9525314204538657, 1.9564785995185003,
                     1.9564785995185003, 1.9564785995185003, 1.9564785995185003, 1.9564785995185003,
                     3.5326013438024892, 3.5347337596706998, 3.5347337596706998, 3.5347337596706998,
                     3.5347337596706998, 3.5347337596706998, 3.5347337596706998})),
         2.397299443788265740814704, 3.534733754414487326401743},
        // A closed contour whose first piece, a rational order 3 NURBS, runs
        // out from the closing joint and back across the last segment
        // 4.5e-5 from the joint: a crossing, not the joint.
        {Chain({Nurbs(3, false,
                      Pts({{-2.5376287164059086, 8.3249927978801352},
                           {-1.6219302931320927, 8.195363487409498},
                           {-6.6580391775095569, 8.9069120871050664},
                           {-1.9513209036846106, 6.6271242268838009}}),
                      Vals({0.4059484871687199, 0.22971439824335815, 1.5342382056559998, 4.2622932345646625}),
                      Vals({-1.5823359192486568, -1.5823359192486568, -1.5823359192486568, -0.70600516030945926,
                            0.34725084603411682, 0.34725084603411682, 0.34725084603411682})),
                Seg({-1.9513209036846106, 6.6271242268838009}, {-16.111875540004679, -145.91755385143}),
                Seg({-16.111875540004679, -145.91755385143}, {-2.5376287164059086, 8.3249927978801352})}),
         0.1160501942776034344495877, 309.968765645977284893669},
        // A closed rational order 3 NURBS with a knot of full multiplicity at
        // its seam, where it jumps by 12: the branch leaving the start
        // crosses the one arriving at the end 9.5e-5 of parameter (0.1 of
        // length) before it. The last and first pieces share no point.
        {Nurbs(3, true,
               Pts({{22.237439004819208, -19.239742220006079},
                    {-4.2524695260712804, -1.7095678173779447},
                    {-1.4495249721913979, -13.587420252016486},
                    {-15.647511214578216, 63.964895288571398},
                    {-78.441604977115617, -11.805092217192779},
                    {58.181106163220392, -48.160845575925435},
                    {-29.323823069003176, -43.394057771219209}}),
               Vals({2.1637396291624915, 0.21645497578781259, 0.44113456064114215, 0.22947617534538639,
                     0.27230452676635858, 2.5791867831734376, 0.74124465784603433}),
               Vals({-2.8601997400920585, -0.90355369987031064, -0.37037036355664243, -0.37037036355664243,
                     -0.37037036355664243, 1.5527701379256278, 3.5385969754073914, 5.2395814410264165,
                     7.1962274812481644, 7.729410817561833, 7.729410817561833, 7.729410817561833})),
         -0.09527434163792447323673724, 7.729315412672493929781775},
        // A closed order 5 NURBS whose short span beside a knot of
        // multiplicity 4 runs across a long piece twice, 0.2 apart: the pair
        // of pieces starts its search at the node it shares with the pair
        // before, tried before, and its halves find the second crossing.
        {Nurbs(5, true,
               Pts({{13.601768921920133, 29.533520436641545},
                    {-28.114257571262559, -25.790333116060019},
                    {24.230165169164245, -7.8590225435723191},
                    {7.9411559222692887, 15.901755877143863},
                    {1.233528653557272, -33.672919054545716},
                    {-10.265563139715379, -33.695590740190063},
                    {-2.3983526123467911, -26.774230136236977},
                    {13.501142925630418, 6.6505694503244825},
                    {-15.48737868355866, -11.462422496323736},
                    {1.7118180788540371, 18.638427474953836},
                    {31.103250006707249, -22.751839050017885},
                    {-22.201065035608362, -23.751275591854942},
                    {-20.406220751596617, -28.628022213130585}}),
               Vals({1, 1, 1, 1,
                     1, 1, 1, 1,
                     1, 1, 1, 1,
                     1}),
               Vals({-3.8873450562178977, -3.1481100152532084, -2.7326154646353, -0.82212052965796367,
                     0.18566254642343161, 1.3783487456328407, 2.8080112694323365, 4.7136063170951017,
                     4.7155374301755435, 4.7155374301755435, 4.7155374301755435, 4.7155374301755435,
                     5.1956956145416324, 5.201318601244175, 5.9405536422088643, 6.3560481928267727,
                     8.266543127804109, 9.2743262038855043, 10.467012403094913, 11.896674926894409,
                     13.802269974557174, 13.804201087637615})),
         2.665631859893374110603643, 4.715260458826440681106314},
        // An order 6 NURBS that runs back in its two short spans before a
        // knot of multiplicity 5 and out 30 units the other way: the piece
        // holding them runs against its chord (its probes pass the loop by)
        // and is cut again, and the crossing in the loop is found.
        {Nurbs(6, false,
               Pts({{-8.6339575752803182, -9.2180899886254331},
                    {-9.8276472122866174, -17.834055755109517},
                    {-19.528869072918692, -17.672910822536132},
                    {8.5676403454102825, -16.795110370343824},
                    {7.027225101841303, -4.0526969867203206},
                    {5.231504087648517, -16.80531396943886},
                    {11.847451287463162, -12.542417481340857},
                    {-5.385029219698005, 11.501154532893228},
                    {8.3969320081748826, -19.226773327523645},
                    {-15.58969787546067, 20.118232911732601},
                    {-5.6750624105150429, -4.1528878427534544},
                    {1.5944170906504205, -20.834875449592975},
                    {-5.0314137873895746, 0.39267761054651373},
                    {-21.116209226470083, -14.544351319709268},
                    {-8.9342849619471032, -1.2810081863249181}}),
               Vals({1, 1, 1, 1,
                     1, 1, 1, 1,
                     1, 1, 1, 1,
                     1, 1, 1}),
               Vals({-2.1962474501021889, -2.1962474501021889, -2.1962474501021889, -2.1962474501021889,
                     -2.1962474501021889, -2.1962474501021889, -0.43533533112072553, -0.43393142114923261,
                     0.97124154443815924, 2.5557259698087069, 2.562417586050028, 2.5695718551474553,
                     2.5695718551474553, 2.5695718551474553, 2.5695718551474553, 3.9940834144048587,
                     3.9940834144048587, 3.9940834144048587, 3.9940834144048587, 3.9940834144048587,
                     3.9940834144048587})),
         -0.5219893885303478482417589, 2.563992634824593816739793},
        // The same in the last short span of a rational order 6 NURBS,
        // crossing at 4.4 degrees.
        {Nurbs(6, false,
               Pts({{15.279017802032577, 9.7372963338610319},
                    {-22.403327504804196, 40.008116576539337},
                    {-9.8768611545140317, -3.1277825278232072},
                    {40.097294234888636, -2.8065624116469934},
                    {-21.461321757643852, 8.6766346195154256},
                    {-35.206597775325832, -9.5978072318801395},
                    {-7.7798989850046851, 37.471678901740745},
                    {-26.765608087470831, 22.304956493016789},
                    {21.048944513152762, -33.046857147602175},
                    {-26.73640645446498, 33.299101754218484},
                    {24.949844415442058, 10.218617213780014},
                    {-0.024655954910407729, -36.101261027296729},
                    {-5.337643917886524, -26.57752105454183}}),
               Vals({0.75305316159063607, 2.8949878179028468, 0.85284626134792618, 3.6157084557163062,
                     0.58008792623410821, 0.23460886452018925, 2.7955898560955617, 4.9481660336068094,
                     4.6842840746723091, 2.7998154213743884, 1.2201898259448976, 0.20962705530984571,
                     0.84149373401113547}),
               Vals({-1.1003835160361488, -1.1003835160361488, -1.1003835160361488, -1.1003835160361488,
                     -1.1003835160361488, -1.1003835160361488, 0.13979900350190655, 0.73837526114731888,
                     1.6230399098864943, 1.6299022053950769, 3.2145151697892631, 3.223190315801383,
                     3.223190315801383, 3.2317643940916274, 3.2317643940916274, 3.2317643940916274,
                     3.2317643940916274, 3.2317643940916274, 3.2317643940916274})),
         -0.5933905610140613052000469, 3.227241415921265383550446},
        // Order 5 and 6 NURBS whose short spans before a multiple knot run
        // hundreds of times faster than the long span before them and turn
        // back there: the smooth piece that held them had all its probes on
        // the long span, and the crossings of the short spans with the rest
        // of the curve were lost.
        {Nurbs(6, true,
               Pts({{-19.373160933842787, -13.91811816819931},
                    {-8.581874296517189, 7.958095550461884},
                    {-7.250059514882093, -17.625430765757944},
                    {-31.704560255642892, 13.17939906142933},
                    {25.312504419095447, 25.99357160983392},
                    {4.639404732598734, 6.372541059152141},
                    {10.5847049776483, 9.440902756778065},
                    {-16.059870822261953, -5.477380701847764},
                    {10.917671672736056, -29.267525642285058},
                    {28.363701865905156, -21.90572794856635},
                    {0.2345678481649216, -22.864034968491858},
                    {11.245198087176085, -15.177246257472103}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({-2.699839274185555, -2.6976970968231244, -2.6976970968231244, -2.6976970968231244,
                     -2.6976970968231244, -1.9979619600803518, -0.776242965182385, 0.5296430061758584,
                     1.749269167495609, 2.958895505919087, 4.123390410456368, 5.178902806536268,
                     5.181377765195688, 5.183519942558118, 5.183519942558118, 5.183519942558118,
                     5.183519942558118, 5.883255079300891, 7.104974074198857, 8.4108600455571,
                     9.630486206876851, 10.840112545300329, 12.00460744983761})),
         4.304591924408469130477711, 5.182479855683538873905163},
        {Nurbs(5, true,
               Pts({{-21.90513472087981, 12.13649109376092},
                    {-8.6680905202728, 3.2110186931452667},
                    {6.332843113976637, -12.595260204887916},
                    {-18.72726761441031, -12.246595403309298},
                    {5.254223954797116, -9.987597051102043},
                    {4.170266480748964, -6.898680610029629},
                    {21.998723046774476, -0.24691366614815635},
                    {-1.0306331491015825, -4.330319837996573},
                    {4.761984505281738, -11.266559168811291},
                    {-20.97880718555656, -5.18611280770871},
                    {-9.466550859758847, 11.3598195152893}}),
               Vals({0.49759361020534715, 0.23745225007320858, 0.2517337651170354, 0.9424237566630788,
                     0.28189345567964513, 0.4448380046397345, 0.7101141739289616, 4.912071997380548,
                     0.3591930535250934, 3.6963422284207477, 0.2629970159522252}),
               Vals({-3.476316197475119, -3.470601121060721, -3.470601121060721, -3.470601121060721,
                     -1.4813236273596415, -0.6495929281521922, 0.3846847044174966, 2.3176142874204553,
                     2.32582762594421, 2.334418560575765, 3.494243158384544, 3.4971226872510326,
                     3.502837763665431, 3.502837763665431, 3.502837763665431, 5.49211525736651,
                     6.32384595657396, 7.3581235891436485, 9.291053172146608, 9.299266510670362})),
         3.502237571065203923164313, 4.613866625784618663535928},
        {Nurbs(5, true,
               Pts({{-2.0553248784380975, -1.8611008479871218},
                    {4.963850219914544, -0.04111242127330694},
                    {-4.150670677073961, 0.5465412921048518},
                    {5.338925614786319, 3.511671544824427},
                    {-1.2636367055623463, -2.41786270893709},
                    {0.1747304755748713, 5.141666117025597},
                    {-3.0917657659430104, 1.5417171611713414},
                    {0.6747311568429515, 4.123088442049848},
                    {-1.490122288304892, 1.688063266876588},
                    {2.9425777788671805, 3.1385579711256657},
                    {2.2471654420430074, -3.6395416253674107}}),
               Vals({0.6503018694752277, 0.21707937090151255, 2.084700722546052, 0.7526838938485697,
                     0.8741823673052317, 0.24959805820233577, 2.4793427938127595, 1.0793413256813498,
                     0.6416250516770403, 1.061687168065088, 0.7183764093373459}),
               Vals({-1.5528636389651584, -1.339686189625401, -0.06478207672064418, -0.06297589285116967,
                     1.481791838054531, 1.8735218994442802, 1.8791974106569287, 1.885501972373301,
                     1.885501972373301, 1.885501972373301, 1.885501972373301, 3.2367834123168384,
                     3.4499608616565958, 4.724864974561353, 4.726671158430827, 6.271438889336528,
                     6.663168950726277, 6.668844461938925, 6.6751490236552975, 6.6751490236552975})),
         1.882014863956987075211386, 5.363958138102522564370354},
        // A closed order 5 NURBS whose short spans run into a corner of a
        // knot of multiplicity 4 at some 1e5 units a unit of the parameter
        // and leave it 0.6 degrees from straight back: the leaving branch
        // wavers across the arriving one, crossing it at 0.6 and then 1.2
        // degrees, both within one pair of halves of the two pieces at the
        // corner. The first crossing was lost.
        {Nurbs(5, true,
               Pts({{51.102200170808928, 32.2232988017699},
                    {-46.309281440701874, -44.787879447960783},
                    {64.205622336872963, -46.862245575458481},
                    {-47.222968218958954, 48.779241802677177},
                    {8.9699442522646819, 23.388143602983874},
                    {-37.075033340136272, -18.525788648915189},
                    {28.986555102002328, -50.485764364147194},
                    {22.926110659471647, -47.374156059638992},
                    {4.6583548268744295, -41.578264639956302},
                    {20.299395391783733, 11.956275886203898},
                    {23.410351959812814, 22.765204931425814},
                    {30.935147039685717, 48.033293722659366}}),
               Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
               Vals({-2.8395722157256564, -1.7753211667314774, -0.62275955377551462, -0.29578673556565782,
                     0.12227929387548686, 1.6281827535515037, 1.6351403314937161, 1.6380564662402624,
                     1.6380564662402624, 1.6380564662402624, 1.6380564662402624, 2.1856191070359121,
                     3.1922388846697007, 4.2564899336638797, 5.4090515466198426, 5.7360243648296994,
                     6.1540903942708436, 7.6599938539468608, 7.666951431889073, 7.6698675666356193,
                     7.6698675666356193})),
         1.638019882949956508985858, 1.711121306756735988428872},
    };
}

// For each case the test first checks the table against the curve, then looks for the listed pair
// of parameters among the reported ones. Other crossings are allowed, but they too must lie on
// both branches at two different parameters. The loop has no ASSERT of its own, so it reaches the
// last case and each curve gets its owner.
TEST(SelfCrossing, TransversalCrossingsOfNurbsAndContours) {
    int index = 0;
    for (const SelfCase& c : SelfCases()) {
        const std::unique_ptr<MbCurve2D> curve(c.curve);
        SCOPED_TRACE("case " + std::to_string(index++));
        // The point is calculated from the curve and not listed. The next line checks that the
        // second parameter gives the same point, so a mistyped knot or weight shows as a mistake
        // in the table and not as a lost crossing.
        const MbCartPoint p = PointAt(*curve, c.t1);
        EXPECT_LT(p.DistanceToPoint(PointAt(*curve, c.t2)), 1e-9);
        SArray<MbCrossPoint> got;
        curve->SelfIntersect(got);
        bool found = false;
        for (const MbCrossPoint& r : got) {
            EXPECT_ON_BOTH(r, 1e-9);
            // A search for two equal points on one curve has a trivial answer at every parameter,
            // a pair t and t. This rejects such a pair, which would pass the check above it
            // without any trouble.
            EXPECT_GT(std::fabs(r.t1 - r.t2), Math::NewtonReg);
            // Which branch gets t1 is left open, so the pair is sorted before it is compared.
            const double lo = std::min(r.t1, r.t2), hi = std::max(r.t1, r.t2);
            // The window is wide for a fast short span. One case crosses 5.2e-9 before the end of
            // its range, and the end itself would fit in here although it is 3.8e-4 away in the
            // plane. The check on the distance to p further down is what tells the two apart.
            if (std::fabs(lo - c.t1) < 1e-7 && std::fabs(hi - c.t2) < 1e-7) {
                found = true;
                EXPECT_LT(r.p.DistanceToPoint(p), 1e-9);
                EXPECT_EQ(r.state, 0);
            }
        }
        EXPECT_TRUE(found) << c.t1 << " " << c.t2;
    }
}

// A rational order 2 NURBS whose last side passes 4.4e-6 beside a corner
// and cuts both its legs: two crossings 9.8e-6 apart, 4.4e-8 and 8.7e-8
// apart in the parameters (the curve runs some 220 units a unit of its
// parameter there), each reported at its own point.
TEST(SelfCrossing, ASidePassingJustBesideACornerCutsBothLegs) {
    // The corner that is cut is the second point, at the knot 3.1591255543715682. The first
    // crossing listed is 9.1e-9 before that knot and the second 3.5e-8 after it, so there is one
    // on each leg. The side that cuts them is the last one.
    const std::unique_ptr<MbCurve2D> curve(
        Nurbs(2, false,
              Pts({{-11.399387509373859, 45.45239821055268},
                   {71.867803997519388, 3.3313848187853665},
                   {54.840551479676868, 44.564161205863748},
                   {-6.067195290940802, 31.956270854329496},
                   {12.353011261754801, 10.798426998414016},
                   {73.531857792473232, 3.1226083378780771}}),
              Vals({1.8532289913169278, 0.49707946170249256, 3.0853063373434879, 1.4987113355848172,
                    3.559911418568722, 2.1065361889083993}),
              Vals({2.917596192001195, 2.917596192001195, 3.1591255543715682, 5.098541136902937,
                    6.4546647483307611, 7.3252035533480182, 8.2287196374995659, 8.2287196374995659})));
    struct Expected {
        double t1, t2;
        MbCartPoint p;
    };
    // The two points are 9.7e-6 apart in x and 1.2e-6 in y. A result that merges points closer
    // than some coarse distance would give one of them, or one between, and fail both entries.
    const Expected expected[] = {
        {3.159125545315242004611590,
         8.214013980467343336988786,
         {71.867792357351067057, 3.331390707007088116}},
        {3.159125589758889730473624,
         8.214014067255941012260078,
         {71.867802069134058914, 3.3313894885159045901}},
    };
    SArray<MbCrossPoint> got;
    curve->SelfIntersect(got);
    for (const MbCrossPoint& r : got) EXPECT_ON_BOTH(r, 1e-9);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.t1);
        int found = 0;
        for (const MbCrossPoint& r : got) {
            // The distance is some ten thousand times smaller than the gap between the two
            // crossings, so a reported point can count for one of them at most.
            if (r.p.DistanceToPoint(e.p) > 1e-9) continue;
            ++found;
            // The parameters of the two crossings differ by as little as 4.4e-8, so they need a
            // much tighter bound than the 1e-7 of the test before. The wider one would accept the
            // parameters of the wrong crossing.
            EXPECT_NEAR(std::min(r.t1, r.t2), e.t1, 1e-12);
            EXPECT_NEAR(std::max(r.t1, r.t2), e.t2, 1e-12);
            EXPECT_EQ(r.state, 0);
        }
        // Exactly one, so a crossing found from both of two neighbouring pieces and not merged
        // fails as well as a lost one.
        EXPECT_EQ(found, 1);
    }
}

// Open order 4 NURBS whose fast short span before a knot of multiplicity 3
// runs nearly along a long piece of the curve, 1 to 2 degrees from it, and
// crosses it twice within one pair of smooth pieces: the chords of the two
// pieces cross once (the search from there meets one crossing) or pass
// beside each other to the last halving (the long piece bows across the
// other). Each crossing is reported, for the curve as it is and reversed.
TEST(SelfCrossing, PiecesNearlyAlongEachOtherCrossTwice) {
    struct Expected {
        double t1, t2;
        MbCartPoint p;
    };
    struct Case {
        // A function and not a finished curve, because every case is built twice and reversing
        // changes the curve in place. Each call returns a new curve for the caller to own.
        std::function<MbCurve2D*()> make;
        std::vector<Expected> crossings;
    };
    const Case cases[] = {
        {[] {
             // The short span is the one from 3.03477 to the triple knot at 3.04049. Both
             // crossings have their smaller parameter in it, 3.03986 and 3.04000, and their larger
             // one in the long span that follows, up to 4.33552. In the plane they are 3.8 apart,
             // so neither is a repeat of the other.
             return Nurbs(
                 4, false,
                 Pts({{10.645344839228613, -48.260401262508026},
                      {-40.796940598247318, -25.907384664283494},
                      {0.44666330044297808, 16.519826563187976},
                      {44.91185628176234, -20.619373363963888},
                      {40.673288391812918, -6.5874609327145777},
                      {-16.329430491195239, -8.2246980441599291},
                      {-31.328467469575539, -34.505372688348778},
                      {16.04406192475345, 8.564000207098438},
                      {28.234395888180501, -30.073936490691377},
                      {21.616042276670854, -6.0204956363942088},
                      {27.24502707403586, 46.578631310541752}}),
                 Vals({1.4054138307055897, 1.980846504748017, 2.4147592992455409, 3.5122234109781001,
                       2.0522801760280727, 1.4303555497062534, 0.2587157172385498, 0.96503192647207792,
                       1.5061924195505481, 1.3842721393685542, 0.77100319831528585}),
                 Vals({1.4661336010650832, 1.4661336010650832, 1.4661336010650832, 1.4661336010650832,
                       1.4757566356845615, 3.0347692692028234, 3.0404911377054313, 3.0404911377054313,
                       3.0404911377054313, 4.3355213513935578, 4.3400554601217154, 4.6156556826719521,
                       4.6156556826719521, 4.6156556826719521, 4.6156556826719521}));
         },
         {{3.039860861505896043630099469163205683146,
           3.679751952590637009060522780862568801770,
           {5.085550768323094007790442614517833599911, -7.613561867864048355256899854601343443839}},
          {3.039995941981639623241677646199996017485,
           3.615998196364230548953799163065820546254,
           {1.301606062920370865129135162357746290688, -7.720810181908401410971967814143098780926}}}},
        {[] {
             // Here the larger parameters, 1.55298 and 1.55450, lie close to the triple knot at
             // 1.55449, and the smaller ones, 1.50115 and 1.46362, in the long span before, which
             // ends at 1.54485. The pairs are nested: the second crossing has the smaller t1 and
             // the larger t2. The list needs no order, as each entry is looked up on its own.
             return Nurbs(
                 4, false,
                 Pts({{4.2189086677335723, 7.4032378077061303},
                      {-7.84502576115257, -2.7506917268580597},
                      {-5.562049599875472, -4.0119984340932708},
                      {3.6057775920253512, -8.3833972413983489},
                      {3.4710682149339096, 6.7177050461265573},
                      {-10.069796046561489, -4.1455539925378062},
                      {-6.9929837615636217, -1.7498323363970041},
                      {7.6104620675777923, -7.4007720298181621},
                      {-4.1089896872511087, 7.9042261536997849},
                      {-6.5183037019369987, 9.5439686717965522},
                      {-4.5738290727907298, 5.0842583248536002}}),
                 Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
                 Vals({-1.6226532169139565, -1.6226532169139565, -1.6226532169139565, -1.6226532169139565,
                       -0.75504297628495687, 0.50573889108375947, 1.5448507632407678, 1.5544888945909072,
                       1.5544888945909072, 1.5544888945909072, 1.5599226627059066, 2.2207666424205561,
                       2.2207666424205561, 2.2207666424205561, 2.2207666424205561}));
         },
         {{1.501152087031753701605273030295441362785,
           1.552981090972400512023599645618444101753,
           {-8.214226258062477841446670721625668033404, -2.700535413313546424257029346112287200444}},
          {1.463619298808710341325053311648181371842,
           1.554495307409072346847571967712421596526,
           {-6.941341123380257057844273585743786929476, -1.769815570483122270661246203785411657599}}}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The reversed curve has the same shape and the same crossings, but the pieces come in the
        // opposite order and the search starts from other ends. An answer that depended on the
        // direction of travel would differ here.
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE("case " + std::to_string(index) + (reversed ? " reversed" : ""));
            const std::unique_ptr<MbCurve2D> curve(c.make());
            // Reversed, the parameter t goes to tMin + tMax - t.
            const double mirror = curve->GetTMin() + curve->GetTMax();
            if (reversed) curve->Inverse();
            SArray<MbCrossPoint> got;
            curve->SelfIntersect(got);
            for (const MbCrossPoint& r : got) EXPECT_ON_BOTH(r, 1e-9);
            for (const Expected& e : c.crossings) {
                SCOPED_TRACE(e.t1);
                // Mirroring also swaps the roles of the two, so that t1 stays the smaller. In the
                // first case the range runs from 1.46613 to 4.61566 and mirror is 6.08179. The
                // pair 3.03986 and 3.67975 becomes 2.40204 and 3.04193.
                const double t1 = reversed ? mirror - e.t2 : e.t1, t2 = reversed ? mirror - e.t1 : e.t2;
                int found = 0;
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(e.p) > 1e-9) continue;
                    ++found;
                    EXPECT_NEAR(std::min(r.t1, r.t2), t1, 1e-12);
                    EXPECT_NEAR(std::max(r.t1, r.t2), t2, 1e-12);
                    EXPECT_EQ(r.state, 0);
                }
                EXPECT_EQ(found, 1);
            }
        }
        ++index;
    }
}

// NURBS of orders 2 to 6 with multiple knots (short spans beside knots of
// multiplicity k - 1 among them), open and closed, and contours of
// segments, arcs and such NURBS, against the chord scan: every transversal
// self-crossing is reported, and every reported point is one.
TEST(SelfCrossingProperty, NurbsAndContoursAgainstTheChordScan) {
    // A fixed seed goes into the generator, so a failing index can be reached again by running the
    // same sequence. The draws of kind, openness and curve must keep their order for that.
    CurveGenerator gen(PropertySeed(8102));
    const int n = PropertyCurveCount(120);
    size_t crossings = 0;
    for (int i = 0; i < n; ++i) {
        const int kind = gen.Int(0, 3);
        // The kinds 2 and 3 both give a contour, so about half of the curves are contours and a
        // quarter each are NURBS with and without deliberately short spans.
        const TestCurve c = kind == 0   ? gen.Nurbs(gen.Chance(0.4))
                            : kind == 1 ? gen.NurbsWithShortSpans(gen.Chance(0.4))
                                        : gen.MixedContour(gen.Chance(0.5));
        const MbCurve2D& curve = *c.curve;
        SCOPED_TRACE(std::to_string(i) + " " + c.what);
        SArray<MbCrossPoint> got;
        curve.SelfIntersect(got);
        // This direction needs no reference: whatever is reported has to be a point of the curve
        // at two different parameters. The loop over the reference below covers the other
        // direction, that nothing is missing.
        for (const MbCrossPoint& r : got) {
            EXPECT_ON_BOTH(r, 1e-9 * c.size);
            EXPECT_GT(std::fabs(r.t1 - r.t2), Math::NewtonReg);
        }
        for (const CrossingRef& x :
             ReferenceCrossings(curve, c.splits, curve, c.splits, 1e-11 * c.size, 128, true)) {
            // Transversal ones only: where the branches run nearly along each
            // other the crossing is fixed only to the square root of rounding.
            const MbVector d1 = FirstDerAt(curve, x.t1), d2 = FirstDerAt(curve, x.t2);
            // The cross product over the two lengths is the sine of the angle between the
            // branches, so crossings below about 0.57 degrees are passed over. Multiplying by the
            // lengths instead of dividing avoids a division by zero: where a derivative vanishes
            // both sides are 0 and the crossing is skipped.
            if (!(std::fabs(d1.Cross(d2)) > 1e-2 * d1.Length() * d2.Length())) continue;
            ++crossings;
            // The start value is larger than any distance that can occur, so an empty result
            // leaves it as it is and the expectation fails with the parameters of the missing
            // crossing.
            double best = 1e300;
            for (const MbCrossPoint& r : got) best = std::min(best, r.p.DistanceToPoint(x.p));
            // The allowance goes with the size of the curve but does not drop below two LengthEps,
            // since points closer than that may have been merged into one.
            EXPECT_LE(best, std::max(1e-9 * c.size, 2.0 * Math::LengthEps))
                << "missing " << x.t1 << " " << x.t2;
        }
    }
    // The number stored is that of the reference crossings left after the filter on the angle. It
    // shows whether a run had anything to compare, as a test without crossings would pass too.
    RecordProperty("reference_crossings", std::to_string(crossings));
}

// A rational order 2 NURBS whose second side runs back from the tip of a
// spike at 8.5e-5 radians to the first: the sides lie within LengthEps of
// each other for 0.01 beside the tip, where Newton's method meets them
// without their crossing. The polyline crosses itself nowhere (its first and
// last sides would cross 0.107 of a side before the first point).
TEST(SelfCrossing, SidesOfASpikeBesideItsTipAreNoCrossing) {
    // The tip is the second point. At 8.5e-5 radians the sides are 0.01 x 8.5e-5 = 8.5e-7 apart at
    // a distance of 0.01 from it, so there are pairs of different parameters whose points agree
    // within the tolerance. Closeness alone must not be taken for a crossing.
    const std::unique_ptr<MbCurve2D> spike(
        Nurbs(2, false,
              Pts({{-0.28870742103637248, 9.7349933368698487},
                   {29.649746825532841, 36.818941929056159},
                   {-3.4945965147962035, 6.8398840179372709},
                   {-1.2227131538448113, 27.519858764978565}}),
              Vals({3.1041748089375645, 3.0375829480832186, 1.4165864554084637, 0.31962732063937738}),
              Vals({-2.7758090434133766, -2.7758090434133766, -0.8738676297168626, -0.12686221507148798,
                    1.3706404808385584, 1.3706404808385584})));
    SArray<MbCrossPoint> self;
    spike->SelfIntersect(self);
    // Any entry is a failure of its own and prints its two parameters, which says more than a
    // wrong count would: values close together on both sides of the knot at the tip point to the
    // spike, others to the first and last sides.
    for (const MbCrossPoint& r : self) ADD_FAILURE() << r.t1 << " " << r.t2;
}

// A closed contour of segments whose closing side runs back from the tip of
// a spike 8.5e-7 radians from its first side, passes its foot 1.15e-5
// beside it (beyond LengthEps) and crosses the side into the foot there:
// that crossing is the only one, and no touch of the spike's sides at the
// foot (a point 1.15e-5 off the closing side) is reported.
TEST(SelfCrossing, ClosingSideOfAThinSpikeCrossesBesideItsFoot) {
    // The y of back is chosen so that the line from the tip passes exactly 1.15e-5 below the foot.
    // The factor 240 / 13.5 + 1 is 253.5 / 13.5, the whole length in x over the part between tip
    // and foot. The angle at the tip is 1.15e-5 / 13.5, about 8.5e-7.
    const MbCartPoint foot(0, 0), tip(13.5, 0), back(-240.0, -1.15e-5 * (240.0 / 13.5 + 1.0)), start(-1, -10);
    // The order of the pieces makes a closed contour: into the foot from below, out to the tip,
    // back past the foot, and home to the start. The side into the foot is the first piece and the
    // one that crosses it the third, so the two share no joint.
    const std::unique_ptr<MbCurve2D> contour(
        Chain({new MbLineSegment(start, foot), new MbLineSegment(foot, tip), new MbLineSegment(tip, back),
               new MbLineSegment(back, start)}));
    SArray<MbCrossPoint> self;
    contour->SelfIntersect(self);
    ASSERT_EQ(self.Count(), 1u);
    EXPECT_EQ(self[0].state, 0);
    EXPECT_ON_BOTH(self[0], 1e-9);
    // The closing side's line at the side into the foot (y = 10 x).
    const double x = -1.15e-5 / (10.0 - 1.15e-5 / 13.5);
    EXPECT_LT(self[0].p.DistanceToPoint(MbCartPoint(x, 10.0 * x)), 1e-9);
}

// A closed polyline whose first point is repeated crosses itself nowhere.
TEST(SelfCrossing, RepeatedFirstPointOfAClosedPolylineIsNoCrossing) {
    // The three lists repeat the first point at the front, at the back and in both places. Since
    // the polyline is closed, a repeat at the back makes the closing side one of no length, as a
    // repeat at the front does with the first side. The sides next to such a side meet in a point
    // although they are not neighbours by index.
    for (const auto& pts :
         {Pts({{0, 0}, {0, 0}, {10, 0}, {10, 10}}), Pts({{0, 0}, {10, 0}, {10, 10}, {0, 0}}),
          Pts({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}})}) {
        const MbPolyline closed(pts, true);
        SArray<MbCrossPoint> self;
        closed.SelfIntersect(self);
        EXPECT_EQ(self.Count(), 0u) << pts.Count();
    }
}

} // namespace

} // namespace contact_and_self_crossing_test
