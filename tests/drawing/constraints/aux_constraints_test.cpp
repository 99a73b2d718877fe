// The auxiliary constraints: their equations against worked examples and
// central differences, their degenerate cases, comparison, lists, copies
// and streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/constraints/aux_constraints.h"
#include "drawing/constraints/coord_constraints.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/drawing/constraints/constraints_fixture.h"
#include "tests/drawing/constraints/equation_check.h"

namespace aux_constraints_test {

using namespace constraints_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// One evaluation: the constraint built on a fresh pool (coordinates take the
// indices 0, 1, ... in the order they are made), the result, the residual
// and the non-zero cells by index; every other cell must stay 0.
struct Case {
    // When ok is false the remaining fields are not used: RunTable then expects untouched outputs.
    const char* what;
    std::function<Constraint*(Pool&)> make;
    bool ok;
    double residual = 0.0;
    std::vector<std::pair<int, double>> cells;
    double tol = 1e-9;
};

void RunTable(const std::vector<Case>& table) {
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        Pool pool;
        // Declared after the pool, the constraint is destroyed before the coordinates it refers
        // to.
        std::unique_ptr<Constraint> k(c.make(pool));
        const Cells r = Eval(*k, pool.Count());
        ASSERT_EQ(r.ok, c.ok);
        if (!c.ok) {
            // A refused evaluation must leave the outputs at their starting values, including the
            // -99 for the highest index.
            EXPECT_EQ(r.residual, 0.0);
            EXPECT_EQ(r.maxIndex, -99);
            for (double d : r.d) EXPECT_EQ(d, 0.0);
            continue;
        }
        EXPECT_NEAR(r.residual, c.residual, c.tol);
        // Cells missing from a row are expected to be 0. A cell listed with the value 0 still
        // counts towards the highest index, which is why some rows end in an entry such as {3, 0}.
        std::vector<double> expected(pool.Count(), 0.0);
        int highest = -99;
        for (auto [i, v] : c.cells) {
            expected[std::size_t(i)] = v;
            highest = std::max(highest, i);
        }
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(r.d[i], expected[i], c.tol) << "cell " << i;
        // A row without cells gives no highest index to compare.
        if (!c.cells.empty()) {
            EXPECT_EQ(r.maxIndex, highest);
        }
    }
}

template <class T>
T* With(T* k, std::function<void(T&)> set) {
    set(*k);
    // Returning the same pointer lets a table row build a constraint, adjust it and hand it over
    // in one expression; the unique_ptr in RunTable takes ownership.
    return k;
}

TEST(AuxDistances, WorkedExamples) {
    // The fallback direction uses the rounded 0.707 itself. The exact 0.70711 would miss the
    // expected cells by about 0.0001, far more than the tolerance of 1e-9.
    const double s = 0.707;
    RunTable({
        {"delta",
         [](Pool& p) {
             // The coordinates are named before the constructor call because indices follow the
             // order of creation, and C++ does not fix the order in which arguments are evaluated.
             // The residual is 5 - 2 - 3 = 0.
             auto& v0 = p.C(2);
             auto& v1 = p.C(5);
             return new CoAuxDelta(v0, v1, 3);
         },
         true,
         0,
         {{0, -1}, {1, 1}}},
        {"length 3-4-5 against 4",
         [](Pool& p) {
             // The distance is 5 and the wanted length 4, so the residual is 1. The cells are the
             // unit direction (0.6, 0.8), negative at the first end and positive at the second.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(3, 4);
             return With(new CoAuxLength(v0, v1), {[](CoAuxLength& k) { k.SetLength(4); }});
         },
         true,
         1,
         {{0, -0.6}, {1, -0.8}, {2, 0.6}, {3, 0.8}}},
        {"length built from its points",
         [](Pool& p) {
             // Without SetLength the constraint keeps the distance it finds between the points, 5,
             // so it starts out satisfied.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(3, 4);
             return new CoAuxLength(v0, v1);
         },
         true,
         0,
         {{0, -0.6}, {1, -0.8}, {2, 0.6}, {3, 0.8}}},
        {"horizontal length weighs its ends",
         [](Pool& p) {
             // For a segment along an axis the first end's cell is multiplied by 1.1 and the
             // second's by 0.9: -1 becomes -1.1 and 1 becomes 0.9. These cells are therefore not
             // the plain derivatives.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(2, 0);
             return With(new CoAuxLength(v0, v1), {[](CoAuxLength& k) { k.SetLength(1); }});
         },
         true,
         1,
         {{0, -1.1}, {2, 0.9}}},
        {"vertical length, downwards",
         [](Pool& p) {
             // The direction is (0, -1), so the plain cells 1 and -1 turn into 1.1 and -0.9. The
             // residual is 3 - 1 = 2.
             auto& v0 = p.P(1, 3);
             auto& v1 = p.P(1, 0);
             return With(new CoAuxLength(v0, v1), {[](CoAuxLength& k) { k.SetLength(1); }});
         },
         true,
         2,
         {{1, 1.1}, {3, -0.9}}},
        {"coincident points take the fallback direction",
         [](Pool& p) {
             // With no distance there is no direction to take; the diagonal stands in, so that the
             // solver still gets usable cells. The residual is 0 - 5.
             auto& v0 = p.P(1, 1);
             auto& v1 = p.P(1, 1);
             return With(new CoAuxLength(v0, v1), {[](CoAuxLength& k) { k.SetLength(5); }});
         },
         true,
         -5,
         {{0, -s}, {1, -s}, {2, s}, {3, s}}},
        {"equal lengths",
         [](Pool& p) {
             // The residual is 5 - 2 = 3. The second segment enters with the opposite sign, and
             // being vertical it also gets the 1.1 and 0.9 weights.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(3, 4);
             auto& v2 = p.P(0, 0);
             auto& v3 = p.P(0, 2);
             return new CoAuxEqualLength(v0, v1, v2, v3);
         },
         true,
         3,
         {{0, -0.6}, {1, -0.8}, {2, 0.6}, {3, 0.8}, {5, 1.1 * 1}, {7, -0.9}}},
        {"equal lengths, a segment below minLength",
         [](Pool& p) {
             // The second segment is 0.00005 long. Here a short segment refuses the whole
             // evaluation, whereas CoAuxLength falls back to a fixed direction.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(3, 4);
             auto& v2 = p.P(1, 1);
             auto& v3 = p.P(1, 1.00005);
             return new CoAuxEqualLength(v0, v1, v2, v3);
         },
         false,
         0,
         {}},
        {"weight centre",
         [](Pool& p) {
             // The residual is 0 although the values add up to 5, so the plain sum is not what is
             // reported; both cells are 1.
             auto& v0 = p.C(7);
             auto& v1 = p.C(-2);
             return new CoAuxWeightCentre(v0, v1);
         },
         true,
         0,
         {{0, 1}, {1, 1}}},
    });
}

