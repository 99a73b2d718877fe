// Macro objects: the stream form and its version gates, the parameter block,
// degeneracy, placements and their matrices, transformation and copies.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace macro_obj_test {

using model_test::FixtureObj;
using model_test::PlainOwner;
using model_test::PutDouble;
using model_test::PutU16;
using model_test::PutU32;
using model_test::TestTool;

namespace {

// Checks macro objects, which hold a list of contents, an optional parameter block and an optional
// placement. Stream tests assemble records by hand and read them at chosen versions; the others
// follow a placement through the tool's matrix stacks, transformation, extents and change notices,
// and settle who owns contents and blocks after copying. This helper compares matrices element by
// element within 1e-9, since products and inverses carry rounding errors.
void ExpectNear(const MbMatrix& a, const MbMatrix& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.El(i, j), b.El(i, j), 1e-9) << i << j;
}

// A macro record: pointer byte, flag, tag, layer, empty list, then `tail`.
std::vector<uint8_t> MacroRecord(const std::vector<uint8_t>& tail) {
    // The flag 0 leaves the object unshared, so nothing later in the stream can refer back to it.
    std::vector<uint8_t> b{2, 0};
    PutU16(b, hash("MdMacroObj"));
    b.push_back(4);
    model_test::PutEmptyList(b);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Reads one macro from the bytes at the version; null when none was read.
std::unique_ptr<MdMacroObj> ReadMacro(const std::vector<uint8_t>& bytes, uint32_t version,
                                      bool* good = nullptr) {
    TapeBase* obj = nullptr;
    model_test::FromBytes(
        bytes,
        [&](reader& in) {
            obj = in.readObjectPointer();
            // The state is taken inside the callback, while the reader is at hand.
            if (good) *good = in.good();
        },
        version);
    // Null when nothing was read or when the object is of another class; such an object is deleted
    // here, since no one else holds it.
    auto* macro = dynamic_cast<MdMacroObj*>(obj);
    if (!macro) delete obj;
    return std::unique_ptr<MdMacroObj>(macro);
}

TEST(MdMacroObj, StreamRoundTrip) {
    PlainOwner owner;
    MdMacroObj macro(nullptr, 6);
    // The list takes over the heap object, and the macro is named as its owner.
    macro.GetObjs()->Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1)), macro);
    uint8_t block[] = {1, 2, 3};
    // With true the bytes are copied, so the local array may go; with false the block itself is
    // adopted.
    macro.SetLibParsContainer(block, 3, true);
    macro.MdLibParametersOwner::InitFlags(0x21);
    const MbPlacement at({5, 6}, {0, 1}, {-1, 0});
    macro.SetPlacement(&at);

    std::vector<uint8_t> bytes = model_test::Bytes([&](writer& out) { out.writeObjectPointer(&macro); });
    // The end of the record: a 32-bit size, the three block bytes, the flag 0x21, the placement
    // byte 1, then origin, x axis and y axis as six doubles. That is 4 + 3 + 1 + 1 + 48 = 57
    // bytes.
    std::vector<uint8_t> tail;
    PutU32(tail, 3);
    tail.insert(tail.end(), {1, 2, 3, 0x21, 1});
    for (double v : {5.0, 6.0, 0.0, 1.0, -1.0, 0.0}) PutDouble(tail, v);
    ASSERT_GT(bytes.size(), tail.size());
    // Compared from the back, because the record of the contents stands before these bytes.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));

    // Version 0 reads the form just written, flag byte included.
    auto read = ReadMacro(bytes, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayer(), 6);
    EXPECT_EQ(read->GetObjs()->Count(), 1);
    ASSERT_EQ(read->GetLibParametersSize(), 3u);
    EXPECT_EQ(std::memcmp(read->GetLibParameters(), block, 3), 0);
    EXPECT_EQ(read->MdLibParametersOwner::GetFlags(), 0x21);
    ASSERT_NE(read->GetPlacement(), nullptr);
    EXPECT_EQ(read->GetPlacement()->GetOrigin(), MbCartPoint(5, 6));
    // Owners are set in this closing step: the macro gets the given owner, and its contents get
    // the macro.
    read->ReadingEnd(owner);
    EXPECT_EQ(read->GetOwner(), &owner);
    // The cast picks the owner base of the macro, so that two pointers of the same type are
    // compared.
    EXPECT_EQ(read->GetObjs()->GeoObjects().Head()->item->GetOwner(), static_cast<MdObjOwner*>(read.get()));
}

