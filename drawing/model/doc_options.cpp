/*
 * Builds, copies, streams and compares sets of drawing options, and keeps the text-style bank
 * pointed at the set in force. Two default sets, for drawings and sketches, are made at load by
 * g_defaults. CreateDocOptions links a document's own set to one of them, and SetDocOpt makes such
 * a set current. A text style's index from 0 to 11 serves as its place in the key tables, in the
 * stream, in the list given to the bank and as its change code, so these orders must stay in step.
 */
#include "drawing/model/doc_options.h"

#include <algorithm>
#include <cmath>

#include "drawing/model/module04.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/stream.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

// These pointers are constant-initialised, so they are already null when the constructor of
// g_defaults fills two of them, and no later initialisation wipes what it stored.
DocDrawOpt* GrDocOpt::prjOpt = nullptr;
DocDrawOpt* GrDocOpt::sketchOpt = nullptr;
DocDrawOpt* GrDocOpt::docOpt = nullptr;

namespace {

// Parallel to kStyleDefaults: index i pairs a catalog key with its default text, so index 11 is
// key 14125 with default 14653. An entry moved in one table must move in the other.
constexpr unsigned kStyleKeys[DocDrawOpt::kTextStyles] = {14084, 14085, 14086, 14087, 14088, 14089,
                                                          14090, 14091, 14092, 14093, 14094, 14125};
constexpr unsigned kStyleDefaults[DocDrawOpt::kTextStyles] = {14609, 14610, 14611, 14612, 14613, 14614,
                                                              14615, 14616, 14617, 14618, 14619, 14653};

plat::HINSTANCE DocOptionsLib() { return Z5View04Instance(); }

unsigned Section(bool sketch) { return sketch ? DocDrawOpt::kSketchSection : DocDrawOpt::kDrawingSection; }

// Each style sits in its own heap object, so the address of its Style() stays put when the array
// is moved into styles_; FillStyleList hands out those addresses.
std::array<std::unique_ptr<TeStylePrj>, DocDrawOpt::kTextStyles> DefaultStyles(bool sketch) {
    std::array<std::unique_ptr<TeStylePrj>, DocDrawOpt::kTextStyles> styles;
    for (int i = 0; i < DocDrawOpt::kTextStyles; ++i)
        styles[i] = std::make_unique<TeStylePrj>(Section(sketch), kStyleKeys[i], kStyleDefaults[i], true,
                                                 DocOptionsLib());
    return styles;
}

// Copies style by style and dereferences each one, so the base must have all twelve in place.
std::array<std::unique_ptr<TeStylePrj>, DocDrawOpt::kTextStyles> CopiedStyles(const DocDrawOpt& base) {
    std::array<std::unique_ptr<TeStylePrj>, DocDrawOpt::kTextStyles> styles;
    for (int i = 0; i < DocDrawOpt::kTextStyles; ++i)
        styles[i] = std::make_unique<TeStylePrj>(*base.TextStyle(i), ItPrjDefault{});
    return styles;
}

// Reads a float item in its stream form.
void ReadItem(reader& in, ItCatalogTyped<float, ItProjectItem>& item) {
    // Reading goes through a temporary so that a failed read leaves the item with the value it
    // had.
    float v = 0.0f;
    in >> v;
    if (in.good()) item.value = v;
}
// The stream holds 16 bits, so values from -32768 to 32767 come back as written. The boolean items
// take this overload too.
void ReadItem(reader& in, ItCatalogTyped<int, ItProjectItem>& item) {
    short v = 0;
    in >> v;
    if (in.good()) item.value = v;
}

void WriteItem(writer& out, const ItCatalogTyped<float, ItProjectItem>& item) { out << float(item.value); }
void WriteItem(writer& out, const ItCatalogTyped<int, ItProjectItem>& item) { out << short(item.value); }

// A replacement for a value an old stream lacks: changed only when it differs.
template <class Item, class T>
void Replace(Item& item, T v) {
    item.Assign(v);
}

// Strict comparison: a difference of exactly LengthEps still counts as equal, which keeps rounding
// noise from being reported as a change.
bool FloatDiffers(float a, float b) { return std::fabs(double(a) - double(b)) > Math::LengthEps; }

// Keeps the codes unique, including against those the caller's array already held, so
// GetDifferences can report the same code from several tests.
void AddBit(SArray<unsigned int>& bits, unsigned int bit) {
    for (unsigned int b : bits)
        if (b == bit) return;
    bits.Add(bit);
}

} // namespace

