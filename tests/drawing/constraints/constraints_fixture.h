#pragma once
// Test objects of the parametric constraints: a drawing object holding any
// number of parametric points, the drawing's own segments and polylines, and
// the parametric part of a view as one sample. The holder keeps its points the way parametric objects do: created from its
// geometry, released on destruction, written with CheckWriteParPoint and
// taken as owner on reading.
#include <memory>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/curve_link.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/constraints/param_model.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/view_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/polyline_obj.h"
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

// A polyline: a curve object without a parametric form, which answers every
// equation with false.
inline MbPolyline PlainPolyline() { return MbPolyline(MbCartPoint(0, 0), MbCartPoint(1, 0)); }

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

    // The view the sample's dimensions and curves are made in.
    MdAbstractView drawing;
    std::vector<MdViewObj*> objects;
    std::unique_ptr<ParamModel> model;
};

// Two segments meeting at a shared point, a polyline, and the six
// coordinate and point constraints as own equations of their coordinates.
void FillPointConstraints(SampleView& view);

// Makes every parametric coordinate of a curve; the constraints that binding
// them takes are dropped.
void MakeParCoords(TaCurve& curve);

// Auxiliary constraints of every class on points of one holder.
void FillAuxConstraints(SampleView& view);
// The direction, symmetry, equal-length, curve-on-edge and tangency
// constraints on the drawing's parametric curves, splines among them.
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
