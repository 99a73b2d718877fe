#pragma once
// Circular arcs: the plain form MdArc, the parametric MdGeoArc and the
// annotation MdAnnArc, all of object type 5.
//
// The parametric arc is defined by five values: centre (point 0), radius,
// start point (point 1), end point (point 2) and sense (+1 when the kernel
// arc runs towards greater angles, else -1). The set exists whole or not at
// all outside reading; while it exists the arc is rebuilt from it (centre,
// radius, the directions of start and end seen from the centre, clockwise
// for a negative sense) and keeps its start and end on its circle with two
// point-on-curve constraints it makes itself.
//
// Stream forms:
//   MdGeoArc  u8 layer, u16 style, the MbArc in place; from 0x05400001 the
//             centre, radius, start and end pointers; from 0x0590002A the
//             bits. The sense is never stored: it is made from the arc.
//   MdAnnArc  u8 layer, u16 style, the MbArc in place, the annotation block
// A stream with one to three of the four pointers is completed when
// MdGeoEllipse::oficialConstraintsArray is set (the completing constraints
// go there) and is bad format otherwise.
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/annotation_curve.h"
#include "drawing/shapes/curve_frame.h"
#include "geometry/curves/arc.h"

class ParCoord;

class MdArc : public MdCurveWithPolygon {
public:
    MdArc(const WsStyleId& style, const MbArc& a) : MdCurveWithPolygon(style), arc(a) {}
    MdArc(const MdArc& other) : TapeBase(other), MdCurveWithPolygon(other), arc(other.arc) {}
    explicit MdArc(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init), arc(init) {}

    // Style and a copy of the other arc (another kind of curve: the style).
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Arc; }
    const MbCurve2D* GetConstMathCurve() const override { return &arc; }
    MbCurve2D* GetMathCurve() override { return &arc; }

    // The start (which 1) or the end point.
    MbCartPoint LimitPoint(int which) const;

    static void Read(reader& in, MdArc* obj);
    static void Write(writer& out, const MdArc* obj);

    MbArc arc;
};

class MdGeoArc : public MdArc, public MdParObj, public MdCurveDrawingBits {
public:
    explicit MdGeoArc(const WsStyleId& style) : MdArc(style, MbArc()) {}
    MdGeoArc(const MbArc& a, const WsStyleId& style) : MdArc(style, a) {}
    // Without parametric values and drawing bits.
    MdGeoArc(const MdGeoArc& other) : TapeBase(other), MdArc(other), MdParObj(), MdCurveDrawingBits() {}
    explicit MdGeoArc(TapeInit init) : TapeBase(init), MdArc(init) {}
    ~MdGeoArc() override;

    PrObject* Duplicate() const override { return new MdGeoArc(*this); }
    // Read-only: the other's geometry, into the values too; editable with
    // all values: the style, the shape of the own values.
    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    // Centre x, y, radius, start x, y, end x, y, sense; nothing without the
    // whole set.
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    // 0 centre, 1 start, 2 end.
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    // Index: which itself (the point of GetOrCreateParPoint).
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    // On the whole circle of the arc.
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    void GetDerivedCoordsPointOn(void* coordinates) override;
    void GetDerivedCoordsTangent(void* coordinates) override { GetDerivedCoordsPointOn(coordinates); }
    // Makes the missing values; then, with constraints, an editable arc puts
    // start and end on itself, a read-only one fixes all but the sense.
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(arc, true); }

    ParCoord* GetParamRadius(void* constraints);
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }
    bool HasAllValues() const { return centre_ && radius_ && start_ && end_ && sense_; }
    ParCoord* Sense() const { return sense_; }

    static void Read(reader& in, MdGeoArc* obj);
    static void Write(writer& out, const MdGeoArc* obj);

private:
    // The arc from the values.
    void Rebuild();
    void ReleaseValues();

    ParPoint* centre_ = nullptr;
    ParCoord* radius_ = nullptr;
    ParPoint* start_ = nullptr;
    ParPoint* end_ = nullptr;
    ParCoord* sense_ = nullptr;
};

class MdAnnArc : public MdArc, public MdAnnCurve {
public:
    // A copy of the arc; both terminators none.
    MdAnnArc(const WsStyleId& style, const MbArc& a) : MdArc(style, a) {}
    MdAnnArc(const MdAnnArc& other) : TapeBase(other), MdArc(other), MdAnnCurve(other) {}
    explicit MdAnnArc(TapeInit init) : TapeBase(init), MdArc(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnArc(*this); }
    // The plain part, and the terminators and hide pairs of another
    // annotation curve.
    void Assign(const PrObject& other) override;
    int GetType() const override { return mdk_Annotation; }
    // Nothing for a radius up to the single-precision epsilon; else the
    // terminators (unless drawing is simplified) and the arc.
    void Put() override;
    // Index -1.
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(arc, false); }
    MbCurve2D* GetAnnMathCurve() override { return &arc; }

    void Init(const MbArc& a);
    // Centre, start and end angles, radius, clockwise.
    void Init(const MbCartPoint& centre, double t1, double t2, double radius, bool clockwise);
    // Centre, radius, the points giving the start and end directions,
    // clockwise.
    void Init(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2,
              bool clockwise);

    static void Read(reader& in, MdAnnArc* obj);
    static void Write(writer& out, const MdAnnArc* obj);
};
