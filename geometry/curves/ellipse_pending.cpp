// The line-ellipse intersection comes with the intersection library. Until
// it is always linked in, this weak definition answers "no points", which
// callers already handle; the real one (or a test's stand-in) takes its
// place wherever it is linked. Delete this file when that library always
// comes along.

#include "geometry/curves/ellipse.h"

[[gnu::weak]] int IntersectLineEllipse(const MbLine*, const MbEllipse*, MbCrossPoint*) { return 0; }
