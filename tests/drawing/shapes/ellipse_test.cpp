// Ellipses: the stream forms and their old layouts, the quadrant points and
// their constraints, the equations, the values as master of the geometry,
// painting through the polygon cache.
#include "drawing/shapes/ellipse_obj.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "drawing/constraints/coord_constraints.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/round_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace ellipse_test {

using namespace round_test;
using model_test::PaintScope;

namespace {

const WsStyleId kStyle(0, WsStyleId::wsOptionStyle);

// Semi-axes 2 and 1 at (1, 1), the first axis at the angle; left-handed
// (clockwise) on request.
MbEllipse Ellipse(double angle = 0.0, bool left = false) {
    const double c = std::cos(angle), s = std::sin(angle);
    // For the left-handed form the second axis is turned round: at angle 0 it is (0, -1) instead
    // of (0, 1), so the same parameters run clockwise.
    const MbPlacement p(MbCartPoint(1, 1), MbVector(c, s), left ? MbVector(s, -c) : MbVector(-s, c));
    return MbEllipse(2, 1, p);
}

// Registers the 14 coordinates except the sense (index 5 stays -2).
void IndexAll(const std::vector<ParCoord*>& c) {
    // Each index equals the place in the list, so a derivative can be looked up by its coordinate
    // and the next free index is 14.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (i != 5) c[i]->SetIndex(int(i));
}
// Has to run before the ellipse goes or its coordinates are released, since these indices stand
// for a registration that ends with the test.
void UnindexAll(const std::vector<ParCoord*>& c) {
    for (std::size_t i = 0; i < c.size(); ++i)
        if (i != 5) c[i]->SetIndex(-1);
}

// Gives the part that is the same in all versions: class head, curve part and kernel ellipse.
// Callers append the pointers, and the byte for the bits where the version has one.
std::vector<uint8_t> EllipseHead(const char* cls, const MbEllipse& e) {
    std::vector<uint8_t> b;
    PutHead(b, cls);
    PutCurvePart(b, 0, kStyle.GetValue());
    const auto kernel = model_test::Bytes([&](writer& out) { out.writeObject(&e); });
    b.insert(b.end(), kernel.begin(), kernel.end());
    return b;
}

} // namespace

// The values exist but have no index, so they are written as null pointers; reading such a record
// must give an ellipse without values.
TEST(MdGeoEllipse, BytesAndOldLayouts) {
    MdGeoEllipse e(Ellipse(), kStyle, nullptr);
    e.CreateAllParCoords(nullptr);
    std::vector<uint8_t> expected = EllipseHead("MdGeoEllipse", e.ellipse);
    // Eight doubles of 8 bytes make the 64. Fixing the total at 74 also shows that the head was
    // built correctly before it serves as the expected record.
    ASSERT_EQ(expected.size(), 4u + 3u + 3u + 64u); // the kernel: tag and eight doubles
    expected.insert(expected.end(), 9, 0);          // eight null pointers, no bits
    EXPECT_EQ(RecordOf(e), expected);

    // The record grew in steps: first no pointers, then four for centre, angle and semi-axes, then
    // four more for the quadrant points, and last the bits. Reading too many or too few for a
    // version would show in the bytes left.
    struct Case {
        uint32_t version;
        int pointers;
        bool bits;
    } cases[] = {
        {0x05400000, 0, false}, {0x05400002, 4, false}, {0x05400003, 8, false}, {0x0590002A, 8, true}};
    for (const Case& k : cases) {
        std::vector<uint8_t> b = EllipseHead("MdGeoEllipse", e.ellipse);
        b.insert(b.end(), std::size_t(k.pointers), 0);
        if (k.bits) b.push_back(0);
        bool good = false;
        std::size_t left = 1;
        auto back = ReadBack<MdGeoEllipse>(b, k.version, &good, &left);
        ASSERT_TRUE(back);
        EXPECT_TRUE(good && left == 0) << std::hex << k.version;
        EXPECT_FALSE(back->HasAnyParam());
        EXPECT_EQ(back->ellipse.GetA(), 2.0);
    }
}

