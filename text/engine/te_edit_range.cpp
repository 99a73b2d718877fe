// Editing text lines: one font value, colour or style flag over a range. The
// text after the range keeps the formatting it had; a range that reaches the
// line's end leaves an empty modifier of its kind there when nothing had to
// be restored, so that text typed at the end goes on in the range's state.
#include <cmath>

#include "text/engine/te_line.h"
#include "text/engine/te_style.h"

// Both end states are read before the first edit, since each change to the modifiers also changes
// what GetSostToPos reports. The work then goes start, inside, end, and the end is judged against
// the state saved in atTo.
void TeTextLine::SetFontValue(FontValue which, float value, const std::string& name, uint32_t from,
                              uint32_t to) {
    // Only the argument that belongs to `which` is checked: an empty name, or a NaN or positive
    // infinite number, leaves the line untouched.
    if (which == FontValue::name ? name.empty() : (std::isnan(value) || value == HUGE_VALF)) return;
    // `to` is cut first and `from` against it, which gives from <= to <= text.size(). With 5
    // characters, a request for 8 to 12 becomes 5 to 5 and acts at the line's end.
    if (to > text.size()) to = uint32_t(text.size());
    if (from > to) from = to;
    auto differs = [&](const TeTsMod& s) {
        switch (which) {
        case FontValue::height: return std::fabs(s.ext.height - value) > 0.01f;
        case FontValue::width: return std::fabs(s.ext.widthFactor - value) > 0.01f;
        default: return s.fontName != name;
        }
    };
    auto put = [&](TeMDFont& f, float v, const std::string& n) {
        switch (which) {
        case FontValue::height: f.height = v; break;
        case FontValue::width: f.widthFactor = v; break;
        default: f.fontName = n; break;
        }
    };
    auto fontAt = [](TeModify* m) { return m->kind == teFont ? dynamic_cast<TeMDFont*>(m) : nullptr; };
    TeTsMod atFrom, atTo;
    GetSostToPos(from, atFrom);
    GetSostToPos(to, atTo);
    // The value from `from` on.
    if (differs(atFrom)) {
        // A font modifier at `from` with subKind 1 is changed in place, so the other two values it
        // sets survive. Without one, a new modifier is made that names only the edited value.
        bool ownValues = false;
        for (TeModify* m : modifiers)
            if (TeMDFont* f = fontAt(m); f && f->position == from && f->subKind == 1) ownValues = true;
        if (ownValues) {
            for (TeModify* m : modifiers)
                if (TeMDFont* f = fontAt(m); f && f->position == from) put(*f, value, name);
        } else {
            DeleteModifyInDiapozon(from, from, teFont);
            ModifyFont(from, which == FontValue::height ? value : 0.0f,
                       which == FontValue::width ? value : 0.0f, which == FontValue::name ? name.c_str() : "",
                       false);
        }
    }
    // Inside the range the value runs through; a reset to the style keeps
    // resetting the other two values.
    const TeTextStyleExt& ext = LineStyleExt();
    const std::string& styleName = LineStyle().fontName;
    for (TeModify* m : modifiers) {
        TeMDFont* f = fontAt(m);
        // Both ends are left out: modifiers at `from` were handled above, and those at `to` are
        // replaced below.
        if (!f || f->position <= from || f->position >= to) continue;
        // A reset has no values of its own, so it is first written out as the style's three values
        // and then loses the edited one. With a style height of 2.5 and width factor 1, a height
        // edit turns it into height 0, factor 1 and the style's font name.
        if (f->subKind == 0) {
            f->subKind = 1;
            f->height = ext.height;
            f->widthFactor = ext.widthFactor;
            f->fontName = styleName;
        }
        put(*f, 0.0f, std::string());
    }
    // After the range the former state.
    DeleteModifyInDiapozon(to, to, teFont);
    // Read again after the deletion at `to`, so it shows what would run on past the range. If
    // height 5 was set over 3 to 7 and 2.5 held at 7, only the height 2.5 is written at 7.
    TeTsMod now;
    GetSostToPos(to, now);
    if (!TeSameFontState(now, atTo)) {
        const bool heights = std::fabs(now.ext.height - atTo.ext.height) > 0.01f;
        const bool widths = std::fabs(now.ext.widthFactor - atTo.ext.widthFactor) > 0.01f;
        const bool names = now.fontName != atTo.fontName;
        ModifyFont(to, heights ? atTo.ext.height : 0.0f, widths ? atTo.ext.widthFactor : 0.0f,
                   names ? atTo.fontName.c_str() : "", true);
    } else if (to >= text.size()) {
        TeMDFont* empty = new TeMDFont;
        empty->position = to;
        InsertModify(empty);
    }
}

