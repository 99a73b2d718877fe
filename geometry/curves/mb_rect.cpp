/*
 * Keeps bounds that grow by minimum and maximum, starting from an inverted empty rectangle that
 * the first point replaces. IsEmpty guards Transform, Move and Scale, so that the empty values are
 * not treated as real coordinates. Intersect builds the common rectangle and applies the same test
 * to it.
 */
#include "geometry/curves/mb_rect.h"

#include <algorithm>
#include <utility>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "storage/stream.h"

namespace {

bool Near(double a, double b) { return std::fabs(a - b) <= Math::LengthEps; }

} // namespace

bool MbRect::IsEmpty() const {
    const double e = Math::LengthEps;
    // The bounds must cross by more than twice LengthEps, so a rectangle inverted slightly by
    // rounding still counts as non-empty.
    return xmax + e < xmin - e || ymax + e < ymin - e;
}

void MbRect::Include(double x, double y) {
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
}

void MbRect::Include(const MbRect& r) {
    xmin = std::min(xmin, r.xmin);
    ymin = std::min(ymin, r.ymin);
    xmax = std::max(xmax, r.xmax);
    ymax = std::max(ymax, r.ymax);
}

bool MbRect::Contains(const MbCartPoint& p) const {
    const double e = Math::LengthEps;
    return p.x >= xmin - e && p.x <= xmax + e && p.y >= ymin - e && p.y <= ymax + e;
}

bool MbRect::Intersect(const MbRect& other, TaeTwoRectPos& pos) const {
    pos = trp_Apart;
    if (IsEmpty() || other.IsEmpty()) return false;
    // Bounds 0..2 and 3..5 give 3..2, which is empty; 0..2 and 2..5 give 2..2, a touch that counts
    // as overlap.
    const MbRect common(std::max(xmin, other.xmin), std::max(ymin, other.ymin), std::min(xmax, other.xmax),
                        std::min(ymax, other.ymax));
    if (common.IsEmpty()) return false;
    const auto within = [&common](const MbRect& r) {
        return Near(r.xmin, common.xmin) && Near(r.ymin, common.ymin) && Near(r.xmax, common.xmax) &&
               Near(r.ymax, common.ymax);
    };
    // A rectangle equal to the common part lies inside the other one. When only other does so, the
    // result is trp_Overlap.
    if (within(*this))
        pos = within(other) ? trp_Equal : trp_Inside;
    else
        pos = trp_Overlap;
    return true;
}

void MbRect::Transform(const MbMatrix& m) {
    if (IsEmpty()) return;
    // The corners are copied before SetEmpty overwrites the bounds. All four are needed, since
    // after a rotation any of them can be the extreme one.
    MbCartPoint corners[4] = {{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}};
    SetEmpty();
    for (MbCartPoint& c : corners) {
        c.Transform(m);
        Include(c);
    }
}

void MbRect::Move(const MbVector& u) {
    if (IsEmpty()) return;
    xmin += u.x;
    xmax += u.x;
    ymin += u.y;
    ymax += u.y;
}

void MbRect::Scale(double sx, double sy) {
    if (IsEmpty()) return; // 1e300 times a factor could overflow or turn the rectangle inside out
    xmin *= sx;
    xmax *= sx;
    ymin *= sy;
    ymax *= sy;
    // A negative factor turns the bounds round; without the exchange the
    // rectangle would count as empty and drop out of clipping.
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
}

writer& operator<<(writer& out, const MbRect& r) {
    out << r.xmin << r.ymin << r.xmax << r.ymax;
    return out;
}

reader& operator>>(reader& in, MbRect& r) {
    in >> r.xmin >> r.ymin >> r.xmax >> r.ymax;
    return in;
}
