/*
 * Holds the drawing-wide layout scaling switch, off by default, and works out the factor by which
 * dimension layout follows a scale change.
 */
#include "drawing/dimensions/layout_scale.h"

#include <cmath>

#include "drawing/model/abstract_view.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"

bool MdBaseDimension::dimensionLayoutScaling = false;

bool CalcLayoutScaleFactor(MdAbstractView* view, double oldScale, double& factor, const MbMatrix* m) {
    factor = 1.0;
    if (!MdBaseDimension::dimensionLayoutScaling) return false;
    // A first row of (0, 2), a quarter turn with doubling, gives 2, so rotation alone gives 1.
    if (m)
        factor = std::hypot(m->El(0, 0), m->El(0, 1));
    else if (oldScale > 2.220446049250313e-16 && view)
        factor = double(view->GetScale()) / oldScale;
    // A factor that is not a number would rescale nothing sensibly.
    if (!std::isfinite(factor)) {
        factor = 1.0;
        return false;
    }
    return std::fabs(factor - 1.0) > Math::LengthEps;
}
