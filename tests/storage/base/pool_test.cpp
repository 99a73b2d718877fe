#include "storage/pool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace pool_test {

namespace {

using z5pool::Arena;

// Slots of one size never overlap, keep what is written into them, are
// aligned to 8, and a freed slot serves the next request of its size.
TEST(Arena, SlotsAreDistinctAlignedAndReused) {
    Arena* arena = Arena::Create();
    std::vector<char*> slots;
    for (int i = 0; i < 3000; ++i) {
        auto* p = static_cast<char*>(arena->Allocate(144));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        std::memset(p, i & 0xFF, 144);
        slots.push_back(p);
    }
    EXPECT_EQ(std::set<char*>(slots.begin(), slots.end()).size(), slots.size());
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(slots[i][143], char(i & 0xFF)) << i;
    EXPECT_EQ(arena->LiveSlots(), 3000u);
    EXPECT_GT(arena->SlabCount(), 1u);

    Arena::Free(slots[1234]);
    EXPECT_EQ(arena->Allocate(140), slots[1234]); // the same size class
    for (char* p : slots) Arena::Free(p);
    // Only the last empty slab of the size stays while the arena is open.
    EXPECT_EQ(arena->LiveSlots(), 0u);
    EXPECT_EQ(arena->SlabCount(), 1u);
    arena->Close();
}

// A table of sizes across the classes: every size gets a slot of its own
// class, and freeing them all leaves one slab a class.
TEST(Arena, EverySizeClass) {
    Arena* arena = Arena::Create();
    std::vector<void*> slots;
    for (std::size_t size : {1u, 8u, 9u, 16u, 48u, 200u, 264u, 511u, 512u}) {
        for (int i = 0; i < 100; ++i) {
            void* p = arena->Allocate(size);
            std::memset(p, 0xAB, size);
            slots.push_back(p);
        }
    }
    EXPECT_EQ(arena->LiveSlots(), slots.size());
    for (void* p : slots) Arena::Free(p);
    EXPECT_EQ(arena->LiveSlots(), 0u);
    arena->Close();
}

// Objects outlive the closing of their arena: their slabs stay until the
// last of them is freed (the sanitizers see the arena go with it).
TEST(Arena, ObjectsOutliveTheClosedArena) {
    Arena* arena = Arena::Create();
    std::vector<void*> kept;
    for (int i = 0; i < 500; ++i) {
        void* p = arena->Allocate(64);
        if (i % 7 == 0)
            kept.push_back(p);
        else
            Arena::Free(p);
    }
    arena->Close();
    for (void* p : kept) std::memset(p, 0x5A, 64);
    for (void* p : kept) Arena::Free(p);
}

// The pages of emptied slabs go back to the system once a batch of them has
// gathered: after a large document's objects are all freed, at most one
// batch of its slabs is still in memory.
TEST(Arena, EmptiedSlabsGiveTheirPagesBack) {
    constexpr std::size_t kSlabs = 3 * z5pool::kReleaseBatch;
    constexpr std::size_t kSize = 512;
    constexpr std::size_t kPerSlab = (z5pool::kSlabSize - 64) / kSize;
    Arena* arena = Arena::Create();
    std::vector<void*> slots;
    std::set<uintptr_t> slabs;
    for (std::size_t i = 0; i < kSlabs * kPerSlab; ++i) {
        void* p = arena->Allocate(kSize);
        std::memset(p, 0x77, kSize);
        slots.push_back(p);
        slabs.insert(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(z5pool::kSlabSize - 1));
    }
    ASSERT_GE(slabs.size(), kSlabs);
    arena->Close();
    for (void* p : slots) Arena::Free(p);

    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(z5pool::kSlabSize / std::size_t(page));
    std::size_t resident = 0;
    for (uintptr_t slab : slabs) {
        ASSERT_EQ(mincore(reinterpret_cast<void*>(slab), z5pool::kSlabSize, pages.data()), 0);
        for (unsigned char in : pages)
            if (in & 1) {
                ++resident;
                break;
            }
    }
    EXPECT_LE(resident, z5pool::kReleaseBatch);
}

// An empty arena goes at once when closed; a scope makes an arena current
// on its thread only, and scopes nest.
TEST(Arena, ScopesAreThreadLocalAndNest) {
    Arena* outer = Arena::Create();
    Arena* inner = Arena::Create();
    EXPECT_EQ(&z5pool::Current(), &Arena::Shared());
    {
        z5pool::ArenaScope a(outer);
        EXPECT_EQ(&z5pool::Current(), outer);
        {
            z5pool::ArenaScope b(inner);
            EXPECT_EQ(&z5pool::Current(), inner);
            Arena* seen = nullptr;
            std::thread([&] { seen = &z5pool::Current(); }).join();
            EXPECT_EQ(seen, &Arena::Shared());
        }
        EXPECT_EQ(&z5pool::Current(), outer);
    }
    EXPECT_EQ(&z5pool::Current(), &Arena::Shared());
    inner->Close();
    outer->Close();
}

// Slots made on one thread may be freed on others while the first goes on
// making more.
TEST(Arena, FreesFromOtherThreads) {
    Arena* arena = Arena::Create();
    std::vector<void*> first;
    for (int i = 0; i < 4000; ++i) first.push_back(arena->Allocate(32));
    std::thread freer([&] {
        for (void* p : first) Arena::Free(p);
    });
    std::vector<void*> second;
    for (int i = 0; i < 4000; ++i) second.push_back(arena->Allocate(32));
    freer.join();
    EXPECT_EQ(arena->LiveSlots(), second.size());
    arena->Close();
    for (void* p : second) Arena::Free(p);
}

// A pooled class: made and freed through its own operators, in an arena
// made current or in the shared one; placement new still works.
struct Pooled {
    explicit Pooled(int v) : value(v) {}
    virtual ~Pooled() = default;
    int value;
    Z5_POOLED_CLASS
};
struct BigPooled : Pooled {
    BigPooled() : Pooled(7) {}
    char payload[z5pool::kMaxSlot] = {};
};

TEST(Arena, PooledClassesUseTheCurrentArena) {
    Arena* arena = Arena::Create();
    Pooled* a = nullptr;
    Pooled* big = nullptr;
    {
        z5pool::ArenaScope scope(arena);
        a = new Pooled(1);
        big = new BigPooled; // too large for a slot: the global heap
    }
    Pooled* b = new Pooled(2);
#if defined(__SANITIZE_ADDRESS__)
#define Z5_TEST_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Z5_TEST_POOL_BYPASSED 1
#endif
#endif
#ifndef Z5_TEST_POOL_BYPASSED
    // Under AddressSanitizer every object goes to the global heap.
    EXPECT_EQ(arena->LiveSlots(), 1u);
#endif
    alignas(Pooled) unsigned char place[sizeof(Pooled)];
    Pooled* c = new (place) Pooled(3);
    EXPECT_EQ(a->value + b->value + c->value + big->value, 13);
    c->~Pooled();
    arena->Close();
    delete a;
    delete b;
    delete big;
}

} // namespace

#undef Z5_TEST_POOL_BYPASSED

}  // namespace pool_test