// Values stored before the quadrant points existed are completed on reading: the sense is taken
// from the handedness of the stored ellipse, the points from its geometry. Both hands are tried,
// because a wrong sense would swap quadrant points 1 and 3.
TEST(MdGeoEllipse, EarlyValuesGetQuadrantPointsAndSense) {
    for (bool left : {false, true}) {
        MdGeoEllipse e(Ellipse(0.5, left), kStyle, nullptr);
        e.CreateAllParCoords(nullptr);
        e.centre->x->SetIndex(0);
        // At 0x05400002 only centre, angle and semi-axes are stored.
        std::vector<uint8_t> b = RecordOf(e);
        // The quadrant points have no index and take one null byte each, so 4 + 1 bytes are cut
        // off to get the earlier layout.
        b.resize(b.size() - 5); // without four quadrant pointers and the bits
        Constraints official;
        // Collects the constraints made during the read; it is reset right afterwards because the
        // pointer is static and the list local.
        MdGeoEllipse::oficialConstraintsArray = &official.list;
        bool good = false;
        auto back = ReadBack<MdGeoEllipse>(b, 0x05400002, &good);
        MdGeoEllipse::oficialConstraintsArray = nullptr;
        ASSERT_TRUE(back && back->IsComplete());
        EXPECT_TRUE(good);
        EXPECT_EQ(back->sense->GetValue(), left ? -1.0 : 1.0);
        EXPECT_EQ(back->sense->GetIndex(), -2);
        for (int i = 0; i < 4; ++i) {
            MbCartPoint at;
            // Quadrant point i belongs at parameter i * pi / 2 on the ellipse as read, which for
            // the left-handed one runs clockwise.
            double t = i * std::numbers::pi / 2;
            back->ellipse.PointOn(t, at);
            EXPECT_NEAR(back->quadrants[i]->x->GetValue(), at.x, 1e-12);
            EXPECT_NEAR(back->quadrants[i]->y->GetValue(), at.y, 1e-12);
        }
        // Two for each of the four points, one per coordinate.
        EXPECT_EQ(official.list.Count(), 8u);
        e.centre->x->SetIndex(-1);
    }
}

TEST(MdGeoEllipse, QuadrantConstraints) {
    ReadOnlyOwner readOnly;
    for (bool ro : {false, true}) {
        MdGeoEllipse e(Ellipse(), kStyle, nullptr);
        if (ro) e.SetOwner(&readOnly);
        Constraints k;
        // Indices outside the range are refused before anything is created, so the list stays
        // empty.
        EXPECT_FALSE(e.GetOrCreateParPoint(-1, &k.list));
        EXPECT_FALSE(e.GetOrCreateParPoint(5, &k.list));
        EXPECT_EQ(k.list.Count(), 0u);
        EXPECT_FALSE(e.GetOrCreateParPoint(0, nullptr));
        // Index 2 gives quadrants[1]: the index is one above the place in the array. Asking for
        // one point creates the whole set with its constraints.
        ParPoint* quadrant = e.GetOrCreateParPoint(2, &k.list);
        ASSERT_EQ(quadrant, e.quadrants[1]);
        ASSERT_EQ(k.list.Count(), ro ? 13u : 8u);
        EXPECT_TRUE(k.AllOwnMade());
        const std::size_t first = ro ? 5 : 0;
        for (std::size_t i = 0; i < first; ++i)
            EXPECT_EQ(k.list[uint32_t(i)]->GetConstrType(), cot_FixedCoordinate);
        // Behind the fixed ones the constraints go through the points in pairs, x then y. With a
        // read-only owner and i = 10 the offset is 5, which means point 2, fraction 0.5, y.
        for (std::size_t i = first; i < k.list.Count(); ++i) {
            auto* p = dynamic_cast<CoPointOnPercent*>(k.list[uint32_t(i)]);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->GetFraction(), double((i - first) / 2) * 0.25);
            EXPECT_TRUE(p->IsPointUsed(*e.quadrants[(i - first) / 2]));
            ParCoordList used;
            p->GetUsedCoords(used);
            EXPECT_EQ(used[0],
                      e.quadrants[(i - first) / 2]->Selected(unsigned((i - first) % 2))); // x before y
        }
        // Once indexed, none again.
        const std::vector<ParCoord*> c = Used(e);
        EXPECT_EQ(c.size(), 14u);
        // An index on the coordinates means that their constraints have been handed out before, so
        // a further call adds none and the count stays at 8 or 13.
        IndexAll(c);
        e.CreateAllParCoords(&k.list);
        EXPECT_EQ(k.list.Count(), ro ? 13u : 8u);
        UnindexAll(c);
        MbCartPoint p;
        // A closed curve has no limit point. The 7 shows that the index is written even when the
        // call fails.
        int index = 7;
        EXPECT_FALSE(e.GetLimitPoint(1, p, &index));
        EXPECT_EQ(index, -1);
        e.SetOwner(static_cast<MdObjOwner*>(nullptr));
    }
}

