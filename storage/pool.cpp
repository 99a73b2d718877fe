#include "storage/pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define Z5_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Z5_POOL_BYPASS 1
#endif
#endif
#ifndef Z5_POOL_BYPASS
#define Z5_POOL_BYPASS 0
#endif

namespace z5pool {

// The head of a slab; its slots follow, each slotSize bytes.
struct Arena::Slab {
    Arena* arena;
    Slab* prev; // in the size class's list of slabs with free slots
    Slab* next;
    void* free;       // freed slots, linked through their first word
    uint32_t live;    // slots handed out and not freed
    uint32_t bumped;  // slots ever handed out from the untouched tail
    uint32_t capacity;
    uint16_t slotSize;
    uint16_t cls;
    bool listed; // in the list of slabs with free slots

    char* FirstSlot() { return reinterpret_cast<char*>(this) + kHeader; }
    bool Full() const { return !free && bumped == capacity; }
    static constexpr std::size_t kHeader = 64;
};

namespace {

static_assert(sizeof(void*) <= kGranule);

thread_local Arena* t_current = nullptr;

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

// Slabs come from chunks of 64 mapped at once, aligned to the slab size. A
// slab given back keeps its address for the next arena that needs one. Its
// pages go back to the system in batches: one call for each run of adjacent
// slabs, as each call costs the whole process a flush of its address
// translations. A slab given back and not yet released serves first, its
// pages still in memory.
constexpr std::size_t kChunkSlabs = 64;

std::mutex g_slabsMutex;

struct SlabStore {
    std::vector<void*> released; // pages given back to the system
    std::vector<void*> pending;  // pages still held, released with the batch
};

// Made at the first slab asked for, which may be during another file's static
// initialisation; never destroyed, as slabs are given back at any point of
// the exit.
SlabStore& Store() {
    static auto* store = new SlabStore;
    return *store;
}

void* TakeSlab() {
    std::lock_guard<std::mutex> lock(g_slabsMutex);
    SlabStore& store = Store();
    if (!store.pending.empty()) {
        void* slab = store.pending.back();
        store.pending.pop_back();
        return slab;
    }
    if (store.released.empty()) {
        const std::size_t chunk = kChunkSlabs * kSlabSize;
        // Populated at once: the slabs are wanted soon, and one call maps
        // their pages cheaper than a fault for each.
        void* raw = mmap(nullptr, chunk + kSlabSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + kSlabSize - 1) & ~uintptr_t(kSlabSize - 1);
        if (aligned > start) munmap(raw, aligned - start);
        if (const std::size_t tail = kSlabSize - (aligned - start))
            munmap(reinterpret_cast<void*>(aligned + chunk), tail);
        store.released.reserve(store.released.size() + kChunkSlabs);
        for (std::size_t i = kChunkSlabs; i-- > 0;)
            store.released.push_back(reinterpret_cast<void*>(aligned + i * kSlabSize));
    }
    void* slab = store.released.back();
    store.released.pop_back();
    return slab;
}

// Gives the pages of the slabs back to the system, a call for each run of
// adjacent slabs; sorts the slabs.
void Release(std::vector<void*>& slabs) {
    std::sort(slabs.begin(), slabs.end());
    for (std::size_t i = 0; i < slabs.size();) {
        std::size_t j = i + 1;
        while (j < slabs.size() && static_cast<char*>(slabs[j]) == static_cast<char*>(slabs[j - 1]) + kSlabSize) ++j;
        madvise(slabs[i], (j - i) * kSlabSize, MADV_DONTNEED);
        i = j;
    }
}

void GiveSlab(void* slab) {
    std::vector<void*> batch;
    {
        std::lock_guard<std::mutex> lock(g_slabsMutex);
        SlabStore& store = Store();
        store.pending.push_back(slab);
        if (store.pending.size() < kReleaseBatch) return;
        batch.swap(store.pending);
    }
    // Released outside the lock: other threads may take and give slabs
    // meanwhile; the batch's slabs are nobody's until they are listed again.
    Release(batch);
    std::lock_guard<std::mutex> lock(g_slabsMutex);
    SlabStore& store = Store();
    store.released.insert(store.released.end(), batch.begin(), batch.end());
}

} // namespace

Arena* Arena::Create() { return new Arena; }

Arena& Arena::Shared() {
    // Never closed or destroyed: objects of static holders may be freed at
    // any point of the exit.
    static Arena* shared = new Arena;
    return *shared;
}

Arena::Slab* Arena::NewSlab(std::size_t cls) {
    static_assert(sizeof(Slab) <= Slab::kHeader);
    auto* slab = static_cast<Slab*>(TakeSlab());
    slab->arena = this;
    slab->prev = slab->next = nullptr;
    slab->free = nullptr;
    slab->live = slab->bumped = 0;
    slab->slotSize = uint16_t((cls + 1) * kGranule);
    slab->cls = uint16_t(cls);
    slab->capacity = uint32_t((kSlabSize - Slab::kHeader) / slab->slotSize);
    slab->listed = true;
    Slab*& head = classes_[cls].partial;
    slab->next = head;
    if (head) head->prev = slab;
    head = slab;
    ++slabs_;
    return slab;
}

void Arena::Unlink(Slab*& head, Slab* slab) {
    if (slab->prev)
        slab->prev->next = slab->next;
    else
        head = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->listed = false;
}

void* Arena::Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size ? size : 1);
    std::lock_guard<std::mutex> lock(mutex_);
    Slab* slab = classes_[cls].partial;
    if (!slab) slab = NewSlab(cls);
    void* p;
    if (slab->free) {
        p = slab->free;
        slab->free = *static_cast<void**>(p);
    } else {
        p = slab->FirstSlot() + std::size_t(slab->bumped) * slab->slotSize;
        ++slab->bumped;
    }
    ++slab->live;
    ++live_;
    if (slab->Full()) Unlink(classes_[cls].partial, slab);
    return p;
}

