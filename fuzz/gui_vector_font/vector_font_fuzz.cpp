// Catches a vector font made of the input and draws every character code.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/gdc.h"
#include "gui/vector_font.h"
#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Created on the first input and reused by later ones, which is why the GDC below is built
    // with NoAutoDelete.
    static plat::HDC dc = [] {
        plat::HDC d = plat::CreateRecordingDC(64, 64);
        plat::SetRecording(d, false); // draws pixels, keeps no log
        return d;
    }();
    static plat::HFONT font = [] {
        plat::LOGFONT lf;
        lf.lfHeight = -20;
        lf.lfItalic = 1;
        lf.lfUnderline = 1;
        // Must match the name registered below, since the font is selected by face name.
        std::string("Z5FuzzVector").copy(lf.lfFaceName, plat::LF_FACESIZE - 1);
        return plat::CreateFontIndirectA(lf);
    }();
    if (!RegisterVectorFontData("Z5FuzzVector", std::vector<uint8_t>(data, data + size))) return 0;
    GDC gdc(dc, GDC::NoAutoDelete);
    gdc.SelectFont(font);
    int slot = CatchVectorFont(gdc, 0.5f);
    if (slot >= 0) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
        for (int code = 0; code < 256; ++code) {
            OutSymbolStruct s{slot, 30, 30, uint8_t(code)};
            VectorSymbolOut(s);
        }
        FreeVectorFont(slot);
    }
    // Deselects the test font, so the shared context does not carry it into the next input.
    gdc.SelectFont(static_cast<plat::HFONT>(plat::GetStockObject(plat::SYSTEM_FONT)));
    return 0;
}
