/*
 * Drives MdDimensionText mostly through Regenerate, which turns a measured value and an optional
 * fit designation into the nominal and tolerance texts of the first line. Drawing options are set
 * by scope objects and fits come from the shared GrQualityBank, so both must be in place before
 * Regenerate runs. The tests then read the parts back as strings, or split a tolerance into its
 * upper and lower deviation. Layout, streaming and clearing are covered at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/dimensions/dim_text.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "tests/drawing/model/model_fixture.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_modify.h"
#include "text/engine/te_text.h"

namespace dim_text_test {

using namespace dim_test;

namespace {

// Angular values are passed in radians, so the tests multiply degrees by this.
constexpr double kDeg = std::numbers::pi / 180.0;

std::string Nominal(unsigned kind, double v) {
    MdDimensionText t(0, kind);
    t.Regenerate(v, nullptr);
    return Text(t.FirstLine()->Nominal());
}

std::string Tolerance(MdDimensionText& t) { return Text(t.FirstLine()->Tolerance()); }

// Finds a special sign by its modifier, since the text itself holds only \x01 placeholders where
// the sign stands.
bool HasUser(const TeBaseElmTextLine* e, int type) {
    if (!e) return false;
    for (const TeModify* m : e->modifiers)
        if (m && m->kind == teUserB && m->subKind == GetTypSpecznac(type)) return true;
    return false;
}

// Compares the two deviations as displayed, so signs, padding zeros and any brackets stored within
// them count; an empty string means that side shows nothing.
void ExpectStack(const MdDimensionTextLine& q, const char* upper, const char* lower) {
    TeBaseElmTextLine u, l;
    q.GetDefectFromTolerance(u, l);
    EXPECT_EQ(u.text, upper);
    EXPECT_EQ(l.text, lower);
}

TEST(MdDimensionText, Nominals) {
    struct Case {
        unsigned kind;
        double value;
        int units;
        bool keepZeros;
        const char* text;
    } cases[] = {
        {0, 12.5, 0, false, "12,5"},   {0, 12.5, 0, true, "12,50"},   {0, 12.0, 0, false, "12"},
        {0, 1250, 3, false, "1,25"},   {2, 1250, 0, false, "+1,250"}, {2, 0.3, 0, false, "0"},
        {2, -0.6, 0, false, "-0,001"}, {0, 1e300, 0, false, ""},      {0, NAN, 0, false, "nan"},
    };
    // Two decimals apply to kind 0. Kind 2 shows thousandths of the value with three decimals:
    // 1250 gives "+1,250", -0.6 becomes -0.0006 and rounds to "-0,001", while 0.3 rounds to a
    // plain "0" without a sign.
    IntOption decimals(&DocDrawOpt::i14079, 2);
    for (const Case& c : cases) {
        IntOption units(&DocDrawOpt::i14115, c.units);
        BoolOption zeros(&DocDrawOpt::b14114, c.keepZeros);
        const std::string s = Nominal(c.kind, c.value);
        // 1e300 has 301 digits before the decimal point, so only the length is compared.
        if (c.value == 1e300)
            EXPECT_EQ(s.size(), 301u) << "every digit, no overflow";
        else
            EXPECT_EQ(s, c.text) << c.value;
    }
}

TEST(MdDimensionText, Angles) {
    // The angle is 30 degrees 29 minutes 40 seconds, chosen so that rounding the seconds changes
    // the minutes.
    const double a = (30 + 29 / 60.0 + 40 / 3600.0) * kDeg;
    {
        IntOption p(&DocDrawOpt::i14082, 1);
        // The literal is split because a hex escape takes in all hex digits after it; unsplit,
        // "\x01" would swallow the 30.
        EXPECT_EQ(Nominal(1, a), "30\x01\x01"
                                 "30'");
        MdDimensionText t(0, 1);
        t.Regenerate(0.0, nullptr);
        EXPECT_EQ(Text(t.FirstLine()->Nominal()), "0\x01\x01");
        EXPECT_TRUE(HasUser(t.FirstLine()->Nominal(), 3));
        EXPECT_EQ(Nominal(1, 30 / 60.0 * kDeg), "30'") << "no degree sign";
        // 10 degrees 59 minutes 59.7 seconds carries into the next degree.
        EXPECT_EQ(Nominal(1, (10 + 59 / 60.0 + 59.7 / 3600.0) * kDeg), "11\x01\x01");
    }
    IntOption p(&DocDrawOpt::i14082, 0);
    // Rounding goes step by step: 40 seconds lift 29 minutes to 30, and 30 minutes lift 30 degrees
    // to 31. Rounding 30.494 degrees directly would give 30.
    EXPECT_EQ(Nominal(1, a), "31\x01\x01");
    int d = 0, m = 0;
    float s = 0;
    // 59.8 seconds round to 60, which carries through the minutes into the degrees and leaves both
    // lower parts at 0.
    RadToDegreeMinSec((5 + 59 / 60.0 + 59.8 / 3600.0) * kDeg, d, m, s);
    EXPECT_EQ(d, 6);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 0.0f);
}

TEST(MdDimensionText, TolerancesFromTheLine) {
    MdDimensionText t(0, 0);
    MdDimensionTextLine& q = *t.FirstLine();
    // Deviations of equal size and opposite sign collapse into one plus-minus value, without the
    // padding zero that a stacked pair gets.
    q.CreateStrToleranceSubSup(nullptr, 0.1, -0.1);
    t.Regenerate(10, nullptr);
    EXPECT_TRUE(q.ToleranceHasPlusMinus());
    EXPECT_EQ(Tolerance(t), "\x01\x01"
                            "0,1");

    // Unequal deviations stay stacked and share the longer decimal count: -0.25 needs two places,
    // so 0.1 is padded to "+0,10". Regenerating without a fit must leave them alone.
    q.CreateStrToleranceSubSup(nullptr, 0.1, -0.25);
    ExpectStack(q, "+0,10", "-0,25");
    t.Regenerate(10, nullptr);
    ExpectStack(q, "+0,10", "-0,25");

    const std::string h14 = "h14";
    // With a designation and two deviations the brackets enclose the whole stack, so the split
    // texts carry none.
    q.CreateStrToleranceSubSup(&h14, 0.025, -0.01);
    ExpectStack(q, "+0,025", "-0,010");
    EXPECT_EQ(Tolerance(t).substr(0, 4), "h14(");
    EXPECT_EQ(Tolerance(t).back(), ')');

    // A zero deviation is left blank, and the brackets move into the text of the remaining one.
    q.CreateStrToleranceSubSup(&h14, 0.0, -0.52);
    EXPECT_EQ(Tolerance(t).substr(0, 3), "h14");
    ExpectStack(q, "", "(-0,52)");

    // Both deviations 0: the tolerance goes.
    q.CreateStrToleranceSubSup(nullptr, 0.0, 0.0);
    t.Regenerate(10, nullptr);
    EXPECT_EQ(q.Tolerance(), nullptr);
}

TEST(MdDimensionText, ForbiddenGrades) {
    MdDimensionText t(0, 0);
    IntOption lowest(&DocDrawOpt::i14080, 12);
    {
        BoolOption all(&DocDrawOpt::b14096, false);
        EXPECT_TRUE(t.ToleranceNumberIsForbidden("h14"));
        EXPECT_FALSE(t.ToleranceNumberIsForbidden("H7"));
        EXPECT_FALSE(t.ToleranceNumberIsForbidden("js9a"));
        // A grade number too long for an integer must still count as above the limit.
        EXPECT_TRUE(t.ToleranceNumberIsForbidden("h99999999999999999999"));
    }
    BoolOption all(&DocDrawOpt::b14096, true);
    EXPECT_FALSE(t.ToleranceNumberIsForbidden("h14"));
}

TEST(MdDimensionText, FitsAgainstIso286) {
    FitsLibrary lib;
    IntOption decimals(&DocDrawOpt::i14079, 2);
    // Sizes 30 and 30.01 pin the range boundary: the upper limit belongs to the lower range, so H7
    // gives 0,021 at 30 and 0,025 just above it. A head ending in "(" marks the cases with two
    // deviations.
    struct Case {
        double size;
        const char* fit;
        const char* upper;
        const char* lower;
        const char* head;
    } cases[] = {
        {25, "H7", "(+0,021)", "", "H7"},    {25, "f7", "-0,020", "-0,041", "f7("},
        {25, "h14", "", "(-0,52)", "h14"},   {30, "H7", "(+0,021)", "", "H7"},
        {30.01, "H7", "(+0,025)", "", "H7"}, {40, "e8", "-0,050", "-0,089", "e8("},
        {15, "H11", "(+0,11)", "", "H11"},   {200, "H7", "(+0,046)", "", "H7"},
        {3000, "h11", "", "(-1,35)", "h11"}, {300, "M6", "-0,009", "-0,041", "M6("},
        {25, "t6", "+0,054", "+0,041", "t6("},
    };
    for (const Case& c : cases) {
        MdDimensionText t(0, 0);
        const std::string fit = c.fit;
        EXPECT_TRUE(t.Regenerate(c.size, &fit));
        ExpectStack(*t.FirstLine(), c.upper, c.lower);
        EXPECT_EQ(Tolerance(t).substr(0, std::strlen(c.head)), c.head) << c.size << " " << c.fit;
    }
    // Beyond the tables, at sizes the class leaves out, and for sizes that
    // are not sizes: the designation alone.
    const std::pair<double, std::string> alone[] = {{3200, "H7"}, {24, "t6"}, {0, "H7"}, {-5, "H7"}, {NAN, "H7"}};
    for (const auto& [size, fit] : alone) {
        MdDimensionText t(0, 0);
        t.Regenerate(size, &fit);
        EXPECT_EQ(Tolerance(t), fit) << size;
    }
    MdDimensionText t(0, 0);
    const std::string js6 = "js6";
    // Symmetric deviations from the table take the plus-minus form too, here 0.0065 each way.
    t.Regenerate(25, &js6);
    EXPECT_TRUE(t.FirstLine()->ToleranceHasPlusMinus());
    EXPECT_EQ(Tolerance(t), "\x01\x01"
                            "0,0065")
        << "the designation is dropped";
    const std::string zero = "zero", unknown = "q5";
    // The entry is found, but both its deviations are 0, so no stack follows the name.
    t.Regenerate(25, &zero);
    EXPECT_EQ(Tolerance(t), "zero");
    t.Regenerate(25, &unknown);
    EXPECT_EQ(Tolerance(t), "q5");
    // An unknown fit has no deviations to show; once the designation is suppressed as well, no
    // tolerance part remains.
    t.SetDimFlags(MdDimensionText::kNoDesignation);
    t.Regenerate(25, &unknown);
    EXPECT_EQ(t.FirstLine()->Tolerance(), nullptr);
}

TEST(MdDimensionText, HandNominal) {
    FitsLibrary lib;
    IntOption units(&DocDrawOpt::i14115, 3);
    MdDimensionText t(0, 0);
    // With this flag the lookup size comes from the typed text times the unit, not from the 1.0
    // passed to Regenerate.
    t.SetDimFlags(MdDimensionText::kHandNominal);
    t.FirstLine()->SetStrNominal("25");
    const std::string h7 = "H7";
    EXPECT_TRUE(t.Regenerate(1.0, &h7));
    EXPECT_EQ(Text(t.FirstLine()->Nominal()), "25") << "typed by hand: kept";
    EXPECT_EQ(Tolerance(t), "H7") << "25000 mm is beyond the table";
    // 0,025 in units of 1000 mm is 25 mm; the deviation is shown in the
    // same units.
    t.FirstLine()->SetStrNominal("0,025");
    t.Regenerate(1.0, &h7);
    // The table gives 0.021 mm for H7 at 25 mm; divided by 1000 that is 0.000021, shown to five
    // places.
    ExpectStack(*t.FirstLine(), "(+0,00002)", "");
    t.FirstLine()->SetStrNominal("abc");
    t.Regenerate(1.0, &h7);
    EXPECT_EQ(Tolerance(t), "H7") << "not a number: no lookup";
    double r = 0;
    // The typed "abc" decides the result even though the value passed in, 3.0, would be usable.
    EXPECT_FALSE(t.GetNominalForToleranceSelection(3.0, r));
}

TEST(MdDimensionText, NoLibraryShowsTheDesignation) {
    GrQualityBank::SetLibraryPath("/nonexistent/zorven.tol");
    // The bank is shared between tests, so it is dropped after the path change to keep an earlier
    // table from answering.
    GrQualityBank::Drop();
    MdDimensionText t(0, 0);
    const std::string f7 = "f7";
    EXPECT_TRUE(t.Regenerate(25, &f7));
    EXPECT_EQ(Tolerance(t), "f7");
    GrQualityBank::SetLibraryPath("");
}

TEST(MdDimensionText, LayoutAroundTheDimensionLine) {
    FloatOption gap(&DocDrawOpt::f14075, 1.0f);
    MdDimensionText t(0, 0);
    t.FirstLine()->SetStrNominal("12");
    auto* second = new MdDimensionTextLine(t.GetText());
    // Six characters make this line wider than "12", which the centring check below depends on.
    second->SetNewStr("\xC0\xC1\xC2\xC3\xC4\xC5", false);
    t.GetText()->lines.Add(second);
    t.CalculateTextGabarit(nullptr);
    const TeTextLine& l0 = *t.GetText()->lines[0];
    const TeTextLine& l1 = *t.GetText()->lines[1];
    EXPECT_NEAR(l0.gabarit[3], 1.0f, 1e-4) << "the lower edge of the first line";
    EXPECT_NEAR(l1.gabarit[1], -1.0f, 1e-4) << "the upper edge of the second line";
    // The frame has to span x = 0, the origin of the text.
    const TeTextFrame& f = *t.GetText()->frames[0];
    EXPECT_LE(f.left, 0.0f);
    EXPECT_GE(f.right, 0.0f);
    t.GetText()->alignment = 1;
    t.SetBegPointForAllLines();
    const float w0 = l0.gabarit[2] - l0.gabarit[0], w1 = l1.gabarit[2] - l1.gabarit[0];
    ASSERT_GT(w1, w0);
    // Alignment 1 centres the lines against the widest: with widths 4 and 10 the narrow one would
    // start at 3 and the wide one at 0.
    EXPECT_NEAR(l0.begX, (w1 - w0) * 0.5f, 1e-4);
    EXPECT_NEAR(l1.begX, 0.0f, 1e-4);
}

TEST(MdDimensionText, StreamAndClear) {
    MdDimensionText t(3, 1);
    // The existing flags are kept in the OR because kind 1 has already set kAngular.
    t.SetDimFlags(uint8_t(t.GetDimFlags() | MdDimensionText::kHandNominal | MdDimensionText::kNoLookup));
    t.FirstLine()->SetStrNominal("45");
    MdDimensionText read{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(&t); },
                          [&](reader& in) {
                              in.readObject(&read);
                              EXPECT_TRUE(in.good());
                          });
    EXPECT_EQ(read.GetDimFlags(), t.GetDimFlags());
    ASSERT_NE(read.FirstLine(), nullptr);
    EXPECT_EQ(Text(read.FirstLine()->Nominal()), "45");
    read.Clear();
    // Clear removes the typed nominal together with its kHandNominal flag, but keeps the angular
    // kind, the lookup setting and a first line to write into.
    EXPECT_EQ(read.GetDimFlags(), MdDimensionText::kAngular | MdDimensionText::kNoLookup);
    EXPECT_EQ(read.FirstLine()->Nominal(), nullptr);
}

} // namespace

}  // namespace dim_text_test
