/*
 * Decides whether object types and line styles pass an output pass, by keeping lists of what is
 * disabled. Types sit unsorted in a fixed array ended by -1, allocated when the first type is
 * disabled; style ids sit in a sorted array searched by halving. Both questions look at the
 * pass-all counter first, and a raised counter overrides the lists. The filter owns its type
 * array, so copies and assignments duplicate the contents.
 */
#include "drawing/model/filter.h"

#include <algorithm>
#include <cstring>

namespace {

// The first index whose value is not below v.
uint32_t LowerBound(const IDArray& ids, uint16_t v) {
    // Values before lo are below v, and those from hi on are not. For 3, 7, 9 and v = 7 the middle
    // index 1 sets hi to 1, index 0 then sets lo to 1, and 1 is returned. If all values are below
    // v the result is Count(), so callers check the bound before indexing.
    uint32_t lo = 0, hi = ids.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (ids[mid].GetValue() < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

WsStyleId* IDArray::Add(const WsStyleId& id) {
    uint32_t at = LowerBound(*this, id.GetValue());
    if (at < Count() && (*this)[at] == id) return nullptr;
    return SArray<WsStyleId>::InsertAt(at, id);
}

int IDArray::Find(const WsStyleId& id) const {
    uint32_t at = LowerBound(*this, id.GetValue());
    return at < Count() && (*this)[at] == id ? int(at) : -1;
}

// The mask is the complement of the flags: 0 enables every bit, while 0x0100 gives 0xFEFF and
// turns off kUserStylesPass.
GrFilter::GrFilter(const MdeObjectType* types, const IDArray* styles, unsigned short flags)
    : mask_(uint16_t(~flags)) {
    SetDisableTypes(types);
    if (styles) styles_ = *styles;
}

GrFilter::GrFilter(const GrFilter& other) : passAll_(other.passAll_), mask_(other.mask_) {
    if (other.types_) {
        types_ = new int32_t[kTypeSlots];
        std::memcpy(types_, other.types_, sizeof(int32_t) * kTypeSlots);
    }
    styles_ = other.styles_;
}

GrFilter& GrFilter::operator=(const GrFilter& other) {
    if (this == &other) return *this;
    passAll_ = other.passAll_;
    mask_ = other.mask_;
    if (other.types_) {
        // The array has a fixed size, so one that is already there is reused.
        if (!types_) types_ = new int32_t[kTypeSlots];
        std::memcpy(types_, other.types_, sizeof(int32_t) * kTypeSlots);
    } else {
        delete[] types_;
        types_ = nullptr;
    }
    styles_ = other.styles_;
    return *this;
}

GrFilter::~GrFilter() { delete[] types_; }

bool GrFilter::operator==(const GrFilter& other) const {
    if ((passAll_ == 0) != (other.passAll_ == 0) || mask_ != other.mask_) return false;
    if ((types_ == nullptr) != (other.types_ == nullptr)) return false;
    // All 44 slots can be compared because unused ones are kept at -1. The order of the types
    // counts as well.
    if (types_ && std::memcmp(types_, other.types_, sizeof(int32_t) * kTypeSlots) != 0) return false;
    if (styles_.Count() != other.styles_.Count()) return false;
    return std::equal(styles_.begin(), styles_.end(), other.styles_.begin());
}

void GrFilter::SetDisableTypes(const MdeObjectType* types) {
    if (!types || types[0] == mdt_None) {
        delete[] types_;
        types_ = nullptr;
        return;
    }
    if (!types_) types_ = new int32_t[kTypeSlots];
    int n = 0;
    // Stops after 43 types, which leaves the last slot for the terminator.
    for (; n < kObjectTypeCount && types[n] != mdt_None; ++n) types_[n] = types[n];
    std::fill(types_ + n, types_ + kTypeSlots, int32_t(mdt_None));
}

bool GrFilter::IsType(MdeObjectType type) const {
    if (passAll_ != 0 || !types_) return true;
    for (int i = 0; i < kTypeSlots && types_[i] != mdt_None; ++i)
        if (types_[i] == type) return false;
    return true;
}

void GrFilter::EnableType(MdeObjectType type, bool enable) {
    if (enable) {
        if (!types_) return;
        for (int i = 0; i < kTypeSlots && types_[i] != mdt_None; ++i) {
            if (types_[i] != type) continue;
            // Closes the gap so that the list has no hole: 1, 2, 3 without 2 becomes 1, 3. A -1 in
            // the middle would hide the types after it.
            std::copy(types_ + i + 1, types_ + kTypeSlots, types_ + i);
            types_[kTypeSlots - 1] = mdt_None;
            return;
        }
        return;
    }
    if (!types_) {
        types_ = new int32_t[kTypeSlots];
        std::fill(types_, types_ + kTypeSlots, int32_t(mdt_None));
    }
    // Searches and appends in one pass: a type already listed ends it, otherwise the first free
    // slot takes the type. The last slot is not touched, so the terminator survives.
    for (int i = 0; i < kObjectTypeCount; ++i) {
        if (types_[i] == type) return;
        if (types_[i] == mdt_None) {
            types_[i] = type;
            return;
        }
    }
}

void GrFilter::EnableStyle(const WsStyleId& id, bool enable) {
    if (id.IsNull()) return;
    // The set holds disabled styles, so disabling adds an id and enabling removes it.
    if (!enable) {
        styles_.Add(id);
        return;
    }
    int i = styles_.Find(id);
    if (i >= 0) styles_.RemoveAt(uint32_t(i));
}

bool GrFilter::IsStyle(const WsStyleId& id) const {
    if (passAll_ != 0) return true;
    // Ids of the kind wsOptionStyle are looked up one by one; those of other kinds pass or fail
    // together by one mask bit.
    if (id.GetType() == WsStyleId::wsOptionStyle) return styles_.Find(id) == -1;
    return IsEnabled(kUserStylesPass);
}

void GrFilter::EnterPassAll() {
    if (passAll_ < 255) ++passAll_;
}
