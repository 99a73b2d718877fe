// Curve styles, their definitions and containers, and the styles bank.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drawing/model/curve_styles.h"
#include "platform/ui/sysparams.h"
#include "gui/object_pens.h"
#include "system/opt_pens.h"
#include "tests/drawing/model/model_fixture.h"
#include "tests/drawing/model/paint_fixture.h"

namespace curve_styles_test {

using model_test::MakeDash;

namespace {

// Flattens a pattern into stroke, gap, stroke, gap. A null pattern and an empty one both give an
// empty vector, so a test that must tell them apart looks at the pointer as well.
std::vector<float> Pairs(const GrDashCurveData* d) {
    std::vector<float> v;
    for (unsigned i = 0; d && i < d->Count(); ++i) {
        v.push_back(d->GetPatternLength(i, true));
        v.push_back(d->GetPatternLength(i, false));
    }
    return v;
}

using model_test::Ansi;

// What one test installs in the bank is still there on the next call, so a test that sets a
// container has to take it out again before that container dies.
GrCurveStylesBank& Bank() { return *GrCurveStylesBank::Get(); }

TEST(GrCurveStyle, SetDashFromValues) {
    GrCurveStyle s("s", nullptr, false);
    SArray<float> values;
    for (float v : {8.0f, 2.0f, 1.0f, 2.0f, 5.0f}) values.Add(v);
    s.SetDash(true, values);
    // Values are taken two at a time as stroke and gap. Five values make the pairs (8, 2) and (1,
    // 2), and the last 5 is dropped because it has no gap.
    EXPECT_EQ(Pairs(s.GetDash()), (std::vector<float>{8, 2, 1, 2}));
    EXPECT_TRUE(s.GetDash()->IsFitting());
    s.SetDash(false, SArray<float>());
    ASSERT_NE(s.GetDash(), nullptr); // an empty pattern, not a solid line
    EXPECT_EQ(s.GetDash()->Count(), 0u);
    s.SetDash(nullptr);
    EXPECT_EQ(s.GetDash(), nullptr);
    // Without a pattern there is nothing to scale, and the call reports that by returning false.
    EXPECT_FALSE(s.ScaleDash(2.0f));
}

TEST(GrCurveStyle, SelfAssignmentAndOwnPatternKeepTheStyle) {
    GrPen pen(0x123456, 2, 0.5f, 1);
    GrUserCurveStyle s("self", pen, MakeDash({4, 2}, true), false);
    // The old and the new pattern are one object here. A setter that freed the old one before
    // taking the new one would be left with a dangling pointer.
    s.SetDash(s.GetDash());
    EXPECT_EQ(Pairs(s.GetDash()), (std::vector<float>{4, 2}));
    // The same trap for the whole style: both the pen and the pattern must outlive an assignment
    // from itself.
    s.Assign(s);
    EXPECT_EQ(Pairs(s.GetDash()), (std::vector<float>{4, 2}));
    ASSERT_NE(s.GetPen(), nullptr);
    EXPECT_EQ(uint32_t(s.GetPen()->color), 0x123456u);
}

TEST(GrCurveStyle, DuplicateSharesSystemPensButCopiesUserPens) {
    GrPen shared(1);
    // A system style refers to the caller's pen and does not copy it, so the duplicate must show
    // the very same address.
    GrCurveStyle system("sys", shared, nullptr, true);
    std::unique_ptr<WsStyle> copy(system.Duplicate());
    EXPECT_EQ(static_cast<GrCurveStyle*>(copy.get())->GetPen(), &shared);

    // A user style has its own copy of the pen passed in, and its duplicate gets another one.
    GrUserCurveStyle user("user", shared, nullptr, false);
    std::unique_ptr<WsStyle> userCopy(user.Duplicate());
    GrPen* a = user.GetPen();
    GrPen* b = static_cast<GrCurveStyle*>(userCopy.get())->GetPen();
    ASSERT_NE(a, b);
    // Different addresses alone would not prove much, so one pen is recoloured: the other must
    // keep the 1 that both got from the shared pen.
    a->SetScreenColor(0xFF);
    EXPECT_EQ(uint32_t(b->color), 1u);
}

TEST(GrCurveStyle, EqualityAndEquivalence) {
    GrPen pen(7, 1, 0.25f, 0);
    GrUserCurveStyle a("name", pen, MakeDash({4, 2}, false), true);
    GrUserCurveStyle b(a);
    EXPECT_TRUE(a == b);
    // The number takes part in operator== but not in IsEquivalentData, which compares what the
    // style draws with.
    b.number = 2.0;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.IsEquivalentData(b));
    // The numbers agree again, so the missing pattern alone has to make the styles unequal.
    b.number = a.number;
    b.SetDash(nullptr);
    EXPECT_FALSE(a == b);
}

TEST(GrUserCurveStyle, StreamStoresScreenValues) {
    GrPen pen(0x00FF00, 3, 0.7f, 2);
    GrUserCurveStyle s("стиль", pen, MakeDash({5, 1}, true), true);
    s.number = 4.0;
    // Paper mode replaces the colour the pen shows. The stream must hold the screen values kept
    // behind it, otherwise black would come back in place of 0x00FF00.
    s.GetPen()->SetPaperMode(1.0f, true, false); // colour black, device width
    GrUserCurveStyle* back = nullptr;
    // The stream operators work on pointers: writing takes a pointer to a const style, and reading
    // allocates the object, which the test then has to delete.
    model_test::RoundTrip([&](writer& out) { out << static_cast<const GrUserCurveStyle*>(&s); },
                          [&](reader& in) { in >> back; });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "стиль");
    EXPECT_EQ(back->number, 4.0);
    EXPECT_EQ(uint32_t(back->GetPen()->color), 0x00FF00u);
    EXPECT_EQ(int(back->GetPen()->width), 3);
    EXPECT_EQ(int(back->GetPen()->style), 2);
    // Paper widths are answered in whole micrometres, so 0.7 mm reads back as 700.
    EXPECT_EQ(back->GetPen()->PaperWidth(), 700);
    // The mode is not part of the record; a style that was written in paper mode comes back in
    // screen mode.
    EXPECT_FALSE(back->GetPen()->IsPaperMode());
    EXPECT_TRUE(back->OwnsPen());
    EXPECT_TRUE(back->IsBoundary());
    EXPECT_EQ(Pairs(back->GetDash()), (std::vector<float>{5, 1}));
    delete back;
}

