#pragma once
// Stream forms of the containers.
//
//   SArray<int>:  count as unsigned int, then each item as int; both 2 bytes in
//                 a stream whose version is below 0x05100000 and 4 bytes from
//                 it (2 + 2n or 4 + 4n bytes).
//   PArray<T>:    the owns flag as one byte, the count as unsigned int (2 or 4
//                 bytes by version), then count object pointers.
//
// Readers stop at the first stream error and keep what was read. A count from
// the file reserves no more slots than the rest of the stream can fill, so a
// corrupt count costs no unbounded allocation. An owning array accepts only
// new objects (or null): a back-reference would give one object two owners.
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

inline writer& operator<<(writer& out, const SArray<int>& a) {
    out << static_cast<unsigned int>(a.Count());
    for (int v : a) out << v;
    return out;
}

inline reader& operator>>(reader& in, SArray<int>& a) {
    a.SetCapacity(0, true);
    unsigned int count = 0;
    in >> count;
    if (!in.good()) return in;
    size_t width = in.oldStream() ? 2 : 4;
    size_t fits = in.remaining() / width;
    a.ReallocItems(uint32_t(count < fits ? count : fits), true);
    for (unsigned int i = 0; i < count; ++i) {
        int v = 0;
        in >> v;
        if (!in.good()) break;
        a.Add(v);
    }
    return in;
}

template <class T>
void WritePArray(writer& out, const PArray<T>& a) {
    out << static_cast<unsigned char>(a.Owns() ? 1 : 0);
    out << static_cast<unsigned int>(a.Count());
    for (T* item : a) out << item;
}

template <class T>
void ReadPArray(reader& in, PArray<T>& a) {
    if (a.Owns())
        a.DeleteAll();
    else
        a.DetachAll();
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    a.SetOwns(owns != 0);
    size_t fits = in.remaining(); // every pointer takes at least one byte
    a.SetSize(uint32_t(count < fits ? count : fits), true);
    for (unsigned int i = 0; i < count; ++i) {
        T* item = a.Owns() ? in.readOwnedWhole<T>() : in.readPointer<T>();
        if (!in.good()) break;
        a.Add(item);
    }
}

template <class T>
writer& operator<<(writer& out, const PArray<T>& a) {
    WritePArray(out, a);
    return out;
}

template <class T>
reader& operator>>(reader& in, PArray<T>& a) {
    ReadPArray(in, a);
    return in;
}
