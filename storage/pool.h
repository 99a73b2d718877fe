#pragma once
// Pooled storage for the many small objects a document is made of.
//
// An Arena hands out slots of a few sizes from slabs of 16 KiB, one size to a
// slab, with no bookkeeping in front of each slot: a freed slot goes on its
// slab's free list and serves the next object of that size, and a slab whose
// last slot is freed gives its pages back to the system (in batches of
// kReleaseBatch slabs). Slabs are mapped 64 at a time and aligned to their
// size, so a slot finds its slab, and the slab its arena, from the address
// alone; objects may therefore be freed one by one, in any order, on any
// thread, also after their arena was closed.
//
// Classes take part by routing their operator new and delete through
// PoolNew and PoolDelete. A new object goes to the arena made current on the
// thread by an ArenaScope (a document being read), else to one arena shared
// by the process. A document owns its arena and closes it when it goes:
// slabs still holding objects (objects handed to someone else) stay until
// their last object is freed, then the arena itself goes.
//
// Sizes above kMaxSlot go to the global heap. Builds with AddressSanitizer
// route everything to the global heap, so the sanitizer sees every object.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace z5pool {

inline constexpr std::size_t kSlabSize = 16 * 1024;
inline constexpr std::size_t kGranule = 8;
inline constexpr std::size_t kMaxSlot = 512;
// Empty slabs are held until this many have gathered, then their pages go
// back to the system together.
inline constexpr std::size_t kReleaseBatch = 256;

class Arena {
public:
    // A new open arena; Close ends the caller's hold on it.
    static Arena* Create();
    // The arena shared by the process (never closed).
    static Arena& Shared();

    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // A slot of at least size bytes (1 to kMaxSlot), aligned to 8; throws
    // std::bad_alloc when no memory is left.
    void* Allocate(std::size_t size);
    // Frees a slot of any arena; p must come from Allocate.
    static void Free(void* p);

    // The holder lets go: no new slots are handed out afterwards (Allocate
    // is the holder's alone), and the arena goes with its last slab.
    void Close();

    // Slabs and slots in use (for tests and measurements).
    std::size_t SlabCount() const;
    std::size_t LiveSlots() const;

private:
    struct Slab;
    struct SizeClass {
        Slab* partial = nullptr; // slabs with free slots, current first
    };
    static constexpr std::size_t kClasses = kMaxSlot / kGranule;

    Arena() = default;
    ~Arena() = default;
    Slab* NewSlab(std::size_t cls);
    void FreeSlot(Slab* slab, void* p);
    static void Unlink(Slab*& head, Slab* slab);

    mutable std::mutex mutex_;
    SizeClass classes_[kClasses];
    std::size_t slabs_ = 0;
    std::size_t live_ = 0;
    bool closed_ = false;
};

// Makes the arena current on this thread for the scope's life (null: the
// shared arena); scopes nest.
class ArenaScope {
public:
    explicit ArenaScope(Arena* arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    Arena* previous_;
};

// Holds an arena and closes it when it goes (a document's hold on its own).
class ArenaHold {
public:
    ArenaHold() = default;
    explicit ArenaHold(Arena* arena) : arena_(arena) {}
    ~ArenaHold() { Reset(); }
    ArenaHold(ArenaHold&& other) noexcept : arena_(other.arena_) { other.arena_ = nullptr; }
    ArenaHold& operator=(ArenaHold&& other) noexcept {
        if (this != &other) {
            Reset(other.arena_);
            other.arena_ = nullptr;
        }
        return *this;
    }
    // Closes the arena held (if any) and holds the given one.
    void Reset(Arena* arena = nullptr) {
        if (arena_) arena_->Close();
        arena_ = arena;
    }
    Arena* Get() const { return arena_; }

private:
    Arena* arena_ = nullptr;
};

// The arena new objects go to on this thread.
Arena& Current();

// operator new and delete of a pooled class (size: the size of the object
// being made or freed, as a class's sized operator delete receives it).
void* PoolNew(std::size_t size);
void PoolDelete(void* p, std::size_t size) noexcept;

} // namespace z5pool

// Declares the operators of a class whose objects live in the arenas. The
// placement forms stay usable.
#define Z5_POOLED_CLASS                                                                                 \
    static void* operator new(std::size_t size) { return z5pool::PoolNew(size); }                      \
    static void operator delete(void* p, std::size_t size) noexcept { z5pool::PoolDelete(p, size); }   \
    static void* operator new(std::size_t, void* where) noexcept { return where; }                     \
    static void operator delete(void*, void*) noexcept {}