TEST(MdGeoEllipse, Equations) {
    MdGeoEllipse e(MbEllipse(2, 1, MbPlacement()), kStyle, nullptr);
    e.CreateAllParCoords(nullptr);
    const std::vector<ParCoord*> c = Used(e);
    IndexAll(c);
    ParPoint p(e, MbCartPoint(2, 0));
    // The point's coordinates take 14 and 15, right behind the ellipse's own 0 to 13; hence the
    // highest index reported is 15.
    Index({p.x, p.y}, 14);
    Eq on = Evaluate([&](double* d, double& r, int& m) { return e.PointOn(p, d, r, m); });
    ASSERT_TRUE(on.ok);
    EXPECT_NEAR(on.residual, 0, 1e-12);
    // At (2, 0) the residual grows with p.x and shrinks by the same amount when the semi-axis or
    // the centre moves outwards, so the derivatives are 1, -1 and -1.
    EXPECT_DOUBLE_EQ(on.At(e.semiAxisA), -1);
    EXPECT_DOUBLE_EQ(on.At(p.x), 1);
    EXPECT_DOUBLE_EQ(on.At(e.centre->x), -1);
    EXPECT_EQ(on.maxIndex, 15);

    // Sense -1: the quarter lies at the parameter -pi/2, (0, -1).
    e.sense->SetValue(-1);
    p.x->SetValue(0);
    p.y->SetValue(-1);
    for (unsigned char axis : {0, 1}) {
        Eq q =
            Evaluate([&](double* d, double& r, int& m) { return e.PointOnPercent(0.25, p, axis, d, r, m); });
        ASSERT_TRUE(q.ok);
        EXPECT_NEAR(q.residual, 0, 1e-12) << int(axis);
    }

    // Central differences at a general configuration.
    e.angle->SetValue(0.4);
    e.centre->x->SetValue(0.3);
    p.x->SetValue(1.1);
    p.y->SetValue(0.9);
    // Compares each derivative with (r(v + h) - r(v - h)) / 2h. The residual itself need not be 0
    // for that, only smooth around v.
    auto check = [&](auto f, std::initializer_list<ParCoord*> coords) {
        Eq g = Evaluate(f);
        ASSERT_TRUE(g.ok);
        for (ParCoord* x : coords) {
            const double v = x->GetValue(), h = 1e-6;
            // The cells take the derivatives that f writes along with the residual and are
            // ignored. Sixteen are enough for the indices 0 to 15.
            double rp, rm, cells[16] = {};
            int mi;
            x->SetValue(v + h);
            f(cells, rp, mi);
            x->SetValue(v - h);
            f(cells, rm, mi);
            // The value is put back before the next coordinate is tried, or the differences would
            // be taken at another position.
            x->SetValue(v);
            EXPECT_NEAR(g.At(x), (rp - rm) / (2 * h), 1e-5);
        }
    };
    check([&](double* d, double& r, int& m) { return e.PointOn(p, d, r, m); },
          {p.x, p.y, e.centre->x, e.centre->y, e.angle, e.semiAxisA, e.semiAxisB});
    for (unsigned char axis : {0, 1})
        check([&](double* d, double& r, int& m) { return e.PointOnPercent(0.3, p, axis, d, r, m); },
              {p.Selected(axis), e.centre->Selected(axis), e.angle, e.semiAxisA, e.semiAxisB});

    // Semi-axes outside the limits: false, nothing written.
    for (double bad : {5e-5, 3e7, std::nan("")}) {
        e.semiAxisB->SetValue(bad);
        EXPECT_TRUE(
            Evaluate([&](double* d, double& r, int& m) { return e.PointOn(p, d, r, m); }).Untouched());
        EXPECT_TRUE(Evaluate([&](double* d, double& r, int& m) {
                        return e.PointOnPercent(0, p, 0, d, r, m);
                    }).Untouched());
    }
    // Indices first, then the release: p is a local point, and its two coordinates are given back
    // through the ellipse that holds them.
    UnindexAll(c);
    Unindex({p.x, p.y});
    ReleaseParCoord(p.x, e);
    ReleaseParCoord(p.y, e);
}

