#pragma once
// The auxiliary constraints (types 24 to 40): small equations that the
// outside solver builds while it solves, over parametric points and
// coordinates and fixed values. Inside the drawing library only the
// rigid-group builders (geo_constraints.h) make them; otherwise they are
// copied, compared, listed and streamed.
//
// Shared by the seventeen classes:
//   - every constructor sets flag bit 0 (and clears bit 1); an object made
//     for reading has both clear and takes bit 1 from the stream;
//   - references are not owned; Duplicate shares them;
//   - CalculateDerives reads the current values, adds into the caller's
//     array (never clearing it) and allocates nothing; false in the
//     degenerate cases each class names, and when a reference it needs is
//     missing (a null or wrong-class pointer from a stream); nothing is
//     written then (CoAuxRadiusEqualLength makes its radius non-negative
//     first);
//   - GetUsedCoords appends, in the class's order, the coordinates that may
//     receive derivatives, skipping missing ones; GetTapeObjects appends the
//     references in the class's order, a required one even when null, an
//     optional one only when set;
//   - IsEqual compares type numbers, then references: by identity, or with
//     byCoords by the coordinates of the points. "Pair in either order":
//     (p, q) against (p', q') or, with byCoords, crosswise. "Membership":
//     with byCoords every x (and every y) coordinate of the listed points is
//     one of the other's; without, the references are equal in order. Fixed
//     points are the same within LengthEps in x and in y.
//
// Stream body after the constraint head (no version gate): the class's
// references as object pointers, doubles as f64, bools as bool, in the order
// each class states below. Wrong-class references read as null.
// CoAuxLength and CoAuxAngle0X do not store their length and angle: reading
// takes them from the present points, as the constructors do.
#include "drawing/constraints/constraint.h"
#include "geometry/curves/mb_cart_point.h"

enum : uint16_t {
    cot_AuxDelta = 24,
    cot_AuxLength = 25,
    cot_AuxEqualLength = 26,
    cot_AuxRadiusMore = 27,
    cot_AuxRadiusOnBisector = 28,
    cot_AuxRadiusEqualLength = 29,
    cot_AuxAngle0X = 30,
    cot_AuxHelix = 31,
    cot_AuxAngle2Points = 32,
    cot_AuxAngle3Points = 33,
    cot_AuxPointOnLineSeg = 34,
    cot_AuxPointOnFixedLine = 35,
    cot_AuxPointOnLine = 36,
    cot_AuxPointOnFixedCircle = 37,
    cot_AuxFixedCentreCircle = 38,
    cot_AuxPointOnCircle = 39,
    cot_AuxWeightCentre = 40,
};

// The direction angle of (dx, dy) in [0, 2 pi); 0 when both are exactly 0.
double DirectionAngle2Pi(double dx, double dy);

class CoAux : public Constraint {
protected:
    CoAux() { flags_ = kAuxiliary; }
    explicit CoAux(TapeInit init) : Constraint(init) {}
    CoAux(const CoAux&) = default;
};

// ---- distances and sums ----

// c2 - c1 - delta. Stream: c1, c2, delta.
class CoAuxDelta : public CoAux {
public:
    CoAuxDelta(ParCoord& c1, ParCoord& c2, double delta) : c1_(&c1), c2_(&c2), delta_(delta) {}
    explicit CoAuxDelta(TapeInit init) : CoAux(init) {}
    CoAuxDelta(const CoAuxDelta&) = default;

    uint16_t GetConstrType() const override { return cot_AuxDelta; }
    Constraint* Duplicate() const override { return new CoAuxDelta(*this); }
    // Either order with byCoords; delta not compared.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxDelta* c);
    static void Write(writer& out, const CoAuxDelta* c);

private:
    ParCoord* c1_ = nullptr;
    ParCoord* c2_ = nullptr;
    double delta_ = 0.0;
};

// |p2 - p1| - L. Axis-parallel segments weigh their ends -1.1 and +0.9 on
// the axis along them; coincident points take the direction (0.707, 0.707).
// Stream: p1, p2.
class CoAuxLength : public CoAux {
public:
    // L is the present distance.
    CoAuxLength(ParPoint& p1, ParPoint& p2);
    explicit CoAuxLength(TapeInit init) : CoAux(init) {}
    CoAuxLength(const CoAuxLength&) = default;

