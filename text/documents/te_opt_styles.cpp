/*
 * Holds the option items of text documents: three text styles, the sheet format and forms, the
 * additional sheets, two page options and the common font. A set built on a catalog copies its
 * items from a base set, and the style and additional sheet items remember their base item so that
 * MakeDefault can return to it; the base must therefore outlive the set. SimpleWrite and
 * SimpleRead pass through the items in one fixed order. For catalogs older than version
 * 0x05100000, whether a style has its own font is worked out after reading, by comparing it with
 * the common font.
 */
#include "text/documents/te_opt_styles.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "storage/catalog.h"
#include "text/documents/te_doc_strings.h"
#include "text/engine/te_library.h"

namespace {

constexpr char kDefaultFont[] = "GOST type A";

// The number of a style text field: a float (kept within the float range)
// or an int (kept within the int range).
float FieldFloat(const std::string& f) {
    // Text without a leading number gives 0. The limits matter because converting a double beyond
    // the float range is undefined: "1e50" becomes FLT_MAX.
    const double v = std::strtod(f.c_str(), nullptr);
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return float(v);
}
long FieldInt(const std::string& f) { return std::strtol(f.c_str(), nullptr, 10); }

// A catalog that is open and readable.
bool Usable(Catalog* c) { return c && !c->isClosed() && c->buffer() && c->stream().good(); }

} // namespace

// ---- TeStylePrj -----------------------------------------------------------------

TeStylePrj::TeStylePrj(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE module)
    : ItProjectItem(section, key, def, loadAtStart, module) {}

// The link to a default item is not taken over from o.
TeStylePrj::TeStylePrj(const TeStylePrj& o)
    : TapeBase(), ItProjectItem(o), TeTextStyle(o), localFont(o.localFont), refLocalFont(o.refLocalFont),
      refStyle(o.refStyle) {}

// Makes an item that starts equal to base and keeps a pointer to it for MakeDefault, so base must
// live at least as long.
TeStylePrj::TeStylePrj(const TeStylePrj& base, ItPrjDefault)
    : TapeBase(), ItProjectItem(base.Section(), base.Key(), TResId(0u), true, base.Instance()),
      TeTextStyle(base), localFont(base.localFont), refLocalFont(base.refLocalFont), refStyle(base.refStyle),
      defaultItem(&base) {
    MarkLinked();
}

TeStylePrj::~TeStylePrj() = default;

TeStylePrj& TeStylePrj::operator=(const TeStylePrj& o) {
    // The link in defaultItem is left alone below, so after an assignment MakeDefault still
    // returns to this item's own default.
    if (this == &o) return *this;
    ItOptionItem::operator=(o);
    TeTextStyle::Assign(o);
    refStyle.Assign(o.refStyle);
    localFont = o.localFont;
    refLocalFont = o.refLocalFont;
    MarkAssigned();
    return *this;
}

// Reads a style from text of the form height, line step, alignment, italic, name. "5 7.5 1 1
// _Body_" gives height 5, step 7.5, alignment bits 1, italic on and the name Body.
void TeStylePrj::Parse() {
    std::string s = GetText() ? GetText() : "";
    if (s.size() > 255) s.resize(255);
    std::string field[4];
    size_t p = 0;
    int n = 0;
    for (; n < 4; ++n) {
        while (p < s.size() && s[p] == ' ') ++p;
        // Text that ends early leaves n at the number of fields found, and the tests on n below
        // keep the present value for each missing field.
        if (p == s.size()) break;
        const size_t start = p;
        while (p < s.size() && s[p] != ' ') ++p;
        field[n] = s.substr(start, p - start);
    }
    // The first entry supplies the fallback values, and the loop below gives all entries the same
    // height and step.
    float height = ext[0].height, step = ext[0].lineStep;
    if (n > 0) height = FieldFloat(field[0]);
    if (n > 1) step = FieldFloat(field[1]);
    for (TeTextStyleExt& e : ext) {
        e.height = height;
        e.lineStep = step;
        e.widthFactor = 1.0f;
    }
    // Bold and underline cannot be expressed in the text, so they are cleared. Alignment is masked
    // so that a large number in field 3 cannot change other flags.
    uint8_t f = uint8_t(Style().GetFlags() & ~(kTeBold | kTeUnderline));
    if (n > 2) f = uint8_t((f & ~kTeAlignMask) | (FieldInt(field[2]) & kTeAlignMask));
    if (n > 3) f = uint8_t(FieldInt(field[3]) ? (f | kTeItalic) : (f & ~kTeItalic));
    Style().InitFlags(f);
    // A name is looked for only after four full fields. With fewer, or with nothing after the
    // fourth, the present name stays.
    if (n == 4 && p < s.size()) {
        ++p; // the blank ending field 4
        while (p < s.size() && s[p] == '_') ++p;
        // The name runs to the next underscore, or to the end of the text if there is none, so it
        // can contain blanks but no underscores.
        const size_t end = s.find('_', p);
        name = s.substr(p, end == std::string::npos ? std::string::npos : end - p);
    }
    // The text carries neither font nor colour, so both are set to fixed values and the font does
    // not count as local.
    fontName = kDefaultFont;
    colour = 0;
    localFont = refLocalFont = false;
    refStyle.Assign(Style());
}

