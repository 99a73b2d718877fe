#pragma once
// What the sources of the text documents' layout share: the tolerance of
// lengths, the marker of hidden text and the overlap test of clip rectangles.
#include <algorithm>

#include "gui/values/values.h"

// Lengths (in millimetres) closer than this are equal.
inline constexpr float kLayoutTol = 0.01f;

// Marks the hidden part of a line's text in the markup.
inline constexpr char kHiddenMark = '\x02';

// True when two rectangles share some area; touching edges do not count.
inline bool RectsOverlap(const Rect_<long>& a, const Rect_<long>& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
