#pragma once

// MbLenTrimmedCurve: the concrete trimmed curve, a piece of any basis curve
// that also keeps its metric length and bounding rectangle once computed.
// The parameter is the trimmed curve's (0 to |t2 - t1|, shifted onto the
// basis in the sense of the piece); the length is only cached.
//
// Caches: the length (-1 until computed) and the extent (the empty rectangle
// until computed). Refresh empties both; every change of shape or parameters
// ends with it, except Move, which shifts a computed extent and keeps the
// length.
//
// The basis may be shared with other curves. A curve read from a damaged
// stream may have none; it is then degenerate and every operation answers
// without touching a basis.
//
// Stream record (after the empty trimmed-curve part):
//   basis   object pointer; its shared flag set to (reference count > 1)
//           before writing, so a basis shared by several curves is stored once
//   t1, t2  doubles
//   sense   16-bit signed integer
//   length  double (-1 when not computed)
//   extent  four doubles xmin, ymin, xmax, ymax

#include "geometry/curves/mb_rect.h"
#include "geometry/curves/trimmed_curve.h"

class MbLenTrimmedCurve : public MbTrimmedCurve {
public:
    // The piece t1..t2 of c in the sense (c itself is held, not copied; a
    // trimmed c gives its basis); eps is InitParam's tolerance.
    MbLenTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense, double eps);
    MbLenTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense);
    // A copy over a copy of the basis, caches included.
    MbLenTrimmedCurve(const MbLenTrimmedCurve& other);
    explicit MbLenTrimmedCurve(TapeInit init) : MbTrimmedCurve(init) {}

    // Places the piece on c by projecting its end points onto it; nothing when
    // c is the basis already.
    void SetBasisCurve(MbCurve2D& c);

    double CachedLength() const { return metricLength_; }
    const MbRect& CachedGabarit() const { return gabarit_; }

    int IsA() const override { return ct_LenTrimmedCurve; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override;
    void AddYourGabaritTo(MbRect& r) const override;
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double t, MbVector& v) const override;
    void _ThirdDer(double t, MbVector& v) const override;
    double GetMetricLength() const override;
    void Refresh() override;
    MbCurve2D* Offset(double d) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    double GetRadius() const override;

    static void Read(reader& in, MbLenTrimmedCurve* curve);
    static void Write(writer& out, const MbLenTrimmedCurve* curve);

private:
    // The basis parameter of the own parameter u, without correction.
    double BasisParam(double u) const { return GetSense() > 0 ? GetT1() + u : GetT1() - u; }

    mutable MbRect gabarit_;             // empty until computed
    mutable double metricLength_ = -1.0; // -1 until computed
};
