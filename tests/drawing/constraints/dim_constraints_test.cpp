// Driving dimensions on the drawing's dimensions: the rows of linear,
// circular, angular and ordinate dimensions against their closed forms and
// against central differences of their residuals, comparison, used
// coordinates and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dim_constraints.h"
#include "drawing/constraints/param_model.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/drawing/constraints/dim_samples.h"

namespace dim_constraints_test {

using namespace constraints_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives the points' coordinates of a holder the indices first, first + 1 ...
int Index(Indices& ix, MdViewObj& holder, int count, int first) {
    for (int i = 0; i < count; ++i) {
        ParPoint* p = Pt(holder, i);
        ix.At(*p->x, first++);
        ix.At(*p->y, first++);
    }
    // Returning the next free index lets calls be chained: numbering two points of line1 from 0
    // returns 4, which then starts line2 at 4 to 7.
    return first;
}

// Every cell of the row equals the central difference of the residual in
// the coordinate at that index.
void ExpectCellsMatchDifferences(Constraint& c, const std::vector<ParCoord*>& coords) {
    Row r = Evaluate(c);
    ASSERT_TRUE(r.ok);
    for (ParCoord* coord : coords) {
        // The truncation error of a central difference shrinks with the square of h, so a step of
        // 1e-6 leaves ample room under the tolerance of 1e-5 for smooth residuals of moderate
        // size.
        const double h = 1e-6, v = coord->GetValue();
        coord->SetValue(v + h);
        Row plus = Evaluate(c);
        coord->SetValue(v - h);
        Row minus = Evaluate(c);
        // The saved value is put back before any check can leave the function, so a failure does
        // not leave the coordinate shifted. Restoring v itself also avoids the rounding of adding
        // h back.
        coord->SetValue(v);
        ASSERT_TRUE(plus.ok && minus.ok);
        const double diff = (plus.residual - minus.residual) / (2 * h);
        // The cell is found through the coordinate's solver index, so each coordinate passed in
        // must have been given one; an index of -1 would become a huge offset in the cast.
        EXPECT_NEAR(r.cells[std::size_t(coord->GetIndex())], diff, 1e-5)
            << "type " << c.GetConstrType() << " index " << coord->GetIndex();
    }
}

// Lists x and then y for each point, the same order in which Index numbers them.
std::vector<ParCoord*> PointCoords(MdViewObj& holder, int count) {
    std::vector<ParCoord*> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(Pt(holder, i)->x);
        v.push_back(Pt(holder, i)->y);
    }
    return v;
}

TEST(CoLinDimension, RowsOfLinearDimensions) {
    struct Case {
        const char* name;
        MbCartPoint p1, p2;
        bool straight;
        double direction;
        // The sign follows the order of the points along the axis, not the direction angle: at 0
        // and at pi the points (0, 0) and (10, 3) both give 1, and swapping them gives -1.
        // Straight and inclined dimensions have 0.
        int sign;
        double residual;           // before the nominal of 4
        // Off the axes these are the unit vector between the points, (3, 4) / 5 giving 0.6 and
        // 0.8. A straight dimension exactly along an axis has its cells shifted by 0.1 from plain
        // ones: size 1.1 at the first point and 0.9 at the second.
        std::vector<double> cells; // at P1.x, P1.y, P2.x, P2.y
        // The highest index the row writes, not the highest one handed out: a horizontal dimension
        // reports 2 although P2.y has index 3.
        int maxIndex;
    } cases[] = {
        {"horizontal", {0, 0}, {10, 3}, false, 0.0, 1, 10, {-1, 0, 1, 0}, 2},
        {"horizontal reversed", {10, 3}, {0, 0}, false, 0.0, -1, 10, {1, 0, -1, 0}, 2},
        {"horizontal at pi", {0, 0}, {10, 3}, false, kPi, 1, 10, {-1, 0, 1, 0}, 2},
        {"vertical", {0, 0}, {3, 7}, false, kPi / 2, 1, 7, {0, -1, 0, 1}, 3},
        {"vertical at 3pi/2", {3, 7}, {0, 0}, false, 4.71238898038469, -1, 7, {0, 1, 0, -1}, 3},
        {"straight along y", {0, 0}, {0, 5}, true, 0.0, 0, 5, {0, -1.1, 0, 0.9}, 3},
        {"straight along x", {2, 1}, {-3, 1}, true, 0.0, 0, 5, {1.1, 0, -0.9, 0}, 2},
        {"straight", {0, 0}, {3, 4}, true, 0.0, 0, 5, {-0.6, -0.8, 0.6, 0.8}, 3},
        {"inclined", {0, 0}, {3, 4}, false, std::atan2(4, 3), 0, 5, {-0.6, -0.8, 0.6, 0.8}, 3},
    };
    for (const Case& k : cases) {
        Indices ix;
        MdAbstractView view;
        auto dim = NewLinDim(view, k.p1, k.p2, k.straight, k.direction);
        Index(ix, *dim, 2, 0);
        CoLinDimension c(*dim);
        c.SetParameter(4.0);
        // Straight dimensions report type 6 and the others type 7, so the two kinds are told apart
        // by type as well.
        EXPECT_EQ(c.GetConstrType(), k.straight ? 6 : 7) << k.name;
        EXPECT_EQ(c.GetSign(), k.sign) << k.name;
        Row r = Evaluate(c);
        ASSERT_TRUE(r.ok) << k.name;
        // The residual is the measured length less the nominal, so the horizontal case gives 10 -
        // 4 = 6.
        EXPECT_NEAR(r.residual, k.residual - 4.0, 1e-12) << k.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r.cells[std::size_t(i)], k.cells[std::size_t(i)], 1e-12) << k.name << i;
        EXPECT_EQ(r.maxIndex, k.maxIndex) << k.name;
    }
}

