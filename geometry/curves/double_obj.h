#pragma once

// A curve parameter whose relations have the tolerance Math::paramRegion,
// read at each comparison: values closer than paramRegion count as one.
// Kept in SSArray<DoubleObj> to collect distinct parameters.

#include <cmath>

#include "geometry/curves/math_tolerances.h"

struct DoubleObj {
    double value = 0.0;

    constexpr DoubleObj() = default;
    constexpr DoubleObj(double v) : value(v) {} // NOLINT: a parameter is a double
    constexpr explicit operator double() const { return value; }

    friend bool operator==(const DoubleObj& a, const DoubleObj& b) {
        return std::fabs(a.value - b.value) <= Math::paramRegion;
    }
    friend bool operator>(const DoubleObj& a, const DoubleObj& b) {
        return a.value - Math::paramRegion > b.value;
    }
    friend bool operator<(const DoubleObj& a, const DoubleObj& b) {
        return b.value - Math::paramRegion > a.value;
    }
};