    uint16_t GetConstrType() const override { return cot_AuxLength; }
    Constraint* Duplicate() const override { return new CoAuxLength(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    double GetLength() const { return length_; }
    void SetLength(double length) { length_ = length; }

    static void Read(reader& in, CoAuxLength* c);
    static void Write(writer& out, const CoAuxLength* c);

private:
    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    double length_ = 0.0;
};

// |a2 - a1| - |b2 - b1|; false when a length lies outside [minLength,
// maxLength]. Stream: a1, a2, b1, b2.
class CoAuxEqualLength : public CoAux {
public:
    CoAuxEqualLength(ParPoint& a1, ParPoint& a2, ParPoint& b1, ParPoint& b2) : p_{&a1, &a2, &b1, &b2} {}
    explicit CoAuxEqualLength(TapeInit init) : CoAux(init) {}
    CoAuxEqualLength(const CoAuxEqualLength&) = default;

    uint16_t GetConstrType() const override { return cot_AuxEqualLength; }
    Constraint* Duplicate() const override { return new CoAuxEqualLength(*this); }
    // Membership over the four points.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override;
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxEqualLength* c);
    static void Write(writer& out, const CoAuxEqualLength* c);

private:
    ParPoint* p_[4] = {};
};

// Residual 0 and +1 on both coordinates: a step keeps c1 + c2. Stream: c1,
// c2.
class CoAuxWeightCentre : public CoAux {
public:
    CoAuxWeightCentre(ParCoord& c1, ParCoord& c2) : c1_(&c1), c2_(&c2) {}
    explicit CoAuxWeightCentre(TapeInit init) : CoAux(init) {}
    CoAuxWeightCentre(const CoAuxWeightCentre&) = default;

    uint16_t GetConstrType() const override { return cot_AuxWeightCentre; }
    Constraint* Duplicate() const override { return new CoAuxWeightCentre(*this); }
    // c1 and c2 in order, whatever byCoords says.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxWeightCentre* c);
    static void Write(writer& out, const CoAuxWeightCentre* c);

private:
    ParCoord* c1_ = nullptr;
    ParCoord* c2_ = nullptr;
};

// ---- angles ----

// A minus the direction of p1 -> p2, in [-pi, pi]. Stream: p1, p2.
class CoAuxAngle0X : public CoAux {
public:
    // A is the present direction, in [0, 2 pi).
    CoAuxAngle0X(ParPoint& p1, ParPoint& p2);
    explicit CoAuxAngle0X(TapeInit init) : CoAux(init) {}
    CoAuxAngle0X(const CoAuxAngle0X&) = default;

