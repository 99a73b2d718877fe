// Modifier lists of a line: the order that sorting restores, the repair of
// structures, and the placing operations.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace line_test {

using namespace tetest;

namespace {

// "position:kind/sub-kind" of every modifier.
std::string Describe(const TeTextLine& line) {
    std::ostringstream s;
    // tellp is 0 before the first item, so no blank leads the string. The casts to int print kind
    // and sub-kind as numbers, where a uint8_t would go out as a character.
    for (const TeModify* m : line.modifiers)
        s << (s.tellp() ? " " : "") << m->position << ":" << int(m->kind) << "/" << int(m->subKind);
    return s.str();
}

// The colour counts for teColor alone and is dropped for other kinds. Kinds without a branch go to
// TeCreateStructModify, whose result is used unchecked, so the kind must be one it can build. The
// caller gets a raw pointer and has to hand it on, here to a line's list.
TeModify* Make(uint8_t kind, uint32_t pos, uint8_t sub = 0, uint32_t colour = 0) {
    TeModify* m = nullptr;
    if (kind == teColor) {
        auto* c = new TeMDColor;
        c->colour = colour;
        m = c;
    } else if (kind == teFont) {
        m = new TeMDFont;
    } else if (kind == teKS) {
        m = new TeMDKS;
    } else if (kind == teItalic) {
        m = new TeMDItalic;
    } else if (kind == teBold) {
        m = new TeMDBold;
    } else if (kind == teTab) {
        m = new TeMDTab;
    } else if (kind == teSym) {
        m = new TeMDSym;
    } else {
        m = TeCreateStructModify(kind);
    }
    m->position = pos;
    m->subKind = sub;
    return m;
}

// A line of 30 characters holding the modifiers in the given order.
struct ListLine {
    explicit ListLine(std::initializer_list<TeModify*> list) : line(nullptr) {
        line.text.assign(30, 'a');
        for (TeModify* m : list) {
            // The modifiers keep the address of the line member, so a ListLine has to stay where
            // it was built; in a copy they would still point at the old line.
            m->line = &line;
            line.modifiers.Add(m);
        }
    }
    TeTextLine line;
};

} // namespace

TEST(LineOrder, SortedModify) {
    struct Case {
        const char* name;
        // Kind, position, sub-kind and colour, in the order of Make's arguments except that the
        // colour comes last in both.
        std::vector<std::tuple<uint8_t, uint32_t, uint8_t, uint32_t>> list;
        std::string sorted;
    };
    // Sorting also drops modifiers that change nothing. In "two at one position" the bold 2/0
    // replaces 2/1, then goes itself because switching to the style at the start has no effect,
    // which leaves 5:5/1. A paragraph moves to 0 from wherever it stood. At one position a colour
    // goes ahead of tab and symbol, and those two come out in reverse order.
    const Case cases[] = {
        {"tab before colour", {{teTab, 3, 0, 0}, {teColor, 3, 1, 7}}, "3:2/1 3:7/0"},
        {"paragraph at 5", {{teBold, 1, 1, 0}, {teKS, 5, 2, 0}, {teColor, 2, 1, 7}}, "0:8/2 1:5/1 2:2/1"},
        {"paragraph behind a later one",
         {{teColor, 0, 1, 7}, {teBold, 3, 1, 0}, {teKS, 5, 0, 0}, {teTab, 4, 0, 0}},
         "0:8/0 0:2/1 3:5/1 4:7/0"},
        {"repeated colour", {{teColor, 1, 1, 7}, {teColor, 4, 1, 7}, {teColor, 6, 1, 8}}, "1:2/1 6:2/1"},
        {"leading no-colour", {{teColor, 1, 1, 0xFFFFFFFF}, {teColor, 2, 1, 5}}, "2:2/1"},
        {"first italic as the style",
         {{teItalic, 1, 0, 0}, {teItalic, 2, 1, 0}, {teItalic, 3, 1, 0}},
         "2:4/1"},
        {"two at one position: the later stays",
         {{teBold, 2, 1, 0}, {teBold, 2, 0, 0}, {teBold, 5, 1, 0}},
         "5:5/1"},
        {"two tabs at one position swap",
         {{teTab, 2, 0, 0}, {teSym, 2, 65, 0}, {teColor, 2, 1, 3}},
         "2:2/1 2:24/65 2:7/0"},
    };
    for (const Case& c : cases) {
        // An initializer_list cannot be filled from a vector, so the line starts empty and the
        // loop adds the modifiers in table order, which is the unsorted order under test.
        ListLine l({});
        for (auto [kind, pos, sub, colour] : c.list) {
            TeModify* m = Make(kind, pos, sub, colour);
            m->line = &l.line;
            l.line.modifiers.Add(m);
        }
        l.line.SortedModify();
        EXPECT_EQ(Describe(l.line), c.sorted) << c.name;
    }
}

