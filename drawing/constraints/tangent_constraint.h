#pragma once
// The tangency of two curve objects: one equation chosen by the object types
// of the pair, curve 1 being the lower kind:
//
//   curve 1 \ curve 2   circle       arc          ellipse (arc)    polycurve
//   auxiliary line      line-circle  line-circle  line-ellipse     line-spline
//   segment             seg-circle   seg-arc      seg-ellipse      seg-spline
//   circle              circle-circ  circle-circ  circle-ellipse   circle-spline
//   arc                              arc-arc      circle-ellipse   circle-spline
//   polycurve                                                      spline-spline
//
// Every other pair (a reversed one included) answers false. An arc counts as
// its whole circle and a segment as its whole line, except where a curve's
// end lies on the other (curve_link::IsPointOnCurve): then the radius at the
// shared point is held perpendicular (segments) or parallel (two arcs) to
// the other curve. Evaluations that use a radius or a semi-axis first make
// its coordinate non-negative; that change stays even when they then answer
// false. Ellipse and spline pairs choose the touching parameter from the
// current geometry and give the cells with it held fixed; the spline pairs
// work on temporary NURBS curves built from the control points'
// coordinates (control points without a parametric point get no cells).
//
// Parameters 1 and 2 are the touching parameters of the last successful
// evaluation of two polycurves (1e300: unset); they are stored, not
// compared. Stream body after the constraint head: curve 1, curve 2, f64
// parameter 1, f64 parameter 2.
#include "drawing/constraints/geo_constraints.h"

class CoTangent2Curves : public CoTwoCurves {
public:
    static constexpr double kUnset = 1e300;

    CoTangent2Curves(TaCurve& c1, TaCurve& c2) : CoTwoCurves(c1, c2) {}
    explicit CoTangent2Curves(TapeInit init) : CoTwoCurves(init) {}
    CoTangent2Curves(const CoTangent2Curves&) = default;

    uint16_t GetConstrType() const override { return cot_Tangent2Curves; }
    Constraint* Duplicate() const override { return new CoTangent2Curves(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // Curve 1's GetDerivedCoordsTangent, then curve 2's.
    void GetUsedCoords(ParCoordList& coords) override { GetTangentCoords(coords); }

    double GetParam1() const { return param1_; }
    double GetParam2() const { return param2_; }
    void SetParams(double t1, double t2) {
        param1_ = t1;
        param2_ = t2;
    }

    static void Read(reader& in, CoTangent2Curves* c);
    static void Write(writer& out, const CoTangent2Curves* c);

private:
    bool SplineSpline(double* derivs, double& residual, int& maxIndex);

    double param1_ = kUnset;
    double param2_ = kUnset;
};