bool TeStylePrj::Read(reader& in) {
    TeTextStyle::Read(in, this);
    // Older streams have no local font mark. True is a first value that CheckLocalOverwrite
    // replaces when the set is read through ReadOptions.
    if (in.version() >= 0x05100000)
        in >> localFont;
    else
        localFont = true;
    refLocalFont = localFont;
    // The reference copy is renewed after every load, so style and reference start out equal.
    refStyle.Assign(Style());
    return in.good();
}

void TeStylePrj::Write(writer& out) {
    TeTextStyle::Write(out, this);
    out << localFont;
}

void TeStylePrj::MakeDefault() {
    // An item made without a base has nothing to return to and stays as it is.
    if (!defaultItem) return;
    TeTextStyle::Assign(*defaultItem);
    refStyle.Assign(defaultItem->refStyle);
    localFont = defaultItem->localFont;
    refLocalFont = defaultItem->refLocalFont;
}

void TeStylePrj::Assign(const WsStyle& style) {
    // Assigning an equal style returns here, so the item is not marked as assigned when nothing
    // changes.
    if (!(Style() != style)) return;
    MarkAssigned();
    TeTextStyle::Assign(style);
    refStyle.Assign(style);
}

// ---- the common font ------------------------------------------------------------

TeOptionsCommonTextProperty::TeOptionsCommonTextProperty(unsigned short section, unsigned short key)
    : ItOptionContainer(1),
      font(TResId(unsigned(section)), TResId(unsigned(key)), TResId(17562u), true, TeDocInstance()) {
    // GetText can return null, from which a std::string must not be built; null becomes an empty
    // name.
    fontCopy = font.GetText() ? font.GetText() : "";
}

TeOptionsCommonTextProperty::TeOptionsCommonTextProperty(Catalog* catalog,
                                                         const TeOptionsCommonTextProperty& base)
    : ItOptionContainer(1), font(base.font, true), fontCopy(base.fontCopy),
      end(Usable(catalog) ? catalog : nullptr) {
    ItOptionsObserver::Unregister(this);
    // fontCopy starts as the base's copy and follows the item's own text where there is one; with
    // a null text the base's name stays.
    const char* value = font.GetText();
    if (value && fontCopy != value) fontCopy = value;
}

TeOptionsCommonTextProperty::~TeOptionsCommonTextProperty() = default;

bool TeOptionsCommonTextProperty::ReadOptions(Catalog* catalog) {
    // When the read fails, fontCopy keeps its earlier value.
    if (!ItOptionContainer::ReadOptions(catalog)) return false;
    fontCopy = font.GetText() ? font.GetText() : "";
    return true;
}

void TeOptionsCommonTextProperty::SimpleRead(reader& in) {
    if (font.Read(in)) fontCopy = font.GetText() ? font.GetText() : "";
}

void TeOptionsCommonTextProperty::SimpleWrite(writer& out) { font.Write(out); }

// ---- additional sheets ----------------------------------------------------------

AddFormArray& AddFormArray::operator=(const AddFormArray& o) {
    // Without this test a self-assignment would flush the very lists it is about to copy.
    if (this == &o) return *this;
    before.Flush();
    after.Flush();
    // Each entry is cloned, so the two arrays never share an item and either can be flushed alone.
    for (const AddFormArrayItem* i : o.before) before.Add(new AddFormArrayItem(*i));
    for (const AddFormArrayItem* i : o.after) after.Add(new AddFormArrayItem(*i));
    return *this;
}

bool AddFormArray::operator==(const AddFormArray& o) const {
    // Order counts: the same sheets in another sequence are unequal. The counts are compared
    // first, which keeps the index valid for both lists.
    auto same = [](const PArray<AddFormArrayItem>& a, const PArray<AddFormArrayItem>& b) {
        if (a.Count() != b.Count()) return false;
        for (uint32_t i = 0; i < a.Count(); ++i)
            if (a[i]->library != b[i]->library || a[i]->number != b[i]->number) return false;
        return true;
    };
    return same(before, o.before) && same(after, o.after);
}

