/*
 * Builds, combines and inverts plane transformations on row-vector points. The scalings, shears,
 * moves and rotations go through PostMultiply, which rewrites just the first two columns and so
 * leaves the third as it was. The set-ups about a point start from the identity and are then
 * conjugated by a translation, while Symmetry conjugates a flip by the frame of its line. Div
 * rests on Det and Delta, and its false result is what tells Symmetry that the line has no
 * direction.
 */
#include "geometry/curves/mb_matrix.h"

#include <cmath>

#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_placement.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// Factors closer than this to the identity's are not applied.
constexpr double kUnitEps = 1e-10;

// The translation by (dx, dy).
MbMatrix Translation(double dx, double dy) {
    MbMatrix t;
    t.Move(dx, dy);
    return t;
}

} // namespace

void MbMatrix::Init() { *this = MbMatrix(); }

void MbMatrix::Init(const MbCartPoint& c, double sx, double sy) {
    Init();
    ScaleX(sx);
    ScaleY(sy);
    // Conjugated by the move to c: move c to the origin, scale, move back.
    *this = Translation(-c.x, -c.y) * *this * Translation(c.x, c.y);
}

void MbMatrix::Init(const MbCartPoint& c, double a) {
    Init();
    Rotate(a);
    *this = Translation(-c.x, -c.y) * *this * Translation(c.x, c.y);
}

void MbMatrix::Set(const MbPlacement& p) {
    // The reset restores the third column to (0, 0, 1), which the six assignments below do not
    // touch.
    Init();
    el_[0][0] = p.GetAxisX().x;
    el_[0][1] = p.GetAxisX().y;
    el_[1][0] = p.GetAxisY().x;
    el_[1][1] = p.GetAxisY().y;
    el_[2][0] = p.GetOrigin().x;
    el_[2][1] = p.GetOrigin().y;
}

MbMatrix MbMatrix::operator*(const MbMatrix& other) const {
    // The product is collected in a separate local because MulMatrix writes r while still reading
    // a and b. This is what lets Init assign a product to one of its own factors.
    MbMatrix r;
    MulMatrix(*this, other, r);
    return r;
}

void MulMatrix(const MbMatrix& a, const MbMatrix& b, MbMatrix& r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.SetEl(i, j, a.El(i, 0) * b.El(0, j) + a.El(i, 1) * b.El(1, j) + a.El(i, 2) * b.El(2, j));
}

void MbMatrix::PostMultiply(double a, double b, double c, double d, double e, double f) {
    // M x T with T = ((a b 0) (c d 0) (e f 1)).
    for (auto& row : el_) {
        // Both results are computed before the row is written, since r1 still needs the old
        // row[0].
        const double r0 = row[0] * a + row[1] * c + row[2] * e;
        const double r1 = row[0] * b + row[1] * d + row[2] * f;
        row[0] = r0;
        row[1] = r1;
    }
}

void MbMatrix::Scale(double s) {
    if (std::fabs(s - 1.0) > kUnitEps) PostMultiply(s, 0.0, 0.0, s, 0.0, 0.0);
}

void MbMatrix::ScaleX(double s) {
    if (std::fabs(s - 1.0) > kUnitEps) PostMultiply(s, 0.0, 0.0, 1.0, 0.0, 0.0);
}

void MbMatrix::ScaleY(double s) {
    if (std::fabs(s - 1.0) > kUnitEps) PostMultiply(1.0, 0.0, 0.0, s, 0.0, 0.0);
}

void MbMatrix::Shift(double k) {
    if (std::fabs(k) > kUnitEps) PostMultiply(1.0, k, k, 1.0, 0.0, 0.0);
}

void MbMatrix::ShiftX(double k) {
    if (std::fabs(k) > kUnitEps) PostMultiply(1.0, 0.0, k, 1.0, 0.0, 0.0);
}

void MbMatrix::ShiftY(double k) {
    if (std::fabs(k) > kUnitEps) PostMultiply(1.0, k, 0.0, 1.0, 0.0, 0.0);
}

// With a third column of (0, 0, 1) only row 2 gains (dx, dy), and the move is not scaled by what
// is already held: Scale(2) and then Move(3, 0) take x = 1 to 5.
void MbMatrix::Move(double dx, double dy) { PostMultiply(1.0, 0.0, 0.0, 1.0, dx, dy); }

void MbMatrix::Rotate(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    PostMultiply(c, s, -s, c, 0.0, 0.0);
}

// The components of d serve as cosine and sine, so d must have unit length; any other length would
// scale as well as turn.
void MbMatrix::Rotate(const MbDirection& d) { PostMultiply(d.x, d.y, -d.y, d.x, 0.0, 0.0); }

