// Loads arbitrary bytes as a user modifier program file and asks it for the
// programs of a few types. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    const std::string& path = fuzz::InputFile(data, size);
    static TeInterpret* interpreter = new TeInterpret; // no options: no file
    interpreter->LoadFile(path.c_str());
    for (uint8_t type : {0, 1, 2, 255})
        for (bool font : {false, true})
            for (bool begin : {false, true}) (void)interpreter->IsPresentOpForTyp(type, font, begin);
    interpreter->CheckErrorLoad();
    return 0;
}
