#include "text/engine/te_library.h"

#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_module.h"
#include "text/engine/te_style.h"

// Frees the result string of ConvertIntToStr (te_num.cpp).
void TeFreeConvertResult();

namespace {
TeEngineOptions* g_options = nullptr;
TeFormBank* (*g_createFormBank)() = nullptr;
void (*g_destroyFormBank)(TeFormBank*) = nullptr;
} // namespace

TeEngineOptions* TeOpt::GetOpt() { return g_options; }

TeEngineOptions* TeOpt::Install(TeEngineOptions* options) {
    TeEngineOptions* previous = g_options;
    g_options = options;
    return previous;
}

TeEngineTextStyles* TeOptStyles::prjOpt = nullptr;

std::string TeOptNumberTextBefore() { return g_options ? g_options->NumberTextBefore() : ""; }
int TeOptNumberTextTyp() { return g_options ? g_options->NumberTextTyp() : 1; }
std::string TeOptNumberTextAfter() { return g_options ? g_options->NumberTextAfter() : "."; }
bool TeOptNumberSavePrevText() { return g_options ? g_options->NumberSavePrevText() : true; }
int TeOptNumberStartAt() { return g_options ? g_options->NumberStartAt() : 1; }
float TeOptNumberDistance() { return g_options ? g_options->NumberDistance() : 3.0f; }
bool TeOptNumberDistFromNumber() { return g_options ? g_options->NumberDistFromNumber() : true; }
bool TeOptLineWidthSystem() { return g_options ? g_options->LineWidthSystem() : true; }
float TeOptHeightTextForChangeThin() { return g_options ? g_options->HeightTextForChangeThin() : 10.0f; }
float TeOptThinLineInPartOfHeight() { return g_options ? g_options->ThinLineInPartOfHeight() : 0.0714f; }

TeEscapementOptions* FontEscapementOpt::fontEscOpt = nullptr;

bool TeOptRange360() { return FontEscapementOpt::fontEscOpt && FontEscapementOpt::fontEscOpt->Range360(); }
bool TeOptCounterClockWise() {
    return FontEscapementOpt::fontEscOpt && FontEscapementOpt::fontEscOpt->CounterClockWise();
}
bool TeOptTextAsBitmap() {
    return FontEscapementOpt::fontEscOpt && FontEscapementOpt::fontEscOpt->TextAsBitmap();
}

// ---- banks ----------------------------------------------------------------------

TeBank* DataBank::teBank = nullptr;
TeFormBank* DataBank::formBankC = nullptr;

TeBank* DataBank::GetTeBank() {
    if (!teBank) teBank = new TeBank;
    return teBank;
}

TeFormBank* DataBank::GetFormBank() {
    if (!formBankC && g_createFormBank) formBankC = g_createFormBank();
    return formBankC;
}

void DataBank::SetFormBankFactory(TeFormBank* (*create)(), void (*destroy)(TeFormBank*)) {
    g_createFormBank = create;
    g_destroyFormBank = destroy;
}

// ---- interpreter ----------------------------------------------------------------

TeInterpret* SpecSymbolInterpreter::intrp = nullptr;
bool SpecSymbolInterpreter::flEnableErrorMessage = true;
bool SpecSymbolInterpreter::flPostError = false;

void SpecSymbolInterpreter::Create() {
    if (!intrp) intrp = new TeInterpret;
    CheckLoadingResult();
}

TeInterpret* SpecSymbolInterpreter::GetIntrp() {
    Create();
    return intrp;
}

void SpecSymbolInterpreter::CheckLoadingResult() {
    if (intrp) intrp->CheckErrorLoad();
}

bool SpecSymbolInterpreter::SetEnableErrorMessage(bool on) {
    bool previous = flEnableErrorMessage;
    flEnableErrorMessage = on;
    return previous;
}

bool SpecSymbolInterpreter::SetPostError(bool on) {
    bool previous = flPostError;
    flPostError = on;
    return previous;
}

void SpecSymbolInterpreter::Reset() {
    delete intrp;
    intrp = nullptr;
}

// ---- unload ---------------------------------------------------------------------

namespace {

// Destroys the library's singletons at unload, in their order.
struct TeLibraryExit {
    TeLibraryExit() { Z5View03Instance(); }
    ~TeLibraryExit() {
        TeFreeConvertResult();
        delete DataBank::teBank;
        DataBank::teBank = nullptr;
        if (DataBank::formBankC && g_destroyFormBank) g_destroyFormBank(DataBank::formBankC);
        DataBank::formBankC = nullptr;
        SpecSymbolInterpreter::Reset();
        // The font cache and the engine's stacks go with their own statics.
        FontDC::Free();
    }
};

const TeLibraryExit g_exit;

} // namespace
