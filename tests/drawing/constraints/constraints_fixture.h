#pragma once
// Test stand-ins for what the constraints reach of the dimension objects
// (linear, circular, angular and ordinate dimensions) and a curve object
// without a parametric form; segments are the drawing's own. Each holds its points
// the way parametric objects do: created from its geometry, released on
// destruction, written with CheckWriteParPoint and taken as owner on reading.
#include <memory>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/curve_link.h"
#include "drawing/constraints/dimension_link.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/constraints/param_model.h"
#include "drawing/model/view_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/splines/nurbs.h"
#include "storage/stream.h"
#include "tests/drawing/model/model_fixture.h"

namespace constraints_test {

// A drawing object holding parametric points 0..n-1.
// Stream form: u8 layer, u8 n, n checked point pointers, n point geometries.
class ParHolder : public TaSimpObj {
public:
    ParHolder(MdeObjectType type, std::vector<MbCartPoint> at);
    explicit ParHolder(TapeInit init) : TapeBase(init), TaSimpObj(init) {}
    ParHolder(const ParHolder&) = delete;
    ~ParHolder() override;

    MdeObjectType GetObjType() const override { return type_; }
    // The existing point; with a collection, one built from the geometry.
    ParPoint* GetOrCreateParPoint(int index, void* constraints) override;
    // x and y of every point, in order.
    void GetUsedCoords(void* coordinates) override;
    void WritingBeginEnd(bool begin) override;

    ParPoint* Point(int i) { return GetOrCreateParPoint(i, this); }
    // Drops point i as a null from a stream would leave it.
    void DropPoint(int i);
    void SetType(MdeObjectType type) { type_ = type; }

    static void Read(reader& in, ParHolder* obj);
    static void Write(writer& out, const ParHolder* obj);

protected:
    MdeObjectType type_ = mdt_LineSeg;
    std::vector<MbCartPoint> at_;
    std::vector<ParPoint*> points_;
};

// Segments are the drawing's own parametric segments, in this style.
constexpr WsStyleId kSegStyle(1, WsStyleId::wsOptionStyle);
MdGeoLineSeg* NewSegment(const MbCartPoint& p0, const MbCartPoint& p1);

// Point i of a drawing object, made when missing.
inline ParPoint* Pt(MdViewObj& obj, int i) { return obj.GetOrCreateParPoint(i, &obj); }

// A linear dimension: points 0, 1 (and 2 between two objects), a flag byte
// (bit 0 straight distance) and the direction coordinate (index -2).
// Stream form: the holder, u8 flags, u8 two objects, f64 direction.
class StandInLinDim : public ParHolder, public LinDimensionLink {
public:
    StandInLinDim(std::vector<MbCartPoint> at, bool straight, double direction);
    explicit StandInLinDim(TapeInit init) : TapeBase(init), ParHolder(init) {}
    ~StandInLinDim() override;

    bool IsStraightDistance() const override { return straight_; }
    bool IsBetweenTwoObjects() const override { return at_.size() > 2; }
    ParCoord* GetOrCreateParamDir(bool create) override;
    void GetUsedCoords(void* coordinates) override;

    void SetDirection(double angle) { GetOrCreateParamDir(true)->SetValue(angle); }

    static void Read(reader& in, StandInLinDim* obj);
    static void Write(writer& out, const StandInLinDim* obj);

private:
    bool straight_ = false;
    double direction_ = 0.0;
    ParCoord* dir_ = nullptr;
};

// A radius (or, with type 22, diameter) dimension of a circle whose radius
// coordinate it holds. Stream form: u8 layer, i32 type, the checked radius
// pointer, f64 radius.
class StandInCircleDim : public TaSimpObj, public CircleDimensionLink {
public:
    StandInCircleDim(MdeObjectType type, double radius);
    explicit StandInCircleDim(TapeInit init) : TapeBase(init), TaSimpObj(init) {}
    ~StandInCircleDim() override;

    MdeObjectType GetObjType() const override { return type_; }
    ParCoord* GetParamRadius(void*) override { return radius_; }
    void WritingBeginEnd(bool begin) override {
        if (radius_) radius_->CheckSetRegistrable(begin);
    }
    // Forgets the radius, as for a dimensioned curve without one.
    void DropRadius();

    static void Read(reader& in, StandInCircleDim* obj);
    static void Write(writer& out, const StandInCircleDim* obj);

private:
    MdeObjectType type_ = mdt_RadiusDim;
    ParCoord* radius_ = nullptr;
};

// An angular dimension between two segments with a dimension arc run
// forwards (t2 > t1) or backwards. Stream form: u8 layer, i32 type, u8
// flags, bool forward, references to both segments.
class StandInAngDim : public TaSimpObj, public AngDimensionLink {
public:
    StandInAngDim(MdGeoLineSeg* line1, MdGeoLineSeg* line2, unsigned char flags, bool arcForward,
                  MdeObjectType type = mdt_AngDim);
    explicit StandInAngDim(TapeInit init) : TapeBase(init), TaSimpObj(init) {}

