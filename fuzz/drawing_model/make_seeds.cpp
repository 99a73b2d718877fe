// Writes the seed corpora of the drawing-model harnesses with the library's
// own writers: drawing_model_seeds <corpus root> (writes layers/, list/,
// view/ and macro/ below it).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/doc_options.h"
#include "tests/drawing/model/paint_fixture.h"
#include "drawing/model/layers.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "tests/drawing/model/model_fixture.h"

using model_test::FixtureObj;

namespace {

// Puts the option byte in front of the payload, because the harnesses take byte 0 as their
// options. A value of 0 selects entry 0 of their version tables, which leaves the stream's version
// alone. The stream creates no folders and its state is not checked, so the target folder must
// exist beforehand or the seed is dropped without a message.
void Save(const std::string& path, uint8_t options, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds a new heap macro with three children, one of them an auxiliary line with a default
// rectangle. The two flags switch the optional parts on separately, so a caller can get a macro
// with neither, either or both. The caller takes over the result: main deletes the ones it writes
// alone, and FillList hands its one to a list.
MdMacroObj* SampleMacro(bool placed, bool block) {
    auto* macro = new MdMacroObj(nullptr, 255);
    macro->GetObjs()->Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 2, 1), 1), *macro);
    macro->GetObjs()->Add(*new FixtureObj(mdk_Annotation, mdt_Text, MbRect(1, 1, 3, 2)), *macro);
    macro->GetObjs()->Add(*new FixtureObj(mdk_Geometric, mdt_AuxLine, MbRect()), *macro);
    if (placed) {
        // An origin with two axes, here a quarter turn: local point (2, 1) lands at (5, 5) + 2*(0,
        // 1) + 1*(-1, 0) = (4, 7).
        const MbPlacement at({5, 5}, {0, 1}, {-1, 0});
        macro->SetPlacement(&at);
    }
    if (block) {
        uint8_t bytes[] = {1, 2, 3, 4, 5};
        macro->SetLibParsContainer(bytes, 5, true);
        macro->MdLibParametersOwner::InitFlags(7);
    }
    return macro;
}

