// Runs the programs of a user modifier program file on a line, both taken
// from the input: byte 0 is the length n of the line's characters, the next
// n bytes are the characters (each 0x01 alternately a user modifier begin
// and end whose program type is the byte after it), the rest is the program
// file. Every program also runs alone in both modes. Runs must end within
// their budget and stacks within their caps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    const std::size_t n = data[0] < size - 1 ? data[0] : size - 1;
    const std::string chars(reinterpret_cast<const char*>(data + 1), n);
    const std::string& path = fuzz::InputFile(data + 1 + n, size - 1 - n);
    SpecSymbolInterpreter::Reset();
    auto* interpreter = new TeInterpret; // no options: nothing loaded yet
    SpecSymbolInterpreter::intrp = interpreter;
    if (!interpreter->LoadFile(path.c_str())) {
        SpecSymbolInterpreter::Reset();
        return 0;
    }
    TeText text(1);
    auto* line = new TeTextLine(&text);
    line->SetNewStr(chars, true);
    text.lines.Add(line);
    bool begin = true;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] != '\x01') continue;
        if (TeModify* m = TeCreateStructModify(begin ? teUserB : teUserE)) {
            m->subKind = i + 1 < chars.size() ? uint8_t(chars[i + 1]) : 0;
            line->CopyModify(uint32_t(i + 1), m);
            delete m;
        }
        begin = !begin;
    }
    line->gabaritValid = false;
    (void)line->Gabarit();
    if (interpreter->programs)
        for (const TeSSymIntr* p : *interpreter->programs) {
            if (!p) continue;
            line->InitDrawStyle(nullptr);
            TeCoordMM cursor;
            TeTsMod state;
            interpreter->RunProgram(*p, line, false, &cursor);
            interpreter->RunProgram(*p, line, true, &state);
        }
    TeEngine::CutStacks(0, 0);
    SpecSymbolInterpreter::Reset();
    return 0;
}