TEST(CoLinDimension, SignIsFixedUntilDeterminateSignIsCalledAgain) {
    Indices ix;
    MdAbstractView view;
    // A direction of 0.7 lies on neither axis, so the constructor leaves the sign at 0.
    auto dim = NewLinDim(view, {0, 0}, {10, 3}, false, 0.7);
    Index(ix, *dim, 2, 0);
    CoLinDimension c(*dim);
    EXPECT_EQ(c.GetSign(), 0);
    // Turning the direction onto the x axis does not refresh the sign. The residual is the full
    // distance of 10 at once, but the cells are multiplied by the stale 0, so the row would not
    // move the points until DeterminateSign is called.
    dim->GetOrCreateParamDir(false)->SetValue(0.0);
    Row r = Evaluate(c);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.residual, 10.0);
    EXPECT_EQ(r.cells[0], 0.0);
    EXPECT_EQ(r.cells[2], 0.0);
    c.DeterminateSign();
    EXPECT_EQ(c.GetSign(), 1);
    EXPECT_EQ(Evaluate(c).cells[2], 1.0);
}

TEST(CoLinDimension, DegenerateConfigurationsAnswerFalse) {
    MdAbstractView view;
    // Coincident points give a straight dimension no direction, and so no cells.
    auto coincident = NewLinDim(view, {1, 1}, {1, 1}, true);
    CoLinDimension straight(*coincident);
    EXPECT_FALSE(Evaluate(straight).ok);
    // The first and the third point coincide here, which leaves a dimension between two objects
    // without a row.
    auto twoObjects = NewLinDim2Obj(view, {2, 2}, {5, 7}, {2, 2});
    CoLinDimension between(*twoObjects);
    EXPECT_TRUE(between.IsBetweenTwoObjects());
    EXPECT_FALSE(Evaluate(between).ok);
    // Points are released after the constraint was built, so each evaluation has to check again
    // that they are there.
    curve_frame::ReleasePoint(twoObjects->parPoint3, *twoObjects);
    EXPECT_FALSE(Evaluate(between).ok);
    auto missing = NewLinDim(view, {0, 0}, {3, 0}, false);
    CoLinDimension noPoint(*missing);
    curve_frame::ReleasePoint(missing->parPoint2, *missing);
    EXPECT_FALSE(Evaluate(noPoint).ok);
}

