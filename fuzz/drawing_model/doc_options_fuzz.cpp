// Arbitrary bytes as a document's drawing options (SimpleRead) at a stream
// version picked by option bits 1-3, with the text library's style items;
// then the change bits against the defaults and writing back. The rest
// of the input, as text, is parsed as a pen option.
#include <string>

#include "drawing/model/doc_options.h"
#include "drawing/model/env_options.h"
#include "fuzz/support/object_input.h"
#include "storage/membuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    static const uint32_t versions[] = {0,          0x05500000, 0x05600003, 0x0580000E,
                                        0x05800011, 0x0580001F, 0x0590003D, 0x0590003E};
    if (uint32_t v = versions[(input.options() >> 1) & 7]) input.in().setVersion(v);
    {
        DocDrawOpt defaults(false), options(false);
        options.SimpleRead(input.in());
        SArray<unsigned int> bits;
        options.GetDifferences(defaults, bits);
        membuf image;
        writer out(image, 0);
        options.SimpleWrite(out);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)GrPenCfg::ParsePen(text.c_str(), text.c_str() + text.size() / 2);
    return 0;
}
