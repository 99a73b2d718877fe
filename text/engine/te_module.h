#pragma once
// The resource module of the text library ("z5view03"): its string table,
// created by the first static initialiser that asks for it, and the numbers of
// the strings that the text engine uses.
#include "platform/resources/resources.h"

// The instance handle of the text library's resources.
plat::HINSTANCE Z5View03Instance();

// Strings of the text engine.
enum : unsigned {
    // Roman numbering: the entry of digit d (1-9) of group g (0 units, 1 tens,
    // 2 hundreds, 3 thousands) is IDS_ROMAN_BASE + 10 g + d; digit 0 has no
    // entry and gives the empty text.
    IDS_ROMAN_BASE = 894,
    // "w", "ww", "www", "wy", "y", "yw", "yww", "ywww": kept in the table for
    // translations, used by no number form.
    IDS_ROMAN_SPARE_FIRST = 935,
    IDS_ROMAN_SPARE_LAST = 942,
};
