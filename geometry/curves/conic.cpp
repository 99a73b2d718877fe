/*
 * Cuts a conic to a parameter range and streams its placement after the root curve's part.
 */
#include "geometry/curves/conic.h"

#include <cmath>

#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

MbCurve2D* MbConic::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t2 - t1) < Math::paramEpsilon) return nullptr;
    return new MbLenTrimmedCurve(*Duplicate(), t1, t2, sense, Math::paramEpsilon);
}

void MbConic::Read(reader& in, MbConic* conic) {
    MbCurve2D::Read(in, conic);
    in >> conic->placement;
}

// The order of the parts must stay the one Read expects.
void MbConic::Write(writer& out, const MbConic* conic) {
    MbCurve2D::Write(out, conic);
    out << conic->placement;
}
