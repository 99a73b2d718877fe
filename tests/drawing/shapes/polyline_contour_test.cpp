// Polylines (the arrow-shortening paint of the annotation form), contour
// objects, regular polygons and rectangles.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "drawing/shapes/contour_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/free_curves_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace polyline_contour_test {

using namespace round_test;
using namespace free_test;
using model_test::PaintScope;

namespace {

const WsStyleId kSolid(1, WsStyleId::wsOptionStyle);
// The style for which arrows leave the line at full length.
const WsStyleId kDashed(3, WsStyleId::wsOptionStyle);
const WsStyleId kArrow(60, WsStyleId::wsOptionStyle);
// Device units per millimetre; recorded coordinates are divided by it to get back to drawing
// units.
constexpr double kScale = 10.0;

using shapes_test::ScreenMode;

// The drawn stretches in millimetres along x.
std::vector<std::pair<double, double>> Spans(const model_test::RecordingGDC& dc) {
    std::vector<std::pair<double, double>> out;
    // Keeps the x values in painting order, so the first entry holds the start of the line and the
    // last its end. This is enough because the measured lines lie along the x axis.
    for (const auto& l : dc.Lines()) out.push_back({l.x1 / kScale, l.x2 / kScale});
    return out;
}

} // namespace

// ---- polylines ----

TEST(MdAnnPolyline, TriangleArrowsShortenASolidLine) {
    shapes_test::SymbolSpy symbols;
    symbols.draw = false; // the line alone
    ScreenMode output(2);
    // Each arrow takes 5 mm. At length 12 two arrows leave the stretch from 5 to 7. At length 8
    // they would need 10, so the start arrow alone is placed and the line runs from 5 to 8. The
    // dashed line gets both arrows but is not shortened.
    struct Case {
        double length;
        WsStyleId style;
        std::size_t placed;
        std::pair<double, double> line;
    } cases[] = {{12, kSolid, 2, {5, 7}}, {8, kSolid, 1, {5, 8}}, {12, kDashed, 2, {0, 12}}};
    for (const Case& c : cases) {
        // A new scope for each case, so the recorded lines belong to that case alone.
        PaintScope scope(kScale);
        MdAnnPolyline p(Points({{0, 0}, {c.length, 0}}), kArrow, kArrow);
        p.style = c.style;
        p.Put();
        ASSERT_EQ(symbols.placed.size(), c.placed) << c.length;
        ExpectNear(symbols.placed[0].at, 0, 0); // at the unshortened start
        if (c.placed == 2) ExpectNear(symbols.placed[1].at, c.length, 0);
        const auto spans = Spans(*scope.dc);
        ASSERT_FALSE(spans.empty());
        EXPECT_NEAR(spans.front().first, c.line.first, 1e-6);
        EXPECT_NEAR(spans.back().second, c.line.second, 1e-6);
        // Painting the shortened line must not leave the polyline itself shortened, hence the
        // exact comparison with the points it was built from.
        MbCartPoint a, b;
        p.polyline.GetPoint(0, a);
        p.polyline.GetPoint(1, b);
        EXPECT_EQ(a, MbCartPoint(0, 0)); // the points come back
        EXPECT_EQ(b, MbCartPoint(c.length, 0));
        // The spy outlives the loop, so its list is emptied to keep the next count correct.
        symbols.placed.clear();
    }
    // One point: nothing at all.
    PaintScope scope(kScale);
    // A single point has no direction for an arrow and no stretch for a line.
    MdAnnPolyline single(Points({{0, 0}}), kArrow, kArrow);
    single.Put();
    EXPECT_TRUE(symbols.placed.empty());
    EXPECT_TRUE(scope.dc->Lines().empty());
}

TEST(MdAnnPolyline, ArrowGapInPixels) {
    shapes_test::SymbolSpy symbols;
    symbols.draw = false; // the line alone
    ScreenMode output(2);
    PaintScope scope(kScale);
    shapes_test::DrawIntoBitmap(scope, 300, 60);
    // At 10 pixels per millimetre the line runs from (10, 20) to (210, 20) and then down to (210,
    // 50).
    MdAnnPolyline p(Points({{1, 2}, {21, 2}, {21, 5}}), kNoTerminator, kNoTerminator);
    // Only the start gets an arrow. Its 5 mm cover pixels 10 to 60, so x = 30 is bare while x =
    // 100 is on the line.
    p.beginTerminator = kArrow;
    p.Put();
    const auto hdc = scope.dc->GetHDC();
    EXPECT_EQ(plat::GetPixel(hdc, 30, 20), plat::RGB(255, 255, 255)); // under the arrow
    EXPECT_EQ(plat::GetPixel(hdc, 100, 20), plat::RGB(0, 0, 0));
    EXPECT_EQ(plat::GetPixel(hdc, 210, 40), plat::RGB(0, 0, 0)); // the second stretch
    // The picture is for looking at; no check depends on it.
    plat::WriteDCToPng(hdc, std::string(Z5_BINARY_DIR) + "/ann_polyline_arrow.png");
    DetachCacheItem(hdc);
}

