#pragma once
// The geometric constraints on curve objects of a parametric view: the
// directions (horizontal, vertical, parallel, perpendicular, collinear), the
// symmetry of two points or two angles about a segment, equal lengths, a
// curve on an edge (kept and stored, never evaluated), and the two builders
// of rigid point groups. Tangency is in tangent_constraint.h.
//
// Curves are reached as curve_link.h describes. A direction residual is an
// angle difference taken from cosines and sines (never by subtracting stored
// angles) and folded into [-pi/2, pi/2] (the half-turn fold W), so both
// senses of a segment satisfy it.
//
// References are not owned; Duplicate is shallow and copies flag bits 0
// and 1. A reference missing after reading (null, or an object of another
// kind) makes CalculateDerives answer false; the lists skip it and IsEqual
// compares the pointers. Segment references (the symmetry axes, the equal
// segments) are read as curve objects of the segment type.
//
// Stream bodies after the constraint head (no version gate):
//   CoHorizontal, CoVertical                curve
//   CoParallel, CoPerpendicular, CoCurveOnEdge  curve 1, curve 2
//   CoColinear                              curve 1, curve 2, u8 selector
//   CoPointSymmetry                         axis, point 1, point 2, u8 selector
//   CoAngleSymmetry                         axis, angle 1, angle 2
//   CoEqualLength                           segment 1, segment 2
#include "drawing/constraints/constraint.h"
#include "drawing/model/curve_obj.h"
#include "storage/containers/rparray.h"

enum : uint16_t {
    cot_Tangent2Curves = 13,
    cot_CurveOnEdge = 14,
    cot_Horizontal = 15,
    cot_Vertical = 16,
    cot_Parallel = 17,
    cot_Perpendicular = 18,
    cot_Colinear = 19,
    cot_PointSymmetry = 20,
    cot_AngleSymmetry = 21,
    cot_EqualLength = 22,
};

// One curve: CoHorizontal and CoVertical.
class CoOneCurve : public Constraint {
public:
    // The same curve, whatever byCoords says.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool IsObjectUsed(const MdViewObj& obj) const override;
    void GetTapeObjects(TapeObjList& objs) override;

    TaCurve* GetCurve() const { return curve_; }

    static void Read(reader& in, CoOneCurve* c);
    static void Write(writer& out, const CoOneCurve* c);

protected:
    explicit CoOneCurve(TaCurve& curve) : curve_(&curve) {}
    explicit CoOneCurve(TapeInit init) : Constraint(init) {}
    CoOneCurve(const CoOneCurve&) = default;

    TaCurve* curve_ = nullptr;
};

// Two curves (or segments): the same objects in order, or with byCoords
// also swapped.
class CoTwoCurves : public Constraint {
public:
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool IsObjectUsed(const MdViewObj& obj) const override;
    void GetTapeObjects(TapeObjList& objs) override;
    // Curve 1's own used coordinates, then curve 2's.
    void GetUsedCoords(ParCoordList& coords) override;

    TaCurve* GetCurve1() const { return curve1_; }
    TaCurve* GetCurve2() const { return curve2_; }

    static void Read(reader& in, CoTwoCurves* c);
    static void Write(writer& out, const CoTwoCurves* c);

protected:
    CoTwoCurves(TaCurve& c1, TaCurve& c2) : curve1_(&c1), curve2_(&c2) {}
    explicit CoTwoCurves(TapeInit init) : Constraint(init) {}
    CoTwoCurves(const CoTwoCurves&) = default;

    // Reads both references as segments.
    static void ReadSegments(reader& in, CoTwoCurves* c);
    // Curve 1's GetDerivedCoordsTangent, then curve 2's.
    void GetTangentCoords(ParCoordList& coords);

    TaCurve* curve1_ = nullptr;
    TaCurve* curve2_ = nullptr;
};

// An auxiliary line whose normal is vertical, or a segment with E.y - S.y =
// 0 (false when |E.x - S.x| lies outside [minLength, maxLength]).
class CoHorizontal : public CoOneCurve {
public:
    explicit CoHorizontal(TaCurve& curve) : CoOneCurve(curve) {}
    explicit CoHorizontal(TapeInit init) : CoOneCurve(init) {}
    CoHorizontal(const CoHorizontal&) = default;