// The record is the common style part, then pen colour, width, line style, paper width and pen
// kind, then the dash and boundary flags. A pen kind makes the reader take both widths from the
// options: the stored 9 and 1.0 mm give way to the widths for kind 2.
TEST(GrUserCurveStyle, HandBuiltBytesWithPenKindTakeTheOptionWidths) {
    ASSERT_NE(ObjsOpt::opt, nullptr);
    ObjsOpt::opt->screenWidth2 = 3;
    // Differs from the 1.0 mm in the record, so the 250 micrometres checked below can only come
    // from the options.
    ObjsOpt::opt->paperWidth2 = 0.25f;
    // The common part comes from the real writer, so only the fields after it are laid out by
    // hand.
    const WsStyle head("x");
    std::vector<uint8_t> b = model_test::Bytes([&](writer& out) { WsStyle::Write(out, &head); });
    model_test::PutU32(b, 0x0000FF);
    b.push_back(9);                    // width
    b.push_back(1);                    // style
    model_test::PutU32(b, 0x3F800000); // 1.0 mm
    b.push_back(2);                    // thin
    b.push_back(0);                    // no dash
    b.push_back(1);                    // boundary
    // Read fills an object that already exists, unlike the stream operator, which creates one. The
    // TapeInit constructor makes the object to be filled.
    auto* s = new GrUserCurveStyle(TapeInit{});
    model_test::FromBytes(b, [&](reader& in) {
        GrUserCurveStyle::Read(in, s);
        EXPECT_TRUE(in.good());
    });
    uint8_t width = 0;
    float paper = 0;
    ASSERT_TRUE(PenKindWidths(2, width, paper));
    EXPECT_EQ(s->GetPen()->ScreenWidth(), width);
    EXPECT_EQ(s->GetPen()->PaperWidth(), 250);
    EXPECT_EQ(uint32_t(s->GetPen()->color), 0x0000FFu);
    EXPECT_EQ(s->GetPenKind(), 2);
    EXPECT_EQ(s->GetDash(), nullptr);
    EXPECT_TRUE(s->IsBoundary());
    delete s;
    // The options are global, so the two widths changed above are set again for the tests that run
    // later.
    ObjsOpt::opt->screenWidth2 = 1;
    ObjsOpt::opt->paperWidth2 = 0.18f;
}

