#pragma once
// The stream form of the pointer arrays of hatches and hatch styles: u8 owns
// flag, unsigned int count (2 bytes in old streams), one object pointer per
// item. The holder decides whether the array owns its items (a stored 0
// would leak every item); items grow as they arrive, so a stored count never
// sizes an allocation; nulls and objects of another class are dropped.
#include "storage/containers/parray.h"
#include "storage/stream.h"

namespace hatch_arrays {

template <class T>
reader& ReadPointerArray(reader& in, PArray<T>& array) {
    array.Flush();
    if (!in.good()) return in;
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        T* item = array.Owns() ? in.readOwnedWhole<T>() : in.readPointer<T>();
        if (!in.good()) {
            // An owned item cut short is gone; one the array only follows
            // stays listed, so that whoever frees the drawing's objects finds
            // it.
            if (item) array.Add(item);
            break;
        }
        if (item) array.Add(item);
    }
    return in;
}

template <class T>
writer& WritePointerArray(writer& out, const PArray<T>& array) {
    out << static_cast<unsigned char>(array.Owns() ? 1 : 0) << static_cast<unsigned int>(array.Count());
    for (T* item : array) out.writeObjectPointer(item);
    return out;
}

} // namespace hatch_arrays
