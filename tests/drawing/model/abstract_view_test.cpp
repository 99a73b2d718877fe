// The abstract view: its stream form with the scale applied on reading, the
// objects' owners after reading, the 3D list; priority objects; the module object.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/abstract_view.h"
#include "drawing/model/module04.h"
#include "drawing/model/objects_list.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace abstract_view_test {

using model_test::FixtureObj;

namespace {

// Byte images of a view, built here by hand or by MdAbstractView::Write, are read into fresh views
// whose scale, matrices, extents and object owners are then checked. The Put helpers only append,
// so the order of their calls is the layout of the stream: scale, model placement, sheet
// placement, further values, groups of objects. Reading multiplies the scale into the model
// placement and writing leaves it out, so the tests of both directions belong together. The tests
// after them work without a view stream, on the 3D list of a view, the priority stamp and the
// registration of the library.
void PutPlacement(std::vector<uint8_t>& b, double ox, double oy, double xx, double xy, double yx, double yy) {
    for (double v : {ox, oy, xx, xy, yx, yy}) model_test::PutDouble(b, v);
}

// The bit pattern is copied as it stands, so an infinite or not-a-number scale reaches the reader
// unchanged.
void PutFloat(std::vector<uint8_t>& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    model_test::PutU32(b, bits);
}

// A view stored with the scale, a model placement at (10, 0) turned by 90
// degrees, a unit sheet placement and one geometric object.
std::vector<uint8_t> ViewBytes(float scale) {
    std::vector<uint8_t> b;
    PutFloat(b, scale);
    // Origin, X axis, Y axis, two doubles each; the same values as the placement the scale test
    // expects.
    PutPlacement(b, 10, 0, 0, 1, -1, 0);
    PutPlacement(b, 0, 0, 1, 0, 0, 1);
    for (int i = 0; i < 8; ++i) model_test::PutDouble(b, 0.0);
    b.push_back(1);
    model_test::PutU32(b, 1);
    // The count of 1 above announces this object. The three groups that follow have the same head
    // with a count of 0 and bring nothing.
    model_test::PutFixture(b, mdk_Geometric, mdt_LineSeg);
    for (int g = 0; g < 3; ++g) {
        b.push_back(1);
        model_test::PutU32(b, 0);
    }
    return b;
}

// Compares element by element within 1e-12, since turning, scaling and inverting leave rounding
// errors; a failure prints row and column.
void ExpectNear(const MbMatrix& a, const MbMatrix& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.El(i, j), b.El(i, j), 1e-12) << i << j;
}

// Zero, infinity and not-a-number cannot serve as a scale: each is replaced by 1 without an error
// in the stream, while 0.5 is kept and goes into the model matrix.
TEST(MdAbstractView, ReadAppliesTheScaleToTheModelPlacement) {
    const MbPlacement stored({10, 0}, {0, 1}, {-1, 0});
    struct Case {
        float stored;
        float scale; // after reading
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.0f, 1.0f}, Case{inf, 1.0f}, Case{nan, 1.0f}}) {
        MdAbstractView view;
        model_test::FromBytes(ViewBytes(c.stored), [&](reader& in) {
            MdAbstractView::Read(in, &view);
            EXPECT_TRUE(in.good());
        });
        EXPECT_EQ(view.GetScale(), c.scale) << c.stored;
        MbMatrix expected = stored.LocalToWorld();
        expected.Scale(c.scale);
        ExpectNear(view.GetModelMatrixFrom(), expected);
        // Both directions have to follow the scale: if only one of them took it, their product
        // would not be the unit matrix.
        ExpectNear(view.GetModelMatrixFrom() * view.GetModelMatrixInto(), MbMatrix());
        // The objects are read on whatever the scale.
        EXPECT_EQ(view.GetObjects().Count(), 1) << c.stored;
    }
}

TEST(MdAbstractView, APlacementThatIsNotANumberMakesTheViewUnreadable) {
    // A written view with one value of either placement made not a number:
    // bad format, and no object of it is read.
    MdAbstractView view;
    ASSERT_TRUE(view.SetPlacements(1.0f, MbPlacement({10, 0}, {0, 1}, {-1, 0}), MbPlacement({5, 6}, {1, 0}, {0, 1})));
    view.GetObjects().Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1)), view);
    const std::vector<uint8_t> good = model_test::Bytes([&](writer& out) { MdAbstractView::Write(out, &view); });
    // Two placements of six doubles each make twelve values, behind the 4 bytes of the scale.
    // Value 7 lies at 4 + 7 * 8 = 60 and is the y of the sheet origin, 6 in the good image.
    for (std::size_t value = 0; value < 12; ++value)
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            std::vector<uint8_t> bytes = good;
            std::memcpy(bytes.data() + sizeof(float) + value * sizeof(double), &bad, sizeof bad);
            MdAbstractView read;
            model_test::FromBytes(bytes, [&](reader& in) {
                MdAbstractView::Read(in, &read);
                // Masked, so that further error bits set along with the bad format do not matter.
                EXPECT_EQ(in.error() & iobuf::kBadFormat, iobuf::kBadFormat) << value;
            });
            EXPECT_EQ(read.GetObjects().Count(), 0) << value;
            // The bad value must not get into the view that was being read: its model matrix stays
            // finite.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(read.GetModelMatrixFrom().El(i, j)));
        }
}

