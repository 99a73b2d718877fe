#pragma once
// The control part that polylines, splines, contours, regular polygons and
// rectangles carry: a 32-byte control state and a flag byte, both cleared
// when an object is made or read, copied as the class says, never stored and
// read by nothing in the drawing library (the editors keep their state
// there).
#include <array>
#include <cstdint>

class SpecControlCurve {
public:
    SpecControlCurve() = default;
    SpecControlCurve(const SpecControlCurve&) = default;
    SpecControlCurve& operator=(const SpecControlCurve&) = default;
    virtual ~SpecControlCurve() = default;

    // The parameter of the start (true) or the end of the kernel curve.
    virtual double GetMathCurveParam(bool start) const = 0;

    void ClearControl() {
        controlState = {};
        controlFlags = 0;
    }
    void CopyControl(const SpecControlCurve& other) {
        controlState = other.controlState;
        controlFlags = other.controlFlags;
    }

    std::array<uint8_t, 32> controlState{};
    uint8_t controlFlags = 0;
};
