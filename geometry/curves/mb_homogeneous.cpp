/*
 * Works on the Cartesian point: the weight is divided out, the point mapped, and the same weight
 * multiplied back in, so w is unchanged.
 */
#include "geometry/curves/mb_homogeneous.h"

void MbHomogeneous::GetCartPoint(MbCartPoint& p) const {
    if (w != 0.0)
        p.Init(x / w, y / w);
    else
        p.Init(x, y);
}

void MbHomogeneous::Transform(const MbMatrix& m) {
    MbCartPoint p;
    GetCartPoint(p);
    p.Transform(m);
    Set(p);
}

void MbHomogeneous::Rotate(const MbCartPoint& c, double angle) {
    MbCartPoint p;
    GetCartPoint(p);
    p.Rotate(c, MbDirection(angle));
    Set(p);
}