TEST(AuxAngles, WorkedExamples) {
    RunTable({
        {"angle 0 against the diagonal",
         [](Pool& p) {
             // The residual is the stored angle minus the measured one, 0 - pi/4. The squared
             // length is 2, which gives cells of one half.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(1, 1);
             return With(new CoAuxAngle0X(v0, v1), {[](CoAuxAngle0X& k) { k.SetAngle(0); }});
         },
         true,
         -kPi / 4,
         {{0, -0.5}, {1, 0.5}, {2, 0.5}, {3, -0.5}}},
        {"angle built pointing down",
         [](Pool& p) {
             // Cell 1 is 0 and left out, but cell 3 is listed as 0 because index 3 must still be
             // reported as the highest.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(0, -1);
             return new CoAuxAngle0X(v0, v1);
         },
         true,
         0,
         {{0, 1}, {2, -1}, {3, 0}}},
        {"angle of coincident points",
         [](Pool& p) {
             auto& v0 = p.P(2, 2);
             auto& v1 = p.P(2, 2);
             return new CoAuxAngle0X(v0, v1);
         },
         false,
         0,
         {}},
        {"angle coordinate, folded to a line",
         [](Pool& p) {
             // The segment points at almost pi while the coordinate says 0. As lines the two
             // differ by a small angle, so a half turn is taken off and atan2(0.01, 1) remains.
             // The squared length 1 + 0.0001 is the divisor in the cells.
             auto& v0 = p.C(0);
             auto& v1 = p.P(0, 0);
             auto& v2 = p.P(-1, 0.01);
             return new CoAuxAngle2Points(v0, v1, v2);
         },
         true,
         std::atan2(0.01, 1.0),
         {{0, 1}, {1, -0.01 / 1.0001}, {2, -1 / 1.0001}, {3, 0.01 / 1.0001}, {4, 1 / 1.0001}}},
        {"angle coordinate pi/2, segment down",
         [](Pool& p) {
             // Up and down are the same line once half turns are dropped, so the residual is 0.
             // The squared length is 4, hence 2 / 4 = 0.5 in the cells.
             auto& v0 = p.C(kPi / 2);
             auto& v1 = p.P(0, 0);
             auto& v2 = p.P(0, -2);
             return new CoAuxAngle2Points(v0, v1, v2);
         },
         true,
         0,
         {{0, 1}, {1, 0.5}, {3, -0.5}, {4, 0}}},
        {"three points built at 3 pi/2",
         [](Pool& p) {
             // The first point is held, so the cells belong to the second one, indices 2 and 3.
             // The sign is the reverse of CoAuxAngle0X: here the measured angle counts as
             // positive.
             auto& v0 = p.P(1, 0);
             auto& v1 = p.P(0, -1);
             return new CoAuxAngle3Points(v0, v1, MbCartPoint(0, 0));
         },
         true,
         0,
         {{2, 1}, {3, 0}}},
        {"three points, second at the centre",
         [](Pool& p) {
             // The second point is 0.0001 from the centre, too close for a direction, and the
             // evaluation is refused.
             auto& v0 = p.P(1, 0);
             auto& v1 = p.P(0, 0.0001);
             return new CoAuxAngle3Points(v0, v1, MbCartPoint(0, 0));
         },
         false,
         0,
         {}},
        {"helix circle through the pole",
         [](Pool& p) {
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(1, 1);
             return new CoAuxHelix(v0, v1, 0, 2, 0);
         },
         true,
         0,
         {{0, 0}, {1, -2}, {2, 0}, {3, 2}}},
    });
}

