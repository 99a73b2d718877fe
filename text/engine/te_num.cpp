/*
 * Answers how the levels of a text are numbered, streams that description, and turns an integer
 * into its number text. A lookup tries the entry of the level, then entry 0, then the text-editor
 * options, so slot 0 has to exist even when it holds null; the constructors, assignment and
 * reading all put it there. The numbers' own font goes with a byte of flags: SetFlagEqParentStyle
 * marks what equals the text's style, and GetDefTs has LoadStyleToFlag refresh the marked
 * properties before it hands out the font, so they follow later style changes. ConvertIntToStr
 * works apart from this state.
 */
#include "text/engine/te_num.h"

#include <cctype>
#include <memory>

#include "system/res_strings.h"
#include "text/engine/te_library.h"
#include "text/engine/te_module.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace {

TeLevelNum* CopyLevel(const TeLevelNum* l) { return l ? new TeLevelNum(*l) : nullptr; }

// The text style that the numbering's text resolves to.
TeTextStyle& OwnerStyle(const TeText* owner) {
    TeBank* bank = DataBank::GetTeBank();
    // The style is dereferenced at once, so the bank must hold one for the owner's id and, without
    // an owner, for the null id.
    return *bank->GetTextStyle(owner ? owner->GetStyle() : GetNullId());
}

} // namespace

TeNum::TeNum(TeText* owner) : owner(owner) { levels.Add(nullptr); }

// Assignment deletes the old font first, which works on a new object because the member
// initialiser has already made the pointer null.
TeNum::TeNum(const TeNum& other) : owner(nullptr) { *this = other; }

TeNum::~TeNum() { delete font; }

TeNum& TeNum::operator=(const TeNum& o) {
    // Without this test, assigning an object to itself would delete the levels before they are
    // copied.
    if (this == &o) return *this;
    owner = o.owner;
    levels.DeleteAll();
    for (const TeLevelNum* l : o.levels) levels.Add(CopyLevel(l));
    if (levels.Count() == 0) levels.Add(nullptr);
    delete font;
    font = o.font ? new TeTsMod(*o.font) : nullptr;
    // The getters give the values in effect: a source without entry 0 passes on the options' gap,
    // not its own unused fields.
    gap = o.GetZazor();
    gapFlag = o.GetFlZazor();
    fontFlags = font ? o.fontFlags : kNoFont;
    return *this;
}

const TeLevelNum* TeNum::GetLevel(int level) const {
    // Entry 0 is not searched, whatever its level field says. With two entries for one level, the
    // first one wins.
    for (uint32_t i = 1; i < levels.Count(); ++i)
        if (levels[i] && levels[i]->level == level) return levels[i];
    return levels.Count() ? levels[0] : nullptr;
}

std::string TeNum::GetTxtBefore(int level) const {
    const TeLevelNum* l = GetLevel(level);
    return l ? l->before : TeOptNumberTextBefore();
}

int TeNum::GetTxtNum(int level) const {
    const TeLevelNum* l = GetLevel(level);
    return l ? l->form : TeOptNumberTextTyp();
}

std::string TeNum::GetTxtAfter(int level) const {
    const TeLevelNum* l = GetLevel(level);
    return l ? l->after : TeOptNumberTextAfter();
}

int TeNum::GetBegNum(int level) const {
    const TeLevelNum* l = GetLevel(level);
    return l ? l->start : TeOptNumberStartAt();
}

bool TeNum::GetSavText(int level) const {
    const TeLevelNum* l = GetLevel(level);
    return l ? l->savePrevious : TeOptNumberSavePrevText();
}

// The gap belongs to entry 0 and is shared by the levels; without that entry the stored field has
// no meaning.
float TeNum::GetZazor() const { return levels.Count() && levels[0] ? gap : TeOptNumberDistance(); }

bool TeNum::GetFlZazor() const { return levels.Count() && levels[0] ? gapFlag : TeOptNumberDistFromNumber(); }

