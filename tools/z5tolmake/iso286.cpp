#include "tools/z5tolmake/iso286.h"

#include <array>
#include <string>

namespace {

// Size ranges (mm): over the first up to the second.
constexpr std::array<int, 10> kEdges = {0, 3, 6, 10, 18, 30, 50, 80, 120, 180};
using Row = std::array<int, 9>; // micrometres, one per range

// Standard tolerance grades.
constexpr Row kIT6 = {6, 8, 9, 11, 13, 16, 19, 22, 25};
constexpr Row kIT7 = {10, 12, 15, 18, 21, 25, 30, 35, 40};
constexpr Row kIT8 = {14, 18, 22, 27, 33, 39, 46, 54, 63};
constexpr Row kIT11 = {60, 75, 90, 110, 130, 160, 190, 220, 250};
constexpr Row kIT14 = {250, 300, 360, 430, 520, 620, 740, 870, 1000};
// Fundamental deviations of shafts: upper (e, f, g) or lower (k, grades 4-7).
constexpr Row kE = {-14, -20, -25, -32, -40, -50, -60, -72, -85};
constexpr Row kF = {-6, -10, -13, -16, -20, -25, -30, -36, -43};
constexpr Row kG = {-2, -4, -5, -6, -7, -9, -10, -12, -14};
constexpr Row kK = {0, 1, 1, 1, 2, 2, 2, 3, 3};
constexpr Row kZero = {};

enum class Base { Upper, Lower, Symmetric };

QualityEntry Make(unsigned group, unsigned list, const char* name, const Row& deviation, const Row& grade,
                  Base base) {
    QualityEntry e{group, list, name, {}};
    for (std::size_t i = 0; i < grade.size(); ++i) {
        double upper = 0, lower = 0;
        switch (base) {
        case Base::Upper:
            upper = deviation[i];
            lower = upper - grade[i];
            break;
        case Base::Lower:
            lower = deviation[i];
            upper = lower + grade[i];
            break;
        case Base::Symmetric:
            upper = grade[i] * 0.5;
            lower = -upper;
            break;
        }
        e.records.push_back(
            {int16_t(kEdges[i]), int16_t(kEdges[i + 1]), float(upper / 1000.0), float(lower / 1000.0)});
    }
    return e;
}

} // namespace

std::vector<QualityEntry> Iso286Fits() {
    return {
        Make(1, 1, "H7", kZero, kIT7, Base::Lower),      Make(1, 1, "H11", kZero, kIT11, Base::Lower),
        Make(1, 2, "H8", kZero, kIT8, Base::Lower),      Make(2, 1, "h6", kZero, kIT6, Base::Upper),
        Make(2, 1, "f7", kF, kIT7, Base::Upper),         Make(2, 1, "g6", kG, kIT6, Base::Upper),
        Make(2, 1, "js6", kZero, kIT6, Base::Symmetric), Make(2, 1, "k6", kK, kIT6, Base::Lower),
        Make(2, 2, "h7", kZero, kIT7, Base::Upper),      Make(2, 2, "h14", kZero, kIT14, Base::Upper),
        Make(2, 3, "e8", kE, kIT8, Base::Upper),
    };
}