TEST(AuxLines, WorkedExamples) {
    RunTable({
        {"point above the segment's line",
         [](Pool& p) {
             // The point is above the middle of the segment. Raising either end by h lifts the
             // line there by h / 2 and shortens the distance by as much, so both cells are -0.5.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(2, 0);
             return new CoAuxPointOnLineSeg(v0, v1, MbCartPoint(1, 1));
         },
         true,
         1,
         {{1, -0.5}, {3, -0.5}}},
        {"point on the line beyond the segment",
         [](Pool& p) {
             // The point lies 2.5 segment lengths from the first end, so the ends weigh 1 - 2.5 =
             // -1.5 and 2.5. At distance 0 the weights appear with the sign opposite to the row
             // above.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.P(2, 0);
             return new CoAuxPointOnLineSeg(v0, v1, MbCartPoint(5, 0));
         },
         true,
         0,
         {{1, -1.5}, {3, 2.5}}},
        {"segment of coincident ends",
         [](Pool& p) {
             auto& v0 = p.P(1, 1);
             auto& v1 = p.P(1, 1);
             return new CoAuxPointOnLineSeg(v0, v1, MbCartPoint(5, 0));
         },
         false,
         0,
         {}},
        {"fixed line through the origin",
         [](Pool& p) {
             MbDirection dir(1, 0);
             auto& v0 = p.P(3, 2);
             return new CoAuxPointOnFixedLine(v0, MbCartPoint(0, 0), dir);
         },
         true,
         2,
         {{1, 1}}},
        {"fixed line following its reference",
         [](Pool& p) {
             // The reference is moved after construction, from y 1 to y 3, and the residual
             // becomes 1 - 3 = -2: the line is taken from the reference at evaluation time. The
             // reference itself gets no cells.
             MbDirection dir(1, 0);
             ParPoint& pt = p.P(1, 1);
             ParPoint& ref = p.P(4, 1);
             auto* k = new CoAuxPointOnFixedLine(pt, ref, dir, false);
             ref.y->SetValue(3);
             return k;
         },
         true,
         -2,
         {{1, 1}}},
        {"perpendicular through the second point",
         [](Pool& p) {
             // The line is turned upright through (1, 0), so the distance is measured in x: 1 - 3
             // = -2. The points that define the line get no cells.
             MbCartPoint a(0, 0);
             auto& v0 = p.P(3, 5);
             auto& v1 = p.P(1, 0);
             return new CoAuxPointOnLine(v0, a, v1, false, true);
         },
         true,
         -2,
         {{0, -1}, {1, 0}}},
        {"line of coincident points runs along x",
         [](Pool& p) {
             // Two coincident points define no direction, so the line falls back to the x axis
             // direction, and the residual is the height 5. CoAuxPointOnLineSeg refuses the same
             // situation.
             MbCartPoint a(1, 0);
             auto& v0 = p.P(3, 5);
             auto& v1 = p.P(1, 0);
             return new CoAuxPointOnLine(v0, a, v1, true, false);
         },
         true,
         5,
         {{1, 1}}},
    });
}

