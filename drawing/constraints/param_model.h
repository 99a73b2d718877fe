#pragma once
// The parametric model of a view and the parametric variables.
//
// ParamModel is the ordered set of registered coordinates of one view: the
// coordinate at position i has solver index i, and its own constraint is the
// equation of row i. The concrete view holds the model and writes it inside
// its own stream:
//   u8 owns flag, u32 count n, n coordinate pointers (position order),
//   n pointers to their own constraints (null for a coordinate without one).
// Reading grows the model as coordinates arrive (never from the stored
// count); a coordinate that appears again at a later position (a back
// reference) leaves that position empty, and the constraint stored there is
// read and dropped, as for an empty position.
//
// ParVariable is a named variable: a drawing object holding one coordinate,
// from which a driving dimension may take its value. Stream body: name, the
// coordinate pointer, text, and from version 0x05400004 on a bool (flag
// bit 0). The drawing-object part is not stored.
#include <cstdint>
#include <string>

#include "drawing/constraints/par_coord.h"
#include "drawing/model/view_obj.h"
#include "storage/containers/parray.h"

class TaCurve;

class ParamModel {
public:
    ParamModel() : coords_(0, 16, false) {}
    ParamModel(const ParamModel&) = delete;
    ParamModel& operator=(const ParamModel&) = delete;
    // Every coordinate becomes unregistered; those that no object holds any
    // more are deleted.
    ~ParamModel();

    uint32_t Count() const { return coords_.Count(); }
    // The coordinate at a position (null for an empty one).
    ParCoord* GetCoord(uint32_t i) const { return coords_[i]; }
    bool Owns() const { return coords_.Owns(); }
    // Appends the coordinate with the next solver index and answers the
    // index; a coordinate already in the model keeps its position.
    int Register(ParCoord& c);

    // Whether some coordinate's own constraint puts the point on the curve
    // (type 12), looking in position order.
    bool IsPointOnCurve(const ParPoint& point, TaCurve& curve) const;
    // Sets the registration flag of every coordinate and of every object
    // their constraints refer to.
    void SetRegistrableObjects(bool on);

    void Read(reader& in);
    void Write(writer& out) const;

private:
    // Unregisters every coordinate, deletes the unheld ones once each and
    // empties the array.
    void Release();

    PArray<ParCoord> coords_;
};

class ParVariable : public MdViewObj {
public:
    ParVariable(const std::string& name, double value);
    explicit ParVariable(TapeInit init) : TapeBase(init), MdViewObj(init) {}
    ParVariable& operator=(const ParVariable&) = delete;
    // Releases the coordinate.
    ~ParVariable() override;

    // Same name, text and flag bits 0 and 1, and a new coordinate of the same
    // value owned by the copy (none when this one has none).
    PrObject* Duplicate() const override;
    void GetUsedCoords(void* coordinates) override { AddUsedCoord(coordinates, coord_); }

    const std::string& GetName() const { return name_; }
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    uint8_t GetVarFlags() const { return varFlags_; }
    void SetVarFlags(uint8_t flags) { varFlags_ = flags; }
    ParCoord* GetCoord() const { return coord_; }

    // A variable without a coordinate answers 0 and false and ignores the
    // set.
    double GetValue() const { return coord_ ? coord_->GetValue() : 0.0; }
    void SetValue(double value) {
        if (coord_) coord_->SetValue(value);
    }
    // Within LengthEps of the value.
    bool IsEqualValue(double value) const;

    static void Read(reader& in, ParVariable* v);
    static void Write(writer& out, const ParVariable* v);

private:
    ParVariable(const ParVariable& other);

    std::string name_;
    ParCoord* coord_ = nullptr;
    std::string text_;
    uint8_t varFlags_ = 0;
};