// Works only inside a constructor with a parameter named sketch: Z5_PRJ(f14075, 14075, 14600)
// becomes f14075(Section(sketch), 14075u, 14600u, true, DocOptionsLib()). Z5_LINK likewise expects
// a parameter named base.
#define Z5_PRJ(item, key, def) item(Section(sketch), key##u, def##u, true, DocOptionsLib())
#define Z5_LINK(item) item(base.item, true)

// Most items share one default text between the two kinds, but most switches choose theirs by
// kind: 14101 takes 14625 for sketches and 14624 for drawings, while 14102 and 14104 use a single
// text for both. Members are initialised in the order of their declaration, whatever the order
// written here.
DocDrawOpt::DocDrawOpt(bool sketch)
    : ItOptionContainer(50), Z5_PRJ(f14075, 14075, 14600), Z5_PRJ(f14076, 14076, 14601),
      Z5_PRJ(f14077, 14077, 14602), Z5_PRJ(f14078, 14078, 14603), Z5_PRJ(i14079, 14079, 14604),
      Z5_PRJ(b14114, 14114, 14646), Z5_PRJ(i14115, 14115, 14647), Z5_PRJ(f14081, 14081, 14606),
      Z5_PRJ(f14117, 14117, 14649), Z5_PRJ(i14082, 14082, 14607), Z5_PRJ(i14080, 14080, 14605),
      Z5_PRJ(b14096, 14096, 14621), Z5_PRJ(b14083, 14083, 14608), Z5_PRJ(b14116, 14116, 14648),
      Z5_PRJ(f14099, 14099, 14623), Z5_PRJ(f14095, 14095, 14620), Z5_PRJ(f14098, 14098, 14622),
      Z5_PRJ(f14122, 14122, 14651), Z5_PRJ(f14123, 14123, 14650), Z5_PRJ(f14124, 14124, 14652),
      Z5_PRJ(i14126, 14126, 14654), Z5_PRJ(i14130, 14130, 14658), Z5_PRJ(f14129, 14129, 14657),
      Z5_PRJ(i14127, 14127, 14655), Z5_PRJ(f14128, 14128, 14656), styles_(DefaultStyles(sketch)),
      common_(
          std::make_unique<TeOptionsCommonTextProperty>(static_cast<unsigned short>(Section(sketch)), 14097)),
      s14101(Section(sketch), 14101u, sketch ? 14625u : 14624u, true, DocOptionsLib()),
      s14102(Section(sketch), 14102u, 14626u, true, DocOptionsLib()),
      s14103(Section(sketch), 14103u, sketch ? 14628u : 14627u, true, DocOptionsLib()),
      s14104(Section(sketch), 14104u, 14629u, true, DocOptionsLib()),
      s14109(Section(sketch), 14109u, sketch ? 14631u : 14630u, true, DocOptionsLib()),
      s14105(Section(sketch), 14105u, sketch ? 14633u : 14632u, true, DocOptionsLib()),
      s14106(Section(sketch), 14106u, sketch ? 14635u : 14634u, true, DocOptionsLib()),
      s14107(Section(sketch), 14107u, sketch ? 14637u : 14636u, true, DocOptionsLib()),
      s14108(Section(sketch), 14108u, sketch ? 14639u : 14638u, true, DocOptionsLib()),
      s14110(Section(sketch), 14110u, sketch ? 14641u : 14640u, true, DocOptionsLib()),
      s14111(Section(sketch), 14111u, sketch ? 14643u : 14642u, true, DocOptionsLib()),
      s14112(Section(sketch), 14112u, sketch ? 14645u : 14644u, true, DocOptionsLib()) {
    FillStyleList();
}

