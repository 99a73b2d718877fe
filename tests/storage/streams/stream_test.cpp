// Object streams: byte forms of basic types and object records, shared-object
// back-references, the class registry, and the refusal of bad records.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "stream_support.h"

namespace stream_test {

using namespace streamtest;

namespace {

// A small persistent value.
class TPoint : public virtual TapeBase {
public:
    TPoint() = default;
    TPoint(int x, int y) : x(x), y(y) {}
    explicit TPoint(TapeInit) {}
    static void Read(reader& in, TPoint* p) { in >> p->x >> p->y; }
    static void Write(writer& out, const TPoint* p) { out << p->x << p->y; }
    int x = 0;
    int y = 0;
};

// A chain of nodes, each owning the next.
class TNode : public virtual TapeBase {
public:
    TNode() = default;
    explicit TNode(TapeInit) {}
    ~TNode() override { delete next; }
    static void Read(reader& in, TNode* n) { n->next = in.readPointer<TNode>(true); }
    static void Write(writer& out, const TNode* n) { out << n->next; }
    TNode* next = nullptr;
};

// A class registered without a write function.
class TReadOnly : public virtual TapeBase {
public:
    TReadOnly() = default;
    explicit TReadOnly(TapeInit) {}
};

// Never registered.
class TUnknown : public virtual TapeBase {};

// Owns one point and follows others (new ones, or ones read before): what it
// follows and nothing else holds goes with it when a reader drops it.
class TFollower : public virtual TapeBase {
public:
    TFollower() = default;
    explicit TFollower(TapeInit) {}
    ~TFollower() override { delete own; }
    void LooseParts(std::vector<TapeBase*>& parts) override {
        for (TPoint* p : follows) parts.push_back(p);
    }
    static void Read(reader& in, TFollower* f) {
        f->own = in.readPointer<TPoint>(true);
        const uint8_t n = in.readU8();
        for (uint8_t i = 0; i < n && in.good(); ++i)
            if (TPoint* p = in.readPointer<TPoint>()) f->follows.push_back(p);
    }
    static void Write(writer& out, const TFollower* f) {
        out << f->own;
        out.writeU8(uint8_t(f->follows.size()));
        for (const TPoint* p : f->follows) out << p;
    }
    TPoint* own = nullptr;
    std::vector<TPoint*> follows;
};

IMP_PERSISTENT_CLASS(TPoint);
IMP_PERSISTENT_CLASS(TNode);
IMP_PERSISTENT_CLASS(TFollower);

TapeBase* createReadOnly() { return new TReadOnly(TapeInit{}); }
void* castReadOnly(TapeBase* obj) { return dynamic_cast<TReadOnly*>(obj); }
void readReadOnly(reader&, void*) {}
const TapeClass readOnlyClass("TReadOnly", &typeid(TReadOnly), &createReadOnly, &castReadOnly, &readReadOnly,
                              nullptr);

template <class Fn>
Bytes written(Fn fn, uint32_t version = 0) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        if (version) out.setVersion(version);
        fn(out);
    }
    return systemBytes(image);
}

constexpr uint32_t kOld = 0x05000000;

} // namespace

TEST(ClassTag, HashOfNames) {
    EXPECT_EQ(hash("abc"), 0x6201);
    EXPECT_EQ(hash("Catalog"), 0x6F3B);
    EXPECT_EQ(hash("Catalog_v"), 0x3043);
    EXPECT_EQ(hash(""), 0);
    EXPECT_EQ(hash("a"), 1 ^ 'a');
}

