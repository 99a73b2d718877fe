#pragma once
// The widths the viewer gives the benchmark drawing's lines, which are main
// lines of 0.5 mm: 12 dots on a printer of 600 dots an inch, and 2 pixels on
// screen at the sizes the benchmarks paint. The floors draw their primitives
// at the same widths, so that both cover the same pixels.
namespace z5bench {
inline constexpr int kPrintPenWidth = 12;
inline constexpr int kScreenPenWidth = 2;
} // namespace z5bench
