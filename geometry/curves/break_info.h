#pragma once

// Break information: the parameters where a curve is not smooth, each with
// the order of the derivative that may jump there. The generic algorithms
// avoid stepping across breaks and sample them as likely places of nearest
// points and extremes.

#include <cstdint>

#include "storage/containers/sarray.h"

// The order of the derivative that may jump at a break.
enum MbBreakItem : int32_t {
    br_Zero = 0,   // handled like br_First by every reader; no curve produces it
    br_First = 1,  // the tangent may jump: corners, joints, closed contour starts
    br_Second = 2, // the curvature may jump; also the ends of open curves
    br_Third = 3,  // continuous up to the second derivative
};

class MbBreakInfo {
public:
    SArray<double> params{0, 10};     // break parameters, ascending
    SArray<MbBreakItem> kinds{0, 10}; // one kind per parameter
    bool closed = false;              // the curve is closed
    double period = 0.0;              // tmax - tmin when closed, else 0
    double reserved = 0.0;            // written and read by nobody
    double nurbsDensity = 0.0;        // NURBS only: parameter range per unit of turning
    double nurbsSize = 0.0;           // NURBS only: half the control box diagonal
    mutable int hint = -1;            // index of the last FindBound search

    uint32_t Count() const { return params.Count(); }

    // Empties both lists and sets closed and period: the start of every
    // GetBreakInfo that answers true.
    void Reset(bool isClosed, double curvePeriod);
    void Append(double t, MbBreakItem kind);

    // Keeps only the breaks within [t1, t2]; a closed record first folds each
    // parameter into [t1, t1 + period].
    void Trimmed(double t1, double t2);
    // Appends other's breaks that lie beyond this record's last one by more
    // than paramRegion; into an empty record, copies other's lists.
    void Add(const MbBreakInfo& other);
    // Indices of the breaks around t, -1 where there is none: t at or below
    // the first break gives upper 0; above the last, lower the last index;
    // otherwise upper is the first break at or above t and lower the one before.
    void FindBound(double t, int& lower, int& upper) const;
};
