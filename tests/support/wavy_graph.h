#pragma once
// Curves that waver about a line by a few LengthEps to a hundred
// millionths, made as open NURBS with fine knots where they waver: the
// mirror-crossing tests and the crossing benchmarks take them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

namespace z5test {

// A bump of depth at c, w wide on either side: depth (1 - u^2)^3, u = (x -
// c) / w.
struct Bump {
    double c, w, depth;
};

// A curve wavering about a line: the graph of y = -a x^2 + lift plus bumps,
// bent away beyond |x| = 1 so that it runs 100 long, as an open NURBS of the
// order (clamped knots h apart over [-0.09, 0.09], coarser out to -50 and
// 50; the points at the knots' Greville abscissae), turned by angle about
// the origin and moved by shift; the mirror's line is the turned x axis
// through o with the unit normal.
struct WavyGraph {
    SArray<MbCartPoint> points;
    SArray<double> knots;
    MbCartPoint o;
    MbVector normal;

    WavyGraph(int order, double h, double a, double lift, const std::vector<Bump>& bumps, double angle = 0.0,
              const MbCartPoint& shift = MbCartPoint(0.0, 0.0))
        : o(shift), normal(-std::sin(angle), std::cos(angle)) {
        auto height = [&](double x) {
            double y = -a * x * x + lift;
            for (const Bump& b : bumps) {
                const double u = (x - b.c) / b.w;
                if (std::fabs(u) < 1.0) y += b.depth * std::pow(1.0 - u * u, 3);
            }
            if (std::fabs(x) > 1.0)
                y += 0.05 * (std::fabs(x) - 1.0) * (std::fabs(x) - 1.0) * (x > 0.0 ? 1.0 : -0.7);
            return y;
        };
        std::vector<double> breaks;
        for (double x = -50.0; x < -0.09 - 1e-12; x += std::max(h, std::min(5.0, 0.25 * (-0.09 - x))))
            breaks.push_back(x);
        for (double x = -0.09; x < 0.09 - 1e-12; x += h) breaks.push_back(x);
        for (double x = 0.09; x < 50.0 - 1e-12; x += std::max(h, std::min(5.0, 0.25 * (x - 0.09) + h)))
            breaks.push_back(x);
        breaks.push_back(50.0);
        for (int i = 0; i + 1 < order; ++i) knots.Add(breaks.front());
        for (const double b : breaks) knots.Add(b);
        for (int i = 0; i + 1 < order; ++i) knots.Add(breaks.back());
        const double c = std::cos(angle), s = std::sin(angle);
        for (size_t i = 0; i + order < knots.Count(); ++i) {
            double x = 0.0;
            for (int j = 1; j < order; ++j) x += knots[i + j];
            x /= order - 1;
            const double y = height(x);
            points.Add(MbCartPoint(x * c - y * s + shift.x, x * s + y * c + shift.y));
        }
    }
};

} // namespace z5test