TEST(GrLocalHiddenStylesContainer, NumbersAreTheSmallestFree) {
    GrLocalHiddenStylesContainer hidden;
    // The definitions live on the stack: this container refers to them and does not delete them.
    // Each definition owns the style passed to it.
    GrUserCurveStyleDefinition a(new GrUserCurveStyle()), b(new GrUserCurveStyle()),
        c(new GrUserCurveStyle());
    EXPECT_EQ(hidden.Add(a, false, WsStyleId::wsHiddenStyle), WsStyleId(0, WsStyleId::wsHiddenStyle));
    EXPECT_EQ(hidden.Add(b, false, WsStyleId::wsHiddenStyle), WsStyleId(1, WsStyleId::wsHiddenStyle));
    EXPECT_EQ(hidden.Add(c, false, WsStyleId::wsHiddenStyle), WsStyleId(2, WsStyleId::wsHiddenStyle));
    // Adding a definition that is already in the container gives back its present id and leaves
    // the count at 3.
    EXPECT_EQ(hidden.Add(a, false, WsStyleId::wsHiddenStyle), WsStyleId(0, WsStyleId::wsHiddenStyle));
    EXPECT_EQ(hidden.Count(), 3u);
    // Frees number 1 while 0 and 2 stay in use. The next definition must get 1, the lowest gap,
    // and not 3, the next after the highest.
    hidden.Detach(&b);
    GrUserCurveStyleDefinition d(new GrUserCurveStyle());
    EXPECT_EQ(hidden.Add(d, false, WsStyleId::wsHiddenStyle), WsStyleId(1, WsStyleId::wsHiddenStyle));
}

TEST(GrLocalHiddenStylesContainer, FullContainerGivesTheNullId) {
    GrLocalHiddenStylesContainer hidden;
    std::vector<std::unique_ptr<GrUserCurveStyleDefinition>> defs;
    // The bound is inclusive: kMaxNumber is itself a valid number, so a full container holds
    // kMaxNumber + 1 definitions.
    for (unsigned n = 0; n <= WsStyleId::kMaxNumber; ++n) {
        defs.push_back(std::make_unique<GrUserCurveStyleDefinition>());
        defs.back()->SetId(WsStyleId(uint16_t(n), WsStyleId::wsHiddenStyle));
        // The qualified call appends through the base array and goes round the container's own
        // Add, which would choose the numbers itself. The ids have to be set beforehand for that
        // reason.
        hidden.PArray<WsStyleDefinition>::Add(defs.back().get());
    }
    GrUserCurveStyleDefinition extra;
    // With no number left the definition is refused: the caller gets the null id and the count
    // does not grow.
    EXPECT_EQ(hidden.Add(extra, false, WsStyleId::wsHiddenStyle), GetNullId());
    EXPECT_EQ(hidden.Count(), WsStyleId::kMaxNumber + 1u);
}

TEST(GrUserCurveStyleDefinition, WithoutBodyAnswersNull) {
    GrUserCurveStyleDefinition empty;
    EXPECT_EQ(empty.GetDash(), nullptr);
    EXPECT_FALSE(empty.IsPossibleForHatchBoundary());
    // A missing body still gives a usable pen, system pen 0, while the pattern is null. Callers
    // have to check the pattern but not the pen.
    EXPECT_EQ(empty.GetPen(), &PenCacheOptContainer::opt->systemPens[0]);

    // The library cannot be opened, so the definition has no body and must answer just as the
    // empty one does.
    GrUserCurveStyleLibDefinition missing(nullptr, "/no/such/library.lcs");
    EXPECT_EQ(missing.GetPen(), &PenCacheOptContainer::opt->systemPens[0]);
    EXPECT_EQ(missing.GetDash(), nullptr);
    EXPECT_FALSE(missing.IsPossibleForHatchBoundary());
}

