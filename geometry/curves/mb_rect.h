#pragma once

// Axis-parallel bounding rectangle ("gabarit"): xmin, ymin, xmax, ymax.
//
// The empty rectangle is (1e300, 1e300, -1e300, -1e300), so that extending it
// by a first point gives that point; every reset stores exactly these values.
// A single point is a non-empty rectangle.
//
// Stream form: four doubles, xmin, ymin, xmax, ymax.

#include "geometry/curves/mb_cart_point.h"

class MbMatrix;
class reader;
class writer;

// Relation of two rectangles as MbRect::Intersect reports it.
enum TaeTwoRectPos : int {
    trp_Overlap = 0, // overlap, this one not inside the other
    trp_Equal = 1,   // equal within LengthEps on all four bounds
    trp_Inside = 2,  // this one lies inside the other, not equal
    trp_Apart = 3,   // no overlap, or one of them is empty
};

class MbRect {
public:
    static constexpr double kEmptyMin = 1e300;
    static constexpr double kEmptyMax = -1e300;

    double xmin = kEmptyMin;
    double ymin = kEmptyMin;
    double xmax = kEmptyMax;
    double ymax = kEmptyMax;

    // The empty rectangle.
    constexpr MbRect() = default;
    constexpr MbRect(double x0, double y0, double x1, double y1) : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}

    // Back to the empty rectangle.
    void SetEmpty() { *this = MbRect(); }
    // Empty within LengthEps: xmax + eps < xmin - eps, or the same in y.
    bool IsEmpty() const;

    // Extension by a point or by another rectangle (an empty one adds nothing).
    void Include(double x, double y);
    void Include(const MbCartPoint& p) { Include(p.x, p.y); }
    void Include(const MbRect& r);
    MbRect& operator|=(const MbCartPoint& p) {
        Include(p);
        return *this;
    }
    MbRect& operator|=(const MbRect& r) {
        Include(r);
        return *this;
    }

    double GetWidth() const { return xmax - xmin; }
    double GetHeight() const { return ymax - ymin; }
    MbCartPoint GetCentre() const { return {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0}; }
    // The point lies inside or on the border, within LengthEps.
    bool Contains(const MbCartPoint& p) const;

    // True when the rectangles overlap (touching counts); pos as TaeTwoRectPos.
    bool Intersect(const MbRect& other, TaeTwoRectPos& pos) const;
    // The bounding rectangle of the four corners mapped by m; an empty
    // rectangle stays as it is.
    void Transform(const MbMatrix& m);
    void Move(const MbVector& u);
    // x bounds times sx, y bounds times sy. A negative factor exchanges the
    // bounds, so the rectangle keeps xmin <= xmax; an empty one stays empty.
    void Scale(double sx, double sy);

    friend constexpr bool operator==(const MbRect&, const MbRect&) = default;
};

writer& operator<<(writer& out, const MbRect& r);
reader& operator>>(reader& in, MbRect& r);