// Links each item to its counterpart in base. The member end is declared last, so it receives the
// catalog once all the items exist; an item declared after it would break that order.
DocDrawOpt::DocDrawOpt(Catalog* catalog, const DocDrawOpt& base)
    : ItOptionContainer(50), Z5_LINK(f14075), Z5_LINK(f14076), Z5_LINK(f14077), Z5_LINK(f14078),
      Z5_LINK(i14079), Z5_LINK(b14114), Z5_LINK(i14115), Z5_LINK(f14081), Z5_LINK(f14117), Z5_LINK(i14082),
      Z5_LINK(i14080), Z5_LINK(b14096), Z5_LINK(b14083), Z5_LINK(b14116), Z5_LINK(f14099), Z5_LINK(f14095),
      Z5_LINK(f14098), Z5_LINK(f14122), Z5_LINK(f14123), Z5_LINK(f14124), Z5_LINK(i14126), Z5_LINK(i14130),
      Z5_LINK(f14129), Z5_LINK(i14127), Z5_LINK(f14128), styles_(CopiedStyles(base)),
      common_(std::make_unique<TeOptionsCommonTextProperty>(catalog, *base.common_)), Z5_LINK(s14101),
      Z5_LINK(s14102), Z5_LINK(s14103), Z5_LINK(s14104), Z5_LINK(s14109), Z5_LINK(s14105), Z5_LINK(s14106),
      Z5_LINK(s14107), Z5_LINK(s14108), Z5_LINK(s14110), Z5_LINK(s14111), Z5_LINK(s14112), end(catalog) {
    // Document options never write themselves to the project file.
    ItOptionsObserver::Unregister(this);
    flags &= ~kSaveAtDestruction;
    FillStyleList();
    // Needs the style fonts and the common font in place, hence the last step; ReadOptions repeats
    // it after a later read.
    FixFonts(catalog);
}

#undef Z5_PRJ
#undef Z5_LINK

// The list points at styles that live inside the objects of styles_, which deletes them itself, so
// the list lets go of them first.
DocDrawOpt::~DocDrawOpt() { styleList_.DetachAll(); }

void DocDrawOpt::FillStyleList() {
    // Emptying first keeps a second call from listing the styles twice; position i must remain
    // style i.
    styleList_.DetachAll();
    for (const auto& s : styles_) styleList_.Add(&s->Style());
}

void DocDrawOpt::FixFonts(Catalog* catalog) {
    // From version 0x05100000 on, the flags stay as they were read. Below it they are derived:
    // with common font A, a style in font B gets both flags set and a style in font A gets both
    // cleared.
    if (!catalog || catalog->version >= 0x05100000) return;
    const std::string common = common_->FontName();
    for (const auto& s : styles_) s->localFont = s->refLocalFont = s->fontName != common;
}

bool DocDrawOpt::ReadOptions(Catalog* catalog) {
    if (!ItOptionContainer::ReadOptions(catalog)) return false;
    // Must follow a successful base read, because it compares fonts that the read may have
    // changed.
    FixFonts(catalog);
    return true;
}

// Has no version tests: this is the layout SimpleRead expects of a stream whose version is above
// 0x0590003D. Both methods must change together, since nothing in the stream names an item and one
// misplaced value shifts all that follow.
void DocDrawOpt::SimpleWrite(writer& out) {
    WriteItem(out, f14075);
    WriteItem(out, f14076);
    WriteItem(out, f14077);
    WriteItem(out, f14078);
    WriteItem(out, i14079);
    WriteItem(out, f14081);
    WriteItem(out, i14080);
    WriteItem(out, b14096);
    WriteItem(out, i14082);
    WriteItem(out, b14083);
    WriteItem(out, f14095);
    WriteItem(out, f14098);
    WriteItem(out, f14099);
    WriteItem(out, i14126);
    WriteItem(out, f14129);
    WriteItem(out, i14127);
    WriteItem(out, f14128);
    WriteItem(out, i14130);
    for (const auto& s : styles_) s->Write(out);
    common_->SimpleWrite(out);
    // 14109 stands before 14105 because this is the stream order, not the key order.
    for (ItBOOLPrj* s : {&s14101, &s14102, &s14103, &s14104, &s14109, &s14105, &s14106, &s14107, &s14108,
                         &s14110, &s14111, &s14112})
        WriteItem(out, *s);
    WriteItem(out, b14114);
    WriteItem(out, i14115);
    WriteItem(out, f14117);
    WriteItem(out, b14116);
    WriteItem(out, f14122);
    WriteItem(out, f14123);
    WriteItem(out, f14124);
}