TEST(ClassRegistry, FirstRegistrationOfATagWins) {
    // "ZtA1" and "A1Zt" have the same pairs of bytes, so the same tag.
    ASSERT_EQ(hash("ZtA1"), hash("A1Zt"));
    std::size_t before = TapeClass::count();
    {
        TapeClass first("class ZtA1", nullptr, &createReadOnly, &castReadOnly, &readReadOnly, nullptr);
        EXPECT_EQ(first.tag, hash("ZtA1")) << "only the part after the last blank counts";
        EXPECT_EQ(TapeClass::count(), before + 1);
        {
            TapeClass second("A1Zt", nullptr, nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(TapeClass::count(), before + 1);
            EXPECT_EQ(TapeClass::find(hash("A1Zt")), &first);
        }
        EXPECT_EQ(TapeClass::find(hash("ZtA1")), &first) << "the refused record unregisters nothing";
    }
    EXPECT_EQ(TapeClass::count(), before);
    EXPECT_EQ(TapeClass::find(hash("ZtA1")), nullptr);
}

TEST(ClassRegistry, LookupOfAnUnknownTagShowsTheSystemErrorBox) {
    BoxRecorder boxes;
    TapeClass probe;
    probe = uint16_t(0x7777);
    EXPECT_EQ(probe.tag, 0);
    EXPECT_EQ(probe.create, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Zorven system error!");
    EXPECT_EQ(boxes.boxes[0].text, "Close all application and restart Windows.");
    EXPECT_EQ(boxes.boxes[0].type & 0xF, plat::MB_OK);
    probe = "TPoint";
    EXPECT_EQ(probe.tag, hash("TPoint"));
    EXPECT_NE(probe.read, nullptr);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// A stream opened on a memory image marks the image new only when its system
// stream holds nothing; an image written earlier in the process is read back,
// not taken for new (a catalog does not read the tree of a new buffer).
TEST(MemoryImageStreams, OpeningMarksTheImageNewOnlyWhenItsSystemStreamIsEmpty) {
    membuf image;
    image.setChanged(false);
    { reader in(image, iobuf::kModeRead); }
    EXPECT_TRUE(image.changed()) << "nothing in the system stream";

    {
        writer out(image, iobuf::kModeWrite);
        out.writeU32(0x12345678u);
    }
    ASSERT_GT(image.systemStream().Count(), 0u);
    EXPECT_TRUE(image.changed()) << "clusters were written";
    reader in(image, iobuf::kModeRead);
    EXPECT_FALSE(image.changed());
    EXPECT_EQ(in.readU32(), 0x12345678u);
}

TEST(BasicTypes, WidthsFollowTheStreamVersion) {
    auto sample = [](writer& out) { out << true << int(-2) << 70000u << short(-3) << long(-4) << 'c'; };
    Bytes wide = written(sample);
    EXPECT_EQ(wide, (Bytes{1, 0xFE, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 0xFD, 0xFF, 0xFC, 0xFF, 0xFF,
                           0xFF, 'c'}));
    Bytes old = written(sample, kOld);
    EXPECT_EQ(old, (Bytes{1, 0, 0xFE, 0xFF, 0x70, 0x11, 0xFD, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 'c'}));
}

TEST(BasicTypes, OldStreamsReadTwoByteBoolsAndIntegers) {
    membuf image;
    putSystemBytes(image, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01});
    reader in(image, iobuf::kModeRead);
    in.setVersion(kOld);
    bool b = false;
    int i = 0;
    unsigned u = 0;
    bool b2 = true;
    in >> b >> i >> u >> b2;
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(u, 65535u);
    EXPECT_TRUE(b2) << "non-zero in either byte is true";
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(BasicTypes, RoundTripEveryType) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << false << char('x') << (signed char)-5 << (unsigned char)250 << short(-300)
            << (unsigned short)60000 << int(-123456) << 4000000000u << long(-7) << 4000000001ul << 1.5f
            << -2.25 << (long double)1e300L << (long double)-0.1L;
    }
    reader in(image, iobuf::kModeRead);
    bool b = true;
    char c = 0;
    signed char sc = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    int i = 0;
    unsigned u = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    long double ld = 0, ld2 = 0;
    in >> b >> c >> sc >> uc >> s >> us >> i >> u >> l >> ul >> f >> d >> ld >> ld2;
    ASSERT_TRUE(in.good());
    EXPECT_FALSE(b);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(sc, -5);
    EXPECT_EQ(uc, 250);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(us, 60000);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(ul, 4000000001ul);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_DOUBLE_EQ(double(ld), 1e300);
    EXPECT_DOUBLE_EQ(double(ld2), -0.1);
}

TEST(BasicTypes, LongDoubleIsTheTenByteExtendedForm) {
    Bytes b = written([](writer& out) { out << (long double)1.0L; });
    EXPECT_EQ(b, (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
}

TEST(BasicTypes, NaNReadsAsZero) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << std::numeric_limits<double>::quiet_NaN() << -std::numeric_limits<double>::quiet_NaN();
    }
    reader in(image, iobuf::kModeRead);
    double a = 1, b = 1;
    in >> a >> b;
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
}

TEST(BasicTypes, ValuesReadAtTheEndAreZero) {
    membuf image;
    putSystemBytes(image, {0x01});
    reader in(image, iobuf::kModeRead);
    int i = 77;
    double d = 5;
    in >> i >> d;
    EXPECT_EQ(i, 0) << "a short read leaves no stale bytes";
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(in.buffer()->state() & iobuf::kEndOfStream);
}

TEST(Texts, LengthFormsAndNull) {
    Bytes b = written([](writer& out) {
        out << "ab" << (const char*)nullptr << std::string() << (const std::string*)nullptr;
    });
    EXPECT_EQ(b, (Bytes{2, 0, 'a', 'b', 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}));

    membuf image;
    putSystemBytes(image, b);
    reader in(image, iobuf::kModeRead);
    char* ab = nullptr;
    char* null = reinterpret_cast<char*>(1);
    std::string empty = "x";
    std::string* nullString = reinterpret_cast<std::string*>(1);
    in >> ab >> null >> empty >> nullString;
    ASSERT_NE(ab, nullptr);
    EXPECT_STREQ(ab, "ab");
    EXPECT_EQ(null, nullptr);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(nullString, nullptr);
    delete[] ab;
}

TEST(Texts, LongestTextIs65534Bytes) {
    std::string longest(65534, 'q');
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << longest;
        EXPECT_TRUE(out.good());
    }
    {
        reader in(image, iobuf::kModeRead);
        std::string back;
        in >> back;
        EXPECT_EQ(back, longest);
    }
    for (std::size_t len : {65535u, 65536u, 70000u}) {
        membuf tooLong;
        writer out(tooLong, iobuf::kModeWrite);
        out << std::string(len, 'q');
        EXPECT_EQ(out.error(), iobuf::kBadFormat) << len;
        EXPECT_EQ(out.buffer()->size(), 0u) << "nothing written for " << len;
    }
}

