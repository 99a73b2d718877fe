#pragma once

// The shortest distance between two curves that do not meet, and where it
// is attained on each. DistanceCurveCurve orders the pair by SubType1 and
// runs a routine written for that pair of kinds: closed forms for lines,
// circles, arcs, segments and polylines, a sampled search refined by Newton's
// method otherwise. Every routine answers false when the curves cross or
// touch (a meeting pair has no positive distance); the record is then not
// to be used.

#include "geometry/curves/curve_2d.h"

class MbArc;
class MbCircle;
class MbLineSeg;

struct MbDistance {
    double t1 = 0.0;         // parameter on the first curve of the call
    double t2 = 0.0;         // parameter on the second curve of the call
    double distance = 1e300; // 1e300 while nothing has been found
};

bool DistanceCurveCurve(const MbCurve2D* c1, const MbCurve2D* c2, MbDistance& d);
// Numeric distance of any two curves.
bool Distance2Curves(const MbCurve2D* c1, const MbCurve2D* c2, MbDistance& d);
bool DistanceCircleCurve(const MbCircle* circle, const MbCurve2D* curve, MbDistance& d);
bool DistanceCurveArc(const MbCurve2D* curve, const MbArc* arc, MbDistance& d);
bool DistanceLineSegLineSeg(const MbLineSeg* s1, const MbLineSeg* s2, MbDistance& d);
// The nearest approach of c to the two end points of bounded; always true.
bool DistanceWithBounded(const MbCurve2D* c, const MbCurve2D* bounded, MbDistance& d);
// Parameters for a constraint between two curves: the nearest points when
// they are apart, else the first crossing; u and v unchanged when neither
// exists.
void CalculateUV(const MbCurve2D* c1, const MbCurve2D* c2, double& u, double& v);
