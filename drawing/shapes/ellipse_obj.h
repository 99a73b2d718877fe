#pragma once
// Ellipses: the plain form MdEllipse, the parametric MdGeoEllipse and the
// annotation MdAnnEllipse, all of object type 6; and MdParEllipse, the
// parametric values of an ellipse that the parametric ellipse and elliptic
// arc share.
//
// MdParEllipse holds the centre, the angle of the first axis, the two
// semi-axes, the sense (+1 for a right-handed placement, -1 for a
// left-handed one; never stored) and the four quadrant points at the
// parameters 0, pi/2, pi and 3pi/2. The curve binds the quadrant points to
// itself with point-at-a-fraction constraints; a read-only curve also fixes
// centre, angle and semi-axes. The parametric operations act on a complete
// set only; a curve without one behaves as its plain form.
//
// Stream forms:
//   MdGeoEllipse  u8 layer, u16 style, the MbEllipse in place; from
//                 0x05400001 the centre, angle and semi-axis pointers, from
//                 0x05400003 the four quadrant points; from 0x0590002A the
//                 bits. A stream that brings any value gets the rest made
//                 from the ellipse.
//   MdAnnEllipse  u8 layer, u16 style, the MbEllipse in place, the
//                 annotation block
#include "drawing/constraints/constraint.h"
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/annotation_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/ellipse.h"

class ParCoord;

class MdEllipse : public MdCurveWithPolygon {
public:
    MdEllipse(const WsStyleId& style, const MbEllipse& e) : MdCurveWithPolygon(style), ellipse(e) {}
    MdEllipse(const MdEllipse& other) : TapeBase(other), MdCurveWithPolygon(other), ellipse(other.ellipse) {}
    explicit MdEllipse(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init), ellipse(init) {}

    // Style and the other ellipse's shape (another kind of curve: the style).
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Ellipse; }
    const MbCurve2D* GetConstMathCurve() const override { return &ellipse; }
    MbCurve2D* GetMathCurve() override { return &ellipse; }

    static void Read(reader& in, MdEllipse* obj);
    static void Write(writer& out, const MdEllipse* obj);

    MbEllipse ellipse;
};

class MdParEllipse : public MdParObj {
public:
    MdParEllipse() = default;
    MdParEllipse(const MdParEllipse&) = delete;
    MdParEllipse& operator=(const MdParEllipse&) = delete;

    bool IsComplete() const;
    // Makes every missing value from the ellipse owned by curve; true when
    // one was made.
    bool CreateParams(TaCurve& curve, const MbEllipse& e);
    // Read-only: five fixing constraints; then x and y of each quadrant
    // point at its fraction of the curve (13 or 8 in all). Null: none.
    void AddQuadrantPointsConstraints(TaCurve& curve, bool readOnly, void* constraints);
    void DeleteParams(const TaCurve& curve);
    // The 14 coordinates, sense included.
    void GetUsedCoords(void* coordinates) const;
    void GetDerivedCoordsPointOnPercent(unsigned char axis, void* coordinates) const;
    void GetDerivedCoordsPointOn(void* coordinates) const;
    // Equations of a point at a fraction of the whole ellipse (counted
    // against the sense) and of a point on it; false, nothing written, for
    // an incomplete set or a semi-axis outside the radius limits.
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) const;
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) const;
    // Complete sets only; the sense is left out.
    void SetRegistrableCoords(bool on);
    // After reading: the missing values, and the quadrant constraints into
    // MdGeoEllipse::oficialConstraintsArray when it is set and something
    // was made; true when something was made.
    bool CheckCreateCoordsAfterReading(TaCurve& curve, const MbEllipse& e);
    // Reads centre, angle and semi-axes (and, with quadrants, the quadrant
    // points), curve taking them as owner.
    void ReadParams(reader& in, TaCurve& curve, bool quadrants);
    void WriteParams(writer& out) const;
    // Every value (when complete) from the ellipse.
    void SetFromEllipse(const MbEllipse& e);
    // The placement of the values.
    MbPlacement Placement() const;
    // Whether p is one of the quadrant points.
    bool IsQuadrantPoint(const ParPoint& p) const;
    bool HasAnyParam() const;

    ParPoint* centre = nullptr;
    ParCoord* angle = nullptr;
    ParCoord* semiAxisA = nullptr;
    ParCoord* semiAxisB = nullptr;
    ParCoord* sense = nullptr;
    ParPoint* quadrants[4] = {};
};

class MdGeoEllipse : public MdEllipse, public MdParEllipse, public MdCurveDrawingBits {
public:
    MdGeoEllipse(const WsStyleId& style, MdAbstractView* view);
    MdGeoEllipse(const MbEllipse& e, const WsStyleId& style, MdAbstractView* view);
    // Without parametric values and drawing bits.
    MdGeoEllipse(const MdGeoEllipse& other)
        : TapeBase(other), MdEllipse(other), MdParEllipse(), MdCurveDrawingBits() {}
    explicit MdGeoEllipse(TapeInit init) : TapeBase(init), MdEllipse(init) {}
    ~MdGeoEllipse() override;

    PrObject* Duplicate() const override { return new MdGeoEllipse(*this); }
    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override { SetRegistrableCoords(begin); }
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    // 0 the centre, 1 to 4 the quadrant points.
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    void GetDerivedCoordsPointOn(void* coordinates) override;
    void GetDerivedCoordsTangent(void* coordinates) override;
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(ellipse, true); }

    // The ellipse from the values.
    void ParametricInit();
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }

    static void Read(reader& in, MdGeoEllipse* obj);
    static void Write(writer& out, const MdGeoEllipse* obj);

    // Set from outside while documents are read: parametric ellipses,
    // elliptic arcs and arcs append there the constraints they make while
    // completing their values after reading (an RPArray<Constraint>).
    static RPArray<Constraint>* oficialConstraintsArray;
};

class MdAnnEllipse : public MdEllipse, public MdAnnCurve {
public:
    // Both terminators none.
    MdAnnEllipse(const WsStyleId& style, const MbEllipse& e) : MdEllipse(style, e) {}
    MdAnnEllipse(const MdAnnEllipse& other) : TapeBase(other), MdEllipse(other), MdAnnCurve(other) {}
    explicit MdAnnEllipse(TapeInit init) : TapeBase(init), MdEllipse(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnEllipse(*this); }
    // The plain part only; the terminators and hide pairs stay.
    using MdEllipse::Assign;
    int GetType() const override { return mdk_Annotation; }
    // The ellipse alone, through the polygon cache.
    void Put() override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(ellipse, false); }
    MbCurve2D* GetAnnMathCurve() override { return &ellipse; }

    static void Read(reader& in, MdAnnEllipse* obj);
    static void Write(writer& out, const MdAnnEllipse* obj);
};
