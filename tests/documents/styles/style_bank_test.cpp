// Resolving style ids through a bank.
#include <gtest/gtest.h>

#include "documents/style_bank.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"

namespace style_bank_test {

namespace {

using stytest::TestBank;
using stytest::TestStyle;
// Checks how a bank turns a WsStyleId into a style: the id names an option style or a local
// definition, a definition may redirect to another id, and an id that cannot be resolved ends at
// the default style. The fixture connects one bank to a list of options and a local container, and
// its tests place definitions at chosen numbers before asking. GetUserId shows the id that a
// lookup ends at, GetStyle the style that comes out.
constexpr auto kOption = WsStyleId::wsOptionStyle;
constexpr auto kLocal = WsStyleId::wsLocalStyle;

class StyleBank : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"opt0", "opt1", "opt2"}) options.Add(new TestStyle(name));
        bank.SetOptionsStyles(&options);
        bank.SetLocalStyles(&local);
    }

    // A definition with a body, placed at that local number.
    WsStyleDefinition* Put(WsStyleDefinition* def, uint16_t number) {
        def->SetId(WsStyleId(number, kLocal));
        // The cast reaches the plain list's Add; the container's own Add would hand out a number
        // itself and could merge equal bodies, losing the number set above.
        static_cast<PArray<WsStyleDefinition>&>(local).Add(def);
        return def;
    }
    WsStyleDefinition* Plain(uint16_t number, const char* name) {
        return Put(new WsStyleDefinition(new TestStyle(name)), number);
    }
    // A library definition whose library is missing: loading it fails.
    WsStyleLibDefinition* Lib(uint16_t number, const char* name) {
        auto* def = new WsStyleLibDefinition(new TestStyle(name, 2.0), dir.file("none.lcs"), 0);
        Put(def, number);
        return def;
    }

    // The bank is given pointers to options and local, so it is declared after them and destroyed
    // first.
    z5test::TempDir dir;
    PArray<WsStyle> options{0, 1, true};
    WsStyleDefinitionContainer local{"curve user style library", "doc"};
    TestBank bank;
};

TEST_F(StyleBank, ResolvesEachKindOfId) {
    Plain(0, "plain");

    WsStyleLibDefinition* failed = Lib(1, "failed");
    // The body given at construction is freed first, so that the load has to turn to the missing
    // library file.
    failed->FreeStyleBody();
    failed->LoadStyleBody(local.RootName()); // redirected to the null id
    ASSERT_TRUE(failed->IsRedirected());

    WsStyleDefinition* bad = Plain(2, "bad");
    bad->SetFlag(WsStyleDefinition::kBad, true);

    WsStyleLibDefinition* toOption = Lib(3, "to option");
    toOption->SetFlag(WsStyleDefinition::kRedirected, true);
    toOption->SetRedirectId(WsStyleId(2, kOption));

    WsStyleDefinition* plainRedirected = Plain(4, "plain redirected");
    plainRedirected->SetFlag(WsStyleDefinition::kRedirected, true);
    plainRedirected->SetRedirectId(WsStyleId(0, kOption));

    WsStyleDefinition* badToLocal = Plain(5, "bad to local");
    badToLocal->SetFlags(WsStyleDefinition::kBad | WsStyleDefinition::kRedirected);
    badToLocal->SetRedirectId(WsStyleId(0, kLocal));

    struct Case {
        const char* what;
        WsStyleId id;
        const char* body; // expected style name
    } cases[] = {
        {"option style", WsStyleId(1, kOption), "opt1"},
        {"option number = count", WsStyleId(3, kOption), "default"},
        {"null id", GetNullId(), "default"},
        {"bank style in the base bank", WsStyleId(0, WsStyleId::wsBankStyle), "default"},
        {"hidden style in the base bank", WsStyleId(0, WsStyleId::wsHiddenStyle), "default"},
        {"plain definition", WsStyleId(0, kLocal), "plain"},
        {"library body failed to load", WsStyleId(1, kLocal), "default"},
        {"bad, not redirected, with a body", WsStyleId(2, kLocal), "default"},
        {"library redirected to an option style", WsStyleId(3, kLocal), "opt2"},
        {"plain redirected gives its own body", WsStyleId(4, kLocal), "plain redirected"},
        {"bad redirected to a local style", WsStyleId(5, kLocal), "plain"},
        {"unknown local id", WsStyleId(9, kLocal), "default"},
    };
    // The redirect of a library definition or a bad one is followed, while a plain definition that
    // is not bad gives its own body even when redirected. Option number 3 is one past the three
    // options 0 to 2. A failed lookup gives the default style here, not a null pointer.
    for (const auto& c : cases) {
        WsStyle* style = bank.GetStyle(c.id);
        ASSERT_NE(style, nullptr) << c.what;
        EXPECT_EQ(style->name, c.body) << c.what;
    }
    EXPECT_TRUE(bank.GetUserId(WsStyleId(1, kLocal)).IsNull());
    EXPECT_TRUE(bank.GetUserId(WsStyleId(2, kLocal)).IsNull());
    EXPECT_EQ(bank.GetUserId(WsStyleId(4, kLocal)), WsStyleId(4, kLocal));
    // Local 3 leads to option 2, an id of another kind; a failed, bad or unknown definition gives
    // the null id instead.
    EXPECT_EQ(bank.GetUserId(WsStyleId(3, kLocal)), WsStyleId(2, kOption));
    EXPECT_TRUE(bank.GetUserId(WsStyleId(9, kLocal)).IsNull());

    // No option styles, no container.
    bank.SetOptionsStyles(nullptr);
    EXPECT_EQ(bank.GetStyle(WsStyleId(1, kOption))->name, "default");
    // The redirect to option 2 is still set, but with no option list behind it the style is the
    // default.
    EXPECT_EQ(bank.GetStyle(WsStyleId(3, kLocal))->name, "default");
    bank.SetLocalStyles(nullptr);
    EXPECT_TRUE(bank.GetUserId(WsStyleId(0, kLocal)).IsNull());
    EXPECT_EQ(bank.GetStyle(WsStyleId(0, kLocal))->name, "default");
}

