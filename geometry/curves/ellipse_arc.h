#pragma once

// MbEllipseArc: a piece of an ellipse - a length-trimmed curve whose basis is
// an MbEllipse of its own (every constructor copies the ellipse; only a
// stream that shares one makes arcs share it). t1 and t2 are eccentric
// angles; t1 lies in [0, 2 pi], t2 up to a turn beyond on either side (arcs
// across the seam at angle 0).
//
// The ellipse makes the extent, the projection onto a circular arc and the
// crossings with horizontal and vertical lines exact. Transform keeps the
// arc's end points where the matrix takes them, also when a stretch changes
// the ellipse's parametrisation.
//
// Stream record: that of the length-trimmed curve, the basis stored as an
// MbEllipse. A record whose basis is another kind of curve is bad format;
// the arc then has no basis and is degenerate.

#include "geometry/curves/ellipse.h"
#include "geometry/curves/len_trimmed_curve.h"

class MbEllipseArc : public MbLenTrimmedCurve {
public:
    // Over MbEllipse(): t1 = t2 = 0, sense -1, degenerate.
    MbEllipseArc();
    // On MbEllipse(a, b, p) from the point nearest p1 to the one nearest p2.
    MbEllipseArc(double a, double b, const MbPlacement& p, const MbCartPoint& p1, const MbCartPoint& p2,
                 int sense);
    // On a copy of e from t1 to t2 in the sense.
    MbEllipseArc(const MbEllipse& e, double t1, double t2, int sense);
    MbEllipseArc(const MbEllipseArc& other) : MbLenTrimmedCurve(other) {}
    explicit MbEllipseArc(TapeInit init) : MbLenTrimmedCurve(init) {}
    // The other's parameters over a copy of its ellipse; the ellipse held
    // before is released (arcs sharing it keep it).
    MbEllipseArc& operator=(const MbEllipseArc& other);

    // The ellipse re-initialised in place, then the angles.
    void Init(double a, double b, const MbPlacement& p, double t1, double t2, int sense);
    // The ellipse re-initialised in place; the ends projected onto it,
    // clockwise (sense -1) when the flag is set.
    void Init(double a, double b, const MbPlacement& p, const MbCartPoint& p1, const MbCartPoint& p2,
              bool clockwise);

    // The ellipse's equation and the arc's ends in counter-clockwise order.
    bool ParametricToCanonicConic(double& A, double& B, double& C, double& D, double& E, double& F,
                                  double& x1, double& y1, double& x2, double& y2) const;

    const MbEllipse* GetEllipse() const { return dynamic_cast<const MbEllipse*>(GetBasis()); }

    int IsA() const override { return ct_EllipseArc; }
    void Transform(const MbMatrix& m) override;
    MbCurve2D* Duplicate() const override { return new MbEllipseArc(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_EllipseArc; }
    int SubType1() const override { return ik_EllipseArc; }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool GetCentre(MbCartPoint& p) const override;

    static void Read(reader& in, MbEllipseArc* arc);
    static void Write(writer& out, const MbEllipseArc* arc);

private:
    MbEllipse* Ellipse() { return dynamic_cast<MbEllipse*>(basis()); }
    // An ellipse angle as an own parameter when it lies on the arc (within
    // AngleEps of the range).
    bool OnArc(double angle, double& u) const;
    // Appends the crossings on the arc, in the order the intersection gives.
    void IntersectLine(const MbCartPoint& p, const MbDirection& d, SArray<double>& params) const;
};
