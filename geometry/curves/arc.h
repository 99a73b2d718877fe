#pragma once

// MbArc: the circular arc, the piece of its own MbCircle between the angles
// t1 and t2, counter-clockwise (sense +1, t2 > t1) or clockwise (sense -1).
// Its parameter is the swept angle from the start, 0 to |t2 - t1|. The arc
// never shares its circle: every constructor that starts from an existing
// circle or arc copies it. The exact bounding box is cached until the next
// Refresh; Move shifts it along.
//
// Stream record (after the empty trimmed-curve part): centre x, centre y,
// radius, t1 as held, and the signed span (t2 - t1) as five doubles. The
// extent is not stored.

#include "geometry/curves/circle.h"
#include "geometry/curves/mb_rect.h"
#include "geometry/curves/trimmed_curve.h"

class MbArc : public MbTrimmedCurve {
public:
    // An empty arc (t1 = t2 = 0) on a circle of radius 0 at the origin.
    MbArc();
    // On a new circle (centre, radius) from the polar angle of p1 to that of
    // p2 in the sense.
    MbArc(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2, int sense);
    // Centred at c from p1 (which gives the radius) to the angle of p2.
    MbArc(MbCartPoint& c, MbCartPoint& p1, MbCartPoint& p2, int sense);
    // On a new circle (centre, radius) from angle t1 to t2 in the sense.
    MbArc(const MbCartPoint& centre, double radius, double t1, double t2, int sense);
    MbArc(const MbArc& other);
    // On a copy of the circle from angle t1 to t2 in the sense.
    MbArc(const MbCircle& circle, double t1, double t2, int sense);
    // On a copy of the circle from the polar angle of p1 to that of p2.
    MbArc(const MbCircle& circle, const MbCartPoint& p1, const MbCartPoint& p2, int sense);
    explicit MbArc(TapeInit init);

    // Takes the other's circle and angles; the extent is computed afresh.
    MbArc& operator=(const MbArc& other);

    // The arc from p1 to p2 whose signed central angle is twice h
    // (counter-clockwise for h > 0). A span of 0 or of a full turn changes
    // nothing.
    void Init(double h, const MbCartPoint& p1, const MbCartPoint& p2);
    // Centre and radius, from the polar angle of p1 to that of p2, clockwise
    // when the flag is set.
    void Init(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2,
              bool clockwise);
    // Centre, angles t1 and t2 (normalised), radius, clockwise flag.
    void Init(const MbCartPoint& centre, double t1, double t2, double radius, bool clockwise);
    // Centre c, radius |p1 - c|, from the angle of p1 to that of p2.
    void Init(MbCartPoint& c, MbCartPoint& p1, MbCartPoint& p2, int sense);
    // Moves one end (1 the start, any other value the end) to q keeping the
    // span and the direction; centre and radius change.
    void SetLimitPoint(int end, MbCartPoint& q);
    // Whether an angle of the circle, or the polar angle of a point, lies on
    // the arc within AngleEps.
    bool OnSector(double angle) const;
    bool OnSector(const MbCartPoint& p) const;

    const MbCircle& Circle() const { return static_cast<const MbCircle&>(*basis()); }
    const MbRect& CachedGabarit() const { return gabarit_; }

    int IsA() const override { return ct_Arc; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbArc(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Arc; }
    int SubType1() const override { return ik_Arc; }
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double t, MbVector& v) const override;
    void _ThirdDer(double t, MbVector& v) const override;
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    double GetMetricLength() const override { return (GetTMax() - GetTMin()) * Circle().radius; }
    void Refresh() override;
    MbCurve2D* Offset(double d) const override;
    bool BeginApprox(double sag, MbCartPoint& first, bool& more) const override;
    bool GetNextPoint(MbCartPoint& p) const override;
    void CalculatePolygon(double sag, MbPolygon& polygon) const override;
    double DeviationStep(double, double angle) const override { return angle; }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    bool GetCentre(MbCartPoint& p) const override { return Circle().GetCentre(p); }
    double GetRadius() const override { return Circle().radius; }

    static void Read(reader& in, MbArc* arc);
    static void Write(writer& out, const MbArc* arc);

private:
    MbCircle& circle() { return static_cast<MbCircle&>(*basis()); }
    // The circle's angle of the own parameter t, without correction.
    double BasisAngle(double t) const { return GetSense() < 0 ? GetT1() - t : GetT1() + t; }
    MbCartPoint CirclePoint(double angle) const;
    // An own parameter within AngleEps of the range.
    bool OnArc(double t) const;
    // Appends the circle's crossings that lie on the arc, as own parameters.
    void KeepOnArc(const SArray<double>& angles, SArray<double>& params) const;

    mutable MbRect gabarit_; // cached exact extent; empty until computed
};