namespace {

void ReadList(reader& in, PArray<AddFormArrayItem>& list) {
    list.Flush();
    // The byte is read only to step past it; its value does not affect the list.
    uint8_t owns = 0;
    in >> owns;
    const uint32_t count = in.readU32();
    // Room grows as entries arrive: a stored count is no promise.
    for (uint32_t i = 0; in.good() && i < count; ++i) {
        // The unique_ptr holds the entry until the list takes it, so a cut-off entry is freed on
        // the break. If five are announced and the stream fails in the third, two remain.
        auto item = std::make_unique<AddFormArrayItem>();
        in >> item->library >> item->number;
        if (!in.good()) break;
        list.Add(item.release());
    }
}

void WriteList(writer& out, const PArray<AddFormArrayItem>& list) {
    // The leading byte and the 32-bit count must keep these sizes, because ReadList expects them
    // in front of the entries.
    out << uint8_t(1) << static_cast<unsigned int>(list.Count());
    for (const AddFormArrayItem* i : list) {
        if (!out.good()) return;
        out << i->library << i->number;
    }
}

} // namespace

void AddFormArray::Read(reader& in, AddFormArray& a) {
    // The two lists carry no mark of which is which; only their order in the stream tells them
    // apart.
    ReadList(in, a.before);
    ReadList(in, a.after);
}

void AddFormArray::Write(writer& out, const AddFormArray& a) {
    WriteList(out, a.before);
    WriteList(out, a.after);
}

AddFormArrayPrj::AddFormArrayPrj(TResId section, TResId key, TResId def, bool loadAtStart,
                                 plat::HINSTANCE module)
    : ItProjectItem(section, key, def, loadAtStart, module) {}

// As with the styles, the copy keeps a pointer to base, which must outlive it.
AddFormArrayPrj::AddFormArrayPrj(const AddFormArrayPrj& base, ItPrjDefault)
    : ItProjectItem(base.Section(), base.Key(), TResId(0u), true, base.Instance()), value(base.value),
      defaultItem(&base) {
    MarkLinked();
}

bool AddFormArrayPrj::Read(reader& in) {
    AddFormArray::Read(in, value);
    // A failed read returns false, but the old lists are already gone and value holds the entries
    // read up to that point.
    return in.good();
}

void AddFormArrayPrj::Write(writer& out) { AddFormArray::Write(out, value); }

void AddFormArrayPrj::MakeDefault() {
    // The assignment clones the entries, so later changes here do not reach the default item.
    if (defaultItem) value = defaultItem->value;
}

// ---- TeOptionsStyles ------------------------------------------------------------

namespace {
constexpr unsigned kStyleSection = 17002;
constexpr unsigned kFormatSection = 17052;
constexpr unsigned kFormSection = 17070;
constexpr unsigned kAddSection = 17080;
constexpr unsigned kEditorSection = 17000;

// The library's default instance when none is given (built on demand).
const TeOptionsStyles& BaseOf(const TeOptionsStyles* base) {
    if (base) return *base;
    if (TeOptStyles::prjOpt) return *TeOptStyles::prjOpt;
    // Built on the first call that needs it and kept until the program ends, so items may safely
    // point into it. Its default constructor does not call BaseOf, so there is no recursion.
    static TeOptionsStyles fallback;
    return fallback;
}
} // namespace

TeOptionsStyles* TeOptStyles::docOpt = nullptr;

unsigned TeOptStyles::TextStyleCount() { return prjOpt ? prjOpt->styles.Count() : 0; }

TeOptionsStyles::TeOptionsStyles()
    : ItOptionContainer(11), bodyStyle(kStyleSection, 17031u, 17580u, true, TeDocInstance()),
      headerStyle(kStyleSection, 17032u, 17581u, true, TeDocInstance()),
      cellStyle(kStyleSection, 17033u, 17582u, true, TeDocInstance()),
      sheetFormat(kFormatSection, 17053, 17054, 17055, 17056, 17057, 17058),
      firstForm(kFormSection, 17071, 17072, 2, 1), evenForm(kFormSection, 17073, 17074, 2, 2),
      oddForm(kFormSection, 17075, 17076, 2, 2), addForms(kAddSection, 17081u, 17604u, true, TeDocInstance()),
      countPage(kEditorSection, 17035u, 17583u, true, TeDocInstance()),
      startPage(kEditorSection, 17036u, 17584u, true, TeDocInstance()), common(kStyleSection, 17037) {
    // The sheet sets hold their defaults until the project is read.
    for (ItOptionContainer* c :
         std::initializer_list<ItOptionContainer*>{&sheetFormat, &firstForm, &evenForm, &oddForm})
        c->LoadOptions();
    // The array takes addresses of the style members, so it is filled once they are built.
    CreateArrStyle();
}