// Items a stream lacks either keep their present value or, where Replace is called, take a fixed
// one. A skipped item must consume no bytes, so each version test has to match the layout exactly.
void DocDrawOpt::SimpleRead(reader& in) {
    const uint32_t v = in.version();
    ReadItem(in, f14075);
    ReadItem(in, f14076);
    ReadItem(in, f14077);
    ReadItem(in, f14078);
    ReadItem(in, i14079);
    ReadItem(in, f14081);
    ReadItem(in, i14080);
    ReadItem(in, b14096);
    ReadItem(in, i14082);
    ReadItem(in, b14083);
    ReadItem(in, f14095);
    ReadItem(in, f14098);
    ReadItem(in, f14099);
    if (v > 0x0590003D) {
        ReadItem(in, i14126);
        ReadItem(in, f14129);
        ReadItem(in, i14127);
        ReadItem(in, f14128);
        ReadItem(in, i14130);
    }
    // Reads styles 0 to 10 and stops at the first failure, leaving the remaining styles as they
    // were.
    for (int i = 0; i < kTextStyles - 1 && in.good(); ++i) styles_[i]->Read(in);
    // Style 11 shares its version test with the five values above, but its place is after the
    // other styles.
    if (v > 0x0590003D && in.good()) styles_[11]->Read(in);
    if (in.good()) common_->SimpleRead(in);
    for (ItBOOLPrj* s : {&s14101, &s14102, &s14103, &s14104, &s14109, &s14105, &s14106, &s14107, &s14108})
        ReadItem(in, *s);
    if (v > 0x05400005) {
        ReadItem(in, s14110);
        ReadItem(in, s14111);
    }
    if (v > 0x05500001) ReadItem(in, s14112);
    if (v >= 0x05600003) {
        ReadItem(in, b14114);
        ReadItem(in, i14115);
    } else {
        // Without these two assignments a read from an older stream would keep whatever the set
        // held before.
        Replace(b14114, 0);
        Replace(i14115, 0);
    }
    // Two versions inside the range lack the pair: 0x05800010 and 0x05800012 read it, while
    // 0x05800011 falls to the fixed values 3.0 and false.
    if (v >= 0x0580000E && v != 0x05800011 && v != 0x05800015) {
        ReadItem(in, f14117);
        ReadItem(in, b14116);
    } else {
        Replace(f14117, 3.0f);
        Replace(b14116, 0);
    }
    // Version 0x0580001E itself has no such values, 0x0580001F does; below that both items keep
    // what they held.
    if (v > 0x0580001E) {
        ReadItem(in, f14122);
        ReadItem(in, f14123);
    }
    if (v > 0x0590001D) ReadItem(in, f14124);
}