TEST(CoLinDimension, AVariableDrivesTheNominal) {
    Indices ix;
    MdAbstractView view;
    auto dim = NewLinDim(view, {0, 0}, {0, 5}, true);
    Index(ix, *dim, 2, 0);
    ParVariable var("L", 3.0);
    // Index 7 lies beyond the 0 to 3 of the dimension's points, so the variable's cell cannot
    // overlap theirs.
    ix.At(*var.GetCoord(), 7);
    CoLinDimension c(*dim);
    c.SetVariable(&var);
    EXPECT_EQ(c.GetParameter(), 3.0);
    Row r = Evaluate(c);
    ASSERT_TRUE(r.ok);
    // The variable replaces the stored nominal: 5 - 3 = 2. It is subtracted, hence the cell of -1.
    EXPECT_EQ(r.residual, 2.0);
    EXPECT_EQ(r.cells[7], -1.0);
    EXPECT_EQ(r.maxIndex, 7);
    // With a variable attached the setter writes both the variable and the constraint's own value.
    c.SetParameter(6.0);
    EXPECT_EQ(var.GetValue(), 6.0);
    EXPECT_EQ(c.GetValue(), 6.0);
    const std::vector<ParCoord*> used = Used(c);
    ASSERT_EQ(used.size(), 5u); // the variable, then the dimension's four (no direction: straight)
    EXPECT_EQ(used[0], var.GetCoord());
    TapeObjList objs;
    c.GetTapeObjects(objs);
    ASSERT_EQ(objs.Count(), 2u);
    EXPECT_EQ(objs[0], static_cast<TapeBase*>(dim.get()));
    EXPECT_EQ(objs[1], static_cast<TapeBase*>(&var));
    EXPECT_TRUE(c.IsObjectUsed(*dim));
    // The points belong to the dimension and are reached through it, so the constraint does not
    // count them as used points of its own.
    EXPECT_FALSE(c.IsPointUsed(*Pt(*dim, 0)));
}

TEST(CoLinDimension, DirectionsZeroAndAlmostTwoPiCompareEqualByCoordinates) {
    MdAbstractView view;
    // The two directions differ by almost a full turn as numbers but by only 1e-7 as angles, so
    // the comparison has to wrap around at 2 pi.
    auto a = NewLinDim(view, {0, 0}, {10, 3}, false, 0.0),
         b = NewLinDim(view, {0, 0}, {10, 3}, false, Math::PI2 - 1e-7);
    // b measures between a's points.
    for (int i = 0; i < 2; ++i) Pt(*b, i)->ReplaceCoords(*Pt(*a, i)->x, *Pt(*a, i)->y, *b);
    CoLinDimension ca(*a), cb(*b);
    EXPECT_TRUE(ca.IsEqual(cb, true));
    // The coordinates are shared but the dimensions are two objects, and with false the objects
    // decide.
    EXPECT_FALSE(ca.IsEqual(cb, false));
    EXPECT_TRUE(ca.IsEqual(CoLinDimension(*a), false));
    b->GetOrCreateParamDir(false)->SetValue(0.5);
    EXPECT_FALSE(ca.IsEqual(cb, true));
    // The points as an unordered pair; a straight dimension is another type.
    auto swapped = NewLinDim(view, {10, 3}, {0, 0}, false, 0.0),
         straight = NewLinDim(view, {0, 0}, {10, 3}, true);
    for (int i = 0; i < 2; ++i) {
        // The index 1 - i puts a's first point second, so only the order differs from a.
        Pt(*swapped, 1 - i)->ReplaceCoords(*Pt(*a, i)->x, *Pt(*a, i)->y, *swapped);
        Pt(*straight, i)->ReplaceCoords(*Pt(*a, i)->x, *Pt(*a, i)->y, *straight);
    }
    EXPECT_TRUE(ca.IsEqual(CoLinDimension(*swapped), true));
    EXPECT_FALSE(ca.IsEqual(CoLinDimension(*straight), true));
}

