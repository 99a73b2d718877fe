// Arbitrary bytes as line style content: a dash pattern (option bits 1-2 =
// 0), a user curve style (1) or a document's local style container (2). The
// stream version is picked by bits 3-4 among the gates of the pattern form.
// What was read is painted along a segment and a circle (so the pattern walk
// runs on whatever lengths the stream holds), measured and written back.
#include <memory>

#include "drawing/model/curve_styles.h"
#include "drawing/model/painters.h"
#include "fuzz/support/object_input.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "storage/membuf.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

void Paint(GrDashCurveData& dash) {
    model_test::PaintScope scope(3.0);
    CurvePainters::Geo->PutNoncontLineSeg(dash, MbLineSeg(MbCartPoint(-3, 1), MbCartPoint(40, 7)));
    CurvePainters::Geo->PutNoncontLineSeg(dash, MbLineSeg(MbCartPoint(0, 0), 30, -12));
    SArray<MdHidePair> pairs;
    pairs.Add({2, 5});
    CurvePainters::Geo->PutNoncontLineSeg(dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(20, 0)), pairs);
    MdDrawPolygon cache;
    const MbCircle circle(MbCartPoint(1, 1), 9);
    CurvePainters::Geo->PutNoncontCurve(dash, circle, &cache);
    CurvePainters::Geo->PutNoncontCurve(dash, circle, nullptr);
    MdCalcGabData data;
    GrCurveGabCalculator calculator(&data, &dash, &circle, true);
    (void)CurvePainters::Geo->PossibleSolidDrawing(dash);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    static const uint32_t versions[] = {0, 0x05600000, 0x05700006, 0x05800001};
    if (uint32_t v = versions[(input.options() >> 3) & 3]) input.in().setVersion(v);
    membuf image;
    writer out(image, 0);
    switch ((input.options() >> 1) & 3) {
    case 0: {
        GrDashCurveData* dash = nullptr;
        input.in() >> dash;
        std::unique_ptr<GrDashCurveData> owned(dash);
        if (dash) {
            Paint(*dash);
            GrDashCurveData copy(*dash);
            (void)(copy == *dash);
        }
        out << dash;
        break;
    }
    case 1: {
        GrUserCurveStyle* style = nullptr;
        input.in() >> style;
        std::unique_ptr<GrUserCurveStyle> owned(style);
        if (style) {
            if (style->GetDash()) Paint(*style->GetDash());
            std::unique_ptr<WsStyle> copy(style->Duplicate());
            (void)(*copy == *style);
        }
        out << static_cast<const GrUserCurveStyle*>(style);
        break;
    }
    default: {
        GrLocalCurveStylesContainer* local = nullptr;
        input.in() >> local;
        std::unique_ptr<GrLocalCurveStylesContainer> owned(local);
        if (local) {
            GrCurveStylesBank* bank = GrCurveStylesBank::Get();
            WsStyleDefinitionContainer* previous = bank->SetLocalStyles(local);
            for (WsStyleDefinition* def : *local)
                if (def) {
                    if (GrDashCurveData* dash = bank->GetDash(def->GetId())) Paint(*dash);
                    (void)bank->GetPen(def->GetId());
                }
            local->SetPaperPenMode(0.5f, true, false);
            local->SetScreenPenMode();
            bank->SetLocalStyles(previous);
        }
        out << static_cast<const GrLocalCurveStylesContainer*>(local);
        break;
    }
    }
    return 0;
}