TEST(LineOrder, FontsAtOnePositionMerge) {
    auto* earlier = new TeMDFont;
    earlier->position = 4;
    earlier->subKind = 1;
    earlier->height = 5.0f;
    earlier->widthFactor = 0.5f;
    earlier->fontName = "Arial";
    auto* later = new TeMDFont;
    later->position = 4;
    // A height of 0 and an empty font name count as not given, so the merge fills them from the
    // earlier font: 5.0 and "Arial". The width factor 0.8 is given and wins over 0.5.
    later->height = 0.0f;
    later->widthFactor = 0.8f;
    ListLine l({earlier, later});
    l.line.SortedModify();
    ASSERT_EQ(l.line.modifiers.Count(), 1u);
    auto* kept = dynamic_cast<TeMDFont*>(l.line.modifiers[0]);
    // The surviving object is the later one itself, not a new font. The earlier pointer is not
    // used again after the sort.
    ASSERT_EQ(kept, later);
    EXPECT_EQ(kept->widthFactor, 0.8f);
    EXPECT_EQ(kept->height, 5.0f);
    EXPECT_EQ(kept->fontName, "Arial");
    EXPECT_EQ(kept->subKind, 0);
}

TEST(LineOrder, ModifyDoctorRepairsStructures) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint32_t>> list;
        std::string repaired;
    };
    // A begin may stay alone, but a member that does not follow its proper predecessor goes. In
    // the stacked group teUpDnD at 3 comes before teUpDnU and is removed, teUpDnU at 5 then fits,
    // and the end at 7 goes because no teUpDnD precedes it. A row block takes any of the tested
    // number of teRet2 members.
    const Case cases[] = {
        {"fraction without bar", {{teDrobB, 1}, {teDrobE, 3}}, "1:12/5"},
        {"stacked group out of order",
         {{teUpDnB, 1}, {teUpDnD, 3}, {teUpDnU, 5}, {teUpDnE, 7}},
         "1:15/5 5:16/5"},
        {"row block with three rows",
         {{teRetB, 1}, {teRet2, 3}, {teRet2, 5}, {teRet2, 7}, {teRetE, 9}},
         "1:19/5 3:20/5 5:20/5 7:20/5 9:21/5"},
        {"members take the begin's sub-kind",
         {{teSupSubB, 1}, {teSupSub2, 2}, {teSupSubE, 3}},
         "1:9/5 2:10/5 3:11/5"},
        {"orphan end", {{teSysE, 2}, {teUserB, 3}, {teUserE, 6}}, "3:22/1 6:23/1"},
        {"begin left open", {{teSysB, 2}}, "2:25/5"},
    };
    for (const Case& c : cases) {
        ListLine l({});
        for (auto [kind, pos] : c.list) {
            // The first kind of the list gets sub-kind 5 and the others 1, so a 5 on a later
            // member shows that it was taken from the begin. In "orphan end" the 5 disappears with
            // the removed end, and the user pair keeps its 1.
            TeModify* m = Make(kind, pos, kind == c.list.front().first ? 5 : 1);
            m->line = &l.line;
            l.line.modifiers.Add(m);
        }
        l.line.ModifyDoctor();
        EXPECT_EQ(Describe(l.line), c.repaired) << c.name;
    }
}

TEST(LineOrder, InitCopiesInSourceOrder) {
    TeTextLine source(nullptr);
    source.text = "abc";
    source.kfSP = 0.5f;
    source.modifiers.Add(Make(teTab, 2));
    source.modifiers.Add(Make(teColor, 2, 1, 9)); // out of order on purpose
    TeTextLine copy(nullptr, &source);
    // The blank factor of the source, 0.5, is not taken over; the copy has 1.0.
    EXPECT_EQ(copy.kfSP, 1.0f);
    EXPECT_EQ(Describe(copy), "2:7/0 2:2/1");
    // The copied modifiers must point at their new line, not at the source.
    EXPECT_EQ(copy.modifiers[1]->line, &copy);
    // Without a paragraph modifier the answer is 0, with other modifiers present as well as with
    // none.
    EXPECT_EQ(copy.GetTypBegParagraph(), 0);
    TeTextLine empty(nullptr);
    EXPECT_EQ(empty.GetTypBegParagraph(), 0);
}