TEST(CoCirDimension, RadiusAndDiameterRows) {
    struct Case {
        MdeObjectType type;
        double nominal, residual, cell;
    } cases[] = {{mdt_DiamDim, 6, 0, 2}, {mdt_RadiusDim, 6, -3, 1}, {mdt_RadBreakDim, 3, 0, 1}};
    for (const Case& k : cases) {
        Indices ix;
        MdAbstractView view;
        MdGeoCircle circle(MbCartPoint(1, 2), 3.0, kSegStyle, &view);
        auto dim = NewCircleDim(view, k.type, circle);
        // Only the radius coordinate gets an index; the row of a circular dimension has no cell
        // for the centre.
        ix.At(*dim->GetParamRadius(nullptr), 2);
        CoCirDimension c(*dim);
        c.SetParameter(k.nominal);
        Row r = Evaluate(c);
        ASSERT_TRUE(r.ok);
        // A diameter measures 2 * 3 and has a cell of 2; the radius kinds measure 3 and have a
        // cell of 1. A radius of 3 against a nominal of 6 therefore leaves -3.
        EXPECT_EQ(r.residual, k.residual);
        EXPECT_EQ(r.cells[2], k.cell);
        EXPECT_EQ(r.maxIndex, 2);
    }
    MdAbstractView view;
    MdGeoCircle circleA(MbCartPoint(), 3.0, kSegStyle, &view), circleB(MbCartPoint(), 3.0, kSegStyle, &view);
    auto a = NewCircleDim(view, mdt_DiamDim, circleA), b = NewCircleDim(view, mdt_DiamDim, circleB);
    CoCirDimension ca(*a), cb(*b);
    // Equal radii of 3 are not enough: the two circles hold separate radius coordinates, and it is
    // the coordinates that are compared.
    EXPECT_FALSE(ca.IsEqual(cb, true));
    // Dimensions of no circle, then of a circle without a radius coordinate.
    a->SetBaseCurve(nullptr, false);
    b->SetBaseCurve(nullptr, false);
    EXPECT_TRUE(ca.IsEqual(cb, true)); // two missing radii count as equal
    MdGeoCircle plain(MbCartPoint(), 3.0, kSegStyle, &view);
    b->SetBaseCurve(&plain, false);
    EXPECT_EQ(b->GetParamRadius(nullptr), nullptr);
    // One dimension has no circle and the other a circle without a radius coordinate; both come
    // down to a null radius and compare equal.
    EXPECT_TRUE(ca.IsEqual(cb, true));
    EXPECT_FALSE(Evaluate(cb).ok);
    EXPECT_FALSE(Evaluate(ca).ok);
    EXPECT_TRUE(Used(ca).empty());
}

// Two segments from the origin at the given angles (degrees), unit long.
struct TwoLines {
    TwoLines(double deg1, double deg2)
        : line1({0, 0}, {std::cos(deg1 * kPi / 180), std::sin(deg1 * kPi / 180)}, kSegStyle, nullptr),
          line2({0, 0}, {std::cos(deg2 * kPi / 180), std::sin(deg2 * kPi / 180)}, kSegStyle, nullptr) {
        // The inner call runs first and numbers line1 from 0 to 3; its result starts line2, which
        // gets 4 to 7.
        Index(ix, line2, 2, Index(ix, line1, 2, 0));
    }
    Indices ix;
    MdAbstractView view;
    MdGeoLineSeg line1, line2;
};

TEST(CoAngDimension, RowsOfAngles) {
    struct Case {
        const char* name;
        double deg1, deg2;
        unsigned char flags;
        bool forward;
        // The break kind doubles the angle between its lines, so 30 degrees are measured as 60.
        MdeObjectType type;
        double nominal, residual;
    } cases[] = {
        {"right angle", 0, 90, 3, true, mdt_AngDim, kPi / 2, 0},
        {"arc reversed: from line 2 to line 1", 0, 90, 3, false, mdt_AngDim, kPi / 2, kPi},
        {"line 1 taken from its end", 0, 90, 2, true, mdt_AngDim, kPi / 2, kPi},
        {"break dimension doubles", 0, 30, 3, true, mdt_AngBreakDim, 0, kPi / 3},
        {"collinear opposite", 0, 180, 3, true, mdt_AngDim, 0, kPi},
    };
    for (const Case& k : cases) {
        TwoLines lines(k.deg1, k.deg2);
        auto dim =
            NewAngDim(lines.view, &lines.line1, &lines.line2, k.flags, k.forward, k.type == mdt_AngBreakDim);
        CoAngDimension c(*dim);
        c.SetParameter(k.nominal);
        Row r = Evaluate(c);
        ASSERT_TRUE(r.ok) << k.name;
        EXPECT_NEAR(r.residual, k.residual, 1e-9) << k.name;
    }
}

