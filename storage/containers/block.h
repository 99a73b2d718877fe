#pragma once
// The storage block shared by every array template: one block from realloc,
// items handled bytewise, and the one growth rule of the whole family.
//
// Items are raw memory: no constructor or destructor of an item ever runs, so
// only trivially copyable types (numbers, points, small records, pointers) may be
// kept. A request for 0 slots frees the block and leaves a null pointer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

// How an owning container empties itself (passed as an integer, also across
// library boundaries).
enum DelType : int {
    DelDefault = 0, // delete the items only when the container owns them
    DelForget = 1,  // only forget the items
    DelAlways = 2,  // delete the items whatever the owns flag says
};

namespace z5containers {

// Growth step of a full array: a delta of 3 or more is taken as it is; otherwise
// an eighth of the count once the count reaches 32, else 4, at most 1024.
constexpr uint32_t GrowthStep(uint32_t count, uint16_t delta) {
    if (delta >= 3) return delta;
    uint32_t step = count >= 32 ? count / 8 : 4;
    return step > 1024 ? 1024 : step;
}

// count + n, refusing a total that does not fit the 32-bit count.
inline uint32_t CheckedSum(uint32_t count, uint64_t n) {
    uint64_t total = uint64_t(count) + n;
    if (total > UINT32_MAX) throw std::length_error("array count overflow");
    return uint32_t(total);
}

// The fields and primitive operations of one array of trivially copyable items.
template <class Item>
class Block {
    static_assert(std::is_trivially_copyable_v<Item>,
                  "array items are copied bytewise: use a trivially copyable type");

public:
    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    uint16_t Delta() const { return delta_; }
    bool IsEmpty() const { return count_ == 0; }

    // Raises the growth step to d when d is larger; never lowers it.
    void SetMaxDelta(uint16_t d) {
        if (d > delta_) delta_ = d;
    }

    // When fewer than n slots are free and n also exceeds the free slots plus
    // the growth step, grows to exactly count + n; otherwise the next additions
    // grow by the step.
    void Reserve(uint32_t n) {
        uint32_t free = capacity_ - count_;
        if (free >= n) return;
        if (uint64_t(n) > uint64_t(free) + GrowthStep(count_, delta_)) Resize(CheckedSum(count_, n));
    }

    // When fewer than n slots are free, grows to exactly count + n.
    void ReserveExact(uint32_t n) {
        if (capacity_ - count_ < n) Resize(CheckedSum(count_, n));
    }

    // Gives back the slots above the count.
    void Adjust() {
        if (capacity_ > count_) Resize(count_);
    }

protected:
    Block(uint32_t capacity, uint16_t delta) : delta_(delta) { Resize(capacity); }
    Block(const Block& other) : delta_(other.delta_) {
        Resize(other.capacity_);
        CopyIn(0, other.items_, other.count_);
        count_ = other.count_;
    }
    ~Block() { std::free(items_); }
    Block& operator=(const Block&) = delete;

    // Reallocates to exactly n slots (when n differs from the capacity); the
    // count is cut to n when above it. A failed reallocation keeps the block and
    // throws: the items are never lost silently.
    void Resize(uint32_t n) {
        if (n == capacity_) return;
        if (n == 0) {
            std::free(items_);
            items_ = nullptr;
        } else {
            void* p = std::realloc(items_, size_t(n) * sizeof(Item));
            if (!p) throw std::bad_alloc();
            items_ = static_cast<Item*>(p);
        }
        capacity_ = n;
        if (count_ > n) count_ = n;
    }

    // Makes room for one more item by the growth step when full.
    void GrowIfFull() {
        if (count_ == capacity_) Resize(CheckedSum(capacity_, GrowthStep(count_, delta_)));
    }

    // Makes room for n more items; a block that must grow grows by at least
    // the growth step, as n additions one at a time would.
    void GrowFor(uint32_t n) {
        if (capacity_ - count_ >= n) return;
        const uint32_t step = GrowthStep(count_, delta_);
        Resize(CheckedSum(count_, n > step ? n : step));
    }

    // Opens a gap of n slots at index i (i <= count); capacity must suffice.
    void OpenGap(uint32_t i, uint32_t n) {
        if (i < count_)
            std::memmove(static_cast<void*>(items_ + i + n), items_ + i, size_t(count_ - i) * sizeof(Item));
        count_ += n;
    }

    // Closes the slot at index i (i < count).
    void CloseGap(uint32_t i) {
        if (i + 1 < count_)
            std::memmove(static_cast<void*>(items_ + i), items_ + i + 1,
                         size_t(count_ - i - 1) * sizeof(Item));
        --count_;
    }

    void CopyIn(uint32_t at, const Item* from, uint32_t n) {
        if (n) std::memcpy(static_cast<void*>(items_ + at), from, size_t(n) * sizeof(Item));
    }

    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    uint16_t delta_ = 1;
    Item* items_ = nullptr;
};

// Relations of sorted containers: T's own less-than and equality by default.
template <class T>
struct NaturalOrder {
    static bool Less(const T& a, const T& b) { return a < b; }
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// Result of the search shared by the sorted containers.
struct SortedPlace {
    uint32_t index; // where the item stands, or where it would be inserted
    bool found;     // an equal item stands at index
};

// The search by halving of the sorted containers (both sorted arrays use the
// same steps, so every instance behaves alike). `at(i)` gives item i.
template <class Order, class T, class At>
SortedPlace SortedSearch(uint32_t n, const T& item, At at) {
    if (n == 0) return {0, false};
    if (Order::Less(item, at(0))) return {0, false};
    if (Order::Less(at(n - 1), item)) return {n, false};
    if (n == 1) return {0, true};
    if (n == 2) {
        if (Order::Equal(item, at(0))) return {0, true};
        return {1, Order::Equal(item, at(1))};
    }
    uint32_t lo = 0, hi = n - 1;
    while (lo + 1 < hi) {
        if (Order::Equal(item, at(lo))) return {lo, true};
        if (Order::Equal(item, at(hi))) return {hi, true};
        uint32_t mid = (lo + hi) / 2;
        if (Order::Less(at(mid), item))
            lo = mid;
        else if (Order::Less(item, at(mid)))
            hi = mid;
        else
            return {mid, true};
    }
    return {hi, false};
}

} // namespace z5containers