// Every member is taken from its counterpart in the same base. BaseOf is called for each one
// because an initialiser list has no room for a local variable. A catalog that cannot be used is
// passed on as null.
TeOptionsStyles::TeOptionsStyles(Catalog* catalog, const TeOptionsStyles* b)
    : ItOptionContainer(11), bodyStyle(BaseOf(b).bodyStyle, ItPrjDefault{}),
      headerStyle(BaseOf(b).headerStyle, ItPrjDefault{}), cellStyle(BaseOf(b).cellStyle, ItPrjDefault{}),
      sheetFormat(Usable(catalog) ? catalog : nullptr, BaseOf(b).sheetFormat),
      firstForm(Usable(catalog) ? catalog : nullptr, BaseOf(b).firstForm),
      evenForm(Usable(catalog) ? catalog : nullptr, BaseOf(b).evenForm),
      oddForm(Usable(catalog) ? catalog : nullptr, BaseOf(b).oddForm),
      addForms(BaseOf(b).addForms, ItPrjDefault{}), countPage(BaseOf(b).countPage, true),
      startPage(BaseOf(b).startPage, true), common(Usable(catalog) ? catalog : nullptr, BaseOf(b).common),
      end(Usable(catalog) ? catalog : nullptr) {
    ItOptionsObserver::Unregister(this);
    CreateArrStyle();
    CheckLocalOverwrite(catalog);
}

TeOptionsStyles::~TeOptionsStyles() {
    // If this set is the current document's, the shared pointer is cleared so that it does not
    // outlast the object.
    if (TeOptStyles::docOpt == this) TeOptStyles::docOpt = nullptr;
}

bool TeOptionsStyles::ReadOptions(Catalog* catalog) {
    if (!ItOptionContainer::ReadOptions(catalog)) return false;
    // This has to follow the container's read, since it compares the fonts just loaded.
    CheckLocalOverwrite(catalog);
    return true;
}

void TeOptionsStyles::CreateArrStyle() {
    // The entries are members of this object and not separate allocations, so they are detached
    // and never deleted. The resulting indices are 0 body, 1 header and 2 cell.
    styles.DetachAll();
    styles.Add(&bodyStyle.Style());
    styles.Add(&headerStyle.Style());
    styles.Add(&cellStyle.Style());
}

void TeOptionsStyles::CheckLocalOverwrite(Catalog* catalog) {
    // This is the version at which TeStylePrj::Read starts to find the mark in the stream; from
    // there on the stored value stands.
    if (!catalog || catalog->version >= 0x05100000) return;
    for (TeStylePrj* s : {&bodyStyle, &headerStyle, &cellStyle}) {
        // With common font A, a style in font B is marked as local and a style in font A is not.
        // The reference mark gets the same value, so the two agree after loading.
        const bool own = s->fontName != common.FontName();
        s->localFont = s->refLocalFont = own;
    }
}

// The items are written without tags or lengths, so changing this order, or adding an item, needs
// the same change in SimpleRead and a version test there.
void TeOptionsStyles::SimpleWrite(writer& out) {
    bodyStyle.Write(out);
    headerStyle.Write(out);
    cellStyle.Write(out);
    sheetFormat.SimpleWrite(out);
    firstForm.SimpleWrite(out);
    evenForm.SimpleWrite(out);
    oddForm.SimpleWrite(out);
    addForms.Write(out);
    countPage.Write(out);
    startPage.Write(out);
    common.SimpleWrite(out);
}

void TeOptionsStyles::SimpleRead(reader& in) {
    bodyStyle.Read(in);
    headerStyle.Read(in);
    cellStyle.Read(in);
    sheetFormat.SimpleRead(in);
    firstForm.SimpleRead(in, 2);
    evenForm.SimpleRead(in, 2);
    oddForm.SimpleRead(in, 2);
    // Streams before version 0x0590002D hold no additional sheets, so nothing may be read for
    // them. A list left from earlier is emptied instead, and Changed is called only if there was
    // something to remove.
    if (in.version() >= 0x0590002D) {
        addForms.Read(in);
    } else if (!addForms.value.Empty()) {
        addForms.value = AddFormArray();
        addForms.Changed();
    }
    countPage.Read(in);
    startPage.Read(in);
    common.SimpleRead(in);
}