TEST(MdPolyline, StreamsCopiesAndLimits) {
    MdAnnPolyline ann(Points({{0, 0}, {4, 0}, {4, 3}}), kArrow, kNoTerminator);
    ann.SetLayer(2);
    ann.AddHidePair(0.5, 1.0);
    std::vector<uint8_t> expected;
    PutHead(expected, "MdAnnPolyline");
    PutCurvePart(expected, 2, 1);
    // The polyline is written in place as an object, not through a pointer as the spline and
    // contour kernels are.
    const auto body = model_test::Bytes([&](writer& out) { out.writeObject(&ann.polyline); });
    expected.insert(expected.end(), body.begin(), body.end());
    // The annotation block, with terminators and hidden stretches, comes last and is compared as
    // the base class writes it.
    const auto block = model_test::Bytes([&](writer& out) { MdAnnCurve::Write(out, &ann); });
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(RecordOf(ann), expected);
    auto back = ReadBack<MdAnnPolyline>(expected, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->polyline.GetPointsCount(), 3);
    EXPECT_EQ(back->beginTerminator, kArrow);
    EXPECT_EQ(back->hidePairs.Count(), 1u);
    EXPECT_EQ(back->GetType(), mdk_Annotation);

    MdGeoPolyline geo(Square(2), kSolid);
    geo.controlFlags = 5;
    std::unique_ptr<MdGeoPolyline> copy(static_cast<MdGeoPolyline*>(geo.Duplicate()));
    EXPECT_EQ(copy->controlFlags, 0); // the control part is not copied
    // The closed square has four points and four segments, and the parameter grows by one per
    // segment.
    EXPECT_EQ(copy->GetMathCurveParam(false), 4.0);
    auto geoBack = ReadBack<MdGeoPolyline>(RecordOf(geo), 0);
    ASSERT_TRUE(geoBack);
    EXPECT_TRUE(geoBack->polyline.IsClosed());

    // Assign from the geometric form: the points; the own terminators stay.
    back->Assign(geo);
    EXPECT_EQ(back->polyline.GetPointsCount(), 4);
    EXPECT_EQ(back->beginTerminator, kArrow);
    EXPECT_EQ(back->hidePairs.Count(), 1u);

    MbCartPoint p;
    // Starts at a number that would be a wrong answer: a polyline reports -1 because its ends have
    // no parametric points.
    int index = 4;
    ASSERT_TRUE(ann.GetLimitPoint(1, p, &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    // A null index is allowed, and 0 selects the end of the line.
    ann.GetLimitPoint(0, p, nullptr);
    EXPECT_EQ(p, MbCartPoint(4, 3));
}

// ---- contours ----

TEST(MdGeoContour, LimitsVisibilityCopiesAndBits) {
    MdGeoContour c(ContourThrough({{0, 0}, {4, 0}, {4, 3}}), kSolid);
    // An open chain of two segments, so that its start (0, 0) and end (4, 3) differ and the limit
    // selectors can be told apart.
    PArray<MbCurve2D> pieces(0, 1, true);
    pieces.Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(4, 0)));
    pieces.Add(new MbLineSeg(MbCartPoint(4, 0), MbCartPoint(4, 3)));
    MdGeoContour chain(new MbContour(pieces, true), kSolid);
    MbCartPoint p;
    int index = 3;
    chain.GetLimitPoint(1, p, &index);
    EXPECT_EQ(index, -1);
    ExpectNear(p, 0, 0);
    // Both 0 and 2 mean the end; 1 is the start.
    for (int which : {0, 2}) {
        chain.GetLimitPoint(which, p, nullptr);
        ExpectNear(p, 4, 3);
    }
    MdGeoContour open(new MbContour(), kSolid);
    {
        // The block ends the scope, and the clips with it, before the later painting check.
        PaintScope scope(kScale);
        EXPECT_TRUE(open.WillDraw()); // no clip: anything is drawn
        GrDraw::Tool->GeoClips().Add(new MbRect(-100, -100, 100, 100));
        // Even a clip of 200 by 200 around the origin does not help: there is no segment that
        // could fall into it.
        EXPECT_FALSE(open.WillDraw()); // no segments: never visible
        EXPECT_TRUE(c.WillDraw());
        // The contour lies within the first clip but not in this one, so the clip added last
        // decides.
        GrDraw::Tool->GeoClips().Add(new MbRect(50, 50, 60, 60));
        EXPECT_FALSE(c.WillDraw());
    }

    auto* bits = new PArray<MbCurve2D>(0, 1, true);
    bits->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    c.SetBits(bits, nullptr);
    c.controlFlags = 9;
    std::unique_ptr<MdGeoContour> copy(static_cast<MdGeoContour*>(c.Duplicate()));
    // A duplicate loses the bits but keeps the control flags, the opposite of the geometric
    // polyline, whose copy resets them.
    EXPECT_FALSE(copy->HasBits());
    EXPECT_EQ(copy->controlFlags, 9);
    // The copy must have a contour of its own, not share the pointer.
    EXPECT_NE(copy->Contour(), c.Contour());
    // An empty array still counts as having bits, as the check after Assign shows.
    open.SetBits(new PArray<MbCurve2D>(0, 1, true), nullptr);
    open.Assign(c);
    EXPECT_TRUE(open.HasBits()); // its own bits stay
    EXPECT_EQ(open.Contour()->GetSegmentsCount(), 3u);
    {
        PaintScope scope(kScale);
        c.Put(); // the bits alone
        // The contour has three segments, yet one line is recorded: where bits exist they are
        // painted instead of the contour.
        ASSERT_EQ(scope.dc->Lines().size(), 1u);
    }
}

