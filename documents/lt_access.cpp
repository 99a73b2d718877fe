/*
 * Finds attribute types by number and packs rows of attribute columns into a flat block of bytes.
 * LtGetAttrRowValue drives the packing: for each data column it checks the row, stores the flag
 * and trailing byte, and lets LtPackVoidToMemory write the value at a running offset. LtDelta
 * gives the value sizes to both the packing and LtGetSizeColumn, so the two agree on the layout.
 * Tables are handled by recursion over their nested columns.
 */
#include "documents/lt_access.h"

#include <algorithm>
#include <cstring>

#include "documents/attr_library.h"

namespace {

// Longest text part of a packed text: the rest of its 255 fixed bytes holds
// the zero and padding.
constexpr size_t kPackedTextChars = 253;
// 253 characters, the closing zero and one byte of padding make 255.
constexpr int kFixedTextSize = 255;

// A missing nested list, an index past its end and an empty slot all come out as null, so callers
// test for null alone.
Column* Nested(Column* table, uint32_t i) {
    return table->nested && i < table->nested->Count() ? (*table->nested)[i] : nullptr;
}
uint32_t NestedCount(const Column* table) { return table->nested ? table->nested->Count() : 0; }

// Whether the column holds a value at the row (a table: every nested column
// from the second on does).
bool HasRow(Column* column, int row) {
    if (!column || row < 0) return false;
    if (column->type == atTable) {
        // One nested column lacking the row, or a null one, makes the whole table lack it. A table
        // with fewer than two nested columns passes for any row from 0 up.
        for (uint32_t i = 1; i < NestedCount(column); ++i)
            if (!HasRow(Nested(column, i), row)) return false;
        return true;
    }
    return uint32_t(row) < column->Count();
}

uint32_t RowCount(AtObjAttribute& attribute) {
    Column* first = attribute.columns.Count() ? attribute.columns[0] : nullptr;
    return first ? first->Count() : 0;
}

Column* DataColumn(AtObjAttribute& attribute, unsigned k) {
    return k + 1 < attribute.columns.Count() ? attribute.columns[k + 1] : nullptr;
}

// Appends the column's flag or trailing byte (and its nested columns' from
// the second on) to an out block; false when the block is full.
bool AppendBytes(Column* column, bool flag, unsigned char* out, unsigned capacity, unsigned& used) {
    // A null block means the caller does not want these bytes, which counts as success.
    if (!out) return true;
    if (used >= capacity) return false;
    // A table writes its own byte before those of its nested columns, so a table with two value
    // columns takes three bytes.
    out[used++] = flag ? (column->flag ? 1 : 0) : column->trailer;
    if (column->type == atTable)
        for (uint32_t i = 1; i < NestedCount(column); ++i)
            if (Column* nested = Nested(column, i); nested && !AppendBytes(nested, flag, out, capacity, used))
                return false;
    return true;
}

} // namespace

AtAttributeType* LtFindAtributeType(double number, const char* libraryPath, const char* folder,
                                    PArray<AtAttributeType>* localTypes, bool dropOnFailure) {
    if (!libraryPath || !*libraryPath) {
        if (!localTypes) return nullptr;
        // Walks from the end so that the last match wins. The index is unsigned and is lowered
        // after the test: a count of 3 visits 2, 1, 0, and an empty list ends at once.
        for (uint32_t i = localTypes->Count(); i-- > 0;) {
            AtAttributeType* type = (*localTypes)[i];
            if (type && type->typeNumber == number && (type->flags & 0x01)) return type;
        }
        return nullptr;
    }
    std::unique_ptr<LibTypeAttr> library;
    if (!OpenLibTypeAttr::OpenLibraryTypeAtrr(library, libraryPath, false, dropOnFailure) || !library)
        return nullptr;
    // release() passes the type to the caller, while the library object itself is destroyed on
    // return.
    return library->FindInLib(folder ? folder : "", number).release();
}

int LtDelta(Column* column, int row, bool fixed) {
    if (!column) return 0;
    switch (column->type) {
    case atChar:
    case atUChar: return 1;
    case atInt:
    case atUInt:
    case atLong:
    case atFloat: return 4;
    case atDouble: return 8;
    case atString: {
        // The fixed size is known without touching the row. The other form reads the text, so the
        // row must exist: "abc" gives 4.
        if (fixed) return kFixedTextSize;
        auto* text = static_cast<std::string*>((*column)[row]);
        return int(text ? std::strlen(text->c_str()) : 0) + 1;
    }
    case atTable: {
        uint16_t sum = 0;
        for (uint32_t i = 1; i < NestedCount(column); ++i)
            sum = uint16_t(sum + LtDelta(Nested(column, i), row, fixed));
        return sum;
    }
    default: return 0;
    }
}

