#pragma once
// The drawing's dimensions made for the driving-dimension tests, each with
// the parametric points (and the direction or radius coordinate) that the
// driving dimensions read, and a sample view of every kind of driving
// dimension.
#include <memory>

#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/dimensions/ordinate_dim.h"
#include "drawing/shapes/circle_obj.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace constraints_test {

// A linear dimension of the view from p1 to p2 with both parametric points:
// aligned (it measures the straight distance) or of fixed direction, placed
// along `direction` (radians), whose direction coordinate holds that value.
std::unique_ptr<MdLinDim> NewLinDim(MdAbstractView& view, const MbCartPoint& p1, const MbCartPoint& p2,
                                    bool straight, double direction = 0.0);
// A linear dimension between two objects: the line through p1 and p3 (on the
// straight object) and the measured point p2, all three parametric.
std::unique_ptr<MdLinDim2Obj> NewLinDim2Obj(MdAbstractView& view, const MbCartPoint& p1,
                                            const MbCartPoint& p2, const MbCartPoint& p3);
// A diameter (mdt_DiamDim), radius or radius break dimension of the circle,
// whose parametric coordinates are made.
std::unique_ptr<MdCircleDim> NewCircleDim(MdAbstractView& view, MdeObjectType type, MdGeoCircle& circle);
// An angular (or angular break) dimension of two segments (either may be
// null) with the orientation bits, its dimension arc running forwards
// (t2 > t1, counter-clockwise) or backwards.
std::unique_ptr<MdAngDim> NewAngDim(MdAbstractView& view, MdGeoLineSeg* line1, MdGeoLineSeg* line2,
                                    unsigned char flags, bool arcForward, bool breakDim = false);
// An ordinate dimension: the origin (zero) point 0 and the measured point 1,
// both parametric.
std::unique_ptr<MdOrdinateDim> NewOrdinateDim(MdAbstractView& view, const MbCartPoint& origin,
                                              const MbCartPoint& measured);

// Every kind of driving dimension, two of them driven by variables.
void FillDimensions(SampleView& view);

} // namespace constraints_test
