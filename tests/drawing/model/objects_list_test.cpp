// Object lists: groups and stale extents, extents of the whole and of what is
// shown, notifications, the iterator's walk order and the stream form.
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/layers.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "storage/iobuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace objects_list_test {

using model_test::FixtureObj;
using model_test::PlainOwner;

namespace {

FixtureObj* Geo(const MbRect& r = MbRect(0, 0, 1, 1), unsigned char layer = 0) {
    return new FixtureObj(mdk_Geometric, mdt_LineSeg, r, layer);
}
FixtureObj* Ann(const MbRect& r = MbRect(0, 0, 1, 1), unsigned char layer = 0) {
    return new FixtureObj(mdk_Annotation, mdt_Text, r, layer);
}
// The extent of a million each way makes a mistake visible: were an auxiliary line ever counted,
// none of the small rectangles expected below would match.
FixtureObj* Aux(unsigned char layer = 0) {
    return new FixtureObj(mdk_Geometric, mdt_AuxLine, MbRect(-1e6, -1e6, 1e6, 1e6), layer);
}

// Collects the objects in the order the iterator gives them, so a test can compare the whole walk
// with one expected vector.
std::vector<MdViewObj*> Walk(const MdObjectsList& list, int mask, const MdObjectsList* second = nullptr) {
    std::vector<MdViewObj*> v;
    for (MdOLIterator it(list, mask, second); it; ++it) v.push_back(it.Current());
    return v;
}

// Add and Detach must mark the same extents for a given object: none for an auxiliary line, one
// for a segment or an annotation, both for a macro, which can hold either kind.
TEST(MdObjectsList, AddMarksOnlyTheExtentItCanChange) {
    struct Case {
        const char* what;
        MdViewObj* (*make)();
        bool geoStale, annStale;
    };
    const Case cases[] = {
        {"auxiliary line", []() -> MdViewObj* { return Aux(); }, false, false},
        {"segment", []() -> MdViewObj* { return Geo(); }, true, false},
        {"annotation", []() -> MdViewObj* { return Ann(); }, false, true},
        {"macro", []() -> MdViewObj* { return new MdMacroObj(nullptr, 0); }, true, true},
    };
    for (const Case& c : cases) {
        PlainOwner owner;
        MdObjectsList list;
        MdViewObj* obj = c.make();
        list.Add(*obj, owner);
        EXPECT_EQ(obj->GetOwner(), &owner) << c.what;
        EXPECT_EQ(list.IsGeoStale(), c.geoStale) << c.what;
        EXPECT_EQ(list.IsAnnStale(), c.annStale) << c.what;
        // Clears the marks left by Add, so the checks after Detach see only what Detach marked.
        list.CalculateGabarit();
        bool removed = false;
        list.Detach(*obj, &removed);
        EXPECT_TRUE(removed) << c.what;
        EXPECT_EQ(list.IsGeoStale(), c.geoStale) << c.what;
        EXPECT_EQ(list.IsAnnStale(), c.annStale) << c.what;
        // Detach hands the object back without deleting it, so the test frees it.
        delete obj;
    }
}

TEST(MdObjectsList, PositionsAndDetach) {
    PlainOwner owner;
    MdObjectsList list;
    FixtureObj *a = Geo(), *b = Geo(), *c = Geo(), *note = Ann();
    list.Add(*a, owner);
    list.Add(*b, owner);
    list.Add(*note, owner);
    list.Add(*c, owner, b); // in front of b
    FixtureObj* d = Geo();
    list.Add(*d, owner, note); // the position lies in another group: appended
    // c went in front of b and d to the end, although the position given for d was the annotation;
    // the annotation itself is outside the mask.
    EXPECT_EQ(Walk(list, MdOLIterator::Geo), (std::vector<MdViewObj*>{a, c, b, d}));

    list.CalculateGabarit();
    FixtureObj stranger(mdk_Annotation, mdt_Text);
    // Starts as true so that the check proves Detach wrote false itself. For an object not in the
    // list it still returns the object's kind, and it marks nothing stale.
    bool removed = true;
    EXPECT_EQ(list.Detach(stranger, &removed), mdk_Annotation);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(list.IsGeoStale() || list.IsAnnStale());
}

TEST(MdObjectsList, CalculateGabarit) {
    PlainOwner owner;
    MdObjectsList onlyAux;
    onlyAux.Add(*Aux(), owner);
    // The result tells whether an extent changed, not whether one exists: with only an auxiliary
    // line both extents are empty before and after.
    EXPECT_FALSE(onlyAux.CalculateGabarit());
    EXPECT_TRUE(onlyAux.GetGeoGabarit().IsEmpty());
    EXPECT_TRUE(onlyAux.GetAnnGabarit().IsEmpty());
    EXPECT_FALSE(onlyAux.CalculateGabarit());

    MdObjectsList list;
    list.Add(*Geo(MbRect(0, 0, 2, 1)), owner);
    list.Add(*Geo(MbRect(-1, 3, 0, 4)), owner);
    list.Add(*Ann(MbRect(5, 5, 6, 6)), owner);
    auto* macro = new MdMacroObj(nullptr, 0);
    // The macro's contents count in the list's geometric extent. Together with the segments at (0,
    // 0, 2, 1) and (-1, 3, 0, 4), its square at 10 to 11 gives (-1, 0, 11, 11).
    macro->GetObjs()->Add(*Geo(MbRect(10, 10, 11, 11)), *macro);
    list.Add(*macro, owner);
    EXPECT_TRUE(list.CalculateGabarit());
    EXPECT_EQ(list.GetGeoGabarit(), MbRect(-1, 0, 11, 11));
    EXPECT_EQ(list.GetAnnGabarit(), MbRect(5, 5, 6, 6));
    EXPECT_FALSE(list.CalculateGabarit());
    list.SetGeoStale();
    EXPECT_FALSE(list.CalculateGabarit()); // recomputed, nothing moved
}

// A detailed request is answered from the cached extent while the list holds only a segment, and
// from the objects themselves once an annotation joins it.
TEST(MdObjectsList, DetailedExtentOnlyWhenItCanDiffer) {
    PlainOwner owner;
    MdObjectsList list;
    FixtureObj* seg = Geo(MbRect(0, 0, 1, 1));
    list.Add(*seg, owner);
    list.CalculateGabarit();
    seg->SetExtent(MbRect(0, 0, 5, 5)); // not marked: the cache stays
    MdCalcGabData data;
    list.AddYourGabarit(data, true);
    EXPECT_EQ(data.gabarit, MbRect(0, 0, 1, 1));

    // Adding an annotation leaves the geometric extent unmarked, so the 5 by 5 result can only
    // come from asking the segment again. The annotation's own square lies inside it and does not
    // affect the result.
    list.Add(*Ann(MbRect(0, 0, 1, 1)), owner);
    MdCalcGabData detailed;
    list.AddYourGabarit(detailed, true);
    EXPECT_EQ(detailed.gabarit, MbRect(0, 0, 5, 5));
}

// Layer 1 is shown and layer 2 is hidden; other numbers used by the tests stand for layers that
// were not created.
class ViewedExtent : public ::testing::Test {
protected:
    ViewedExtent() {
        layers.CreateNewLayer(1, 0);
        layers.CreateNewLayer(2, MoViewAndLayerState::kHidden);
    }
    // Starts from fresh data each time, so the extent of one call does not add to the next.
    MdCalcGabData Viewed(GrFilter* filter) {
        MdCalcGabData data;
        list.CalcViewedGab(data, layers, filter);
        return data;
    }