TEST(Texts, TextCutByTheEndOfTheStreamIsNull) {
    membuf image;
    putSystemBytes(image, {5, 0});
    reader in(image, iobuf::kModeRead);
    char* text = reinterpret_cast<char*>(1);
    in >> text;
    EXPECT_EQ(text, nullptr);
}

TEST(ObjectPointers, SharedObjectIsWrittenOnceThenReferredTo) {
    TPoint p(3, 4);
    p.shared = true;
    TPoint q(5, 6); // not shared: written in full every time
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << &p << &p << &q << &q << (TPoint*)nullptr;
    }
    uint16_t tag = hash("TPoint");
    Bytes expect{2, 0x80, uint8_t(tag), uint8_t(tag >> 8), 3, 0, 0, 0, 4, 0, 0, 0, 3, 0};
    for (int i = 0; i < 2; ++i)
        expect.insert(expect.end(), {2, 0, uint8_t(tag), uint8_t(tag >> 8), 5, 0, 0, 0, 6, 0, 0, 0});
    expect.push_back(0);
    EXPECT_EQ(systemBytes(image), expect);

    reader in(image, iobuf::kModeRead);
    TPoint *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = &p;
    in >> a >> b >> c >> d >> e;
    ASSERT_TRUE(in.good());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->shared);
    EXPECT_EQ(a->x, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, d);
    EXPECT_FALSE(c->shared);
    EXPECT_EQ(d->y, 6);
    EXPECT_EQ(e, nullptr);
    delete a;
    delete c;
    delete d;
}

TEST(ObjectPointers, BackReferenceFormsBySize) {
    std::vector<std::unique_ptr<TPoint>> points;
    for (int i = 0; i < 257; ++i) {
        points.push_back(std::make_unique<TPoint>(i, 0));
        points.back()->shared = true;
    }
    membuf image;
    std::size_t before = 0;
    Bytes refs;
    {
        writer out(image, iobuf::kModeWrite);
        for (auto& p : points) out << p.get();
        before = out.buffer()->tell();
        out << points[255].get() << points[256].get() << points[0].get();
    }
    Bytes all = systemBytes(image);
    refs.assign(all.begin() + before, all.end());
    EXPECT_EQ(refs, (Bytes{3, 255, 1, 0x00, 0x01, 3, 0}));

    reader in(image, iobuf::kModeRead);
    std::vector<TPoint*> back(260);
    for (auto& p : back) in >> p;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(back[257], back[255]);
    EXPECT_EQ(back[258], back[256]);
    EXPECT_EQ(back[258]->x, 256);
    EXPECT_EQ(back[259], back[0]);
    for (int i = 0; i < 257; ++i) delete back[i];
}

