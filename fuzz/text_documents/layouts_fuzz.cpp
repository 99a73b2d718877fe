// Reads the input as a layout library: every kind of form by number through
// the form bank (title blocks from their catalog entries), then page formats
// of text and graphic sheets built from its forms. Nothing may crash, hang or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "fuzz/support/object_input.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    const std::string& path = fuzz::InputFile(data, size);
    TeFormBank* bank = DataBank::GetFormBank();
    for (unsigned kind = 1; kind <= 4; ++kind) {
        for (double number : {1.0, 3.0, 4.0}) {
            std::string lib = path;
            if (WsStyleLibDefinition* def = bank->GetDefinition(number, lib, kind)) {
                if (auto* stamp = dynamic_cast<TeStamp*>(def->GetStyle(TeFormBank::kRootName)))
                    (void)stamp->GetNumTableForSpc();
                bank->FreeDefinition(def);
            }
        }
    }
    AddFormArray more;
    more.before.Add(new AddFormArrayItem{path, 1.0});
    more.after.Add(new AddFormArrayItem{path, 4.0});
    for (bool text : {true, false}) {
        TePageFormatInfo page(text, false, 4, 1, false, 0, 0, path.c_str(), 3, path.c_str(), 4, path.c_str(),
                              1, &more);
        (void)page.IsSystemCellPresent(0);
        page.ReadingEnd();
    }
    return 0;
}
