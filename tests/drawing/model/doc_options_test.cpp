// Document drawing options: defaults of drawings and sketches, document
// copies, the stream form with its version gates, the change bits and the
// font fix of old documents. The text styles and the common font are the
// text library's items.
#include <cstring>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "drawing/model/doc_options.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace doc_options_test {

namespace {

class DocOptions : public testing::Test {};

TeStylePrj& Style(DocDrawOpt& o, int i) { return *o.TextStyle(i); }
// Sets the font and its copy together, so that the two fields agree whenever a test changes the
// common font.
void SetCommonFont(DocDrawOpt& o, const char* font) {
    o.CommonText()->font = font;
    o.CommonText()->fontCopy = font;
}
// A style with an own font does not follow the common font. Both flags are set together.
void SetOwnFont(TeStylePrj& s, bool own) { s.localFont = s.refLocalFont = own; }

TEST_F(DocOptions, DefaultsOfDrawingsAndSketches) {
    DocDrawOpt drawing(false), sketch(true);
    EXPECT_FLOAT_EQ(float(drawing.f14117), 3.0f);
    EXPECT_FLOAT_EQ(float(drawing.f14095), 15.0f);
    EXPECT_EQ(int(drawing.i14079), 2);
    EXPECT_TRUE(bool(drawing.b14083));
    EXPECT_FALSE(bool(drawing.s14109));
    // Sketches start with s14109 and s14101 on, where drawings have them off. The other sketch
    // defaults are not all switched: s14102 stays off.
    EXPECT_TRUE(bool(sketch.s14109));
    EXPECT_FALSE(bool(drawing.s14101));
    EXPECT_TRUE(bool(sketch.s14101));
    EXPECT_FALSE(bool(sketch.s14102));
    EXPECT_FLOAT_EQ(float(drawing.f14128), 5.0f);
    EXPECT_FLOAT_EQ(float(drawing.f14129), 7.0f);
    EXPECT_EQ(int(drawing.i14130), 1);
    ASSERT_EQ(drawing.TextStyleList().Count(), 12u);
    // The name is spelled out as single bytes, so the comparison does not depend on the encoding
    // of this source file.
    EXPECT_EQ(Style(drawing, 11).name, std::string("\xCE\xE1\xEE\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 "
                                                   "\xE8\xE7\xEC\xE5\xED\xE5\xED\xE8\xFF"));
    // The accessor and the list must lead to the same object, or a change made through one would
    // be lost to the other.
    EXPECT_EQ(&Style(drawing, 3).Style(), drawing.TextStyleList()[3]);
}

TEST_F(DocOptions, DocumentCopyShowsTheBaseValues) {
    DocDrawOpt base(false);
    // Differs from the default, so finding 7.5 in the copy shows that it took the base's value and
    // did not just start from the defaults.
    base.f14081 = 7.5f;
    std::unique_ptr<DocDrawOpt> doc(new DocDrawOpt(nullptr, base));
    EXPECT_FLOAT_EQ(float(doc->f14081), 7.5f);
    EXPECT_FLOAT_EQ(float(doc->f14117), 3.0f);
    EXPECT_EQ(Style(*doc, 2).name, Style(base, 2).name);
    SArray<unsigned int> bits;
    doc->GetDifferences(base, bits);
    EXPECT_EQ(bits.Count(), 0u);
}

TEST_F(DocOptions, StreamRoundTrip) {
    // The target starts as a sketch, so its s14101 is on at first. Finding it off at the end shows
    // that the stream replaced the sketch default.
    DocDrawOpt a(false), b(true);
    a.f14075 = 2.5f;
    a.i14115 = 3;
    a.s14112 = true;
    a.f14124 = 9.0f;
    Style(a, 11).name = "changed";
    SetCommonFont(a, "Other");
    model_test::RoundTrip([&](writer& out) { a.SimpleWrite(out); },
                          [&](reader& in) {
                              b.SimpleRead(in);
                              EXPECT_TRUE(in.good());
                              EXPECT_EQ(in.remaining(), 0u);
                          });
    // Serves as a comparison of the two sets, but only for values that have a change bit: a change
    // to f14099 alone, for example, is not reported.
    SArray<unsigned int> bits;
    a.GetDifferences(b, bits);
    EXPECT_EQ(bits.Count(), 0u);
    EXPECT_FALSE(bool(b.s14101));
}

// The stream form of a given version, written field by field from the
// table of gates.
std::vector<uint8_t> OldStream(DocDrawOpt& o, uint32_t v) {
    // Writes the fields in stream order, each group only if version v has it. The conditions and
    // the order must match those of SimpleRead, so a change to the stream form needs the same
    // change here.
    return model_test::Bytes([&](writer& out) {
        auto f = [&](float x) { out << x; };
        // Integers and flags both go out as a short, whatever their type in the options.
        auto i = [&](int x) { out << short(x); };
        f(o.f14075), f(o.f14076), f(o.f14077), f(o.f14078), i(o.i14079), f(o.f14081), i(o.i14080);
        i(o.b14096.value), i(o.i14082), i(o.b14083.value), f(o.f14095), f(o.f14098), f(o.f14099);
        // These five values stand in the middle of the record, not at its end. A reader that
        // missed the gate would read everything after them from the wrong place.
        if (v > 0x0590003D) i(o.i14126), f(o.f14129), i(o.i14127), f(o.f14128), i(o.i14130);
        for (int k = 0; k < 11; ++k) o.TextStyle(k)->Write(out);
        if (v > 0x0590003D) o.TextStyle(11)->Write(out);
        o.CommonText()->SimpleWrite(out);
        // The order is that of the stream and not of the numbers: s14109 comes before s14105.
        for (ItBOOLPrj* s : {&o.s14101, &o.s14102, &o.s14103, &o.s14104, &o.s14109, &o.s14105, &o.s14106,
                             &o.s14107, &o.s14108})
            i(s->value);
        if (v > 0x05400005) i(o.s14110.value), i(o.s14111.value);
        if (v > 0x05500001) i(o.s14112.value);
        if (v >= 0x05600003) i(o.b14114.value), i(o.i14115);
        // Two versions inside the range, 0x05800011 and 0x05800015, lack these values, so a plain
        // lower bound is not enough.
        if (v >= 0x0580000E && v != 0x05800011 && v != 0x05800015) f(o.f14117), i(o.b14116.value);
        if (v > 0x0580001E) f(o.f14122), f(o.f14123);
        if (v > 0x0590001D) f(o.f14124);
    });
}

TEST_F(DocOptions, VersionGates) {
    struct Case {
        // The rows sit at or next to the gates. For example, 0x0590003D is the last version
        // without text style 11 and 0x0590003E the first with it.
        uint32_t version;
        bool reads14117;
        bool readsChangeLeader;
        bool reads14114;
    } cases[] = {{0x05500000, false, false, false}, {0x05600003, false, false, true},
                 {0x0580000E, true, false, true},   {0x05800011, false, false, true},
                 {0x05800015, false, false, true},  {0x05800016, true, false, true},
                 {0x0590003D, true, false, true},   {0x0590003E, true, true, true}};
    for (const Case& c : cases) {
        DocDrawOpt source(false);
        source.f14117 = 8.0f;
        source.b14116 = true;
        source.b14114 = true;
        source.i14115 = 2;
        source.i14126 = 5;
        Style(source, 11).name = "eleven";
        DocDrawOpt target(false);
        // Neither the source's 8.0 nor the default 3.0. If the version lacks the field, the reader
        // must reset it to the default and not leave the 1.0 in place.
        target.f14117 = 1.0f;
        target.b14116 = true;
        target.i14115 = 7;
        model_test::FromBytes(
            OldStream(source, c.version),
            [&](reader& in) {
                target.SimpleRead(in);
                EXPECT_TRUE(in.good()) << std::hex << c.version;
                // Ending exactly at the last byte shows that the reader's gates agree with those
                // in OldStream for this version.
                EXPECT_EQ(in.remaining(), 0u) << std::hex << c.version;
            },
            c.version);
        EXPECT_FLOAT_EQ(float(target.f14117), c.reads14117 ? 8.0f : 3.0f) << std::hex << c.version;
        EXPECT_EQ(bool(target.b14116), c.reads14117) << std::hex << c.version;
        EXPECT_EQ(int(target.i14126), c.readsChangeLeader ? 5 : 1) << std::hex << c.version;
        EXPECT_EQ(Style(target, 11).name == "eleven", c.readsChangeLeader) << std::hex << c.version;
        // Starts as 7 in the target: 2 if the version has the field, 0, the default, if not.
        EXPECT_EQ(int(target.i14115), c.reads14114 ? 2 : 0) << std::hex << c.version;
    }
}

TEST_F(DocOptions, TruncatedStreamStopsWithAnError) {
    DocDrawOpt a(false), b(false);
    std::vector<uint8_t> bytes = model_test::Bytes([&](writer& out) { a.SimpleWrite(out); });
    // Cuts the record somewhere in its middle. Only the error state is checked, not the values
    // read before the cut.
    bytes.resize(bytes.size() / 2);
    model_test::FromBytes(bytes, [&](reader& in) {
        b.SimpleRead(in);
        EXPECT_FALSE(in.good());
    });
}

TEST_F(DocOptions, ChangeBits) {
    struct Case {
        const char* what;
        void (*change)(DocDrawOpt&);
        // The bits expected, in the order they are reported. An empty list means that the change
        // raises none, and one bit can stand for several values: b14083 and text style 6 both
        // raise bit 6.
        std::vector<unsigned> bits;
    } cases[] = {
        {"14081", [](DocDrawOpt& o) { o.f14081 = 6.0f; }, {12}},
        {"14117 within LengthEps", [](DocDrawOpt& o) { o.f14117 = 3.0f + 1e-9f; }, {}},
        {"14083", [](DocDrawOpt& o) { o.b14083 = false; }, {6}},
        {"14114", [](DocDrawOpt& o) { o.b14114 = true; }, {13}},
        {"14095", [](DocDrawOpt& o) { o.f14095 = 1.0f; }, {10}},
        {"style 4", [](DocDrawOpt& o) { Style(o, 4).name = "x"; }, {4}},
        {"style 6 own font", [](DocDrawOpt& o) { SetOwnFont(Style(o, 6), true); }, {6}},
        {"14099 alone", [](DocDrawOpt& o) { o.f14099 = 1.0f; }, {}},
    };
    for (const Case& c : cases) {
        // Both sets are built anew for each case, so the one change is the only difference between
        // them.
        DocDrawOpt a(false), b(false);
        c.change(b);
        SArray<unsigned int> bits;
        a.GetDifferences(b, bits);
        EXPECT_EQ(std::vector<unsigned>(bits.begin(), bits.end()), c.bits) << c.what;
    }
}

TEST_F(DocOptions, CommonFontChangeRaisesStylesThatFollowIt) {
    DocDrawOpt a(false), b(false);
    // The flags are set in both sets, so they are no difference in themselves; they only keep
    // styles 2 and 9 from following the common font.
    for (int i : {2, 9}) {
        SetOwnFont(Style(a, i), true);
        SetOwnFont(Style(b, i), true);
    }
    SetCommonFont(b, "Other");
    SArray<unsigned int> bits;
    a.GetDifferences(b, bits);
    // Of the bits 0 to 11 only 2 and 9 are missing, the styles with own fonts. The list is
    // compared in the order of reporting, which is not sorted.
    EXPECT_EQ(std::vector<unsigned>(bits.begin(), bits.end()),
              (std::vector<unsigned>{0, 1, 6, 10, 3, 4, 5, 7, 8, 11}));
}

TEST_F(DocOptions, OldDocumentsTakeOwnFontsByName) {
    for (uint32_t version : {0x05000000u, 0x05100000u}) {
        DocDrawOpt base(false);
        // Style 1 has another font but no flag, and style 2 has the flag but keeps its font. The
        // two versions must therefore give opposite answers for them.
        Style(base, 1).fontName = "Other";
        SetOwnFont(Style(base, 2), true);
        membuf image;
        Catalog catalog(image, iobuf::kModeWrite, "doc");
        // Has to be set before the options are built, because their constructor decides by the
        // catalog's version.
        catalog.version = version;
        DocDrawOpt doc(&catalog, base);
        const bool old = version < 0x05100000;
        // Below 0x05100000 the flag is worked out from the font name, so style 1 gets an own font
        // and style 2 loses it. From that version on the flags of the base are kept as they are.
        EXPECT_EQ(Style(doc, 1).localFont, old) << std::hex << version;
        EXPECT_EQ(Style(doc, 2).localFont, !old) << std::hex << version;
        EXPECT_FALSE(Style(doc, 3).localFont);
    }
}

TEST_F(DocOptions, GlobalInstances) {
    ASSERT_NE(GrDocOpt::prjOpt, nullptr);
    EXPECT_EQ(GrDocOpt::prjOpt->TextStyleList().Count(), 12u);
    EXPECT_NE(GrDocOpt::prjOpt->CommonText(), nullptr);
    // With no document options set, the project options are the current ones.
    EXPECT_EQ(GrDocOpt::Current(), GrDocOpt::prjOpt);
    DocDrawOpt doc(false);
    GrDocOpt::SetDocOpt(&doc);
    EXPECT_EQ(GrDocOpt::Current(), &doc);
    // The pointer set above leads to an object on the stack, so it must be cleared before the test
    // ends.
    GrDocOpt::SetDocOpt(nullptr);
    EXPECT_TRUE(bool(GrDocOpt::SketchOpt()->s14109));
    // The caller owns the result. A null catalog is accepted, and true asks for the sketch
    // defaults.
    std::unique_ptr<DocDrawOpt> created(CreateDocOptions(nullptr, true));
    ASSERT_TRUE(created);
    EXPECT_TRUE(bool(created->s14109));
    EXPECT_EQ(created->TextStyleList().Count(), 12u);
    created.reset();
}

} // namespace

}  // namespace doc_options_test