bool TeNum::IsEqDefault(const TeLevelNum& l, bool againstOptions) const {
    const TeLevelNum* d = levels.Count() ? levels[0] : nullptr;
    if (d && !againstOptions)
        return l.before == d->before && l.form == d->form && l.after == d->after && l.start == d->start &&
               l.savePrevious == d->savePrevious;
    return l.before == TeOptNumberTextBefore() && l.form == TeOptNumberTextTyp() &&
           l.after == TeOptNumberTextAfter() && l.start == TeOptNumberStartAt() &&
           l.savePrevious == TeOptNumberSavePrevText();
}

void TeNum::SetFlagEqParentStyle() {
    // All bits start set and each difference clears one. If only bold differs, 255 becomes 239
    // (0xEF). If nothing differs the value stays 255, which equals kNoFont: the font is then left
    // out of the stream and GetDefTs reads the style directly.
    fontFlags = kNoFont;
    if (!font) return;
    const TeTextStyle& s = OwnerStyle(owner);
    auto clear = [this](bool differs, uint8_t bit) {
        if (differs) fontFlags &= uint8_t(~bit);
    };
    clear(font->fontName != s.fontName, kFlagFontName);
    clear(font->ext.height != s.ext[0].height, kFlagHeight);
    clear(font->ext.widthFactor != s.ext[0].widthFactor, kFlagWidth);
    clear(font->Has(kTeItalic) != s.Has(kTeItalic), kFlagItalic);
    clear(font->Has(kTeBold) != s.Has(kTeBold), kFlagBold);
    clear(font->Has(kTeUnderline) != s.Has(kTeUnderline), kFlagUnderline);
    clear(font->colour != s.colour, kFlagColour);
}

void TeNum::LoadStyleToFlag() {
    if (!font) return;
    const TeTextStyle& s = OwnerStyle(owner);
    if (fontFlags & kFlagFontName) font->fontName = s.fontName;
    if (fontFlags & kFlagHeight) font->ext.height = s.ext[0].height;
    if (fontFlags & kFlagWidth) font->ext.widthFactor = s.ext[0].widthFactor;
    if (fontFlags & kFlagItalic) font->Set(kTeItalic, s.Has(kTeItalic));
    if (fontFlags & kFlagBold) font->Set(kTeBold, s.Has(kTeBold));
    if (fontFlags & kFlagUnderline) font->Set(kTeUnderline, s.Has(kTeUnderline));
    if (fontFlags & kFlagColour) font->colour = s.colour;
}

TeTsMod TeNum::GetDefTs() {
    TeTsMod result;
    constexpr uint8_t kCopied = kTeAlignMask | kTeBold | kTeItalic | kTeUnderline;
    if (fontFlags == kNoFont || !font) {
        const TeTextStyle& s = OwnerStyle(owner);
        result.ext = s.ext[0];
        result.fontName = s.fontName;
        result.colour = s.colour;
        result.InitFlags(s.GetFlags() & kCopied);
        return result;
    }
    LoadStyleToFlag();
    result.ext = font->ext;
    result.fontName = font->fontName;
    result.colour = font->colour;
    result.InitFlags(font->GetFlags() & kCopied);
    return result;
}

// ---- stream ---------------------------------------------------------------------

namespace {

void WriteLevel(writer& out, const TeLevelNum& l) {
    out << l.before << short(l.form) << l.after << short(l.start) << l.savePrevious << short(l.level);
}

void ReadLevel(reader& in, TeLevelNum& l) {
    short form = 0, start = 0, level = 0;
    in >> l.before >> form >> l.after >> start >> l.savePrevious >> level;
    l.form = form;
    l.start = start;
    l.level = level;
}

} // namespace

writer& operator<<(writer& out, const TeNum& num) {
    const bool hasFont = num.font && num.fontFlags != TeNum::kNoFont;
    out << uint8_t(hasFont ? num.fontFlags : TeNum::kNoFont);
    const bool hasDefault = num.levels.Count() && num.levels[0];
    // Null entries above 0 have no form; they are left out.
    short count = 1;
    for (uint32_t i = 1; i < num.levels.Count(); ++i)
        if (num.levels[i]) ++count;
    // The sign tells whether entry 0 follows. A null default with two further levels gives count
    // 3, written as -3; the reader takes 3 - 1 = 2 entries and keeps slot 0 null.
    out << short(hasDefault ? count : -count);
    for (uint32_t i = hasDefault ? 0 : 1; i < num.levels.Count(); ++i)
        if (num.levels[i]) WriteLevel(out, *num.levels[i]);
    if (hasDefault) out << num.gap << num.gapFlag;
    if (hasFont) TeTsMod::Write(out, num.font);
    return out;
}