TEST(MdGeoContour, StreamsAndOldLayouts) {
    MdGeoContour c(ContourThrough({{0, 0}, {4, 0}, {4, 3}}), kSolid);
    c.SetLayer(6);
    // The layer is fixed at 6 to match the object above; the tail holds whatever follows the
    // contour pointer.
    auto record = [&](std::initializer_list<uint8_t> tail) {
        std::vector<uint8_t> b;
        PutHead(b, "MdGeoContour");
        PutCurvePart(b, 6, kSolid.GetValue());
        PutPointer(b, c.Contour());
        b.insert(b.end(), tail);
        return b;
    };
    EXPECT_EQ(RecordOf(c), record({0}));
    // Two neighbouring versions: up to 0x0590004F nothing follows the contour, and from 0x05900050
    // on there is one byte for the bits.
    for (auto [version, tail] :
         {std::pair<uint32_t, std::vector<uint8_t>>{0x0590004F, {}}, {0x05900050, {0}}}) {
        std::vector<uint8_t> b = record({});
        b.insert(b.end(), tail.begin(), tail.end());
        bool good = false;
        std::size_t left = 9;
        auto back = ReadBack<MdGeoContour>(b, version, &good, &left);
        ASSERT_TRUE(back);
        EXPECT_TRUE(good);
        // Nothing may be left over; a reader that skipped the bits byte would still report a good
        // stream.
        EXPECT_EQ(left, 0u);
        ASSERT_TRUE(back->Contour());
        EXPECT_EQ(back->Contour()->GetSegmentsCount(), 3u);
        EXPECT_FALSE(back->HasBits());
    }
    // A segment where the contour belongs: refused.
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(1, 0));
    std::vector<uint8_t> b;
    PutHead(b, "MdGeoContour");
    PutCurvePart(b, 0, 1);
    PutPointer(b, &seg);
    b.push_back(0);
    bool good = true;
    auto refused = ReadBack<MdGeoContour>(b, 0, &good);
    EXPECT_FALSE(good);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->Contour());
    PaintScope scope(kScale);
    refused->Out();
}

// ---- regular polygons and rectangles ----

