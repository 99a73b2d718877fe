// Reads the input as an editable text of a text document, then edits, lays
// out, queries and writes it back (edit_text_run.h says how the input is
// read). Every input must end without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>

#include "fuzz/text_edit/edit_text_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    fuzz_text_edit::Run(data, size);
    return 0;
}
