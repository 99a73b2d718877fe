#pragma once
// Driving dimensions: the value a dimension object measures must equal a
// nominal value, stored in the constraint or taken from a parametric
// variable that the solver may move. Each equation is
//   measured value - nominal = 0.
// CoLinDimension measures a linear dimension (straight distance, distance
// between two objects, or along the dimension's direction), CoCirDimension a
// radius or diameter, CoAngDimension an angle (nominal in radians, variables
// in degrees), CoOrdinateDimension an ordinate.
//
// Stream body of the four classes after the constraint head: f64 the
// parameter (a variable's current value, in radians for an angle), the
// dimension pointer, and above version 0x05500000 the variable pointer.
// Reading stores the double as the value; the linear dimension rebuilds its
// flags and sign.
//
// The dimension objects are reached through dimension_link.h. A missing or
// wrong-class dimension, point or curve makes CalculateDerives answer false;
// the lists skip it; IsEqual compares the pointers.
#include "drawing/constraints/constraint.h"

class MdViewObj;
class ParVariable;
class LinDimensionLink;
class CircleDimensionLink;
class AngDimensionLink;

class CoDimension : public Constraint {
public:
    // The variable's value when there is a variable with a coordinate, else
    // the value.
    double GetParameter() override { return Parameter(); }
    // Stores the value, and the variable's value when there is one.
    void SetParameter(double value) override;
    // The variable's coordinate first, then the class's own.
    void GetUsedCoords(ParCoordList& coords) override;
    bool IsObjectUsed(const MdViewObj& obj) const override { return dimension_ == &obj; }
    void GetTapeObjects(TapeObjList& objs) override;

    MdViewObj* GetDimension() const { return dimension_; }
    ParVariable* GetVariable() const { return variable_; }
    void SetVariable(ParVariable* variable) { variable_ = variable; }
    double GetValue() const { return value_; }

protected:
    explicit CoDimension(MdViewObj* dimension) : dimension_(dimension) {}
    explicit CoDimension(TapeInit init) : Constraint(init) {}
    CoDimension(const CoDimension&) = default;

    virtual double Parameter() const;
    // Degrees of a variable to the nominal's unit (1, or DEGRAD for angles).
    virtual double VariableScale() const { return 1.0; }
    virtual void GetOwnCoords(ParCoordList& coords) = 0;
    // The nominal step that ends every evaluation; true.
    virtual bool SubtractNominal(DerivSink& sink, double& residual, int& maxIndex);
    // The same type and, without byCoords, the same dimension object.
    const CoDimension* Comparable(const Constraint& other) const;
    ParPoint* DimPoint(int index) const;
    ParCoord* VariableCoord() const;

    // The stream body; Link is the interface the dimension must implement.
    template <class Link>
    static void ReadBody(reader& in, CoDimension* c);
    static void WriteBody(writer& out, const CoDimension* c);

    MdViewObj* dimension_ = nullptr;
    ParVariable* variable_ = nullptr;
    double value_ = 0.0;
};

class CoLinDimension : public CoDimension {
public:
    explicit CoLinDimension(MdViewObj& dimension);
    explicit CoLinDimension(TapeInit init) : CoDimension(init) {}
    CoLinDimension(const CoLinDimension&) = default;

    // 6 for a straight-distance dimension, else 7.
    uint16_t GetConstrType() const override;
    Constraint* Duplicate() const override { return new CoLinDimension(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    // Sign +1 or -1 for a horizontal or vertical dimension: whether the
    // second point lies further along the measured axis than the first;
    // 0 otherwise.
    void DeterminateSign();
    int GetSign() const { return sign_; }
    bool IsBetweenTwoObjects() const { return (linFlags_ & 1) != 0; }

    static void Read(reader& in, CoLinDimension* c);
    static void Write(writer& out, const CoLinDimension* c) { WriteBody(out, c); }

private:
    void GetOwnCoords(ParCoordList& coords) override;
    LinDimensionLink* Lin() const;
    ParCoord* Direction() const;
    void Rebuild();

    uint8_t linFlags_ = 0;
    int32_t sign_ = 0;
};

class CoCirDimension : public CoDimension {
public:
    explicit CoCirDimension(MdViewObj& dimension) : CoDimension(&dimension) {}
    explicit CoCirDimension(TapeInit init) : CoDimension(init) {}
    CoCirDimension(const CoCirDimension&) = default;

    uint16_t GetConstrType() const override { return cot_CirDimension; }
    Constraint* Duplicate() const override { return new CoCirDimension(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    static void Read(reader& in, CoCirDimension* c);
    static void Write(writer& out, const CoCirDimension* c) { WriteBody(out, c); }

private:
    void GetOwnCoords(ParCoordList& coords) override;
    ParCoord* Radius() const;
};

class CoAngDimension : public CoDimension {
public:
    explicit CoAngDimension(MdViewObj& dimension) : CoDimension(&dimension) {}
    explicit CoAngDimension(TapeInit init) : CoDimension(init) {}
    CoAngDimension(const CoAngDimension&) = default;

    uint16_t GetConstrType() const override { return cot_AngDimension; }
    Constraint* Duplicate() const override { return new CoAngDimension(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;
    // A variable holds degrees: the parameter is its value times DEGRAD, and
    // setting stores the value times RADDEG in it.
    void SetParameter(double value) override;

    static void Read(reader& in, CoAngDimension* c);
    static void Write(writer& out, const CoAngDimension* c) { WriteBody(out, c); }

private:
    double VariableScale() const override;
    void GetOwnCoords(ParCoordList& coords) override;
    bool SubtractNominal(DerivSink& sink, double& residual, int& maxIndex) override;
    AngDimensionLink* Ang() const;
};

class CoOrdinateDimension : public CoDimension {
public:
    explicit CoOrdinateDimension(MdViewObj& dimension) : CoDimension(&dimension) {}
    explicit CoOrdinateDimension(TapeInit init) : CoDimension(init) {}
    CoOrdinateDimension(const CoOrdinateDimension&) = default;

    uint16_t GetConstrType() const override { return cot_OrdinateDimension; }
    Constraint* Duplicate() const override { return new CoOrdinateDimension(*this); }
    bool IsEqual(const Constraint& other, bool byCoords) override;
    bool CalculateDerives(double* derivs, double& residual, int& maxIndex) override;

    static void Read(reader& in, CoOrdinateDimension* c);
    static void Write(writer& out, const CoOrdinateDimension* c) { WriteBody(out, c); }

private:
    void GetOwnCoords(ParCoordList& coords) override;
};
