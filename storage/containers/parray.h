#pragma once
// Pointer arrays that own their items:
//   PArray<T>    deletes its items through their (virtual) destructors when the
//                owns flag is set;
//   SPArray<T>   a PArray kept sorted by the pointed-to items;
//   FDPArray<T>  passes its items to a deleter function instead;
//   PIArray<T>, PMIArray<T>  reach one PArray<T> through a virtual base, so that
//                several classes of one hierarchy share the array.
//
// An owning array deletes exactly what it holds, each slot once: an owner must
// not put the same pointer into it twice. While an item is being deleted,
// ItemBeingDeleted() names it, so a destructor that looks into its owner can
// recognise the object being removed; the array has already forgotten it.
#include "storage/containers/rparray.h"

namespace z5containers {

// The deleting members shared by the owning pointer arrays. Derived says
// whether it disposes of items at all (CanDispose), whether it holds them by
// default (Holds) and how one item goes (Dispose).
template <class T, class Derived>
class OwningPointers : public RPArray<T> {
public:
    const T* ItemBeingDeleted() const { return deleting_; }

    // Forgets every item at once, then disposes of them in index order.
    void DeleteAll() {
        uint32_t n = this->count_;
        this->count_ = 0;
        if (!Self().CanDispose()) return;
        for (uint32_t i = 0; i < n; ++i) {
            T* item = this->items_[i];
            this->items_[i] = nullptr;
            Pass(item);
        }
    }

    // DelAlways, or DelDefault when the array holds its items, disposes of
    // them; otherwise they are only forgotten.
    void Flush(int del = DelDefault) {
        if (Deletes(del))
            DeleteAll();
        else
            this->count_ = 0;
    }

    // Removes slot i. Returns the item, or null when it was disposed of.
    T* DetachAt(uint32_t i, int del = DelForget) {
        T* item = this->items_[i];
        this->RemoveAt(i);
        if (!Deletes(del)) return item;
        Pass(item);
        return nullptr;
    }
    // DetachAt at the index of p; null when p is absent.
    T* Detach(const T* p, int del = DelForget) {
        int i = this->IndexOf(p);
        return i < 0 ? nullptr : DetachAt(uint32_t(i), del);
    }

    // 1. clear: flush by default; 2. a smaller n disposes of the held items
    // above n, the last first, and cuts the count; 3. reallocates to n slots.
    void SetSize(uint32_t n, bool clear) {
        if (clear && this->count_) Flush(DelDefault);
        if (n < this->count_) {
            if (Self().Holds()) {
                if (n == 0)
                    Flush(DelDefault);
                else
                    while (this->count_ > n) DetachAt(this->count_ - 1, DelDefault);
            }
            this->count_ = n;
        }
        this->ReallocItems(n);
    }

protected:
    OwningPointers(uint32_t capacity, uint16_t delta) : RPArray<T>(capacity, delta) {}
    OwningPointers(const OwningPointers&) = delete;
    OwningPointers& operator=(const OwningPointers&) = delete;
    ~OwningPointers() override = default;

    bool Deletes(int del) const {
        return Self().CanDispose() && (del == DelAlways || (del == DelDefault && Self().Holds()));
    }

    // Disposes of one item (a null slot is skipped), naming it meanwhile.
    template <class Fn>
    void Pass(T* item, Fn dispose) {
        if (!item) return;
        deleting_ = item;
        dispose(item);
        deleting_ = nullptr;
    }
    void Pass(T* item) {
        Pass(item, [this](T* p) { Self().Dispose(p); });
    }

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    Derived& Self() { return static_cast<Derived&>(*this); }

    T* deleting_ = nullptr;
};

} // namespace z5containers

template <class T>
class PArray : public z5containers::OwningPointers<T, PArray<T>> {
public:
    explicit PArray(uint32_t capacity = 0, uint16_t delta = 1, bool owns = true)
        : z5containers::OwningPointers<T, PArray<T>>(capacity, delta), owns_(owns) {}
    ~PArray() override {
        if (owns_) this->DeleteAll();
    }

    bool Owns() const { return owns_; }
    void SetOwns(bool owns) { owns_ = owns; }

private:
    friend class z5containers::OwningPointers<T, PArray<T>>;
    bool CanDispose() const { return true; }
    bool Holds() const { return owns_; }
    void Dispose(T* item) { delete item; }

    bool owns_;
};