TEST(MdGeoRegularPolygon, InitFromCentreAndSide) {
    MdGeoRegularPolygon p(kSolid);
    // The accepted range of side counts is 3 to 48; both limits are tried here, and 2 and 49
    // below.
    EXPECT_TRUE(p.Init(3, MbCartPoint(0, 0), 1.0, MbCartPoint(1, 0), false));
    EXPECT_TRUE(p.Init(48, MbCartPoint(0, 0), 1.0, MbCartPoint(1, 0), false));
    for (int sides : {2, 49, -3}) {
        // Uses another centre and radius than the accepted call, so a rejected Init that had
        // already stored something would show in the checks after the loop.
        EXPECT_FALSE(p.Init(sides, MbCartPoint(5, 5), 2.0, MbCartPoint(1, 0), false));
        EXPECT_FALSE(p.Init(sides, MbCartPoint(0, 0), MbCartPoint(1, 0), false));
    }
    EXPECT_EQ(p.sideCount, 48);
    EXPECT_EQ(p.centre, MbCartPoint(0, 0));

    // This form takes one side. The polygon lies to the left of it, so the side from (0, 0) to
    // (10, 0) puts the centre at (5, 5), with radius 10 / √2.
    ASSERT_TRUE(p.Init(4, MbCartPoint(0, 0), MbCartPoint(10, 0), false));
    ExpectNear(p.centre, 5, 5);
    EXPECT_NEAR(p.radius, 7.0710678, 1e-7);
    SArray<MbCartPoint> v;
    p.GetCornerPoints(v);
    ASSERT_EQ(v.Count(), 4u);
    ExpectNear(v[0], 0, 0);
    ExpectNear(v[1], 10, 0);
    EXPECT_EQ(p.Contour()->GetSegmentsCount(), 4u);

    ASSERT_TRUE(p.Init(3, MbCartPoint(0, 0), MbCartPoint(1, 0), false));
    // Empties the array so that v[2] is the triangle's apex, at height √3 / 2, and not a corner of
    // the square.
    v.SetCapacity(0, true);
    p.GetCornerPoints(v);
    ExpectNear(v[2], 0.5, 0.8660254);
    EXPECT_NEAR(p.GetSide(), 1.0, 1e-12);
}

TEST(MdGeoRegularPolygon, CornersAndAxes) {
    MdGeoRegularPolygon p(kSolid);
    // The corners are kept in descending vertex order whatever the order of the calls, and there
    // is one entry per vertex.
    p.SetNewCorner(1, 1, 1, false);
    p.SetNewCorner(3, 1, 1, false);
    p.SetNewCorner(2, 1, 1, false);
    p.SetNewCorner(2, 0.5, 9, true); // replaces
    ASSERT_EQ(p.corners.Count(), 3u);
    EXPECT_EQ(p.corners[0].vertex, 3);
    EXPECT_EQ(p.corners[1].vertex, 2);
    EXPECT_EQ(p.corners[2].vertex, 1);
    // For a fillet the first length is used for both: the 9 that was passed in is dropped.
    EXPECT_EQ(p.corners[1].length2, 0.5f);

    // Without described the radius reaches the vertices: a hexagon of 10 measures 10 along and
    // 10·cos 30° = 8.66 across. With it the radius reaches the sides, so across becomes 10 / cos
    // 30° = 11.55. An octagon has a vertex in both directions. The pentagon is refused, and both
    // lengths stay zero.
    struct Axes {
        int sides;
        bool described, ok;
        double along, across;
    } axes[] = {{6, false, true, 10, 8.6602540},
                {8, false, true, 10, 10},
                {6, true, true, 10, 11.5470054},
                {5, false, false, 0, 0}};
    for (const Axes& a : axes) {
        MdGeoRegularPolygon q(kSolid);
        ASSERT_TRUE(q.Init(a.sides, MbCartPoint(0, 0), 10, MbCartPoint(1, 0), a.described));
        MbPlacement place;
        double along = 0, across = 0;
        EXPECT_EQ(q.GetParametersForAxes(place, along, across), a.ok);
        EXPECT_NEAR(along, a.along, 1e-7);
        EXPECT_NEAR(across, a.across, 1e-7);
    }

    // A square of side 10 with chamfers at vertices 0 and 1: they fit only
    // while both cuts leave some of the side between them.
    MdGeoRegularPolygon square(kSolid);
    ASSERT_TRUE(square.Init(4, MbCartPoint(0, 0), MbCartPoint(10, 0), false));
    square.SetNewCorner(0, 4, 4, false);
    // The shared side must stay longer than both cuts together; 4 + 6 = 10 equals the side and
    // fails.
    square.SetNewCorner(1, 4, 6, false); // 4 + 6 reaches the side: neither fits
    square.ResetCorners();
    EXPECT_EQ(square.Contour()->GetSegmentsCount(), 4u);
    // A corner that does not fit is left out of the contour but kept in the list, so it can take
    // effect later.
    EXPECT_EQ(square.corners.Count(), 2u);
    // Replaces the entry for vertex 1. Now 4 + 5 = 9 leaves 1 of the side, and four sides plus two
    // cuts make six segments.
    square.SetNewCorner(1, 4, 5, false);
    // Init rebuilds the contour with the stored corners and does not clear them.
    ASSERT_TRUE(square.Init(4, MbCartPoint(0, 0), MbCartPoint(10, 0), false));
    EXPECT_EQ(square.Contour()->GetSegmentsCount(), 6u);
}