TEST(CoAngDimension, ADegreeVariableDrivesTheNominalInRadians) {
    TwoLines lines(0, 60);
    auto dim = NewAngDim(lines.view, &lines.line1, &lines.line2, 3, true);
    ParVariable var("angle", -30.0);
    lines.ix.At(*var.GetCoord(), 9);
    CoAngDimension c(*dim);
    c.SetVariable(&var);
    // The variable holds degrees and the parameter is in radians; the getter converts but keeps
    // the minus sign.
    EXPECT_NEAR(c.GetParameter(), -30.0 * Math::DEGRAD, 1e-15);
    Row r = Evaluate(c);
    ASSERT_TRUE(r.ok);
    // The residual uses the size of the nominal: 60 degrees less 30, not 60 plus 30.
    EXPECT_NEAR(r.residual, kPi / 3 - kPi / 6, 1e-12);
    // Because the size is subtracted, a negative variable has a positive cell: raising -30 towards
    // 0 shrinks the nominal and raises the residual. For a positive variable the cell turns
    // negative, as checked below.
    EXPECT_EQ(r.cells[9], Math::DEGRAD);
    EXPECT_EQ(r.maxIndex, 9);
    var.SetValue(30.0);
    EXPECT_EQ(Evaluate(c).cells[9], -Math::DEGRAD);
    // The setter takes radians and converts back, so pi / 2 reaches the variable as 90.
    c.SetParameter(kPi / 2);
    EXPECT_NEAR(var.GetValue(), 90.0, 1e-12);
    ExpectCellsMatchDifferences(c, {var.GetCoord()});
}

TEST(CoAngDimension, DegenerateLinesAnswerFalse) {
    {
        TwoLines lines(0, 90);
        Pt(lines.line2, 1)->x->SetValue(0);
        Pt(lines.line2, 1)->y->SetValue(0.0001); // |b|^2 below LengthEps
        auto dim = NewAngDim(lines.view, &lines.line1, &lines.line2, 3, true);
        CoAngDimension c(*dim);
        EXPECT_FALSE(Evaluate(c).ok);
    }
    {
        // Opposite and parallel but not on one line.
        TwoLines lines(0, 180);
        Pt(lines.line2, 0)->y->SetValue(1);
        Pt(lines.line2, 1)->y->SetValue(1);
        auto dim = NewAngDim(lines.view, &lines.line1, &lines.line2, 3, true);
        CoAngDimension c(*dim);
        EXPECT_FALSE(Evaluate(c).ok);
    }
    {
        TwoLines lines(0, 90);
        auto dim = NewAngDim(lines.view, &lines.line1, nullptr, 3, true);
        CoAngDimension c(*dim);
        EXPECT_FALSE(Evaluate(c).ok);
        EXPECT_EQ(Used(c).size(), 4u); // base line 1 only
    }
}

TEST(CoAngDimension, IsEqualComparesTheBaseLinesAsAPair) {
    TwoLines lines(0, 90);
    auto a = NewAngDim(lines.view, &lines.line1, &lines.line2, 3, true),
         b = NewAngDim(lines.view, &lines.line2, &lines.line1, 0, false);
    CoAngDimension ca(*a), cb(*b);
    // Swapped lines, other flags and a reversed arc still compare equal: by coordinates only the
    // unordered pair of base lines counts.
    EXPECT_TRUE(ca.IsEqual(cb, true));
    EXPECT_FALSE(ca.IsEqual(cb, false));
    MdGeoLineSeg other({0, 0}, {1, 1}, kSegStyle, nullptr);
    auto c = NewAngDim(lines.view, &lines.line1, &other, 3, true);
    EXPECT_FALSE(ca.IsEqual(CoAngDimension(*c), true));
}

