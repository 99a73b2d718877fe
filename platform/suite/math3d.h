#pragma once

// Parameter tolerances of the suite's 3D modelling services, read as data by
// the drawing preparation.
class Math3D {
public:
    // The overlap allowed when two arcs of one circle or ellipse are united
    // (radians of the basis parameter).
    static double paramRegion;
    // The allowance within which a trimmed curve covers its whole basis.
    static double constParamRegion;
};