reader& operator>>(reader& in, TeNum& num) {
    uint8_t fontFlags = 0;
    short count = 0;
    in >> fontFlags >> count;
    num.levels.DeleteAll();
    num.levels.Add(nullptr);
    if (count > 0) {
        // The unique_ptr frees the entry if reading fails; it enters the list only when complete.
        auto first = std::make_unique<TeLevelNum>();
        ReadLevel(in, *first);
        if (!in.good()) return in;
        num.levels[0] = first.release();
    }
    const int further = (count < 0 ? -int(count) : int(count)) - 1;
    for (int i = 0; i < further && in.good(); ++i) {
        auto level = std::make_unique<TeLevelNum>();
        ReadLevel(in, *level);
        if (!in.good()) break;
        num.levels.Add(level.release());
    }
    if (num.levels[0]) in >> num.gap >> num.gapFlag;
    delete num.font;
    num.font = nullptr;
    num.fontFlags = fontFlags;
    if (fontFlags != TeNum::kNoFont) {
        num.font = new TeTsMod;
        TeTsMod::Read(in, num.font);
    }
    return in;
}

// ---- ConvertIntToStr ------------------------------------------------------------

namespace {

std::string*& ResultString() {
    static std::string* result = nullptr;
    return result;
}

// The roman pieces of the string table, loaded once: [group][digit].
const std::string& RomanPiece(int group, int digit) {
    static std::string table[4][10];
    static const bool loaded = [] {
        for (int g = 0; g < 4; ++g)
            for (int d = 1; d < 10; ++d) {
                // Group 1, digit 4 asks for 894 + 10 + 4 = 908, "xl"; a null text becomes an empty
                // piece.
                const char* text = ItResId(IDS_ROMAN_BASE + 10 * g + d, Z5View03Instance());
                table[g][d] = text ? text : "";
            }
        return true;
    }();
    (void)loaded;
    return table[group][digit];
}

void Letters(std::string& out, int value, int alphabet, unsigned char first) {
    if (value == 0) {
        out.assign(1, ' ');
        return;
    }
    // The letter repeats once more for each full round of the alphabet: 28 with 26 letters gives
    // 27 / 26 + 1 = 2 and index 27 % 26 = 1, so "bb".
    const int count = (value - 1) / alphabet + 1;
    out.assign(std::size_t(count), char(first + (value - 1) % alphabet));
}

} // namespace

void TeFreeConvertResult() {
    delete ResultString();
    ResultString() = nullptr;
}

// The returned reference is to the shared string: copy it before the next call or before
// TeFreeConvertResult.
const std::string& ConvertIntToStr(int value, int form) {
    std::string*& result = ResultString();
    if (!result) result = new std::string;
    std::string& out = *result;
    out.clear();
    if (form == teNumArabic) {
        out = std::to_string(value);
        return out;
    }
    if (form < teNumRomanUpper || form > teNumCyrillicLower || value < 0) return out;
    switch (form) {
    case teNumRomanUpper:
    case teNumRomanLower: {
        // The digits run from units to thousands; anything above is dropped. 1994 gives {4, 9, 9,
        // 1} and is built as m + cm + xc + iv; 12004 gives the text of 2004.
        const int digits[4] = {value % 10, value / 10 % 10, value / 100 % 10, value % 10000 / 1000};
        for (int g = 3; g >= 0; --g)
            if (digits[g]) out += RomanPiece(g, digits[g]);
        if (form == teNumRomanUpper)
            for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
        break;
    }
    case teNumLatinUpper: Letters(out, value, 26, 'A'); break;
    case teNumLatinLower: Letters(out, value, 26, 'a'); break;
    // The 32 letters are consecutive codes from here; the code page keeps the letter Ё outside
    // this run, so it is not used.
    case teNumCyrillicUpper: Letters(out, value, 32, 0xC0); break;
    case teNumCyrillicLower: Letters(out, value, 32, 0xE0); break;
    }
    return out;
}