// While the set of values is complete they are the master and the kernel ellipse is rebuilt from
// them. An outside shape or matrix gets through only when there are no values, or under a
// read-only owner, where Assign writes the shape into the values.
TEST(MdGeoEllipse, ValuesRuleTheGeometry) {
    MdGeoEllipse e(Ellipse(), kStyle, nullptr);
    MdGeoEllipse other(MbEllipse(5, 4, MbPlacement()), WsStyleId(6, WsStyleId::wsOptionStyle), nullptr);
    e.Assign(other); // no values: the other's shape
    EXPECT_EQ(e.ellipse.GetA(), 5.0);
    EXPECT_EQ(e.style, other.style);

    e.CreateAllParCoords(nullptr);
    e.semiAxisA->SetValue(3);
    // The kernel ellipse still has 5 here; the 3 comes from the value, through the rebuild inside
    // Assign.
    e.Assign(other); // a complete set: the own shape, the other's style
    EXPECT_EQ(e.ellipse.GetA(), 3.0);

    MbMatrix move;
    move.Move(10, 0);
    e.Transform(move, MbMatrix()); // follows the values, not the matrix
    // The origin (0, 0) came with the first Assign. With the matrix applied it would be (10, 0).
    EXPECT_EQ(e.ellipse.GetPlacement().GetOrigin(), MbCartPoint(0, 0));
    e.sense->SetValue(-1);
    e.angle->SetValue(std::numbers::pi / 2);
    e.ParamCoordChanged();
    // Sense -1 makes the placement left-handed, and the angle pi/2 turns the first axis to (0, 1).
    EXPECT_TRUE(e.ellipse.GetPlacement().IsLeft());
    EXPECT_NEAR(e.ellipse.GetPlacement().GetAxisX().y, 1, 1e-12);

    // Read-only: the other's shape, into the values; not the style.
    ReadOnlyOwner readOnly;
    e.SetOwner(&readOnly);
    e.style = kStyle;
    MdGeoEllipse turned(Ellipse(0.25, true), WsStyleId(6, WsStyleId::wsOptionStyle), nullptr);
    e.Assign(turned);
    EXPECT_EQ(e.style, kStyle);
    EXPECT_EQ(e.ellipse.GetA(), 2.0);
    EXPECT_NEAR(e.angle->GetValue(), 0.25, 1e-12);
    EXPECT_EQ(e.sense->GetValue(), -1.0);
    // The quadrant points are derived from the new shape as well: centre x 1 plus semi-axis 2
    // times cos(0.25).
    EXPECT_NEAR(e.quadrants[0]->x->GetValue(), 1 + 2 * std::cos(0.25), 1e-12);
    e.SetOwner(static_cast<MdObjOwner*>(nullptr));

    std::unique_ptr<MdGeoEllipse> copy(static_cast<MdGeoEllipse*>(e.Duplicate()));
    EXPECT_FALSE(copy->HasAnyParam() || copy->HasBits());
    EXPECT_EQ(copy->GetObjType(), mdt_Ellipse);
}