    MdeObjectType GetObjType() const override { return type_; }
    const MbCurve2D* GetDimLineCurve() override { return arc_.get(); }
    MdViewObj* GetBaseLine(int index) override { return index == 0 ? line1_ : line2_; }
    unsigned char GetBaseLineFlags() const override { return flags_; }
    // Both base lines are written once and referred to.
    void WritingBeginEnd(bool begin) override;

    static void Read(reader& in, StandInAngDim* obj);
    static void Write(writer& out, const StandInAngDim* obj);

private:
    void MakeArc();

    MdGeoLineSeg* line1_ = nullptr;
    MdGeoLineSeg* line2_ = nullptr;
    unsigned char flags_ = 3;
    bool forward_ = true;
    MdeObjectType type_ = mdt_AngDim;
    std::unique_ptr<MbArc> arc_;
};

// An ordinate dimension: origin point 0, measured point 1.
class StandInOrdinateDim : public ParHolder, public OrdinateDimensionLink {
public:
    StandInOrdinateDim(const MbCartPoint& origin, const MbCartPoint& measured)
        : ParHolder(mdt_OrdinateDim, {origin, measured}) {}
    explicit StandInOrdinateDim(TapeInit init) : TapeBase(init), ParHolder(init) {}

    static void Read(reader& in, StandInOrdinateDim* obj) { ParHolder::Read(in, obj); }
    static void Write(writer& out, const StandInOrdinateDim* obj) { ParHolder::Write(out, obj); }
};

// A curve object without a parametric form: the base answers every
// equation with false. Stream form: u8 layer, u16 style.
class PlainCurve : public TaCurve {
public:
    PlainCurve() : TaCurve(kSegStyle) {}
    explicit PlainCurve(TapeInit init) : TapeBase(init), TaCurve(init) {}
    MdeObjectType GetObjType() const override { return mdt_Polyline; }
    void Put() override {}
    const MbCurve2D* GetConstMathCurve() const override { return &seg_; }
    MbCurve2D* GetMathCurve() override { return &seg_; }
    bool WillDraw() override { return false; }

    static void Read(reader& in, PlainCurve* obj) { TaCurve::Read(in, obj); }
    static void Write(writer& out, const PlainCurve* obj) { TaCurve::Write(out, obj); }

private:
    MbLineSeg seg_;
};

// Solver indices for a test's coordinates, given through a model. Declare it
// before the objects whose coordinates it registers: it goes last and
// deletes the registered coordinates that nothing holds any more.
struct Indices {
    // Registers c at position `at` (not below the positions taken), filling
    // the positions between with coordinates only the model holds.
    void At(ParCoord& c, int at);
    ParamModel model;
};

// The parametric part of a view: its drawing objects and the model over their
// coordinates, in the form the view writes them: u32 object count, the
// objects as owned pointers, then the model. Registration flags
// are set for the write and cleared after it.
struct SampleView {
    SampleView() : model(std::make_unique<ParamModel>()) {}
    SampleView(const SampleView&) = delete;
    SampleView& operator=(const SampleView&) = delete;
    // The model goes first, then the objects, as a view is destroyed.
    ~SampleView();

    // Takes the object; answers it.
    template <class T>
    T* Add(T* obj) {
        objects.push_back(obj);
        return obj;
    }
    // Registers every point coordinate of a holder with a free equation.
    void RegisterAll(MdViewObj& holder, int count);

    void Write(writer& out);
    // Reads up to `limit` objects; anything that is not a drawing object is
    // dropped at once.
    void Read(reader& in, uint32_t limit = 0xFFFFFFFFu);

    std::vector<MdViewObj*> objects;
    std::unique_ptr<ParamModel> model;
};

// Two segments meeting at a shared point, a plain curve, and the six
// coordinate and point constraints as own equations of their coordinates.
void FillPointConstraints(SampleView& view);
// Every kind of driving dimension, two of them driven by variables.
void FillDimensions(SampleView& view);

// Makes every parametric coordinate of a curve; the constraints that binding
// them takes are dropped.
void MakeParCoords(TaCurve& curve);

// Auxiliary constraints of every class on points of one holder.
void FillAuxConstraints(SampleView& view);
// The direction, symmetry, equal-length, curve-on-edge and tangency
// constraints on the drawing's parametric curves and a spline stand-in.
void FillGeoConstraints(SampleView& view);

// One CalculateDerives call into twelve zeroed cells.
struct Row {
    bool ok = false;
    double residual = 0;
    int maxIndex = -99;
    std::vector<double> cells = std::vector<double>(12, 0.0);
};
Row Evaluate(Constraint& c);
// The used coordinates of a constraint, in its order.
std::vector<ParCoord*> Used(Constraint& c);

using model_test::Bytes;
using model_test::FromBytes;
using model_test::RoundTrip;

} // namespace constraints_test