// Gives the list and view seeds the same contents: plain objects of both kinds, an auxiliary line,
// and a nested macro that has both its placement and its block.
void FillList(MdObjectsList& list, MdObjOwner& owner) {
    list.Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, MbRect(-3, -3, 4, 4), 0), owner);
    list.Add(*new FixtureObj(mdk_Annotation, mdt_LinDim, MbRect(0, 0, 9, 9), 1), owner);
    list.Add(*new FixtureObj(mdk_Geometric, mdt_AuxLine, MbRect()), owner);
    list.Add(*SampleMacro(true, true), owner);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus root>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];

    MdLayersContainer layers;
    layers.CreateNewLayer(0, 0);
    layers.Add(*new MdLayer(4, 0x1234, "hidden", MoViewAndLayerState::kHidden));
    layers.Add(*new MdLayer(4, 7, "second", MoViewAndLayerState::kCurrent));
    const MdUserCoordSystem ucs(MbPlacement({1, 2}, {0, 1}, {-1, 0}), "ucs", 1);
    // The coordinate system follows the layers in one stream and goes out as a pointer, since the
    // harness reads it back into a pointer.
    Save(root + "/layers/two_layers_and_ucs", 0,
         model_test::Bytes([&](writer& out) { out << layers << &ucs; }));

    model_test::PlainOwner owner;
    MdObjectsList list;
    FillList(list, owner);
    Save(root + "/objects_list/all_groups", 0, model_test::Bytes([&](writer& out) { out << list; }));

    MdAbstractView view;
    view.SetPlacements(0.5f, MbPlacement({10, 0}, {0, 1}, {-1, 0}), MbPlacement({1, 1}, {1, 0}, {0, 1}));
    FillList(view.GetObjects(), view);
    Save(root + "/view/scaled_view", 0,
         model_test::Bytes([&](writer& out) { MdAbstractView::Write(out, &view); }));

    // Four seeds: free, free_block, placed and placed_block.
    for (bool placed : {false, true})
        for (bool block : {false, true}) {
            MdMacroObj* macro = SampleMacro(placed, block);
            const std::string name = std::string(placed ? "placed" : "free") + (block ? "_block" : "");
            // Written through the object pointer call, as the macro harness begins by reading an
            // object pointer.
            const std::vector<uint8_t> bytes =
                model_test::Bytes([&](writer& out) { out.writeObjectPointer(macro); });
            Save(root + "/macro/" + name, 0, bytes);
            delete macro;
        }
    // An old stream with an i16 block size and no placement byte, read as
    // version 0x05900001 (options bits 1-2 = 2) or 0x058000F5 (1).
    MdMacroObj* old = SampleMacro(false, false);
    std::vector<uint8_t> bytes = model_test::Bytes([&](writer& out) { out.writeObjectPointer(old); });
    delete old;
    // Five bytes are the 4-byte size plus the one placement byte. They are the tail only because
    // this macro was made with no block and no placement; adding either to it would make the cut
    // fall elsewhere.
    bytes.resize(bytes.size() - 5); // drop the u32 size and the placement byte
    // The size 3 as two bytes, low byte first, then the three block bytes of 9 and a closing 0.
    bytes.insert(bytes.end(), {3, 0, 9, 9, 9, 0});
    // Option byte 4: (4 >> 1) & 3 = 2, which picks 0x05900001.
    Save(root + "/macro/old_narrow_size", 2 << 1, bytes);

    // Line styles: a pattern with a picture, an old pattern of float pairs
    // (read at version 0x05600000, option bits 3-4 = 1), a user style and a
    // local container.
    GrDashCurveData* dash = model_test::MakeDash({8, 2, 1, 2}, true);
    auto* picture = new GrCurveFontPicture(1, 0.5f);
    picture->fills.Add(model_test::Square(1));
    picture->outlines.Add(model_test::Square(1));
    picture->CalculateGabarit();
    dash->SetPicture(1, picture);
    Save(root + "/line_styles/pattern_with_picture", 0, model_test::Bytes([&](writer& out) { out << dash; }));
    std::vector<uint8_t> pairs = {1, 2, 0, 0, 0};
    // The floats are copied in the byte order of the machine that runs this. The seed's payload
    // comes to 5 + 5 * 4 + 1 = 26 bytes.
    for (float v : {4.0f, 2.0f, 1.0f, 2.0f, 0.0f}) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        pairs.insert(pairs.end(), p, p + 4);
    }
    pairs.push_back(1);
    // Option byte 8 serves both fields: (8 >> 3) & 3 = 1 picks the version, and (8 >> 1) & 3 = 0
    // keeps the dash pattern form.
    Save(root + "/line_styles/old_pairs", 1 << 3, pairs);
    // The style gets its own copy of the pattern, so dash can still be deleted at the end.
    GrUserCurveStyle style("user", GrPen(0xFF0000, 2, 0.35f, 1), new GrDashCurveData(*dash), true);
    style.SetPenKind(2);
    Save(root + "/line_styles/user_style", 1 << 1,
         model_test::Bytes([&](writer& out) { out << static_cast<const GrUserCurveStyle*>(&style); }));
    GrLocalCurveStylesContainer local;
    // A duplicate goes in because style itself lives on the stack, while the container is given
    // heap definitions.
    local.Add(*new GrUserCurveStyleDefinition(style.Duplicate()), false, WsStyleId::wsLocalStyle);
    local.Add(*new GrUserCurveStyleLibDefinition(nullptr, "lines.lcs"), false, WsStyleId::wsLocalStyle);
    // Option byte 4 gives form 2, the container, and version index 0.
    Save(root + "/line_styles/local_container", 2 << 1, model_test::Bytes([&](writer& out) {
             out << static_cast<const GrLocalCurveStylesContainer*>(&local);
         }));
    delete dash;

    // Document drawing options, current form and the form of 0x05800011
    // (option bits 1-3 = 4), with the text library's style items.
    {
        DocDrawOpt options(false);
        options.f14081 = 6.0f;
        options.s14112 = true;
        Save(root + "/doc_options/current", 0,
             model_test::Bytes([&](writer& out) { options.SimpleWrite(out); }));
        // Made by the same call as the seed above; the option byte 8 is what sends the harness to
        // entry 4, (8 >> 1) & 7, of its version table.
        std::vector<uint8_t> old = model_test::Bytes([&](writer& out) { options.SimpleWrite(out); });
        Save(root + "/doc_options/whole_at_0x05800011", 4 << 1, old);
    }
    return 0;
}
