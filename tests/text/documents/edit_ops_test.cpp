// Editing at the caret: typing, caret moves, constructs, user modifiers,
// symbols and the paste markup.
#include <gtest/gtest.h>

#include "tests/text/documents/edit_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace tdtest::edit_ops_test {
namespace {

using EditOpsTest = EditTest;

// The line with its modifiers: "<kind>" before the character at their
// position (the paragraph start left out), placeholders as '.'.
std::string Describe(const TeTextLine& l) {
    std::string out;
    for (std::size_t i = 0; i <= l.text.size(); ++i) {
        for (const TeModify* m : l.modifiers)
            if (m->position == i && m->kind != teKS) out += "<" + std::to_string(m->kind) + ">";
        if (i < l.text.size()) out += l.text[i] == '\x01' ? '.' : l.text[i] == '\x02' ? '_' : l.text[i];
    }
    return out;
}

// The special symbol of a line: code and font; (0, "") when none.
std::pair<int, std::string> Symbol(const TeTextLine& l) {
    for (const TeModify* m : l.modifiers)
        if (const auto* s = dynamic_cast<const TeMDSym*>(m)) return {m->subKind, s->fontName};
    return {0, ""};
}

// Without the font modifiers that typing in the editor's state sets.
std::string Plain(const TeTextLine& l) {
    std::string d = Describe(l), out;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d.compare(i, 3, "<1>") == 0) {
            i += 2;
            continue;
        }
        out += d[i];
    }
    return out;
}

TEST_F(EditOpsTest, PasteMarkup) {
    struct Case {
        const char* text;
        bool hash;
        const char* expected;
    } cases[] = {
        {"x$bl1;2$y", true, "x.<12>1.<13>2.<14>y"}, // fraction: 1 above, 2 below
        {"x$1$y", true, "x.<9>1.<10>.<11>y"},       // index: caret two right
        {"a;b", true, "a;b"},
        {"a~b", true, "ab"},
        {"##", true, "#"},
        {"#1", false, "#1"},
        {"^^", true, "^"},
        {"@", true, ""},
        {"a@/b", true, "ab"}, // line breaks have no effect
        {"a\nb", true, "ab"},
        {"#0", true, ""},
    };
    for (const Case& c : cases) {
        auto t = Edit({""});
        t->EditPastTextFromPopupMenu(c.text, false, false, c.hash);
        EXPECT_EQ(Plain(*t->lines[0]), c.expected) << c.text;
    }
    // Symbols: the font in parentheses or the current one.
    auto t = Edit({""});
    t->EditPastTextFromPopupMenu("#(Symbol)183", false, false, true);
    EXPECT_EQ(Symbol(*t->lines[0]), (std::pair<int, std::string>{183, "Symbol"}));
    auto u = Edit({""});
    u->EditPastTextFromPopupMenu("^65z", false, false, false);
    const auto sym = Symbol(*u->lines[0]);
    EXPECT_EQ(sym.first, 65);
    EXPECT_TRUE(sym.second.empty() || sym.second == u->curStyle->fontName) << sym.second;
    // Text after a symbol follows it.
    EXPECT_EQ(Plain(*u->lines[0]).back(), 'z');
}

TEST_F(EditOpsTest, PasteWithParagraphsWraps) {
    auto t = Edit({""}, 2 << 2, 7.5f * A(), 0);
    t->EditPastTextFromPopupMenu("aaaa bbbb", true, true, false);
    ASSERT_EQ(t->LineCount(), 2);
    EXPECT_EQ(Texts(*t)[0], "aaaa_");
    // Every line is a paragraph of its own afterwards.
    EXPECT_TRUE(t->lines[1]->IsBeginParagraph());
    EXPECT_EQ(t->WidthMode(), 2);
}

TEST_F(EditOpsTest, TypingMovesTheCaret) {
    auto t = Edit({"ad"});
    FakeWindow w;
    t->parent = &w;
    t->SetNewCur(1, 0, false);
    EXPECT_TRUE(t->ChKeyChar("bc", true));
    EXPECT_EQ(t->lines[0]->text, "abcd");
    EXPECT_EQ(t->caret->column, 3);
    EXPECT_TRUE(w.modified);
}

