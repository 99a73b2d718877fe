// Attribute types, attribute values and the document's attribute containers.
#include "documents/doc_attributes.h"
#include "documents/doc_catalog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "docs_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "storage/catalog.h"
#include "storage/membuf.h"

namespace attributes_test {

namespace {

using doctest::TestDoc;

// Checks that attribute types, columns, values and a document's containers keep their contents
// when stored, read and copied. Single objects go through WriteRecord and ReadRecord, which
// RoundTrip joins at one stream version, since the version decides which fields a record holds.
// Whole documents go through a catalog over a memory image, where the values have an entry of
// their own. Records built byte by byte stand for damaged input, which must end in a stream error
// or a false result and leave the earlier values in place.
struct MemCatalog {
    membuf image;
    Catalog cat{image, iobuf::kModeRead | iobuf::kModeWrite, 1};
};

// An object record written at a stream version into an image.
void WriteRecord(membuf& image, const TapeBase& obj, uint32_t version) {
    writer out(image, iobuf::kModeWrite);
    // Must come before the object is written, because its fields are chosen by the version.
    out.setVersion(version);
    out.writeObject(&obj);
}

// Counts what a fresh reader has in front of it and takes off one flag byte and two bytes of class
// tag. This works only while the record is the sole content of the image.
std::size_t RecordSize(const TapeBase& obj) {
    membuf image;
    WriteRecord(image, obj, iobuf::defaultVersion());
    reader in(image, iobuf::kModeRead);
    return in.remaining() - 3; // without flag and tag
}

// Returns null when nothing was read or the object is of another class; an object of the wrong
// class is deleted here. The record does not carry its version, so the caller must pass the one it
// was written at.
template <class T>
std::unique_ptr<T> ReadRecord(membuf& image, uint32_t version, bool* good = nullptr) {
    reader in(image, iobuf::kModeRead);
    in.setVersion(version);
    std::unique_ptr<TapeBase> obj(in.readObject());
    if (good) *good = in.good();
    T* typed = dynamic_cast<T*>(obj.get());
    // The typed pointer takes over the object; without the release both owners would delete it.
    if (typed) obj.release();
    return std::unique_ptr<T>(typed);
}

// The result can be null, so tests assert on it before they look inside.
template <class T>
std::unique_ptr<T> RoundTrip(const T& obj, uint32_t version = iobuf::defaultVersion()) {
    membuf image;
    WriteRecord(image, obj, version);
    return ReadRecord<T>(image, version);
}

TEST(StHeader, WidthFollowsTheScreenFont) {
    EXPECT_EQ(StHeader::DefaultWidth(16), 32);
    EXPECT_EQ(StHeader::DefaultWidth(13), 38);
    // A default header takes its width from the screen font of the machine, so the expected value
    // is worked out from the same font and not written as a number. The smaller height gives the
    // greater width: 13 gives 38, 16 gives 32.
    plat::HDC dc = plat::GetDC(nullptr);
    plat::TEXTMETRIC tm;
    ASSERT_TRUE(plat::GetTextMetricsA(dc, &tm));
    plat::ReleaseDC(nullptr, dc);
    StHeader h;
    EXPECT_EQ(h.width, StHeader::DefaultWidth(tm.tmHeight));
    EXPECT_EQ(h.type, atUInt);
    EXPECT_EQ(h.text, "0");
}

TEST(StHeader, StoredFieldsDependOnTheType) {
    StHeader h;
    h.name = "n";
    // The three values are set for all types below, so the record size shows which of them the
    // current type stores.
    h.minimum = -1;
    h.maximum = 5;
    h.stringParam = 77;
    // name 3, width 2, text 3, type byte 1, header byte 1 = 10 bytes.
    EXPECT_EQ(RecordSize(h), 10u + 16u); // limits
    h.type = atString;
    EXPECT_EQ(RecordSize(h), 10u + 2u); // the string parameter
    std::unique_ptr<StHeader> back = RoundTrip(h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->stringParam, 77);
    // The source still holds -1, but a string header does not store its limits, so the one read
    // back has 0.
    EXPECT_EQ(back->minimum, 0);
    h.type = atUserType;
    EXPECT_EQ(RecordSize(h), 10u); // neither

    // Nested headers and a value list survive a round trip and a copy.
    h.type = atTable;
    h.nested = std::make_unique<PArray<StHeader>>(0, 1, true);
    h.nested->Add(new StHeader);
    (*h.nested)[0]->name = "inner";
    h.hasValueList = true;
    h.valueList = std::make_unique<PArray<std::string>>(0, 1, true);
    h.valueList->Add(new std::string("v1"));
    // A negative width shows that the two stored bytes are read back with their sign.
    h.width = -3;
    back = RoundTrip(h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, -3);
    ASSERT_NE(back->nested, nullptr);
    ASSERT_EQ(back->nested->Count(), 1u);
    EXPECT_EQ((*back->nested)[0]->name, "inner");
    ASSERT_NE(back->valueList, nullptr);
    EXPECT_EQ(*(*back->valueList)[0], "v1");
    // Copying must create new nested headers: the pointers differ while the names agree.
    StHeader copy(h);
    EXPECT_NE((*copy.nested)[0], (*h.nested)[0]);
    EXPECT_EQ((*copy.nested)[0]->name, "inner");
}

TEST(AtAttributeType, DefaultsCopyAndTheKeyByVersion) {
    AtAttributeType t;
    EXPECT_EQ(t.columns.Count(), 2u);
    EXPECT_EQ(t.number2, -1.0);
    EXPECT_EQ(t.flags, 0x0F);
    EXPECT_EQ(t.sizes[3], 120);
    // Two types made by default must not share a number, since the number is what identifies a
    // type.
    AtAttributeType other;
    EXPECT_NE(t.typeNumber, other.typeNumber);

    // Four different sizes, so that a changed order on reading would show.
    t.sizes[0] = 1;
    t.sizes[1] = 2;
    t.sizes[2] = 3;
    t.sizes[3] = 4;
    t.text1 = "first";
    // Turns 0x0F into 0x1F. The mark belongs to the object in memory, so both the stored record
    // and the copy come back with 0x0F.
    t.flags |= AtAttributeType::kLocalMark;
    // The values lie above 0xFFFF, so a key cut to 16 bits would not pass.
    for (int i = 0; i < 4; ++i) t.key[i] = 0x10000u + i;
    std::unique_ptr<AtAttributeType> back = RoundTrip(t, 0x05300002);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->key[3], 0x10003u);
    EXPECT_EQ(back->sizes[3], 4);
    EXPECT_EQ(back->sizes[1], 2);
    EXPECT_EQ(back->flags, 0x0F); // bit 4 is not stored
    EXPECT_EQ(back->text1, "first");
    EXPECT_EQ(back->columns.Count(), 2u);
    // One version lower the record has no key, and the reader leaves zeros in its place.
    back = RoundTrip(t, 0x05300001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->key[0], 0u);
    EXPECT_EQ(back->key[3], 0u);

