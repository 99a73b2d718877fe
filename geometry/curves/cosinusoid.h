#pragma once

// MbCosinusoid: a bounded cosine wave laid into a placement. In local
// coordinates it is the graph of y = amplitude cos(frequency x + phase)
// between two phase angles:
//   theta = startAngle + t,  t in [0, endAngle - startAngle],
//   P(t) = O + ((theta - phase) / frequency) X + amplitude cos(theta) Y.
// The curve is open and bounded; its length and extent are cached.
//
// A wave whose frequency is 0 or not finite, or whose angles are not finite
// or lie beyond kMaxWaveAngle, is degenerate: it still answers finite values
// (x collapses to the origin when the frequency is 0) and runs none of the
// loops over its periods.
//
// Stream record (after the empty root part): frequency, phase, amplitude,
// the placement (six doubles), startAngle, endAngle, metricLength (read and
// then forgotten). The phase is stored as held, not normalised.

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_placement.h"

class MbCosinusoid : public MbCurve2D {
public:
    // Phase angles beyond this (about 16000 periods) make the wave degenerate:
    // its periods could not be walked in reasonable time.
    static constexpr double kMaxWaveAngle = 1e5;

    // World placement, one period from 0 to 2 pi.
    MbCosinusoid(const double& amplitude, const double& phase, const double& frequency);
    // Frequency 1, one period; unless fromZero the wave starts at local x = 0
    // (startAngle = the phase).
    MbCosinusoid(const double& amplitude, const double& phase, bool fromZero);
    MbCosinusoid(const MbPlacement& p, const double& amplitude, const double& phase, const double& frequency);
    // From start to end; an end at or before the start moves on by whole turns.
    MbCosinusoid(const MbPlacement& p, double amplitude, double phase, double frequency, double start,
                 double end);
    MbCosinusoid(const MbCosinusoid& other) = default;
    explicit MbCosinusoid(TapeInit init) : MbCurve2D(init) {}

    void SetPlacement(const MbPlacement& p);
    void SetPhase(double phase);
    void SetAmplitude(double amplitude);
    // Rotates about c by the direction d; the extent is forgotten, the length
    // kept.
    virtual void Rotate(const MbCartPoint& c, const MbDirection& d);

    double GetFrequency() const { return frequency_; }
    double GetPhase() const { return phase_; }
    double GetAmplitude() const { return amplitude_; }
    double GetStartAngle() const { return startAngle_; }
    double GetEndAngle() const { return endAngle_; }
    const MbPlacement& GetPlacement() const { return placement_; }

    int IsA() const override { return ct_Cosinusoid; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbCosinusoid(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Cosinusoid; }
    double GetTMax() const override { return endAngle_ - startAngle_; }
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override { return false; }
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
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    // The stretch between the two parameters, reversed when t1 > t2; the
    // sense is not looked at. Null for an empty stretch.
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    // The wave is not cut in place: 0 and 1, nothing changed, part2 untouched.
    int DeletePart(double, double, MbCurve2D*&) override { return 0; }
    int TrimmPart(double, double, MbCurve2D*&) override { return 1; }
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;

    static void Read(reader& in, MbCosinusoid* wave);
    static void Write(writer& out, const MbCosinusoid* wave);

private:
    // Brings the phase into [0, 2 pi).
    void NormalizePhase();
    // The frequency and angles allow the period loops.
    bool IsSound() const;
    // 1 / frequency, 0 when that is not finite.
    double Wavelength() const;
    // The own parameter of a phase angle, snapped to the ends within
    // paramRegion.
    double OwnParameter(double theta) const;
    // The x axis is horizontal (the wave runs along the world x axis).
    bool IsHorizontal() const { return std::fabs(placement_.GetAxisX().y) < Math::AngleEps; }

    double frequency_ = 1.0;
    double phase_ = 0.0;
    double amplitude_ = 0.0;
    MbPlacement placement_;
    double startAngle_ = 0.0;
    double endAngle_ = 0.0;
    mutable double metricLength_ = -1.0;
    mutable MbRect gabarit_;
};