void Arena::Free(void* p) {
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kSlabSize - 1));
    slab->arena->FreeSlot(slab, p);
}

void Arena::FreeSlot(Slab* slab, void* p) {
    bool gone = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        *static_cast<void**>(p) = slab->free;
        slab->free = p;
        --slab->live;
        --live_;
        Slab*& head = classes_[slab->cls].partial;
        if (slab->live == 0 && (closed_ || head != slab || slab->next)) {
            // An empty slab goes back, unless it is the only one of its size
            // in an open arena (the next object of that size would want a
            // new one at once).
            if (slab->listed) Unlink(head, slab);
            GiveSlab(slab);
            --slabs_;
            gone = closed_ && slabs_ == 0;
        } else if (!slab->listed) {
            slab->listed = true;
            slab->prev = nullptr;
            slab->next = head;
            if (head) head->prev = slab;
            head = slab;
        }
    }
    if (gone) delete this;
}

void Arena::Close() {
    bool gone = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        for (SizeClass& c : classes_) {
            for (Slab* slab = c.partial; slab;) {
                Slab* next = slab->next;
                if (slab->live == 0) {
                    Unlink(c.partial, slab);
                    GiveSlab(slab);
                    --slabs_;
                }
                slab = next;
            }
        }
        gone = slabs_ == 0;
    }
    if (gone) delete this;
}

std::size_t Arena::SlabCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slabs_;
}

std::size_t Arena::LiveSlots() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

ArenaScope::ArenaScope(Arena* arena) : previous_(t_current) { t_current = arena; }

ArenaScope::~ArenaScope() { t_current = previous_; }

Arena& Current() { return t_current ? *t_current : Arena::Shared(); }

void* PoolNew(std::size_t size) {
    if (Z5_POOL_BYPASS || size > kMaxSlot) return ::operator new(size);
    return Current().Allocate(size);
}

void PoolDelete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (Z5_POOL_BYPASS || size > kMaxSlot) {
        ::operator delete(p);
        return;
    }
    Arena::Free(p);
}

} // namespace z5pool
