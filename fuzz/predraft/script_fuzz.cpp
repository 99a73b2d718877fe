// The scripts of predraft-host are written by hand: the parser must take or
// refuse any text, and what it takes holds only usable answers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/predraft-host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<Round> rounds;
    std::string error;
    if (!ParseScript(in, "fuzz", rounds, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const Round& r : rounds) {
        for (const ViewChoice& v : r.views)
            if (v.projection < 1 || v.projection > 7 || !(v.scale > 0)) std::abort();
        if (r.result == ApMakePreDraft::kResultAdd && (r.addOn < 1 || r.cutLine.size() < 2)) std::abort();
    }
    return 0;
}
