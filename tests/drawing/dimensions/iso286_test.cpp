// The ISO 286 fits library that z5tolmake writes: limits of the standard's
// printed tables, read back through the bank and the library file, and
// libraries that must give no deviation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "drawing/dimensions/fits.h"
#include "drawing/model/env_options.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "tools/z5tolmake/iso286.h"

namespace iso286_test {

using namespace dim_test;

namespace {

// A class at a nominal size and its limits in micrometres as the standard's
// tables print them.
struct Limit {
    const char* fit;
    double size;
    // The library stores millimetres, so looked-up values are multiplied by 1000 before they are
    // compared with these.
    double upper, lower;
};
// The case of the letters matters: H7 is a hole and h7 a shaft, with limits on opposite sides of
// zero. Several pairs sit on both sides of a step border. H7 goes from 40 at size 180 to 46 at
// size 200. For x7 the sizes 12 and 16 share the width 18 (58 - 40 and 63 - 45), but the deviation
// moves by 5, so some letters have finer steps than the tolerances.
constexpr Limit kPrinted[] = {
    {"H7", 15, 18, 0},          {"g6", 15, -6, -17},        {"k6", 25, 15, 2},
    {"p6", 40, 42, 26},         {"H8", 60, 46, 0},          {"f7", 100, -36, -71},
    {"H7", 260, 52, 0},         {"s6", 190, 151, 122},      {"N7", 5, -4, -16},
    {"K6", 300, 5, -27},        {"M6", 300, -9, -41},       {"js6", 25, 6.5, -6.5},
    {"JS9", 12, 21, -21},       {"js7", 350, 28, -28},      {"u6", 20, 54, 41},
    {"u6", 28, 61, 48},         {"x7", 12, 58, 40},         {"x7", 16, 63, 45},
    {"H11", 3000, 1350, 0},     {"h14", 2600, 0, -5400},    {"h6", 2, 0, -6},
    {"H9", 20, 52, 0},          {"F8", 20, 53, 20},         {"G7", 12, 24, 6},
    {"D9", 70, 174, 100},       {"P7", 20, -14, -35},       {"S7", 55, -42, -72},
    {"U7", 90, -111, -146},     {"K7", 40, 7, -18},         {"M7", 70, 0, -30},
    {"N9", 60, 0, -74},         {"J7", 20, 12, -9},         {"j6", 40, 11, -5},
    {"m6", 20, 21, 8},          {"n6", 60, 39, 20},         {"r6", 60, 60, 41},
    {"r6", 70, 62, 43},         {"t6", 60, 85, 66},         {"z7", 2, 36, 26},
    {"e8", 40, -50, -89},       {"d9", 40, -80, -142},      {"c11", 35, -120, -280},
    {"C11", 45, 290, 130},      {"a11", 2, -270, -330},     {"b11", 110, -240, -460},
    {"f7", 600, -76, -146},     {"p6", 600, 122, 78},       {"u6", 3000, 3335, 3200},
    {"g6", 2800, -38, -173},    {"d11", 1100, -350, -1010}, {"js11", 2, 30, -30},
    {"N7", 2, -4, -14},         {"K7", 2, 0, -10},          {"H7", 180, 40, 0},
    {"H7", 200, 46, 0},         {"h7", 400, 0, -57},        {"s6", 210, 159, 130},
    {"H11", 5, 75, 0},          {"c11", 5, -70, -145},      {"h16", 5, 0, -750},
    {"JS11", 5, 37, -37},       {"H11", 8, 90, 0},          {"h16", 2, 0, -600},
};

// The standard tolerances of the grades 11 to 18 (micrometres) over 0 up to
// 3, 3 up to 6 and 6 up to 10 mm as the standard prints them. The 3 to 6 mm
// row is no tenfold of the grades five below (IT6 there is 8, IT11 75).
struct ToleranceRow {
    iso286::Step step;
    // Indexed by grade minus 11, so it[0] is grade 11 and it[7] grade 18.
    double it[8];
};
constexpr ToleranceRow kPrintedTolerances[] = {
    {{0, 3}, {60, 100, 140, 250, 400, 600, 1000, 1400}},
    {{3, 6}, {75, 120, 180, 300, 480, 750, 1200, 1800}},
    {{6, 10}, {90, 150, 220, 360, 580, 900, 1500, 2200}},
};

// Opens without write access and without message boxes. The caller owns the result and has to
// check it for null.
QualityLib* OpenForReading(const std::string& path) { return OpenQualityLib(path, false, false); }

TEST(Iso286, PrintedLimits) {
    FitsLibrary lib(Iso286Fits());
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    int checked = 0;
    for (const Limit& l : kPrinted) {
        double u = 0, lo = 0;
        // Stops at the first class that is not found, since the deviations would then still be the
        // zeros set above and the comparisons would mislead.
        ASSERT_TRUE(bank->GetDefects(l.fit, l.size, u, lo)) << l.fit << " " << l.size;
        // The slack covers the rounding of the stored floats. The largest value here, 5.4 mm, is
        // held to about 0.00024 micrometres, well within 0.001.
        EXPECT_NEAR(u * 1000, l.upper, 1e-3) << l.fit << " " << l.size;
        EXPECT_NEAR(lo * 1000, l.lower, 1e-3) << l.fit << " " << l.size;
        ++checked;
    }
    // Keeps the test from passing with a table that has been cut down or emptied.
    EXPECT_GE(checked, 40);
}

TEST(Iso286, CoarseGradesAsPrinted) {
    for (const ToleranceRow& row : kPrintedTolerances)
        for (int g = 11; g <= 18; ++g) {
            const auto it = iso286::Tolerance(g, row.step);
            ASSERT_TRUE(it.has_value()) << "IT" << g << " up to " << row.step.hi;
            // Exact comparison is possible because the expected values are whole numbers, which a
            // double holds without rounding.
            EXPECT_EQ(*it, row.it[g - 11]) << "IT" << g << " up to " << row.step.hi;
        }
    EXPECT_EQ(iso286::Tolerance(6, {3, 6}), 8.0);
}

// Every record of every class in the file equals the class's limits for its
// step, and the bank finds them at the middle and the upper end of the step.
TEST(Iso286, TheLibraryHoldsEveryClassAndStep) {
    FitsLibrary lib(Iso286Fits());
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    // The file is opened a second time beside the bank, so that the stored records can be compared
    // both with the calculated limits and with what the bank answers.
    std::unique_ptr<QualityLib> file(OpenForReading(lib.path));
    ASSERT_NE(file, nullptr);
    std::size_t classes = 0;
    for (bool holes : {true, false}) {
        for (const iso286::ClassEntry& c : iso286::Classes(holes)) {
            const iso286::Class cls = *iso286::ParseClass(c.designation);
            // Group 1 holds the holes and group 2 the shafts. The table returned belongs to the
            // caller, hence the unique_ptr.
            std::unique_ptr<QualityContens> table(file->GetQuality(c.designation, holes ? 1 : 2, c.list));
            ASSERT_NE(table, nullptr) << c.designation;
            ASSERT_FALSE(table->records.empty()) << c.designation;
            // Lookup gives nothing from a table that is out of order, so this must hold before the
            // sizes are tried.
            EXPECT_TRUE(table->Ordered()) << c.designation;
            // Counts the records used so far. It moves on only for steps that have limits: a step
            // without limits must have no record, or the following comparisons would be shifted by
            // one.
            std::size_t i = 0;
            for (const iso286::Step& s : iso286::StepsOf(cls.letters)) {
                const auto limits = iso286::ClassLimits(cls, s);
                if (!limits) continue;
                ASSERT_LT(i, table->records.size()) << c.designation;
                const One_Qual_Rec& r = table->records[i++];
                EXPECT_EQ(r.high, s.hi) << c.designation;
                // The limits go through the same division and the same narrowing to float as the
                // stored record, so equality can be exact.
                EXPECT_EQ(r.upper, float(limits->upper / 1000)) << c.designation << " " << s.hi;
                EXPECT_EQ(r.lower, float(limits->lower / 1000)) << c.designation << " " << s.hi;
                // The middle and the upper end of the step, which still belongs to this record and
                // not to the next. A negative lower border counts as 0, and dividing by 2.0 keeps
                // halves: 0 to 3 gives 1.5.
                for (double size : {(std::max(r.low, int16_t(0)) + s.hi) / 2.0, double(s.hi)}) {
                    double u = 0, lo = 0;
                    ASSERT_TRUE(bank->GetDefects(c.designation.c_str(), size, u, lo)) << c.designation << size;
                    // Widening a float to double is exact, so the bank must hand the stored value
                    // on without further rounding.
                    EXPECT_EQ(u, double(r.upper)) << c.designation << " " << size;
                    EXPECT_EQ(lo, double(r.lower)) << c.designation << " " << size;
                }
            }
            // Records left over here would be steps for which the class has no limits.
            EXPECT_EQ(i, table->records.size()) << c.designation;
            ++classes;
        }
    }
    // Without a minimum, an empty list of classes would let the loops above pass with nothing
    // checked.
    EXPECT_GT(classes, 400u);
    // The groups and lists: holes in group 1, shafts in group 2, the
    // preferred classes in list 1.
    EXPECT_TRUE(bank->GetQuality("H7", 0, 0));
    EXPECT_EQ(bank->Current()->group, 1);
    EXPECT_EQ(bank->Current()->list, 1);
    EXPECT_TRUE(bank->GetQuality("h6", 0, 0));
    EXPECT_EQ(bank->Current()->group, 2);
    EXPECT_EQ(bank->Current()->list, 1);
    // A class outside the preferred ones; it is found in the third list, which shows that the
    // search goes on past the first.
    EXPECT_TRUE(bank->GetQuality("zc9", 0, 0));
    EXPECT_EQ(bank->Current()->list, 3);
}

// Steps the standard leaves out give no deviation.
TEST(Iso286, UndefinedStepsGiveNoDeviation) {
    FitsLibrary lib(Iso286Fits());
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    struct Case {
        const char* fit;
        double size;
        // The cases stand on both sides of a border. t6 begins above 24, so 24 gives nothing and
        // 24.5 does; H7 ends at 3150, so 3151 gives nothing. At 0.5 mm h13 is defined but h14 is
        // not, so the answer depends on the grade as well as the letter.
        bool found;
    } cases[] = {
        {"t6", 10, false},   {"t6", 24, false},    {"t6", 24.5, true}, {"v6", 14, false},   {"v6", 15, true},
        {"a11", 1, false},   {"a11", 1.5, true},   {"h14", 0.5, false}, {"h13", 0.5, true}, {"cd7", 12, false},
        {"x7", 600, false},  {"J7", 600, false},   {"H01", 600, false}, {"H01", 400, true}, {"H7", 3150, true},
        {"H7", 3151, false}, {"h11", 3200, false}, {"M9", 600, false},  {"N11", 1, false},
    };
    for (const Case& c : cases) {
        double u = 0, l = 0;
        EXPECT_EQ(bank->GetDefects(c.fit, c.size, u, l), c.found) << c.fit << " " << c.size;
    }
}

TEST(Iso286, ClassesOfferedForABand) {
    FitsLibrary lib(Iso286Fits());
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    // A class is offered when both its limits lie within this band. At size 200, H7 with 0.046 and
    // 0 fits.
    const double highest = 0.05, lowest = -0.05; // mm
    for (bool holes : {true, false}) {
        std::set<std::string> expected, expectedShort;
        for (const iso286::ClassEntry& c : iso286::Classes(holes)) {
            const iso286::Class cls = *iso286::ParseClass(c.designation);
            for (const iso286::Step& s : iso286::StepsOf(cls.letters)) {
                // The lower border is excluded and the upper included, so size 200 belongs to a
                // step that ends at 200 and not to one that begins there.
                if (!(s.lo < 200 && 200 <= s.hi)) continue;
                const auto l = iso286::ClassLimits(cls, s);
                // The slack is needed because 0.05 as a float is about 7.5e-10 larger than as a
                // double. A class with a limit of exactly 50 micrometres would otherwise be
                // missing from the expected set.
                if (l && float(l->upper / 1000) <= highest + 1e-9 && float(l->lower / 1000) >= lowest - 1e-9) {
                    expected.insert(c.designation);
                    if (c.list != 3) expectedShort.insert(c.designation);
                }
            }
        }
        PArray<std::string> names(8, 8, true);
        // The fourth argument asks for shafts, hence the negation. The fifth is false here, and
        // classes from all three lists are expected.
        bank->LbFillQualityLists(200, highest, lowest, !holes, false, names);
        std::set<std::string> offered;
        for (uint32_t i = 0; i < names.Count(); ++i) offered.insert(*names[i]);
        EXPECT_EQ(offered, expected);
        EXPECT_TRUE(offered.count(holes ? "H7" : "h6"));
        EXPECT_FALSE(offered.count(holes ? "H11" : "h11")) << "0,29 mm does not fit";
        // Without the third list.
        ASSERT_NE(EnvDrawOpt::opt, nullptr);
        // The option is shared by the whole program. It is put back directly after the call,
        // before the next check, so that a failing check cannot leave it changed.
        const int saved = EnvDrawOpt::opt->fitsThirdList.value;
        EnvDrawOpt::opt->fitsThirdList.value = 0;
        // names still holds the full answer from before, so the call has to empty it first;
        // otherwise classes of the third list would remain.
        bank->LbFillQualityLists(200, highest, lowest, !holes, true, names);
        EnvDrawOpt::opt->fitsThirdList.value = saved;
        offered.clear();
        for (uint32_t i = 0; i < names.Count(); ++i) offered.insert(*names[i]);
        EXPECT_EQ(offered, expectedShort);
    }
}

// Libraries whose tables are out of order, overlap or leave gaps give no
// deviation where the answer would be wrong.
TEST(Iso286, DamagedTablesGiveNoWrongDeviation) {
    FitsLibrary lib({{1, 1, "overlap", {{0, 10, 0.010f, 0.0f}, {5, 15, 0.020f, 0.0f}}},
                     {1, 1, "unsorted", {{3, 6, 0.012f, 0.0f}, {0, 3, 0.010f, 0.0f}}},
                     {1, 1, "empty", {{3, 3, 0.012f, 0.0f}}},
                     {1, 1, "gap", {{0, 3, 0.010f, 0.0f}, {6, 10, 0.015f, 0.0f}}}});
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    struct Case {
        const char* fit;
        double size;
        // One fault spoils the whole table: in "overlap" size 2 lies in a single record and still
        // gives nothing. A gap is milder. Size 4 lies in it and size 6 is the excluded lower
        // border of the next record, but 2 and 8 are answered.
        double upper; // 0: none
    } cases[] = {
        {"overlap", 2, 0}, {"overlap", 7, 0}, {"unsorted", 3, 0}, {"unsorted", 2, 0}, {"empty", 3, 0},
        {"gap", 2, 0.010}, {"gap", 4, 0},     {"gap", 6, 0},      {"gap", 8, 0.015},
    };
    for (const Case& c : cases) {
        double u = 0, l = 0;
        EXPECT_EQ(bank->GetDefects(c.fit, c.size, u, l), c.upper != 0) << c.fit << " " << c.size;
        if (c.upper != 0) { EXPECT_FLOAT_EQ(float(u), float(c.upper)) << c.fit << " " << c.size; }
    }
    // Made in memory, the same tables give none either.
    const One_Qual_Rec unsorted[] = {{3, 6, 0.012f, 0.0f}, {0, 3, 0.010f, 0.0f}};
    double u = 0, l = 0;
    // Size 3 lies within a record of this table, yet the order is wrong. Calling FindDefects
    // directly shows that the refusal does not depend on reading from a file.
    EXPECT_FALSE(FindDefects(QualityContens(unsorted, 2), 3, u, l));
}

} // namespace

}  // namespace iso286_test