    uint16_t GetConstrType() const override { return cot_Horizontal; }
    Constraint* Duplicate() const override { return new CoHorizontal(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // theta of an auxiliary line, otherwise S.y, E.y.
    void GetUsedCoords(ParCoordList& coords) override;

    static void Read(reader& in, CoHorizontal* c) { CoOneCurve::Read(in, c); }
    static void Write(writer& out, const CoHorizontal* c) { CoOneCurve::Write(out, c); }
};

// The same with the axes exchanged.
class CoVertical : public CoOneCurve {
public:
    explicit CoVertical(TaCurve& curve) : CoOneCurve(curve) {}
    explicit CoVertical(TapeInit init) : CoOneCurve(init) {}
    CoVertical(const CoVertical&) = default;

    uint16_t GetConstrType() const override { return cot_Vertical; }
    Constraint* Duplicate() const override { return new CoVertical(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // theta of an auxiliary line, otherwise S.x, E.x.
    void GetUsedCoords(ParCoordList& coords) override;

    static void Read(reader& in, CoVertical* c) { CoOneCurve::Read(in, c); }
    static void Write(writer& out, const CoVertical* c) { CoOneCurve::Write(out, c); }
};

// Two auxiliary lines, a line and a segment (the line first), or two
// segments, parallel: W(direction 1 - direction 2).
class CoParallel : public CoTwoCurves {
public:
    CoParallel(TaCurve& c1, TaCurve& c2) : CoTwoCurves(c1, c2) {}
    explicit CoParallel(TapeInit init) : CoTwoCurves(init) {}
    CoParallel(const CoParallel&) = default;

    uint16_t GetConstrType() const override { return cot_Parallel; }
    Constraint* Duplicate() const override { return new CoParallel(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // theta of an auxiliary line, otherwise the curve's own coordinates.
    void GetUsedCoords(ParCoordList& coords) override;

    static void Read(reader& in, CoParallel* c) { CoTwoCurves::Read(in, c); }
    static void Write(writer& out, const CoParallel* c) { CoTwoCurves::Write(out, c); }
};

// The same pairs perpendicular, with the same cells as CoParallel.
class CoPerpendicular : public CoTwoCurves {
public:
    CoPerpendicular(TaCurve& c1, TaCurve& c2) : CoTwoCurves(c1, c2) {}
    explicit CoPerpendicular(TapeInit init) : CoTwoCurves(init) {}
    CoPerpendicular(const CoPerpendicular&) = default;

    uint16_t GetConstrType() const override { return cot_Perpendicular; }
    Constraint* Duplicate() const override { return new CoPerpendicular(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;

    static void Read(reader& in, CoPerpendicular* c) { CoTwoCurves::Read(in, c); }
    static void Write(writer& out, const CoPerpendicular* c) { CoTwoCurves::Write(out, c); }
};

// Collinearity as two objects on one pair: selector 0 the direction,
// otherwise the position (the lines' distances equal; a segment's end on the
// line; the midpoint of segment 2 on the line of segment 1).
class CoColinear : public CoTwoCurves {
public:
    CoColinear(TaCurve& c1, TaCurve& c2, unsigned char selector) : CoTwoCurves(c1, c2), selector_(selector) {}
    explicit CoColinear(TapeInit init) : CoTwoCurves(init) {}
    CoColinear(const CoColinear&) = default;

    uint16_t GetConstrType() const override { return cot_Colinear; }
    Constraint* Duplicate() const override { return new CoColinear(*this); }
    // Also equal selectors.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    unsigned char GetSelector() const { return selector_; }

    static void Read(reader& in, CoColinear* c);
    static void Write(writer& out, const CoColinear* c);

private:
    unsigned char selector_ = 0;
};

// Two points mirror each other about a segment, as two objects: selector 0
// the line through the points perpendicular to the axis, otherwise their
// midpoint on the axis line.
class CoPointSymmetry : public Constraint {
public:
    // The axis is a parametric segment.
    CoPointSymmetry(TaCurve& axis, ParPoint& p1, ParPoint& p2, unsigned char selector)
        : axis_(&axis), p1_(&p1), p2_(&p2), selector_(selector) {}
    explicit CoPointSymmetry(TapeInit init) : Constraint(init) {}
    CoPointSymmetry(const CoPointSymmetry&) = default;

    uint16_t GetConstrType() const override { return cot_PointSymmetry; }
    Constraint* Duplicate() const override { return new CoPointSymmetry(*this); }
    // Same axis and selector; the points in order, or with byCoords by
    // coordinates in either order.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // The axis's own coordinates, then P1.x, P1.y, P2.x, P2.y.
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsObjectUsed(const MdViewObj& obj) const override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoPointSymmetry* c);
    static void Write(writer& out, const CoPointSymmetry* c);

private:
    TaCurve* axis_ = nullptr;
    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    unsigned char selector_ = 0;
};

// Two angle coordinates mirror each other about a segment: the sum of their
// unit vectors runs along it.
class CoAngleSymmetry : public Constraint {
public:
    CoAngleSymmetry(TaCurve& axis, ParCoord& angle1, ParCoord& angle2)
        : axis_(&axis), angle1_(&angle1), angle2_(&angle2) {}
    explicit CoAngleSymmetry(TapeInit init) : Constraint(init) {}
    CoAngleSymmetry(const CoAngleSymmetry&) = default;

    uint16_t GetConstrType() const override { return cot_AngleSymmetry; }
    Constraint* Duplicate() const override { return new CoAngleSymmetry(*this); }
    // Same axis; the angles in order, or with byCoords also swapped.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // The axis's own coordinates, then the two angles.
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsObjectUsed(const MdViewObj& obj) const override;
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAngleSymmetry* c);
    static void Write(writer& out, const CoAngleSymmetry* c);

private:
    TaCurve* axis_ = nullptr;
    ParCoord* angle1_ = nullptr;
    ParCoord* angle2_ = nullptr;
};

// L1 - L2 of two segments; false when a length lies outside [minLength,
// maxLength].
class CoEqualLength : public CoTwoCurves {
public:
    CoEqualLength(TaCurve& seg1, TaCurve& seg2) : CoTwoCurves(seg1, seg2) {}
    explicit CoEqualLength(TapeInit init) : CoTwoCurves(init) {}
    CoEqualLength(const CoEqualLength&) = default;

    uint16_t GetConstrType() const override { return cot_EqualLength; }
    Constraint* Duplicate() const override { return new CoEqualLength(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    static void Read(reader& in, CoEqualLength* c) { ReadSegments(in, c); }
    static void Write(writer& out, const CoEqualLength* c) { CoTwoCurves::Write(out, c); }
};

// A curve on an edge of another: kept, compared, listed and stored so that
// models load and save unchanged; it never gives an equation.
class CoCurveOnEdge : public CoTwoCurves {
public:
    CoCurveOnEdge(TaCurve& c1, TaCurve& c2) : CoTwoCurves(c1, c2) {}
    explicit CoCurveOnEdge(TapeInit init) : CoTwoCurves(init) {}
    CoCurveOnEdge(const CoCurveOnEdge&) = default;

    uint16_t GetConstrType() const override { return cot_CurveOnEdge; }
    Constraint* Duplicate() const override { return new CoCurveOnEdge(*this); }
    // Always false, nothing written.
    bool CalculateDerives(double*, double&, int&) override { return false; }
    // Curve 1's GetDerivedCoordsTangent, then curve 2's.
    void GetUsedCoords(ParCoordList& coords) override { GetTangentCoords(coords); }

    static void Read(reader& in, CoCurveOnEdge* c) { CoTwoCurves::Read(in, c); }
    static void Write(writer& out, const CoCurveOnEdge* c) { CoTwoCurves::Write(out, c); }
};

// The rigid-group builders: the new constraints are appended to `out` and
// belong to the caller. Three points: CoAuxAngle0X (p0, p1), CoAuxLength
// (p0, p1), (p0, p2), (p1, p2), CoFixedCoordinate (c). Two points:
// CoAuxAngle0X (p0, p1), CoAuxLength (p0, p1), CoFixedCoordinate (c0),
// (c1). Angles and lengths are the present ones.
void AddRigidGroup(RPArray<Constraint>& out, ParPoint& p0, ParPoint& p1, ParPoint& p2, ParCoord& c);
void AddRigidGroup(RPArray<Constraint>& out, ParPoint& p0, ParCoord& c0, ParPoint& p1, ParCoord& c1);