// Measures column 0, not the image of the unit x vector in row 0. After ScaleX(2) and a quarter
// turn this gives 1 and GetScaleY gives 2, because the stretch now lies along y.
double MbMatrix::GetScaleX() const { return std::sqrt(el_[0][0] * el_[0][0] + el_[1][0] * el_[1][0]); }

double MbMatrix::GetScaleY() const { return std::sqrt(el_[0][1] * el_[0][1] + el_[1][1] * el_[1][1]); }

bool MbMatrix::IsDifferentScale() const {
    const double sx2 = el_[0][0] * el_[0][0] + el_[1][0] * el_[1][0];
    const double sy2 = el_[0][1] * el_[0][1] + el_[1][1] * el_[1][1];
    return std::fabs(sx2 - sy2) > Math::FloatEps;
}

void MbMatrix::Symmetry(const MbCartPoint& c, const MbDirection& d) {
    // M1 maps the frame (d, d turned by +90 degrees) into the world; in that
    // frame the reflection is diag(1, -1).
    MbMatrix toWorld;
    toWorld.el_[0][0] = d.x;
    toWorld.el_[0][1] = d.y;
    toWorld.el_[1][0] = -d.y;
    toWorld.el_[1][1] = d.x;
    MbMatrix toLocal;
    MbMatrix flip;
    // The determinant of toWorld is d.x squared plus d.y squared, so the inversion fails for a
    // zero direction.
    if (toWorld.Div(toLocal)) {
        flip.el_[1][1] = -1.0;
        *this = toLocal * flip * toWorld;
    } else {
        // No direction at all: reflect through the point c, as the mirror image
        // of a point in an undefined line does.
        flip.el_[0][0] = -1.0;
        flip.el_[1][1] = -1.0;
        *this = flip;
    }
    // Up to here the matrix has no translation and reflects about the origin. The translation is
    // chosen so that c maps to itself: for c = (0, 2) and d = (1, 0) the image is (0, -2), the
    // translation becomes (0, 4), and (0, 3) goes to (0, 1).
    MbCartPoint image = c;
    image.Transform(*this);
    el_[2][0] = c.x - image.x;
    el_[2][1] = c.y - image.y;
}

void MbMatrix::Adj() {
    // The inner loop starts beyond the diagonal so that a pair is swapped once; a full loop would
    // swap it back.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const double t = el_[i][j];
            el_[i][j] = el_[j][i];
            el_[j][i] = t;
        }
}

double MbMatrix::Delta(int i, int j, int n) const {
    if (n <= 1) return 1.0; // the determinant of the empty block
    if (n > 3) n = 3;
    if (i < 0 || j < 0 || i >= n || j >= n) return 0.0;
    const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
    // In a 2x2 block the minor is the single element diagonally opposite: for (0, 1) the result is
    // -el_[1][0].
    if (n == 2) return sign * el_[1 - i][1 - j];
    // The 2x2 minor without row i and column j.
    const int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2;
    const int c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
    return sign * (el_[r0][c0] * el_[r1][c1] - el_[r0][c1] * el_[r1][c0]);
}

double MbMatrix::Det(int n) const {
    if (n <= 0) return 1.0;
    if (n > 3) n = 3;
    double det = 0.0;
    for (int j = 0; j < n; ++j) det += el_[0][j] * Delta(0, j, n);
    return det;
}

bool MbMatrix::Div(MbMatrix& r) const {
    const double det = Det(3);
    const double inv = 1.0 / det;
    // The reciprocal is tested too, because a tiny determinant such as 1e-310 is not zero yet its
    // reciprocal overflows.
    if (det == 0.0 || !std::isfinite(det) || !std::isfinite(inv)) return false;
    MbMatrix out; // r may be this very matrix
    // The cofactor of (i, j) is stored at (j, i), as the inverse is the transposed cofactor matrix
    // over the determinant.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.el_[j][i] = Delta(i, j, 3) * inv;
    r = out;
    return true;
}

bool MbMatrix::IsLeft() const {
    MbVector ex(1.0, 0.0);
    MbVector ey(0.0, 1.0);
    ex.Transform(*this);
    ey.Transform(*this);
    return ex.Cross(ey) < 0.0;
}

bool MbMatrix::IsSingle() const {
    return std::fabs(el_[0][0] - 1.0) < Math::FloatEps && std::fabs(el_[1][1] - 1.0) < Math::FloatEps &&
           std::fabs(el_[0][1]) < Math::FloatEps && std::fabs(el_[1][0]) < Math::FloatEps &&
           std::fabs(el_[2][0]) < Math::FloatEps && std::fabs(el_[2][1]) < Math::FloatEps;
}