TEST_F(EditOpsTest, CaretMoves) {
    // Line 2 ends with a hidden space: a wrap point.
    auto make = [&] { return Edit({"abc def", "gh", "ij\x02", "kl", "mnopqrst", "u", "vwxyz", "w", "z"}); };
    struct Case {
        unsigned code;
        TePos from;
        TePos to;
        bool possible;
    } cases[] = {
        {0, {0, 3}, {2, 2}, true}, // to the end of line 2, before its hidden space
        {0, {0, 0}, {0, 0}, false}, {0, {2, 1}, {1, 1}, true},
        {1, {2, 2}, {0, 3}, true}, // before a hidden space: to the next line
        {1, {1, 8}, {1, 8}, false}, {1, {2, 1}, {0, 2}, true},
        {2, {6, 0}, {4, 0}, true},  {3, {0, 0}, {4, 0}, true},
        {4, {5, 0}, {0, 0}, true},  {5, {1, 0}, {7, 0}, true},
        {5, {7, 0}, {7, 0}, false}, {6, {6, 4}, {2, 3}, true},
        {6, {1, 0}, {1, 0}, false}, {7, {7, 0}, {2, 1}, true},
        {7, {0, 8}, {0, 8}, false}, {8, {1, 1}, {1, 1}, true},
        {9, {1, 8}, {1, 8}, false}, {10, {3, 4}, {0, 0}, true},
        {11, {0, 0}, {1, 8}, true},
    };
    for (const Case& c : cases) {
        auto t = make();
        t->SetNewCur(c.from.column, c.from.line, false);
        EXPECT_EQ(t->ChMoveCaret(c.code, true), c.possible) << c.code << " " << c.from.line;
        EXPECT_EQ((TePos{t->caret->column, t->caret->line}), c.to) << c.code << " " << c.from.line;
        EXPECT_NE(t->lines[uint32_t(t->caret->line)]->text[std::size_t(std::max(t->caret->column - 1, 0))],
                  '\x02');
    }
    // With a selection: up from its begin, the selection cleared.
    auto t = make();
    TeSelecter& s = *t->selecter;
    s.begColumn = 2;
    s.begLine = 5;
    s.endColumn = 7;
    s.endLine = 8;
    EXPECT_TRUE(t->ChMoveCaret(6, true));
    EXPECT_EQ((TePos{t->caret->column, t->caret->line}), (TePos{2, 4}));
    EXPECT_FALSE(t->IsSelect());
    s.begColumn = 1;
    s.begLine = 0;
    s.endColumn = 2;
    s.endLine = 1;
    EXPECT_TRUE(t->ChMoveCaret(1, true));
    EXPECT_EQ((TePos{t->caret->column, t->caret->line}), (TePos{2, 1}));
    s.begColumn = 0;
    s.begLine = 0;
    s.endColumn = 2;
    s.endLine = 1;
    EXPECT_FALSE(t->ChMoveCaret(0, true));
    // Without the user flag the selection stays.
    s.endLine = 1;
    s.endColumn = 2;
    t->ChMoveCaret(5, false);
    EXPECT_TRUE(t->IsSelect());
}

TEST_F(EditOpsTest, ConstructsOverTheSelection) {
    auto t = Edit({"abcdef", "gh", "ij", "klmnop"});
    t->selecter->begColumn = 3;
    t->selecter->begLine = 1 - 1;
    t->selecter->endColumn = 2;
    t->selecter->endLine = 3;
    t->SetModify(teModDrob, 1);
    // From column 3 to the end of the begin line.
    EXPECT_EQ(Plain(*t->lines[0]), "abc.<12>def.<13>.<14>");
    EXPECT_EQ(t->lines[3]->text, "klmnop");
    auto u = Edit({"abcdef"});
    // A selection made leftwards.
    u->selecter->begColumn = 4;
    u->selecter->endColumn = 1;
    u->SetModify(teModSupSub, 2);
    EXPECT_EQ(Plain(*u->lines[0]), "a.<9>bcd.<10>.<11>ef");
    u->SetModify(7, 1); // other codes: nothing
    EXPECT_EQ(Plain(*u->lines[0]), "a.<9>bcd.<10>.<11>ef");
}

TEST_F(EditOpsTest, EmptyUserModifierAndSymbols) {
    auto t = Edit({"ab"});
    t->SetNewCur(1, 0, false);
    EXPECT_EQ(t->SetUserModify(77), 77);
    EXPECT_EQ(Plain(*t->lines[0]), "a.<22>.<23>b");
    EXPECT_EQ(t->caret->column, 3);
    const TeTsMod before = *t->curStyle;
    const std::string font = "Symbol";
    EXPECT_TRUE(t->SetUserSymbol(66, &font));
    EXPECT_EQ(t->caret->column, 3);
    EXPECT_EQ(Symbol(*t->lines[0]), (std::pair<int, std::string>{66, "Symbol"}));
    EXPECT_EQ(t->curStyle->fontName, before.fontName);
}

TEST_F(EditOpsTest, MultilinePasteExceptTheMaterialCell) {
    FakeWindow fixed;
    fixed.layoutFixed = true;
    FakeWindow free;
    EXPECT_FALSE(TeEditTxt::IsEnableMultilinePast(nullptr, 0x8003));
    EXPECT_FALSE(TeEditTxt::IsEnableMultilinePast(&free, 0x0003));
    EXPECT_TRUE(TeEditTxt::IsEnableMultilinePast(&fixed, 0x8003));
    EXPECT_TRUE(TeEditTxt::IsEnableMultilinePast(nullptr, 0x8004));
}

} // namespace
}  // namespace tdtest::edit_ops_test
