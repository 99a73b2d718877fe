#pragma once
// Lays a text out without a window: a copy of the text with the style
// containers in force for it, drawing on a memory context of its own unless
// one is given. Also the conversions between plain strings (in the paste
// markup) and rich cell texts.
#include <memory>
#include <string>

#include "text/documents/te_edit_txt.h"

class GDC;
class TeBaseElmText;
class TeBaseElmTextLine;
class TeStamp;

class TeFormater : public TeEditTxt {
public:
    // Copies the text in and lays it out once with the containers given (or
    // the bank's present ones).
    TeFormater(TeText* text, const TeEditContainers* containers, GDC* gdc);
    ~TeFormater() override;
    TeFormater(const TeFormater&) = delete;
    TeFormater& operator=(const TeFormater&) = delete;

    TeCoordMM GetFirstFrameSize() override { return firstFrameSize; }

    // Lays the whole text out again: frame kinds 0 and 1 as the window
    // re-layout does, kind 2 through its frames, kind 3 not at all.
    void Format();

    // A formatter of a title block cell's text; null when the cell is absent.
    static TeFormater* CreateFormaterFromCell(TeStamp* stamp, int cell);
    // A formatter of a copy of a cell text set to the cell's first frame,
    // with the containers given (or the bank's present ones).
    static std::unique_ptr<TeFormater> FromCell(TeBaseText& cell, const TeEditContainers* containers);
    static void ConvertStrToTeBaseElmText(TeBaseElmText& out, const std::string& text);
    static void ConvertStrToTeBaseElmTextLine(TeBaseElmTextLine& out, const std::string& text);
    // "A<format>", then for a multiplicity of 2 or more the user modifier of
    // special sign 5 and the multiplicity.
    static void ConvertFormatToStr(std::string& out, int format, int multiplicity);
    // A new array copy (freed with delete[]) of the text's escape form; null
    // for a null text.
    static void ConvertTextToStr(const TeBaseElmText* text, char** out, unsigned char mode);

    TeText* result = nullptr;
    TeCoordMM firstFrameSize;
    bool ownsGdc = false;
    TeEditContainers containers;

private:
    // A formatter of one empty line at the caret, for the conversions.
    static TeFormater* ForPaste();
};
