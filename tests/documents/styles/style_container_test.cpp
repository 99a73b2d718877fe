// Style definitions and their containers (plain definitions; library
// definitions are in style_library_test.cpp).
#include <gtest/gtest.h>

#include <memory>

#include "documents/style_container.h"
#include "storage/membuf.h"
#include "tests/documents/styles/styles_fixture.h"

namespace style_container_test {

namespace {

using stytest::TestStyle;
// Exercises the container that gives style definitions their ids, through adding, merging,
// temporary styles, pasting and streaming, and the collection that holds such containers with a
// left, right and current index. A definition enters through Add or AddWithCompareDate, which give
// it the first free number or return the id of an equal one already there; an adopted duplicate
// goes to the merged list. Temporary definitions last until StoreTmpStyles keeps them or
// RemoveTmpStyles drops them. Stream tests write into a membuf first and then read it back.
constexpr auto kLocal = WsStyleId::wsLocalStyle;

WsStyleDefinition* Def(const char* name, double number = 1.0, int color = 0) {
    return new WsStyleDefinition(new TestStyle(name, number, color));
}

// Puts a definition with a chosen id straight into the main list.
WsStyleDefinition* Place(WsStyleDefinitionContainer& c, WsStyleDefinition* def, WsStyleId id) {
    def->SetId(id);
    // Going through the base list keeps the chosen id; the container's own Add would assign a
    // number and might merge.
    static_cast<PArray<WsStyleDefinition>&>(c).Add(def);
    return def;
}

TEST(StyleContainer, NewIdsFillTheFirstGap) {
    WsStyleDefinitionContainer c("curve user style library", "doc");
    for (const char* name : {"a", "b", "c", "d"}) c.Add(*Def(name), false, kLocal);
    ASSERT_EQ(c.GetNumb(WsStyleId(2, kLocal)), 2);
    // a to d hold 0 to 3, so removing c leaves the gap that e fills: the lowest free number is
    // taken, not one past the highest. Once f holds 4, the next free number is 5.
    c.DetachAt(2, DelAlways); // numbers 0, 1 and 3 stay taken
    EXPECT_EQ(c.Add(*Def("e"), false, kLocal), WsStyleId(2, kLocal));
    // The kind of the existing ids does not count: a kind-0 definition
    // numbered 4 takes the number 4 from kind 2 as well.
    Place(c, Def("f"), WsStyleId(4, WsStyleId::wsOptionStyle));
    EXPECT_EQ(c.Add(*Def("g"), false, kLocal), WsStyleId(5, kLocal));
}

TEST(StyleContainer, EqualBodiesMergeUntilTheTemporaryStylesEnd) {
    for (bool store : {false, true}) {
        WsStyleDefinitionContainer c;
        WsStyleId first = c.Add(*Def("thin"), false, kLocal);
        WsStyleDefinition* same = Def("thin");
        // same does not enter the main list: it takes the id of the first definition and goes to
        // the merged list, so the container holds on to it although Count stays at 1.
        EXPECT_EQ(c.Add(*same, true, kLocal), first);
        EXPECT_EQ(same->GetId(), first);
        EXPECT_EQ(c.Count(), 1u);
        ASSERT_EQ(c.Merged().Count(), 1u);
        // The merged definition is found again as the same object.
        EXPECT_EQ(c.Add(*same, true, kLocal), first);
        EXPECT_EQ(c.Merged().Count(), 1u);
        if (store)
            EXPECT_FALSE(c.StoreTmpStyles()); // nothing temporary in the main list
        else
            c.RemoveTmpStyles();
        EXPECT_EQ(c.Merged().Count(), 0u);
        EXPECT_EQ(c.Count(), 1u);
    }
}

TEST(StyleContainer, SameObjectTwiceAndTemporaryLifecycle) {
    WsStyleDefinitionContainer c;
    WsStyleDefinition* def = Def("a");
    WsStyleId id = c.Add(*def, true, kLocal);
    EXPECT_EQ(c.Add(*def, true, kLocal), id);
    EXPECT_EQ(c.Count(), 1u);
    EXPECT_TRUE(def->IsTemporary());
    c.Add(*Def("b"), true, kLocal);
    c.Add(*Def("c"), false, kLocal);
    // True because a and b were temporary; they become permanent, so the later removal takes only
    // d and leaves three.
    EXPECT_TRUE(c.StoreTmpStyles());
    EXPECT_FALSE(def->IsTemporary());
    c.Add(*Def("d"), true, kLocal);
    c.RemoveTmpStyles();
    EXPECT_EQ(c.Count(), 3u);
}

TEST(StyleContainer, AddWithCompareDateAdoptsOrDuplicates) {
    WsStyleDefinitionContainer c;
    WsStyleId first = c.Add(*Def("thin", 1.0), false, kLocal);
    // Equivalent data (same name, another number): the existing id.
    WsStyleDefinition kept(new TestStyle("thin", 2.0));
    EXPECT_EQ(c.AddWithCompareDate(false, kept, false, kLocal), first);
    EXPECT_EQ(c.Merged().Count(), 0u);
    // Without adopting, a new definition is copied in and the caller keeps its own.
    WsStyleDefinition other(new TestStyle("thick"));
    WsStyleId second = c.AddWithCompareDate(false, other, true, kLocal);
    EXPECT_EQ(second, WsStyleId(1, kLocal));
    EXPECT_NE(c[1], &other);
    EXPECT_TRUE(c[1]->IsTemporary());
    // Adopting an equivalent one: it joins the merged list with the id.
    WsStyleDefinition* adopted = Def("thick", 5.0);
    EXPECT_EQ(c.AddWithCompareDate(true, *adopted, false, kLocal), second);
    EXPECT_EQ(c.Merged().Count(), 1u);
    WsStyleDefinition* adopted2 = Def("thick", 6.0);
    EXPECT_EQ(c.AddWithCompareDate(true, *adopted2, false, kLocal), second); // found in the merged list
    EXPECT_EQ(c.Merged().Count(), 2u);
}

TEST(StyleContainer, AllNumbersTakenRefusesAndTheCallerKeepsTheDefinition) {
    WsStyleDefinitionContainer c;
    // Empty definitions take all numbers from 0 to 16383, which makes the 16384 counted below.
    for (uint16_t n = 0; n <= WsStyleId::kMaxNumber; ++n)
        Place(c, new WsStyleDefinition(), WsStyleId(n, kLocal));
    // Owned here, because a refused Add returns the null id and takes nothing; had the container
    // kept the definition in either list, it would have two owners.
    auto def = std::make_unique<WsStyleDefinition>(new TestStyle("new"));
    EXPECT_TRUE(c.Add(*def, false, kLocal).IsNull());
    EXPECT_EQ(c.IndexOf(def.get()), -1);
    EXPECT_EQ(c.Merged().IndexOf(def.get()), -1);
    EXPECT_TRUE(c.AddWithCompareDate(true, *def, false, kLocal).IsNull());
    EXPECT_TRUE(c.AddWithCompareDate(false, *def, false, kLocal).IsNull());
    EXPECT_EQ(c.Count(), 16384u);

    // Kind 3 cannot use number 16383: that id is the null id.
    WsStyleDefinitionContainer hidden;
    // The loop stops one short, so 16383 is the only number left, and Add still refuses.
    for (uint16_t n = 0; n < WsStyleId::kMaxNumber; ++n)
        Place(hidden, new WsStyleDefinition(), WsStyleId(n, WsStyleId::wsHiddenStyle));
    EXPECT_TRUE(hidden.Add(*def, false, WsStyleId::wsHiddenStyle).IsNull());
}

TEST(StyleContainer, AddedContainerMapsItsIds) {
    membuf image;
    {
        WsStyleDefinitionContainer pasted;
        // The numbers 5 and 7 leave 6 unused, for the later lookup of an id that the pasted
        // container does not have.
        Place(pasted, Def("five"), WsStyleId(5, kLocal));
        Place(pasted, Def("seven"), WsStyleId(7, kLocal));
        writer out(image, iobuf::kModeWrite);
        out << &pasted;
        ASSERT_TRUE(out.good());
    }
    WsStyleDefinitionContainer c;
    c.Add(*Def("own"), false, kLocal);   // id 0
    c.Add(*Def("seven"), false, kLocal); // id 1: "seven" merges into it
    reader in(image, iobuf::kModeRead);
    c.AddContainer(in);
    ASSERT_NE(c.AddedContainer(), nullptr);
    // five is new and gets the first free number, 2; seven equals a style already there and maps
    // to its id 1. An option id is not mapped and comes back unchanged.
    EXPECT_EQ(c.GetTrueIdAddedContainer(WsStyleId(5, kLocal)), WsStyleId(2, kLocal));
    EXPECT_EQ(c.GetTrueIdAddedContainer(WsStyleId(7, kLocal)), WsStyleId(1, kLocal));
    EXPECT_TRUE(c.GetTrueIdAddedContainer(WsStyleId(6, kLocal)).IsNull());
    EXPECT_EQ(c.GetTrueIdAddedContainer(WsStyleId(6, WsStyleId::wsOptionStyle)),
              WsStyleId(6, WsStyleId::wsOptionStyle));
    EXPECT_TRUE(c[2]->IsTemporary());
    // The pasted definition was temporary and goes, leaving own and seven; once the added
    // container is deleted as well, ids are no longer mapped and 5 stays 5.
    c.RemoveTmpStyles();
    EXPECT_EQ(c.Count(), 2u);
    c.DeleteAddedContainer();
    EXPECT_EQ(c.GetTrueIdAddedContainer(WsStyleId(5, kLocal)), WsStyleId(5, kLocal));
}

TEST(StyleContainer, StreamRoundTripDropsRedirectedPlainDefinitions) {
    membuf image;
    {
        WsStyleDefinitionContainer c("curve user style library", "source.zdr");
        c.Add(*Def("a", 1.0, 3), false, kLocal);
        WsStyleDefinition* gone = Def("b");
        c.Add(*gone, false, kLocal);
        // Writing drops such a definition from the container itself, not just from the stream, so
        // gone is no longer in the list afterwards.
        gone->SetFlag(WsStyleDefinition::kRedirected, true);
        c.Add(*Def("c"), false, kLocal);
        writer out(image, iobuf::kModeWrite);
        out << &c;
        ASSERT_TRUE(out.good());
        EXPECT_EQ(c.Count(), 2u); // writing purged it
    }
    reader in(image, iobuf::kModeRead);
    WsStyleDefinitionContainer* back = nullptr;
    in >> back;
    std::unique_ptr<WsStyleDefinitionContainer> own(back);
    ASSERT_TRUE(in.good());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sourceName, "source.zdr");
    EXPECT_EQ(back->rootName, ""); // not stored
    ASSERT_EQ(back->Count(), 2u);
    EXPECT_EQ((*back)[0]->GetId(), WsStyleId(0, kLocal));
    // Ids survive as they were: c keeps 2 and is not renumbered into the gap left by b.
    EXPECT_EQ((*back)[1]->GetId(), WsStyleId(2, kLocal));
    auto* body = dynamic_cast<TestStyle*>((*back)[0]->Body());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->color, 3);
    EXPECT_EQ((*back)[0]->GetFlags(), 0);
}

