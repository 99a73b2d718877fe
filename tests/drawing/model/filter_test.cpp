// The sorted id set and the object filter: insertion and search, the enable
// mask, the pass-all counter, the type array and equality.
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/filter.h"

namespace filter_test {

namespace {

// Exercises the sorted set of style ids and the filter built on it. A filter decides by its enable
// mask, its set of disabled style ids and its array of disabled types, and a pass-all counter
// above zero overrides the type and style checks. The tests change one of these at a time and ask
// IsType and IsStyle for the result. The helper turns an id set into plain numbers so that order
// and content can be compared at once.
std::vector<uint16_t> Values(const IDArray& ids) {
    std::vector<uint16_t> v;
    for (const WsStyleId& id : ids) v.push_back(id.GetValue());
    return v;
}

TEST(IDArray, KeepsIdsSortedAndUnique) {
    IDArray ids;
    std::vector<bool> inserted;
    // Add returns null for an id already present, so the second 5 is refused and the set stays at
    // four ids.
    for (uint16_t v : {5, 1, 9, 5, 3}) inserted.push_back(ids.Add(WsStyleId(v)) != nullptr);
    EXPECT_EQ(Values(ids), (std::vector<uint16_t>{1, 3, 5, 9}));
    EXPECT_EQ(inserted, (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(ids.Find(WsStyleId(9)), 3);
    EXPECT_EQ(ids.Find(WsStyleId(1)), 0);
    // 4 falls into the gap between 3 and 5; 0 and 10 lie beyond the two ends.
    EXPECT_EQ(ids.Find(WsStyleId(4)), -1);
    EXPECT_EQ(ids.Find(WsStyleId(0)), -1);
    EXPECT_EQ(ids.Find(WsStyleId(10)), -1);
    EXPECT_EQ(IDArray().Find(WsStyleId(1)), -1);
}

TEST(IDArray, AddReturnsTheStoredElement) {
    IDArray ids;
    // The even numbers 0 to 38. Nine of them, 0 to 16, are below 17, so 17 lands at index 9.
    for (uint16_t v = 0; v < 40; v += 2) ids.Add(WsStyleId(v));
    WsStyleId* added = ids.Add(WsStyleId(17));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetValue(), 17);
    EXPECT_EQ(ids.Find(WsStyleId(17)), 9);
    for (uint16_t v = 0; v < 40; v += 2) EXPECT_EQ(ids.Add(WsStyleId(v)), nullptr) << v;
}

TEST(GrFilter, FlagsAreTheComplementOfTheMask) {
    const WsStyleId user(3, WsStyleId::wsLocalStyle), system(3, WsStyleId::wsOptionStyle);
    GrFilter all;
    EXPECT_EQ(all.GetEnableMask(), 0xFFFF);
    EXPECT_TRUE(all.IsStyle(user));

    IDArray disabled;
    disabled.Add(system);
    // The constructor takes the bits to switch off: 0xFFFF without 0x0100 leaves 0xFEFF. A user
    // style then fails by the mask, and the system style 3 by the id set, while system style 4
    // passes.
    GrFilter noUser(nullptr, &disabled, GrFilter::kUserStylesPass);
    EXPECT_EQ(noUser.GetEnableMask(), 0xFEFF);
    EXPECT_FALSE(noUser.IsStyle(user));
    EXPECT_FALSE(noUser.IsStyle(system));
    EXPECT_TRUE(noUser.IsStyle(WsStyleId(4, WsStyleId::wsOptionStyle)));
}

TEST(GrFilter, CounterOpensEverythingAndSaturates) {
    const MdeObjectType types[] = {mdt_Text, mdt_None};
    GrFilter f(types);
    f.EnableStyle(WsStyleId(2, WsStyleId::wsOptionStyle), false);
    EXPECT_FALSE(f.IsType(mdt_Text));
    f.EnterPassAll();
    EXPECT_TRUE(f.IsType(mdt_Text));
    EXPECT_TRUE(f.IsStyle(WsStyleId(2, WsStyleId::wsOptionStyle)));
    // The disabled type and style are kept while the counter is up, so they apply again once it is
    // back at 0.
    f.LeavePassAll();
    EXPECT_FALSE(f.IsType(mdt_Text));
    EXPECT_FALSE(f.IsStyle(WsStyleId(2, WsStyleId::wsOptionStyle)));
    // A leave without an enter stays at 0 and does not wrap round to 255.
    f.LeavePassAll();
    EXPECT_EQ(f.GetPassAll(), 0);
    // The counter stops at 255; a wrapping byte would show 300 - 256 = 44.
    for (int i = 0; i < 300; ++i) f.EnterPassAll();
    EXPECT_EQ(f.GetPassAll(), 255);
}

TEST(GrFilter, TypeArray) {
    GrFilter f;
    // Runs past the last valid type: out-of-range values are not stored, so the terminator -1
    // stands right after kObjectTypeCount entries, and 43 and 44 still pass.
    for (int t = 0; t < 45; ++t) f.EnableType(MdeObjectType(t), false);
    for (int t = 0; t < kObjectTypeCount; ++t) EXPECT_FALSE(f.IsType(MdeObjectType(t))) << t;
    EXPECT_EQ(f.GetDisabledTypes()[kObjectTypeCount], -1);
    EXPECT_TRUE(f.IsType(MdeObjectType(43)));
    EXPECT_TRUE(f.IsType(MdeObjectType(44)));

    // Taking one type out must leave no hole that would end the list early.
    f.EnableType(mdt_Circle, true);
    EXPECT_TRUE(f.IsType(mdt_Circle));
    EXPECT_FALSE(f.IsType(mdt_Arc));
    EXPECT_EQ(f.GetDisabledTypes()[4], mdt_Arc);

    // The list ends at mdt_None, so the mdt_Text after it is not read. An empty list is held as a
    // null array.
    const MdeObjectType none[] = {mdt_None, mdt_Text};
    f.SetDisableTypes(none);
    EXPECT_EQ(f.GetDisabledTypes(), nullptr);
    for (int t = 0; t < kObjectTypeCount; ++t) EXPECT_TRUE(f.IsType(MdeObjectType(t)));
    f.EnableType(mdt_Text, true); // nothing disabled: nothing to do
    EXPECT_EQ(f.GetDisabledTypes(), nullptr);
}

TEST(GrFilter, DisablingTwiceStoresOnce) {
    GrFilter f;
    f.EnableType(mdt_Text, false);
    f.EnableType(mdt_Text, false);
    // The terminator follows the single entry directly.
    EXPECT_EQ(f.GetDisabledTypes()[1], -1);
    const WsStyleId id(7, WsStyleId::wsOptionStyle);
    f.EnableStyle(id, false);
    f.EnableStyle(id, false);
    EXPECT_EQ(f.GetDisabledStyles().Count(), 1u);
    // The null id is ignored both when disabling and when enabling.
    f.EnableStyle(GetNullId(), false);
    EXPECT_EQ(f.GetDisabledStyles().Count(), 1u);
    f.EnableStyle(GetNullId(), true);
    f.EnableStyle(id, true);
    EXPECT_EQ(f.GetDisabledStyles().Count(), 0u);
}

TEST(GrFilter, EqualityAndCopies) {
    const MdeObjectType types[] = {mdt_Text, mdt_LinDim, mdt_None};
    IDArray ids;
    ids.Add(WsStyleId(4));
    GrFilter a(types, &ids, 0x0400), b(types, &ids, 0x0400);
    a.EnterPassAll();
    b.EnterPassAll();
    b.EnterPassAll();
    // Equality looks at whether the counter is zero, not at its value.
    EXPECT_TRUE(a == b); // counters 1 and 2
    b.LeavePassAll();
    b.LeavePassAll();
    EXPECT_FALSE(a == b); // counters 1 and 0

    GrFilter copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(copy.IsType(mdt_LinDim) && copy.GetPassAll() == 0);

    GrFilter assigned;
    assigned = a;
    EXPECT_TRUE(assigned == a);
    assigned = GrFilter();
    EXPECT_EQ(assigned.GetDisabledTypes(), nullptr);
    EXPECT_FALSE(assigned == a);
    GrFilter other(types, nullptr, 0x0400);
    // Brings the counter in line with the other filter, so that the id sets are left as the
    // difference.
    other.EnterPassAll();
    EXPECT_FALSE(other == a); // the id sets differ
}

} // namespace

}  // namespace filter_test