    uint16_t GetConstrType() const override { return cot_AuxAngle0X; }
    Constraint* Duplicate() const override { return new CoAuxAngle0X(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    double GetAngle() const { return angle_; }
    void SetAngle(double angle) { angle_ = angle; }

    static void Read(reader& in, CoAuxAngle0X* c);
    static void Write(writer& out, const CoAuxAngle0X* c);

private:
    void TakeAngle();

    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    double angle_ = 0.0;
};

// p2 on the limacon r = b cos(phi) +- a about p1, phi measured from A (a
// circle of diameter b when a is below LengthEps). Used coordinates: p1.x,
// p2.x, p1.y, p2.y. Stream: p1, p2, a, b, A.
class CoAuxHelix : public CoAux {
public:
    CoAuxHelix(ParPoint& p1, ParPoint& p2, double a, double b, double angle)
        : p1_(&p1), p2_(&p2), a_(a), b_(b), angle_(angle) {}
    explicit CoAuxHelix(TapeInit init) : CoAux(init) {}
    CoAuxHelix(const CoAuxHelix&) = default;

    uint16_t GetConstrType() const override { return cot_AuxHelix; }
    Constraint* Duplicate() const override { return new CoAuxHelix(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxHelix* c);
    static void Write(writer& out, const CoAuxHelix* c);

private:
    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    double a_ = 0.0;
    double b_ = 0.0;
    double angle_ = 0.0;
};

// The line of p1 -> p2 at the angle coordinate's value, either sense: the
// residual is folded into [-pi/2, pi/2]. Stream: A, p1, p2.
class CoAuxAngle2Points : public CoAux {
public:
    CoAuxAngle2Points(ParCoord& angle, ParPoint& p1, ParPoint& p2) : angle_(&angle), p1_(&p1), p2_(&p2) {}
    explicit CoAuxAngle2Points(TapeInit init) : CoAux(init) {}
    CoAuxAngle2Points(const CoAuxAngle2Points&) = default;

    uint16_t GetConstrType() const override { return cot_AuxAngle2Points; }
    Constraint* Duplicate() const override { return new CoAuxAngle2Points(*this); }
    // The same angle coordinate, then the pair in either order.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxAngle2Points* c);
    static void Write(writer& out, const CoAuxAngle2Points* c);

private:
    ParCoord* angle_ = nullptr;
    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
};

// The angle at the fixed centre c from ray c-p1 to ray c-p2, in [0, 2 pi),
// minus A (not folded); p1 is held: only p2 gets cells. Stream: p1, p2, c.x,
// c.y, A.
class CoAuxAngle3Points : public CoAux {
public:
    // A is the present angle.
    CoAuxAngle3Points(ParPoint& p1, ParPoint& p2, const MbCartPoint& centre);
    explicit CoAuxAngle3Points(TapeInit init) : CoAux(init) {}
    CoAuxAngle3Points(const CoAuxAngle3Points&) = default;

    uint16_t GetConstrType() const override { return cot_AuxAngle3Points; }
    Constraint* Duplicate() const override { return new CoAuxAngle3Points(*this); }
    // Membership over p1, p2.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p1_ == &p || p2_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    double GetAngle() const { return angle_; }

    static void Read(reader& in, CoAuxAngle3Points* c);
    static void Write(writer& out, const CoAuxAngle3Points* c);

private:
    ParPoint* p1_ = nullptr;
    ParPoint* p2_ = nullptr;
    MbCartPoint centre_;
    double angle_ = 0.0;
};

// ---- points on lines ----

// The distance of P (q's position when q is set, else pt) from the line
// through a and b; only a and b move. Stream: a, b, q, pt.x, pt.y.
class CoAuxPointOnLineSeg : public CoAux {
public:
    CoAuxPointOnLineSeg(ParPoint& a, ParPoint& b, const MbCartPoint& pt) : a_(&a), b_(&b), pt_(pt) {}
    // pt is q's present position.
    CoAuxPointOnLineSeg(ParPoint& a, ParPoint& b, ParPoint& q);
    explicit CoAuxPointOnLineSeg(TapeInit init) : CoAux(init) {}
    CoAuxPointOnLineSeg(const CoAuxPointOnLineSeg&) = default;

    uint16_t GetConstrType() const override { return cot_AuxPointOnLineSeg; }
    Constraint* Duplicate() const override { return new CoAuxPointOnLineSeg(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return a_ == &p || b_ == &p || q_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxPointOnLineSeg* c);
    static void Write(writer& out, const CoAuxPointOnLineSeg* c);

private:
    ParPoint* a_ = nullptr;
    ParPoint* b_ = nullptr;
    ParPoint* q_ = nullptr;
    MbCartPoint pt_;
};

// The signed distance of p from the line of direction dir (positive on its
// left): without ref the line passes through org; with ref, p - ref + org
// lies on the line through the origin, so the line follows ref. ref is held.
// Stream: p, ref, dir.x, dir.y, org.x, org.y.
class CoAuxPointOnFixedLine : public CoAux {
public:
    CoAuxPointOnFixedLine(ParPoint& p, const MbCartPoint& origin, MbDirection& dir)
        : p_(&p), dir_(dir), org_(origin) {}
    // throughRef: the line passes through ref; otherwise through p's present
    // position, following ref (org = ref - p now).
    CoAuxPointOnFixedLine(ParPoint& p, ParPoint& ref, MbDirection& dir, bool throughRef);
    explicit CoAuxPointOnFixedLine(TapeInit init) : CoAux(init) {}
    CoAuxPointOnFixedLine(const CoAuxPointOnFixedLine&) = default;

    uint16_t GetConstrType() const override { return cot_AuxPointOnFixedLine; }
    Constraint* Duplicate() const override { return new CoAuxPointOnFixedLine(*this); }
    // Same origin, parallel directions either way, then the points.
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_ == &p || ref_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxPointOnFixedLine* c);
    static void Write(writer& out, const CoAuxPointOnFixedLine* c);

private:
    ParPoint* p_ = nullptr;
    ParPoint* ref_ = nullptr;
    MbDirection dir_;
    MbCartPoint org_;
};

// The signed distance of p from the line through A or B (A: a's position
// when a is set, else pt; B: b's), along AB or perpendicular to it. Stream:
// p, a, b, pt.x, pt.y, perpendicular, baseAtFirst.
class CoAuxPointOnLine : public CoAux {
public:
    CoAuxPointOnLine(ParPoint& p, MbCartPoint& pt, ParPoint& b, bool baseAtFirst, bool perpendicular)
        : p_(&p), b_(&b), pt_(pt), baseAtFirst_(baseAtFirst), perpendicular_(perpendicular) {}
    // pt is a's present position.
    CoAuxPointOnLine(ParPoint& p, ParPoint& a, ParPoint& b, bool baseAtFirst, bool perpendicular);
    explicit CoAuxPointOnLine(TapeInit init) : CoAux(init) {}
    CoAuxPointOnLine(const CoAuxPointOnLine&) = default;

    uint16_t GetConstrType() const override { return cot_AuxPointOnLine; }
    Constraint* Duplicate() const override { return new CoAuxPointOnLine(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_ == &p || a_ == &p || b_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxPointOnLine* c);
    static void Write(writer& out, const CoAuxPointOnLine* c);

private:
    ParPoint* p_ = nullptr;
    ParPoint* a_ = nullptr;
    ParPoint* b_ = nullptr;
    MbCartPoint pt_;
    bool baseAtFirst_ = false;
    bool perpendicular_ = false;
};

// ---- circles and radii ----

// The central angle of the arc p1, p2 about c against the angle a chord of
// that length spans in a circle of radius R (the span gets no cells).
// Stream: p1, p2, c, R.
class CoAuxRadiusMore : public CoAux {
public:
    CoAuxRadiusMore(ParPoint& p1, ParPoint& p2, ParPoint& c, double radius)
        : p_{&p1, &p2, &c}, radius_(radius) {}
    explicit CoAuxRadiusMore(TapeInit init) : CoAux(init) {}
    CoAuxRadiusMore(const CoAuxRadiusMore&) = default;

    uint16_t GetConstrType() const override { return cot_AuxRadiusMore; }
    Constraint* Duplicate() const override { return new CoAuxRadiusMore(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_[0] == &p || p_[1] == &p || p_[2] == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxRadiusMore* c);
    static void Write(writer& out, const CoAuxRadiusMore* c);

private:
    ParPoint* p_[3] = {};
    double radius_ = 0.0;
};

// The central angle of the arc p1, p2 about c against the angle of the arc
// whose centre lies on the chord's bisector at the side point's distance
// from the chord. Stream: p1, p2, c, s.
class CoAuxRadiusOnBisector : public CoAux {
public:
    CoAuxRadiusOnBisector(ParPoint& p1, ParPoint& p2, ParPoint& c, ParPoint& side)
        : p_{&p1, &p2, &c, &side} {}
    explicit CoAuxRadiusOnBisector(TapeInit init) : CoAux(init) {}
    CoAuxRadiusOnBisector(const CoAuxRadiusOnBisector&) = default;

    uint16_t GetConstrType() const override { return cot_AuxRadiusOnBisector; }
    Constraint* Duplicate() const override { return new CoAuxRadiusOnBisector(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override;
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxRadiusOnBisector* c);
    static void Write(writer& out, const CoAuxRadiusOnBisector* c);

private:
    ParPoint* p_[4] = {};
};

// |C - p|^2 - r^2; makes r non-negative at every evaluation, before its
// tests. Stream: r, C.x, C.y, p.
class CoAuxRadiusEqualLength : public CoAux {
public:
    CoAuxRadiusEqualLength(ParCoord& radius, const MbCartPoint& centre, ParPoint& p)
        : radius_(&radius), centre_(centre), p_(&p) {}
    explicit CoAuxRadiusEqualLength(TapeInit init) : CoAux(init) {}
    CoAuxRadiusEqualLength(const CoAuxRadiusEqualLength&) = default;

    uint16_t GetConstrType() const override { return cot_AuxRadiusEqualLength; }
    Constraint* Duplicate() const override { return new CoAuxRadiusEqualLength(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxRadiusEqualLength* c);
    static void Write(writer& out, const CoAuxRadiusEqualLength* c);

private:
    ParCoord* radius_ = nullptr;
    MbCartPoint centre_;
    ParPoint* p_ = nullptr;
};

// |p - centre|^2 - radius^2 with the centre c's position (else C) and the
// radius q's distance from it (else R); c and q are held. Stream: p, c, q,
// C.x, C.y, R.
class CoAuxPointOnFixedCircle : public CoAux {
public:
    CoAuxPointOnFixedCircle(ParPoint& p, const MbCartPoint& centre, double radius)
        : p_(&p), centre_(centre), radius_(radius) {}
    CoAuxPointOnFixedCircle(ParPoint& p, const MbCartPoint& centre, ParPoint& q);
    CoAuxPointOnFixedCircle(ParPoint& p, ParPoint& c, ParPoint& q);
    explicit CoAuxPointOnFixedCircle(TapeInit init) : CoAux(init) {}
    CoAuxPointOnFixedCircle(const CoAuxPointOnFixedCircle&) = default;

    uint16_t GetConstrType() const override { return cot_AuxPointOnFixedCircle; }
    Constraint* Duplicate() const override { return new CoAuxPointOnFixedCircle(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_ == &p || c_ == &p || q_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxPointOnFixedCircle* c);
    static void Write(writer& out, const CoAuxPointOnFixedCircle* c);

private:
    ParPoint* p_ = nullptr;
    ParPoint* c_ = nullptr;
    ParPoint* q_ = nullptr;
    MbCartPoint centre_;
    double radius_ = 0.0;
};

// The common part of the two circles of a parametric radius: p, r, the
// optional centre point c and the fixed centre C. Stream: p, r, c, C.x, C.y.
class CoAuxRadiusCircle : public CoAux {
public:
    bool IsEqual(const Constraint& other, bool byCoords) override;
    // p.x, p.y, r.
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsPointUsed(const ParPoint& p) const override { return p_ == &p || c_ == &p; }
    void GetTapeObjects(TapeObjList& objs) override;

    static void Read(reader& in, CoAuxRadiusCircle* c);
    static void Write(writer& out, const CoAuxRadiusCircle* c);

protected:
    CoAuxRadiusCircle(ParPoint& p, ParCoord& r, ParPoint* c, const MbCartPoint& centre)
        : p_(&p), radius_(&r), c_(c), centre_(centre) {}
    explicit CoAuxRadiusCircle(TapeInit init) : CoAux(init) {}
    CoAuxRadiusCircle(const CoAuxRadiusCircle&) = default;

    // The centre: c's position when c is set, else C; false when a needed
    // reference is missing.
    bool Centre(double& cx, double& cy) const;

    ParPoint* p_ = nullptr;
    ParCoord* radius_ = nullptr;
    ParPoint* c_ = nullptr;
    MbCartPoint centre_;
};

// |p - centre|^2 - r^2, false for a radius or squared distance outside the
// radius limits.
class CoAuxFixedCentreCircle : public CoAuxRadiusCircle {
public:
    CoAuxFixedCentreCircle(ParPoint& p, ParCoord& r, const MbCartPoint& centre)
        : CoAuxRadiusCircle(p, r, nullptr, centre) {}
    CoAuxFixedCentreCircle(ParPoint& p, ParCoord& r, ParPoint& c);
    explicit CoAuxFixedCentreCircle(TapeInit init) : CoAuxRadiusCircle(init) {}
    CoAuxFixedCentreCircle(const CoAuxFixedCentreCircle&) = default;

    uint16_t GetConstrType() const override { return cot_AuxFixedCentreCircle; }
    Constraint* Duplicate() const override { return new CoAuxFixedCentreCircle(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    static void Read(reader& in, CoAuxFixedCentreCircle* c) { CoAuxRadiusCircle::Read(in, c); }
    static void Write(writer& out, const CoAuxFixedCentreCircle* c) { CoAuxRadiusCircle::Write(out, c); }
};

// |centre - p|^2 - r^2 without range tests.
class CoAuxPointOnCircle : public CoAuxRadiusCircle {
public:
    CoAuxPointOnCircle(ParPoint& p, ParCoord& r, ParPoint& c);
    CoAuxPointOnCircle(ParPoint& p, ParCoord& r, const MbCartPoint& centre)
        : CoAuxRadiusCircle(p, r, nullptr, centre) {}
    explicit CoAuxPointOnCircle(TapeInit init) : CoAuxRadiusCircle(init) {}
    CoAuxPointOnCircle(const CoAuxPointOnCircle&) = default;

    uint16_t GetConstrType() const override { return cot_AuxPointOnCircle; }
    Constraint* Duplicate() const override { return new CoAuxPointOnCircle(*this); }
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    static void Read(reader& in, CoAuxPointOnCircle* c) { CoAuxRadiusCircle::Read(in, c); }
    static void Write(writer& out, const CoAuxPointOnCircle* c) { CoAuxRadiusCircle::Write(out, c); }
};
