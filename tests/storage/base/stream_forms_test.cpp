// Stream forms of the containers: widths by version, bounded counts, owning
// arrays refusing back-references.
#include <gtest/gtest.h>

#include "storage/containers/stream_forms.h"
#include "storage/membuf.h"

namespace stream_forms_test {

namespace {

// Counts and int elements take two bytes below kWide and four from it on, so 0x050FFFFF in the
// width test is the last narrow version.
constexpr uint32_t kOld = 0x05000000;
constexpr uint32_t kWide = 0x05100000;

class ZtItem : public virtual TapeBase {
public:
    ZtItem() = default;
    explicit ZtItem(int v) : value(v) {}
    explicit ZtItem(TapeInit) {}
    static void Read(reader& in, ZtItem* obj) { in >> obj->value; }
    static void Write(writer& out, const ZtItem* obj) { out << obj->value; }
    int value = 0;
};
IMP_PERSISTENT_CLASS(ZtItem);

template <class Fn>
void Write(membuf& image, uint32_t version, Fn fn) {
    // The version is set before fn runs because the width of what fn writes depends on it. The
    // reader must be given the same version, or it would split the bytes differently.
    writer out(image, iobuf::kModeWrite);
    out.setVersion(version);
    fn(out);
}

TEST(StreamForms, IntArrayWidthFollowsTheVersion) {
    for (uint32_t version : {kOld, 0x050FFFFFu, kWide, 0x0590005Cu}) {
        SArray<int> a;
        // All three values fit in 16 bits, so the narrow form loses nothing, and -2 shows that the
        // sign survives widening.
        for (int v : {1, -2, 30000}) a.Add(v);
        membuf image;
        Write(image, version, [&](writer& out) { out << a; });
        reader in(image, iobuf::kModeRead);
        in.setVersion(version);
        // The count has the same width as the elements: three ints take 2 + 3 * 2 = 8 bytes in the
        // old form and 4 + 3 * 4 = 16 in the wide one.
        size_t width = version < kWide ? 2 : 4;
        EXPECT_EQ(in.remaining(), width + 3 * width) << std::hex << version;
        SArray<int> back;
        // The leftover 99 proves that reading replaces the old contents; appending would give a
        // count of 4.
        back.Add(99);
        in >> back;
        EXPECT_TRUE(in.good());
        ASSERT_EQ(back.Count(), 3u);
        EXPECT_EQ(back[1], -2);
        EXPECT_EQ(back[2], 30000);
    }
}

TEST(StreamForms, HugeCountReservesOnlyWhatTheStreamHolds) {
    membuf image;
    Write(image, kWide, [](writer& out) {
        // The count promises 4294967295 ints, but only 8 bytes follow. Reserving by the count
        // alone would ask for about 16 GB.
        out.writeU32(0xFFFFFFFF);
        out.writeI32(7);
        out.writeI32(8);
    });
    reader in(image, iobuf::kModeRead);
    in.setVersion(kWide);
    SArray<int> back;
    in >> back;
    EXPECT_FALSE(in.good()) << "the stream ran out";
    ASSERT_EQ(back.Count(), 2u) << "keeps what was read";
    EXPECT_EQ(back[1], 8);
    EXPECT_LE(back.Capacity(), 4u);
}

TEST(StreamForms, OwningArrayRoundTripAndBackReferences) {
    membuf image;
    Write(image, kWide, [](writer& out) {
        PArray<ZtItem> a;
        a.Add(new ZtItem(1));
        a.Add(nullptr);
        a.Add(new ZtItem(3));
        out << a;
    });
    {
        reader in(image, iobuf::kModeRead);
        in.setVersion(kWide);
        // Built as non-owning, yet expected to own after the read, so ownership must come from the
        // stream and not from the target.
        PArray<ZtItem> back(0, 1, false);
        in >> back;
        EXPECT_TRUE(in.good());
        EXPECT_TRUE(back.Owns());
        ASSERT_EQ(back.Count(), 3u);
        EXPECT_EQ(back[0]->value, 1);
        EXPECT_EQ(back[1], nullptr);
        EXPECT_EQ(back[2]->value, 3);
    }

    // One shared object twice in an owning list: the second is a
    // back-reference, which an owning reader refuses.
    membuf shared;
    Write(shared, kWide, [](writer& out) {
        ZtItem item(5);
        item.shared = true;
        PArray<ZtItem> a(0, 1, false);
        a.Add(&item);
        a.Add(&item);
        // Ownership is switched on only while the array is written. It must be off again before
        // the array is destroyed, since both entries point to one object on the stack.
        a.SetOwns(true);
        out << a;
        a.SetOwns(false);
    });
    reader in(shared, iobuf::kModeRead);
    in.setVersion(kWide);
    PArray<ZtItem> back;
    in >> back;
    EXPECT_FALSE(in.good());
    EXPECT_EQ(back.Count(), 1u) << "each object owned once; ASan checks no double delete";
}

} // namespace

}  // namespace stream_forms_test
