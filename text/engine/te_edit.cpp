// Editing text lines: setting the formatting at a position.
#include <cmath>

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

// Removes the modifiers of kind at exactly pos.
void RemoveAt(TeTextLine& line, uint32_t pos, uint8_t kind) {
    for (uint32_t i = line.modifiers.Count(); i-- > 0;) {
        TeModify* m = line.modifiers[i];
        if (m && m->kind == kind && m->position == pos) line.modifiers.DetachAt(i, DelAlways);
    }
}

} // namespace

void TeTextLine::SetModifyIfSostNotEquSost(uint32_t pos, const TeTsMod& wanted, const TeTsMod& reference) {
    const bool heights = std::fabs(wanted.ext.height - reference.ext.height) > 0.01f;
    const bool widths = std::fabs(wanted.ext.widthFactor - reference.ext.widthFactor) > 0.01f;
    const bool names = wanted.fontName != reference.fontName;
    if (heights || widths || names) {
        RemoveAt(*this, pos, teFont);
        ModifyFont(pos, heights ? wanted.ext.height : 0.0f, widths ? wanted.ext.widthFactor : 0.0f,
                   names ? wanted.fontName.c_str() : "", true);
    }
    if (wanted.colour != reference.colour) {
        RemoveAt(*this, pos, teColor);
        ModifyColor(pos, wanted.colour, true);
    }
    const struct {
        uint8_t bit, kind;
        void (TeTextLine::*set)(uint32_t, bool, bool);
    } flags[] = {{kTeItalic, teItalic, &TeTextLine::ModifyItalic},
                 {kTeBold, teBold, &TeTextLine::ModifyBold},
                 {kTeUnderline, teUnderline, &TeTextLine::ModifyUnderline}};
    for (const auto& f : flags)
        if (wanted.Has(f.bit) != reference.Has(f.bit)) {
            RemoveAt(*this, pos, f.kind);
            (this->*f.set)(pos, wanted.Has(f.bit), true);
        }
}

TeTsMod TeTextLine::StyleState() {
    TeTsMod& draw = *TeEngine::GetPtrDrawStyle();
    const TeTsMod saved = draw;
    InitDrawStyle(nullptr);
    const TeTsMod style = draw;
    draw = saved;
    return style;
}

void TeTextLine::SetModifyIfDefNotEquSost(uint32_t pos, const TeTsMod& state) {
    SetModifyIfSostNotEquSost(pos, StyleState(), state);
}

void TeTextLine::SetModifyIfSostNotEquDef(uint32_t pos, const TeTsMod& state) {
    SetModifyIfSostNotEquSost(pos, state, StyleState());
}

void TeTextLine::SetModifyIfTecNotEquSost(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, *current, state);
}

void TeTextLine::SetModifyIfSostNotEquTec(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, state, *current);
}