    AtAttributeType copy(t);
    EXPECT_EQ(copy.flags, 0x0F); // nor copied
    // A copy stands for the same type and keeps its number, unlike a newly made one, but it has
    // columns of its own.
    EXPECT_EQ(copy.typeNumber, t.typeNumber);
    EXPECT_NE(copy.columns[0], t.columns[0]);
}

TEST(Column, ValuesTrailerCountAndRows) {
    Column c;
    // The type selects the array that Count and the subscript work on, here doubles. It has to
    // match the array that is filled.
    c.type = atDouble;
    c.number = -2;
    c.doubles.Add(1.5);
    c.doubles.Add(2.5);
    c.trailer = 7;
    std::unique_ptr<Column> back = RoundTrip(c);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 2u);
    EXPECT_EQ(back->number, -2);
    EXPECT_EQ(back->trailer, 7);
    // The subscript gives an untyped pointer, so the caller must cast by the column's type.
    EXPECT_EQ(*static_cast<double*>((*back)[1]), 2.5);
    // An index past either end gives null and no error; with two values, 2 and -1 are both
    // outside.
    EXPECT_EQ((*back)[2], nullptr);
    EXPECT_EQ((*back)[-1], nullptr);
    // A record of this version carries no trailer, and reading sets 255 whatever the source held.
    back = RoundTrip(c, 0x058000F3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->trailer, 255);

    Column table;
    table.type = atTable;
    // A table column without its nested list is valid: it counts as empty, and it can be stored
    // and read.
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table[0], nullptr);
    back = RoundTrip(table);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 0u);
    table.nested = std::make_unique<PArray<Column>>(0, 1, true);
    table.nested->Add(new Column(c));
    // Count gives the rows of the nested column, two values, and not the number of nested columns,
    // which is one. The subscript, in contrast, gives the nested column itself.
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_EQ(table[0], (*table.nested)[0]);
}

