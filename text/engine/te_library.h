#pragma once
// The process-wide objects of the text library that every text reaches
// without being handed them: the text-editor options, the project's document
// text styles, the text-style bank, the form bank and the interpreter of user
// modifier programs with its message switches.
//
// The text-editor options and the document text styles belong to the text
// documents, which install them at load (TeOpt::Install, TeOptStyles::prjOpt);
// the engine reads them through the interfaces below. Without installed
// options the numbering takes the options' defaults and a modifier program
// file cannot be named.
//
// Unload order: the result string of ConvertIntToStr, the text-style bank,
// the form bank, the interpreter, the measuring device.
#include <string>

class ItFileNameCfg;
class TeBank;
class TeInterpret;

// What the engine reads of the text-editor options (section "TextEditor").
class TeEngineOptions {
public:
    virtual ~TeEngineOptions() = default;
    virtual std::string NumberTextBefore() const = 0; // ""
    virtual int NumberTextTyp() const = 0;            // 1
    virtual std::string NumberTextAfter() const = 0;  // "."
    virtual bool NumberSavePrevText() const = 0;      // true
    virtual int NumberStartAt() const = 0;            // 1
    virtual float NumberDistance() const = 0;         // 3.0
    virtual bool NumberDistFromNumber() const = 0;    // true
    // The name of the user modifier program file ("zorven.bss").
    virtual ItFileNameCfg* ModificatorDescription() = 0;
    // Widths of text graphics: the object pens by text size, or a part of
    // the text height.
    virtual bool LineWidthSystem() const { return true; }
    virtual float HeightTextForChangeThin() const { return 10.0f; } // mm
    virtual float ThinLineInPartOfHeight() const { return 0.0714f; }
};

// What the engine reads of the escapement options (section "FontEscapement").
class TeEscapementOptions {
public:
    virtual ~TeEscapementOptions() = default;
    virtual bool Range360() const = 0;         // false
    virtual bool CounterClockWise() const = 0; // false
    virtual bool TextAsBitmap() const = 0;     // false
};

namespace FontEscapementOpt {
// The installed escapement options, or null (then all are off).
extern TeEscapementOptions* fontEscOpt;
} // namespace FontEscapementOpt

// What the engine reads of the project's document text styles.
class TeEngineTextStyles {
public:
    virtual ~TeEngineTextStyles() = default;
    // The number of text styles of a text document.
    virtual unsigned TextStyleCount() const = 0;
};

namespace TeOpt {
// The installed options, or null.
TeEngineOptions* GetOpt();
// Installs options (null: none); returns the previous ones.
TeEngineOptions* Install(TeEngineOptions* options);
} // namespace TeOpt

namespace TeOptStyles {
// The project's document text styles, or null.
extern TeEngineTextStyles* prjOpt;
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
bool TeOptRange360();
bool TeOptCounterClockWise();
bool TeOptTextAsBitmap();

// The form bank is a text-document object: its creator and deleter are
// installed by the text documents.
class TeFormBank;

class DataBank {
public:
    static TeBank* GetTeBank();
    static TeFormBank* GetFormBank();
    // Creator and deleter of the form bank.
    static void SetFormBankFactory(TeFormBank* (*create)(), void (*destroy)(TeFormBank*));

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