TEST_F(StyleBank, RedirectCyclesEndWithTheNullId) {
    WsStyleLibDefinition* a = Lib(0, "a");
    WsStyleLibDefinition* b = Lib(1, "b");
    // a at 0 points to 1 and b at 1 points back to 0, so following the redirects without a stop
    // would never end.
    for (auto [def, target] : {std::pair{a, 1}, std::pair{b, 0}}) {
        def->SetFlag(WsStyleDefinition::kRedirected, true);
        def->SetRedirectId(WsStyleId(uint16_t(target), kLocal));
    }
    WsStyleDefinition* self = Plain(2, "self");
    // kBad is needed here: a plain definition that is only redirected gives its own id, and the
    // loop to itself would not be entered.
    self->SetFlags(WsStyleDefinition::kBad | WsStyleDefinition::kRedirected);
    self->SetRedirectId(WsStyleId(2, kLocal));
    EXPECT_TRUE(bank.GetUserId(WsStyleId(0, kLocal)).IsNull());
    EXPECT_TRUE(bank.GetUserId(WsStyleId(2, kLocal)).IsNull());
    EXPECT_EQ(bank.GetStyle(WsStyleId(0, kLocal))->name, "default");
}

TEST(StyleBankSources, SettersReturnThePreviousSource) {
    TestBank bank;
    WsStyleDefinitionContainer local;
    PArray<WsStyle> options;
    EXPECT_EQ(bank.SetLocalStyles(&local), nullptr);
    EXPECT_EQ(bank.SetLocalStyles(&local), &local);
    EXPECT_EQ(bank.GetLocalStyles(), &local);
    EXPECT_EQ(bank.SetOptionsStyles(&options), nullptr);
    EXPECT_EQ(bank.SetOptionsStyles(nullptr), &options);
    auto* frg = reinterpret_cast<AbstractFrgContainer*>(&local); // only kept, never used
    EXPECT_EQ(bank.SetFrgContainer(frg), nullptr);
    EXPECT_EQ(bank.SetFrgContainer(nullptr), frg);
    EXPECT_EQ(bank.MessageBoxNotFindStyle("x"), 7);
}

} // namespace

}  // namespace style_bank_test