TEST(ObjectPointers, IndexAbove65535UsesFourBytes) {
    std::vector<TPoint> points(65537);
    membuf image;
    std::size_t at = 0;
    {
        writer out(image, iobuf::kModeWrite);
        for (auto& p : points) {
            p.shared = true;
            out.objects().Add(&p); // as if each had been written
        }
        at = out.buffer()->tell();
        out << &points[65536];
    }
    Bytes all = systemBytes(image);
    EXPECT_EQ(Bytes(all.begin() + at, all.end()), (Bytes{4, 0x00, 0x00, 0x01, 0x00}));

    reader in(image, iobuf::kModeRead);
    for (auto& p : points) in.objects().Add(&p);
    EXPECT_EQ(in.readObjectPointer(), &points[65536]);
}

TEST(ObjectPointers, IndexBeyondTheTableIsBadFormat) {
    membuf image;
    putSystemBytes(image, {4, 0x00, 0x00, 0x01, 0x00});
    reader in(image, iobuf::kModeRead);
    EXPECT_EQ(in.readObjectPointer(), nullptr);
    EXPECT_EQ(in.error(), iobuf::kBadFormat);
}

// A record of a class no one registered is a damaged file: the stream stops
// without a box of its own (the reader of the file says it is damaged).
TEST(ObjectPointers, UnknownTagStopsTheStreamWithoutABox) {
    BoxRecorder boxes;
    membuf image;
    putSystemBytes(image, {2, 0, 0x34, 0x12, 0, 0, 0, 0});
    reader in(image, iobuf::kModeRead);
    EXPECT_EQ(in.readObjectPointer(), nullptr);
    EXPECT_TRUE(in.error() & iobuf::kBadFormat);
    EXPECT_TRUE(boxes.boxes.empty());
    int later = 9;
    in >> later;
    EXPECT_EQ(later, 0) << "every later operation sees the error";
}

TEST(ObjectPointers, ObjectsThatCannotBeWrittenLeaveNoBytes) {
    BoxRecorder boxes;
    struct Case {
        const char* what;
        std::unique_ptr<TapeBase> obj;
        std::size_t boxes;
    };
    Case cases[] = {
        {"unregistered class", std::make_unique<TUnknown>(), 1},
        {"class without a write function", std::make_unique<TReadOnly>(), 0},
    };
    for (Case& c : cases) {
        boxes.boxes.clear();
        membuf image;
        writer out(image, iobuf::kModeWrite);
        out.writeObjectPointer(c.obj.get());
        EXPECT_EQ(out.error(), iobuf::kBadFormat) << c.what;
        EXPECT_EQ(out.buffer()->size(), 0u) << c.what;
        EXPECT_EQ(boxes.boxes.size(), c.boxes) << c.what;
    }
}

TEST(ObjectPointers, WrongClassIsBadFormat) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        TPoint p(1, 2);
        out << &p;
    }
    reader in(image, iobuf::kModeRead);
    TNode* node = reinterpret_cast<TNode*>(1);
    in >> node; // a point where a node is expected; the point read is freed
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(in.error(), iobuf::kBadFormat);
}

TEST(ObjectPointers, RecordIntoAGivenObjectOfAnotherClassIsRefused) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        TPoint p(1, 2);
        out.writeObject(&p);
    }
    reader in(image, iobuf::kModeRead);
    TNode node;
    EXPECT_EQ(in.readObject(&node), nullptr);
    EXPECT_EQ(in.error(), iobuf::kBadFormat);
}

TEST(ObjectPointers, AGivenObjectIsNeverNamedAgain) {
    // A record read into an object that lies in its holder, marked shared,
    // then a back-reference to it: the reference names nothing.
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        TPoint p(1, 2);
        p.shared = true;
        out.writeObject(&p);
        out << &p;
    }
    reader in(image, iobuf::kModeRead);
    TPoint member;
    EXPECT_EQ(in.readObject(&member), &member);
    EXPECT_FALSE(member.shared);
    EXPECT_EQ(in.objects().Count(), 0u);
    TPoint* again = nullptr;
    in >> again;
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(in.error(), iobuf::kBadFormat);
}