// A container record written by hand: owner flag, count, the pointers, the
// source name.
template <class Fn>
void WriteContainerBody(membuf& image, unsigned count, Fn items) {
    writer out(image, iobuf::kModeWrite);
    // count is written as given, however many items the callback adds, so a case can claim more
    // than the record holds.
    out << static_cast<unsigned char>(1) << count;
    items(out);
    out << std::string("src");
}

TEST(StyleContainer, BadStreamsKeepWhatWasReadBeforeTheError) {
    WsStyleDefinition good(new TestStyle("good"));
    good.SetId(WsStyleId(0, kLocal));
    TestStyle foreign("not a definition", 1.0);

    struct Case {
        const char* what;
        unsigned count;
        bool foreign;
        size_t expected;
    } cases[] = {
        {"an object of another class ends the list", 3, true, 1},
        {"a count past the data stops at the end", 100000, false, 2},
    };
    // With the foreign object the stream holds good, foreign, good: reading stops at the second,
    // so the third is not reached and one definition stays. The other record claims 100000 items
    // but has two, and both stay. In either case the stream is left in error and no null pointer
    // enters the list.
    for (const Case& k : cases) {
        membuf image;
        WriteContainerBody(image, k.count, [&](writer& out) {
            out << &good;
            if (k.foreign) out << &foreign;
            out << &good;
        });
        reader in(image, iobuf::kModeRead);
        WsStyleDefinitionContainer c;
        WsStyleDefinitionContainer::Read(in, &c);
        EXPECT_FALSE(in.good()) << k.what;
        ASSERT_EQ(c.Count(), k.expected) << k.what;
        for (WsStyleDefinition* d : c) ASSERT_NE(d, nullptr) << k.what;
    }
}