TEST(Column, UserTypesAreCopiedDeep) {
    auto source = std::make_unique<Column>();
    source->type = atUserType;
    source->users.Add(new usertype("abc", 3));
    Column copy;
    copy = *source;
    // The source goes before the copy is examined, so a copy that shared its data would not pass.
    source.reset();
    ASSERT_EQ(copy.Count(), 1u);
    auto* u = static_cast<usertype*>(copy[0]);
    ASSERT_EQ(u->Size(), 3);
    EXPECT_EQ(std::memcmp(u->Data(), "abc", 3), 0);
    std::unique_ptr<Column> back = RoundTrip(copy);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<usertype*>((*back)[0])->Size(), 3);
}

TEST(Column, AForeignRecordInTheNestedListEndsTheRead) {
    // A table column whose nested list holds a header record in place of a
    // column: bad format, the column read so far, no slot to trip over.
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeU8(0);
        // The reader picks the class by this tag, so the hand-made record has to start like a real
        // one. The trouble comes later, where the list announces two entries and the first is a
        // header.
        out.writeU16(hash("Column"));
        out << uint8_t(atTable) << short(1) << uint8_t(1) << 2u;
        StHeader h;
        out.writeObjectPointer(&h);
        out << uint8_t(0);
    }
    bool good = true;
    std::unique_ptr<Column> c = ReadRecord<Column>(image, iobuf::defaultVersion(), &good);
    EXPECT_FALSE(good);
    // Reading may give null or a partly filled column. A partly filled one must not count the
    // foreign object as a row.
    if (c) {
        EXPECT_EQ(c->Count(), 0u);
        EXPECT_EQ((*c)[0], nullptr);
    }
}

TEST(Usertype, ASizePastTheEndSetsTheStreamError) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeU8(0);
        out.writeU16(hash("usertype"));
        // Announces 60000 bytes where two follow. The object must not keep the announced size, so
        // a surviving one has size 0.
        out.writeU16(60000);
        out.writeBytes("xy", 2);
    }
    bool good = true;
    std::unique_ptr<usertype> u = ReadRecord<usertype>(image, iobuf::defaultVersion(), &good);
    EXPECT_FALSE(good);
    if (u) { EXPECT_EQ(u->Size(), 0); }
}

// An attribute of a type number with `count` columns of unsigned ints.
AtObjAttribute MakeAttribute(double typeNumber, uint32_t count) {
    AtObjAttribute a;
    a.typeNumber = typeNumber;
    for (uint32_t i = 0; i < count; ++i) {
        auto* c = new Column;
        c->type = atUInt;
        // The number remembers the original position, so a test can tell which column moved when
        // another is inserted.
        c->number = int(i);
        // Column 3 gets 13 and 23: the values show which column and which row they came from.
        c->uints.Add(10 + i);
        c->uints.Add(20 + i);
        a.columns.Add(c);
    }
    return a;
}

TEST(AtObjAttribute, RetiredTypeNumbersAreConverted) {
    // A retired number, the one that replaces it on reading, and the index of the column that
    // turns from unsigned ints into floats.
    struct Row {
        double oldNumber, newNumber;
        uint32_t column;
    };
    const Row rows[] = {
        {308437807397.0, 313277777065.0, 4}, {243988490856.0, 297327484710.0, 4},
        {212644105461.0, 248802899800.0, 6}, {226603723284.0, 274996116526.0, 2},
        {174208211853.0, 119337381023.0, 4}, {140060674460.0, 81764182256.0, 3},
        {101184342340.0, 265696573173.0, 4}, {101974208512.0, 104141355891.0, 4},
    };
    for (const Row& r : rows) {
        // Makes sure that the column to convert exists, and at least four columns in all: column 6
        // needs seven, column 2 gets four.
        const uint32_t count = std::max(r.column + 1, 4u);
        std::unique_ptr<AtObjAttribute> back = RoundTrip(MakeAttribute(r.oldNumber, count));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->typeNumber, r.newNumber);
        // Only this new number also brings a column inserted at index 2, which makes the count one
        // higher.
        const bool added = r.newNumber == 81764182256.0;
        ASSERT_EQ(back->columns.Count(), count + (added ? 1 : 0));
        // The named column, counted before the insertion.
        Column* converted = back->columns[r.column + (added && r.column >= 2 ? 1 : 0)];
        EXPECT_EQ(converted->type, atFloat);
        ASSERT_EQ(converted->floats.Count(), 2u);
        // The values are converted, not dropped: column 4 held 24 in its second row and now holds
        // 24.0.
        EXPECT_EQ(converted->floats[1], float(20 + r.column));
        if (added) {
            Column* two = back->columns[2];
            EXPECT_EQ(two->type, atUInt);
            ASSERT_EQ(two->Count(), 1u);
            EXPECT_EQ(two->uints[0], 2u);
            EXPECT_EQ(back->columns[3]->number, 2); // c2 and c3 moved up
            EXPECT_EQ(back->columns[4]->number, 3);
        }
    }
    // Too few columns: the number changes, a new column is appended.
    std::unique_ptr<AtObjAttribute> few = RoundTrip(MakeAttribute(140060674460.0, 1));
    ASSERT_NE(few, nullptr);
    EXPECT_EQ(few->typeNumber, 81764182256.0);
    // With one column there is no index 2 to insert at and no column 3 to convert, so the new
    // column lands at index 1.
    ASSERT_EQ(few->columns.Count(), 2u);
    EXPECT_EQ(few->columns[1]->uints[0], 2u);
    // Any other number stays.
    std::unique_ptr<AtObjAttribute> plain = RoundTrip(MakeAttribute(12345.0, 2));
    EXPECT_EQ(plain->typeNumber, 12345.0);
    EXPECT_EQ(plain->columns[1]->type, atUInt);
}