// ---- placing ---------------------------------------------------------------------

class Placing : public ::testing::Test {
protected:
    Placing() : styles(1), text(1) {
        line = new TeTextLine(&text);
        text.lines.Add(line);
        line->text = "abcdefghij";
    }
    // Members are built in this order and destroyed in reverse, so the styles exist before the
    // text and outlive it.
    BankStyles styles;
    TeText text;
    TeTextLine* line;
};

TEST_F(Placing, FractionPlaceholders) {
    // Three placeholders go in before the old characters 2, 5 and 8. Each earlier insertion shifts
    // the next by one, so they land at 2, 6 and 10, and the modifiers sit one behind them at 3, 7
    // and 11.
    line->ModifyDrob(2, 5, 8, 3);
    EXPECT_EQ(line->text.size(), 13u);
    for (std::size_t i : {2u, 6u, 10u}) EXPECT_EQ(line->text[i], '\x01') << i;
    EXPECT_EQ(Describe(*line), "3:12/3 7:13/3 11:14/3");
    // The begin member has no begin of its own and carries 255 there, while the end member names
    // teDrobB.
    EXPECT_EQ(line->modifiers[0]->begKind, 255);
    EXPECT_EQ(line->modifiers[0]->endKind, teDrobE);
    EXPECT_EQ(line->modifiers[2]->begKind, teDrobB);
}

TEST_F(Placing, RemoveLight) {
    // Fraction members at 3, 6, 9 (placeholders at 2, 5, 8).
    line->modifiers.Add(Make(teDrobB, 3));
    line->modifiers.Add(Make(teDrob2, 6));
    line->modifiers.Add(Make(teDrobE, 9));
    // Characters 2 to 4 go, and with the placeholder at 2 goes the modifier at 3. Those at 6 and 9
    // move back by three to 3 and 6.
    line->removeLight(2, 3);
    EXPECT_EQ(Describe(*line), "3:13/0 6:14/0");
    EXPECT_EQ(line->text, "abfghij");

    // The whole text goes: simple modifiers stay at 0 or 1.
    line->modifiers.DeleteAll();
    line->ModifyBold(4, true, true);
    // Seven characters are left, so the colour sits at 7, the end of the text. When all of it is
    // removed, the bold from 4 lands at 0 and the colour at 1.
    line->ModifyColor(uint32_t(line->text.size()), 0x00FF00, true);
    line->removeLight(0, uint32_t(line->text.size()));
    EXPECT_EQ(line->text, "");
    EXPECT_EQ(Describe(*line), "0:5/1 1:2/1");
}

TEST_F(Placing, SubKindsFromTheStyle) {
    const TeTextStyle& style = styles.Style(0);
    // The style's own colour gives sub-kind 0, a differing one gives 1.
    EXPECT_GE(line->ModifyColor(1, style.colour, true), 0);
    EXPECT_EQ(Describe(*line), "1:2/0");
    line->ModifyItalic(3, false, true); // as the style: sorted away
    EXPECT_EQ(Describe(*line), "1:2/0");
    // The placing calls return the index in the sorted list. The height 0 differs from the
    // style's, so this font gets sub-kind 1; the next call repeats all the style's values and gets
    // 0.
    EXPECT_EQ(line->ModifyFont(4, 0.0f, style.ext[0].widthFactor, style.fontName.c_str(), false), 1);
    EXPECT_EQ(line->modifiers[1]->subKind, 1);
    EXPECT_EQ(
        line->ModifyFont(5, style.ext[0].height, style.ext[0].widthFactor, style.fontName.c_str(), false), 2);
    EXPECT_EQ(line->modifiers[2]->subKind, 0);
    // Two colours at one position: the second one stays.
    line->ModifyColor(7, 0x10, true);
    line->ModifyColor(7, 0x20, true);
    auto* colour = dynamic_cast<TeMDColor*>(line->modifiers[3]);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->colour, 0x20u);
    // A paragraph goes first, at 0.
    EXPECT_EQ(line->ModifyKS(3, 1, nullptr), 0);
    EXPECT_EQ(line->modifiers[0]->position, 0u);
}

