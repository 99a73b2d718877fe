#pragma once

// MbConic: the base of the conic sections, a curve laid into a local
// coordinate system (its placement, whose origin is the centre). Besides the
// curve protocol it gives its implicit equation in world coordinates, which is
// how the intersection code and the ellipse's own non-uniform transformation
// see it. MbEllipse is its only concrete class.
//
// Stream part: the placement (origin x, y, x axis x, y, y axis x, y).

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_placement.h"

class MbConic : public MbCurve2D {
public:
    MbConic() = default;
    explicit MbConic(TapeInit init) : MbCurve2D(init) {}
    explicit MbConic(const MbPlacement& p) : placement(p) {}
    ~MbConic() override = default;

    int IsA() const override { return ct_Conic; }
    int CurveType() const override { return ck_Conic; }
    // A length-trimmed piece over a copy of the conic; null for an empty range.
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;

    // The coefficients of A x^2 + B xy + C y^2 + D x + E y + F = 0 in world
    // coordinates, then the start point (x1, y1) and the end point (x2, y2).
    // False (nothing written) when the conic has no equation.
    virtual bool ParametricToCanonicConic(double& A, double& B, double& C, double& D, double& E, double& F,
                                          double& x1, double& y1, double& x2, double& y2) const = 0;

    const MbPlacement& GetPlacement() const { return placement; }

    static void Read(reader& in, MbConic* conic);
    static void Write(writer& out, const MbConic* conic);

protected:
    MbConic(const MbConic&) = default;

    MbPlacement placement;
};
