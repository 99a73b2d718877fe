#include "tools/z5tolmake/iso286.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

namespace iso286 {
namespace {

// Main size steps and the steps with the intermediate ones (mm).
constexpr int kMain[] = {0,   3,   6,   10,  18,  30,   50,   80,   120,  180,  250,
                         315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150};
constexpr int kFine[] = {0,   3,   6,    10,   14,   18,   24,   30,   40,   50,   65,   80,   100, 120,
                         140, 160, 180,  200,  225,  250,  280,  315,  355,  400,  450,  500,  560, 630,
                         710, 800, 900,  1000, 1120, 1250, 1400, 1600, 1800, 2000, 2240, 2500, 2800, 3150};

Step MainStep(Step s) {
    for (std::size_t i = 0; i + 1 < std::size(kMain); ++i)
        if (kMain[i] <= s.lo && s.hi <= kMain[i + 1]) return {kMain[i], kMain[i + 1]};
    return {0, 0};
}

// The geometric mean of a step's ends, the size the formulas take; the first
// step counts from 1 mm.
double MeanSize(Step s) { return std::sqrt(double(std::max(s.lo, 1)) * double(s.hi)); }

double RoundTo(double x, double q) { return std::round(x / q) * q; }

// ---- Values the standard prints where they depart from the rounded formula ----

// A standard tolerance: grade, main step's lower end, value.
struct PrintedTolerance {
    int grade, lo;
    double value;
};
constexpr PrintedTolerance kPrintedTolerances[] = {
#include "tools/z5tolmake/iso286_printed_it.inc"
};

// A fundamental deviation (its magnitude): the letter's table, the step's
// lower end, value. The tables j5/j6, j7, j8 and J6, J7, J8 have no formula:
// the standard gives them as printed.
struct PrintedDeviation {
    const char* table;
    int lo;
    double value;
};
constexpr PrintedDeviation kPrintedDeviations[] = {
#include "tools/z5tolmake/iso286_printed_dev.inc"
};

// ---- Standard tolerances ----

double RoundTolerance(double x, bool over500) {
    if (x < 2) return RoundTo(x, 0.1);
    if (x < 5) return RoundTo(x, 0.5);
    if (x < 60) return RoundTo(x, 1);
    if (x < 100) return RoundTo(x, over500 ? 2 : 1);
    if (x < 200) return RoundTo(x, 5);
    if (x < 500) return RoundTo(x, 10);
    if (x < 1000) return RoundTo(x, 20);
    if (x < 2000) return RoundTo(x, 50);
    if (x < 5000) return RoundTo(x, 100);
    return RoundTo(x, 200);
}

// The standard tolerance unit's multiples of the grades 5 to 10.
constexpr double kFactor[] = {7, 10, 16, 25, 40, 64};

// The rounded formula of a grade up to IT10 for a main step.
double FormulaTolerance(int grade, Step m) {
    const double D = MeanSize(m);
    if (m.hi <= 500) {
        const double i = 0.45 * std::cbrt(D) + 0.001 * D;
        switch (grade) {
        case kIT01: return RoundTolerance(0.3 + 0.008 * D, false);
        case 0: return RoundTolerance(0.5 + 0.012 * D, false);
        case 1: return RoundTolerance(0.8 + 0.020 * D, false);
        case 2:
        case 3:
        case 4: {
            // Between IT1 and IT5 in geometric progression.
            const double it1 = 0.8 + 0.020 * D, it5 = 7 * i;
            return RoundTolerance(it1 * std::pow(it5 / it1, (grade - 1) / 4.0), false);
        }
        default: return RoundTolerance(kFactor[grade - 5] * i, false);
        }
    }
    const double I = 0.004 * D + 2.1;
    constexpr double kLowFactor[] = {2, 2.7, 3.7, 5};
    return RoundTolerance((grade < 5 ? kLowFactor[grade - 1] : kFactor[grade - 5]) * I, true);
}

// ---- Fundamental deviations ----

// a to j (and A to J) round more coarsely than k to zc.
double RoundDeviation(double x, bool coarse) {
    if (coarse) {
        if (x <= 45) return RoundTo(x, 1);
        if (x <= 60) return RoundTo(x, 2);
        if (x <= 200) return RoundTo(x, 5);
        if (x <= 560) return RoundTo(x, 10);
        if (x <= 1000) return RoundTo(x, 20);
        if (x <= 2000) return RoundTo(x, 50);
        return RoundTo(x, 100);
    }
    if (x <= 100) return RoundTo(x, 1);
    if (x <= 300) return RoundTo(x, 2);
    if (x <= 560) return RoundTo(x, 5);
    if (x <= 1000) return RoundTo(x, 10);
    return RoundTo(x, 50);
}

// The size range of a letter's table: from which step's lower end, up to
// which size.
struct Range {
    int from, upTo;
};
Range RangeOf(const std::string& t) {
    if (t == "cd" || t == "ef" || t == "fg") return {0, 10};
    if (t == "j8") return {0, 3};
    if (t == "v") return {14, 500};
    if (t == "y") return {18, 500};
    if (t == "t") return {24, 3150};
    if (t == "a" || t == "b" || t == "c" || t[0] == 'j' || t[0] == 'J' || t == "x" || t[0] == 'z')
        return {0, 500};
    return {0, 3150};
}

std::optional<double> Printed(const char* table, int lo) {
    for (const PrintedDeviation& p : kPrintedDeviations)
        if (p.lo == lo && std::strcmp(p.table, table) == 0) return p.value;
    return std::nullopt;
}

bool UsesIntermediateSteps(const std::string& t) {
    return t == "a" || t == "b" || t == "c" || (t[0] >= 'r' && t[0] <= 'z');
}

double It(int grade, Step s) { return Tolerance(grade, s).value_or(0.0); }

std::optional<double> TableValue(const std::string& t, Step s);

std::optional<double> GeometricMean(const char* a, const char* b, Step s, bool coarse) {
    const auto x = TableValue(a, s), y = TableValue(b, s);
    if (!x || !y) return std::nullopt;
    return RoundDeviation(std::sqrt(*x * *y), coarse);
}

// The rounded formula of a letter's table for a step of it (magnitudes).
std::optional<double> FormulaDeviation(const std::string& t, Step s) {
    const double D = MeanSize(s);
    const bool big = s.hi > 500;
    const double it7 = It(7, s), it8 = It(8, s);
    auto fine = [&](double x) { return RoundDeviation(x, false); };
    auto coarse = [&](double x) { return RoundDeviation(x, true); };
    if (t == "a") return coarse(D <= 120 ? 265 + 1.3 * D : 3.5 * D);
    if (t == "b") return coarse(D <= 160 ? 140 + 0.85 * D : 1.8 * D);
    if (t == "c") return coarse(D <= 40 ? 52 * std::pow(D, 0.2) : 95 + 0.8 * D);
    if (t == "cd") return GeometricMean("c", "d", s, true);
    if (t == "d") return coarse(16 * std::pow(D, 0.44));
    if (t == "e") return coarse(11 * std::pow(D, 0.41));
    if (t == "ef") return GeometricMean("e", "f", s, true);
    if (t == "f") return coarse(5.5 * std::pow(D, 0.41));
    if (t == "fg") return GeometricMean("f", "g", s, true);
    if (t == "g") return coarse(2.5 * std::pow(D, 0.34));
    if (t == "k") return big ? 0.0 : fine(0.6 * std::cbrt(D));
    if (t == "m") return big ? fine(0.024 * D + 12.6) : it7 - It(6, s);
    if (t == "n") return fine(big ? 0.04 * D + 21 : 5 * std::pow(D, 0.34));
    if (t == "p") return big ? fine(0.072 * D + 37.8) : it7;
    if (t == "r") return GeometricMean("p", "s", s, false);
    if (t == "s") return fine(s.hi <= 50 ? it8 + 1 : it7 + 0.4 * D);
    if (t == "t") return fine(it7 + 0.63 * D);
    if (t == "u") return fine(it7 + D);
    if (t == "v") return fine(it7 + 1.25 * D);
    if (t == "x") return fine(it7 + 1.6 * D);
    if (t == "y") return fine(it7 + 2 * D);
    if (t == "z") return fine(it7 + 2.5 * D);
    if (t == "za") return fine(it8 + 3.15 * D);
    if (t == "zb") return fine(It(9, s) + 4 * D);
    if (t == "zc") return fine(It(10, s) + 5 * D);
    return std::nullopt; // j and J: printed only
}

// A letter's table value (the magnitude of its fundamental deviation) for a
// size step; a step finer than the table's is looked up in the table's step
// that holds it.
std::optional<double> TableValue(const std::string& t, Step s) {
    const Range range = RangeOf(t);
    if (s.lo < range.from || s.hi > range.upTo) return std::nullopt;
    if (!UsesIntermediateSteps(t) || ((t == "a" || t == "b" || t == "c") && s.hi <= 30)) s = MainStep(s);
    if (const auto p = Printed(t.c_str(), s.lo)) return p;
    return FormulaDeviation(t, s);
}

bool IsHole(const std::string& letters) { return std::isupper(static_cast<unsigned char>(letters[0])) != 0; }

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The change Δ of the holes K to ZC in grades 3 to 8 of the steps over 3 up
// to 500 mm: the grade's tolerance less that of the grade below.
double Delta(int grade, Step s) {
    if (s.lo < 3 || s.hi > 500 || grade < 3 || grade > 8) return 0.0;
    return It(grade, s) - It(grade - 1, s);
}

// Half a tolerance for js and JS; in grades 7 to 11 an odd tolerance is taken
// to the even number below, so that the deviations are whole micrometres.
double HalfTolerance(int grade, double it) {
    if (grade >= 7 && grade <= 11 && std::fmod(it, 2.0) == 1.0) it -= 1.0;
    return it / 2.0;
}

} // namespace

std::optional<double> Tolerance(int grade, Step step) {
    const Step m = MainStep(step);
    if (m.hi == 0 || grade < kIT01 || grade > 18) return std::nullopt;
    if (grade <= 0 && m.hi > 500) return std::nullopt;
    // A printed value holds over the rule; from IT11 up each grade is ten
    // times the grade five below it.
    for (const PrintedTolerance& p : kPrintedTolerances)
        if (p.grade == grade && p.lo == m.lo) return p.value;
    if (grade >= 11) return 10.0 * *Tolerance(grade - 5, m);
    return FormulaTolerance(grade, m);
}

std::optional<Class> ParseClass(const std::string& designation) {
    std::size_t n = 0;
    while (n < designation.size() && std::isalpha(static_cast<unsigned char>(designation[n]))) ++n;
    if (n == 0 || n > 2 || n == designation.size()) return std::nullopt;
    Class c;
    c.letters = designation.substr(0, n);
    c.hole = IsHole(c.letters);
    const std::string grade = designation.substr(n);
    if (grade == "01") {
        c.grade = kIT01;
    } else {
        const auto digit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
        if (grade.size() > 2 || !std::all_of(grade.begin(), grade.end(), digit) ||
            (grade.size() == 2 && grade[0] == '0'))
            return std::nullopt;
        c.grade = std::stoi(grade);
    }
    return c;
}

std::vector<Step> StepsOf(const std::string& letters) {
    const std::string t = Lower(letters);
    std::vector<Step> steps;
    const bool abc = t == "a" || t == "b" || t == "c";
    if (UsesIntermediateSteps(t)) {
        for (std::size_t i = 0; i + 1 < std::size(kFine); ++i) {
            const Step s{kFine[i], kFine[i + 1]};
            // a to c split the steps from 30 mm up only.
            if (abc && s.hi <= 30 && MainStep(s).lo != s.lo) continue;
            if (abc && s.hi <= 30) {
                steps.push_back(MainStep(s));
                continue;
            }
            steps.push_back(s);
        }
    } else {
        for (std::size_t i = 0; i + 1 < std::size(kMain); ++i) steps.push_back({kMain[i], kMain[i + 1]});
    }
    return steps;
}

namespace {
// A table's name: its letter and the grade ("J7"), built by appending: gcc
// 12 takes an insert before a number's text for an overflow.
std::string GradeTable(char letter, int grade) {
    std::string name(1, letter);
    name += std::to_string(grade);
    return name;
}
} // namespace

std::optional<Limits> ClassLimits(const Class& c, Step s) {
    const auto itValue = Tolerance(c.grade, s);
    if (!itValue) return std::nullopt;
    const double it = *itValue;
    const std::string t = Lower(c.letters);
    // Shaft deviations first: es for a to h, ei for j to zc.
    if (t == "h") return c.hole ? Limits{it, 0} : Limits{0, -it};
    if (t == "js") {
        const double half = HalfTolerance(c.grade, it);
        return Limits{half, -half};
    }
    if (t == "j") {
        if (c.grade < 5 || c.grade > 8 || (c.hole && c.grade < 6)) return std::nullopt;
        if (c.hole) {
            const std::string table = GradeTable('J', c.grade);
            const auto es = TableValue(table, s);
            if (!es) return std::nullopt;
            return Limits{*es, *es - it};
        }
        const auto v = TableValue(c.grade <= 6 ? std::string("j56") : GradeTable('j', c.grade), s);
        if (!v) return std::nullopt;
        return Limits{it - *v, -*v};
    }
    if (t == "k" || t == "m" || t == "n") {
        if (s.hi > 500 && c.hole && c.grade > 8) return std::nullopt;
    }
    const auto value = TableValue(t, s);
    if (!value) return std::nullopt;
    const bool upperLetters = t < "h"; // a to g
    if (!c.hole) {
        if (upperLetters) return Limits{-*value, -*value - it};
        double ei = *value;
        if (t == "k" && (c.grade < 4 || c.grade > 7)) ei = 0;
        return Limits{ei + it, ei};
    }
    if (upperLetters) return Limits{*value + it, *value};
    double es = 0;
    if (t == "k") {
        es = c.grade <= 8 ? -*value + Delta(c.grade, s) : 0.0;
    } else if (t == "m") {
        es = -*value + Delta(c.grade, s);
        if (c.grade == 6 && s.lo == 250 && s.hi == 315) es = -9; // the standard's exception
    } else if (t == "n") {
        es = c.grade <= 8 ? -*value + Delta(c.grade, s) : (s.hi <= 3 ? -*value : 0.0);
    } else {
        es = -*value + (c.grade <= 7 ? Delta(c.grade, s) : 0.0);
    }
    return Limits{es, es - it};
}

namespace {

struct Letter {
    const char* letters;
    int first, last; // grades
};
constexpr Letter kShafts[] = {
    {"a", 9, 13},  {"b", 8, 13},  {"c", 8, 12},   {"cd", 5, 10},  {"d", 5, 13},  {"e", 5, 10},  {"ef", 3, 10},
    {"f", 3, 10},  {"fg", 3, 10}, {"g", 3, 10},   {"h", -1, 18},  {"js", -1, 18}, {"j", 5, 8},  {"k", 3, 13},
    {"m", 3, 9},   {"n", 3, 9},   {"p", 3, 10},   {"r", 3, 10},   {"s", 3, 10},  {"t", 5, 8},   {"u", 5, 9},
    {"v", 5, 8},   {"x", 5, 10},  {"y", 6, 10},   {"z", 6, 11},   {"za", 6, 11}, {"zb", 7, 11}, {"zc", 7, 11},
};
constexpr Letter kHoles[] = {
    {"A", 9, 13},  {"B", 8, 13},  {"C", 8, 13},   {"CD", 6, 10},  {"D", 6, 13},  {"E", 5, 10},  {"EF", 3, 10},
    {"F", 3, 10},  {"FG", 3, 10}, {"G", 3, 10},   {"H", -1, 18},  {"JS", -1, 18}, {"J", 6, 8},  {"K", 3, 10},
    {"M", 3, 10},  {"N", 3, 11},  {"P", 3, 10},   {"R", 3, 10},   {"S", 3, 10},  {"T", 5, 8},   {"U", 5, 10},
    {"V", 5, 8},   {"X", 5, 10},  {"Y", 6, 10},   {"Z", 6, 11},   {"ZA", 6, 11}, {"ZB", 7, 11}, {"ZC", 7, 11},
};

// The classes the standard's selection marks as first choice, then the other
// classes of its selection for general use.
const std::vector<std::string> kPreferredHoles = {"H7", "H8", "H9", "H11", "G7", "F8", "D9",
                                           "C11", "K7", "N7", "P7", "S7", "U7"};
const std::vector<std::string> kPreferredShafts = {"h6", "h7", "h9", "h11", "g6", "f7", "d9",
                                            "c11", "k6", "n6", "p6", "s6", "u6"};
const std::vector<std::string> kCommonHoles = {"G6",  "H6",  "JS6", "K6",  "M6",  "N6",  "P6",  "R6",  "S6",
                                        "T6",  "F7",  "JS7", "M7",  "R7",  "T7",  "X7",  "E8",  "JS8",
                                        "K8",  "M8",  "N8",  "P8",  "R8",  "D8",  "E9",  "F9",  "D10",
                                        "H10", "A11", "B11", "D11", "H12", "H13", "H14", "JS14"};
const std::vector<std::string> kCommonShafts = {"g5",  "h5",  "js5", "k5",  "m5",  "n5",  "p5",  "r5",  "s5",
                                         "f6",  "js6", "m6",  "r6",  "t6",  "x6",  "e7",  "js7", "k7",
                                         "m7",  "n7",  "p7",  "r7",  "s7",  "u7",  "d8",  "e8",  "f8",
                                         "h8",  "e9",  "f9",  "d10", "h10", "a11", "b11", "d11", "h12",
                                         "h13", "h14", "js14"};

std::string GradeName(int grade) { return grade == kIT01 ? "01" : std::to_string(grade); }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sizes up to 1 mm are outside the grades 14 to 18, the letters a and b
// and the holes N above grade 8.
bool FromOneMillimetre(const Class& c) {
    const std::string t = Lower(c.letters);
    return c.grade >= 14 || t == "a" || t == "b" || (c.hole && t == "n" && c.grade > 8);
}

} // namespace

std::vector<ClassEntry> Classes(bool holes) {
    std::vector<ClassEntry> out;
    const auto& preferred = holes ? kPreferredHoles : kPreferredShafts;
    const auto& common = holes ? kCommonHoles : kCommonShafts;
    for (const std::string& n : preferred) out.push_back({n, 1});
    for (const std::string& n : common) out.push_back({n, 2});
    for (const Letter& l : holes ? kHoles : kShafts)
        for (int g = l.first; g <= l.last; ++g) {
            const std::string name = l.letters + GradeName(g);
            if (!Contains(preferred, name) && !Contains(common, name)) out.push_back({name, 3});
        }
    return out;
}

} // namespace iso286

std::vector<QualityEntry> Iso286Fits() {
    using namespace iso286;
    std::vector<QualityEntry> entries;
    for (bool holes : {true, false})
        for (const ClassEntry& c : Classes(holes)) {
            const Class cls = *ParseClass(c.designation);
            QualityEntry e{holes ? 1u : 2u, c.list, c.designation, {}};
            for (const Step& s : StepsOf(cls.letters)) {
                const auto l = ClassLimits(cls, s);
                if (!l) continue;
                const int lo = s.lo == 0 && FromOneMillimetre(cls) ? 1 : s.lo;
                e.records.push_back(
                    {int16_t(lo), int16_t(s.hi), float(l->upper / 1000.0), float(l->lower / 1000.0)});
            }
            if (!e.records.empty()) entries.push_back(std::move(e));
        }
    return entries;
}
