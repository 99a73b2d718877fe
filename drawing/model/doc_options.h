#pragma once
// The drawing options a graphic document carries: sizes and switches of
// dimensions, leaders, arrows, designations and symbols, the twelve text
// styles of annotation objects and the common text font. Project items in
// directory 14070 (drawings) or 14071 (sketches), keyed by entry numbers,
// with default texts from this library's strings 14600-14658.
//
// The text styles and the common text property are items of the text
// documents library (TeStylePrj, TeOptionsCommonTextProperty).
//
// Stream form (SimpleWrite / SimpleRead), each item by its own form: floats
// as f32, ints and bools as i16, then the text styles and the common text
// property in the form of the text library, in this order:
//   14075 14076 14077 14078 14079 14081 14080 14096 14082 14083 14095 14098
//   14099; above 0x0590003D: 14126 14129 14127 14128 14130; text styles 0-10;
//   above 0x0590003D: text style 11; the common text property; switches
//   14101 14102 14103 14104 14109 14105 14106 14107 14108; above 0x05400005:
//   14110 14111; above 0x05500001: 14112; from 0x05600003: 14114 14115
//   (older: false, 0); from 0x0580000E except 0x05800011 and 0x05800015:
//   14117 14116 (otherwise 3.0, false); above 0x0580001E: 14122 14123;
//   above 0x0590001D: 14124.
#include <array>
#include <memory>
#include <string>

#include "documents/style.h"
#include "platform/resources/resources.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "text/documents/te_opt_styles.h"

class Catalog;

class DocDrawOpt : public ItOptionContainer {
public:
    static constexpr unsigned kDrawingSection = 14070;
    static constexpr unsigned kSketchSection = 14071;
    static constexpr int kTextStyles = 12;

    // The defaults of drawings or sketches.
    explicit DocDrawOpt(bool sketch);
    // The options of one document, read from its catalog; what the catalog
    // lacks shows the base's current values.
    DocDrawOpt(Catalog* catalog, const DocDrawOpt& base);
    ~DocDrawOpt() override;

    bool ReadOptions(Catalog* catalog) override;
    void SimpleWrite(writer& out);
    void SimpleRead(reader& in);
    // Appends the change bits between this instance and the other.
    void GetDifferences(const DocDrawOpt& other, SArray<unsigned int>& bits) const;

    TeStylePrj* TextStyle(int index) const { return styles_[index].get(); }
    TeOptionsCommonTextProperty* CommonText() const { return common_.get(); }
    // The twelve text styles in the order of their option-change codes: the
    // option styles of the text-style bank while these options are current.
    const PArray<WsStyle>& TextStyleList() const { return styleList_; }
    PArray<WsStyle>& TextStyleList() { return styleList_; }

    // The value items, by key.
    ItPrj_<float> f14075, f14076, f14077, f14078;
    ItPrj_<int> i14079;
    ItBOOLPrj b14114;
    ItPrj_<int> i14115;
    ItPrj_<float> f14081, f14117;
    ItPrj_<int> i14082, i14080;
    ItBOOLPrj b14096, b14083, b14116;
    ItPrj_<float> f14099, f14095, f14098, f14122, f14123, f14124;
    ItPrj_<int> i14126, i14130;
    ItPrj_<float> f14129;
    ItPrj_<int> i14127;
    ItPrj_<float> f14128;

private:
    std::array<std::unique_ptr<TeStylePrj>, kTextStyles> styles_;
    std::unique_ptr<TeOptionsCommonTextProperty> common_;

public:
    // The switches (their meaning belongs to the view modules).
    ItBOOLPrj s14101, s14102, s14103, s14104, s14109, s14105, s14106, s14107, s14108, s14110, s14111, s14112;

private:
    PArray<WsStyle> styleList_{14, 1, false};

public:
    EndContainer end;

private:
    void FillStyleList();
    // Old documents: a style keeps its own font exactly when its font
    // differs from the common font.
    void FixFonts(Catalog* catalog);
};

class GrDocOpt {
public:
    // The drawing defaults, built when the library loads.
    static DocDrawOpt* prjOpt;
    // The sketch defaults (owned), built when the library loads.
    static DocDrawOpt* sketchOpt;
    // The options of the document shown; null at load.
    static DocDrawOpt* docOpt;

    // Replaces docOpt and gives the text-style bank the text styles of the
    // options now current; the previous instance is not deleted.
    static void SetDocOpt(DocDrawOpt* options);
    static DocDrawOpt* SketchOpt();
    // docOpt when set, else prjOpt.
    static DocDrawOpt* Current() { return docOpt ? docOpt : prjOpt; }
};

// New options for a document catalog on the sketch or drawing defaults; the
// caller owns them.
DocDrawOpt* CreateDocOptions(Catalog* catalog, bool sketch);
