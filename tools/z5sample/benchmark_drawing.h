#pragma once
// The primitives of the benchmark drawing of n objects on an A1 sheet
// (841 x 594 mm): for i = 0 ... n-1, k = i mod 3, x = (7.3 i) mod 841,
// y = (3.1 i + 1.7 floor(i / 97)) mod 594:
//   k = 0  a segment from (x, y) to (x + 5 + i mod 11, y + 3 - i mod 7)
//   k = 1  an arc about (x, y), radius 1 + i mod 5, counter-clockwise from
//          (13 i mod 360) to ((13 i + 120) mod 360) degrees
//   k = 2  a circle about (x, y) of radius 0.5 + i mod 4
// The sample maker writes them as drawing objects; the benchmarks also draw
// them straight.
#include <cmath>

namespace z5sample {

inline constexpr double kBenchmarkSheetWidth = 841;
inline constexpr double kBenchmarkSheetHeight = 594;

struct Primitive {
    enum Kind { Segment = 0, Arc = 1, Circle = 2 } kind;
    double x, y;   // start of a segment, centre of an arc or circle
    double x2, y2; // end of a segment
    double radius;
    double startDegrees, endDegrees; // of an arc
};

inline Primitive BenchmarkPrimitive(long i) {
    Primitive p{};
    p.kind = Primitive::Kind(i % 3);
    p.x = std::fmod(7.3 * double(i), kBenchmarkSheetWidth);
    p.y = std::fmod(3.1 * double(i) + 1.7 * double(i / 97), kBenchmarkSheetHeight);
    switch (p.kind) {
    case Primitive::Segment:
        p.x2 = p.x + 5 + double(i % 11);
        p.y2 = p.y + 3 - double(i % 7);
        break;
    case Primitive::Arc:
        p.radius = 1 + double(i % 5);
        p.startDegrees = double((13 * i) % 360);
        p.endDegrees = double((13 * i + 120) % 360);
        break;
    case Primitive::Circle: p.radius = 0.5 + double(i % 4); break;
    }
    return p;
}

} // namespace z5sample