TEST(StyleCollections, RemoveAndSidesFollowTheIndices) {
    WsStyleCollections col(TResId(1u), TResId(2u), TResId(0u), false, nullptr);
    for (int i = 0; i < 6; ++i) col.Append(new WsStyleDefinitionContainer);
    EXPECT_EQ(col.SetRight(2), 2);
    EXPECT_EQ(col.SetLeft(2), -1); // the right index
    EXPECT_EQ(col.SetLeft(6), -1);
    EXPECT_EQ(col.SetLeft(5), 5);
    EXPECT_EQ(col.SetCurrent(4), 4);
    // Left was 5 and moves down to 4 with its container; right at 2 lies below the removed one and
    // stays; current named the removed container and becomes -1.
    col.Remove(4);
    EXPECT_EQ(col.GetLeft(), 4);
    EXPECT_EQ(col.GetRight(), 2);
    EXPECT_EQ(col.GetCurrent(), -1);
    EXPECT_EQ(col.Count(), 5);
    col.Remove(9); // out of range: nothing
    EXPECT_EQ(col.Count(), 5);
    EXPECT_EQ(col[5], nullptr);
    EXPECT_EQ(col.SetCurrent(col[1]), 1);
}

TEST(StyleCollections, AssignCopiesOnlyWhenDifferentAndStreamsBack) {
    WsStyleCollections a(TResId(1u), TResId(2u), TResId(0u), false, nullptr);
    auto* c = new WsStyleDefinitionContainer("text user style library", "one");
    c->Add(*Def("x"), false, kLocal);
    a.Append(c);
    a.Append(new WsStyleDefinitionContainer);
    a.SetLeft(0);
    a.SetRight(1);
    a.flag = true;

    WsStyleCollections b(TResId(1u), TResId(2u), TResId(0u), false, nullptr);
    EXPECT_TRUE(b != a);
    // The target receives duplicates, so neither collection shares a container with the other, and
    // the copy marks b as modified.
    b = a;
    EXPECT_TRUE(b.IsModified());
    EXPECT_FALSE(b != a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_NE(b[0], a[0]); // duplicates
    EXPECT_EQ(b[0]->Count(), 1u);

    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        a.Write(out);
        ASSERT_TRUE(out.good());
    }
    WsStyleCollections back(TResId(1u), TResId(2u), TResId(0u), false, nullptr);
    reader in(image, iobuf::kModeRead);
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetLeft(), 0);
    EXPECT_EQ(back.GetRight(), 1);
    // No current index was set on a, so none comes back, unlike the two sides.
    EXPECT_EQ(back.GetCurrent(), -1);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back[0]->sourceName, "one");
}

} // namespace

