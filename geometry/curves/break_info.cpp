#include "geometry/curves/break_info.h"

#include <algorithm>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"

void MbBreakInfo::Reset(bool isClosed, double curvePeriod) {
    params.ReallocItems(params.Capacity(), true);
    kinds.ReallocItems(kinds.Capacity(), true);
    closed = isClosed;
    period = curvePeriod;
}

void MbBreakInfo::Append(double t, MbBreakItem kind) {
    params.Add(t);
    kinds.Add(kind);
}

void MbBreakInfo::Trimmed(double t1, double t2) {
    uint32_t i = 0;
    while (i < params.Count()) {
        double& p = params[i];
        if (closed) FoldParameter(p, t1, t1 + period, period);
        if (t1 <= p && p <= t2) {
            ++i;
        } else {
            params.RemoveAt(i);
            kinds.RemoveAt(i);
        }
    }
}

void MbBreakInfo::Add(const MbBreakInfo& other) {
    if (other.params.IsEmpty()) return;
    if (params.IsEmpty()) {
        params = other.params;
        kinds = other.kinds;
        return;
    }
    const double threshold = params[params.Count() - 1] + Math::paramRegion;
    for (uint32_t i = 0; i < other.params.Count(); ++i)
        if (other.params[i] > threshold) Append(other.params[i], other.kinds[i]);
}

void MbBreakInfo::FindBound(double t, int& lower, int& upper) const {
    lower = upper = -1;
    const uint32_t n = params.Count();
    if (n == 0) return;
    if (t <= params[0]) {
        upper = 0;
        return;
    }
    if (t > params[n - 1]) {
        lower = int(n - 1);
        return;
    }
    // The first break at or above t (a lower bound). A hint left by the last
    // search narrows the range when it still brackets t, as consecutive
    // searches along a scan move forward a little at a time.
    const double* first = params.begin();
    const double* last = params.end();
    if (hint > 0 && uint32_t(hint) < n && params[uint32_t(hint) - 1] < t) {
        first += hint;
        if (params[uint32_t(hint)] >= t) last = first + 1;
    }
    int i = int(std::lower_bound(first, last, t) - params.begin());
    hint = i;
    lower = i - 1;
    upper = i;
}
