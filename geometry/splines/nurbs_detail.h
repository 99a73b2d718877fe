#pragma once

// Small helpers shared by the NURBS source files (not part of the interface).

#include <cmath>

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

namespace nurbs_detail {

// The double epsilon 2^-52, the floor of the knot snapping tolerances.
constexpr double kEps52 = 2.220446049250313e-16;

// Count 0, storage kept.
template <class T>
void ClearItems(SArray<T>& a) {
    a.ReallocItems(a.Capacity(), true);
}

// |x| + |y|: the cheap size of a vector that the continuity tests compare.
inline double NormL1(const MbVector& v) { return std::fabs(v.x) + std::fabs(v.y); }

// de Boor's recursion: the k basis values of order k at x on span s of the
// knot array into out[0 .. k - 1]; out[j] belongs to control point
// s - k + 1 + j. A zero denominator (repeated knots) contributes nothing.
// The caller keeps s - k + 1 >= 0 and s + k - 1 within the knots.
void BasisValues(const double* knots, int k, double x, int s, double* out);

} // namespace nurbs_detail