// Codes 0 to 11 name text styles, 12 covers a group of float values and 13 a group of integers and
// switches.
void DocDrawOpt::GetDifferences(const DocDrawOpt& o, SArray<unsigned int>& bits) const {
    // The flag counts on its own: two styles that look the same still differ if just one of them
    // keeps its own font.
    auto styleDiffers = [&](int i) {
        const TeStylePrj& a = *styles_[i];
        const TeStylePrj& b = *o.styles_[i];
        return a.localFont != b.localFont || a.Style() != b.Style();
    };
    if (FloatDiffers(f14075, o.f14075) || FloatDiffers(f14076, o.f14076) || FloatDiffers(f14077, o.f14077) ||
        FloatDiffers(f14078, o.f14078) || FloatDiffers(f14081, o.f14081) || FloatDiffers(f14117, o.f14117))
        AddBit(bits, 12);
    if (int(i14079) != int(o.i14079) || int(i14082) != int(o.i14082) || int(i14080) != int(o.i14080) ||
        b14096.value != o.b14096.value || bool(b14114) != bool(o.b14114) || int(i14115) != int(o.i14115))
        AddBit(bits, 13);
    // Codes 10 and 6 each join a style with a value item, which is why the loop below leaves those
    // two indices out.
    if (FloatDiffers(f14095, o.f14095) || styleDiffers(10)) AddBit(bits, 10);
    if (bool(b14083) != bool(o.b14083) || styleDiffers(6)) AddBit(bits, 6);
    for (int i : {9, 8, 7, 1, 2, 3, 4, 5, 0, 11})
        if (styleDiffers(i)) AddBit(bits, unsigned(i));
    // A new common font touches each style that follows it on at least one side. If style 3 has
    // its own font in one set but not in the other, code 3 is added; if it has its own in both, it
    // is not.
    if (common_->FontName() != o.common_->FontName())
        for (int i : {0, 1, 2, 6, 9, 10, 3, 4, 5, 7, 8, 11})
            if (!(styles_[i]->localFont && o.styles_[i]->localFont)) AddBit(bits, unsigned(i));
}

// ---- the three instances ----

namespace {

// The text kinds of annotations select the drawing's text styles through the
// text-style bank: its option styles are the current options' list. A list
// some other user has put in place meanwhile is left to that user.
void InstallTextStyles(DocDrawOpt* previous, DocDrawOpt* current) {
    TeBank* bank = DataBank::GetTeBank();
    PArray<WsStyle>* installed = bank->GetOptionsStyles();
    // The list is recognised by its address. With a null previous, a list already in the bank
    // stays; an empty bank takes the current list in either case.
    if (installed && (!previous || installed != &previous->TextStyleList())) return;
    bank->SetOptionsStyles(current ? &current->TextStyleList() : nullptr);
}

} // namespace

void GrDocOpt::SetDocOpt(DocDrawOpt* options) {
    // Has to be read before docOpt changes, since Current() depends on it. Passing null falls back
    // to prjOpt, which is the way to release a document's options before deleting them.
    DocDrawOpt* previous = Current();
    docOpt = options;
    InstallTextStyles(previous, Current());
}

DocDrawOpt* GrDocOpt::SketchOpt() {
    if (!sketchOpt) sketchOpt = new DocDrawOpt(true);
    return sketchOpt;
}

// Returns null for a drawing while the drawing defaults do not exist; for a sketch the defaults
// are made on demand.
DocDrawOpt* CreateDocOptions(Catalog* catalog, bool sketch) {
    const DocDrawOpt* base = sketch ? GrDocOpt::SketchOpt() : GrDocOpt::prjOpt;
    if (!base) return nullptr;
    return new DocDrawOpt(catalog, *base);
}

namespace {

// Built when the library loads, destroyed when it unloads.
struct DefaultsHolder {
    DefaultsHolder() { Build(); }
    ~DefaultsHolder() {
        // Runs before Drop, while the current list still exists and can be recognised by its
        // address, so the bank is not left with a list about to be destroyed.
        InstallTextStyles(GrDocOpt::Current(), nullptr);
        Drop();
        GrDocOpt::docOpt = nullptr;
    }
    void Build() {
        drawing = std::make_unique<DocDrawOpt>(false);
        // Must precede InstallTextStyles: with docOpt null, Current() yields this pointer.
        GrDocOpt::prjOpt = drawing.get();
        GrDocOpt::sketchOpt = new DocDrawOpt(true);
        InstallTextStyles(nullptr, GrDocOpt::Current());
    }
    void Drop() {
        delete GrDocOpt::sketchOpt;
        GrDocOpt::sketchOpt = nullptr;
        // Cleared before the object goes, as prjOpt merely borrows what drawing owns; the sketch
        // set has no such holder and is deleted through its pointer.
        GrDocOpt::prjOpt = nullptr;
        drawing.reset();
    }
    std::unique_ptr<DocDrawOpt> drawing;
} g_defaults;

} // namespace
