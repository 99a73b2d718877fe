#pragma once

// MbEllipse: the full ellipse with semi-axes a along the x axis and b along
// the y axis of its placement, parametrised by the eccentric angle:
//   P(t) = O + a cos t X + b sin t Y,  t in [0, 2 pi].
// In a right-handed placement it runs counter-clockwise, in a left-handed one
// clockwise. Neither a >= b nor positivity is enforced; an ellipse with a
// semi-axis outside [minRadius, maxRadius] is degenerate.
//
// A shape-keeping matrix moves the placement and scales both semi-axes. A
// stretch maps the implicit equation and rebuilds the ellipse from it, on a
// right-handed placement (it then runs counter-clockwise); an ellipse without
// an equation (degenerate) or a matrix without an inverse leaves it as it is.
//
// The metric length and the extent are cached (-1 and the empty rectangle
// mean "not computed"); every change of shape forgets them.
//
// Stream record (after the empty root part): the placement (six doubles),
// then a and b. The caches are not stored.

#include "geometry/curves/conic.h"
#include "geometry/curves/math_tolerances.h"

class MbEllipse : public MbConic {
public:
    // The threshold of the extent formulas below which a coefficient of the
    // centred equation counts as 0 (the single-precision epsilon).
    static constexpr double kExtentEps = 1.1920928955078125e-07;

    // Default placement, both semi-axes 0.
    MbEllipse() = default;
    MbEllipse(double a, double b, const MbPlacement& p) { Init(a, b, p); }
    // Centred at c with the x axis at the angle (a right-handed placement).
    MbEllipse(double a, double b, const MbCartPoint& c, double angle);
    MbEllipse(const MbEllipse& other) = default;
    explicit MbEllipse(TapeInit init) : MbConic(init) {}

    void Init(double a, double b, const MbPlacement& p);

    double GetA() const { return a_; }
    double GetB() const { return b_; }
    // The ellipse is a circle within (a + b) times the tolerance.
    bool IsCircle(double eps) const { return std::fabs(a_ - b_) < (a_ + b_) * eps; }

    // The equation A x^2 + B xy + C y^2 + F = 0 of the ellipse moved to the
    // world origin (its extreme points in x and y solve it).
    void CentredEquation(double& A, double& B, double& C, double& F) const;

    int IsA() const override { return ct_Ellipse; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbEllipse(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Ellipse; }
    int SubType1() const override { return ik_Ellipse; }
    double GetTMax() const override { return Math::PI2; }
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override { return true; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double t, MbVector& v) const override;
    void _ThirdDer(double t, MbVector& v) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return true; }
    bool IsDegenerate() const override;
    double GetMetricLength() const override;
    void Refresh() override;
    void Inverse() override;
    MbCurve2D* Offset(double d) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    // An elliptic arc; null for an empty range.
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    // Always 2: the ellipse is to be discarded; part2, when set, is the arc
    // that remains (from t2 forwards to t1).
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    // DeletePart(t2, t1): keeping t1..t2 is removing t2..t1.
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    // IntersectHorizontal, IntersectVertical and IntersectLine are the
    // line-ellipse intersection and are defined with it
    // (geometry/contours/ellipse_intersect.cpp).
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool GetCentre(MbCartPoint& p) const override;
    // The radius when the ellipse is a circle within paramRegion, else 0.
    double GetRadius() const override;

    bool ParametricToCanonicConic(double& A, double& B, double& C, double& D, double& E, double& F,
                                  double& x1, double& y1, double& x2, double& y2) const override;

    // The crossings with the line through p along d by the line-ellipse
    // intersection: their number (0, 1 or 2), the ellipse's angles in t2.
    int IntersectLine(const MbCartPoint& p, const MbDirection& d, MbCrossPoint (&cross)[2]) const;

    static void Read(reader& in, MbEllipse* ellipse);
    static void Write(writer& out, const MbEllipse* ellipse);

private:
    // The path of every shape-keeping matrix: placement transformed, both
    // semi-axes times the length of the matrix's first row.
    void TransformUniformly(const MbMatrix& m);
    // Whether TransformUniformly(m) maps the ellipse's points where m does,
    // within a tolerance relative to the size of the image.
    bool TransformsUniformly(const MbMatrix& m, double size) const;

    double a_ = 0.0;
    double b_ = 0.0;
    mutable double metricLength_ = -1.0;
    mutable MbRect gabarit_;
};