TEST(AuxCircles, WorkedExamples) {
    RunTable({
        {"on the fixed circle",
         [](Pool& p) {
             // The residual compares squares: 9 + 16 - 25 = 0. The cells are twice the offsets
             // from the centre, 6 and 8.
             auto& v0 = p.P(3, 4);
             return new CoAuxPointOnFixedCircle(v0, MbCartPoint(0, 0), 5);
         },
         true,
         0,
         {{0, 6}, {1, 8}}},
        {"straight above the centre: x becomes 0.001",
         [](Pool& p) {
             // The 0.001 goes into the cell alone, so that x keeps a non-zero derivative; the
             // residual is still exactly 16 - 25 = -9.
             auto& v0 = p.P(0, 4);
             return new CoAuxPointOnFixedCircle(v0, MbCartPoint(0, 0), 5);
         },
         true,
         -9,
         {{0, 0.002}, {1, 8}}},
        {"fixed circle below minRadius",
         [](Pool& p) {
             auto& v0 = p.P(0, 4);
             return new CoAuxPointOnFixedCircle(v0, MbCartPoint(0, 0), 0.00005);
         },
         false,
         0,
         {}},
        {"fixed centre, point at the centre",
         [](Pool& p) {
             auto& v0 = p.P(0, 0);
             auto& v1 = p.C(2);
             return new CoAuxFixedCentreCircle(v0, v1, MbCartPoint(0, 0));
         },
         false,
         0,
         {}},
        {"fixed centre, point straight above",
         [](Pool& p) {
             // The residual is 9 - 4 = 5 and the radius cell is -2 * 2 = -4. The zero offset in x
             // is again replaced by 0.001 in its cell.
             auto& v0 = p.P(0, 3);
             auto& v1 = p.C(2);
             return new CoAuxFixedCentreCircle(v0, v1, MbCartPoint(0, 0));
         },
         true,
         5,
         {{0, 0.002}, {1, 6}, {2, -4}}},
        {"point on circle at the centre",
         [](Pool& p) {
             // Unlike CoAuxFixedCentreCircle, this class accepts a point at the centre: the
             // residual is 0 - 4, and the x cell is -0.002, with a minus.
             auto& v0 = p.P(0, 0);
             auto& v1 = p.C(2);
             return new CoAuxPointOnCircle(v0, v1, MbCartPoint(0, 0));
         },
         true,
         -4,
         {{0, -0.002}, {2, -4}}},
        {"point on circle straight above",
         [](Pool& p) {
             auto& v0 = p.P(0, 3);
             auto& v1 = p.C(2);
             return new CoAuxPointOnCircle(v0, v1, MbCartPoint(0, 0));
         },
         true,
         5,
         {{0, -0.002}, {1, 6}, {2, -4}}},
        {"radius made positive",
         [](Pool& p) {
             // The radius -3 is first turned into 3, then the residual is 25 - 9 = 16 and the cell
             // -2 * 3 = -6. The point is held and has no cells.
             auto& v0 = p.C(-3);
             auto& v1 = p.P(3, 4);
             return new CoAuxRadiusEqualLength(v0, MbCartPoint(0, 0), v1);
         },
         true,
         16,
         {{0, -6}}},
        {"radius more, chord a diameter",
         [](Pool& p) {
             // Seen from the third point the chord spans pi, and for a radius of 1 a chord of 2 is
             // a diameter, which also spans pi. The difference is 0.
             auto& v0 = p.P(1, 0);
             auto& v1 = p.P(-1, 0);
             auto& v2 = p.P(0, 0);
             return new CoAuxRadiusMore(v0, v1, v2, 1);
         },
         true,
         0,
         {{1, -1}, {3, -1}, {5, 2}}},
        {"radius more, R 2",
         [](Pool& p) {
             // For radius 2 the chord of 2 spans 2 * asin(1 / 2) = pi/3, and pi - pi/3 = 2 pi/3.
             // The cells equal those of the row above, because the radius is a stored number that
             // contributes no derivative.
             auto& v0 = p.P(1, 0);
             auto& v1 = p.P(-1, 0);
             auto& v2 = p.P(0, 0);
             return new CoAuxRadiusMore(v0, v1, v2, 2);
         },
         true,
         2 * kPi / 3,
         {{1, -1}, {3, -1}, {5, 2}}},
        {"radius on bisector, centre in place",
         [](Pool& p) {
             // From (0, 1) the chord is seen under a right angle. The fourth point influences the
             // residual but has no cells, so the highest index is 5.
             auto& v0 = p.P(-1, 0);
             auto& v1 = p.P(1, 0);
             auto& v2 = p.P(0, 1);
             auto& v3 = p.P(5, 1);
             return new CoAuxRadiusOnBisector(v0, v1, v2, v3);
         },
         true,
         0,
         {{0, -0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {5, -1}}},
        {"radius on bisector, centre too far",
         [](Pool& p) {
             // From (0, 2) the chord is seen under 2 * atan(1 / 2), which equals atan2(4, 3),
             // about 0.927. That is less than the right angle required, so the residual is
             // negative.
             auto& v0 = p.P(-1, 0);
             auto& v1 = p.P(1, 0);
             auto& v2 = p.P(0, 2);
             auto& v3 = p.P(5, 1);
             return new CoAuxRadiusOnBisector(v0, v1, v2, v3);
         },
         true,
         std::atan2(4.0, 3.0) - kPi / 2,
         {{0, -0.4}, {1, 0.2}, {2, 0.4}, {3, 0.2}, {5, -0.4}}},
        {"radius on bisector, side point on the chord: folded angle",
         [](Pool& p) {
             // Moving the fourth point onto the chord changes the residual to pi/2, while the
             // cells remain those of the first bisector row.
             auto& v0 = p.P(-1, 0);
             auto& v1 = p.P(1, 0);
             auto& v2 = p.P(0, 1);
             auto& v3 = p.P(5, 0);
             return new CoAuxRadiusOnBisector(v0, v1, v2, v3);
         },
         true,
         kPi / 2,
         {{0, -0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {5, -1}}},
    });
}

TEST(AuxConstraints, RadiusIsMadePositiveEvenWhenTheEvaluationFails) {
    Pool pool;
    ParCoord& r = pool.C(-3);
    ParPoint& p = pool.P(0, 0);
    CoAuxRadiusEqualLength k(r, MbCartPoint(0, 0), p);
    EXPECT_FALSE(Eval(k, pool.Count()).ok); // the point at the centre
    // The coordinate itself has been changed although the evaluation answered false. Callers
    // cannot assume that a refusal leaves a negative radius as it was.
    EXPECT_EQ(r.GetValue(), 3);
}

TEST(AuxConstraints, CellsAgreeWithCentralDifferences) {
    // General positions; the classes whose cells deviate by design are left
    // out (held points are not used coordinates and are skipped anyway).
    Pool pool;
    // The indices are 0 to 7 for a, b, c and d, then 8 for the angle and 9 for the radius. No
    // segment used by the length constraints runs along an axis, which would bring in the 1.1 and
    // 0.9 weights.
    ParPoint &a = pool.P(0.3, -0.2), &b = pool.P(2.1, 1.4), &c = pool.P(-1.2, 2.5), &d = pool.P(1.7, -2.2);
    ParCoord &angle = pool.C(0.7), &radius = pool.C(2.4);
    MbDirection dir(0.6, 0.8);
    std::vector<std::unique_ptr<Constraint>> ks;
    ks.emplace_back(new CoAuxDelta(*a.x, *b.y, 0.5));
    ks.emplace_back(new CoAuxLength(a, b));
    ks.emplace_back(new CoAuxEqualLength(a, b, c, d));
    ks.emplace_back(new CoAuxAngle0X(a, c));
    ks.emplace_back(new CoAuxHelix(a, b, 0.4, 1.5, 0.3));
    ks.emplace_back(new CoAuxHelix(a, c, 0.0, 1.5, 0.3));
    ks.emplace_back(new CoAuxAngle2Points(angle, b, d));
    ks.emplace_back(new CoAuxAngle3Points(c, d, MbCartPoint(0.5, 0.5)));
    ks.emplace_back(new CoAuxPointOnLineSeg(a, b, c));
    ks.emplace_back(new CoAuxPointOnFixedLine(c, d, dir, false));
    ks.emplace_back(new CoAuxPointOnLine(a, b, c, true, true));
    ks.emplace_back(new CoAuxPointOnFixedCircle(a, MbCartPoint(-1, -1), 2.0));
    ks.emplace_back(new CoAuxFixedCentreCircle(b, radius, c));
    ks.emplace_back(new CoAuxPointOnCircle(d, radius, a));
    ks.emplace_back(new CoAuxRadiusEqualLength(radius, MbCartPoint(3, 3), a));
    // CoAuxWeightCentre, CoAuxRadiusMore and CoAuxRadiusOnBisector are not in this list; the
    // worked examples cover them.
    for (auto& k : ks) ExpectCellsAreDifferences(*k, pool.Count());
}

TEST(AuxConstraints, AddingAccumulatesAndNothingIsWrittenOnFailure) {
    Pool pool;
    ParPoint &a = pool.P(0, 0), &b = pool.P(3, 4);
    CoAuxLength k(a, b);
    std::vector<double> cells(pool.Count(), 0.0);
    double residual = 0;
    int maxIndex = -1;
    ASSERT_TRUE(k.CalculateDerives(cells.data(), residual, maxIndex));
    // The second call adds to the same cells, 0.6 + 0.6 = 1.2 and -0.8 - 0.8 = -1.6. The array
    // must therefore be cleared before a new round.
    ASSERT_TRUE(k.CalculateDerives(cells.data(), residual, maxIndex));
    EXPECT_DOUBLE_EQ(cells[2], 1.2);
    EXPECT_DOUBLE_EQ(cells[1], -1.6);
    // Coordinates without an index are constants.
    b.x->SetIndex(-1);
    std::vector<double> fresh(pool.Count(), 0.0);
    ASSERT_TRUE(k.CalculateDerives(fresh.data(), residual, maxIndex));
    // The x of b has lost its index, so its cell stays empty, while its y still gets 0.8.
    EXPECT_EQ(fresh[2], 0.0);
    EXPECT_EQ(fresh[3], 0.8);
}

TEST(AuxConstraints, UsedCoordinatesAndTapeObjectsInTheirOrder) {
    Pool pool;
    // The indices are 0 and 1 for p1, 2 and 3 for p2, 4 and 5 for p3; the radius is 6.
    ParPoint &p1 = pool.P(0, 0), &p2 = pool.P(1, 1), &p3 = pool.P(2, 2);
    ParCoord& r = pool.C(1);
    auto names = [](Constraint& k) {
        std::vector<int> out;
        for (ParCoord* c : Used(k)) out.push_back(c->GetIndex());
        return out;
    };
    CoAuxHelix helix(p1, p2, 0, 1, 0);
    // The helix lists both x coordinates before the two y coordinates, whereas CoAuxPointOnCircle
    // goes point by point.
    EXPECT_EQ(names(helix), (std::vector<int>{0, 2, 1, 3}));
    CoAuxAngle3Points three(p1, p2, MbCartPoint(5, 5));
    // The first point is held, so its coordinates are not listed; the same goes for the point of
    // CoAuxRadiusEqualLength and the centre of CoAuxPointOnCircle.
    EXPECT_EQ(names(three), (std::vector<int>{2, 3}));
    CoAuxRadiusEqualLength radius(r, MbCartPoint(0, 0), p3);
    EXPECT_EQ(names(radius), (std::vector<int>{6}));
    CoAuxPointOnCircle onCircle(p3, r, p1);
    EXPECT_EQ(names(onCircle), (std::vector<int>{4, 5, 6}));
    // Optional references go into the tape list only when set.
    MbDirection dir(1, 0);
    CoAuxPointOnFixedLine fixedLine(p1, MbCartPoint(0, 0), dir);
    TapeObjList objs;
    fixedLine.GetTapeObjects(objs);
    EXPECT_EQ(objs.Count(), 1u);
    CoAuxPointOnLine online(p1, p2, p3, true, false);
    // The list is emptied before reuse, since GetTapeObjects appends. The points belong to the
    // pool and are still needed below, so they are detached.
    objs.DetachAll();
    online.GetTapeObjects(objs);
    ASSERT_EQ(objs.Count(), 3u);
    // The order in the tape list differs from the constructor's: the third argument comes before
    // the second.
    EXPECT_EQ(objs[1], static_cast<TapeBase*>(&p3));
    EXPECT_EQ(objs[2], static_cast<TapeBase*>(&p2));
    EXPECT_TRUE(online.IsPointUsed(p2));
    // A delta refers to coordinates, so it does not report the point that they belong to.
    EXPECT_FALSE(CoAuxDelta(*p1.x, *p2.x, 0).IsPointUsed(p1));
}

TEST(AuxConstraints, ComparisonPatterns) {
    Pool pool;
    ParPoint &p = pool.P(0, 0), &q = pool.P(1, 0), &r = pool.P(0, 1);
    // A second point over p's coordinates.
    ParPoint twin(TapeInit{});
    // The twin is another point object with the same coordinate objects, so constraints on it can
    // match those on p only if coordinates are compared.
    twin.x = p.x;
    twin.y = p.y;
    CoAuxDelta delta(*p.x, *q.x, 1), swapped(*q.x, *p.x, 9);
    // The flag true also accepts the two references the other way round, false insists on their
    // order. The deltas 1 and 9 play no part.
    EXPECT_TRUE(delta.IsEqual(swapped, true));
    EXPECT_FALSE(delta.IsEqual(swapped, false));
    CoAuxLength length(p, q), crosswise(q, twin);
    EXPECT_TRUE(length.IsEqual(crosswise, true));
    EXPECT_FALSE(length.IsEqual(crosswise, false));
    EXPECT_FALSE(length.IsEqual(delta, true));
    EXPECT_FALSE(delta.IsEqual(length, false));
    // Here the two segments are exchanged and each is reversed as well; true accepts both changes
    // at once.
    CoAuxEqualLength e1(p, q, q, r), e2(r, q, twin, q);
    EXPECT_TRUE(e1.IsEqual(e2, true));
    EXPECT_FALSE(e1.IsEqual(e2, false));
    CoAuxWeightCentre w1(*p.x, *q.x), w2(*q.x, *p.x);
    // This class has no exchanged form, even though its two cells are equal.
    EXPECT_FALSE(w1.IsEqual(w2, true));
    MbDirection right(1, 0), left(-1, 0);
    CoAuxPointOnFixedLine f1(p, MbCartPoint(1, 1), right), f2(p, MbCartPoint(1, 1.0000001), left);
    // Opposite directions describe the same line, and a base point that is off by 1e-7 is still
    // within tolerance; the 0.1 in f3 is not.
    EXPECT_TRUE(f1.IsEqual(f2, false));
    CoAuxPointOnFixedLine f3(p, MbCartPoint(1, 1.1), left);
    EXPECT_FALSE(f1.IsEqual(f3, false));
    // Helix values are not compared; the angle coordinate must be the same.
    EXPECT_TRUE(CoAuxHelix(p, q, 1, 2, 3).IsEqual(CoAuxHelix(q, twin, 4, 5, 6), true));
    ParCoord &a1 = pool.C(0), &a2 = pool.C(0);
    // Both coordinates hold 0, but equal values are not enough: they are separate objects.
    EXPECT_FALSE(CoAuxAngle2Points(a1, p, q).IsEqual(CoAuxAngle2Points(a2, p, q), true));
    // With a reference point, the fixed copies do not count.
    CoAuxPointOnLineSeg s1(p, q, r);
    // The second constraint is built after this move, so the positions taken at construction
    // differ. They still match, because both refer to r.
    r.x->SetValue(7);
    EXPECT_TRUE(s1.IsEqual(CoAuxPointOnLineSeg(p, q, r), false));
    // This one has the position that r had when s1 was built, but no reference, so the two do not
    // match.
    EXPECT_FALSE(s1.IsEqual(CoAuxPointOnLineSeg(p, q, MbCartPoint(0, 1)), false));
}

TEST(AuxConstraints, ConstructorsSetBitZeroAndDuplicateKeepsEverything) {
    Pool pool;
    ParPoint &p = pool.P(0, 0), &q = pool.P(0, -1);
    CoAuxAngle0X k(p, q);
    EXPECT_EQ(k.GetFlags(), Constraint::kAuxiliary);
    // The direction straight down is given as 3 pi/2 rather than -pi/2.
    EXPECT_NEAR(k.GetAngle(), 3 * kPi / 2, 1e-12);
    k.SetOwnMade(true);
    std::unique_ptr<Constraint> copy(k.Duplicate());
    // The value 3 is the auxiliary bit together with the own-made bit, so a copy keeps the flags
    // as well as the angle.
    EXPECT_EQ(copy->GetFlags(), 3);
    EXPECT_TRUE(copy->IsEqual(k, false));
    EXPECT_EQ(static_cast<CoAuxAngle0X&>(*copy).GetAngle(), k.GetAngle());
    // Both points on one ray: angle 0.
    EXPECT_EQ(CoAuxAngle3Points(p, q, MbCartPoint(0, 1)).GetAngle(), 0.0);
}

TEST(AuxConstraints, RegisteredInOrderUnderTheirNames) {
    const char* names[] = {"CoAuxWeightCentre",
                           "CoAuxAngle0X",
                           "CoAuxAngle2Points",
                           "CoAuxAngle3Points",
                           "CoAuxPointOnLineSeg",
                           "CoAuxPointOnFixedLine",
                           "CoAuxPointOnLine",
                           "CoAuxPointOnFixedCircle",
                           "CoAuxFixedCentreCircle",
                           "CoAuxPointOnCircle",
                           "CoAuxLength",
                           "CoAuxEqualLength",
                           "CoAuxDelta",
                           "CoAuxRadiusMore",
                           "CoAuxRadiusOnBisector",
                           "CoAuxRadiusEqualLength",
                           "CoAuxHelix"};
    for (const char* name : names) {
        std::unique_ptr<Constraint> k = MadeForReading(name);
        ASSERT_NE(k, nullptr) << name;
        // Flags are 0 here because the object is made for reading; the constructors that take
        // points set the auxiliary bit.
        EXPECT_EQ(k->GetFlags(), 0) << name;
        // An empty object has no references: it answers false.
        std::vector<double> cells(4, 0.0);
        double residual = 0;
        int maxIndex = 0;
        EXPECT_FALSE(k->CalculateDerives(cells.data(), residual, maxIndex)) << name;
        EXPECT_TRUE(Used(*k).empty()) << name;
    }
}

// Writes the points' holder, then the constraints; reads them back.
struct AuxRoundTrip {
    explicit AuxRoundTrip(std::vector<MbCartPoint> at) : holder(mdt_Point, std::move(at)) {
        // Coordinates are numbered x, y, point after point, until the holder has no further point.
        // Evaluations need these indices to place their cells.
        int i = 0;
        for (std::size_t n = 0; Pt(holder, int(n)); ++n)
            for (ParCoord* c : {Pt(holder, int(n))->x, Pt(holder, int(n))->y}) c->SetIndex(i++);
    }
    ~AuxRoundTrip() {
        ParCoordList used;
        holder.GetUsedCoords(&used);
        for (ParCoord* c : used) c->SetIndex(-1);
        // The read constraints refer to points owned by readHolder, so they must go first. Left to
        // the members' own destruction they would outlive it.
        read.clear();
        delete readHolder;
    }
    void Run(const std::vector<Constraint*>& written) {
        // Points and coordinates are written once and referred to.
        for (int n = 0; ParPoint* p = holder.GetOrCreateParPoint(n, nullptr); ++n)
            p->shared = p->x->shared = p->y->shared = true;
        RoundTrip(
            [&](writer& out) {
                // The holder goes first, so the points exist in the stream before a constraint
                // refers to them.
                out.writeObject(&holder);
                for (const Constraint* c : written) out << c;
            },
            [&](reader& in) {
                // The holder that was read is kept as a raw pointer and deleted in the destructor.
                readHolder = dynamic_cast<ParHolder*>(in.readObject());
                for (std::size_t i = 0; i < written.size(); ++i)
                    read.emplace_back(in.readPointer<Constraint>(true));
                EXPECT_TRUE(in.good());
            });
        // The indices are removed again here, so a caller that wants to evaluate the original
        // constraints after Run has to number them anew.
        ParCoordList used;
        holder.GetUsedCoords(&used);
        for (ParCoord* c : used) c->SetIndex(-1);
    }
    ParHolder holder;
    ParHolder* readHolder = nullptr;
    std::vector<std::unique_ptr<Constraint>> read;
};

TEST(AuxConstraints, StreamRoundTripOfEveryClass) {
    AuxRoundTrip trip({{0, 0}, {3, 4}, {1, 1}, {5, 2}});
    ParPoint *p0 = Pt(trip.holder, 0), *p1 = Pt(trip.holder, 1), *p2 = Pt(trip.holder, 2),
             *p3 = Pt(trip.holder, 3);
    MbDirection dir(0, 1);
    MbCartPoint pt(2, 3);
    CoAuxLength length(*p0, *p1);
    // The points are 5 apart, so the stored 42 is deliberately wrong. If it came back from the
    // stream the residual would be 5 - 42 = -37; the check below expects 0.
    length.SetLength(42);
    CoAuxAngle0X angle(*p0, *p1);
    // Likewise the real angle of this segment is atan2(4, 3), about 0.927, not 1.0.
    angle.SetAngle(1.0);
    std::vector<std::unique_ptr<Constraint>> written;
    written.emplace_back(new CoAuxDelta(*p0->x, *p1->y, 2.5));
    written.emplace_back(length.Duplicate());
    written.emplace_back(new CoAuxEqualLength(*p0, *p1, *p2, *p3));
    written.emplace_back(new CoAuxRadiusMore(*p0, *p1, *p2, 7));
    written.emplace_back(new CoAuxRadiusOnBisector(*p0, *p1, *p2, *p3));
    written.emplace_back(new CoAuxRadiusEqualLength(*p0->x, MbCartPoint(1, 2), *p3));
    written.emplace_back(angle.Duplicate());
    written.emplace_back(new CoAuxHelix(*p0, *p1, 0.5, 2, 0.25));
    written.emplace_back(new CoAuxAngle2Points(*p2->y, *p0, *p1));
    written.emplace_back(new CoAuxAngle3Points(*p0, *p1, MbCartPoint(1, 0)));
    written.emplace_back(new CoAuxPointOnLineSeg(*p0, *p1, *p2));
    written.emplace_back(new CoAuxPointOnFixedLine(*p0, *p1, dir, false));
    written.emplace_back(new CoAuxPointOnLine(*p0, pt, *p1, true, false));
    written.emplace_back(new CoAuxPointOnFixedCircle(*p0, MbCartPoint(1, 2), 3.0));
    written.emplace_back(new CoAuxFixedCentreCircle(*p0, *p3->x, *p2));
    written.emplace_back(new CoAuxPointOnCircle(*p0, *p3->x, MbCartPoint(4, 5)));
    written.emplace_back(new CoAuxWeightCentre(*p1->x, *p2->y));
    // One entry gets the own-made flag, to show which flags survive: it comes back with that flag
    // alone, and the others come back with 0.
    written[1]->SetOwnMade(true);
    std::vector<Constraint*> raw;
    for (auto& k : written) raw.push_back(k.get());
    trip.Run(raw);
    ASSERT_NE(trip.readHolder, nullptr);
    ASSERT_EQ(trip.read.size(), written.size());
    // The read constraints refer to the read points: compared by coordinates
    // against the originals mapped onto them, each row gives the same values.
    Indices idx;
    ParCoordList readCoords;
    trip.readHolder->GetUsedCoords(&readCoords);
    // The read coordinates get the same numbers as the originals, which lets the cells of both
    // evaluations be compared position by position.
    for (uint32_t i = 0; i < readCoords.Count(); ++i) idx.At(*readCoords[i], int(i));
    ParCoordList originals;
    trip.holder.GetUsedCoords(&originals);
    for (uint32_t i = 0; i < originals.Count(); ++i) originals[i]->SetIndex(int32_t(i));
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        Constraint& back = *trip.read[i];
        EXPECT_EQ(back.GetConstrType(), written[i]->GetConstrType());
        EXPECT_EQ(back.GetFlags(), i == 1 ? Constraint::kOwnMade : 0);
        const Cells a = Eval(*written[i], 8), b = Eval(back, 8);
        EXPECT_EQ(a.ok, b.ok);
        if (i == 1 || i == 6) {
            // Length and angle are taken from the points again.
            EXPECT_NEAR(b.residual, 0.0, 1e-12);
        } else {
            EXPECT_EQ(a.residual, b.residual);
        }
        // The cells must match exactly, for the length and the angle too, because they depend on
        // the points and not on the stored value.
        EXPECT_EQ(a.d, b.d);
    }
    for (uint32_t i = 0; i < originals.Count(); ++i) originals[i]->SetIndex(-1);
}

// A stored record of a constraint class: flag 0, tag, then the body.
std::vector<uint8_t> Record(const char* cls, std::vector<uint8_t> body) {
    // The tag is derived from the class name and stored low byte first.
    const uint16_t tag = hash(cls);
    std::vector<uint8_t> bytes = {0, uint8_t(tag), uint8_t(tag >> 8)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(AuxConstraints, MissingOrWrongReferencesAnswerFalse) {
    const uint16_t pointTag = hash("ParPoint");
    // A point in place where a coordinate belongs.
    const std::vector<uint8_t> pointInPlace = {2, 0, uint8_t(pointTag), uint8_t(pointTag >> 8), 0, 0};
    // Sixteen zero bytes stand for two doubles and fill the numeric part of a record.
    const std::vector<uint8_t> zeros(16, 0);
    auto body = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out = {0}; // the constraint head
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // A null reference takes a single zero byte.
    const std::vector<uint8_t> null = {0};
    const std::vector<std::vector<uint8_t>> records = {
        Record("CoAuxDelta", body({pointInPlace, null, zeros})),
        Record("CoAuxLength", body({null, null})),
        Record("CoAuxEqualLength", body({null, null, null, null})),
        Record("CoAuxRadiusEqualLength", body({null, zeros, null})),
        Record("CoAuxPointOnCircle", body({null, null, null, zeros})),
        Record("CoAuxAngle2Points", body({null, null, null})),
        Record("CoAuxWeightCentre", body({null, null})),
    };
    for (const std::vector<uint8_t>& bytes : records) {
        std::unique_ptr<Constraint> k;
        FromBytes(bytes, [&](reader& in) { k.reset(dynamic_cast<Constraint*>(in.readObject())); });
        if (!k) continue; // a refused record may give nothing at all
        SCOPED_TRACE(k->GetConstrType());
        EXPECT_FALSE(Eval(*k, 4).ok);
        EXPECT_TRUE(Used(*k).empty());
        TapeObjList objs;
        k->GetTapeObjects(objs);
        // The list may hold entries for absent references, but they have to be null.
        for (TapeBase* o : objs) EXPECT_EQ(o, nullptr);
        // Comparing a constraint with itself goes through its null references, so the comparison
        // must cope with them and find them equal.
        EXPECT_TRUE(k->IsEqual(*k, true));
        EXPECT_TRUE(k->IsEqual(*k, false));
    }
}

TEST(AuxConstraints, NonFiniteValuesNeverCrash) {
    // The last value is finite, but its square overflows to infinity, so it reaches the distance
    // formulas by another route.
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1e308};
    for (double v : bad) {
        // A new pool per value keeps changes made by one round, such as a radius turned positive,
        // out of the next.
        Pool pool;
        ParPoint &a = pool.P(v, 0), &b = pool.P(1, v), &c = pool.P(2, 2);
        ParCoord& r = pool.C(v);
        MbDirection dir(v, 1);
        std::vector<std::unique_ptr<Constraint>> ks;
        ks.emplace_back(new CoAuxLength(a, b));
        ks.emplace_back(new CoAuxEqualLength(a, b, c, a));
        ks.emplace_back(new CoAuxAngle0X(a, b));
        ks.emplace_back(new CoAuxHelix(a, b, v, v, v));
        ks.emplace_back(new CoAuxAngle2Points(r, a, c));
        ks.emplace_back(new CoAuxAngle3Points(a, b, MbCartPoint(v, v)));
        ks.emplace_back(new CoAuxPointOnLineSeg(a, b, c));
        ks.emplace_back(new CoAuxPointOnFixedLine(a, c, dir, true));
        ks.emplace_back(new CoAuxPointOnLine(a, b, c, false, true));
        ks.emplace_back(new CoAuxRadiusMore(a, b, c, v));
        ks.emplace_back(new CoAuxRadiusOnBisector(a, b, c, a));
        ks.emplace_back(new CoAuxRadiusEqualLength(r, MbCartPoint(0, 0), a));
        ks.emplace_back(new CoAuxPointOnFixedCircle(a, b, c));
        ks.emplace_back(new CoAuxFixedCentreCircle(a, r, c));
        ks.emplace_back(new CoAuxPointOnCircle(a, r, c));
        // The results are dropped on purpose: whether a class refuses or answers is left open, it
        // just has to return.
        for (auto& k : ks) (void)Eval(*k, pool.Count());
    }
}

} // namespace

namespace {

TEST(AuxConstraints, ObjectsMadeForReadingHoldTheOriginAndTheXDirection) {
    // Written as made: the head, two null references, then the direction
    // (1, 0) and the origin (0, 0).
    std::unique_ptr<Constraint> k = MadeForReading("CoAuxPointOnFixedLine");
    ASSERT_NE(k, nullptr);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { out.writeObject(k.get()); });
    // The 38 bytes are the record's flag and two-byte tag, one byte for the constraint head, two
    // null references and four doubles.
    ASSERT_EQ(bytes.size(), 3u + 1 + 2 + 4 * 8);
    double values[4];
    // The doubles start at 3 + 1 + 2 = 6, which is not a multiple of eight, so they are copied out
    // rather than read through a cast pointer.
    std::memcpy(values, bytes.data() + 6, sizeof values);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(values[3], 0.0);
    // Every class writes and reads back what it was made with.
    for (const char* name :
         {"CoAuxAngle3Points", "CoAuxPointOnLine", "CoAuxPointOnFixedCircle", "CoAuxHelix"}) {
        std::unique_ptr<Constraint> made = MadeForReading(name);
        ASSERT_NE(made, nullptr);
        const std::vector<uint8_t> once = Bytes([&](writer& out) { out.writeObject(made.get()); });
        std::unique_ptr<Constraint> back;
        FromBytes(once, [&](reader& in) { back.reset(dynamic_cast<Constraint*>(in.readObject())); });
        ASSERT_NE(back, nullptr) << name;
        // Writing the read object again must give the same bytes, which covers the stored fields
        // without depending on IsEqual, as that ignores some values.
        EXPECT_EQ(Bytes([&](writer& out) { out.writeObject(back.get()); }), once) << name;
    }
}

} // namespace

}  // namespace aux_constraints_test