TEST(AtObjAttribute, FieldsKeysAndSourceByVersion) {
    AtObjAttribute a = MakeAttribute(1.0, 2);
    a.text1 = "t1";
    a.text2 = "t2";
    a.flags = 3;
    a.key[0] = 0x12345;
    a.source.SetFileName("/lib/types.lat", "frag");
    std::unique_ptr<AtObjAttribute> back = RoundTrip(a);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text2, "t2");
    EXPECT_EQ(back->flags, 3);
    EXPECT_EQ(back->key[0], 0x12345u);
    EXPECT_EQ(back->source.fragmentName, "frag");
    AtObjAttribute copy(a);
    EXPECT_NE(copy.columns[0], a.columns[0]);
    // Second row of column 1, 20 + 1, from the copy's own column.
    EXPECT_EQ(copy.columns[1]->uints[1], 21u);
}

TEST(DocAttributes, LocalTypesAndDuplicates) {
    MdLocalAttrTypesArray types;
    auto* t = new AtAttributeType;
    // The second argument asks for the local mark, which is set only when the type is accepted.
    EXPECT_TRUE(types.Add(*t, true));
    EXPECT_TRUE(t->flags & AtAttributeType::kLocalMark);
    EXPECT_FALSE(types.Add(*t, false));
    EXPECT_TRUE(t->flags & AtAttributeType::kLocalMark); // unchanged
    auto* same = new AtAttributeType;
    same->typeNumber = t->typeNumber;
    same->flags = 0x01;
    // Another object with a number already present is refused and keeps its flags, but the
    // container parks it in its duplicates. Offering the same object again must not park it twice.
    EXPECT_FALSE(types.Add(*same, true));
    EXPECT_EQ(same->flags, 0x01);
    EXPECT_EQ(types.Count(), 1u);
    ASSERT_EQ(types.duplicates.Count(), 1u);
    EXPECT_FALSE(types.Add(*same, true)); // already parked
    EXPECT_EQ(types.duplicates.Count(), 1u);

    // A value is added even when its type's copy is parked.
    MdLocalAttrTypesContainer local;
    MdDocAttrArray values;
    AtAttributeType type;
    EXPECT_TRUE(values.Add(*new AtObjAttribute, false, type, local));
    // The result tells whether the type was new to the local container, not whether the value was
    // stored: false here, yet there are two values.
    EXPECT_FALSE(values.Add(*new AtObjAttribute, false, type, local));
    EXPECT_EQ(values.Count(), 2u);
    EXPECT_EQ(local.typesArray.Count(), 1u);
    EXPECT_EQ(local.typesArray.duplicates.Count(), 1u);

    TestDoc doc;
    MdLocalAttrTypesArray* first = CreateContainerAndGetDocAttrTYPESArray(doc);
    ASSERT_NE(first, nullptr);
    MdLocalAttrTypesArray* second = CreateContainerAndGetDocAttrTYPESArray(doc);
    // A repeated call must give the array of the container that the document already holds.
    EXPECT_EQ(second, &GetDocAttrTYPESContainer(doc)->typesArray);
}