TEST(MdGeoRectangle, TransformAndStreams) {
    MdGeoRectangle r(kSolid);
    // Height comes before width: the corners are (1, 1), (5, 1), (5, 3) and (1, 3), numbered from
    // 0.
    r.Init(MbCartPoint(1, 1), 2, 4, MbDirection(1, 0));
    EXPECT_EQ(r.FindNearestCorner(MbCartPoint(3, 0)), 0); // a tie goes to the lower vertex
    EXPECT_EQ(r.FindNearestCorner(MbCartPoint(5, 4)), 2);
    r.SetNewCorner(2, 0.5, 0.5, true);
    r.ResetCorners();
    EXPECT_EQ(r.Contour()->GetSegmentsCount(), 5u);
    MbMatrix mirror;
    mirror.ScaleX(-1);
    r.Transform(mirror, mirror);
    // Mirroring turns the width direction to (-1, 0), whose left side points down. The height
    // becomes negative so that the rectangle still extends upwards, from (-1, 1) to (-5, 3).
    EXPECT_EQ(r.height, -2.0);
    EXPECT_EQ(r.width, 4.0);
    ExpectNear(r.origin, -1, 1);
    MbCartPoint first, opposite;
    double h = 0, w = 0;
    r.GetParameters(first, opposite, h, w);
    ExpectNear(opposite, -5, 3);

    auto back = ReadBack<MdGeoRectangle>(RecordOf(r), 0);
    ASSERT_TRUE(back);
    // The sign has to survive the stream, or the rectangle would come back on the other side of
    // its base line.
    EXPECT_EQ(back->height, -2.0);
    ASSERT_EQ(back->corners.Count(), 1u);
    EXPECT_EQ(back->corners[0].vertex, 2);
    EXPECT_EQ(back->Contour()->GetSegmentsCount(), r.Contour()->GetSegmentsCount());
}

TEST(MdGeoRegularPolygon, BytesAndBadInput) {
    MdGeoRegularPolygon p(kSolid);
    ASSERT_TRUE(p.Init(5, MbCartPoint(1, 2), 3, MbCartPoint(1, 5), true));
    p.SetNewCorner(4, 0.25, 0.25, true);
    const auto bytes = RecordOf(p);
    const auto contourPart = model_test::Bytes([&](writer& out) { MdGeoContour::Write(out, &p); });
    // The polygon's own part: 2 bytes for the side count, 40 for five doubles, 1 for described, 4
    // for the corner count and 11 per corner.
    std::vector<uint8_t> tail(bytes.end() - long(2 + 40 + 1 + 4 + 11), bytes.end());
    std::vector<uint8_t> expected{5, 0};
    // Centre (1, 2), radius 3 and the unit direction (0, 1) from the centre towards the point (1,
    // 5); the point itself is not stored.
    PutDoubles(expected, {1, 2, 3, 0, 1});
    expected.push_back(1);
    model_test::PutU32(expected, 1);
    // A corner starts with a two-byte vertex and the fillet flag; its two lengths follow as
    // four-byte floats, which completes the 11 bytes.
    expected.insert(expected.end(), {4, 0, 1});
    const float quarter = 0.25f;
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&quarter),
                        reinterpret_cast<const uint8_t*>(&quarter) + 4);
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(bytes.size(), 4 + contourPart.size() + expected.size());

    auto back = ReadBack<MdGeoRegularPolygon>(bytes, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sideCount, 5);
    EXPECT_EQ(back->described, 1);
    ASSERT_EQ(back->corners.Count(), 1u);

    // Side counts and corner vertices that would index past the shape.
    std::vector<uint8_t> head(bytes.begin(), bytes.end() - long(expected.size()));
    // Side counts outside 3 to 48 are refused, and a vertex must lie between 0 and the side count
    // less one, so 4 is the last one for a pentagon. With the huge count the single corner present
    // is read and kept, then the stream runs out.
    struct Bad {
        int16_t sides, vertex;
        uint32_t count;
        bool good;
        uint32_t kept;
    } cases[] = {{-5, 0, 0, false, 0}, {49, 0, 0, false, 0},         {2, 0, 0, false, 0}, {5, 5, 1, false, 0},
                 {5, -1, 1, false, 0}, {5, 4, 0xFFFFFFFF, false, 1}, {5, 4, 1, true, 1}};
    for (const Bad& c : cases) {
        std::vector<uint8_t> b = head;
        model_test::PutU16(b, uint16_t(c.sides));
        PutDoubles(b, {1, 2, 3, 0, 1});
        b.push_back(0);
        model_test::PutU32(b, c.count);
        model_test::PutU16(b, uint16_t(c.vertex));
        b.push_back(0);
        for (int i = 0; i < 8; ++i) b.push_back(0);
        // Starts as the opposite of the expected result, so the check fails if the read never sets
        // it.
        bool good = !c.good;
        auto r = ReadBack<MdGeoRegularPolygon>(b, 0, &good);
        ASSERT_TRUE(r) << c.sides;
        EXPECT_EQ(good, c.good) << c.sides << " " << c.vertex;
        EXPECT_EQ(r->corners.Count(), c.kept) << c.sides << " " << c.vertex;
        // Whatever was kept from a bad record must still be usable: rebuilding the corners and
        // computing the side may not depend on the values that were refused.
        r->ResetCorners();
        (void)r->GetSide();
    }
}