void TeTextLine::SetModifyFontHeight(float height, uint32_t from, uint32_t to) {
    SetFontValue(FontValue::height, height, std::string(), from, to);
}

void TeTextLine::SetModifyFontWidthFactor(float factor, uint32_t from, uint32_t to) {
    SetFontValue(FontValue::width, factor, std::string(), from, to);
}

void TeTextLine::SetModifyFontName(const std::string& name, uint32_t from, uint32_t to) {
    SetFontValue(FontValue::name, 0.0f, name, from, to);
}

void TeTextLine::SetOnOff(uint8_t kind, bool on, uint32_t from, uint32_t to) {
    if (to > text.size()) to = uint32_t(text.size());
    if (from > to) from = to;
    // Every kind other than teItalic and teBold is handled as underline, here and where the empty
    // modifier is made.
    const uint8_t bit = kind == teItalic ? kTeItalic : kind == teBold ? kTeBold : kTeUnderline;
    TeTsMod atTo, atFrom;
    // The state at `to` must be saved before the deletion, which may remove the modifier that
    // produced it. The state at `from` is read afterwards, to show whether the flag still has to
    // be switched there. Turning bold on over 2 to 6 in plain text gives "on" at 2 and "off" at 6.
    GetSostToPos(to, atTo);
    DeleteModifyInDiapozon(from, to, kind);
    GetSostToPos(from, atFrom);
    if (atFrom.Has(bit) != on) ModifyOnOff(kind, from, on, false);
    if (atTo.Has(bit) != on) {
        ModifyOnOff(kind, to, atTo.Has(bit), true);
    } else if (to >= text.size()) {
        TeModify* empty = kind == teItalic ? static_cast<TeModify*>(new TeMDItalic)
                          : kind == teBold ? static_cast<TeModify*>(new TeMDBold)
                                           : static_cast<TeModify*>(new TeMDUnderline);
        empty->position = to;
        InsertModify(empty);
    }
}

void TeTextLine::SetModifyItalic(bool on, uint32_t from, uint32_t to) { SetOnOff(teItalic, on, from, to); }

void TeTextLine::SetModifyBold(bool on, uint32_t from, uint32_t to) { SetOnOff(teBold, on, from, to); }

void TeTextLine::SetModifyUnderline(bool on, uint32_t from, uint32_t to) {
    SetOnOff(teUnderline, on, from, to);
}

void TeTextLine::SetModifyColor(uint32_t colour, uint32_t from, uint32_t to) {
    if (to > text.size()) to = uint32_t(text.size());
    if (from > to) from = to;
    TeTsMod atTo;
    // Saved before the deletion for the same reason as in SetOnOff. Here the start gets its
    // modifier without a comparison, even when the colour already holds there.
    GetSostToPos(to, atTo);
    DeleteModifyInDiapozon(from, to, teColor);
    ModifyColor(from, colour, false);
    if (atTo.colour != colour) {
        ModifyColor(to, atTo.colour, true);
    } else if (to >= text.size()) {
        TeMDColor* empty = new TeMDColor;
        empty->position = to;
        InsertModify(empty);
    }
}

// Applies a whole state as seven separate range edits. Each one cuts the range and restores its
// own value after `to`, and a value that SetFontValue refuses, such as an empty name, does not
// stop the others.
void TeTextLine::SetModifyFont(const TeTsMod& state, uint32_t from, uint32_t to) {
    SetModifyFontHeight(state.ext.height, from, to);
    SetModifyFontWidthFactor(state.ext.widthFactor, from, to);
    SetModifyFontName(state.fontName, from, to);
    SetModifyItalic(state.Has(kTeItalic), from, to);
    SetModifyBold(state.Has(kTeBold), from, to);
    SetModifyUnderline(state.Has(kTeUnderline), from, to);
    SetModifyColor(state.colour, from, to);
}