TEST(DocAttributes, EntryNinetyNine) {
    TestDoc doc;
    MemCatalog m;
    EXPECT_TRUE(WriteDocumentAttributes(doc, m.cat)); // no container
    doc.SetDocAttrContainer(new MdDocAttrContainer);
    EXPECT_EQ(GetDocAttrContainerIfNotEmpty(doc), nullptr);
    EXPECT_TRUE(WriteDocumentAttributes(doc, m.cat)); // no values
    // Both writes above succeeded without creating an entry, so a document without values leaves
    // no trace in the catalog.
    EXPECT_EQ(m.cat.find(kDocAttributesEntry, Entry::File), nullptr);

    GetDocAttrContainer(doc)->attrArray.Add(new AtObjAttribute(MakeAttribute(5.0, 2)));
    ASSERT_NE(GetDocAttrContainerIfNotEmpty(doc), nullptr);
    EXPECT_TRUE(WriteDocumentAttributes(doc, m.cat));
    // Writing does not replace an entry. Whoever stores again must remove the old one first.
    EXPECT_FALSE(WriteDocumentAttributes(doc, m.cat)); // entry 99 is there already

    TestDoc reader(0, sdtSheet);
    ASSERT_TRUE(ReadDocumentAttributes(reader, m.cat));
    MdDocAttrArray* values = GetDocAttrContainerIfNotEmpty(reader);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->Count(), 1u);
    EXPECT_EQ((*values)[0]->typeNumber, 5.0);

    // No entry 99: the values stay.
    MemCatalog empty;
    EXPECT_TRUE(ReadDocumentAttributes(reader, empty.cat));
    EXPECT_EQ(GetDocAttrContainerIfNotEmpty(reader), values);
}

TEST(DocAttributes, OldCountWidthAndBadEntries) {
    const uint32_t saved = iobuf::defaultVersion();
    TestDoc doc;
    doc.SetDocAttrContainer(new MdDocAttrContainer);
    GetDocAttrContainer(doc)->attrArray.Add(new AtObjAttribute(MakeAttribute(6.0, 1)));
    MemCatalog m;
    // The default version is global. It is restored before the assertion on the result, because a
    // failed assertion leaves the test at once and would pass the old version on to later tests.
    iobuf::SetDefaultVersion(0x05000000);
    const bool written = WriteDocumentAttributes(doc, m.cat);
    iobuf::SetDefaultVersion(saved);
    ASSERT_TRUE(written);
    std::vector<unsigned char> bytes = doctest::EntryBytes(m.cat, {kDocAttributesEntry});
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1); // a two-byte count
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 2); // then the object pointer
    TestDoc reader(0, sdtSheet);
    ASSERT_TRUE(ReadDocumentAttributes(reader, m.cat));
    ASSERT_NE(GetDocAttrContainerIfNotEmpty(reader), nullptr);
    EXPECT_EQ((*GetDocAttrContainerIfNotEmpty(reader))[0]->typeNumber, 6.0);

    // Entries of a foreign class, a huge count and truncation: false, the
    // values read before are kept by the document.
    const std::vector<std::vector<unsigned char>> bad = {
        [] {
            // A leading 1, a four-byte count of 1, the pointer byte 2 and the flag 0, then the tag
            // of a class that is no attribute value. The tag is stored low byte first. The next
            // two entries claim 4294967295 values and end inside the count.
            std::vector<unsigned char> b = {1, 1, 0, 0, 0, 2, 0};
            uint16_t tag = hash("StHeader");
            b.push_back(uint8_t(tag));
            b.push_back(uint8_t(tag >> 8));
            return b;
        }(),
        {1, 0xFF, 0xFF, 0xFF, 0xFF, 0},
        {1, 2, 0},
    };
    for (const auto& entry : bad) {
        MemCatalog c;
        writer* out = DocCreateWrite(c.cat, kDocAttributesEntry);
        ASSERT_NE(out, nullptr);
        out->writeBytes(entry.data(), entry.size());
        // The entry must be closed before the catalog is read again.
        c.cat.closeEntry();
        MdDocAttrArray* before = GetDocAttrContainerIfNotEmpty(reader);
        EXPECT_FALSE(ReadDocumentAttributes(reader, c.cat));
        EXPECT_EQ(GetDocAttrContainerIfNotEmpty(reader), before);
    }
}

TEST(DocAttributes, NullSlotsAreSkipped) {
    AtObjAttribute a = MakeAttribute(140060674460.0, 4);
    // Removes the column and puts a null in the same place, so the count stays four and the
    // conversion meets an existing but empty slot.
    a.columns.DetachAt(3, DelAlways);
    a.columns.InsertAt(3, nullptr); // column 3 (to convert) is a null slot
    std::unique_ptr<AtObjAttribute> back = RoundTrip(a);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->typeNumber, 81764182256.0);
    // The inserted column moved the null from index 3 to 4. Reading and copying both keep it as
    // null.
    EXPECT_EQ(back->columns[4], nullptr);
    AtObjAttribute copy(*back);
    EXPECT_EQ(copy.columns[4], nullptr);
}

} // namespace

}  // namespace attributes_test