TEST(ObjectPointers, OwnedPointersRefuseBackReferences) {
    // A node that owns a shared node written before: the back-reference would
    // give that node two owners.
    uint16_t tag = hash("TNode");
    Bytes b{2, 0x80, uint8_t(tag), uint8_t(tag >> 8), 0,     // shared node, no next
            2, 0,    uint8_t(tag), uint8_t(tag >> 8), 3, 0}; // node whose next is index 0
    membuf image;
    putSystemBytes(image, b);
    reader in(image, iobuf::kModeRead);
    TNode* first = in.readPointer<TNode>();
    ASSERT_NE(first, nullptr);
    TNode* second = in.readPointer<TNode>();
    EXPECT_TRUE(in.error() & iobuf::kBadFormat);
    if (second) { EXPECT_EQ(second->next, nullptr); }
    delete second;
    delete first;
}

TEST(ObjectPointers, NestingIsCapped) {
    uint16_t tag = hash("TNode");
    Bytes b;
    for (unsigned i = 0; i < tape::kMaxDepth + 100; ++i)
        b.insert(b.end(), {2, 0, uint8_t(tag), uint8_t(tag >> 8)});
    b.push_back(0);
    membuf image;
    putSystemBytes(image, b);
    reader in(image, iobuf::kModeRead);
    TNode* head = in.readPointer<TNode>();
    EXPECT_TRUE(in.error() & iobuf::kBadFormat);
    delete head;

    // The same chain one below the cap reads.
    Bytes ok;
    for (unsigned i = 0; i < tape::kMaxDepth; ++i)
        ok.insert(ok.end(), {2, 0, uint8_t(tag), uint8_t(tag >> 8)});
    ok.push_back(0);
    membuf image2;
    putSystemBytes(image2, ok);
    reader in2(image2, iobuf::kModeRead);
    TNode* chain = in2.readPointer<TNode>();
    EXPECT_TRUE(in2.good());
    delete chain;
}

TEST(ObjectPointers, MalformedPointersAreBadFormat) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    uint16_t tag = hash("TPoint");
    const Case cases[] = {
        {"empty stream", {}},
        {"unknown form", {9}},
        {"index into an empty table", {3, 0}},
        {"negative four-byte index", {4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"record without a tag", {2, 0}},
        {"short index", {1, 0}},
        {"zero tag", {2, 0, 0, 0}},
        {"record cut short", {2, 0, uint8_t(tag), uint8_t(tag >> 8), 1}},
    };
    BoxRecorder boxes;
    for (const Case& c : cases) {
        membuf image;
        putSystemBytes(image, c.bytes);
        reader in(image, iobuf::kModeRead);
        TapeBase* obj = in.readObjectPointer();
        EXPECT_NE(in.error(), 0u) << c.what;
        delete obj;
    }
}

TEST(ObjectPointers, AFailedRecordLeavesNothingInTheTable) {
    // A shared node owning a shared node whose record is cut short: the caller
    // deletes what it got, so the table must not keep either address.
    uint16_t tag = hash("TNode");
    Bytes b{2, 0x80, uint8_t(tag), uint8_t(tag >> 8), 2, 0x80, uint8_t(tag), uint8_t(tag >> 8)};
    membuf image;
    putSystemBytes(image, b);
    reader in(image, iobuf::kModeRead);
    TapeBase* obj = in.readObjectPointer();
    EXPECT_NE(in.error(), 0u);
    EXPECT_EQ(in.objects().Count(), 0u);
    delete obj;
}