TEST_F(Placing, InsertAndCreate) {
    line->modifiers.Add(Make(teBold, 10, 1));
    line->modifiers.Add(Make(teDrobE, 10));
    line->Insert01(15);
    EXPECT_EQ(line->text.size(), 10u); // past the end: no character
    // A position equal to the length is still valid and appends the placeholder. The list is not
    // sorted again, so the bold now at 11 stays ahead of the end at 10.
    line->Insert01(10);
    // A simple modifier at the position moves on, a structural one stays.
    EXPECT_EQ(Describe(*line), "11:5/1 10:14/0");
    EXPECT_EQ(line->text.size(), 11u);
    EXPECT_EQ(line->text[10], '\x01');

    const uint32_t before = line->modifiers.Count();
    // These three kinds are refused without any change to the list, as the unchanged count shows.
    line->CreateNDATModify(2, teSym, 65);
    line->CreateNDATModify(2, 3, 0);
    line->CreateNDATModify(2, teKS, 0);
    EXPECT_EQ(line->modifiers.Count(), before);
    line->CreateNDATModify(2, teUserB, 4);
    EXPECT_EQ(line->modifiers[0]->kind, teUserB);
    EXPECT_EQ(line->modifiers[0]->subKind, 4);
    line->CreateNDATModify(3, teUnderline, 1);
    EXPECT_EQ(line->modifiers[1]->kind, teUnderline);
    EXPECT_EQ(line->modifiers[1]->subKind, 1);

    TeMDSym sym;
    sym.position = 11;
    sym.subKind = 66;
    sym.fontName = "Symbol";
    // The symbol lives on the stack, so the line has to hold a duplicate of its own with the back
    // pointer set to itself.
    line->CopyModify(11, &sym);
    const TeModify* copy = line->modifiers[line->modifiers.Count() - 1];
    EXPECT_NE(copy, &sym);
    EXPECT_TRUE(copy->IsEqu(sym));
    EXPECT_EQ(copy->line, line);
    EXPECT_EQ(line->FindNomToPos(TeModify::kNoPosition), 0u);
    // The modifier at 2 has index 0 and the next one stands at 3, so the answer is the index
    // behind position 2.
    EXPECT_EQ(line->FindNomToPos(2), 1u);
}

TEST(Modifiers, DuplicateAndCompare) {
    auto* font = new TeMDFont;
    font->position = 3;
    font->subKind = 7;
    font->height = 2.0f;
    font->fontName = "A";
    std::unique_ptr<TeModify> copy(font->Duplicate());
    // A duplicate does not keep sub-kind 7 but gets 1, and belongs to no line. The original is set
    // to 1 below so that the comparison can succeed.
    EXPECT_EQ(copy->subKind, 1);
    EXPECT_EQ(copy->line, nullptr);
    font->subKind = 1;
    EXPECT_TRUE(font->IsEqu(*copy));
    // Heights are compared with a tolerance: a difference of 0.005 is still equal, 0.02 is not.
    static_cast<TeMDFont*>(copy.get())->height = 2.005f;
    EXPECT_TRUE(font->IsEqu(*copy));
    static_cast<TeMDFont*>(copy.get())->height = 2.02f;
    EXPECT_FALSE(font->IsEqu(*copy));
    delete font;

    for (uint8_t kind = teSupSubB; kind <= teSysE; ++kind) {
        // teSym lies inside the range of structure kinds but is a TeMDSym, which Make creates
        // directly.
        if (kind == teSym) continue;
        std::unique_ptr<TeModify> m(TeCreateStructModify(kind));
        ASSERT_TRUE(m) << int(kind);
        m->position = 9;
        m->subKind = 2;
        std::unique_ptr<TeModify> d(m->Duplicate());
        // Through references to the base class, typeid gives the dynamic type, so a duplicate cut
        // down to a base would show.
        const TeModify& original = *m;
        const TeModify& duplicate = *d;
        EXPECT_EQ(typeid(duplicate), typeid(original));
        EXPECT_TRUE(d->IsEqu(*m));
        EXPECT_EQ(d->begKind, m->begKind);
        EXPECT_TRUE(d->IsOwnKind());
    }
    TeMDKS ks;
    ks.numbers.Add(3);
    ks.attr.alignment = 2;
    std::unique_ptr<TeModify> d(ks.Duplicate());
    EXPECT_TRUE(ks.IsEqu(*d));
    EXPECT_EQ(static_cast<TeMDKS&>(*d).numbers.Count(), 1u);
}

}  // namespace line_test