// An owning pointer array sorted by the pointed-to items (Order::Less and
// Order::Equal on T, by default T's operators), without two equal items.
template <class T, class Order = z5containers::NaturalOrder<T>>
class SPArray : public PArray<T> {
public:
    explicit SPArray(uint32_t capacity = 0, uint16_t delta = 1, bool owns = true)
        : PArray<T>(capacity, delta, owns) {}

    // Inserts the item at its sorted place unless an equal item is present.
    // Returns the item when inserted; null (the item not taken, so still the
    // caller's) with the index of the equal item otherwise.
    T* Add(T* item, int& index) {
        z5containers::SortedPlace place = Search(*item);
        index = int(place.index);
        if (place.found) return nullptr;
        RPArray<T>::InsertAt(place.index, item);
        return item;
    }
    T* Add(T* item) {
        int index;
        return Add(item, index);
    }

    // Index of the item equal to the given one, -1 when none.
    int Find(const T& item) const {
        z5containers::SortedPlace place = Search(item);
        return place.found ? int(place.index) : -1;
    }
    // Index of the equal item (found true) or where the item would go.
    int FindPlace(const T& item, bool& found) const {
        z5containers::SortedPlace place = Search(item);
        found = place.found;
        return int(place.index);
    }

private:
    z5containers::SortedPlace Search(const T& item) const {
        T* const* items = this->items_;
        return z5containers::SortedSearch<Order>(this->count_, item,
                                                 [items](uint32_t i) -> const T& { return *items[i]; });
    }

    // Unsorted insertion would break the order.
    using RPArray<T>::InsertAt;
    using RPArray<T>::InsertAfter;
    using RPArray<T>::AddArray;
    using RPArray<T>::InsertArray;
};

// A pointer array that hands its items to a deleter function; without a deleter
// it disposes of nothing.
template <class T>
class FDPArray : public z5containers::OwningPointers<T, FDPArray<T>> {
    using Base = z5containers::OwningPointers<T, FDPArray<T>>;

public:
    using Deleter = void (*)(T*);

    explicit FDPArray(uint32_t capacity = 0, uint16_t delta = 1, Deleter deleter = nullptr)
        : Base(capacity, delta), deleter_(deleter) {}
    ~FDPArray() override { this->DeleteAll(); }

    Deleter GetDeleter() const { return deleter_; }
    void SetDeleter(Deleter deleter) { deleter_ = deleter; }

    using Base::DetachAt;
    // Removes slot i and passes the item to fn when one is given (null
    // returned); without fn the item is returned.
    T* DetachAt(uint32_t i, Deleter fn) {
        T* item = this->items_[i];
        this->RemoveAt(i);
        if (!fn) return item;
        this->Pass(item, fn);
        return nullptr;
    }

private:
    friend Base;
    bool CanDispose() const { return deleter_ != nullptr; }
    bool Holds() const { return deleter_ != nullptr; }
    void Dispose(T* item) { deleter_(item); }

    Deleter deleter_;
};

// The operations shared by the classes that reach their PArray through a
// virtual base.
template <class T>
class PIArrayOps : public virtual PArray<T> {
public:
    PIArrayOps() : PArray<T>() {}

    // Calls fn(item) for every item in index order, reading the count anew
    // before each call (fn may remove items).
    template <class Fn>
    void ForEach(Fn fn) {
        for (uint32_t i = 0; i < this->count_; ++i) fn(this->items_[i]);
    }
    template <class Fn, class Data>
    void ForEach(Fn fn, Data data) {
        for (uint32_t i = 0; i < this->count_; ++i) fn(this->items_[i], data);
    }

    // The first index at or after start for which fn(item, data) is true;
    // -1 when the count is passed.
    template <class Fn, class Data>
    int FirstThat(Fn fn, Data data, uint32_t start = 0) const {
        for (uint32_t i = start; i < this->count_; ++i)
            if (fn(this->items_[i], data)) return int(i);
        return -1;
    }
};

// A PArray<T> held as a virtual base (the class registry keeps its classes in
// one).
template <class T>
class PIArray : public PIArrayOps<T> {
public:
    explicit PIArray(uint32_t capacity = 0, uint16_t delta = 1, bool owns = true)
        : PArray<T>(capacity, delta, owns) {}
};

// The same for classes that mix several such arrays in (option containers).
template <class T>
class PMIArray : public PIArrayOps<T> {
public:
    explicit PMIArray(uint32_t capacity = 0, uint16_t delta = 1, bool owns = true)
        : PArray<T>(capacity, delta, owns) {}
};
