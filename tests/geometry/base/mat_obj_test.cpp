/*
 * Checks the intrusive reference count of MatObj, then the tolerant comparison of DoubleObj and
 * the sorted array that relies on it. The counting tests use a Probe that sets a flag in its
 * destructor, so deletion can be observed after the pointer has gone dead. The comparison tests
 * depend on the static tolerances in Math, which the fixture resets after each test.
 */
#include "geometry/curves/mat_obj.h"

#include <gtest/gtest.h>

#include "geometry/curves/double_obj.h"
#include "storage/containers/sarray.h"

namespace mat_obj_test {

namespace {

// Records its destruction.
class Probe : public MatObj {
public:
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }

private:
    // Not owned. The flag must outlive the probe, because the destructor writes through it.
    bool* destroyed_;
};

TEST(MatObj, ReleaseOfAnUntakenObjectDestroysIt) {
    bool destroyed = false;
    auto* obj = new Probe(&destroyed);
    EXPECT_EQ(obj->GetUseCount(), 0);
    EXPECT_EQ(obj->Release(), -1);
    EXPECT_TRUE(destroyed);
}

TEST(MatObj, LastHolderDestroys) {
    bool destroyed = false;
    auto* obj = new Probe(&destroyed);
    obj->AddRef();
    obj->AddRef();
    EXPECT_EQ(obj->Release(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(obj->Release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(MatObj, CopyIsANewObject) {
    bool destroyed = false;
    Probe a(&destroyed);
    // The source holds count 1 here, so a copied count would show up as 1 instead of 0.
    a.AddRef();
    a.shared = true;
    const MatObj copy(a);
    EXPECT_EQ(copy.GetUseCount(), 0);
}

class ParamRegion : public ::testing::Test {
protected:
    void TearDown() override { Math::SetDefaultValues(); }
};

TEST_F(ParamRegion, SortedParametersMergeWithinTheRegion) {
    SSArray<DoubleObj> params;
    int index = -1;
    for (double v : {1.0, 3.0, 2.0}) EXPECT_NE(params.AddUnique(v, index), nullptr);
    ASSERT_EQ(params.Count(), 3u);
    EXPECT_EQ(params[0].value, 1.0);
    EXPECT_EQ(params[1].value, 2.0);
    EXPECT_EQ(params[2].value, 3.0);

    // With the default paramRegion of 2e-7, a gap of 1e-7 is a duplicate: nothing is added and
    // index names the existing element. A gap of 3e-7 is a new value, goes in at 2 and pushes 3.0
    // to index 3.
    EXPECT_EQ(params.AddUnique(2.0 + 1e-7, index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_NE(params.AddUnique(2.0 + 3e-7, index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(params.Count(), 4u);

    bool found = true;
    EXPECT_EQ(params.FindPlace(0.5, found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(params.FindPlace(9.0, found), 4);
    EXPECT_FALSE(found);
    EXPECT_EQ(params.Find(3.0 - 1e-7), 3);
}

TEST_F(ParamRegion, TheRegionIsReadAtEachComparison) {
    Math::SetValue(2, 1e-3); // paramRegion 2e-4
    // The gap of 1e-4 lies inside 2e-4 but far outside the default 2e-7, so the same pair turns
    // from equal to ordered once the defaults return.
    EXPECT_TRUE(DoubleObj(1.0) == DoubleObj(1.0001));
    Math::SetDefaultValues();
    EXPECT_FALSE(DoubleObj(1.0) == DoubleObj(1.0001));
    EXPECT_TRUE(DoubleObj(1.0001) > DoubleObj(1.0));
    EXPECT_TRUE(DoubleObj(1.0) < DoubleObj(1.0001));
}

} // namespace

}  // namespace mat_obj_test
