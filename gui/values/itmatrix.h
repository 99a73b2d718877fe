#pragma once
// ItMatrix: the 2x2 linear transform of glyph strokes (scale, slant, rotate),
// and two process-wide number sources.
//
// A point is a row vector multiplied by the matrix:
//   x' = x*m11 + y*m21,  y' = x*m12 + y*m22.
// There is no translation part; callers add the origin themselves. Each of
// Mult, ScaleXYSymmetryX, ShiftX and Rotate appends its transform after those
// already in the matrix.

class ItMatrix {
public:
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;

    ItMatrix() = default;
    ItMatrix(double a11, double a12, double a21, double a22) : m11(a11), m12(a12), m21(a21), m22(a22) {}

    // The identity.
    void Init();
    // this = this x other.
    void Mult(const ItMatrix& other);
    // Scales x by sx and y by sy and mirrors y: Mult (sx, 0, 0, -sy).
    void ScaleXYSymmetryX(float sx, float sy);
    // A slant: Mult (1, 0, cos a, sin a), or with keepHeight (1, 0, cot a, 1);
    // nothing for |a| <= 2^-23, nor with keepHeight when sin a is 0.
    void ShiftX(double angle, bool keepHeight);
    // Mult (cos a, sin a, -sin a, cos a).
    void Rotate(double angle);
    // Writes the inverse into result and leaves this unchanged. A matrix whose
    // determinant is zero (or not finite) has no inverse: false, result
    // untouched.
    bool Div(ItMatrix& result) const;
    double Determinant() const { return m11 * m22 - m21 * m12; }

    // The transformed row vector.
    void Transform(double x, double y, double& outX, double& outY) const {
        outX = x * m11 + y * m21;
        outY = x * m12 + y * m22;
    }
    bool operator==(const ItMatrix&) const = default;
};

// A time stamp in hundredths of a second from the local date and time,
// strictly increasing within the process: a call that finds the clock no later
// than the last stamp returns the last stamp plus 100.
double DateAndTimeToDouble();
// A pseudo-random number of the same form, built from the time stamp.
double RandNumber();
