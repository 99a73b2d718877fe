#pragma once
// ISO 286 limits and fits: the standard tolerance grades IT01 to IT18, the
// fundamental deviations of every shaft and hole letter, and from them the
// limit deviations of the tolerance classes that the fits library holds.
//
// Tolerances and deviations come from the standard's formulas, rounded by its
// rules; where the standard's printed tables depart from the rounded formula,
// the printed value holds. Sizes are in millimetres, tolerances and
// deviations in micrometres.
#include <optional>
#include <string>
#include <vector>

#include "drawing/dimensions/fits.h"

namespace iso286 {

// Grade numbers: IT01 is -1, IT0 is 0, then 1 to 18.
constexpr int kIT01 = -1;

// A size step: over lo up to hi (the first step of a table takes sizes up to
// hi).
struct Step {
    int lo, hi;
};

// The standard tolerance of a grade for the main size step that holds the
// step; none where the standard gives none (IT01 and IT0 above 500 mm).
std::optional<double> Tolerance(int grade, Step step);

struct Limits {
    double upper, lower; // micrometres
};

// A tolerance class as a designation: a letter (a to zc, A to ZC, js, JS)
// and a grade (01, 0, 1 to 18).
struct Class {
    std::string letters;
    int grade = 0;
    bool hole = false;
};
std::optional<Class> ParseClass(const std::string& designation);

// The limit deviations of a class for a size step of its letter; none where
// the standard does not define the class for that step.
std::optional<Limits> ClassLimits(const Class& c, Step step);

// The size steps of a letter's table: the main steps, with the intermediate
// steps for a to c and r to zc (A to C and R to ZC), up to 3150 mm.
std::vector<Step> StepsOf(const std::string& letters);

// Every class of the library with the list it belongs to: 1 the preferred
// classes, 2 the other commonly used ones, 3 the rest.
struct ClassEntry {
    std::string designation;
    unsigned list;
};
std::vector<ClassEntry> Classes(bool holes);

} // namespace iso286

// The fits library: holes in group 1, shafts in group 2, one record for each
// size step the standard defines for the class (deviations in millimetres).
std::vector<QualityEntry> Iso286Fits();
