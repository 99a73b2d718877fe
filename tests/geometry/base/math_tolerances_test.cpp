/*
 * Pins down the static tolerances in Math: their loaded values, what SetValue does for an index,
 * and what SetDefaultValues puts back. The tolerances are global state shared by the whole test
 * program, so the fixture resets them after each test. One helper compares the resettable members
 * with their defaults and serves both as a starting check and as proof that nothing changed.
 */
#include "geometry/curves/math_tolerances.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace math_tolerances_test {

namespace {

// Every test leaves the tolerances as it found them.
// The seven members that SetDefaultValues writes back, at their defaults.
void ExpectResetDefaults() {
    EXPECT_EQ(Math::LengthEps, 1e-6);
    EXPECT_EQ(Math::AngleEps, 1e-6);
    EXPECT_EQ(Math::NewtonEps, 1e-9);
    EXPECT_EQ(Math::NewtonReg, 1e-6);
    EXPECT_EQ(Math::paramEpsilon, 1e-8);
    EXPECT_EQ(Math::paramRegion, 2e-7);
    EXPECT_EQ(Math::QuadraticEps, 1e-8);
}

class MathTolerances : public ::testing::Test {
protected:
    void TearDown() override { Math::SetDefaultValues(); }
};

TEST_F(MathTolerances, LoadValues) {
    ExpectResetDefaults();
    EXPECT_EQ(Math::deviateSag, 0.12566370614359174);
    EXPECT_EQ(Math::PI2, 2.0 * M_PI);
    EXPECT_EQ(Math::NewtonLimit, 32);
    EXPECT_EQ(Math::SAG, 0.2);
}

TEST_F(MathTolerances, NewtonGroupKeepsItsRatios) {
    for (int index : {2, 3, 4, 5}) {
        // Resetting on each pass keeps values left by the previous index from satisfying the
        // checks.
        Math::SetDefaultValues();
        Math::SetValue(index, 1e-3);
        EXPECT_DOUBLE_EQ(Math::NewtonEps, 1e-6) << index;
        // The value lands in NewtonReg and the others follow by fixed factors: 1e-3 times 1e-3
        // gives NewtonEps 1e-6, times 1e-2 gives 1e-5, and times 0.2 gives paramRegion 2e-4.
        EXPECT_DOUBLE_EQ(Math::NewtonReg, 1e-3) << index;
        EXPECT_DOUBLE_EQ(Math::paramEpsilon, 1e-5) << index;
        EXPECT_DOUBLE_EQ(Math::paramRegion, 2e-4) << index;
        EXPECT_DOUBLE_EQ(Math::QuadraticEps, 1e-5) << index;
        EXPECT_EQ(Math::LengthEps, 1e-6) << index;
    }
}

TEST_F(MathTolerances, SingleMembersByIndex) {
    Math::SetValue(0, 0.5);
    EXPECT_EQ(Math::LengthEps, 0.5);
    Math::SetValue(1, 0.25);
    EXPECT_EQ(Math::AngleEps, 0.25);
    EXPECT_EQ(Math::NewtonReg, 1e-6);
}

TEST_F(MathTolerances, ValuesOutsideTheOpenUnitIntervalAndUnknownIndicesChangeNothing) {
    // NaN compares false with everything, so a range check has to be phrased to reject it
    // explicitly or by failing to accept it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double value : {1.0, 0.0, -0.001, nan, std::numeric_limits<double>::infinity()}) {
        for (int index = 0; index <= 5; ++index) Math::SetValue(index, value);
    }
    for (int index : {6, -1, 100}) Math::SetValue(index, 1e-3);
    ExpectResetDefaults();
}

TEST_F(MathTolerances, SetDefaultValuesRestoresOnlyTheResetMembers) {
    Math::SetValue(0, 0.1);
    Math::SetValue(1, 0.1);
    Math::SetValue(3, 0.1);
    // SAG is saved and restored by hand, since the reset in TearDown leaves it alone and 0.5 would
    // leak into later tests.
    const double sag = Math::SAG;
    Math::SAG = 0.5; // never reset by the library
    Math::SetDefaultValues();
    ExpectResetDefaults();
    EXPECT_EQ(Math::SAG, 0.5);
    Math::SAG = sag;
}

} // namespace

}  // namespace math_tolerances_test
