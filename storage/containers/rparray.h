#pragma once
// RPArray<T>: an array of pointers that does not own its items. Pointer
// identity is the only comparison.
#include "storage/containers/block.h"

template <class T>
class RPArray : public z5containers::Block<T*> {
    using Base = z5containers::Block<T*>;

public:
    explicit RPArray(uint32_t capacity = 0, uint16_t delta = 1) : Base(capacity, delta) {}
    RPArray(const RPArray& other) : Base(other) {}
    RPArray& operator=(const RPArray& other) {
        if (this != &other) {
            this->count_ = 0;
            AddArray(other);
        }
        return *this;
    }
    virtual ~RPArray() = default;

    T* operator[](uint32_t i) const { return this->items_[i]; }
    T*& operator[](uint32_t i) { return this->items_[i]; }
    T** GetAddr() const { return this->items_; }
    T* const* begin() const { return this->items_; }
    T* const* end() const { return this->items_ + this->count_; }

    // Reallocates to exactly n slots; a count above n is cut to n.
    void ReallocItems(uint32_t n) { this->Resize(n); }

    // Appends the pointer.
    void Add(T* p) {
        this->GrowIfFull();
        this->items_[this->count_++] = p;
    }

    // Stores p at i; an index above the count appends.
    void InsertAt(uint32_t i, T* p) {
        if (i > this->count_) i = this->count_;
        this->GrowIfFull();
        this->OpenGap(i, 1);
        this->items_[i] = p;
    }

    // Stores p after slot i; an empty array appends, an index above the last is
    // taken as the last.
    void InsertAfter(T* p, uint32_t i) {
        if (this->count_ == 0) {
            Add(p);
            return;
        }
        if (i > this->count_ - 1) i = this->count_ - 1;
        InsertAt(i + 1, p);
    }

    // Appends every pointer of the other array (exact growth).
    void AddArray(const RPArray& other) { InsertArray(other, this->count_); }

    // Inserts the other's pointers at i, keeping their order; an index above
    // the count appends.
    void InsertArray(const RPArray& other, uint32_t i) {
        uint32_t n = other.count_;
        if (n == 0) return;
        if (i > this->count_) i = this->count_;
        if (&other == this) { // inserting an array into itself: copy it first
            RPArray copy(other);
            InsertArray(copy, i);
            return;
        }
        this->ReserveExact(n);
        this->OpenGap(i, n);
        this->CopyIn(i, other.items_, n);
    }

    // Index of the slot holding exactly p, -1 when none.
    int IndexOf(const T* p) const {
        for (uint32_t i = 0; i < this->count_; ++i)
            if (this->items_[i] == p) return int(i);
        return -1;
    }
    bool IsExist(const T* p) const { return IndexOf(p) != -1; }

    // Forgets slot i (the item itself is untouched).
    void RemoveAt(uint32_t i) { this->CloseGap(i); }
    // Forgets p; true when it was present.
    bool Remove(const T* p) {
        int i = IndexOf(p);
        if (i < 0) return false;
        RemoveAt(uint32_t(i));
        return true;
    }
    // Forgets every pointer, keeping the block.
    void DetachAll() { this->count_ = 0; }
};
