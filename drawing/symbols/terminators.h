#pragma once
// The outlines of the terminators that have no curves of their own: their
// vertices are computed whenever they are drawn from the drawing options in
// force (arrow length L, tick length B, letter height C), so a change of the
// options shows at the next drawing.
//
//   51      closed arrowhead, tip at the origin, body along +x, back corners
//           at (L, ±0.131652 L) (a half angle of 7.5°), notch at (0.9 L, 0)
//   52      the 51 head turned to -x, with a line to 2 mm beyond its back
//   53      45° tick of length B through the origin and a 2 mm line along -x
//   54, 55  upper and lower half of the 51 head
//   56      the 51 head 1.5 times larger
//   58      cross of two lines of length 2 L
//   62-66   the letters K and N, a half octagon, a bracket and an angle of
//           height C
// 59 and 60, the triangles, have no vertices: their size comes from
// GetTriangleSymbolHeight and they are drawn where they are placed.
#include <cstdint>

#include "documents/style_id.h"

class WsStyleId;

// The cursor of one walk along a terminator path.
struct TerminatorPath {
    float x = 0.0f, y = 0.0f; // the vertex just yielded
    const WsStyleId* id = nullptr;
    float a = 0.0f, b = 0.0f, c = 0.0f; // sizes computed at the start
    int32_t step = 0;                   // index of the next vertex
    uint8_t drawTo = 0;                 // bit 0: draw a line to the vertex, else move to it
};

// With start set: computes the sizes of the id's path and tells whether the id
// has one (the step stays). Without: yields the vertex with index step when
// there is one and tells whether it did; the step goes up by one either way.
bool NextTerminatorVertex(TerminatorPath& path, bool start);

// From the arrow length L in force (1.5 L for terminator 56): the notch
// 0.9 L, the length L and the half width 0.131652 L, into the pointers that
// are not null. Always true.
bool GetTerminatorSizes(uint16_t number, float* notch, float* length, float* halfWidth);

// The height H of the triangle terminators: the character height of the text
// style of text kind 3 in the text-style bank, 5.0 when there is none; the
// half base H x 0.57735 goes into halfBase when it is not null.
float GetTriangleSymbolHeight(float* halfBase);
// The character height of a text style, and of the style the text-style bank
// designates for a text kind; the fallback when there is no such style.
float GetTextStyleHeight(const WsStyleId& id, float fallback);
float GetTextKindHeight(int textKind, float fallback);

// The switches of the drawing options in force: arrowheads are filled
// (default off), triangles are filled (default on).
bool ArrowFillOption();
bool TriangleFillOption();
