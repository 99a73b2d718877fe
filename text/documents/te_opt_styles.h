#pragma once
// A text document's text options: the text styles of body text, table
// headers and table cells, the common font, the sheet format, the forms of
// the first, even and odd sheets, the additional sheets before and after the
// text, and the page counter. One default instance lives from the load of the
// text library to its unload (TeOptStyles::prjOpt); every text document owns
// a copy bound to it. The drawing options use TeStylePrj and
// TeOptionsCommonTextProperty for their own text styles.
//
// TeStylePrj stream: the text style, then the local font flag (bool; absent
// below version 0x05100000, where it reads as true).
// A style text (Parse): "height step alignment italic name_", at most 255
// characters; runs of blanks separate the first four fields, the name runs
// from after the blank ending field 4 (leading underscores skipped) to the
// next underscore. A text with fewer fields sets the fields it has.
// AddFormArray stream: per list (before, after) u8 owns flag, u32 count, per
// entry the library name (text) and the form number (double).
// TeOptionsStyles::SimpleWrite (entry 106 of a text document): the three
// styles, the sheet format, the three forms, the additional sheets (from
// version 0x0590002D), page count and first page number (i16 each), the
// common font.
#include <memory>
#include <string>

#include "storage/containers/parray.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "system/screen_options.h"
#include "text/engine/te_style.h"

// Tag of the constructors that bind a copy to its default item.
struct ItPrjDefault {};

class TeStylePrj : public ItProjectItem, public TeTextStyle {
public:
    TeStylePrj(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE module);
    // A plain copy, bound to nothing.
    TeStylePrj(const TeStylePrj& other);
    // A copy bound to the item as its default.
    TeStylePrj(const TeStylePrj& base, ItPrjDefault);
    TeStylePrj& operator=(const TeStylePrj& other);
    ~TeStylePrj() override;

    void Parse() override;
    bool Read(reader& in) override;
    void Write(writer& out) override;
    void MakeDefault() override;
    // Takes the style when it differs and marks the item changed.
    void Assign(const WsStyle& style) override;
    WsStyle* Duplicate() const override { return new TeTextStyle(*this); }

    // The style part as a plain text style.
    TeTextStyle& Style() { return *this; }
    const TeTextStyle& Style() const { return *this; }

    bool localFont = false;
    bool refLocalFont = false;
    TeTextStyle refStyle;
    const TeStylePrj* defaultItem = nullptr;
};

class TeOptionsCommonTextProperty : public ItOptionContainer {
public:
    TeOptionsCommonTextProperty(unsigned short section, unsigned short key);
    // The document copy bound to the base, read from the catalog.
    TeOptionsCommonTextProperty(Catalog* catalog, const TeOptionsCommonTextProperty& base);
    ~TeOptionsCommonTextProperty() override;

    bool ReadOptions(Catalog* catalog) override;
    void SimpleRead(reader& in);
    void SimpleWrite(writer& out);
    const std::string& FontName() const { return fontCopy; }

    TeStringPrj font;
    std::string fontCopy;
    EndContainer end;
};

struct AddFormArrayItem {
    std::string library;
    double number = 0.0;
};

class AddFormArray {
public:
    AddFormArray() = default;
    AddFormArray(const AddFormArray& other) { *this = other; }
    AddFormArray& operator=(const AddFormArray& other);
    // Same counts and, entry by entry, equal names and numbers.
    bool operator==(const AddFormArray& other) const;
    bool Empty() const { return before.Count() == 0 && after.Count() == 0; }

    static void Read(reader& in, AddFormArray& a);
    static void Write(writer& out, const AddFormArray& a);

    PArray<AddFormArrayItem> before{0, 4, true};
    PArray<AddFormArrayItem> after{0, 4, true};
};

// The option item holding the additional sheets; it has no text form.
class AddFormArrayPrj : public ItProjectItem {
public:
    AddFormArrayPrj(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE module);
    AddFormArrayPrj(const AddFormArrayPrj& base, ItPrjDefault);
    void Parse() override {}
    bool Read(reader& in) override;
    void Write(writer& out) override;
    void MakeDefault() override;
    void Changed() { MarkAssigned(); }

    AddFormArray value;
    const AddFormArrayPrj* defaultItem = nullptr;
};

class TeOptionsStyles : public ItOptionContainer {
public:
    // The default instance.
    TeOptionsStyles();
    // A document's instance bound to the base (the library's default when
    // null), loaded from the catalog when one is given and usable.
    explicit TeOptionsStyles(Catalog* catalog, const TeOptionsStyles* base = nullptr);
    ~TeOptionsStyles() override;

    bool ReadOptions(Catalog* catalog) override;
    // Before version 0x05100000: a style keeps its own font exactly when its
    // font differs from the common font.
    void CheckLocalOverwrite(Catalog* catalog);
    void CreateArrStyle();
    void SimpleRead(reader& in);
    void SimpleWrite(writer& out);

    TeStylePrj bodyStyle;
    TeStylePrj headerStyle;
    TeStylePrj cellStyle;
    OpSheetFormatOptions sheetFormat;
    OpFormOptions firstForm;
    OpFormOptions evenForm;
    OpFormOptions oddForm;
    AddFormArrayPrj addForms;
    ItPrj_<int> countPage;
    ItPrj_<int> startPage;
    TeOptionsCommonTextProperty common;
    // The style parts of the three styles: the bank's option styles 0-2.
    PArray<WsStyle> styles{3, 1, false};
    EndContainer end;
};

namespace TeOptStyles {
// The text options of the document being worked on, or null.
extern TeOptionsStyles* docOpt;
} // namespace TeOptStyles
