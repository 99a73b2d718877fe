#pragma once
// Constraints on single coordinates and points: the free and the fixed
// coordinate, the fixed coordinate of a point, the alignment of two points
// along an axis, and a point at a fraction of a curve or anywhere on it. The
// last two hand their equation to the curve object (TaCurve's parametric
// questions).
//
// The selected coordinate of a point is its x when the axis is 0 (false),
// else its y. Stream bodies after the constraint head:
//   CoFreeCoordinate, CoFixedCoordinate  pointer to the coordinate
//   CoFixedPoint                         pointer to the point, u8 axis
//   CoAlign2Points                       pointers to both points, bool axis
//   CoPointOnPercent                     f64 fraction, u8 axis, pointers to
//                                        the point and the curve
//   CoPointOnCurve                       pointers to the point and the curve
//
// A missing reference (a null or wrong-class pointer from a stream) makes
// CalculateDerives answer false; the lists skip it and IsEqual compares the
// pointers.
#include "drawing/constraints/constraint.h"
#include "drawing/model/curve_obj.h"

class MdViewObj;

// The default equation of a coordinate: residual 0, cell 1.
class CoFreeCoordinate : public Constraint {
public:
    explicit CoFreeCoordinate(ParCoord& c) : coord_(&c) {}
    explicit CoFreeCoordinate(TapeInit init) : Constraint(init) {}
    CoFreeCoordinate(const CoFreeCoordinate&) = default;

    uint16_t GetConstrType() const override { return cot_FreeCoordinate; }
    Constraint* Duplicate() const override { return new CoFreeCoordinate(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    ParCoord* IsOnlyOneCoord() const override { return coord_; }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    void GetTapeObjects(TapeObjList& objs) override { objs.Add(coord_); }

    ParCoord* GetCoord() const { return coord_; }

    static void Read(reader& in, CoFreeCoordinate* c);
    static void Write(writer& out, const CoFreeCoordinate* c);

protected:
    ParCoord* coord_ = nullptr;
};

// The same row as the free coordinate; the type tells the solver to hold it.
class CoFixedCoordinate : public CoFreeCoordinate {
public:
    using CoFreeCoordinate::CoFreeCoordinate;
    CoFixedCoordinate(const CoFixedCoordinate&) = default;

    uint16_t GetConstrType() const override { return cot_FixedCoordinate; }
    Constraint* Duplicate() const override { return new CoFixedCoordinate(*this); }

    static void Read(reader& in, CoFixedCoordinate* c) { CoFreeCoordinate::Read(in, c); }
    static void Write(writer& out, const CoFixedCoordinate* c) { CoFreeCoordinate::Write(out, c); }
};

// Fixes the selected coordinate of a point.
class CoFixedPoint : public Constraint {
public:
    CoFixedPoint(ParPoint& point, unsigned char axis) : point_(&point), axis_(axis) {}
    explicit CoFixedPoint(TapeInit init) : Constraint(init) {}
    CoFixedPoint(const CoFixedPoint&) = default;

    uint16_t GetConstrType() const override { return cot_FixedPoint; }
    Constraint* Duplicate() const override { return new CoFixedPoint(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    ParCoord* IsOnlyOneCoord() const override { return Selected(); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return point_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override { objs.Add(point_); }

    static void Read(reader& in, CoFixedPoint* c);
    static void Write(writer& out, const CoFixedPoint* c);

private:
    ParCoord* Selected() const { return point_ ? point_->Selected(axis_) : nullptr; }

    ParPoint* point_ = nullptr;
    unsigned char axis_ = 0;
};

// Makes the selected coordinates of two points equal: p2.a - p1.a = 0.
class CoAlign2Points : public Constraint {
public:
    CoAlign2Points(ParPoint& p1, ParPoint& p2, bool axis) : p1_(&p1), p2_(&p2), axis_(axis) {}
    explicit CoAlign2Points(TapeInit init) : Constraint(init) {}
    CoAlign2Points(const CoAlign2Points&) = default;

    uint16_t GetConstrType() const override { return cot_Align2Points; }
    Constraint* Duplicate() const override { return new CoAlign2Points(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    // False when the points lie closer than minLength or farther than
    // maxLength in the other coordinate.
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAlign2Points* c);
    static void Write(writer& out, const CoAlign2Points* c);

private:
    unsigned Axis() const { return axis_ ? 1u : 0u; }

    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    bool axis_ = false;
};

// The common part of the two constraints that put a point on a curve: the
// point, the curve, and the curve's equation.
class CoCurvePoint : public Constraint {
public:
    bool IsObjectUsed(const MdViewObj& obj) const override { return curve_ == &obj; }
    bool IsPointUsed(const ParPoint& p) const override { return point_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

protected:
    CoCurvePoint(ParPoint& point, TaCurve& curve) : point_(&point), curve_(&curve) {}
    explicit CoCurvePoint(TapeInit init) : Constraint(init) {}
    CoCurvePoint(const CoCurvePoint&) = default;

    // The same curve as the other's.
    bool SameCurve(const CoCurvePoint& other) const { return other.curve_ == curve_; }
    // A curve of another kind than a curve object is refused as bad format.
    void ReadRefs(reader& in);
    void WriteRefs(writer& out) const;

    ParPoint* point_ = nullptr;
    TaCurve* curve_ = nullptr;
};

// The selected coordinate of a point lies at a fraction of a curve (0 its
// start, 1 its end); the curve gives the equation.
class CoPointOnPercent : public CoCurvePoint {
public:
    CoPointOnPercent(double fraction, ParPoint& point, TaCurve& curve, unsigned char axis)
        : CoCurvePoint(point, curve), fraction_(fraction), axis_(axis) {}
    explicit CoPointOnPercent(TapeInit init) : CoCurvePoint(init) {}
    CoPointOnPercent(const CoPointOnPercent&) = default;

    uint16_t GetConstrType() const override { return cot_PointOnPercent; }
    Constraint* Duplicate() const override { return new CoPointOnPercent(*this); }
    // The fraction is not compared.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;

    double GetFraction() const { return fraction_; }

    static void Read(reader& in, CoPointOnPercent* c);
    static void Write(writer& out, const CoPointOnPercent* c);

private:
    double fraction_ = 0.0;
    unsigned char axis_ = 0;
};

// A point lies on a curve; the curve gives the equation.
class CoPointOnCurve : public CoCurvePoint {
public:
    // auxiliary becomes flag bit 0.
    CoPointOnCurve(ParPoint& point, TaCurve& curve, bool auxiliary) : CoCurvePoint(point, curve) {
        SetAuxiliary(auxiliary);
    }
    explicit CoPointOnCurve(TapeInit init) : CoCurvePoint(init) {}
    CoPointOnCurve(const CoPointOnCurve&) = default;

    uint16_t GetConstrType() const override { return cot_PointOnCurve; }
    Constraint* Duplicate() const override { return new CoPointOnCurve(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;

    static void Read(reader& in, CoPointOnCurve* c);
    static void Write(writer& out, const CoPointOnCurve* c);
};

// The stream object of a drawing object (null for null).
TapeBase* TapeOf(MdViewObj* obj);
