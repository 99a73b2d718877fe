#pragma once

// MbOffsetCurve: the equidistant of a basis curve at a signed distance, every
// basis point moved along the basis's left normal there (a positive distance
// lies to the left of the direction of travel). It is the generic offset of
// the library: the root Offset makes one over a copy of the curve.
//
// Parameter t of the offset curve is parameter t of the basis: same range,
// closedness and boundedness. The basis is held by reference count and is
// never itself an MbOffsetCurve (an offset of an offset adds the distances).
// Points and derivatives come from the basis's derivatives; where the basis
// derivative vanishes the offset falls back to the basis's values.
//
// A curve without basis (an empty object before reading, or one read from a
// record without a usable basis) is degenerate and answers every operation
// without touching a basis.
//
// Stream record (after the empty root part): the basis as an object pointer
// (written once when shared), the distance as a double.

#include <memory>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/thread_scoped.h"

struct CurveLengths;

class MbOffsetCurve : public MbCurve2D {
public:
    // Over c at distance d. An offset curve given as c contributes its basis
    // and adds its distance. With same the basis object itself is taken,
    // otherwise a copy of it. A null c leaves the curve without basis.
    MbOffsetCurve(MbCurve2D* c, double d, bool same);
    // Over a copy of c (of its basis when c is an offset curve).
    MbOffsetCurve(const MbCurve2D& c, double d);
    // A copy of the basis, the same distance and caches.
    MbOffsetCurve(const MbOffsetCurve& other);
    explicit MbOffsetCurve(TapeInit init) : MbCurve2D(init) {}
    ~MbOffsetCurve() override;
    MbOffsetCurve& operator=(const MbOffsetCurve&) = delete;

    // The same basis object and exactly the same distance.
    bool operator==(const MbOffsetCurve& other) const {
        return basis_ == other.basis_ && distance_ == other.distance_;
    }
    bool operator!=(const MbOffsetCurve& other) const { return !(*this == other); }

    double GetDistance() const { return distance_; }
    const MbCurve2D* GetBasis() const { return basis_; }
    // The box once measured, else empty (measuring it searches the basis for
    // its tangents).
    const MbRect& CachedGabarit() const { return gabarit_; }

    // The piece t1..t2 approximated by a NURBS of the given order from points
    // sampled by the deviation step (at least 4 x order of them on a piece
    // that does not cross the seam). False for an empty piece (the NURBS
    // untouched) or when the approximation fails. Defined with the spline
    // approximation it uses (geometry/splines/offset_break.cpp).
    bool Break(MbNurbs& nurbs, double t1, double t2, int order) const;

