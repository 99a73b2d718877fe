#pragma once
// The process-wide objects of the text library that every text reaches
// without being handed them: the text-editor options, the project's document
// text styles, the text-style bank, the form bank and the interpreter of user
// modifier programs with its message switches.
//
// The text-editor options, the escapement options, the document text styles
// and the form bank belong to the text documents (text/documents), which
// create them at load; the functions below that read them are defined there,
// in te_options.cpp, te_opt_styles.cpp and te_form_bank.cpp. Without options
// the numbering takes the options' defaults and a modifier program file
// cannot be named.
//
// Unload order: the result string of ConvertIntToStr, the text-style bank,
// the form bank, the interpreter, the measuring device.
#include <string>

class ItFileNameCfg;
class TeBank;
class TeInterpret;

class TeOptions;
class TeOptionsStyles;

namespace TeOpt {
// The text-editor options, or null.
TeOptions* GetOpt();
// Installs options (null: none); returns the previous ones.
TeOptions* Install(TeOptions* options);
} // namespace TeOpt

namespace TeOptStyles {
// The project's document text options, or null.
extern TeOptionsStyles* prjOpt;
// The number of text styles of a text document; 0 without prjOpt.
unsigned TextStyleCount();
} // namespace TeOptStyles

// The options' values, or their defaults when none are installed.
std::string TeOptNumberTextBefore();
int TeOptNumberTextTyp();
std::string TeOptNumberTextAfter();
bool TeOptNumberSavePrevText();
int TeOptNumberStartAt();
float TeOptNumberDistance();
bool TeOptNumberDistFromNumber();
bool TeOptLineWidthSystem();
float TeOptHeightTextForChangeThin();
float TeOptThinLineInPartOfHeight();
// The item naming the user modifier program file; null without options.
ItFileNameCfg* TeOptModificatorDescription();
bool TeOptRange360();
bool TeOptCounterClockWise();
bool TeOptTextAsBitmap();

class TeFormBank;

class DataBank {
public:
    static TeBank* GetTeBank();
    // Made on first use.
    static TeFormBank* GetFormBank();
    static void FreeFormBank();

    static TeBank* teBank;
    static TeFormBank* formBankC;
};

class SpecSymbolInterpreter {
public:
    static bool IsPresent() { return intrp != nullptr; }
    // Creates the interpreter (which loads the program file) unless it exists,
    // then settles its loading result.
    static void Create();
    static TeInterpret* GetIntrp();
    static void CheckLoadingResult();
    static bool IsEnableErrorMessage() { return flEnableErrorMessage; }
    // Returns the previous value.
    static bool SetEnableErrorMessage(bool on);
    static bool IsPostError() { return flPostError; }
    static bool SetPostError(bool on);
    // Drops the interpreter, so that the next need loads the file again
    // (tests and hosts that change the file).
    static void Reset();

    static TeInterpret* intrp;
    static bool flEnableErrorMessage;
    static bool flPostError;
};
