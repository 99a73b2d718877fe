// Setting the formatting at a position where two font states differ.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_library.h"

namespace tetest::edit_test {
namespace {

using EditTest = EngineTest;

// Checks three ways of adding modifiers from a pair of states: two given states, the style against
// a wanted state, and a wanted state against the style. Only groups that differ may produce a
// modifier.
TEST_F(EditTest, SetModifyIfStatesDiffer) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    const TeTsMod style = line.StyleState();
    // Equal states add nothing.
    const uint32_t before = line.modifiers.Count();
    line.SetModifyIfSostNotEquSost(2, style, style);
    EXPECT_EQ(line.modifiers.Count(), before);
    // Italic and colour wanted at 2: each group once, replacing what was there.
    TeTsMod wanted = style;
    wanted.Set(kTeItalic, true);
    wanted.colour = 0x123456;
    // An earlier colour at the same position, which the next call has to replace; otherwise two
    // colour modifiers would be counted at 2 below.
    line.ModifyColor(2, 0x00FF00, true);
    line.SetModifyIfSostNotEquDef(2, wanted);
    TeTsMod at;
    line.GetSostToPos(3, at);
    EXPECT_TRUE(at.Has(kTeItalic));
    EXPECT_EQ(at.colour, 0x123456u);
    int colours = 0;
    for (const TeModify* m : line.modifiers) colours += m->kind == teColor && m->position == 2;
    EXPECT_EQ(colours, 1);
    // Back to the style after the range.
    line.SetModifyIfDefNotEquSost(3, wanted);
    // The style was restored at 3, and position 4 lies behind that, so the italic must be gone.
    line.GetSostToPos(4, at);
    EXPECT_FALSE(at.Has(kTeItalic));
    // A height that differs sets a font modifier with only the height.
    TeTsMod tall = style;
    tall.ext.height = 9.0f;
    line.SetModifyIfSostNotEquSost(1, tall, style);
    // A modifier at a position already counts for that position: the height set at 1 is read back
    // at 1.
    line.GetSostToPos(1, at);
    EXPECT_FLOAT_EQ(at.ext.height, 9.0f);
    EXPECT_EQ(at.fontName, style.fontName);
}

} // namespace
}  // namespace tetest::edit_test