    int IsA() const override { return ct_OffsetCurve; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbOffsetCurve(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    // The root's scan, and the offset's cusps and the points over the
    // basis's level and upright tangents: a bend of the basis sharper than
    // the distance and narrower than the scan's pieces turns the offset back
    // there, its extreme points among them.
    void CalculateGabarit(MbRect& rect) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    double GetTMax() const override { return basis_ ? basis_->GetTMax() : 0.0; }
    double GetTMin() const override { return basis_ ? basis_->GetTMin() : 0.0; }
    bool IsClosed() const override { return basis_ && basis_->IsClosed(); }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return basis_ && basis_->IsBounded(); }
    bool IsStraight() const override { return basis_ && basis_->IsStraight(); }
    bool IsDegenerate() const override { return !basis_ || basis_->IsDegenerate(); }
    double GetMetricLength() const override;
    // The whole range's length, and walks, from the smooth pieces and their
    // lengths measured once and kept (every evaluation of an offset of
    // nested curves passes through all their levels).
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    void Refresh() override;
    void Inverse() override;
    MbCurve2D* Offset(double d) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    // The basis's answers and the offset's cusps (TurnCuts): the offset's
    // tangent is the basis's times 1 - d k, which passes through zero at a
    // cusp and turns the tangent back.
    void Isoclinal(const MbVector& v, SArray<double>& params) const override;
    // Its cusps and the places where its basis turns back or jumps (past
    // which it jumps), found once and kept: CurveTurnCuts.
    std::shared_ptr<const std::vector<double>> TurnCuts() const;
    // The nodes of its smooth pieces over its whole range at the angle
    // (MeasureCurveSmoothNodes), found once for the angle last asked and
    // kept.
    std::shared_ptr<const std::vector<double>> WholeSmoothNodes(double angle) const;
    // Those kept over the whole range, the root's elsewhere.
    std::vector<double> GetSmoothNodes(double t1, double t2, double angle) const override;
    // The root's searches, each piece bounded by the basis's piece widened
    // by the distance.
    double PointProjection(const MbCartPoint& p) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    // DistanceToPoint, its search ended at the first point nearer than
    // `enough` (CurveDistanceBelow).
    double DistanceToPointBelow(const MbCartPoint& p, double enough) const override;
    double StretchDistanceBelow(const MbCartPoint& p, double a, double b, double enough) const override;
    MbCurve2D& GetBasisCurve() override { return basis_ ? *basis_ : *this; }
    using MbCurve2D::GetBasisCurve;

    static void Read(reader& in, MbOffsetCurve* curve);
    static void Write(writer& out, const MbOffsetCurve* curve);

private:
    // Takes a reference to the new basis and gives the old one back.
    void SetBasis(MbCurve2D* basis);
    // The cut pieces of the basis become offset curves of their own.
    MbCurve2D* WrapPiece(MbCurve2D* piece) const;
    // The kept table of the whole range, refined to eps at least.
    std::shared_ptr<const CurveLengths> Lengths(double eps) const;

    MbCurve2D* basis_ = nullptr; // one reference held
    double distance_ = 0.0;
    mutable double metricLength_ = -1.0;
    mutable MbRect gabarit_;
    mutable std::shared_ptr<const CurveLengths> lengths_;
    mutable std::shared_ptr<const std::vector<double>> turns_;
    mutable std::shared_ptr<const std::vector<double>> smooth_;
    mutable double smoothAngle_ = 0.0;
};

// The equidistant formulas shared by the offset curves: d the distance, v,
// a, w the basis's first, second and third derivatives. FirstDer, SecondDer
// and ThirdDer of the offset; below LengthEps of |v| each gives the basis's
// own derivative back, turned where the offset runs against its basis
// (1 - d k < 0, k the basis's curvature). The third omits the term of the
// curvature's second derivative.
MbVector OffsetFirstDer(double d, const MbVector& v, const MbVector& a);
MbVector OffsetSecondDer(double d, const MbVector& v, const MbVector& a, const MbVector& w);
MbVector OffsetThirdDer(double d, const MbVector& v, const MbVector& a, const MbVector& w);

// The offset's true first derivative (and second, where second is given),
// also where its basis moves slower than LengthEps: there the offset sweeps
// an arc about the basis's nearly standing point, at the distance times the
// turning speed of the basis's tangent, and goes through a cusp where that
// sweep meets the basis's own motion. Above LengthEps of |v| the same as
// OffsetFirstDer and OffsetSecondDer; where the basis stands still (v zero)
// or the sweep overflows, the basis's own derivatives as those give.
void OffsetMovingDers(double d, const MbVector& v, const MbVector& a, const MbVector& w, MbVector& first,
                      MbVector* second);

// The cusps of an offset at d of an offset at distance of basis (d 0: those
// of the offset at distance itself), added to params. Where the offset runs
// along its basis (1 - distance k > 0, k the basis's curvature) its normal is
// the basis's, and an offset of it at d is one of the basis at distance + d;
// where it runs back, past a cusp of its own, its normal is turned over, and
// it is one at distance - d. At a root of 1 - (distance + s d) k the offset's
// 1 - distance k is s d / (distance + s d): the roots of either count only
// where that has the sign s, the direction the stretch needs.
void OffsetOfOffsetCusps(const MbCurve2D& basis, double distance, double d, SArray<double>& params);

// The basis pointer of a curve built on another one, read from a stream. A
// null pointer (no sound curve writes one), an object of another class, a
// curve whose record is still being read (CurveBeingRead), or a basis whose
// chain of bases leads back to the curve being read (it would evaluate itself
// for ever) sets bad format and gives null.
MbCurve2D* ReadBasisPointer(reader& in, const MbCurve2D* self);

// The curves whose records are being read on this thread, a chain of the
// guards on the readers' stack from the innermost out (it holds no memory of
// its own, so a read leaves nothing allocated behind). A sound record's parts
// are complete before the curve that refers to them, so a basis or segment
// among these is a loop in a damaged stream: refused at once, before the loop
// closes, it leaves every object held by exactly its holders (nothing is freed
// under a reader, nothing keeps itself alive).
class CurveReadGuard : public ThreadScoped<CurveReadGuard> {
public:
    explicit CurveReadGuard(const MbCurve2D* curve) : curve_(curve) {}

private:
    friend bool CurveBeingRead(const MbCurve2D* curve);
    const MbCurve2D* curve_;
};
bool CurveBeingRead(const MbCurve2D* curve);