TEST(GrLocalCurveStylesContainer, StreamRoundTrip) {
    GrLocalCurveStylesContainer local;
    // Made with new and not deleted by the test, because this container owns its definitions,
    // unlike the one for hidden styles.
    auto* def =
        new GrUserCurveStyleDefinition(new GrUserCurveStyle("doc", GrPen(5), MakeDash({3, 1}, false), true));
    local.Add(*def, false, WsStyleId::wsLocalStyle);
    GrLocalCurveStylesContainer* back = nullptr;
    model_test::RoundTrip(
        [&](writer& out) { out << static_cast<const GrLocalCurveStylesContainer*>(&local); },
        [&](reader& in) { in >> back; });
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 1u);
    // The container holds base pointers. The cast shows that the stream rebuilt the derived
    // definition and not just its common part.
    auto* d = dynamic_cast<GrUserCurveStyleDefinition*>((*back)[0]);
    ASSERT_TRUE(d);
    // The id has to survive the stream, since curves refer to a style by its id.
    EXPECT_EQ(d->GetId(), def->GetId());
    EXPECT_EQ(Pairs(d->GetDash()), (std::vector<float>{3, 1}));
    EXPECT_TRUE(d->IsPossibleForHatchBoundary());
    delete back;
}

// ---- the bank ----

struct SystemRow {
    // Serves twice: as the number in the style id and as the value expected in the style's own
    // number field.
    unsigned number;
    const char* name;
    // Index into the system pens of the options.
    int pen;
    // Stroke and gap lengths in turn; empty for a solid line.
    std::vector<float> dash;
    bool boundary;
};

class BankSystemStyles : public testing::TestWithParam<SystemRow> {};

TEST_P(BankSystemStyles, Table) {
    const SystemRow& row = GetParam();
    const WsStyleId id(uint16_t(row.number), WsStyleId::wsOptionStyle);
    auto* s = dynamic_cast<GrCurveStyle*>(Bank().GetStyle(id));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, Ansi(row.name));
    EXPECT_EQ(s->number, double(row.number));
    // Addresses are compared, not contents: a system style must refer to the pen in the options,
    // or later changes to that pen would not reach it.
    EXPECT_EQ(s->GetPen(), &PenCacheOptContainer::opt->systemPens[row.pen]);
    EXPECT_EQ(Pairs(Bank().GetDash(id)), row.dash);
    // Solid styles have a null pattern, so the fitting flag can be asked only of the dashed rows.
    if (Bank().GetDash(id)) { EXPECT_TRUE(Bank().GetDash(id)->IsFitting()); }
    EXPECT_EQ(Bank().IsPossibleForHatchBoundary(id), row.boundary);
    EXPECT_FALSE(Bank().ExistFilling(id));
}

// The boundary flag is a property of its own and does not follow from the pattern. Styles 0, 4 and
// 9 may bound a hatch, while 1 and 8 are just as solid and may not.
INSTANTIATE_TEST_SUITE_P(Rows, BankSystemStyles,
                         testing::Values(SystemRow{0, "Основная", 0, {}, true},
                                         SystemRow{1, "Тонкая", 1, {}, false},
                                         SystemRow{2, "Осевая", 2, {8, 2, 1, 2}, false},
                                         SystemRow{3, "Штриховая", 3, {4, 2}, false},
                                         SystemRow{4, "Утолщенная", 4, {}, true},
                                         SystemRow{5, "Пунктир 2", 5, {4, 2, 1, 2, 1, 2}, false},
                                         SystemRow{6, "Осевая осн.", 6, {8, 2, 1, 2}, false},
                                         SystemRow{7, "Штриховая осн.", 7, {4, 2}, false},
                                         SystemRow{8, "Вспомогательная", 8, {}, false},
                                         SystemRow{9, "Для линии обрыва", 9, {}, true}));

TEST(GrCurveStylesBank, AuxiliaryStyles) {
    auto* a0 = dynamic_cast<GrCurveStyle*>(Bank().GetStyle(WsStyleId(0, WsStyleId::wsBankStyle)));
    ASSERT_TRUE(a0);
    // Auxiliary style 0 draws in the window background colour, so it needs a pen of its own, while
    // style 1 borrows system pen 1.
    EXPECT_EQ(uint32_t(a0->GetPen()->color), plat::GetSysColor(plat::COLOR_WINDOW));
    EXPECT_EQ(a0->GetPen()->PaperWidth(), 500);
    EXPECT_TRUE(a0->OwnsPen());
    EXPECT_EQ(Bank().GetPen(WsStyleId(1, WsStyleId::wsBankStyle)), &PenCacheOptContainer::opt->systemPens[1]);
    GrDashCurveData* d2 = Bank().GetDash(WsStyleId(2, WsStyleId::wsBankStyle));
    // The last gap is zero, so the closing stroke of 4 runs straight into the opening 4 of the
    // next repeat and the two show as one stroke of 8.
    EXPECT_EQ(Pairs(d2), (std::vector<float>{4, 2, 1, 2, 4, 0}));
    EXPECT_FALSE(d2->IsFitting());
    // A bank number without a style of its own, here 7, gives auxiliary style 0 and not the
    // default style.
    EXPECT_EQ(Bank().GetStyle(WsStyleId(7, WsStyleId::wsBankStyle)), a0);
    for (unsigned n = 0; n < 3; ++n)
        EXPECT_FALSE(Bank().IsPossibleForHatchBoundary(WsStyleId(uint16_t(n), WsStyleId::wsBankStyle)));
}