int LtPackVoidToMemory(Column* column, int row, uint16_t capacity, void* buffer, uint16_t* offset,
                       bool fixed) {
    if (!column || !offset) return ltNoRoom;
    if (column->type == atTable) {
        for (uint32_t i = 1; i < NestedCount(column); ++i) {
            // Nested values are packed in the fixed form whatever the caller asked for, which
            // keeps each one at a constant place within the table.
            int rc = LtPackVoidToMemory(Nested(column, i), row, capacity, buffer, offset, true);
            if (rc != ltDone) return rc == ltNoRow ? ltNoRow : ltNoRoom;
        }
        return ltDone;
    }
    // This range test leans on the order of the type constants: the types packed below must lie
    // from atChar to atString.
    const bool hasValue = column->type >= atChar && column->type <= atString;
    if (hasValue && !HasRow(column, row)) return ltNoRow;
    const int size = LtDelta(column, row, fixed);
    // The sum is taken in 32 bits so that it cannot wrap: offset 65500 plus 255 is compared as
    // 65755.
    if (uint32_t(*offset) + uint32_t(size) > capacity) return ltNoRoom;
    auto* at = static_cast<unsigned char*>(buffer) + *offset;
    void* value = (*column)[row];
    switch (column->type) {
    case atChar:
    case atUChar: std::memcpy(at, value, 1); break;
    case atInt:
    case atUInt:
    case atFloat: std::memcpy(at, value, 4); break;
    case atLong: {
        // A long is 32 bits in the packed form.
        int32_t v = int32_t(*static_cast<long*>(value));
        std::memcpy(at, &v, 4);
        break;
    }
    case atDouble: std::memcpy(at, value, 8); break;
    case atString: {
        // Zeros after the text: no old memory leaks into the caller's block.
        std::memset(at, 0, size_t(size));
        const std::string& text = *static_cast<std::string*>(value);
        // The smallest limit wins, and size - 1 keeps room for a zero. In the fixed form a long
        // text is cut to 253; in the other form one of 300 characters has size 301, of which 253
        // are copied and 48 stay zero.
        size_t n = std::min({std::strlen(text.c_str()), kPackedTextChars, size_t(size - 1)});
        std::memcpy(at, text.data(), n);
        break;
    }
    default: break;
    }
    *offset = uint16_t(*offset + size);
    return ltDone;
}

int LtGetCountCol(AtObjAttribute& attribute, unsigned k) {
    Column* column = DataColumn(attribute, k);
    if (!column) return ltNoColumn;
    struct Counter {
        static int Fields(Column* c) {
            if (!c || c->type != atTable) return 1;
            // The table counts as a field itself: one with two plain value columns gives 3,
            // matching the bytes AppendBytes stores for it.
            int n = 1;
            for (uint32_t i = 1; i < NestedCount(c); ++i) n += Fields(Nested(c, i));
            return n;
        }
    };
    return Counter::Fields(column);
}

int LtGetSizeColumn(AtObjAttribute& attribute, int row, unsigned k) {
    if (row < 0 || uint32_t(row) >= RowCount(attribute)) return ltNoRow;
    Column* column = DataColumn(attribute, k);
    if (!column) return ltNoColumn;
    if (!HasRow(column, row)) return ltNoRow;
    return uint16_t(LtDelta(column, row, true));
}

// The value offset runs on across columns without gaps: an int followed by a text ends at 4 + 255
// = 259. Flag and trailing byte are stored before the value is packed, so after a failure the
// blocks may be partly filled; use them only when the result is 1.
int LtGetAttrRowValue(AtObjAttribute& attribute, int row, unsigned char* flags, unsigned flagsCapacity,
                      unsigned char* bytes, unsigned bytesCapacity, void* buffer, unsigned capacity) {
    if (row < 0 || uint32_t(row) >= RowCount(attribute)) return ltNoRow;
    uint16_t offset = 0;
    unsigned flagsUsed = 0, bytesUsed = 0;
    for (uint32_t i = 1; i < attribute.columns.Count(); ++i) {
        Column* column = attribute.columns[i];
        if (!column) return ltNoColumn;
        if (!HasRow(column, row)) return ltNoRow;
        if (!AppendBytes(column, true, flags, flagsCapacity, flagsUsed) ||
            !AppendBytes(column, false, bytes, bytesCapacity, bytesUsed))
            return ltNoRoom;
        int rc = LtPackVoidToMemory(column, row, uint16_t(capacity), buffer, &offset, true);
        if (rc != ltDone) return rc == ltNoRow ? ltNoRow : ltNoRoom;
    }
    return ltDone;
}
