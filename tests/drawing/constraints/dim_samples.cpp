/*
 * Builds drawing dimensions whose parametric coordinates already exist, so that driving
 * constraints can be put on them at once, and fills a sample view with them. The builders return
 * owning pointers, and FillDimensions releases each one into the view. It works in a fixed order:
 * objects are added, their coordinates are registered with the model, some constraints are given a
 * variable or a number, and only then are the constraints hung on registered coordinates by index.
 */
#include "tests/drawing/constraints/dim_samples.h"

#include "drawing/constraints/dim_constraints.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/curve_frame.h"

namespace constraints_test {

std::unique_ptr<MdLinDim> NewLinDim(MdAbstractView& view, const MbCartPoint& p1, const MbCartPoint& p2,
                                    bool straight, double direction) {
    auto dim = std::make_unique<MdLinDim>(view, "");
    if (!straight) dim->linFlags &= uint8_t(~MdLinDim::kAligned);
    dim->point2 = p2;
    dim->SetPlaceByDimensionType(p1, &direction);
    dim->CalculateDimValueAndText(&view);
    // The result is dropped: the call is there so that parametric points 0 and 1 exist before a
    // constraint or RegisterAll asks for them.
    for (int i = 0; i < 2; ++i) Pt(*dim, i);
    if (!straight) dim->GetOrCreateParamDir(true)->SetValue(direction);
    return dim;
}

std::unique_ptr<MdLinDim2Obj> NewLinDim2Obj(MdAbstractView& view, const MbCartPoint& p1,
                                            const MbCartPoint& p2, const MbCartPoint& p3) {
    auto dim = std::make_unique<MdLinDim2Obj>(view, "");
    dim->Init1(p1, p3, p2, p1, &view);
    for (int i = 0; i < 3; ++i) Pt(*dim, i);
    curve_frame::SetPoint(dim->parPoint3, p3);
    return dim;
}

std::unique_ptr<MdCircleDim> NewCircleDim(MdAbstractView& view, MdeObjectType type, MdGeoCircle& circle) {
    std::unique_ptr<MdCircleDim> dim;
    // A type other than the two named here gives a radius dimension without any error.
    if (type == mdt_DiamDim)
        dim = std::make_unique<MdDiamDim>(&view, "");
    else if (type == mdt_RadBreakDim)
        dim = std::make_unique<MdRadBreakDim>(&view, "");
    else
        dim = std::make_unique<MdRadiusDim>(&view, "");
    MakeParCoords(circle);
    dim->SetBaseCurve(&circle, true);
    return dim;
}

std::unique_ptr<MdAngDim> NewAngDim(MdAbstractView& view, MdGeoLineSeg* line1, MdGeoLineSeg* line2,
                                    unsigned char flags, bool arcForward, bool breakDim) {
    std::unique_ptr<MdAngDim> dim =
        breakDim ? std::make_unique<MdAngBreakDim>(&view) : std::make_unique<MdAngDim>(&view, true);
    dim->baseSegment1 = line1;
    dim->baseSegment2 = line2;
    // Only the two low bits come from `flags`; the others keep what the constructor set. Passing 3
    // sets both bits, while 4 would clear both.
    dim->angFlags = uint8_t((dim->angFlags & ~3) | (flags & 3));
    // The arc parameter runs from 0 to 1 or to -1, and the last argument flips together with that
    // sign.
    arc_text::DimArc(*dim)->Init(MbCartPoint(), 0.0, arcForward ? 1.0 : -1.0, 10.0, !arcForward);
    return dim;
}

std::unique_ptr<MdOrdinateDim> NewOrdinateDim(MdAbstractView& view, const MbCartPoint& origin,
                                              const MbCartPoint& measured) {
    auto dim = std::make_unique<MdOrdinateDim>(&view);
    dim->BaseInit(&view, measured, &origin);
    for (int i = 0; i < 2; ++i) Pt(*dim, i);
    return dim;
}

void FillDimensions(SampleView& view) {
    // The variables go first: a stream of an older version, which cannot hold
    // the dimensions' current form, still reads them.
    auto* length = view.Add(new ParVariable("length", 5.0));
    auto* angle = view.Add(new ParVariable("angle", 45.0));
    angle->SetText("deg");
    angle->SetVarFlags(1);
    MdAbstractView& drawing = view.drawing;
    auto* inclined = view.Add(NewLinDim(drawing, {0, 0}, {3, 4}, false, 0.9).release());
    auto* straight = view.Add(NewLinDim(drawing, {1, 1}, {1, 6}, true).release());
    auto* between = view.Add(NewLinDim2Obj(drawing, {0, 0}, {2, 5}, {6, 1}).release());
    auto* l1 = view.Add(NewSegment({0, 0}, {5, 0}));
    auto* l2 = view.Add(NewSegment({0, 0}, {3, 3}));
    auto* ang = view.Add(NewAngDim(drawing, l1, l2, 3, true).release());
    // The dimensioned circle goes before its dimension, which refers to it.
    auto* round = view.Add(new MdGeoCircle(MbCartPoint(8, 8), 2.5, kSegStyle, &drawing));
    auto* circle = view.Add(NewCircleDim(drawing, mdt_DiamDim, *round).release());
    auto* ordinate = view.Add(NewOrdinateDim(drawing, {0, 1}, {4, 6}).release());
    view.RegisterAll(*inclined, 2);
    view.RegisterAll(*straight, 2);
    view.RegisterAll(*between, 3);
    view.RegisterAll(*l1, 2);
    view.RegisterAll(*l2, 2);
    view.RegisterAll(*ordinate, 2);
    ParamModel& m = *view.model;
    m.Register(*circle->GetParamRadius(nullptr));
    m.Register(*length->GetCoord());
    m.Register(*angle->GetCoord());
    CoLinDimension d1(*inclined), d2(*straight), d3(*between);
    // The driving values fit the geometry: 5 is the distance from (0, 0) to (3, 4), and the
    // segments of `ang` meet at 45 degrees.
    d1.SetVariable(length);
    CoAngDimension d4(*ang);
    d4.SetVariable(angle);
    CoCirDimension d5(*circle);
    // The diameter of the circle of radius 2.5; below, the ordinate's 5 is the height from y = 1
    // to y = 6.
    d5.SetParameter(5.0);
    CoOrdinateDimension d6(*ordinate);
    d6.SetParameter(5.0);
    const Constraint* rows[] = {&d1, &d2, &d3, &d4, &d5, &d6};
    // The rows go on coordinates 0, 2, 4, 6, 8 and 10, so at least eleven must be registered by
    // now.
    for (uint32_t i = 0; i < 6; ++i) m.GetCoord(i * 2)->SetConstraint(rows[i]);
}

} // namespace constraints_test