TEST(GrCurveStylesBank, FallbacksToTheDefaultStyle) {
    WsStyle* def = Bank().GetDefStyle();
    EXPECT_EQ(def->name, Ansi("Основная"));
    EXPECT_EQ(Bank().GetStyle(GetNullId()), def);
    // No installed local container has this id, so the lookup ends at the default style and not at
    // null.
    EXPECT_EQ(Bank().GetStyle(WsStyleId(3, WsStyleId::wsLocalStyle)), def);
    // Past the system table.
    EXPECT_EQ(Bank().GetStyle(WsStyleId(10, WsStyleId::wsOptionStyle)), def);
    // A number far beyond the ten system styles has to be caught before it is used as an index.
    EXPECT_EQ(Bank().GetStyle(WsStyleId(16383, WsStyleId::wsOptionStyle)), def);
    EXPECT_EQ(Bank().MessageBoxNotFindStyle("x"), 1);
}

TEST(GrCurveStylesBank, LocalStylesAndRedirections) {
    GrLocalCurveStylesContainer local;
    auto* own = new GrUserCurveStyleDefinition(new GrUserCurveStyle("own", GrPen(3), nullptr, false));
    const WsStyleId ownId = local.Add(*own, false, WsStyleId::wsLocalStyle);
    // The library file is missing, so this definition has no body. Only the redirection below can
    // give it a style.
    auto* redirected = new GrUserCurveStyleLibDefinition(nullptr, "/missing.lcs");
    const WsStyleId redirectedId = local.Add(*redirected, false, WsStyleId::wsLocalStyle);
    // The flag tells the bank to follow the redirect id; here it leads to system style 3.
    redirected->SetFlag(WsStyleDefinition::kRedirected, true);
    redirected->SetRedirectId(WsStyleId(3, WsStyleId::wsOptionStyle));
    // The bank keeps a pointer to this stack object, so the previous container must go back before
    // the test returns.
    WsStyleDefinitionContainer* previous = Bank().SetLocalStyles(&local);
    EXPECT_EQ(Bank().GetStyle(ownId)->name, "own");
    EXPECT_EQ(Bank().GetStyle(redirectedId)->name, Ansi("Штриховая"));
    // A redirection past the system table.
    redirected->SetRedirectId(WsStyleId(12, WsStyleId::wsOptionStyle));
    // The target of a redirection is checked like any other id: 12 is past the table, so the
    // default style comes back.
    EXPECT_EQ(Bank().GetStyle(redirectedId), Bank().GetDefStyle());
    Bank().SetLocalStyles(previous);
    EXPECT_EQ(Bank().GetStyle(ownId), Bank().GetDefStyle());
}

TEST(GrCurveStylesBank, HiddenStylesAndTheirContainer) {
    // Made with new because the bank takes ownership of the hidden container, while the definition
    // put into it stays with the test.
    auto* hidden = new GrLocalHiddenStylesContainer();
    GrUserCurveStyleDefinition def(new GrUserCurveStyle("hidden", GrPen(9), MakeDash({2, 1}, false), false));
    const WsStyleId id = hidden->Add(def, false, WsStyleId::wsHiddenStyle);
    Bank().SetHiddenUserStyles(hidden);
    EXPECT_EQ(Bank().GetStyle(id)->name, "hidden");
    EXPECT_EQ(Bank().GetStyle(GetNullId()), Bank().GetDefStyle());
    Bank().SetHiddenUserStyles(new GrLocalHiddenStylesContainer()); // deletes the first, not its definitions
    EXPECT_EQ(Bank().GetStyle(id), Bank().GetDefStyle());
    // Deletes the second container and leaves the bank with none.
    Bank().SetHiddenUserStyles(nullptr);
    // The definition and its style have outlived both containers.
    EXPECT_EQ(def.GetStyle(nullptr)->name, "hidden");
}