namespace {

TEST(StyleCollections, StoredIndicesThatNameNoContainerReadAsNone) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << static_cast<unsigned char>(1) << 1u;
        WsStyleDefinitionContainer one;
        out << &one;
        // Left, right, current, then the flag. With one container only index 0 is valid: 5 and -3
        // read as -1, right keeps 0, and the read still succeeds.
        out << short(5) << short(0) << short(-3) << true;
        for (int i = 0; i < 2; ++i)
            out << std::string() << std::string(); // two file names, relative and full
    }
    WsStyleCollections col(TResId(1u), TResId(2u), TResId(0u), false, nullptr);
    reader in(image, iobuf::kModeRead);
    EXPECT_TRUE(col.Read(in));
    EXPECT_EQ(col.Count(), 1);
    EXPECT_EQ(col.GetLeft(), -1);
    EXPECT_EQ(col.GetRight(), 0);
    EXPECT_EQ(col.GetCurrent(), -1);
}

TEST(StyleContainer, ExternalFilesAreTheLibrariesOfTheDefinitions) {
    WsStyleDefinitionContainer c;
    // The first two paths differ only in case and count as one library; the plain definition added
    // below names no library, so two files remain.
    for (const char* path : {"/lib/a.lcs", "/lib/A.LCS", "/lib/b.lcs"})
        static_cast<PArray<WsStyleDefinition>&>(c).Add(new WsStyleLibDefinition(nullptr, path, 0));
    c.Add(*Def("plain"), false, kLocal);
    ZorDocExternalFiles files;
    c.GetExternalFilesNames(files, zdeCurveStyles);
    ASSERT_EQ(files.Count(), 2u); // names compared without case
    EXPECT_EQ(files[0]->kind, zdeCurveStyles);

    WsMultiDefContainer multi;
    // This kind of container lists no files, although it holds a library definition too.
    static_cast<PArray<WsStyleDefinition>&>(multi).Add(new WsStyleLibDefinition(nullptr, "/lib/c.lcs", 0));
    ZorDocExternalFiles none;
    multi.GetExternalFilesNames(none, zdeCurveStyles);
    EXPECT_EQ(none.Count(), 0u);
}

} // namespace

}  // namespace style_container_test
