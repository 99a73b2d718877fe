#include "tools/richtext/sample_text.h"

#include "text/engine/te_line.h"

TeText* MakeSampleText() {
    TeText* text = new TeText(1);
    text->CreateEmptyTextForTyp(teFrameMultiPage);
    TeTextFrame* second = new TeTextFrame{0.0f, -230.0f, 175.0f, -450.0f, 2};
    text->frames.Add(second);

    // Line 0: a numbered paragraph with the simple modifiers.
    TeTextLine* line = new TeTextLine(text);
    text->lines.Add(line);
    line->SetNewStr("Sample text\tend", false);
    TeAttrParagraph attr;
    attr.leftEdge = uint16_t(int16_t(-500));
    attr.posKS = TeAttrParagraph::kPosBias + 250;
    attr.tabFlags = TeAttrParagraph::kOwnTabs;
    attr.tabs.Add(TeTabs{1500, 0x21});
    line->ModifyKS(0, 1, &attr);
    line->ModifyFont(0, 5.0f, 0.8f, "Arial", true);
    line->ModifyColor(2, 0x0000FF, true);
    line->ModifyItalic(3, true, true);
    line->ModifyBold(4, true, true);
    line->ModifyUnderline(5, true, true);
    line->ModifyTab(11);
    line->ModifySym(12, 0x41, "Symbol");

    // Line 1: indices, a fraction and a stacked group.
    line = new TeTextLine(text);
    text->lines.Add(line);
    line->SetNewStr("x2i 1/2 a+b-c", true);
    line->ModifySupSub(1, 2, 3, 0);
    line->ModifyDrob(7, 9, 11, 2);
    line->ModifyUpDn(14, 15, 17, 19, 2);

    // Line 2: a row block, a user modifier and a frame.
    line = new TeTextLine(text);
    text->lines.Add(line);
    line->SetNewStr("r1r2r3 user boxed", true);
    line->ModifyRetB(0);
    line->ModifyRet2(3);
    line->ModifyRet2(6);
    line->ModifyRetE(9);
    line->ModifyUser(11, 15, 1);
    line->ModifySys(18, 23, 0);

    // Numbering: a default description, one for level 1 and an own font.
    TeNum& num = text->numbering;
    num.levels.DeleteAll();
    num.levels.Add(new TeLevelNum{"", teNumArabic, ".", 1, true, -1});
    num.levels.Add(new TeLevelNum{"(", teNumRomanLower, ")", 1, false, 1});
    num.gap = 4.0f;
    num.gapFlag = true;
    num.font = new TeTsMod;
    num.font->ext = TeTextStyleExt{1, 3.5f, 1.0f, 7.0f};
    num.font->fontName = "Courier";
    num.font->colour = 0x00FF00;
    num.fontFlags = 0x3E;
    return text;
}

void MakeSamplePrograms(PArray<TeSSymTitle>& titles, PArray<TeSSymIntr>& programs) {
    titles.Add(new TeSSymTitle{1, "Sample", 2, 0});
    // Coordinate program of the end of user modifier 1: push 3, push 1,
    // subtract, pop into R0, end.
    TeSSymIntr* coord = new TeSSymIntr;
    coord->type = 0x0200 | 1;
    for (uint32_t w : {0x1003u, 0x1001u, 0x2009u, 0x3080u, 0x0000u}) coord->code.Add(w);
    coord->constants.Add(new std::string("A|Arial|Courier"));
    coord->constants.Add(nullptr);
    programs.Add(coord);
    // Font program of its begin: height = 2.5.
    TeSSymIntr* font = new TeSSymIntr;
    font->type = 0x0100 | 1;
    for (uint32_t w : {0x80FAu, 0x3080u, 0x4003u, 0x0000u}) font->code.Add(w);
    programs.Add(font);
}