// Both forms are painted through their common base. They differ in the clip list that applies to
// them; neither places terminators or leaves out the hidden stretch.
TEST(MdEllipseForms, PaintingThroughTheCache) {
    shapes_test::SymbolSpy symbols;
    MdGeoEllipse geo(Ellipse(), kStyle, nullptr);
    MdAnnEllipse ann(kStyle, Ellipse());
    ann.beginTerminator = ann.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    ann.hidePairs.Add(MdHidePair{0.0, 1.0});
    for (MdEllipse* e : {static_cast<MdEllipse*>(&geo), static_cast<MdEllipse*>(&ann)}) {
        PaintScope scope(10);
        e->Out();
        EXPECT_GT(e->polygon.Count(), 8u);
        EXPECT_GT(scope.dc->Lines().size(), 8u);
        // Half the ellipse lies left of x = 0 only when the hide pair is not
        // honoured: the whole curve is drawn.
        double left = 100;
        // Device coordinates are divided by the scale 10 of the scope. The leftmost point of the
        // whole ellipse is 1 - 2 = -1.
        for (const auto& l : scope.dc->Lines()) left = std::min(left, l.x2 / 10);
        EXPECT_NEAR(left, -1, 0.01);
        const bool geometric = e == &geo;
        // The far rectangle goes first into the list of the other kind, where it must have no
        // effect, and then into the ellipse's own, where it leaves nothing to draw. The ellipse
        // reaches only from -1 to 3 in x.
        scope.tool.Clips(!geometric).Add(new MbRect(100, 100, 101, 101));
        EXPECT_TRUE(e->WillDraw());
        scope.tool.Clips(geometric).Add(new MbRect(100, 100, 101, 101));
        EXPECT_FALSE(e->WillDraw());
    }
    EXPECT_TRUE(symbols.placed.empty());

    std::unique_ptr<MdAnnEllipse> copy(static_cast<MdAnnEllipse*>(ann.Duplicate()));
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_EQ(copy->beginTerminator, ann.beginTerminator);
    // Assigning from the geometric form changes the shape and keeps the hide pair.
    copy->Assign(geo);
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_EQ(copy->GetType(), mdk_Annotation);
    auto back = ReadBack<MdAnnEllipse>(RecordOf(ann), 0);
    ASSERT_TRUE(back);
    // A second trip gives the same bytes (the first turns -0 in the axes into 0).
    EXPECT_EQ(RecordOf(*ReadBack<MdAnnEllipse>(RecordOf(*back), 0)), RecordOf(*back));
    EXPECT_EQ(back->hidePairs.Count(), 1u);
    EXPECT_EQ(back->endTerminator, ann.endTerminator);
}

// All coordinates but the sense have indices, so the record holds a full set of values and the
// cuts also fall between and inside them.
TEST(MdGeoEllipse, DamagedStreams) {
    MdGeoEllipse e(Ellipse(), kStyle, nullptr);
    e.CreateAllParCoords(nullptr);
    const std::vector<ParCoord*> c = Used(e);
    IndexAll(c);
    const std::vector<uint8_t> whole = RecordOf(e);
    for (std::size_t n = 0; n < whole.size(); n += 3) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        bool good = true;
        auto back = ReadBack<MdGeoEllipse>(cut, 0, &good);
        EXPECT_FALSE(good) << n;
        if (back) {
            // Whatever was read before the cut, the ellipse must end with a complete set or with
            // none.
            EXPECT_EQ(back->HasAnyParam(), back->IsComplete()) << n;
        }
    }
    UnindexAll(c);
}