TEST(CoOrdinateDimension, RowsAndComparison) {
    struct Case {
        MbCartPoint origin, measured;
        double residual, originCell, measuredCell;
    } cases[] = {{{0, 2}, {5, 7}, 5, -1, 1}, {{0, 7}, {5, 2}, 5, 1, -1}, {{0, 2}, {5, 2}, 0, 1, -1}};
    for (const Case& k : cases) {
        Indices ix;
        MdAbstractView view;
        auto dim = NewOrdinateDim(view, k.origin, k.measured);
        Index(ix, *dim, 2, 0);
        CoOrdinateDimension c(*dim);
        c.SetParameter(1.0);
        Row r = Evaluate(c);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.residual, k.residual - 1.0);
        // The residual uses the size of the y difference, so the cells change sign with the order
        // of the points. Equal heights take the same branch as a measured point below the origin:
        // 1 and -1.
        EXPECT_EQ(r.cells[1], k.originCell);
        EXPECT_EQ(r.cells[3], k.measuredCell);
        EXPECT_EQ(r.maxIndex, 3);
        // Only the y values take part; both x coordinates stay out of the list.
        EXPECT_EQ(Used(c), (std::vector<ParCoord*>{Pt(*dim, 0)->y, Pt(*dim, 1)->y}));
    }
    MdAbstractView view;
    auto a = NewOrdinateDim(view, {0, 0}, {1, 1}), b = NewOrdinateDim(view, {0, 0}, {1, 1});
    // b gets a's two y coordinates crosswise and keeps its own x coordinates, so equality by
    // coordinates has to ignore both the order and the x values.
    Pt(*b, 0)->ReplaceCoords(*Pt(*b, 0)->x, *Pt(*a, 1)->y, *b);
    Pt(*b, 1)->ReplaceCoords(*Pt(*b, 1)->x, *Pt(*a, 0)->y, *b);
    EXPECT_TRUE(CoOrdinateDimension(*a).IsEqual(CoOrdinateDimension(*b), true));
    EXPECT_FALSE(CoOrdinateDimension(*a).IsEqual(CoOrdinateDimension(*b), false));
}

TEST(DrivingDimensions, CellsMatchCentralDifferencesAtGeneralPositions) {
    MdAbstractView view;
    {
        Indices ix;
        auto dim = NewLinDim(view, {0.3, -1.2}, {4.1, 2.7}, false, 0.7);
        Index(ix, *dim, 2, 0);
        CoLinDimension c(*dim);
        ExpectCellsMatchDifferences(c, PointCoords(*dim, 2));
    }
    {
        Indices ix;
        // The points are on no common axis, since along an axis the expected cells are shifted by
        // 0.1 and would not match the differences.
        auto dim = NewLinDim(view, {0.3, -1.2}, {4.1, 2.7}, true);
        Index(ix, *dim, 2, 0);
        CoLinDimension c(*dim);
        ExpectCellsMatchDifferences(c, PointCoords(*dim, 2));
    }
    {
        Indices ix;
        auto dim = NewLinDim2Obj(view, {0.3, -1.2}, {4.1, 2.7}, {5.5, 0.4});
        // Three points take indices 0 to 5, which leaves 6 for the variable.
        Index(ix, *dim, 3, 0);
        ParVariable var("d", 2.0);
        ix.At(*var.GetCoord(), 6);
        CoLinDimension c(*dim);
        c.SetVariable(&var);
        std::vector<ParCoord*> coords = PointCoords(*dim, 3);
        coords.push_back(var.GetCoord());
        ExpectCellsMatchDifferences(c, coords);
    }
    {
        Indices ix;
        MdGeoCircle circle(MbCartPoint(), 2.3, kSegStyle, &view);
        auto dim = NewCircleDim(view, mdt_DiamDim, circle);
        ix.At(*dim->GetParamRadius(nullptr), 0);
        CoCirDimension c(*dim);
        ExpectCellsMatchDifferences(c, {dim->GetParamRadius(nullptr)});
    }
    // The two passes vary more than the arc: the second also takes the other line from its end and
    // uses the break kind, so the doubled cells are covered too.
    for (bool forward : {true, false}) {
        Indices ix;
        MdGeoLineSeg line1({0.3, 0.1}, {2.1, 1.3}, kSegStyle, nullptr),
            line2({0.5, 0.2}, {-0.7, 1.9}, kSegStyle, nullptr);
        Index(ix, line2, 2, Index(ix, line1, 2, 0));
        auto dim = NewAngDim(view, &line1, &line2, forward ? 1 : 2, forward, !forward);
        CoAngDimension c(*dim);
        std::vector<ParCoord*> coords = PointCoords(line1, 2);
        for (ParCoord* k : PointCoords(line2, 2)) coords.push_back(k);
        ExpectCellsMatchDifferences(c, coords);
    }
    {
        Indices ix;
        auto dim = NewOrdinateDim(view, {0.4, -2.2}, {3.3, 1.9});
        Index(ix, *dim, 2, 0);
        CoOrdinateDimension c(*dim);
        ExpectCellsMatchDifferences(c, PointCoords(*dim, 2));
    }
    {
        Indices ix;
        MdGeoLineSeg a({0.4, -2.2}, {3.3, 1.9}, kSegStyle, nullptr);
        Index(ix, a, 2, 0);
        CoAlign2Points c(*Pt(a, 0), *Pt(a, 1), true);
        ExpectCellsMatchDifferences(c, PointCoords(a, 2));
    }
}

