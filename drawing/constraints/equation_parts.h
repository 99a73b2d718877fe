#pragma once
// Pieces that several constraint equations share: point values, the cells
// of a length and of a direction, the half-turn fold and the comparison
// patterns of references. Internal to the constraints.
#include <cmath>
#include <initializer_list>

#include "drawing/constraints/constraint.h"
#include "geometry/curves/math_tolerances.h"

namespace equation_parts {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.5707963267948966;
// Below this length a unit normal falls back to the line's own.
constexpr double kTinyDistance = 1.1920928955078125e-7; // 2^-23

struct XY {
    double x = 0.0;
    double y = 0.0;
};

// The two coordinates of a point, or of a centre kept as two coordinates.
struct PointCoords {
    ParCoord* x = nullptr;
    ParCoord* y = nullptr;
};
inline PointCoords Of(const ParPoint& p) { return {p.x, p.y}; }

// The present position of a point with both coordinates; false otherwise.
inline bool At(const ParPoint* p, XY& v) {
    if (!p || !p->x || !p->y) return false;
    v.x = p->x->GetValue();
    v.y = p->y->GetValue();
    return true;
}
inline bool At(const PointCoords& p, XY& v) {
    if (!p.x || !p.y) return false;
    v.x = p.x->GetValue();
    v.y = p.y->GetValue();
    return true;
}

// Half-turn fold into [-pi/2, pi/2], in one step.
inline double Fold(double r) {
    if (r > kHalfPi) return r - kPi;
    if (r < -kHalfPi) return r + kPi;
    return r;
}

// The cells of the length of a -> b with unit direction (ux, uy), times
// sign. An axis-parallel segment weighs its ends -1.1 and +0.9 on the axis
// along it and gives nothing on the other.
inline void AddLengthCells(DerivSink& sink, const ParPoint& a, const ParPoint& b, double ux, double uy,
                           double sign) {
    if (std::fabs(ux) < Math::LengthEps) {
        sink.Add(*a.y, -1.1 * uy * sign);
        sink.Add(*b.y, 0.9 * uy * sign);
    } else if (std::fabs(uy) < Math::LengthEps) {
        sink.Add(*a.x, -1.1 * ux * sign);
        sink.Add(*b.x, 0.9 * ux * sign);
    } else {
        sink.Add(*a.x, -ux * sign);
        sink.Add(*a.y, -uy * sign);
        sink.Add(*b.x, ux * sign);
        sink.Add(*b.y, uy * sign);
    }
}

// sign times the cells of the direction angle of s -> e, d = e - s, l its
// squared length.
template <class P>
void AddDirectionCells(DerivSink& sink, const P& s, const P& e, double dx, double dy, double l, double sign) {
    sink.Add(*s.x, sign * dy / l);
    sink.Add(*s.y, -sign * dx / l);
    sink.Add(*e.x, -sign * dy / l);
    sink.Add(*e.y, sign * dx / l);
}

inline void AddPointCoords(ParCoordList& coords, const ParPoint* p) {
    if (!p) return;
    if (p->x) coords.Add(p->x);
    if (p->y) coords.Add(p->y);
}

// Points are the same by their coordinates; a missing one only as missing.
inline bool SameCoords(const ParPoint* a, const ParPoint* b) {
    if (!a || !b) return a == b;
    return a->x == b->x && a->y == b->y;
}

// Pair in either order: with byCoords by coordinates, also crosswise;
// without, the same references in order.
inline bool PairEither(const ParPoint* p, const ParPoint* q, const ParPoint* op, const ParPoint* oq,
                       bool byCoords) {
    if (!byCoords) return p == op && q == oq;
    return (SameCoords(p, op) && SameCoords(q, oq)) || (SameCoords(p, oq) && SameCoords(q, op));
}

// Membership: with byCoords every x coordinate of mine is the x of one of
// theirs, and likewise every y; without, the same references in order.
template <class P, std::size_t N>
bool Membership(P const (&mine)[N], P const (&theirs)[N], bool byCoords) {
    if (!byCoords) {
        for (std::size_t i = 0; i < N; ++i)
            if (mine[i] != theirs[i]) return false;
        return true;
    }
    for (const ParPoint* p : mine)
        for (int axis = 0; axis < 2; ++axis) {
            const ParCoord* c = p ? p->Selected(unsigned(axis)) : nullptr;
            bool found = false;
            for (const ParPoint* q : theirs)
                found = found || (q ? q->Selected(unsigned(axis)) : nullptr) == c;
            if (!found) return false;
        }
    return true;
}

// Fixed points are the same within LengthEps in x and in y.
inline bool SameFixed(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) < Math::LengthEps && std::fabs(ay - by) < Math::LengthEps;
}

// A radius the kernel can build a circle of: within [minRadius, maxRadius].
inline bool RadiusInRange(double r) { return !(r < Math::minRadius || r > Math::maxRadius); }

template <class T>
const T* SameType(const Constraint& self, const Constraint& other) {
    if (other.GetConstrType() != self.GetConstrType()) return nullptr;
    return dynamic_cast<const T*>(&other);
}

// The equations of two point pairs A -> B and C -> D: W(psi1 - psi2)
// (parallel) or W(psi1 - psi2 - pi/2) (perpendicular), with the cells of
// both directions. False when a pair is shorter than the squared tolerance
// (or a coordinate is missing), nothing written.
bool ParallelPairs(const PointCoords& a, const PointCoords& b, const PointCoords& c, const PointCoords& d,
                   bool perpendicular, double* derivs, double& residual, int& maxIndex);

} // namespace equation_parts
