// Layers, their container and its stream form, and user coordinate systems.
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/layers.h"
#include "storage/iobuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace layers_test {

using model_test::FromBytes;
using model_test::PutU16;
using model_test::PutU32;

namespace {

// Checks layers, the container that owns and sorts them, its byte form, and user coordinate
// systems. Layers are handed to the container as heap objects and are freed with it. The stream
// tests build records by hand and compare them with what the container writes, or feed it damaged
// ones to see what it keeps. The helper lists the layer numbers in container order, which shows
// both sorting and loss.
std::vector<int> Numbers(const MdLayersContainer& layers) {
    std::vector<int> v;
    for (const MdLayer* l : layers) v.push_back(l->GetNumber());
    return v;
}

TEST(MdLayersContainer, SortedByNumberStableForEqualNumbers) {
    MdLayersContainer layers;
    MdLayer* first5 = new MdLayer(5, 1, "a", 0);
    MdLayer* second5 = new MdLayer(5, 2, "b", 0);
    layers.Add(*first5);
    layers.Add(*new MdLayer(2, 0));
    // Equal numbers keep the order in which they were added, and GetLayer returns the first of
    // them.
    layers.Add(*second5);
    layers.Add(*new MdLayer(7, 0));
    EXPECT_EQ(Numbers(layers), (std::vector<int>{2, 5, 5, 7}));
    EXPECT_EQ(layers[1], first5);
    EXPECT_EQ(layers[2], second5);
    EXPECT_EQ(layers.GetLayer(5), first5);
    EXPECT_EQ(layers.GetLayer(3), nullptr);
}

TEST(MdLayersContainer, CreateNewLayer) {
    MdLayersContainer layers;
    // Valid numbers end at 254, so 255 and -1 create nothing. A number already in use is refused
    // too, as the second 254 shows.
    EXPECT_EQ(layers.CreateNewLayer(255, 0), nullptr);
    EXPECT_EQ(layers.CreateNewLayer(-1, 0), nullptr);
    MdLayer* l = layers.CreateNewLayer(254, 2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->State().GetFlags(), 2);
    EXPECT_TRUE(l->shared);
    EXPECT_EQ(layers.CreateNewLayer(254, 0), nullptr);
    EXPECT_EQ(layers.Count(), 1u);
}

TEST(MoViewAndLayerState, CurrentMakesAHiddenLayerVisible) {
    MoViewAndLayerState state(MoViewAndLayerState::kHidden);
    EXPECT_FALSE(state.IsVisible());
    state.SetCurrent(true);
    EXPECT_TRUE(state.IsVisible());
    // The hidden bit stays set under the current bit, which is why the layer disappears again once
    // it stops being current.
    EXPECT_EQ(state.GetFlags(), 0x0A);
    state.SetCurrent(false);
    EXPECT_FALSE(state.IsVisible());
    // 0x05 shares no bit with 0x0A, so neither the hidden nor the current bit is set.
    EXPECT_TRUE(MoViewAndLayerState(0x05).IsVisible());
}

TEST(MdLayersContainer, UniteNeverImportsTheCurrentBit) {
    MdLayersContainer mine, other;
    mine.CreateNewLayer(1, 0);
    // Both containers have a layer 1, in different states; the receiving one must win.
    other.CreateNewLayer(1, MoViewAndLayerState::kHidden);
    other.Add(
        *new MdLayer(3, 77, "three", MoViewAndLayerState::kCurrent | MoViewAndLayerState::kHidden | 0x10));
    EXPECT_TRUE(mine.Unite(other));
    ASSERT_EQ(Numbers(mine), (std::vector<int>{1, 3}));
    EXPECT_EQ(mine[0]->State().GetFlags(), 0); // layer 1 stays as it was
    // Layer 3 arrives without its current bit, while the hidden bit and 0x10 come along. Importing
    // the bit could leave two current layers in one container.
    EXPECT_EQ(mine[1]->State().GetFlags(), MoViewAndLayerState::kHidden | 0x10);
    EXPECT_EQ(mine[1]->GetValue(), 77u);
    EXPECT_EQ(mine[1]->GetName(), "three");
    // The layer is copied: each container frees its own.
    EXPECT_NE(mine[1], other[1]);
    // Unite reports whether it added anything. The second call finds both numbers present, and
    // uniting with itself changes nothing.
    EXPECT_FALSE(mine.Unite(other));
    EXPECT_FALSE(mine.Unite(mine));
}

TEST(MdLayer, CopyStartsWithoutState) {
    MdLayer a(4, 9, "x", 0x0A);
    MdLayer b(a);
    // Value and name are copied, but the state bits 0x0A are not.
    EXPECT_EQ(b.State().GetFlags(), 0);
    MdLayerParameters p;
    b.GetLayerParameters(p);
    EXPECT_EQ(p.value, 9u);
    EXPECT_EQ(p.name, "x");
}

// The container as hand-built bytes: owns, count, then layer records.
std::vector<uint8_t> LayerRecord(uint8_t number, uint8_t state, uint32_t value, const std::string& name) {
    // The pointer byte 2 announces a new object, and 0x80 marks it as shared. The class hash
    // follows in two bytes.
    std::vector<uint8_t> b{2, 0x80};
    PutU16(b, hash("MdLayer"));
    b.push_back(number);
    b.push_back(state);
    PutU32(b, value);
    // The name is stored as a 16-bit length and its characters, with no terminator.
    PutU16(b, uint16_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

TEST(MdLayersContainer, StreamForm) {
    MdLayersContainer layers;
    // State 0x0A holds both the hidden and the current bit. The stream keeps them, unlike a copy
    // or Unite.
    layers.Add(*new MdLayer(3, 0x01020304, "ab", 0x0A));
    std::vector<uint8_t> expected{1};
    PutU32(expected, 1);
    const std::vector<uint8_t> record = LayerRecord(3, 0x0A, 0x01020304, "ab");
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(model_test::Bytes([&](writer& out) { out << layers; }), expected);

    MdLayersContainer read;
    FromBytes(expected, [&](reader& in) {
        in >> read;
        EXPECT_TRUE(in.good());
    });
    ASSERT_EQ(read.Count(), 1u);
    EXPECT_EQ(read[0]->GetNumber(), 3);
    EXPECT_EQ(read[0]->State().GetFlags(), 0x0A);
    EXPECT_EQ(read[0]->GetValue(), 0x01020304u);
    EXPECT_EQ(read[0]->GetName(), "ab");
}

TEST(MdLayersContainer, BadEntriesAreDroppedAndCountsAreOnlyBounds) {
    std::vector<uint8_t> bytes{1};
    // The count must serve neither as a size to allocate nor as a promise; reading ends when the
    // stream fails.
    PutU32(bytes, 0xFFFFFFFF); // far more than the stream holds
    // Layer 9, a null pointer, then layer 4: the null is skipped and the two layers are sorted
    // while being read, which gives 4, 9.
    for (const auto& part : {LayerRecord(9, 0, 0, "n"), std::vector<uint8_t>{0}, LayerRecord(4, 2, 0, "")})
        bytes.insert(bytes.end(), part.begin(), part.end());
    model_test::PutFixture(bytes, mdk_Geometric, mdt_LineSeg); // another class: not kept
    bytes.insert(bytes.end(), {2, 0x80});                      // a record cut short
    MdLayersContainer layers;
    layers.CreateNewLayer(1, 0); // emptied by the read
    FromBytes(bytes, [&](reader& in) {
        in >> layers;
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(Numbers(layers), (std::vector<int>{4, 9}));

    // A reader already in error adds nothing, yet the container is still emptied first, so layer 1
    // is gone.
    MdLayersContainer untouched;
    untouched.CreateNewLayer(1, 0);
    FromBytes(bytes, [&](reader& in) {
        in.setState(iobuf::kBadFormat);
        in >> untouched;
    });
    EXPECT_EQ(untouched.Count(), 0u);
}

TEST(MdLayersContainer, AlwaysOwnsItsLayers) {
    // The stored flag is read past but not obeyed. A container that did not own its layers would
    // leak those just read, and the next write puts out 1 again.
    std::vector<uint8_t> bytes{0}; // a stored owns flag of 0
    PutU32(bytes, 1);
    const std::vector<uint8_t> record = LayerRecord(2, 0, 0, "");
    bytes.insert(bytes.end(), record.begin(), record.end());
    MdLayersContainer layers;
    FromBytes(bytes, [&](reader& in) { in >> layers; });
    EXPECT_TRUE(layers.Owns());
    ASSERT_EQ(layers.Count(), 1u);
    EXPECT_NE(layers.CreateNewLayer(3, 0), nullptr); // freed with the container
    EXPECT_EQ(model_test::Bytes([&](writer& out) { out << layers; })[0], 1);
}

TEST(MdUserCoordSystem, ChangeParameters) {
    MdUserCoordSystem a(MbPlacement({1, 2}, {1, 0}, {0, 1}), "ucs", 1);
    // An equal system changes nothing and returns false. So does an origin 1e-7 away.
    MdUserCoordSystem same(a);
    EXPECT_FALSE(a.ChangeParameters(same));
    MdUserCoordSystem b(MbPlacement({1, 2 + 1e-7}, {1, 0}, {0, 1}), "ucs", 1);
    EXPECT_FALSE(a.ChangeParameters(b)); // within LengthEps
    MdUserCoordSystem c(MbPlacement({5, 2}, {0, 1}, {-1, 0}), "other", 0);
    EXPECT_TRUE(a.ChangeParameters(c));
    EXPECT_EQ(a.GetName(), "other");
    EXPECT_EQ(a.GetFlag(), 0);
    EXPECT_EQ(a.GetPlacement().GetOrigin(), MbCartPoint(5, 2));
    // The angle follows the new x axis (0, 1): acos(0) is pi/2.
    EXPECT_NEAR(a.GetAngle(), std::acos(0.0), 1e-12);
}

TEST(MdUserCoordSystem, StaysRightHandedUnderAMirror) {
    MdUserCoordSystem ucs(MbPlacement({1, 2}, {1, 0}, {0, 1}), "m");
    MbMatrix mirror;
    mirror.ScaleY(-1.0);
    // The mirror takes the origin (1, 2) to (1, -2) and leaves the x axis alone. The y axis would
    // become (0, -1) and the system left-handed, so it is turned back to (0, 1).
    ucs.Transform(mirror);
    const MbPlacement& p = ucs.GetPlacement();
    EXPECT_FALSE(p.IsLeft());
    EXPECT_EQ(p.GetOrigin(), MbCartPoint(1, -2));
    EXPECT_NEAR(p.GetAxisY().y, 1.0, 1e-12);
    EXPECT_NEAR(p.GetAxisX().x, 1.0, 1e-12);
    EXPECT_FALSE(p.LocalToWorld().IsLeft());
}

TEST(MdUserCoordSystem, StreamRecomputesTheAngle) {
    const MdUserCoordSystem ucs(MbPlacement({3, 4}, {0, 2}, {-1, 0}), "name", 1);
    MdUserCoordSystem* read = nullptr;
    model_test::RoundTrip([&](writer& out) { out << &ucs; },
                          [&](reader& in) {
                              // Six doubles for origin and axes, a flag byte, a 16-bit length and
                              // the four characters of "name": 55 bytes. No angle is among them,
                              // so the reader has to work it out from the axes.
                              EXPECT_EQ(in.remaining(), 6 * 8 + 1 + 2 + 4u);
                              in >> read;
                          });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "name");
    EXPECT_EQ(read->GetFlag(), 1);
    EXPECT_DOUBLE_EQ(read->GetAngle(), ucs.GetAngle());
    EXPECT_EQ(read->GetPlacement().GetOrigin(), MbCartPoint(3, 4));
    // The read allocated the object, and the caller owns it.
    delete read;
}

} // namespace

}  // namespace layers_test