TEST(DrivingDimensions, DegenerateGeometryWritesNoCellAndNaNNeverFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Indices ix;
    MdAbstractView view;
    auto straight = NewLinDim(view, {1, 1}, {1, 1}, true);
    auto between = NewLinDim2Obj(view, {2, 2}, {5, 7}, {2, 2});
    auto inclined = NewLinDim(view, {0, 0}, {1, 2}, false, 0.5);
    // Set before the constraint is built, so the sign is worked out from a NaN direction as well.
    inclined->GetOrCreateParamDir(false)->SetValue(nan);
    MdGeoLineSeg line1({0, 0}, {0, 0}, kSegStyle, nullptr), line2({0, 0}, {1, 1}, kSegStyle, nullptr);
    auto ang = NewAngDim(view, &line1, &line2, 3, true);
    auto ordinate = NewOrdinateDim(view, {0, 0}, {1, 2});
    Pt(*ordinate, 0)->y->SetValue(nan);
    MdGeoCircle round(MbCartPoint(), 1.0, kSegStyle, &view);
    auto circle = NewCircleDim(view, mdt_DiamDim, round);
    circle->GetParamRadius(nullptr)->SetValue(nan);
    // The running index keeps the ranges apart: straight has 0 to 3, between 4 to 9, line1 10 to
    // 13 and line2 14 to 17.
    int next = 0;
    for (MdViewObj* h : std::initializer_list<MdViewObj*>{straight.get(), between.get(), &line1, &line2})
        next = Index(ix, *h, h == between.get() ? 3 : 2, next);
    CoLinDimension c1(*straight), c2(*between), c3(*inclined);
    CoAngDimension c4(*ang);
    for (Constraint* c : std::initializer_list<Constraint*>{&c1, &c2, &c4}) {
        Row r = Evaluate(*c);
        EXPECT_FALSE(r.ok) << c->GetConstrType();
        // Cells are added to the caller's row, so a refused evaluation must not leave a partial
        // row behind.
        for (double cell : r.cells) EXPECT_EQ(cell, 0.0);
    }
    // NaN values: a row may come out NaN, but nothing fails or crashes.
    CoOrdinateDimension c5(*ordinate);
    CoCirDimension c6(*circle);
    for (Constraint* c : std::initializer_list<Constraint*>{&c3, &c5, &c6}) {
        Row r = Evaluate(*c);
        if (r.ok) {
            // NaN and finite values both pass; what this rules out is an infinite residual.
            EXPECT_TRUE(std::isnan(r.residual) || std::isfinite(r.residual));
        }
    }
    // A NaN direction matches neither axis, so the sign stays at 0.
    EXPECT_EQ(c3.GetSign(), 0);
}

