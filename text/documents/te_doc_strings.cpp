/*
 * Adds the option texts of text documents to the string table of the text library's module and
 * hands out that module. The table keeps section names, key names and default values apart by
 * number: the defaults start at 17560, above the sections and keys. Defaults are held as text even
 * where they are numbers or Yes and No, so whoever loads one has to convert it. Numbers must stay
 * unique, because a string is found by its number alone.
 */
#include "text/documents/te_doc_strings.h"

#include "text/engine/te_module.h"

namespace {

// Texts of the string table (UTF-8 here; handed out in the system's code page).
const plat::StringDecl kStrings[] = {
    // Sections.
    {17000, "TextEditor"},
    {17004, "FontEscapement"},
    {17140, "Bmp"},
    {17080, "AddLayouts"},
    // Keys of the text-editor options.
    {17011, "DefaultHeight"},
    {17012, "DefaultWidthFactor"},
    {17013, "DefaultFontName"},
    {17014, "DefaultColor"},
    {17015, "DefaultItalic"},
    {17016, "DefaultBold"},
    {17017, "DefaultUnderline"},
    {17018, "NumberTextBefore"},
    {17019, "NumberTextTyp"},
    {17020, "NumberTextAfter"},
    {17021, "NumberSavePrevText"},
    {17022, "NumberStartAt"},
    {17023, "NumberDistance"},
    {17024, "NumberDistFromNumber"},
    {17025, "ModificatorDescription"},
    {17026, "FontNameSymbols"},
    {17028, "StringsStep"},
    {17029, "DrawFormatSymbol"},
    {17034, "PredefinedText"},
    {17035, "CountPage"},
    {17036, "StartPage"},
    {17038, "WriteToPDefTxt"},
    {17039, "LineWidthSystem"},
    {17040, "HeightTextForChangeThin"},
    {17041, "ThinLineInPartOfHeight"},
    {17045, "HeightPDT"},
    {17046, "FontNamePDT"},
    {17047, "ColorPDT"},
    {17048, "ItalicPDT"},
    {17049, "BoldPDT"},
    {17108, "KoeffScale"},
    {17109, "UndoLimit"},
    {17110, "GroupUndo"},
    {17111, "UndoAfterSave"},
    {17112, "ColorTextBorder"},
    {17113, "WidthTextBorder"},
    {17114, "StyleTextBorder"},
    {17119, "UserMenuDescription"},
    {17130, "Range360"},
    {17131, "CounterClockWise"},
    {17132, "TextAsBitmap"},
    {17135, "ScaleTextObjEdit"},
    {17141, "MaxBlockSize"},
    // Defaults.
    {17560, "3.5"},
    {17561, "1.0"},
    {17562, "GOST type A"},
    {17563, "0"},
    {17564, "Yes"},
    {17565, "No"},
    {17566, "No"},
    {17567, ""},
    {17568, "1"},
    {17569, "."},
    {17570, "Yes"},
    {17571, "1"},
    {17572, "3.0"},
    {17573, "Yes"},
    {17574, "zorven.bss"},
    {17575, "Symbol type A"},
    {17576, "zorven.pdt"},
    {17577, "No"},
    {17578, "No"},
    {17579, "7.0"},
    {17580, "5.0 7.0 3 1 Текстовый документ_"},
    {17581, "5.0 7.0 1 1 Заголовок таблицы_"},
    {17582, "5.0 7.0 1 1 Ячейка таблицы_"},
    {17583, "-1"},
    {17584, "1"},
    {17585, "1.2"},
    {17586, "100"},
    {17587, "Yes"},
    {17588, "No"},
    {17589, "0"},
    {17590, "1"},
    {17591, "2"},
    {17592, "zorven.pmn"},
    {17593, "3.5"},
    {17594, "GOST type A"},
    {17595, "0"},
    {17596, "No"},
    {17597, "No"},
    {17598, "No"},
    {17599, "No"},
    {17600, "Yes"},
    {17601, "10.0"},
    {17602, "0.0714"},
    {17603, "0.0"},
    {17604, ""},
    {17605, "1000"},
    {17606, "No"},
};

} // namespace

plat::HINSTANCE TeDocInstance() {
    // A function-local static is initialised once, on the first call, and the language makes other
    // threads wait until that is done. Later calls return the same handle and add nothing again.
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE h = Z5View03Instance();
        // The strings go in before the handle is returned. Code that needs them should take the
        // module from here, since a handle from Z5View03Instance alone does not show that they
        // have been added.
        plat::AddStrings(h, kStrings);
        return h;
    }();
    return instance;
}
