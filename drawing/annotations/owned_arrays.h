#pragma once
// The stream form of the owning pointer arrays of annotations: u8 owns flag,
// u32 count, one object pointer per item. An owning array stays owning
// whatever flag the stream carries (a stored 0 would leak every item), and
// items are read one by one up to the first error, so a stored count never
// sizes an allocation.
#include <cstdint>

#include "storage/containers/parray.h"
#include "storage/stream.h"

namespace ann_arrays {

// Empties the array and reads the items; each is cast to T (another class
// sets the error state and ends the array).
template <class T>
void ReadOwned(reader& in, PArray<T>& array) {
    array.DeleteAll();
    (void)in.readU8();
    const uint32_t n = in.readU32();
    for (uint32_t i = 0; i < n && in.good(); ++i) {
        T* item = in.readOwnedWhole<T>();
        if (!in.good()) break;
        array.Add(item);
    }
}

template <class T>
void WriteOwned(writer& out, const PArray<T>& array) {
    out.writeU8(1);
    out.writeU32(array.Count());
    for (uint32_t i = 0; i < array.Count(); ++i) out.writeObjectPointer(array[i]);
}

} // namespace ann_arrays