TEST(DrivingDimensions, StreamCarriesTheParameterTheDimensionAndAboveOneVersionTheVariable) {
    Indices ix;
    MdAbstractView view;
    auto dim = NewLinDim(view, {0, 0}, {10, 3}, false, 0.0);
    Index(ix, *dim, 2, 0); // registered: the dimension writes its points
    ParVariable var("w", 8.0);
    // Marked shared so that the constraint can refer back to both objects, which are written ahead
    // of it.
    dim->shared = var.shared = true;
    CoLinDimension c(*dim);
    c.SetVariable(&var);
    c.SetParameter(9.0); // stored as the value and in the variable
    for (uint32_t version : {0x05500000u, 0x05500001u}) {
        MdLinDim* readDim = nullptr;
        ParVariable* readVar = nullptr;
        std::unique_ptr<CoLinDimension> read;
        RoundTrip(
            [&](writer& out) {
                out << static_cast<const MdLinDim*>(dim.get()) << static_cast<const ParVariable*>(&var)
                    << static_cast<const Constraint*>(&c);
            },
            [&](reader& in) {
                // The dimension and the variable in their current form; the
                // constraint as the older stream holds it.
                in >> readDim >> readVar;
                in.setVersion(version);
                read.reset(in.readPointer<CoLinDimension>(true));
                EXPECT_TRUE(in.good());
            });
        ASSERT_TRUE(readDim && readVar && read);
        EXPECT_EQ(read->GetDimension(), readDim);
        // Up to 0x05500000 the reader leaves the variable null; from 0x05500001 on it is restored
        // to the object read just before.
        EXPECT_EQ(read->GetVariable(), version > 0x05500000 ? readVar : nullptr) << std::hex << version;
        // The value of 9 was stored in the constraint as well as in the variable, so it survives
        // even where the variable is not read.
        EXPECT_EQ(read->GetValue(), 9.0);
        EXPECT_EQ(read->GetSign(), 1); // rebuilt on reading
        // The constraint refers to both objects, so it is released before they are deleted.
        read.reset();
        delete readDim;
        delete readVar;
    }
}

TEST(DrivingDimensions, MissingOrWrongDimensionsAreNullAndGiveFalse) {
    const uint16_t pointTag = hash("ParPoint");
    for (const char* cls : {"CoLinDimension", "CoCirDimension", "CoAngDimension", "CoOrdinateDimension"}) {
        const uint16_t tag = hash(cls);
        // head, value 0, null dimension, null variable.
        std::vector<uint8_t> bytes = {0, uint8_t(tag), uint8_t(tag >> 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::unique_ptr<Constraint> c;
        FromBytes(bytes, [&](reader& in) { c.reset(dynamic_cast<Constraint*>(in.readObject())); });
        ASSERT_NE(c, nullptr) << cls;
        Row r = Evaluate(*c);
        EXPECT_FALSE(r.ok) << cls;
        EXPECT_TRUE(Used(*c).empty());
        TapeObjList objs;
        c->GetTapeObjects(objs);
        // The dimension has an entry even when it is null, while a null variable adds none.
        ASSERT_EQ(objs.Count(), 1u);
        EXPECT_EQ(objs[0], nullptr);
        EXPECT_TRUE(c->IsEqual(*c, true));
        // A point, or a segment with a point of its own, where the dimension
        // belongs: bad format, nothing kept, nothing left over.
        MdGeoLineSeg seg({0, 0}, {1, 0}, kSegStyle, nullptr);
        // A valid index makes the segment write this point along with itself, so the reader has a
        // nested object to dispose of too.
        Pt(seg, 0)->x->SetIndex(0);
        const std::vector<uint8_t> wrongs[] = {
            {2, 0x80, uint8_t(pointTag), uint8_t(pointTag >> 8), 0, 0, 0},
            Bytes([&](writer& out) { out.writeObjectPointer(&seg); }),
        };
        Pt(seg, 0)->x->SetIndex(-1);
        for (const std::vector<uint8_t>& part : wrongs) {
            // The record is cut after the head and the eight bytes of the value, so the part
            // appended next sits exactly where the dimension reference is read.
            std::vector<uint8_t> wrong = {0, uint8_t(tag), uint8_t(tag >> 8), 0, 0, 0, 0, 0, 0, 0, 0, 0};
            wrong.insert(wrong.end(), part.begin(), part.end());
            bool good = true;
            FromBytes(wrong, [&](reader& in) {
                c.reset(dynamic_cast<Constraint*>(in.readObject()));
                good = in.good();
            });
            EXPECT_FALSE(good) << cls;
            // Whether an object still comes back is left open, but if it does, its dimension must
            // be null.
            if (c) {
                EXPECT_EQ(static_cast<CoDimension&>(*c).GetDimension(), nullptr);
            }
        }
    }
}

} // namespace

}  // namespace dim_constraints_test
