/*
 * Holds the library's process-wide pointers and switches and decides how long each object lives.
 * The style bank and the interpreter are built when first asked for, while the options are
 * installed from outside and only pointed to here. A static object at the end frees the owned ones
 * at unload in a fixed order.
 */
#include "text/engine/te_library.h"

#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_module.h"
#include "text/engine/te_style.h"

// Frees the result string of ConvertIntToStr (te_num.cpp).
void TeFreeConvertResult();

namespace {
TeOptions* g_options = nullptr;
} // namespace

TeOptions* TeOpt::GetOpt() { return g_options; }

// Ownership does not move: neither set is deleted here, so a caller can keep the returned one and
// install it again later.
TeOptions* TeOpt::Install(TeOptions* options) {
    TeOptions* previous = g_options;
    g_options = options;
    return previous;
}

TeOptionsStyles* TeOptStyles::prjOpt = nullptr;

// ---- banks ----------------------------------------------------------------------

TeBank* DataBank::teBank = nullptr;
TeFormBank* DataBank::formBankC = nullptr;

TeBank* DataBank::GetTeBank() {
    if (!teBank) teBank = new TeBank;
    return teBank;
}

// ---- interpreter ----------------------------------------------------------------

TeInterpret* SpecSymbolInterpreter::intrp = nullptr;
bool SpecSymbolInterpreter::flEnableErrorMessage = true;
bool SpecSymbolInterpreter::flPostError = false;

void SpecSymbolInterpreter::Create() {
    if (!intrp) intrp = new TeInterpret;
    CheckLoadingResult();
}

// Create settles the loading result even when the interpreter already exists, so that happens on
// every call of this getter.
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
    // A static built by this call is complete before g_exit is, so it is destroyed after g_exit
    // and still exists while the destructor below runs.
    TeLibraryExit() { Z5View03Instance(); }
    ~TeLibraryExit() {
        TeFreeConvertResult();
        delete DataBank::teBank;
        DataBank::teBank = nullptr;
        DataBank::FreeFormBank();
        SpecSymbolInterpreter::Reset();
        // The font cache and the engine's stacks go with their own statics.
        FontDC::Free();
    }
};

const TeLibraryExit g_exit;

} // namespace
