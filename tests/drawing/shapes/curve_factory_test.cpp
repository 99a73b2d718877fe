// The factory from kernel curves: the object of each kind, who holds the
// kernel curve afterwards, and the NURBS copies of offsets and trimmed
// curves.
#include "drawing/shapes/curve_factory.h"

#include <memory>

#include <gtest/gtest.h>

#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/contour_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "tests/drawing/shapes/free_curves_fixture.h"

namespace curve_factory_test {

using namespace free_test;

namespace {

// Number 2 is chosen to differ from the style number 8 that the construction line is expected to
// carry, so a check on the style tells the two apart.
const WsStyleId kStyle(2, WsStyleId::wsOptionStyle);

// Counts the deaths of kernel curves of its kind.
int deaths = 0;
// Inheriting the constructors lets a case build any kernel class with its usual arguments. The
// destructor overrides a virtual one, so a delete through MbCurve2D* is counted too. The counter
// is shared by all instantiations, so a test must set it to 0 before it relies on a number.
template <class Base>
struct Counted : Base {
    using Base::Base;
    ~Counted() override { ++deaths; }
};

// Ownership of c passes to the factory with the call; a test may afterwards reach the curve only
// through the object, if the object took it. The unique_ptr deletes the object at the end of its
// scope. The default layer 3 is the number the tests expect back from GetLayer.
std::unique_ptr<TaCurve> Make(MbCurve2D* c, unsigned char layer = 3) {
    return std::unique_ptr<TaCurve>(CreateCurveAndDeleteMathCurve(c, kStyle, layer));
}

} // namespace

// These kinds keep their own geometry, so the factory has to delete the argument itself: deaths
// must be 1 while the new object is still alive. Two different kernel segment classes end in the
// same object kind.
TEST(CreateCurveAndDeleteMathCurve, CopiedKindsReleaseTheCurve) {
    struct Case {
        MbCurve2D* curve;
        MdeObjectType type;
    } cases[] = {
        {new Counted<MbCircle>(MbCartPoint(1, 2), 3.0), mdt_Circle},
        {new Counted<MbEllipse>(4.0, 2.0, MbCartPoint(0, 0), 0.5), mdt_Ellipse},
        {new Counted<MbArc>(MbCartPoint(0, 0), 2.0, 0.0, 1.0, 1), mdt_Arc},
        {new Counted<MbEllipseArc>(MbEllipse(4, 2, MbPlacement()), 0.5, 2.0, 1), mdt_EllipseArc},
        {new Counted<MbLineSeg>(MbCartPoint(0, 0), MbCartPoint(3, 4)), mdt_LineSeg},
        {new Counted<MbLineSegment>(MbCartPoint(0, 0), MbCartPoint(3, 4)), mdt_LineSeg},
        {new Counted<MbPolyline>(Points({{0, 0}, {1, 0}, {1, 1}}), false), mdt_Polyline},
    };
    for (const Case& c : cases) {
        // Earlier cases have already raised the counter, so it starts again for each curve.
        deaths = 0;
        // The duplicate is made before the call because c.curve is gone afterwards. It stays alive
        // past the check of deaths, so it cannot add to the count.
        std::unique_ptr<MbCurve2D> expected(c.curve->Duplicate());
        auto obj = Make(c.curve);
        ASSERT_TRUE(obj) << c.type;
        EXPECT_EQ(deaths, 1) << c.type;
        EXPECT_EQ(obj->GetObjType(), c.type);
        EXPECT_EQ(obj->GetLayer(), 3);
        EXPECT_EQ(obj->GetOwner(), nullptr);
        EXPECT_EQ(obj->style, kStyle);
        // The addresses alone are compared here; the kernel curve behind c.curve has been deleted
        // by now.
        EXPECT_NE(obj->GetMathCurve(), c.curve);
        MbCartPoint a, b;
        double t = expected->GetTMax();
        expected->PointOn(t, a);
        // Circles and ellipses are closed and need no limit point, so either answer passes for
        // them. For the others limit point 2 must be the end of the duplicate, such as (3, 4) for
        // the segments and (1, 1) for the open polyline.
        ASSERT_TRUE(obj->GetLimitPoint(2, b, nullptr) || c.type == mdt_Circle || c.type == mdt_Ellipse);
        if (c.type != mdt_Circle && c.type != mdt_Ellipse) ExpectNear(b, a.x, a.y, 1e-9);
    }
    // A line: a construction line in its own style.
    deaths = 0;
    auto line = Make(new Counted<MbLine>(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    ASSERT_TRUE(line);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(line->GetObjType(), mdt_AuxLine);
    EXPECT_EQ(line->style.GetNumber(), 8);
}

// The object keeps the very curve it was given, so the pointer is compared for equality and not
// for difference as with the copied kinds.
TEST(CreateCurveAndDeleteMathCurve, SplinesAndContoursAreTaken) {
    deaths = 0;
    // This is the one counted curve of the four, so the total of 1 after the loop speaks for it
    // alone; a second delete or a copy left to die would raise the number.
    auto* nurbs = new Counted<MbNurbs>(4, Points({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), false);
    auto* bezier = new MbBezier(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
    auto* hermit = new MbHermit(MbCartPoint(0, 0), MbCartPoint(2, 1));
    auto* contour = ContourThrough({{0, 0}, {1, 0}, {1, 1}});
    struct Case {
        MbCurve2D* curve;
        MdeObjectType type;
    } cases[] = {{nurbs, mdt_NurbsPolyCurve},
                 {bezier, mdt_BezierPolyCurve},
                 {hermit, mdt_Default},
                 {contour, mdt_Contour}};
    for (const Case& c : cases) {
        // The object dies at the end of its turn, so the pointer in the case must not be used
        // after that.
        auto obj = Make(c.curve);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->GetMathCurve(), c.curve);
        // The Hermite curve gets an object as well, although its type is just mdt_Default.
        EXPECT_EQ(obj->GetObjType(), c.type);
        EXPECT_EQ(obj->GetLayer(), 3);
    }
    EXPECT_EQ(deaths, 1); // the NURBS curve died with its object
}

// Here the object neither copies the kind nor takes the curve: it holds a NURBS made from it. What
// must survive the conversion are both ends and their order.
TEST(CreateCurveAndDeleteMathCurve, OffsetsAndTrimmedCurvesBecomeNurbsCopies) {
    const MbArc arc(MbCartPoint(0, 0), 5.0, 0.0, 1.5, 1); // the pieces hold its circle
    auto* trimmed = new MbLenTrimmedCurve(arc, 0.2, 1.2, 1);
    auto* offset = new MbOffsetCurve(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(4, 0)), 1.0);
    // The casts give the braced list one element type; two different pointer types would not
    // compile in this loop.
    for (MbCurve2D* c : {static_cast<MbCurve2D*>(trimmed), static_cast<MbCurve2D*>(offset)}) {
        // Both ends are read before Make, since the curve belongs to the factory from then on.
        MbCartPoint start, end;
        double t = c->GetTMin();
        c->PointOn(t, start);
        t = c->GetTMax();
        c->PointOn(t, end);
        auto obj = Make(c);
        ASSERT_TRUE(obj);
        ASSERT_EQ(obj->GetObjType(), mdt_NurbsPolyCurve);
        MbCartPoint a, b;
        obj->GetLimitPoint(1, a, nullptr);
        obj->GetLimitPoint(2, b, nullptr);
        EXPECT_EQ(a, start);
        EXPECT_EQ(b, end);
    }
    // A degenerate copy gives nothing and leaves nothing behind.
    EXPECT_FALSE(Make(new MbOffsetCurve(MbLineSeg(MbCartPoint(1, 1), MbCartPoint(1, 1)), 1.0)));
}

// A kind without a drawing object gives null, but the curve is deleted all the same; otherwise the
// caller, who has handed it over, would leak it.
TEST(CreateCurveAndDeleteMathCurve, KindsWithoutObjectsAreReleased) {
    deaths = 0;
    EXPECT_FALSE(Make(new Counted<MbCubicSpline>()));
    EXPECT_FALSE(Make(new Counted<MbCosinusoid>(1.0, 0.0, 1.0)));
    // One death for the spline and one for the cosinusoid, each without an object having existed.
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(Make(nullptr));
}

}  // namespace curve_factory_test
