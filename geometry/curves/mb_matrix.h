#pragma once

// The 3x3 matrix of plane transformations. Points are row vectors (x, y, 1)
// multiplied from the left:
//   x' = x*m00 + y*m10 + m20,   y' = x*m01 + y*m11 + m21.
// Rows 0 and 1 are the images of the unit x and y vectors, row 2 the
// translation. The third column is (0, 0, 1) for every matrix built here; no
// operation enforces it. A product A x B transforms by A first, then by B.
//
// The modifying operations post-multiply: M becomes M x T, so that T acts
// after the transformation already held.

class MbCartPoint;
class MbDirection;
class MbPlacement;

class MbMatrix {
public:
    // The identity.
    constexpr MbMatrix() = default;

    double El(int i, int j) const { return el_[i][j]; }
    void SetEl(int i, int j, double v) { el_[i][j] = v; }

    // Identity.
    void Init();
    // Scaling by sx along x and sy along y about the point c.
    void Init(const MbCartPoint& c, double sx, double sy);
    // Rotation by angle a about the point c.
    void Init(const MbCartPoint& c, double a);
    // The map from the placement into the world: rows x axis, y axis, origin.
    void Set(const MbPlacement& p);

    MbMatrix operator*(const MbMatrix& other) const;

    // Post-multiplications; the scalings and shears do nothing for factors
    // within 1e-10 of the identity.
    void Scale(double s);
    void ScaleX(double s);
    void ScaleY(double s);
    void Shift(double k);  // x' = x + k*y, y' = k*x + y
    void ShiftX(double k); // x' = x + k*y
    void ShiftY(double k); // y' = k*x + y
    void Move(double dx, double dy);
    void Rotate(double a); // counter-clockwise
    void Rotate(const MbDirection& d);

    double GetScaleX() const;
    double GetScaleY() const;
    // The squared scales of the two axes differ by more than 2^-23.
    bool IsDifferentScale() const;

    // Replaces the matrix by the reflection in the line through c with
    // direction d.
    void Symmetry(const MbCartPoint& c, const MbDirection& d);

    // Transposes in place.
    void Adj();
    // Signed cofactor of element (i, j) within the leading n x n block (n 2 or 3).
    double Delta(int i, int j, int n) const;
    // Determinant of the leading n x n block (n 1, 2 or 3).
    double Det(int n) const;
    // r = the inverse. Returns false and leaves r untouched when the
    // determinant is 0 or not finite.
    bool Div(MbMatrix& r) const;

    // The matrix reverses orientation (a mirroring).
    bool IsLeft() const;
    // Identity within 2^-23 in the first two columns; the third column is
    // not looked at.
    bool IsSingle() const;

    friend bool operator==(const MbMatrix&, const MbMatrix&) = default;

private:
    // Post-multiplies by the linear map (a b / c d) and translation (e f).
    void PostMultiply(double a, double b, double c, double d, double e, double f);

    double el_[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

// r = a x b; r must be a third object.
void MulMatrix(const MbMatrix& a, const MbMatrix& b, MbMatrix& r);