TEST(MdMacroObj, VersionGates) {
    struct Case {
        const char* what;
        uint32_t version;
        std::vector<uint8_t> tail;
        uint32_t size;
        uint8_t flags;
        bool placement;
    };
    // A 16-bit size of 2, the bytes 7 and 8, then the placement byte 1 and its six doubles.
    std::vector<uint8_t> narrowWithPlacement{2, 0, 7, 8, 1};
    for (double v : {1.0, 2.0, 1.0, 0.0, 0.0, 1.0}) PutDouble(narrowWithPlacement, v);
    // Each tail has exactly the bytes its version calls for. At 0x05900021 the size takes four
    // bytes and the placement byte follows the block directly; one version later 0x5A stands
    // between them. An empty block has no flag byte even then, so its five zeros are the size and
    // the placement byte.
    const Case cases[] = {
        {"no placement byte before 0x058000F6", 0x058000F5, {0, 0}, 0, 0, false},
        {"i16 size, no flag byte", 0x05900001, narrowWithPlacement, 2, 0, true},
        {"u32 size, no flag byte up to 0x05900021", 0x05900021, {2, 0, 0, 0, 7, 8, 0}, 2, 0, false},
        {"u32 size and flag byte", 0x05900022, {2, 0, 0, 0, 7, 8, 0x5A, 0}, 2, 0x5A, false},
        {"empty block: no bytes, no flag", 0x05900022, {0, 0, 0, 0, 0}, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as false, so that a read which never reports cannot pass.
        bool good = false;
        auto macro = ReadMacro(MacroRecord(c.tail), c.version, &good);
        ASSERT_NE(macro, nullptr) << c.what;
        EXPECT_TRUE(good) << c.what;
        EXPECT_EQ(macro->GetLibParametersSize(), c.size) << c.what;
        EXPECT_EQ(macro->MdLibParametersOwner::GetFlags(), c.flags) << c.what;
        EXPECT_EQ(macro->GetPlacement() != nullptr, c.placement) << c.what;
        // An empty block has no second byte to look at.
        if (c.size) { EXPECT_EQ(macro->GetLibParameters()[1], 8) << c.what; }
    }
}

TEST(MdMacroObj, BadBlockSizes) {
    struct Case {
        const char* what;
        uint32_t version;
        std::vector<uint8_t> tail;
    };
    // 0xFFFF read as a signed 16-bit size is -1. 0xFFFFFFF0 is far beyond the two bytes left, and
    // the last case promises four bytes but holds three. A size has to be checked against the
    // stream before it is used.
    const Case cases[] = {
        {"negative i16", 0x05900001, {0xFF, 0xFF, 1, 2, 3}},
        {"u32 beyond the stream", 0x05900022, {0xF0, 0xFF, 0xFF, 0xFF, 1, 2}},
        {"block one byte short", 0x05900022, {4, 0, 0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Starts as true, so the read itself has to report the failure.
        bool good = true;
        TapeBase* obj = nullptr;
        model_test::FromBytes(
            MacroRecord(c.tail),
            [&](reader& in) {
                obj = in.readObjectPointer();
                good = in.good();
            },
            c.version);
        EXPECT_FALSE(good) << c.what;
        // Whatever was made is whole: no block is held.
        if (auto* macro = dynamic_cast<MdMacroObj*>(obj)) {
            EXPECT_EQ(macro->GetLibParameters(), nullptr) << c.what;
        }
        // The read may have given no object at all; deleting null does nothing.
        delete obj;
    }
}

TEST(MdMacroObj, ContentsCannotHoldTheirOwnHolder) {
    // A shared macro whose composite group does not own and refers back to
    // the macro itself (the first shared object of the stream).
    std::vector<uint8_t> b{2, 0x80};
    // The flag 0x80 above registers the macro as object 0, which the back-reference below needs.
    PutU16(b, hash("MdMacroObj"));
    b.push_back(0);
    // The list starts with eight doubles, followed by three empty groups that own their objects;
    // the fourth group carries the reference.
    for (int i = 0; i < 8; ++i) PutDouble(b, 0.0);
    for (int g = 0; g < 3; ++g) {
        b.push_back(1);
        PutU32(b, 0);
    }
    b.push_back(0); // does not own
    PutU32(b, 1);
    b.insert(b.end(), {3, 0}); // back-reference to object 0
    // Block size 0 and no placement: the rest of the record is valid, so the failure can come from
    // the reference alone.
    PutU32(b, 0);
    b.push_back(0);
    bool good = true;
    auto macro = ReadMacro(b, 0, &good);
    EXPECT_FALSE(good);
    // The reader may return no macro or one with empty contents, but not one that lists itself.
    if (macro) {
        EXPECT_EQ(macro->GetObjs()->Count(), 0);
        EXPECT_FALSE(macro->GetObjs()->HasAuxLines());
    }
}

TEST(MdMacroObj, Degeneracy) {
    MdMacroObj macro(nullptr, 0);
    // With neither contents nor a block there is nothing to keep.
    EXPECT_TRUE(macro.IsDegenerate());
    uint8_t byte = 1;
    // A single parameter byte is enough to make the macro worth keeping, even without contents.
    macro.SetLibParsContainer(&byte, 1, true);
    EXPECT_FALSE(macro.IsDegenerate());
    // A null block counts as empty whatever size is passed. This also takes the block out of play,
    // so that the contents alone decide below.
    macro.SetLibParsContainer(nullptr, 5, true);
    EXPECT_EQ(macro.GetLibParametersSize(), 0u);
    auto* flat = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    flat->degenerate = true;
    macro.GetObjs()->Add(*flat, macro);
    // Contents that are all degenerate do not count; one sound object among them is enough.
    EXPECT_TRUE(macro.IsDegenerate());
    macro.GetObjs()->Add(*new FixtureObj(mdk_Annotation, mdt_Text), macro);
    EXPECT_FALSE(macro.IsDegenerate());
}

TEST(MdLibParametersOwner, OwnBlockAndSelfInitKeepTheData) {
    MdLibParametersOwner owner;
    uint8_t data[] = {9, 8, 7};
    owner.SetLibParsContainer(data, 3, true);
    owner.InitFlags(3);
    // Source and target are the same memory here. Freeing the old block before copying would read
    // freed bytes.
    owner.SetLibParsContainer(const_cast<uint8_t*>(owner.GetLibParameters()), 3, true);
    ASSERT_EQ(owner.GetLibParametersSize(), 3u);
    EXPECT_EQ(std::memcmp(owner.GetLibParameters(), data, 3), 0);
    // Initialising from itself meets the same trap, and the flags must survive as well.
    owner.Init(owner);
    ASSERT_EQ(owner.GetLibParametersSize(), 3u);
    EXPECT_EQ(std::memcmp(owner.GetLibParameters(), data, 3), 0);
    EXPECT_EQ(owner.GetFlags(), 3);
    // Adopting its own block again keeps it too.
    owner.SetLibParsContainer(const_cast<uint8_t*>(owner.GetLibParameters()), 3, false);
    EXPECT_EQ(owner.GetLibParameters()[0], 9);
    MdLibParametersOwner copy(owner);
    // A copy has its own block; a shared one would be freed twice.
    EXPECT_NE(copy.GetLibParameters(), owner.GetLibParameters());
    EXPECT_EQ(copy.GetFlags(), 3);
    // Ownership passes to the copy, so the test does not delete the array.
    auto* adopted = new uint8_t[2]{1, 2};
    copy.SetLibParsContainer(adopted, 2, false);
    EXPECT_EQ(copy.GetLibParameters(), adopted);
}

TEST(MdMacroObj, SetPlacementNotifiesOnlyOnChange) {
    MdAbstractView view;
    view.SetPlacements(2.0f, MbPlacement(), MbPlacement());
    auto* macro = new MdMacroObj(&view, 0);
    // The view takes over the macro, and through it the macro learns the scale 2 that it passes on
    // to its contents.
    view.GetObjects().Add(*macro, view);
    auto* obj = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    macro->GetObjs()->Add(*obj, *macro);

    // From no placement to no placement is no change, so the contents hear nothing.
    macro->SetPlacement(nullptr);
    EXPECT_EQ(obj->ownerChanges, 0);
    const MbPlacement at({1, 1}, {1, 0}, {0, 1});
    macro->SetPlacement(&at);
    EXPECT_EQ(obj->ownerChanges, 1);
    EXPECT_EQ(obj->lastScale, 2.0f);
    // Half of LengthEps away counts as the same placement: no notice goes out, and the stored
    // origin stays at exactly (1, 1).
    const MbPlacement near({1 + Math::LengthEps / 2, 1}, {1, 0}, {0, 1});
    macro->SetPlacement(&near);
    EXPECT_EQ(obj->ownerChanges, 1);
    EXPECT_EQ(macro->GetPlacement()->GetOrigin(), MbCartPoint(1, 1));
    // The argument points at the macro's own placement, which must not be freed before it is read.
    macro->SetPlacement(macro->GetPlacement());
    EXPECT_EQ(obj->ownerChanges, 1);
    // Taking the placement away moves the contents too, so it counts as a change.
    macro->SetPlacement(nullptr);
    EXPECT_EQ(obj->ownerChanges, 2);
    EXPECT_EQ(macro->GetPlacement(), nullptr);
}

TEST(MdMacroObj, MatricesOnTheTool) {
    TestTool tool;
    // Makes this tool the current one, which the macro's matrix calls reach without being given
    // it, and puts one matrix on each stack.
    tool.BeginDraw();
    MdMacroObj plain(nullptr, 0);
    const int geoChanges = tool.geoChanges, annChanges = tool.annChanges;
    // Without a placement nothing is pushed, so the removal must not pop either, or it would take
    // a matrix that belongs to someone else.
    plain.AddMatrixToDTool();
    plain.RemoveMatrixFromDTool();
    EXPECT_EQ(tool.geoChanges, geoChanges);
    EXPECT_EQ(tool.annChanges, annChanges);

    MdMacroObj placed(nullptr, 0);
    const MbPlacement at({10, 0}, {0, 1}, {-1, 0});
    placed.SetPlacement(&at);
    placed.AddMatrixToDTool();
    EXPECT_EQ(tool.GeoMatrices().Count(), 2u);
    double x = 0, y = 0;
    // The local x axis points up from (10, 0), so the point (1, 0) lands at (10, 1).
    tool.GeoXYtoLP(1, 0, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    // Undoes the push on both stacks, so the two calls must come in pairs.
    placed.RemoveMatrixFromDTool();
    EXPECT_EQ(tool.GeoMatrices().Count(), 1u);
    EXPECT_EQ(tool.AnnMatrices().Count(), 1u);
    EXPECT_TRUE(tool.TopMatrix(true).IsSingle());
}

TEST(MdMacroObj, AnnotationFrameFollowsTheViewsModelPlacement) {
    MdAbstractView view;
    view.SetPlacements(2.0f, MbPlacement({100, 0}, {1, 0}, {0, 1}), MbPlacement());
    auto* macro = new MdMacroObj(&view, 0);
    view.GetObjects().Add(*macro, view);
    const MbPlacement at({1, 1}, {1, 0}, {0, 1});
    macro->SetPlacement(&at);
    MbMatrix geo, ann;
    macro->GetMatrixFrom(geo, true);
    macro->GetMatrixFrom(ann, false);
    // The model frame is the placement alone; the view's own placement and scale play no part in
    // it.
    ExpectNear(geo, at.LocalToWorld());
    // The placement's origin goes through the view's scaled model matrix; its
    // axes stay unit vectors.
    MbCartPoint p(0, 0);
    p.Transform(ann);
    EXPECT_NEAR(p.x, 202, 1e-9); // (1, 1) + (100, 0), then scaled by 2
    EXPECT_NEAR(p.y, 2, 1e-9);
    // The way in must be the exact inverse of the way out, so their product is the identity.
    MbMatrix into;
    macro->GetMatrixInto(into, false);
    ExpectNear(ann * into, MbMatrix());
}

TEST(MdMacroObj, TransformByATranslationHandsTheContentsTheIdentity) {
    MdMacroObj macro(nullptr, 0);
    const MbPlacement at({3, 4}, {0, 1}, {-1, 0});
    macro.SetPlacement(&at);
    auto* obj = new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    macro.GetObjs()->Add(*obj, macro);
    // Clears the stale marks, so that the one checked at the end can only come from the
    // transformation.
    macro.GetObjs()->CalculateGabarit();
    MbMatrix move;
    move.Move(7, -2);
    macro.Transform(move, move);
    // The placement takes up the whole move, from (3, 4) to (10, 2). Passing it to the contents as
    // well would move them twice.
    ExpectNear(obj->lastGeoTransform, MbMatrix());
    ExpectNear(obj->lastAnnTransform, MbMatrix());
    EXPECT_EQ(macro.GetPlacement()->GetOrigin(), MbCartPoint(10, 2));
    EXPECT_TRUE(macro.GetObjs()->IsGeoStale());

    // Without a placement to take up the move, the contents have to receive it themselves.
    MdMacroObj free(nullptr, 0);
    auto* loose = new FixtureObj(mdk_Geometric, mdt_LineSeg);
    free.GetObjs()->Add(*loose, free);
    free.Transform(move, MbMatrix());
    EXPECT_EQ(loose->lastGeoTransform, move);
}

TEST(MdMacroObj, ExtentsThroughThePlacement) {
    MdMacroObj macro(nullptr, 0);
    macro.GetObjs()->Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 2)), macro);
    macro.GetObjs()->Add(*new FixtureObj(mdk_Annotation, mdt_Text, MbRect(0, 0, 1, 1)), macro);
    // This placement sends (x, y) to (10 - y, x). The 1 by 2 rectangle therefore covers x from 8
    // to 10 and y from 0 to 1, and the 1 by 1 note covers x from 9 to 10.
    const MbPlacement at({10, 0}, {0, 1}, {-1, 0});
    macro.SetPlacement(&at);
    MbRect geo, ann;
    macro.AddYourGabaritTo(geo, ann);
    EXPECT_EQ(geo, MbRect(8, 0, 10, 1));
    EXPECT_EQ(ann, MbRect(9, 0, 10, 1));
    MdCalcGabData data;
    macro.AddYourGabarit(data);
    // Both kinds are merged here; the note lies inside the geometry, so the result equals the
    // geometric extent.
    EXPECT_EQ(data.gabarit, MbRect(8, 0, 10, 1));
    EXPECT_EQ(data.geoMatrices.Count(), 1u);
}

TEST(MdMacroObj, YourObjectChangedMarksByKind) {
    MdMacroObj macro(nullptr, 0);
    MdObjectsList& list = *macro.GetObjs();
    // Not part of the list: the call goes by the kind of the object alone.
    FixtureObj note(mdk_Annotation, mdt_Text);
    macro.YourObjectChanged(note);
    EXPECT_FALSE(list.IsGeoStale());
    EXPECT_TRUE(list.IsAnnStale());
    // Clears the mark, so that the next check starts fresh.
    list.CalculateGabarit();
    MdMacroObj other(nullptr, 0);
    // A nested macro may hold geometry and annotation, so both extents become stale.
    macro.YourObjectChanged(other);
    EXPECT_TRUE(list.IsGeoStale() && list.IsAnnStale());
    EXPECT_EQ(macro.ConvertToObj(), &macro);
    EXPECT_EQ(macro.ConvertToView(), nullptr);
}

TEST(MdMacroObj, DuplicateIsDeepAndAssignSelfIsANoOp) {
    auto* first = new MdMacroObj(nullptr, 2);
    auto* obj = new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    first->GetObjs()->Add(*obj, *first);
    uint8_t block[] = {4, 5};
    first->SetLibParsContainer(block, 2, true);
    first->SetValues(1, 2, 3);
    std::unique_ptr<PrObject> copy(first->Duplicate());
    auto* dup = dynamic_cast<MdMacroObj*>(copy.get());
    ASSERT_NE(dup, nullptr);
    // The values set on the original are not taken over.
    EXPECT_EQ(dup->GetValue1(), 0u);
    ASSERT_EQ(dup->GetObjs()->Count(), 1);
    MdViewObj* dupObj = dup->GetObjs()->GeoObjects().Head()->item;
    EXPECT_NE(dupObj, obj);
    EXPECT_EQ(dupObj->GetOwner(), static_cast<MdObjOwner*>(dup));
    // Destroying the duplicate must leave the original's contents alive, which the next two checks
    // read.
    copy.reset();
    EXPECT_EQ(first->GetObjs()->GeoObjects().Head()->item, obj);
    EXPECT_EQ(obj->Extent(), MbRect(0, 0, 1, 1));

    // Clearing the target first would wipe out the source here.
    first->Assign(*first);
    EXPECT_EQ(first->GetObjs()->Count(), 1);
    EXPECT_EQ(first->GetLibParametersSize(), 2u);

    MdMacroObj target(nullptr, 0);
    target.Assign(*first);
    EXPECT_EQ(target.GetLayer(), 2);
    EXPECT_EQ(target.GetObjs()->Count(), 1);
    EXPECT_NE(target.GetObjs()->GeoObjects().Head()->item, obj);
    EXPECT_EQ(target.GetLibParameters()[1], 5);

    // With false the contents are moved instead of copied: the same object changes its owner and
    // the source list is left empty.
    MdMacroObj moved(*first, false);
    EXPECT_EQ(first->GetObjs()->Count(), 0);
    EXPECT_EQ(moved.GetObjs()->GeoObjects().Head()->item, obj);
    EXPECT_EQ(obj->GetOwner(), static_cast<MdObjOwner*>(&moved));
    // The object now belongs to the other macro, so this delete must not free it.
    delete first;
}

TEST(MdMacroObj, InterfaceProhibition) {
    EXPECT_FALSE(MdMacroObj::interfaceProhibition);
    // The setter returns the previous value. The second call therefore returns true, and also
    // restores the default for other tests.
    EXPECT_FALSE(SetMacroInterfaceProhibition(true));
    EXPECT_TRUE(SetMacroInterfaceProhibition(false));
}

} // namespace

}  // namespace macro_obj_test