TEST(MdAbstractView, WriteStoresThePlacementsWithoutTheScale) {
    MdAbstractView view;
    ASSERT_TRUE(view.SetPlacements(0.5f, MbPlacement({10, 0}, {0, 1}, {-1, 0}), MbPlacement()));
    // A scale of 0 is refused and changes nothing: the bytes compared below still begin with 0.5
    // and the placement set before.
    EXPECT_FALSE(view.SetPlacements(0.0f, MbPlacement(), MbPlacement()));
    view.GetObjects().Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1)), view);
    std::vector<uint8_t> bytes = model_test::Bytes([&](writer& out) { MdAbstractView::Write(out, &view); });
    std::vector<uint8_t> head;
    // The head is 4 + 6 * 8 = 52 bytes and holds the bare placement. Were the scaled one stored,
    // reading would apply 0.5 a second time.
    PutFloat(head, 0.5f);
    PutPlacement(head, 10, 0, 0, 1, -1, 0);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

    MdAbstractView read;
    model_test::FromBytes(bytes, [&](reader& in) { MdAbstractView::Read(in, &read); });
    ExpectNear(read.GetModelMatrixFrom(), view.GetModelMatrixFrom());
    EXPECT_EQ(read.GetObjects().GetGeoGabarit(), MbRect(0, 0, 1, 1));
    auto* obj = read.GetObjects().GeoObjects().Head()->item;
    // Reading alone leaves the object without an owner; ReadingEnd links it to the view, so
    // GetView can be relied on only after that call.
    EXPECT_EQ(obj->GetOwner(), nullptr);
    read.ReadingEnd();
    EXPECT_EQ(obj->GetView(), &read);
}

// A view whose 3D list the test plugs in from outside; while the pointer is null the view has no
// such list.
class View3D : public MdAbstractView {
public:
    MdObjectsList* Get3DObjs() const override { return objs3D; }
    MdObjectsList* objs3D = nullptr;
};

TEST(MdAbstractView, ExistObjectLooksIntoThe3DList) {
    View3D view;
    MdObjectsList objs3D;
    auto* only3D = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    objs3D.Add(*only3D, view);
    FixtureObj elsewhere(mdk_Geometric, mdt_LineSeg);
    // The object was added with this view as owner, yet it is not found until the view hands out
    // the list holding it.
    EXPECT_FALSE(view.ExistObject(only3D, true));
    view.objs3D = &objs3D;
    EXPECT_TRUE(view.ExistObject(only3D, true));
    EXPECT_FALSE(view.ExistObject(&elsewhere, false));
    auto* note = new FixtureObj(mdk_Annotation, mdt_Text);
    objs3D.Add(*note, view);
    // Brings the extents up to date first, so that the stale flag seen below can only come from
    // the parameter change.
    objs3D.CalculateGabarit();
    view.ViewParametersChanged(false, true, 2.0f);
    EXPECT_EQ(note->parameterChanges, 1);
    EXPECT_TRUE(objs3D.IsGeoStale());
    // The view's own calculation covers the 3D list too and clears its stale flag.
    view.CalculateGabarit();
    EXPECT_FALSE(objs3D.IsGeoStale());
    EXPECT_EQ(view.GetParamModel(), nullptr);
}

// Adds fixed answers for drawing, layer and owner; the tests look at the stamp alone.
class Priority : public MdPriorityObj {
public:
    using MdPriorityObj::MdPriorityObj;
    void OutWithPriority() override {}
    unsigned char GetMyLayer() const override { return 0; }
    MdObjOwner* GetMyOwner() override { return nullptr; }
};

// A new object gets a positive priority and is dirty, and a copy takes over both. The constructor
// for reading leaves the object not dirty.
TEST(MdPriorityObj, StampsAndDistance) {
    Priority fresh;
    EXPECT_TRUE(fresh.IsDirtyPriority());
    EXPECT_GT(fresh.GetPriority(), 0.0);
    Priority copy(fresh);
    EXPECT_EQ(copy.GetPriority(), fresh.GetPriority());
    EXPECT_TRUE(copy.IsDirtyPriority());
    Priority read{TapeInit()};
    EXPECT_FALSE(read.IsDirtyPriority());

    Priority stored;
    stored.SetPriority(1e6);
    model_test::RoundTrip([&](writer& out) { stored.PriorityWrite(out); },
                          [&](reader& in) {
                              // The stamp is a single double in the stream. Reading it replaces
                              // the value and clears the dirty mark of `fresh`.
                              EXPECT_EQ(in.remaining(), 8u);
                              fresh.PriorityRead(in);
                          });
    EXPECT_FALSE(fresh.IsDirtyPriority());
    EXPECT_EQ(fresh.GetPriority(), 1e6);
    // The divisor is 1e6 * 1e-11 = 1e-5, so the distance is 100000 times LengthEps. For 0.0001
    // below the divisor would be 1e-15, and the answer is 0 instead of a huge distance.
    EXPECT_DOUBLE_EQ(fresh.GetMinDistanceWithPriority(), Math::LengthEps / (1e6 * 1e-11));
    fresh.SetPriority(0.0001);
    EXPECT_EQ(fresh.GetMinDistanceWithPriority(), 0.0);
}

// The module object, the global instance and a search by library name must all lead to the same
// handle.
TEST(Module04, ModuleObjectOverTheLibraryHandle) {
    ASSERT_NE(ObjModule(), nullptr);
    EXPECT_STREQ(ObjModule()->GetName(), "ObjDLL");
    EXPECT_NE(Z5View04Instance(), nullptr);
    EXPECT_EQ(ObjModule()->GetHandle(), Z5View04Instance());
    EXPECT_EQ(plat::FindModule("z5view04"), Z5View04Instance());
}

// Classes are found by the hash of their name; null would mean the class is not registered.
TEST(ClassRegistry, PersistentClassesOfTheLibrary) {
    EXPECT_NE(TapeClass::find(hash("MdLayer")), nullptr);
    EXPECT_NE(TapeClass::find(hash("MdMacroObj")), nullptr);
}

} // namespace

}  // namespace abstract_view_test
