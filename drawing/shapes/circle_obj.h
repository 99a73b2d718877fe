#pragma once
// Full circles: the plain form MdCircle, the parametric MdGeoCircle and the
// annotation MdAnnCircle, all of object type 4.
//
// The parametric circle exposes its centre as parametric point 0 and its
// radius as a bare coordinate (GetParamRadius, for radius and diameter
// dimensions). The two exist together or not at all outside reading; while
// they exist they are the master of the kernel circle: ParamCoordChanged,
// Transform and Assign take their values.
//
// Stream forms:
//   MdGeoCircle  u8 layer, u16 style, the MbCircle in place; from 0x05400001
//                the centre and radius pointers; from 0x0590002A the bits
//   MdAnnCircle  u8 layer, u16 style, the MbCircle in place, the annotation
//                block
// A stream holding only one of centre and radius gets the other made from
// the circle.
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/annotation_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/circle.h"

class MdAbstractView;
class ParCoord;

class MdCircle : public MdCurveWithPolygon {
public:
    MdCircle(const WsStyleId& style, const MbCircle& c) : MdCurveWithPolygon(style), circle(c) {}
    MdCircle(const MdCircle& other) : TapeBase(other), MdCurveWithPolygon(other), circle(other.circle) {}
    explicit MdCircle(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init), circle(init) {}

    // Style and the other circle's centre and radius (another kind of curve:
    // the style alone).
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Circle; }
    const MbCurve2D* GetConstMathCurve() const override { return &circle; }
    MbCurve2D* GetMathCurve() override { return &circle; }

    static void Read(reader& in, MdCircle* obj);
    static void Write(writer& out, const MdCircle* obj);

    MbCircle circle;
};

class MdGeoCircle : public MdCircle, public MdParObj, public MdCurveDrawingBits {
public:
    MdGeoCircle(const WsStyleId& style, MdAbstractView* view);
    MdGeoCircle(const MbCartPoint& centre, double radius, const WsStyleId& style, MdAbstractView* view);
    MdGeoCircle(const MbCircle& c, const WsStyleId& style, MdAbstractView* view);
    // Without parametric values and drawing bits.
    MdGeoCircle(const MdGeoCircle& other)
        : TapeBase(other), MdCircle(other), MdParObj(), MdCurveDrawingBits() {}
    explicit MdGeoCircle(TapeInit init) : TapeBase(init), MdCircle(init) {}
    ~MdGeoCircle() override;

    PrObject* Duplicate() const override { return new MdGeoCircle(*this); }
    // Read-only: only the geometry, into the values too; editable: the
    // style, and the geometry where no value holds it.
    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override;
    // With both values the circle takes them; the matrices are not applied.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    // Only index 0, the centre.
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    // Makes both values; a read-only circle whose centre is not registered
    // fixes centre x, centre y and the radius.
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(circle, true); }

    // With constraints, CreateAllParCoords first.
    ParCoord* GetParamRadius(void* constraints);
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }
    ParPoint* Centre() const { return centre_; }
    ParCoord* Radius() const { return radius_; }

    static void Read(reader& in, MdGeoCircle* obj);
    static void Write(writer& out, const MdGeoCircle* obj);

private:
    ParPoint* centre_ = nullptr;
    ParCoord* radius_ = nullptr;
};

class MdAnnCircle : public MdCircle, public MdAnnCurve {
public:
    // Both terminators none.
    MdAnnCircle(const WsStyleId& style, const MbCartPoint& centre, double radius);
    MdAnnCircle(const MdAnnCircle& other) : TapeBase(other), MdCircle(other), MdAnnCurve(other) {}
    explicit MdAnnCircle(TapeInit init) : TapeBase(init), MdCircle(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnCircle(*this); }
    // The plain part only; the terminators and hide pairs stay.
    using MdCircle::Assign;
    int GetType() const override { return mdk_Annotation; }
    // The circle alone: no terminators, no hidden stretches.
    void Put() override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(circle, false); }
    MbCurve2D* GetAnnMathCurve() override { return &circle; }

    static void Read(reader& in, MdAnnCircle* obj);
    static void Write(writer& out, const MdAnnCircle* obj);
};