TEST(GrCurveStylesBank, SystemPenChangesShowAtOnce) {
    GrPen& pen3 = PenCacheOptContainer::opt->systemPens[3];
    // A copy of the value. Assigning it back at the end restores the pen in place, so the styles
    // that point to it stay valid.
    const GrPen saved = pen3;
    pen3.SetScreenColor(0xABCDEF);
    EXPECT_EQ(uint32_t(Bank().GetPen(WsStyleId(3, WsStyleId::wsOptionStyle))->color), 0xABCDEFu);
    pen3 = saved;
}

TEST(StyleIds, AuxiliaryAndAxialCurves) {
    EXPECT_TRUE(IsAuxilCurve(WsStyleId(8, WsStyleId::wsOptionStyle)));
    // The number alone does not decide: 8 is the auxiliary line only among the option styles, and
    // the same number in a local id is some other style.
    EXPECT_FALSE(IsAuxilCurve(WsStyleId(8, WsStyleId::wsLocalStyle)));
    EXPECT_TRUE(IsAxialCurve(WsStyleId(2, WsStyleId::wsOptionStyle)));
    EXPECT_FALSE(IsAxialCurve(WsStyleId(2, WsStyleId::wsBankStyle)));
}

} // namespace

namespace {

TEST(GrLocalCurveStylesContainer, PenModesAndPenKinds) {
    ASSERT_NE(ObjsOpt::opt, nullptr);
    GrLocalCurveStylesContainer local;
    auto* style = new GrUserCurveStyle("kinded", GrPen(0x0000FF, 5, 2.0f, 0), nullptr, false);
    // From here on the kind decides the widths, and the 5 and 2.0 mm given to the pen no longer
    // count.
    style->SetPenKind(3);
    auto* def = new GrUserCurveStyleDefinition(style);
    const WsStyleId id = local.Add(*def, false, WsStyleId::wsLocalStyle);
    ASSERT_FALSE(id.IsNull());
    // Any title gives the same body, its pen brought to the thickened widths.
    EXPECT_EQ(def->GetStyle("anything"), style);
    EXPECT_EQ(def->GetStyle(nullptr), style);
    uint8_t width = 0;
    float paper = 0;
    ASSERT_TRUE(PenKindWidths(3, width, paper));
    // The lookups above return the same style object but also set its pen to the widths for kind
    // 3, so the check has to come after them.
    EXPECT_EQ(int(style->GetPen()->ScreenWidth()), int(width));
    EXPECT_EQ(style->GetPen()->PaperWidth(), GrPen::MillimetresToMicrometres(paper));

    // The container passes the mode on to the pens of its styles. Black replaces the colour shown,
    // while the screen colour is kept for the way back.
    local.SetPaperPenMode(1.0f, true, false);
    EXPECT_TRUE(style->GetPen()->IsPaperMode());
    EXPECT_EQ(uint32_t(style->GetPen()->color), 0u);
    local.SetScreenPenMode();
    EXPECT_FALSE(style->GetPen()->IsPaperMode());
    EXPECT_EQ(uint32_t(style->GetPen()->color), 0x0000FFu);
}

TEST(GrCurveStylesBank, FillingPictures) {
    auto* style = new GrUserCurveStyle("filled", GrPen(0), MakeDash({4, 2}, false), false);
    auto* picture = new GrCurveFontPicture(1, 0);
    picture->fills.Add(model_test::Square(0.5));
    // The pattern takes over the picture, but the pointer stays valid, and the test uses it below
    // to change the contents.
    style->GetDash()->SetPicture(0, picture);
    GrLocalCurveStylesContainer local;
    const WsStyleId id = local.Add(*new GrUserCurveStyleDefinition(style), false, WsStyleId::wsLocalStyle);
    WsStyleDefinitionContainer* previous = Bank().SetLocalStyles(&local);
    EXPECT_TRUE(Bank().ExistFilling(id));
    // The curve knows only the style id and finds the style through the bank, so the local
    // container must be installed while it is asked.
    model_test::TestCurve curve(nullptr, id);
    EXPECT_TRUE(curve.ExistFilling());
    EXPECT_TRUE(curve.ExistPictureInStyle());
    // The answer follows the present contents of the picture: once the fills are gone the bank
    // reports no filling, although the picture itself is still in the pattern.
    picture->fills.Flush();
    EXPECT_FALSE(Bank().ExistFilling(id));
    Bank().SetLocalStyles(previous);
}

} // namespace

}  // namespace curve_styles_test
