#pragma once
// The suite's symbol input as a process starts it: a child process through
// which the user draws one symbol (a cut line for the drawing preparation).
// In the suite the child follows the mouse; here the owner gives the child
// its input, which draws the symbol when the host runs it, and the child
// then stops with the code 9044 like the suite's.
#include <functional>
#include <string>

#include "platform/suite/process.h"

class ApMainSymbol : public PrProcess {
public:
    // The code the child stops with once the symbol is drawn.
    static constexpr unsigned kDone = 9044;

    ApMainSymbol(PrProcess* owner, unsigned command, bool a, bool b, const std::string* name);

    // The user draws: the input runs, then the owner learns that the child
    // stopped with 9044. Nothing happens once the child was stopped.
    void Input();
    // The framework lets the owner go on without the child: the owner's
    // first parameter no longer holds it.
    void Stop() override;

    // The owner's command and the designation proposed (none when null was
    // given).
    unsigned command;
    bool a, b;
    bool named;
    std::string name;
    // What the user draws.
    std::function<void(ApMainSymbol&)> input;
};

// Starts the symbol input child of the owner; the owner keeps it until the
// owner goes. Null without an owner.
ApMainSymbol* CreateApMainSymbol(PrProcess* owner, unsigned command, bool a, bool b, const std::string* name);

// Builds the tool panels of a symbol input; the suite's panels are absent
// here.
void BuiltSpecialTools(int which, bool a, bool b);
