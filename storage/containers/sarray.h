#pragma once
// Value arrays: SArray<T> and the sorted SSArray<T>.
//
// Items are trivially copyable values kept in one realloc'd block and handled
// bytewise (see block.h). Index arguments must lie inside the count unless a
// member says otherwise.
#include <cstdlib>

#include "storage/containers/block.h"

template <class T>
class SArray : public z5containers::Block<T> {
    using Base = z5containers::Block<T>;

public:
    explicit SArray(uint32_t capacity = 0, uint16_t delta = 1) : Base(capacity, delta) {}
    // Copies the delta and the items; the capacity is the other's.
    SArray(const SArray& other) : Base(other) {}
    virtual ~SArray() = default;

    // Copies the other's items (exact growth); the delta stays.
    SArray& operator=(const SArray& other) {
        if (this != &other) {
            this->count_ = 0;
            this->ReserveExact(other.count_);
            this->CopyIn(0, other.items_, other.count_);
            this->count_ = other.count_;
        }
        return *this;
    }

    T& operator[](uint32_t i) { return this->items_[i]; }
    const T& operator[](uint32_t i) const { return this->items_[i]; }
    T* GetAddr() { return this->items_; }
    const T* GetAddr() const { return this->items_; }
    T* begin() { return this->items_; }
    T* end() { return this->items_ + this->count_; }
    const T* begin() const { return this->items_; }
    const T* end() const { return this->items_ + this->count_; }

    // When n differs from the capacity, reallocates to exactly n slots; then
    // clear empties the array, else a count above n is cut to n.
    void ReallocItems(uint32_t n, bool clear) {
        this->Resize(n);
        if (clear) this->count_ = 0;
    }
    // SetCapacity(0, true) empties the array and frees its block.
    void SetCapacity(uint32_t n, bool clear = false) { ReallocItems(n, clear); }

    // Appends a copy of the item; returns its slot.
    T* Add(const T& item) {
        T copy = item; // the item may live in this array's block
        T* slot = Add();
        *slot = copy;
        return slot;
    }
    // Appends an uninitialised slot and returns it.
    T* Add() {
        this->GrowIfFull();
        return &this->items_[this->count_++];
    }

    // Inserts at i (i may equal the count).
    T* InsertAt(uint32_t i, const T& item) {
        T copy = item;
        this->GrowIfFull();
        this->OpenGap(i, 1);
        this->items_[i] = copy;
        return &this->items_[i];
    }
    // Inserts n copies of the item at i (i may equal the count), the items
    // from i on moved once; returns the first copy's slot (null for n = 0).
    T* InsertCopies(uint32_t i, uint32_t n, const T& item) {
        if (n == 0) return nullptr;
        T copy = item;
        this->GrowFor(n);
        this->OpenGap(i, n);
        for (uint32_t q = 0; q < n; ++q) this->items_[i + q] = copy;
        return &this->items_[i];
    }
    // Inserts after slot i (i below the count).
    T* InsertAfter(const T& item, uint32_t i) { return InsertAt(i + 1, item); }
    // Inserts before the first item equal to existing; null when it is absent.
    T* InsertBefore(const T& existing, const T& item) {
        int i = Find(existing);
        return i < 0 ? nullptr : InsertAt(uint32_t(i), item);
    }

    // Adds n uninitialised items (exact growth); null for n = 0.
    T* AppendItems(uint32_t n) {
        if (n == 0) return nullptr;
        this->ReserveExact(n);
        T* first = this->items_ + this->count_;
        this->count_ += n;
        return first;
    }

    // n copies of the item, nothing else.
    void Fill(uint32_t n, const T& item) {
        T copy = item;
        this->count_ = 0;
        this->ReserveExact(n);
        for (uint32_t i = 0; i < n; ++i) this->items_[i] = copy;
        this->count_ = n;
    }

    // Index of the first item bytewise equal to the given one, -1 when none.
    int Find(const T& item) const {
        for (uint32_t i = 0; i < this->count_; ++i)
            if (std::memcmp(&this->items_[i], &item, sizeof(T)) == 0) return int(i);
        return -1;
    }
    bool IsExist(const T& item) const { return Find(item) != -1; }

    // Removes the first equal item; returns its index or -1.
    int RemoveItem(const T& item) {
        int i = Find(item);
        if (i >= 0) this->CloseGap(uint32_t(i));
        return i;
    }
    // Removes slot i.
    void RemoveAt(uint32_t i) { this->CloseGap(i); }

    // Appends the other's items (exact growth).
    void AddArray(const SArray& other) {
        if (other.count_ == 0) return;
        uint32_t n = other.count_; // the other may be this array
        this->ReserveExact(n);
        this->CopyIn(this->count_, other.items_, n);
        this->count_ += n;
    }

    // Sorts with qsort and a comparison of two item pointers
    // (int(const T*, const T*), negative, zero or positive).
    template <class Compare>
    void Sort(Compare compare) {
        if (this->count_ < 2) return;
        qsort_r(
            this->items_, this->count_, sizeof(T),
            [](const void* a, const void* b, void* c) -> int {
                return (*static_cast<Compare*>(c))(static_cast<const T*>(a), static_cast<const T*>(b));
            },
            &compare);
    }
};

// A value array kept in ascending order without equal items. The relations are
// Order::Less and Order::Equal, by default T's operator< and operator== (a type
// with a tolerance, such as a parameter value, supplies both).
template <class T, class Order = z5containers::NaturalOrder<T>>
class SSArray : public SArray<T> {
public:
    explicit SSArray(uint32_t capacity = 0, uint16_t delta = 1) : SArray<T>(capacity, delta) {}

    // Inserts the item at its place unless an equal item is there. Returns the
    // inserted slot, or null when an equal item exists; index receives the
    // position of the inserted or of the equal item.
    T* AddUnique(const T& item, int& index) {
        z5containers::SortedPlace place = Search(item);
        index = int(place.index);
        if (place.found) return nullptr;
        return SArray<T>::InsertAt(place.index, item);
    }
    T* AddUnique(const T& item) {
        int index;
        return AddUnique(item, index);
    }
    // The same under the name the storage code uses.
    T* Add(const T& item, int& index) { return AddUnique(item, index); }

    // Index of the item equal to the given one, -1 when none.
    int Find(const T& item) const {
        z5containers::SortedPlace place = Search(item);
        return place.found ? int(place.index) : -1;
    }
    bool IsExist(const T& item) const { return Find(item) != -1; }

    // Index of the equal item (found true) or where the item would go.
    int FindPlace(const T& item, bool& found) const {
        z5containers::SortedPlace place = Search(item);
        found = place.found;
        return int(place.index);
    }

    // Removes the item equal to the given one; its index or -1.
    int RemoveItem(const T& item) {
        int i = Find(item);
        if (i >= 0) this->RemoveAt(uint32_t(i));
        return i;
    }

private:
    z5containers::SortedPlace Search(const T& item) const {
        const T* items = this->items_;
        return z5containers::SortedSearch<Order>(this->count_, item,
                                                 [items](uint32_t i) -> const T& { return items[i]; });
    }

    // Unsorted insertion would break the order.
    using SArray<T>::Add;
    using SArray<T>::InsertAt;
    using SArray<T>::InsertCopies;
    using SArray<T>::InsertAfter;
    using SArray<T>::InsertBefore;
};