    // Members are destroyed in reverse order, so the list goes before the owner its objects point
    // to.
    PlainOwner owner;
    MdLayersContainer layers;
    MdObjectsList list;
};

TEST_F(ViewedExtent, LayersCountOnlyUnderAClosedFilter) {
    list.Add(*Geo(MbRect(0, 0, 1, 1), 1), owner);
    list.Add(*Geo(MbRect(10, 10, 11, 11), 9), owner); // no such layer
    list.Add(*Ann(MbRect(20, 20, 21, 21), 2), owner); // hidden
    list.Add(*Aux(1), owner);
    // Without a filter layers are ignored: the segments at 0 and 10 and the hidden annotation at
    // 20 join into 0 to 21. The auxiliary line stays out even though its layer is shown.
    EXPECT_EQ(Viewed(nullptr).gabarit, MbRect(0, 0, 21, 21));
    // Bit 7 clear (its flag given) and the counter at 0: layers count.
    GrFilter filter(nullptr, nullptr, GrFilter::kHiddenLayersPass);
    EXPECT_EQ(Viewed(&filter).gabarit, MbRect(0, 0, 1, 1));
    EXPECT_EQ(filter.GetPassAll(), 0);
    // Raising the counter makes the same filter ignore layers again, so the result returns from 0
    // to 1 to the full 0 to 21.
    filter.EnterPassAll();
    EXPECT_EQ(Viewed(&filter).gabarit, MbRect(0, 0, 21, 21));
    GrFilter hiddenPass; // flags 0: bit 7 set
    EXPECT_EQ(Viewed(&hiddenPass).gabarit, MbRect(0, 0, 21, 21));
    const MdeObjectType noText[] = {mdt_Text, mdt_None};
    GrFilter textOff(noText, nullptr, GrFilter::kHiddenLayersPass);
    textOff.EnterPassAll(); // layers ignored, types still asked
    EXPECT_EQ(Viewed(&textOff).gabarit, MbRect(0, 0, 21, 21));
    textOff.LeavePassAll();
    textOff.EnableType(mdt_Text, false);
    MdLayersContainer all;
    all.Unite(layers);
    // With layer 9 present and shown, the segment at 10 to 11 counts and the extent reaches 11.
    // The annotation on hidden layer 2 still stays out.
    all.CreateNewLayer(9, 0);
    MdCalcGabData data;
    list.CalcViewedGab(data, all, &textOff);
    EXPECT_EQ(data.gabarit, MbRect(0, 0, 11, 11));
}

// A composite on a shown layer counts with all its contents, whatever their layers. One whose own
// layer is not shown counts only if something inside it lies on a shown layer.
TEST_F(ViewedExtent, CompositesByTheirLayers) {
    auto* hiddenContents = new MdMacroObj(nullptr, 255);
    hiddenContents->GetObjs()->Add(*Geo(MbRect(5, 5, 6, 6), 2), *hiddenContents);
    auto* ownVisible = new MdMacroObj(nullptr, 1);
    ownVisible->GetObjs()->Add(*Geo(MbRect(7, 7, 8, 8), 2), *ownVisible);
    list.Add(*hiddenContents, owner);
    list.Add(*ownVisible, owner);
    GrFilter filter(nullptr, nullptr, GrFilter::kHiddenLayersPass);
    // Only the second macro counts: its own layer 1 is enough, though its segment is on hidden
    // layer 2. The first has neither its own layer 255 nor its contents shown.
    EXPECT_EQ(Viewed(&filter).gabarit, MbRect(7, 7, 8, 8));
    EXPECT_FALSE(list.IsCompObjOnVisibleLayer(*hiddenContents, layers));
    // One object on shown layer 1 is enough to make the whole composite visible, even beside a
    // hidden one.
    hiddenContents->GetObjs()->Add(*Ann(MbRect(1, 1, 2, 2), 1), *hiddenContents);
    EXPECT_TRUE(list.IsCompObjOnVisibleLayer(*hiddenContents, layers));
}

TEST_F(ViewedExtent, CompositeContentsInTheirFrame) {
    auto* macro = new MdMacroObj(nullptr, 1);
    macro->GetObjs()->Add(*Geo(MbRect(0, 0, 1, 1)), *macro);
    // Unit axes with the origin at (100, 0) only shift the contents, so 0 to 1 in x becomes 100 to
    // 101 and y stays as it was.
    const MbPlacement placement({100, 0}, {1, 0}, {0, 1});
    macro->SetPlacement(&placement);
    list.Add(*macro, owner);
    MdCalcGabData data = Viewed(nullptr);
    EXPECT_EQ(data.gabarit, MbRect(100, 0, 101, 1));
    // One matrix remains on each stack after the walk. A macro's matrix left behind would place
    // whatever is measured next in that macro's frame.
    EXPECT_EQ(data.geoMatrices.Count(), 1u);
    EXPECT_EQ(data.annMatrices.Count(), 1u);
}

TEST(MdObjectsList, Notifications) {
    PlainOwner owner, other;
    MdObjectsList list;
    FixtureObj *seg = Geo(), *note = Ann(), *aux = Aux();
    list.Add(*seg, owner);
    list.Add(*note, owner);
    list.Add(*aux, owner);
    list.CalculateGabarit();

    // With these arguments only the annotation is told of the change, yet both extents are marked
    // stale.
    list.OwnerParametersChanged(true, false, 1.0f);
    EXPECT_EQ(seg->parameterChanges, 0);
    EXPECT_EQ(aux->parameterChanges, 0);
    EXPECT_EQ(note->parameterChanges, 1);
    EXPECT_TRUE(list.IsGeoStale() && list.IsAnnStale());

    struct Case {
        bool seg, note;
        bool geoStale, annStale, result;
    };
    // An object that answers true marks only the extent of its own kind, and the list's result is
    // true if either object did. The auxiliary line keeps its default answer of false.
    for (const Case& c : {Case{false, false, false, false, false}, Case{true, false, true, false, true},
                          Case{false, true, false, true, true}, Case{true, true, true, true, true}}) {
        // Clears the marks of the previous round; otherwise a stale flag could come from an
        // earlier case.
        list.CalculateGabarit();
        seg->optionAnswer = c.seg;
        note->optionAnswer = c.note;
        EXPECT_EQ(list.OptionChanged(1), c.result);
        EXPECT_EQ(list.IsGeoStale(), c.geoStale);
        EXPECT_EQ(list.IsAnnStale(), c.annStale);
    }

    list.CalculateGabarit();
    // The new owner reaches the objects in either case, but the extents are marked only when the
    // second argument is true.
    list.ViewOwnerChanged(other, false, 2.0f);
    EXPECT_EQ(seg->GetOwner(), &other);
    EXPECT_FALSE(list.IsGeoStale());
    list.ViewOwnerChanged(owner, true, 2.0f);
    EXPECT_TRUE(list.IsGeoStale() && list.IsAnnStale());
    // The objects belong to owner again at this point, so finding other afterwards shows that
    // ReadingEnd sets the owner. It reaches auxiliary lines too, unlike the parameter change
    // above.
    list.ReadingEnd(other);
    EXPECT_EQ(aux->readingEnds, 1);
    EXPECT_EQ(aux->GetOwner(), &other);
}

// The second argument of ExistObject limits the search to the list's own objects when true; when
// false the contents of composites are searched too. A null object is not found.
TEST(MdObjectsList, ExistObjectAndAuxLinesLookIntoComposites) {
    PlainOwner owner;
    MdObjectsList list;
    auto* macro = new MdMacroObj(nullptr, 0);
    FixtureObj* inner = Aux();
    macro->GetObjs()->Add(*inner, *macro);
    list.Add(*macro, owner);
    EXPECT_TRUE(list.ExistObject(macro, true));
    EXPECT_FALSE(list.ExistObject(inner, true));
    EXPECT_TRUE(list.ExistObject(inner, false));
    EXPECT_FALSE(list.ExistObject(nullptr, false));
    // True although the list's own auxiliary group is empty, as the only such line is inside the
    // macro.
    EXPECT_TRUE(list.HasAuxLines());
}

TEST(MdObjectsList, AddListExplodesMacrosAndCopies) {
    PlainOwner owner;
    MdObjectsList source;
    FixtureObj* seg = Geo();
    source.Add(*seg, owner);
    auto* macro = new MdMacroObj(nullptr, 0);
    FixtureObj* inner = Ann();
    macro->GetObjs()->Add(*inner, *macro);
    source.Add(*macro, owner);

    MdObjectsList copies;
    // Copies without exploding: the macro arrives as one object, so the count is 2, and both
    // entries are new objects.
    copies.Add(source, false, owner, true);
    EXPECT_EQ(copies.Count(), 2);
    EXPECT_NE(copies.GeoObjects().Head()->item, seg);
    EXPECT_NE(copies.CompObjects().Head()->item, macro);

    PlainOwner target;
    MdObjectsList exploded;
    // Explodes without copying: the macro's annotation moves over and gets the target as owner,
    // while the segment is now held by both lists. That is why source is then flushed without
    // deleting; otherwise the segment would be deleted twice.
    exploded.Add(source, true, target, false);
    EXPECT_EQ(source.CompObjects().Count(), 0); // the macro went
    EXPECT_EQ(exploded.AnnObjects().Head()->item, inner);
    EXPECT_EQ(inner->GetOwner(), &target);
    source.Flush(DelForget); // seg now belongs to exploded

    MdObjectsList moved;
    // Init takes over everything, leaving the given list empty and the segment and annotation in
    // the new one.
    moved.Init(exploded, owner, false);
    EXPECT_EQ(exploded.Count(), 0);
    EXPECT_EQ(moved.Count(), 2);
}

TEST(MdOLIterator, WalkOrder) {
    PlainOwner owner;
    MdObjectsList main, second;
    FixtureObj *seg = Geo(), *note = Ann(), *aux = Aux();
    auto* macro = new MdMacroObj(nullptr, 0);
    // Added in the reverse of the expected order, to show that the walk follows the groups and not
    // the order of adding.
    main.Add(*macro, owner);
    main.Add(*aux, owner);
    main.Add(*note, owner);
    main.Add(*seg, owner);
    FixtureObj* other = Ann();
    auto* otherMacro = new MdMacroObj(nullptr, 0);
    second.Add(*otherMacro, owner);
    second.Add(*other, owner);

    using V = std::vector<MdViewObj*>;
    // The mask is a sum of bits, one for each group: 2 selects annotations and 8 composites, so 10
    // gives the note and then the macro. Bits 1 and 4 together give segments and auxiliary lines.
    EXPECT_EQ(Walk(main, 15), (V{seg, note, aux, macro}));
    EXPECT_EQ(Walk(main, 10), (V{note, macro}));
    EXPECT_EQ(Walk(main, 8), (V{macro}));
    EXPECT_EQ(Walk(main, 5), (V{seg, aux}));
    EXPECT_EQ(Walk(main, 0), V{});
    // The second list is walked through completely before the main one; the groups are not merged
    // across the two lists.
    EXPECT_EQ(Walk(main, 10, &second), (V{other, otherMacro, note, macro}));
    EXPECT_EQ(Walk(second, 1), V{});

    MdOLIterator it(main, 15, &second);
    // The iterator starts on the second list's annotation; Restart puts it on the first object of
    // main.
    it.Restart(&main);
    EXPECT_EQ(it.Current(), seg);
}

// The extents are not calculated before writing, yet the list read back must have them current.
// The geometric one joins the segment and the macro's contents into (0, 0, 10, 10), without the
// auxiliary line.
TEST(MdObjectsList, StreamRoundTrip) {
    PlainOwner owner;
    MdObjectsList list;
    list.Add(*Geo(MbRect(0, 0, 1, 2), 3), owner);
    list.Add(*Aux(), owner);
    list.Add(*Ann(MbRect(4, 4, 5, 5)), owner);
    auto* macro = new MdMacroObj(nullptr, 7);
    macro->GetObjs()->Add(*Geo(MbRect(9, 9, 10, 10)), *macro);
    list.Add(*macro, owner);

    MdObjectsList read;
    model_test::RoundTrip([&](writer& out) { out << list; },
                          [&](reader& in) {
                              in >> read;
                              EXPECT_TRUE(in.good());
                          });
    EXPECT_FALSE(read.IsGeoStale() || read.IsAnnStale());
    EXPECT_EQ(read.GetGeoGabarit(), MbRect(0, 0, 10, 10));
    EXPECT_EQ(read.GetAnnGabarit(), MbRect(4, 4, 5, 5));
    EXPECT_EQ(read.GeoObjects().Count(), 1);
    EXPECT_EQ(read.AuxObjects().Count(), 1);
    EXPECT_EQ(read.AnnObjects().Count(), 1);
    // Stops the test on a mismatch, because the last check dereferences the head of this group.
    ASSERT_EQ(read.CompObjects().Count(), 1);
    EXPECT_EQ(read.GeoObjects().Head()->item->GetLayer(), 3);
    EXPECT_EQ(read.GeoObjects().Head()->item->GetOwner(), nullptr); // set by ReadingEnd
    EXPECT_EQ(read.CompObjects().Head()->item->GetObjs()->Count(), 1);
}

TEST(MdObjectsList, BadGroupKeepsWhatWasRead) {
    std::vector<uint8_t> bytes;
    // The first four numbers are the geometric extent, 0 to 1, and the last four an empty
    // annotation extent.
    for (double v : {0.0, 0.0, 1.0, 1.0, 1e300, 1e300, -1e300, -1e300}) model_test::PutDouble(bytes, v);
    bytes.push_back(1);
    // The group announces 3 objects but holds one, a null and one more. Reading stops at the null
    // with a format error, keeps the first object and does not add the last.
    model_test::PutU32(bytes, 3);
    model_test::PutFixture(bytes, mdk_Geometric, mdt_LineSeg);
    bytes.push_back(0); // null: ends the group
    model_test::PutFixture(bytes, mdk_Geometric, mdt_LineSeg);
    MdObjectsList read;
    model_test::FromBytes(bytes, [&](reader& in) {
        in >> read;
        EXPECT_NE(in.error() & iobuf::kBadFormat, 0u);
    });
    EXPECT_EQ(read.GeoObjects().Count(), 1);
    EXPECT_EQ(read.Count(), 1);
}

TEST(MdObjectsList, WrongClassOrHugeCountEndsTheGroup) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) model_test::PutDouble(bytes, 0.0);
    bytes.push_back(1);
    // The count is far beyond the two records that follow, so reading has to end when the bytes
    // run out, keeping both objects and leaving the stream in error.
    model_test::PutU32(bytes, 0xFFFFFFFF);
    model_test::PutFixture(bytes, mdk_Geometric, mdt_LineSeg);
    model_test::PutFixture(bytes, mdk_Geometric, mdt_LineSeg);
    MdObjectsList read;
    model_test::FromBytes(bytes, [&](reader& in) {
        in >> read;
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(read.GeoObjects().Count(), 2);

    // A simple object in the composite group.
    std::vector<uint8_t> wrong;
    for (int i = 0; i < 8; ++i) model_test::PutDouble(wrong, 0.0);
    // Three empty groups, each a byte 1 and a count of 0, bring the reader to the fourth group,
    // the composites.
    for (int g = 0; g < 3; ++g) {
        wrong.push_back(1);
        model_test::PutU32(wrong, 0);
    }
    wrong.push_back(1);
    model_test::PutU32(wrong, 1);
    // The record is well formed and only its class is wrong for this group, so it is refused with
    // a format error and the list stays empty.
    model_test::PutFixture(wrong, mdk_Geometric, mdt_LineSeg);
    MdObjectsList composite;
    model_test::FromBytes(wrong, [&](reader& in) {
        in >> composite;
        EXPECT_NE(in.error() & iobuf::kBadFormat, 0u);
    });
    EXPECT_EQ(composite.Count(), 0);
}

} // namespace

}  // namespace objects_list_test
