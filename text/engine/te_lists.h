#pragma once
// The stream form of the owned lists of texts and lines: u8 owner flag, u32
// count (the width of unsigned int in the stream's version), then count object
// pointers.
#include "storage/containers/parray.h"
#include "storage/stream.h"

// Reads an owned list of object pointers: the owner flag is read but the list
// always owns what it reads, so a back-reference (an object with another
// owner) is refused; null items are dropped.
template <class T>
void ReadOwnedList(reader& in, PArray<T>& list) {
    if (list.Owns())
        list.DeleteAll();
    else
        list.DetachAll();
    list.SetOwns(true);
    uint8_t owns = 0;
    in >> owns;
    unsigned int count = 0;
    in >> count;
    if (!in.good()) return;
    const std::size_t fits = in.remaining();
    list.ReallocItems(uint32_t(count < fits ? count : fits));
    for (uint32_t i = 0; i < count; ++i) {
        T* item = in.template readOwnedWhole<T>();
        if (!in.good()) break;
        if (item) list.Add(item);
    }
}

template <class T>
void WriteOwnedList(writer& out, const PArray<T>& list) {
    uint32_t count = 0;
    for (const T* item : list)
        if (item) ++count;
    out << uint8_t(1);
    out << static_cast<unsigned int>(count);
    for (const T* item : list)
        if (item) out.writeObjectPointer(item);
}
