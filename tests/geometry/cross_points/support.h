/*
 * Builds point arrays and intersection records by hand, and checks a record by evaluating each
 * curve at its own parameter and measuring the distance to the stored point.
 */
#pragma once

// Small helpers shared by the intersection tests.

#include <initializer_list>

#include "geometry/curves/cross_point.h"
#include "geometry/curves/curve_2d.h"
#include "storage/containers/sarray.h"

inline SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a;
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

// Turns the output argument of PointOn into a return value, so EXPECT_ON_BOTH can chain a distance
// onto it.
inline MbCartPoint At(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

// Nothing is computed here: p is not derived from t1 or t2, so the caller must pass a matching
// point. The curves are held as bare pointers and must outlive the record; left null, they fail
// the first assertion of EXPECT_ON_BOTH.
inline MbCrossPoint Cross(double t1, double t2, const MbCurve2D* c1 = nullptr, const MbCurve2D* c2 = nullptr,
                          unsigned char state = 0, MbCartPoint p = MbCartPoint()) {
    MbCrossPoint r;
    r.p = p;
    r.t1 = t1;
    r.t2 = t2;
    r.curve1 = c1;
    r.curve2 = c2;
    r.state = state;
    return r;
}

// Each record's point lies on both of its curves at its parameters.
#define EXPECT_ON_BOTH(r, tol)                                                                               \
    do {                                                                                                     \
        ASSERT_NE((r).curve1, nullptr);                                                                      \
        ASSERT_NE((r).curve2, nullptr);                                                                      \
        EXPECT_LT(At(*(r).curve1, (r).t1).DistanceToPoint((r).p), (tol));                                    \
        EXPECT_LT(At(*(r).curve2, (r).t2).DistanceToPoint((r).p), (tol));                                    \
    } while (0)
