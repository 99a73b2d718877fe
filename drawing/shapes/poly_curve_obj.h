#pragma once
// Free-form curves given by control points: MdGeoPolyCurve over a Bezier,
// NURBS or Hermite kernel curve (object types 8, 9 and 42). There is only
// the parametric form.
//
// A NURBS curve may expose each control point as a parametric point: the
// array `points` then holds one entry per control point (null where none
// was made yet), and an existing entry is the master of its control point.
// The point-on-curve and point-at-a-fraction equations run on the rational
// basis of the curve through the current parametric values. Bezier and
// Hermite curves are fixed shapes.
//
// Stream form "MdGeoPolyCurve": u8 layer, u16 style; the kernel curve's
// object pointer; for a NURBS curve, from streams newer than 0x05400000, the
// points array (u8 owner flag, u32 count, count object pointers, written
// whole when one entry is registered or shared, else as 0 and a count of
// 0); from 0x0590002A the drawing bits. A kernel of another class, or an
// array whose count is not the number of control points, is refused as bad
// format.
#include "drawing/constraints/curve_link.h"
#include "drawing/shapes/control_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "storage/containers/parray.h"

class MbBezier;
class MbHermit;
class MbNurbs;
class MbPolyCurve;

class MdGeoPolyCurve : public MdCurveWithPolygon,
                       public SpecControlCurve,
                       public MdParObj,
                       public MdCurveDrawingBits,
                       public ParSplineLink {
public:
    // The object takes the curve made on the heap and becomes its holder.
    MdGeoPolyCurve(MbBezier& curve, const WsStyleId& style);
    MdGeoPolyCurve(MbNurbs& curve, const WsStyleId& style);
    MdGeoPolyCurve(MbHermit& curve, const WsStyleId& style);
    // A duplicate of the other's kernel and its control state; no
    // parametric points and no drawing bits.
    MdGeoPolyCurve(const MdGeoPolyCurve& other);
    explicit MdGeoPolyCurve(TapeInit init);
    ~MdGeoPolyCurve() override;

    PrObject* Duplicate() const override { return new MdGeoPolyCurve(*this); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override;
    void WritingBeginEnd(bool begin) override;
    // With parametric points, the control points take their values and the
    // others are transformed; the matrices apply to the kernel otherwise.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    const MbCurve2D* GetConstMathCurve() const override;
    MbCurve2D* GetMathCurve() override;
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override;
    double GetMathCurveParam(bool start) const override;

    // A new NURBS curve (the caller's) through the current parametric values
    // where they exist and the control points elsewhere; null unless the
    // kernel is a NURBS curve.
    MbNurbs* CreateNurbsFromParCoords() const override;
    // The parametric point of control point k, or null (what the tangency
    // constraints read of a spline).
    ParPoint* GetControlParPoint(int k) const override;
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }
    MbPolyCurve* Curve() const { return curve_; }
    // The kernel as a NURBS curve, or null.
    MbNurbs* Nurbs() const;
    const PArray<ParPoint>& Points() const { return points_; }

    static void Read(reader& in, MdGeoPolyCurve* obj);
    static void Write(writer& out, const MdGeoPolyCurve* obj);

private:
    MdGeoPolyCurve(MbPolyCurve* curve, const WsStyleId& style);
    // Takes a reference to the curve; the previous one is let go.
    void SetCurve(MbPolyCurve* curve);
    // Makes the entry of a control point when missing; true when it is new
    // or not registered.
    bool MakePoint(int index);
    void ReleasePoints();
    // Fills an empty array with one null entry per control point.
    void SizePoints();

    // Each entry is this object's; the array itself does not delete.
    PArray<ParPoint> points_{0, 1, false};
    MbPolyCurve* curve_ = nullptr;
};
