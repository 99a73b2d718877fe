#pragma once
// Offsets of contours of offsets: an offset by 0.3 of a contour holding an
// offset by 0.3 of ..., eight levels over a wavy Bezier curve through seven
// points of amplitude 1. Every evaluation goes down all the levels, and the
// offsets fold into cusps, jumps and small loops. The fuzz seed of that name
// holds it, and the self-crossing benchmark searches it.
#include "geometry/contours/contour.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/bezier.h"

namespace z5test {

// The outermost contour, new and held by nobody.
inline MbCurve2D* NestedOffsets() {
    SArray<MbCartPoint> wave;
    for (int i = 0; i < 7; ++i) wave.Add(MbCartPoint(i, i % 2 ? 1.0 : -1.0));
    auto* bezier = new MbBezier();
    bezier->Init(wave, false);
    MbCurve2D* top = bezier;
    for (int level = 0; level < 8; ++level) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, 0.3, true));
        top = contour;
    }
    return top;
}

} // namespace z5test