TEST(RoundCurves, OwnConstraintsHoldOnTheirCurve) {
    // The constraints a curve makes for itself are met by its own geometry
    // and reach the curve's equations.
    MdGeoEllipse ellipse(Ellipse(0.7, true), kStyle, nullptr);
    Constraints k;
    ellipse.CreateAllParCoords(&k.list);
    const std::vector<ParCoord*> c = Used(ellipse);
    IndexAll(c);
    ASSERT_EQ(k.list.Count(), 8u);
    // Each constraint is evaluated through its own interface, which leads to the ellipse's
    // equation. A turned, left-handed ellipse is used so that an error in sign or in the order of
    // the points would leave a residual.
    for (Constraint* q : k.list) {
        Eq e = Evaluate([&](double* d, double& r, int& m) { return q->CalculateDerives(d, r, m); });
        EXPECT_TRUE(e.ok);
        EXPECT_NEAR(e.residual, 0, 1e-12);
        ParCoordList used;
        q->GetUsedCoords(used);
        ASSERT_EQ(used.Count(), 5u); // the point's coordinate, the centre's, angle, semi-axes
        // The centre's coordinate enters the equation directly, so its derivative is exactly 1,
        // whatever the angle or fraction.
        EXPECT_EQ(e.At(used[1]), 1.0);
    }
    UnindexAll(c);
}

TEST(MdGeoEllipse, WrongClassAndNotANumber) {
    // A coordinate where the centre point belongs: the stream fails, the
    // ellipse keeps no values and nothing leaks.
    std::vector<uint8_t> b = EllipseHead("MdGeoEllipse", Ellipse());
    PutHead(b, "ParCoord");
    PutDoubles(b, {4.0});
    // These bytes would complete a valid record, seven more null pointers and no bits, so the
    // wrong class of the first object is the one reason to fail.
    b.insert(b.end(), 8, 0);
    bool good = true;
    auto back = ReadBack<MdGeoEllipse>(b, 0, &good);
    EXPECT_FALSE(good);
    if (back) {
        EXPECT_FALSE(back->HasAnyParam());
    }

    // Semi-axes that are not numbers read as 0: the ellipse is degenerate
    // and its values refuse the equations.
    std::vector<uint8_t> nan;
    PutHead(nan, "MdGeoEllipse");
    PutCurvePart(nan, 0, kStyle.GetValue());
    PutHead(nan, "MbEllipse", false);
    // Origin (0, 0) and the axes (1, 0) and (0, 1) are in order; only the two semi-axes are not
    // numbers.
    PutDoubles(nan, {0, 0, 1, 0, 0, 1, std::nan(""), std::nan("")});
    nan.insert(nan.end(), 9, 0);
    back = ReadBack<MdGeoEllipse>(nan, 0, &good);
    ASSERT_TRUE(back);
    // Such numbers are no stream error: the record is read to its end and the object exists.
    EXPECT_TRUE(good);
    EXPECT_TRUE(back->ellipse.IsDegenerate());
    Constraints k;
    back->CreateAllParCoords(&k.list);
    ParPoint* q = back->quadrants[0];
    // Everything the equation uses gets an index, so a refusal can come only from the semi-axes of
    // 0 and not from unregistered coordinates.
    Index({q->x, q->y, back->centre->x, back->centre->y, back->angle, back->semiAxisA, back->semiAxisB});
    EXPECT_TRUE(
        Evaluate([&](double* d, double& r, int& m) { return back->PointOn(*q, d, r, m); }).Untouched());
    // The constraint must pass the refusal on and write nothing of its own either.
    EXPECT_TRUE(Evaluate([&](double* d, double& r, int& m) {
                    return k.list[0]->CalculateDerives(d, r, m);
                }).Untouched());
    Unindex({q->x, q->y, back->centre->x, back->centre->y, back->angle, back->semiAxisA, back->semiAxisB});
}

}  // namespace ellipse_test
