/*
 * Keeps one shared bank of hatch styles, created on demand and deleted by the destructor of a
 * static object. The constructor fills an array whose order fixes the number of each built-in
 * style, then hands it to the base bank. When a document's styles become local, its linear
 * builders register their private dash styles with the curve bank.
 */
#include "drawing/symbols/hatch_bank.h"

#include "drawing/model/curve_styles.h"
#include "drawing/symbols/hatch_builders.h"

IMP_PERSISTENT_CLASS(GrUserHatchStyleLibDefinition);

GrHatchStylesBank* HBank::hatchStyles = nullptr;

namespace {

// The library's exit routine deletes the bank.
struct HatchBankExit {
    ~HatchBankExit() { HBank::Destroy(); }
} g_hatchBankExit;

} // namespace

GrHatchStylesBank* HBank::HatchStyles() {
    if (!hatchStyles) hatchStyles = new GrHatchStylesBank;
    return hatchStyles;
}

void HBank::Destroy() {
    delete hatchStyles;
    hatchStyles = nullptr;
}

GrHatchStylesBank::GrHatchStylesBank() : colorFillId(GetNullId()) {
    AddHatchPatterns();
    styles = new PArray<WsStyle>(kBuiltInStyles, 1, true);
    for (int id = 14010; id <= 14022; ++id) styles->Add(new TaLinearHatchBuilder(id, nullptr));
    styles->Add(new TaArcHatchBuilder(14023, nullptr));
    styles->Add(new TaLinearHatchBuilder(14024, nullptr));
    colorFillId = WsStyleId(15, WsStyleId::wsOptionStyle);
    styles->Add(new MdColorFillStyle(nullptr, 0x000000FF));
    SetOptionsStyles(styles);
}

GrHatchStylesBank::~GrHatchStylesBank() {
    // The base bank lets go of the array before it is deleted, so it is not left with a dangling
    // pointer.
    SetOptionsStyles(nullptr);
    delete styles;
}

WsStyleDefinitionContainer* GrHatchStylesBank::SetLocalStyles(WsStyleDefinitionContainer* container) {
    WsStyleDefinitionContainer* previous = WsStylesBank::SetLocalStyles(container);
    if (!container) return previous;
    for (WsStyleDefinition* def : *container) {
        if (!def) continue;
        auto* builder = dynamic_cast<TaLinearHatchBuilder*>(def->GetStyle(kHatchStyleLibraryTitle));
        if (!builder) continue;
        // Parsing comes first because it fills the line styles that AddLines registers.
        builder->EnsureInit();
        builder->AddLines();
    }
    return previous;
}
