// Writes the seed corpus of the round-curve harness with the library's own
// writers: drawing_round_curves_seeds <corpus dir>.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "geometry/curves/line_seg.h"
#include "tests/drawing/model/model_fixture.h"

namespace {

void Save(const std::string& path, uint8_t options, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives every value of the curve a solver index, so that it is stored.
void Register(TaCurve& c, int& next) {
    c.CreateAllParCoords(nullptr);
    ParCoordList used;
    c.GetUsedCoords(&used);
    for (ParCoord* u : used)
        if (u->GetIndex() == -1) u->SetIndex(next++);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    const WsStyleId style(0, WsStyleId::wsOptionStyle);
    MdGeoCircle circle(MbCartPoint(1, 2), 3, style, nullptr);
    MdGeoArc arc(MbArc(MbCartPoint(0, 0), 2.0, 0.5, 2.5, 1), style);
    MdGeoEllipse ellipse(MbEllipse(4, 2, MbCartPoint(1, 1), 0.3), style, nullptr);
    MdGeoEllArc ellArc(MbEllipseArc(MbEllipse(4, 2, MbPlacement()), 2.0, 0.5, -1), style, nullptr);
    MdAnnCircle annCircle(style, MbCartPoint(0, 0), 1);
    MdAnnArc annArc(style, MbArc(MbCartPoint(0, 0), 2.0, 0.0, 1.0, -1));
    annArc.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    annArc.hidePairs.Add(MdHidePair{0.1, 0.3});
    MdAnnEllipse annEllipse(style, ellipse.ellipse);
    MdAnnEllArc annEllArc(style, ellArc.arc);
    auto* bits = new PArray<MbCurve2D>(0, 1, true);
    bits->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    circle.SetBits(bits, nullptr);

    const auto plain = model_test::Bytes([&](writer& out) {
        for (const TaCurve* c : std::initializer_list<const TaCurve*>{
                 &circle, &arc, &ellipse, &ellArc, &annCircle, &annArc, &annEllipse, &annEllArc})
            out.writeObjectPointer(c);
    });
    Save(root + "/all_forms", 0, plain);
    Save(root + "/all_forms_read_only", 8, plain);

    int next = 0;
    for (TaCurve* c : std::initializer_list<TaCurve*>{&circle, &arc, &ellipse, &ellArc}) Register(*c, next);
    const auto withValues = model_test::Bytes([&](writer& out) {
        for (const TaCurve* c : std::initializer_list<const TaCurve*>{&circle, &arc, &ellipse, &ellArc})
            out.writeObjectPointer(c);
    });
    Save(root + "/with_values", 0, withValues);
    Save(root + "/with_values_official", 16, withValues);
    Save(root + "/with_values_at_0x05400002", 2 << 1, withValues);
    Save(root + "/with_values_at_0x05900029", 3 << 1, withValues);
    Save(root + "/with_values_read_only_official", 8 | 16, withValues);
    for (TaCurve* c : std::initializer_list<TaCurve*>{&circle, &arc, &ellipse, &ellArc}) {
        ParCoordList used;
        c->GetUsedCoords(&used);
        for (ParCoord* u : used)
            if (u->GetIndex() >= 0) u->SetIndex(-1);
    }
    return 0;
}
