#pragma once

// Process-wide constants, tolerances and limits of the geometry library.
//
// Every comparison of lengths, angles and curve parameters reads these
// variables at the moment it is made; nothing caches them. Code that wants
// coarser tolerances for a while changes them through SetValue and always
// ends with SetDefaultValues, which returns to the defaults (not to what
// stood before: there is no stack of saved values).
//
// The members are plain writable variables: other libraries read them
// directly, so they must stay data members, not functions. No locking: the
// geometry runs on one thread.
class Math {
public:
    static double PI2;    // full turn, 2*pi
    static double RADDEG; // radians to degrees
    static double DEGRAD; // degrees to radians

    static double LengthEps;      // equal lengths and coordinates        (reset)
    static double FineEps;        // near-zero derivatives and distances
    static double FineEpsSqr;     // FineEps squared, for squared lengths
    static double DeterminantMax; // largest determinant accepted
    static double DeterminantMin; // smallest determinant accepted
    static double AngleEps;       // equal angles, radians                (reset)

    // The Newton group: NewtonEps, paramEpsilon, paramRegion and QuadraticEps
    // keep fixed ratios to NewtonReg (0.001, 0.01, 0.2, 0.01).
    static double NewtonEps;    // stop tolerance of the Newton solvers (reset)
    static double NewtonReg;    // base of the Newton group             (reset)
    static double paramEpsilon; // equal curve parameters               (reset)
    static double paramRegion;  // neighbourhood of a parameter         (reset)
    static double QuadraticEps; // tolerance of QuadraticEquation calls (reset)

    static double SAG;           // chord deviation of coarse samplings, mm
    static double deviateSag;    // tangent turn allowed per sampling step
    static int NewtonLimit;      // iteration limit of the Newton solvers
    static int CurveDegree;      // order of approximating curves
    static double minLength;     // shorter segments are degenerate
    static double maxLength;     // longer segments are degenerate
    static double minRadius;     // smaller radii are degenerate
    static double maxRadius;     // larger radii are degenerate
    static double paramDeltaMin; // smallest step of the stepping routines
    static double paramDeltaMax; // largest step of Bezier and spline stepping

    // A constant, not a tolerance that changes: the single-precision epsilon
    // 2^-23, below which the kernel treats a relative difference as none.
    static constexpr double FloatEps = 1.1920928955078125e-07;

    // Writes back the defaults of the seven members marked "reset" above and
    // touches nothing else.
    static void SetDefaultValues();

    // Sets one member (index 0 LengthEps, 1 AngleEps) or the Newton group
    // (indices 2 to 5, all alike) to value, only when 0 < value < 1. Any other
    // index or value, NaN included, changes nothing.
    static void SetValue(int index, double value);
};
