#include "geometry/curves/math_tolerances.h"

// Values at load are constant initialisers: no code runs before they hold.
double Math::PI2 = 6.283185307179586;
double Math::RADDEG = 57.29577951308232;
double Math::DEGRAD = 0.017453292519943295;

double Math::LengthEps = 1e-6;
double Math::FineEps = 1e-10;
double Math::FineEpsSqr = 1e-20;
double Math::DeterminantMax = 1e137;
double Math::DeterminantMin = 1e-171;
double Math::AngleEps = 1e-6;

double Math::NewtonEps = 1e-9;
double Math::NewtonReg = 1e-6;
double Math::paramEpsilon = 1e-8;
double Math::paramRegion = 2e-7;
double Math::QuadraticEps = 1e-8;

double Math::SAG = 0.2;
double Math::deviateSag = 0.12566370614359174;
int Math::NewtonLimit = 32;
int Math::CurveDegree = 4;
double Math::minLength = 1e-4;
double Math::maxLength = 5e7;
double Math::minRadius = 1e-4;
double Math::maxRadius = 2.5e7;
double Math::paramDeltaMin = 0.005;
double Math::paramDeltaMax = 1.0;

namespace {

void SetNewtonGroup(double reg) {
    Math::NewtonEps = reg * 0.001;
    Math::NewtonReg = reg;
    Math::paramEpsilon = reg * 0.01;
    Math::paramRegion = reg * 0.2;
    Math::QuadraticEps = reg * 0.01;
}

} // namespace

void Math::SetDefaultValues() {
    LengthEps = 1e-6;
    AngleEps = 1e-6;
    // Literal defaults rather than SetNewtonGroup(1e-6): 1e-6 * 0.2 is not
    // bit-for-bit 2e-7, and the load values are the reference.
    NewtonEps = 1e-9;
    NewtonReg = 1e-6;
    paramEpsilon = 1e-8;
    paramRegion = 2e-7;
    QuadraticEps = 1e-8;
}

void Math::SetValue(int index, double value) {
    // Written so that NaN fails the test.
    if (!(value > 0.0 && value < 1.0)) return;
    switch (index) {
    case 0: LengthEps = value; break;
    case 1: AngleEps = value; break;
    case 2:
    case 3:
    case 4:
    case 5: SetNewtonGroup(value); break;
    default: break;
    }
}