namespace tetest::edit_test {
namespace {

// A text whose editor types in insert or overwrite mode in a current state.
class EditorText : public TeText {
public:
    EditorText() : TeText(1) {}
    // Editing calls take the state of typed text from here. The address of the member is returned,
    // so a test can change the state between edits.
    TeTsMod* PtrCurStyle() override { return &current; }
    bool GetInsertStatus() override { return insertMode; }
    TeTsMod current;
    bool insertMode = true;
};

// The modifiers after the paragraph start, "position:kind/sub-kind".
std::string Modifiers(const TeTextLine& line) {
    std::ostringstream s;
    // Paragraph starts are skipped because the lines under test usually have one. While the stream
    // is empty tellp is 0, so no blank precedes the first entry.
    for (const TeModify* m : line.modifiers)
        if (m->kind != teKS)
            s << (s.tellp() ? " " : "") << m->position << ":" << int(m->kind) << "/" << int(m->subKind);
    return s.str();
}

enum class Attr { italic, bold, colour, height };

// One character per position of the text: '1' where the attribute is set
// (the colour or height differs from the style's), '0' elsewhere.
std::string States(TeTextLine& line, Attr attr) {
    // Colour and height are judged against the style, italic and bold by their flags alone. For
    // "abxycd" with a colour modifier at 4 the result is "000011".
    const TeTsMod style = line.StyleState();
    std::string out;
    for (uint32_t i = 0; i < line.text.size(); ++i) {
        TeTsMod s;
        line.GetSostToPos(i, s);
        bool on = false;
        switch (attr) {
        case Attr::italic: on = s.Has(kTeItalic); break;
        case Attr::bold: on = s.Has(kTeBold); break;
        case Attr::colour: on = s.colour != style.colour; break;
        // Heights are floating point, so a difference up to 0.01 counts as equal.
        case Attr::height: on = std::fabs(s.ext.height - style.ext.height) > 0.01f; break;
        }
        out += on ? '1' : '0';
    }
    return out;
}

constexpr uint32_t kRed = 0x0000FF;

// One row of the table. The text gets its modifiers from before, the editor's mode and italic are
// set, edit runs, and then text, modifiers and states are compared. The states catch a wrong
// effect that a plausible list of modifiers could hide, and the list catches superfluous modifiers
// that do not show in the states.
struct EditCase {
    const char* name;
    std::string text;
    std::function<void(TeTextLine&)> before; // the line's modifiers
    bool insertMode;
    bool italicEditor; // the editor types in italic
    std::function<void(TeTextLine&)> edit;
    std::string wantText;
    std::string wantModifiers;
    Attr attr;
    std::string wantStates;
};

class EditingTest : public EngineTest {
protected:
    // A line of s in a new text; the editor's state is the line's style.
    TeTextLine& Line(const std::string& s) {
        // The previous text is replaced, so a reference from an earlier call must not be used
        // after this one.
        text_ = std::make_unique<EditorText>();
        auto* line = new TeTextLine(text_.get());
        line->SetNewStr(s, true);
        text_->lines.Add(line);
        // Typed text therefore looks like its surroundings until a test changes the editor's
        // state.
        text_->current = line->StyleState();
        return *line;
    }
    // The interpreter is reset through a static call, so its state is not tied to this fixture and
    // has to be dropped after each test.
    ~EditingTest() override { SpecSymbolInterpreter::Reset(); }
    std::unique_ptr<EditorText> text_;
    MessageRecorder messages_; // a user modifier looks for its program file
};

TEST_F(EditingTest, Table) {
    const auto none = [](TeTextLine&) {};
    // Positions count the characters before a modifier. In the first row the colour stands at 2;
    // "xy" typed there pushes it to 4, and ChKeyChar returns the caret behind the typed text, 2 +
    // 2 = 4. Overwriting from 1 returns 1 + 2 = 3. Placeholders count as characters too: the
    // fraction at caret 2 fills indices 2 to 4, its modifiers stand at 3, 4 and 5, and the
    // editor's italic runs from 2 to 5.
    const EditCase cases[] = {
        {"insert at a colour: typed text before it, in the editor's state", "abcd",
         [](TeTextLine& l) { l.ModifyColor(2, kRed, true); }, true, false,
         [](TeTextLine& l) { EXPECT_EQ(l.ChKeyChar(2, std::string("xy")), 4u); }, "abxycd", "4:2/1",
         Attr::colour, "000011"},
        {"insert in the editor's italic, upright again after", "abcd", none, true, true,
         [](TeTextLine& l) { l.ChKeyChar(2, std::string("xy")); }, "abxycd", "2:4/1 4:4/0", Attr::italic,
         "001100"},
        {"overwrite replaces characters", "abcd", none, false, false,
         [](TeTextLine& l) { EXPECT_EQ(l.ChKeyChar(1, std::string("xy")), 3u); }, "axyd", "", Attr::italic,
         "0000"},
        {"overwrite over 0x01 inserts", "ab\x01", none, false, false,
         [](TeTextLine& l) { l.ChKeyChar(1, std::string("xy")); }, "axy\x01", "", Attr::italic, "0000"},
        {"a typed tab becomes a placeholder with a tab modifier", "ab", none, false, false,
         [](TeTextLine& l) { l.ChKeyChar(1, 9u); },
         "a\x01"
         "b",
         "1:7/0", Attr::italic, "000"},
        {"at a 0x02 trailing typed blanks become 0x02", "a\x02", none, true, false,
         [](TeTextLine& l) { l.ChKeyChar(1, std::string("c  ")); }, "ac\x02\x02\x02", "", Attr::italic,
         "00000"},
        {"remove ending in a bold run restores bold", "abcd",
         [](TeTextLine& l) { l.ModifyBold(2, true, true); }, true, false,
         [](TeTextLine& l) { l.remove(1, 2); }, "ad", "1:5/1", Attr::bold, "01"},
        {"italic over an italic range: nothing at from, false at to", "abcdef",
         [](TeTextLine& l) {
             // Characters 1 and 2 are italic beforehand. The new range 2 to 4 starts in italic, so
             // nothing is added at 2; the switch back at 3 lies inside the range and goes, and a
             // new one at 4 ends the italic. Characters 1 to 3 are then italic.
             l.ModifyItalic(1, true, true);
             l.ModifyItalic(3, false, true);
         },
         true, false, [](TeTextLine& l) { l.SetModifyItalic(true, 2, 4); }, "abcdef", "1:4/1 4:4/0",
         Attr::italic, "011100"},
        {"bold over a range, restored after it", "abcd", none, true, false,
         [](TeTextLine& l) { l.SetModifyBold(true, 1, 3); }, "abcd", "1:5/1 3:5/0", Attr::bold, "0110"},
        {"colour always added at from", "abcd", [](TeTextLine& l) { l.ModifyColor(1, kRed, true); }, true,
         false, [](TeTextLine& l) { l.SetModifyColor(kRed, 2, 4); }, "abcd", "1:2/1 2:2/1 4:2/0",
         Attr::colour, "0111"},
        {"formatting to the end leaves an empty modifier", "abcd", none, true, false,
         [](TeTextLine& l) { l.SetModifyBold(false, 1, 4); }, "abcd", "4:5/0", Attr::bold, "0000"},
        {"a height over a range", "abcd", none, true, false,
         [](TeTextLine& l) { l.SetModifyFontHeight(7.0f, 1, 3); }, "abcd", "1:1/1 3:1/1", Attr::height,
         "0110"},
        {"a style reset inside the range keeps the new height", "abcdef",
         [](TeTextLine& l) {
             l.ModifyFont(2, 9.0f, 0.0f, "", true);
             const TeTsMod s = l.StyleState();
             // Both font modifiers lie inside the range 1 to 5 and stay. The one at 3 changes from
             // sub-kind 0 to 1, because a plain reset would end the new height there; the style
             // returns at 5, so characters 1 to 4 differ from it.
             l.ModifyFont(3, s, true); // back to the style: sub-kind 0
         },
         true, false, [](TeTextLine& l) { l.SetModifyFontHeight(7.0f, 1, 5); }, "abcdef",
         "1:1/1 2:1/1 3:1/1 5:1/1", Attr::height, "011110"},
        {"HUGE_VALF, NaN and an empty name change nothing", "abcd",
         [](TeTextLine& l) { l.ModifyBold(1, true, true); }, true, false,
         [](TeTextLine& l) {
             l.SetModifyFontHeight(HUGE_VALF, 0, 4);
             // The states of this row compare heights only. That the width factor and the name add
             // nothing shows in the modifiers, where just the bold at 1 remains.
             l.SetModifyFontWidthFactor(std::nanf(""), 0, 4);
             l.SetModifyFontName("", 0, 4);
         },
         "abcd", "1:5/1", Attr::height, "0000"},
        {"a fraction at the caret restores the state at from + 3", "abcd", none, true, true,
         [](TeTextLine& l) { l.SetModifyDrob(1, 2, 2); },
         "ab\x01\x01\x01"
         "cd",
         "2:4/1 3:12/1 4:13/1 5:14/1 5:4/0", Attr::italic, "0011100"},
        {"stacked group at the caret: four placeholders", "ab", none, true, false,
         [](TeTextLine& l) { l.SetModifyUpDn(2, 1, 1); },
         "a\x01\x01\x01\x01"
         "b",
         "2:15/2 3:16/2 4:17/2 5:18/2", Attr::italic, "000000"},
        {"indices and a user group around a range", "abcd", none, true, false,
         [](TeTextLine& l) {
             // The selected "b" goes into the first part of the group and the second stays empty,
             // which puts the three members at 2, 4 and 5.
             l.SetModifySupSub(1, 1, 2);
             // The user group encloses "a" with a placeholder on either side. These two push the
             // index members from 2, 4 and 5 to 4, 6 and 7.
             l.SetModifyUser(7, 0, 1);
         },
         "\x01"
         "a\x01\x01"
         "b\x01\x01"
         "cd",
         "1:22/7 3:23/7 4:9/1 6:10/1 7:11/1", Attr::italic, "000000000"},
        {"a special symbol in the editor's state", "ab", none, true, true,
         [](TeTextLine& l) { l.SetModifySym('A', 1, "Liberation Serif"); },
         "a\x01"
         "b",
         "1:4/1 1:24/65 2:4/0", Attr::italic, "010"},
        {"a row break turns the section into rows, then adds a row", "abcd",
         [](TeTextLine& l) { l.ModifyUser(1, 3, 5); }, true, false,
         [](TeTextLine& l) {
             l.SetModifyRet(0); // outside structures: nothing
             // ModifyUser has put one placeholder before "b" and one after "c", so 3 is the place
             // between them. The section gets a row start, a break and a row end, which is three
             // more placeholders.
             l.SetModifyRet(3);
             // Position 6 now lies behind "c" and before the row end. The rows already exist, so
             // only one more break is added, at 7.
             l.SetModifyRet(6);
         },
         "a\x01\x01"
         "b\x01"
         "c\x01\x01\x01"
         "d",
         "2:22/5 3:19/0 5:20/0 7:20/0 8:21/0 9:23/5", Attr::italic, "0000000000"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TeTextLine& line = Line(c.text);
        // Runs before the editor's state is changed, so the starting modifiers do not depend on
        // it.
        c.before(line);
        text_->insertMode = c.insertMode;
        // Must follow Line, which makes a new text and sets the current state back to the style.
        text_->current.Set(kTeItalic, c.italicEditor);
        c.edit(line);
        EXPECT_EQ(line.text, c.wantText);
        EXPECT_EQ(Modifiers(line), c.wantModifiers);
        EXPECT_EQ(States(line, c.attr), c.wantStates);
        // No edit in the table may lose the paragraph start, which Modifiers leaves out of its
        // list.
        EXPECT_TRUE(line.IsBeginParagraph());
    }
}

TEST_F(EditingTest, ParagraphStartAndRangeRemoval) {
    TeTextLine& line = Line("abcd");
    // 255 takes the paragraph start away; another value, here 1, puts one back with that type.
    line.ChangeBegParagraph(255, nullptr);
    EXPECT_FALSE(line.IsBeginParagraph());
    line.ChangeBegParagraph(1, nullptr);
    EXPECT_EQ(line.GetTypBegParagraph(), 1);
    line.ModifyBold(1, true, true);
    line.ModifyBold(3, false, true);
    line.ModifyColor(2, kRed, true);
    // Both ends belong to the range: the bold modifiers at 1 and at 3 go, while the colour at 2 is
    // of another kind and stays.
    line.DeleteModifyInDiapozon(1, 3, teBold);
    EXPECT_EQ(Modifiers(line), "2:2/1");
}

TEST_F(EditingTest, InsertingAnotherLinesCharacters) {
    TeTextLine& target = Line("XY");
    EditorText sourceText;
    auto* source = new TeTextLine(&sourceText);
    source->SetNewStr("abcd", true);
    sourceText.lines.Add(source);
    // Type 1 tells the source's paragraph start from the target's own, which has type 0.
    source->ChangeBegParagraph(1, nullptr);
    source->ModifyBold(1, true, true);
    source->ModifyBold(3, false, true);
    // A range inside the source: its modifiers come along, this line keeps
    // its paragraph start.
    target.InsSubstr(*source, 1, 1, 2);
    // The arguments are the place in the target, the first character in the source and the number
    // of characters: two from index 1 are "bc".
    EXPECT_EQ(target.text, "XbcY");
    EXPECT_EQ(Modifiers(target), "1:5/1 3:5/0");
    EXPECT_TRUE(target.IsBeginParagraph());
    EXPECT_EQ(target.GetTypBegParagraph(), 0);
    // From the source's start its paragraph start replaces this line's.
    target.InsSubstr(*source, 0, 0, 1);
    EXPECT_EQ(target.text, "aXbcY");
    EXPECT_EQ(target.GetTypBegParagraph(), 1);
    int starts = 0;
    for (const TeModify* m : target.modifiers) starts += m->kind == teKS;
    // Two paragraph starts on one line would be wrong, so the incoming one has to replace the
    // other instead of joining it.
    EXPECT_EQ(starts, 1);
    // The modifier at the range's end comes along; the state in force
    // before the range does not (copying a selection adds it).
    EXPECT_EQ(States(target, Attr::bold), "01110");
    // A line into itself.
    target.InsSubstr(target, 5, 2, 2);
    EXPECT_EQ(target.text, "aXbcYbc");
    // The copies at 5 and 6 are not bold although their originals are. Bold was switched on at 1,
    // before the copied range, and a state already in force is not carried along.
    EXPECT_EQ(States(target, Attr::bold), "0111000");
}

TEST_F(EditingTest, InsertingAWholeStructure) {
    TeTextLine& target = Line("XY");
    TeTextLine source(text_.get());
    source.SetNewStr("abcd", false);
    // The fraction takes "b" as numerator and "c" as denominator, with a placeholder before,
    // between and after them.
    source.ModifyDrob(1, 2, 3, 1);
    ASSERT_EQ(source.text, std::string("a\x01"
                                       "b\x01"
                                       "c\x01"
                                       "d"));
    // The placeholders and every member, the end's at the range's end.
    target.InsSubstr(source, 1, 1, 5);
    EXPECT_EQ(target.text, std::string("X\x01"
                                       "b\x01"
                                       "c\x01"
                                       "Y"));
    // Five characters from 1 end at 6, exactly where the fraction's end stands. Leaving out
    // modifiers at the range's end would bring in an unclosed fraction. The positions are
    // unchanged because source and target both start at 1.
    EXPECT_EQ(Modifiers(target), "2:12/1 4:13/1 6:14/1");
}

TEST_F(EditingTest, CopyingASelectionTakesTheStateInForce) {
    TeTextLine& line = Line("abcdef");
    line.ModifyBold(1, true, true);
    line.ModifyColor(0, kRed, true);
    // Bold and height now begin at 1 and the colour at 0, so none of them begins inside the
    // selection 2 to 4 copied next.
    line.SetModifyFontHeight(7.0f, 1, 6);
    TeTextLine copy(text_.get());
    // The end is exclusive. Without the state in force at 2 the copy would fall back to the plain
    // style.
    line.CreateSelectSubstr(copy, 2, 4);
    EXPECT_EQ(copy.text, "cd");
    EXPECT_EQ(States(copy, Attr::bold), "11");
    EXPECT_EQ(States(copy, Attr::colour), "11");
    EXPECT_EQ(States(copy, Attr::height), "11");
    // From the start only what was copied.
    TeTextLine head(text_.get());
    line.CreateSelectSubstr(head, 0, 2);
    EXPECT_EQ(head.text, "ab");
    // Bold begins inside this selection, so its modifier keeps position 1 and "a" stays upright in
    // weight.
    EXPECT_EQ(States(head, Attr::bold), "01");
    EXPECT_EQ(States(head, Attr::colour), "11");
}

} // namespace
}  // namespace tetest::edit_test
