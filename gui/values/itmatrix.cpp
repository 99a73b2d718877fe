/*
 * Builds 2x2 transforms by multiplying each new step onto the right of the current matrix, and
 * makes numbers from the local clock. The scale, slant and rotation steps go through Mult, so a
 * point meets them in the order of the calls. The number functions share the last stamp given out.
 */
#include "gui/values/itmatrix.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

void ItMatrix::Init() { *this = ItMatrix(); }

void ItMatrix::Mult(const ItMatrix& o) {
    // The products go into a separate matrix first, because the old fields are still needed and o
    // may be this matrix itself.
    ItMatrix r(m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22, m21 * o.m11 + m22 * o.m21,
               m21 * o.m12 + m22 * o.m22);
    *this = r;
}

void ItMatrix::ScaleXYSymmetryX(float sx, float sy) { Mult(ItMatrix(sx, 0, 0, -double(sy))); }

void ItMatrix::ShiftX(double angle, bool keepHeight) {
    if (std::fabs(angle) <= 1.1920928955078125e-7) return;
    double c = std::cos(angle), s = std::sin(angle);
    if (keepHeight) {
        if (s == 0) return; // no finite slant
        // Dividing the row (cos, sin) by sin gives (cot, 1), so y passes unscaled and only x
        // moves.
        c /= s;
        s = 1;
    }
    Mult(ItMatrix(1, 0, c, s));
}

void ItMatrix::Rotate(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    Mult(ItMatrix(c, s, -s, c));
}

bool ItMatrix::Div(ItMatrix& result) const {
    double det = Determinant();
    if (det == 0 || !std::isfinite(det)) return false;
    double k = 1 / det;
    // The four values are computed before the assignment, so result may be this matrix.
    result = ItMatrix(m22 * k, -m12 * k, -m21 * k, m11 * k);
    return true;
}

namespace {
double g_lastStamp = 0;
}

double DateAndTimeToDouble() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // Every month counts as 31 days, which keeps stamps in calendar order, though differences
    // across months are not elapsed time.
    double d = ((double(local.tm_year) * 12 + (local.tm_mon + 1)) * 31) + local.tm_mday;
    d = (((d * 24 + local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
        double(now.tv_nsec / 10000000);
    if (d < 0) d = -d;
    if (d > g_lastStamp)
        g_lastStamp = d;
    else
        g_lastStamp += 100;
    return g_lastStamp;
}

double RandNumber() {
    std::srand(unsigned(std::time(nullptr)));
    long a = std::rand(), b = std::rand(), c = std::rand(), d = std::rand(), e = std::rand(), f = std::rand();
    double r =
        double(((((a % 75) * 12 + b % 12) * 31 + c % 31) * 24 + d % 24) * 60 + e % 60) * 60 + double(f % 60);
    r *= 100;
    double stamp = DateAndTimeToDouble();
    long g = std::rand();
    return stamp - r + double(g % 100);
}
