#pragma once
// Access points through which other modules find attribute types (in a
// document's local list or in an attribute-type library) and copy the values
// of an attribute's row into a flat block of memory.
//
// Result codes:
//    1  done
//    8  the value does not fit into the caller's buffer
//   -6  no column with that index
//   -7  no row with that index (also: a column that lacks the row)
//
// Packed values: char and unsigned char 1 byte; int, unsigned int, long and
// float 4; double 8; a text its length plus 1 (255 in the fixed form), packed
// as at most 253 characters, a zero, and zeros up to its size; a table the
// values of its nested columns from the second on. Buffer capacities and
// write offsets are unsigned 16-bit values (a capacity is used modulo 65536).
//
// Data column k of an attribute is its column k + 1: column 0 only gives the
// number of rows.
#include <cstdint>

#include "documents/attr_value.h"
#include "storage/containers/parray.h"

enum : int {
    ltDone = 1,
    ltNoRoom = 8,
    ltNoColumn = -6,
    ltNoRow = -7,
};

// A type of that number: with no library path, the last of the local types
// with that number and flag bit 0 (borrowed from the list); else the type
// read from the library (new, the caller's), searched in the folder.
AtAttributeType* LtFindAtributeType(double number, const char* libraryPath, const char* folder,
                                    PArray<AtAttributeType>* localTypes, bool dropOnFailure);

// The packed size of one value.
int LtDelta(Column* column, int row, bool fixed);
// Appends one value at *offset; 1, 8 (nothing written) or -7 when the column
// lacks the row.
int LtPackVoidToMemory(Column* column, int row, uint16_t capacity, void* buffer, uint16_t* offset,
                       bool fixed);
// The number of value fields of data column k, or -6.
int LtGetCountCol(AtObjAttribute& attribute, unsigned k);
// The fixed packed size of data column k's value, or -7 or -6.
int LtGetSizeColumn(AtObjAttribute& attribute, int row, unsigned k);
// Packs a whole row in the fixed form. Column flags and trailing bytes go to
// flags and bytes (either may be null) in the same order as the values, a
// table's nested columns from the second on following it depth first; each
// out block has its own capacity, and nothing is written past any of them.
int LtGetAttrRowValue(AtObjAttribute& attribute, int row, unsigned char* flags, unsigned flagsCapacity,
                      unsigned char* bytes, unsigned bytesCapacity, void* buffer, unsigned capacity);