// A shared object that whoever holds it deleted (itself, or through the
// object that owned it) leaves the reader's table: a later back-reference to
// its index is bad format, never the freed object. One still alive is found,
// and may outlive the reader.
TEST(ObjectPointers, BackReferencesFindOnlyLiveObjects) {
    const uint16_t point = hash("TPoint"), node = hash("TNode");
    const Bytes pointRecord{2, 0x80, uint8_t(point), uint8_t(point >> 8), 1, 0, 0, 0, 2, 0, 0, 0};
    Bytes nodes{2, 0x80, uint8_t(node), uint8_t(node >> 8), 2, 0x80, uint8_t(node), uint8_t(node >> 8), 0};
    struct Case {
        const char* name;
        Bytes record;     // the first object
        bool deleteFirst; // its holder deletes it before the reference
        uint8_t index;    // the index the reference names
    };
    const Case cases[] = {
        {"a point its holder deleted", pointRecord, true, 0},
        {"a node owned by a node its holder deleted", nodes, true, 1},
        {"the deleted owner itself", nodes, true, 0},
        {"a live point", pointRecord, false, 0},
        {"a live owned node", nodes, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.record;
        b.insert(b.end(), {3, c.index});
        std::unique_ptr<TapeBase> first;
        {
            membuf image;
            putSystemBytes(image, b);
            reader in(image, iobuf::kModeRead);
            first.reset(in.readObjectPointer());
            ASSERT_TRUE(first);
            ASSERT_TRUE(in.good());
            if (c.deleteFirst) first.reset();
            TapeBase* named = in.readObjectPointer();
            if (c.deleteFirst) {
                EXPECT_EQ(named, nullptr);
                EXPECT_EQ(in.error(), iobuf::kBadFormat);
            } else {
                EXPECT_TRUE(in.good());
                auto* firstNode = dynamic_cast<TNode*>(first.get());
                EXPECT_EQ(named, c.index ? firstNode->next : first.get());
            }
        }
    }
}

TEST(ObjectPointers, WritingACycleOfUnsharedObjectsStopsAtTheDepthCap) {
    TNode a, b;
    a.next = &b;
    b.next = &a;
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << &a;
        EXPECT_EQ(out.error(), iobuf::kBadFormat);
    }
    a.next = b.next = nullptr;
}

// A follower that a reader refuses or cuts short goes with the points it
// brought along, each once however often it names it; a point it owns goes
// with it through its destructor alone, and a point read before it stays.
TEST(DroppedObjects, GoWithWhatTheyBroughtAlongOnce) {
    struct Case {
        const char* name;
        bool followsOwn;    // it also follows the point it owns
        int followsNew;     // times it names a point that first comes in with it
        bool followsBefore; // it names a point read before it
    };
    const Case cases[] = {
        {"a new point named twice", false, 2, false},
        {"a new point named three times", false, 3, false},
        {"its own point", true, 0, false},
        {"its own point and a new one twice", true, 2, false},
        {"a point read before", false, 0, true},
        {"all of them", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPoint before(1, 2), brought(3, 4), owned(5, 6);
        before.shared = brought.shared = owned.shared = true;
        TFollower f;
        f.own = &owned;
        for (int i = 0; i < c.followsNew; ++i) f.follows.push_back(&brought);
        if (c.followsOwn) f.follows.push_back(&owned);
        if (c.followsBefore) f.follows.push_back(&before);
        const Bytes bytes = written([&](writer& out) {
            out << &before;
            out << &f;
        });
        f.own = nullptr;
        // Whole, in a slot of another class (bad format) and in one that
        // skips another class (the stream stays good); then cut short at
        // every length in an owned slot of its own class.
        for (int slot = 0; slot < 2; ++slot) {
            membuf image;
            putSystemBytes(image, bytes);
            reader in(image, iobuf::kModeRead);
            std::unique_ptr<TPoint> first(in.readPointer<TPoint>());
            ASSERT_TRUE(first);
            if (slot == 0) {
                EXPECT_EQ(in.readPointer<TNode>(), nullptr);
                EXPECT_EQ(in.error(), iobuf::kBadFormat);
            } else {
                EXPECT_EQ(in.readOwnedOf<TNode>(), nullptr);
                EXPECT_TRUE(in.good());
            }
            // The point read before is still listed; nothing after it is.
            EXPECT_EQ(in.objects().IndexOf(first.get()), 0);
            for (std::size_t i = 1; i < in.objects().Count(); ++i) EXPECT_EQ(in.objects()[i], nullptr);
        }
        for (std::size_t keep = 1; keep < bytes.size(); ++keep) {
            membuf image;
            putSystemBytes(image, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)));
            reader in(image, iobuf::kModeRead);
            std::unique_ptr<TPoint> first(in.readPointer<TPoint>());
            if (!first) continue;
            EXPECT_EQ(in.readOwnedOf<TFollower>(), nullptr);
            EXPECT_FALSE(in.good());
        }
    }
}

}  // namespace stream_test