TEST(MdGeoRegularPolygon, TransformAndMoveKeepTheParametersWithTheContour) {
    MdGeoRegularPolygon p(kSolid);
    ASSERT_TRUE(p.Init(4, MbCartPoint(0, 0), MbCartPoint(10, 0), false));
    p.SetNewCorner(1, 1, 1, true);
    // Vertex 0 is added second and also sorts second, so corners[0] is the fillet at vertex 1 and
    // corners[1] this chamfer.
    p.SetNewCorner(0, 1, 2, false);
    p.ResetCorners();
    const std::size_t segments = p.Contour()->GetSegmentsCount();
    MbMatrix twice;
    // Doubling moves the centre from (5, 5) to (10, 10). The chamfer's lengths 1 and 2 become 2
    // and 4, while for the fillet the first length alone is scaled.
    twice.Scale(2);
    p.Transform(twice, twice);
    ExpectNear(p.centre, 10, 10);
    EXPECT_NEAR(p.radius, 2 * 7.0710678, 1e-6);
    EXPECT_EQ(p.corners[0].length1, 2.0f); // the fillet's radius
    EXPECT_EQ(p.corners[0].length2, 1.0f); // stays
    EXPECT_EQ(p.corners[1].length1, 2.0f); // the chamfer's both
    EXPECT_EQ(p.corners[1].length2, 4.0f);
    EXPECT_EQ(p.Contour()->GetSegmentsCount(), segments); // not rebuilt
    MbRect extent;
    p.AddYourGabaritTo(extent);
    // The extent comes from the contour, so it shows that the contour was scaled along with the
    // parameters.
    EXPECT_NEAR(extent.xmax, 20, 1e-9);
    p.MoveVect(MbVector(1, -1));
    ExpectNear(p.centre, 11, 9);
    // Starts from a fresh rectangle, because AddYourGabaritTo extends what is already there.
    p.AddYourGabaritTo(extent = MbRect());
    EXPECT_NEAR(extent.xmax, 21, 1e-9);

    MdGeoRectangle r(kSolid);
    r.Init(MbCartPoint(0, 0), 2, 4, MbDirection(1, 0));
    r.MoveVect(MbVector(3, 0));
    ExpectNear(r.origin, 3, 0);
    MbCartPoint first, opposite;
    double h = 0, w = 0;
    r.GetParameters(first, opposite, h, w);
    ExpectNear(opposite, 7, 2);
    MbPlacement place;
    // This overload gives a placement at the rectangle's centre: halfway between (3, 0) and (7, 2)
    // is (5, 1).
    r.GetParameters(place, h, w);
    ExpectNear(place.GetOrigin(), 5, 1);
}

}  // namespace polyline_contour_test
