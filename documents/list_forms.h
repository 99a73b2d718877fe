#pragma once
// The stream form of a list of texts held by pointer (comment lines, value
// lists, string columns):
//   owns flag   unsigned char
//   count       unsigned int (2 bytes below version 0x05100000, 4 from it)
//   count texts each a text (u16 length and bytes; 0xFFFF a null text)
// Reading empties the list first, stops at the first stream error and keeps
// the texts read until then; a null text leaves a null slot. The count from
// the stream reserves no more slots than the rest of the stream can fill.
#include <string>

#include <algorithm>

#include "storage/containers/parray.h"
#include "storage/stream.h"

void ReadStringList(reader& in, PArray<std::string>& list);
void WriteStringList(writer& out, const PArray<std::string>& list);
// Empties `to` and fills it with copies of the texts of `from` (null slots
// stay null); the owns flag is copied.
void CopyStringList(PArray<std::string>& to, const PArray<std::string>& from);

// An owning list of persistent objects (owns u8, count unsigned int, object
// pointers). Whatever owns flag the stream holds, the items read are new
// objects the list owns: a back-reference or an object of another class is
// refused (bad format) and ends the reading, keeping the items read before.
template <class T>
void ReadOwnedList(reader& in, PArray<T>& list) {
    list.Flush();
    list.SetOwns(true);
    unsigned char owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    // Every pointer takes one byte at least.
    list.SetSize(uint32_t(std::min<std::size_t>(count, in.remaining())), true);
    for (unsigned int i = 0; i < count; ++i) {
        T* item = in.readOwnedWhole<T>();
        if (!in.good()) break;
        list.Add(item);
    }
}
