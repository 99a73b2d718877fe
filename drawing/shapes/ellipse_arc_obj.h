#pragma once
// Elliptic arcs: the plain form MdEllipseArc, the parametric MdGeoEllArc and
// the annotation MdAnnEllArc, all of object type 7.
//
// The parametric arc describes its ellipse with the values of MdParEllipse
// and adds a start point, an end point and the arc's sense (+1 when it runs
// towards greater parameters of its ellipse, t2 > t1; never stored). Point
// indices: 0 centre, 1 to 4 the quadrant points, 5 start, 6 end. The arc is
// rebuilt from the values by projecting start and end onto the ellipse.
//
// Stream forms:
//   MdGeoEllArc  u8 layer, u16 style, the MbEllipseArc in place; from
//                0x05400003 the centre, angle, semi-axes, the four quadrant
//                points, start and end; from 0x0590002A the bits
//   MdAnnEllArc  u8 layer, u16 style, the MbEllipseArc in place, the
//                annotation block
// A stream that brings any value gets the rest made from the arc; the
// constraints that binding them takes go to
// MdGeoEllipse::oficialConstraintsArray when it is set, each once.
#include "drawing/shapes/ellipse_obj.h"
#include "geometry/curves/ellipse_arc.h"

class MdEllipseArc : public MdCurveWithPolygon {
public:
    MdEllipseArc(const WsStyleId& style, const MbEllipseArc& a) : MdCurveWithPolygon(style), arc(a) {}
    MdEllipseArc(const MdEllipseArc& other) : TapeBase(other), MdCurveWithPolygon(other), arc(other.arc) {}
    explicit MdEllipseArc(TapeInit init) : TapeBase(init), MdCurveWithPolygon(init), arc(init) {}

    // Style and a copy of the other arc over a copy of its ellipse.
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_EllipseArc; }
    // The start (which 1) or the end; index -1.
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetConstMathCurve() const override { return &arc; }
    MbCurve2D* GetMathCurve() override { return &arc; }

    MbCartPoint LimitPoint(int which) const;
    // The arc's ellipse (an empty one for an arc read without).
    const MbEllipse& Ellipse() const;
    bool Forward() const { return arc.GetT2() > arc.GetT1(); }

    static void Read(reader& in, MdEllipseArc* obj);
    static void Write(writer& out, const MdEllipseArc* obj);

    MbEllipseArc arc;
};

class MdGeoEllArc : public MdEllipseArc, public MdParEllipse, public MdCurveDrawingBits {
public:
    MdGeoEllArc(const WsStyleId& style, MdAbstractView* view);
    MdGeoEllArc(const MbEllipseArc& a, const WsStyleId& style, MdAbstractView* view);
    // Without parametric values and drawing bits.
    MdGeoEllArc(const MdGeoEllArc& other)
        : TapeBase(other), MdEllipseArc(other), MdParEllipse(), MdCurveDrawingBits() {}
    explicit MdGeoEllArc(TapeInit init) : TapeBase(init), MdEllipseArc(init) {}
    ~MdGeoEllArc() override;

    PrObject* Duplicate() const override { return new MdGeoEllArc(*this); }
    void Assign(const PrObject& other) override;
    void WritingBeginEnd(bool begin) override;
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    // The 14 of the ellipse, start x, y, end x, y and the arc's sense.
    void GetUsedCoords(void* coordinates) override;
    void ParamCoordChanged() override;
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    void Put() override;
    // Index which + 4.
    bool GetLimitPoint(int which, MbCartPoint& point, int* index) const override;
    const MbCurve2D* GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                               const RPArray<MbCurve2D>*& hidden) const override;
    // Only for a quadrant point (a fraction of the whole ellipse).
    bool PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                        int& maxIndex) override;
    // On the whole ellipse.
    bool PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) override;
    void GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                        void* coordinates) override;
    void GetDerivedCoordsPointOn(void* coordinates) override;
    void GetDerivedCoordsTangent(void* coordinates) override;
    void CreateAllParCoords(void* constraints) override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(arc, true); }

    void ParametricInit();
    bool IsArcComplete() const { return IsComplete() && startPoint && endPoint && arcSense; }
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible() const {
        return MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(GetOwner());
    }

    static void Read(reader& in, MdGeoEllArc* obj);
    static void Write(writer& out, const MdGeoEllArc* obj);

    ParPoint* startPoint = nullptr;
    ParPoint* endPoint = nullptr;
    ParCoord* arcSense = nullptr;

private:
    // The quadrant constraints (when asked) and those that bind start and
    // end: on the arc when editable, fixed when read-only.
    void AddEllArcConstraints(bool readOnly, void* constraints, bool withQuadrants);
};

class MdAnnEllArc : public MdEllipseArc, public MdAnnCurve {
public:
    // Both terminators none.
    MdAnnEllArc(const WsStyleId& style, const MbEllipseArc& a) : MdEllipseArc(style, a) {}
    MdAnnEllArc(const MdAnnEllArc& other) : TapeBase(other), MdEllipseArc(other), MdAnnCurve(other) {}
    explicit MdAnnEllArc(TapeInit init) : TapeBase(init), MdEllipseArc(init), MdAnnCurve(init) {}

    PrObject* Duplicate() const override { return new MdAnnEllArc(*this); }
    // The plain part only; the terminators and hide pairs stay.
    using MdEllipseArc::Assign;
    int GetType() const override { return mdk_Annotation; }
    // The arc alone, through the polygon cache.
    void Put() override;
    bool WillDraw() override { return curve_frame::WillDrawCurve(arc, false); }
    MbCurve2D* GetAnnMathCurve() override { return &arc; }

    static void Read(reader& in, MdAnnEllArc* obj);
    static void Write(writer& out, const MdAnnEllArc* obj);
};
