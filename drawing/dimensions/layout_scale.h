#pragma once
// Whether, and by how much, shelves and hand-set text offsets follow a change
// of the scale of their view or a scaling transformation.
//
// The switch is drawing-wide and belongs to the dimension base class; the
// module that edits drawings sets it from outside the library. While it is
// off no layout is rescaled.
//
// CalcLayoutScaleFactor is declared with the shelf (drawing/annotations/
// shelf.h), which uses it, and defined here: the factor is the length of the
// matrix's first row when one is given, else the view's scale over the old
// scale (when that is above the double epsilon and there is a view), else
// 1.0; the result is true when the switch is on and the factor differs from
// 1 by more than the length tolerance.
#include "drawing/dimensions/dimension.h"
