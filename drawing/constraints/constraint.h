#pragma once
// The root of every constraint and the contract with the outside solver.
//
// A constraint states one scalar equation f = 0 over parametric coordinates
// (and, for dimension constraints, a driving value). The view's model keeps
// one constraint per registered coordinate, so n registered coordinates hold
// n equations in n unknowns.
//
// CalculateDerives(derivs, residual, maxIndex):
//   - derivs is indexed by solver index and long enough for every index of
//     the model; a constraint only adds to it, never clears or overwrites;
//   - for every coordinate f depends on whose index is >= 0 the partial
//     derivative is added at that index; coordinates with negative indices
//     are constants of the equation;
//   - residual receives f, maxIndex the highest index touched;
//   - false when the configuration is degenerate (or a reference is
//     missing); the outputs are then not meaningful.
//
// Flag byte: bit 0 is set by the auxiliary constraints' constructors and by
// a point-on-curve constraint asked for it, copied by Duplicate, never
// stored; bit 1 marks constraints that parametric objects made for
// themselves, copied and stored. Stream head of every class: u8, 1 when
// bit 1 is set (reading takes any non-zero byte).
//
// Type numbers: 0 free coordinate, 1 fixed coordinate, 2 fixed point,
// 3 alignment of two points, 6 straight linear dimension, 7 other linear
// dimension, 8 angular, 9 circular, 10 ordinate dimension, 11 point at a
// fraction of a curve, 12 point on a curve, 13-22 geometric constraints,
// 24-40 auxiliary constraints of the solver; 4, 5 and 23 are not used.
//
// Constraints refer to points, coordinates, curves, dimensions and variables
// without owning them; Duplicate is shallow.
#include <cstdint>

#include "drawing/constraints/par_coord.h"
#include "storage/stream.h"

class MdViewObj;

enum : uint16_t {
    cot_FreeCoordinate = 0,
    cot_FixedCoordinate = 1,
    cot_FixedPoint = 2,
    cot_Align2Points = 3,
    cot_LinDimensionStraight = 6,
    cot_LinDimension = 7,
    cot_AngDimension = 8,
    cot_CirDimension = 9,
    cot_OrdinateDimension = 10,
    cot_PointOnPercent = 11,
    cot_PointOnCurve = 12,
};

class Constraint : public TapeBase {
public:
    static constexpr uint8_t kAuxiliary = 0x01; // bit 0
    static constexpr uint8_t kOwnMade = 0x02;   // bit 1

    ~Constraint() override = default;

    virtual uint16_t GetConstrType() const = 0;
    // A new constraint of the same class on the same references with the same
    // values and flag bits; the caller owns it.
    virtual Constraint* Duplicate() const = 0;
    // False when other's type differs; otherwise whether it states the same
    // condition: by the identity of the points and objects, or with byCoords
    // by the coordinates they resolve to.
    virtual bool IsEqual(const Constraint& other, bool byCoords) = 0;
    // The single coordinate a constraint binds, else null.
    virtual ParCoord* IsOnlyOneCoord() const { return nullptr; }
    virtual bool CalculateDerives(double* derivs, double& residual, int& maxIndex) = 0;
    // Appends the coordinates that can receive derivatives, in the class's
    // order, without emptying the list or removing duplicates.
    virtual void GetUsedCoords(ParCoordList& coords) = 0;
    virtual double GetParameter() { return 0.0; }
    virtual void SetParameter(double) {}
    virtual bool IsObjectUsed(const MdViewObj&) const { return false; }
    virtual bool IsPointUsed(const ParPoint&) const { return false; }
    // Appends every stream object the constraint refers to.
    virtual void GetTapeObjects(TapeObjList& objs) = 0;

    // Whether c stands among the used coordinates.
    bool IsCoordUsed(const ParCoord& c);
    // The coordinates it refers to that nothing holds: a refused constraint
    // takes them with it.
    void LooseParts(std::vector<TapeBase*>& parts) override;

    uint8_t GetFlags() const { return flags_; }
    bool IsAuxiliary() const { return (flags_ & kAuxiliary) != 0; }
    bool IsOwnMade() const { return (flags_ & kOwnMade) != 0; }
    void SetOwnMade(bool on) { flags_ = on ? uint8_t(flags_ | kOwnMade) : uint8_t(flags_ & ~kOwnMade); }

    static void Read(reader& in, Constraint* c);
    static void Write(writer& out, const Constraint* c);

protected:
    Constraint() = default;
    explicit Constraint(TapeInit init) : TapeBase(init) {}
    // Bits 0 and 1 of the copied constraint; the registration flag clear.
    Constraint(const Constraint& other)
        : TapeBase(), flags_(uint8_t(other.flags_ & (kAuxiliary | kOwnMade))) {}
    Constraint& operator=(const Constraint&) = delete;

    void SetAuxiliary(bool on) { flags_ = on ? uint8_t(flags_ | kAuxiliary) : uint8_t(flags_ & ~kAuxiliary); }

    uint8_t flags_ = 0;
};

// Gathers the derivative cells of one CalculateDerives call: adds at the
// coordinate's index when it is registered and keeps the highest index of
// every coordinate touched.
class DerivSink {
public:
    explicit DerivSink(double* derivs) : derivs_(derivs) {}
    void Add(const ParCoord& c, double value) {
        const int32_t i = c.GetIndex();
        if (i >= 0) derivs_[i] += value;
        if (!touched_ || i > max_) max_ = i;
        touched_ = true;
    }
    // The highest index touched (the value given when nothing was touched).
    int Max(int none) const { return touched_ ? max_ : none; }

private:
    double* derivs_;
    int max_ = -1;
    bool touched_ = false;
};

