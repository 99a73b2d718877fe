// Writes the seed corpus of the dimension harness with the library's own
// writers: drawing_dimensions_seeds <corpus dir>.
#include <cstdio>
#include <string>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/arc_dim.h"
#include "drawing/dimensions/break_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/ordinate_dim.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "fuzz/drawing_dimensions/dimensions_fuzz.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_text.h"

// Builds the dimensions as locals around one view, turns groups of them into stream bytes and
// saves those under several option bytes. The corpus folder must exist beforehand, since SaveSeed
// opens its files with std::ofstream, which creates no folders.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    MdAbstractView view;

    MdLinDim aligned(view, "h14");
    aligned.obliqueAngle = 15;
    aligned.projLength = -3;
    aligned.BaseInit(MbCartPoint(0, 0), MbCartPoint(25, 0));
    MbCartPoint where(12, 10);
    aligned.InitDimLineAndText(where);
    // The deviations fit the designation: the base points are 25 apart, and h14 for sizes over 18
    // up to 30 mm runs from 0 down to -0.52.
    aligned.text.FirstLine()->CreateStrToleranceSubSup(&aligned.designation, 0.0, -0.52);
    aligned.text.FirstLine()->brackets = 1;
    aligned.text.FirstLine()->SetSpecSymbol(1);

    MdLinDim shelved(view, "");
    // Clears this one flag and keeps the others. The ~ works on a promoted int, so the cast cuts
    // the mask back to eight bits.
    shelved.linFlags &= uint8_t(~MdLinDim::kAligned);
    shelved.BaseInit(MbCartPoint(5, 5), MbCartPoint(5, 30));
    // The shelf is set before InitDimLineAndText, so that the layout runs with it in place.
    shelved.shelf = new MdShelf(0, nullptr, nullptr);
    MbCartPoint beside(-10, 40);
    shelved.InitDimLineAndText(beside);
    ParCoordList coords;
    shelved.GetOrCreateParPoint(0, &coords);
    shelved.GetOrCreateParPoint(1, &coords);
    for (ParCoord* c : coords) c->SetIndex(0);

    MdLinDim2Obj between(view, "");
    between.Init1(MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(3, -5), MbCartPoint(5, 2), &view);

    // The ranges join end to end, 0 to 3, 3 to 6 and 6 to 10, with the H7 deviations of +0.010,
    // +0.012 and +0.015 above zero. The count given to the table must match the array.
    const One_Qual_Rec records[] = {{0, 3, 0.010f, 0.0f}, {3, 6, 0.012f, 0.0f}, {6, 10, 0.015f, 0.0f}};
    const QualityContens table(records, 3);

    const std::string dims = fuzz::StreamBytes([&](writer& out) {
        out.writeObjectPointer(&aligned);
        out.writeObjectPointer(&shelved);
        out.writeObjectPointer(&between);
    });
    fuzz::SaveSeed(root + "/linear_dimensions", 0, dims);
    // The same bytes read as the older layouts see them.
    fuzz::SaveSeed(root + "/linear_dimensions_at_0x05300002", 1 << 1, dims);
    // The option is an index into the table of PickVersion, shifted past bit 0: 2 << 1 is 4, and
    // (4 >> 1) & 7 gives entry 2, 0x05400001. Reordering that table would leave these file names
    // telling the wrong version.
    fuzz::SaveSeed(root + "/linear_dimensions_at_0x05400001", 2 << 1, dims);
    fuzz::SaveSeed(root + "/linear_dimensions_at_0x05900053", 4 << 1, dims);
    // The line and the table are written as objects of the stream themselves, because the harness
    // looks for them only among the objects it reads directly.
    fuzz::SaveSeed(root + "/text_line_and_table", 0, fuzz::StreamBytes([&](writer& out) {
                       out.writeObjectPointer(&aligned.text);
                       out.writeObjectPointer(aligned.text.FirstLine());
                       out.writeObjectPointer(&table);
                   }));

    // The other kinds, each after the curves of the view it stands on (the
    // curves go first, as the view's list writes them, so that the
    // dimensions refer back to them).
    const WsStyleId thin(1, WsStyleId::wsOptionStyle);
    // Both segments start at the origin and are 10 long; seg points straight up and seg2 along (8,
    // 6), about 36.9 degrees, so the angular dimensions get a corner of about 53.1 degrees.
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(0, 10), thin, &view);
    MdGeoLineSeg seg2(MbCartPoint(0, 0), MbCartPoint(8, 6), thin, &view);
    MdGeoCircle circle(MbCartPoint(5, 5), 10, thin, &view);
    MdGeoArc arc(MbArc(MbCartPoint(0, 0), 10, 0, 1.5, 1), thin);
    // Unlike the other curves, the arc was built without a view, so its owner is set by hand.
    arc.SetOwner(&view);

    MdLinBreakDim broken(&view, "");
    broken.Init(&seg, MbCartPoint(), MbCartPoint(), MbCartPoint(15, 12));
    MdDiamDim diameter(&view, "H7");
    diameter.SetBaseCurve(&arc, true);
    // This point lies about 11.3 from the arc's centre, beyond its radius of 10.
    const MbCartPoint outside(-8, -8);
    diameter.ConstructAllPrimitives(&view, &outside, nullptr);
    MdRadiusDim radius(&view, "");
    radius.shelf = new MdShelf(0, nullptr, nullptr);
    radius.SetBaseCurve(&circle, true);
    MdRadBreakDim stepped(&view, "");
    stepped.SetBaseCurve(&circle, true);

    MdAngDim angle(&view, true);
    // Both segments must be set before InitFromBaseCurves, which takes the geometry of the angle
    // from them.
    angle.baseSegment1 = &seg;
    angle.baseSegment2 = &seg2;
    const double r = 20;
    angle.InitFromBaseCurves(nullptr, &r);
    const float beyond = 2.5f;
    angle.CalcTextPositionWithoutShelf(&beyond);
    MdAngBreakDim half(&view);
    half.baseSegment1 = &seg;
    half.baseSegment2 = &seg2;
    half.InitFromBaseCurves(nullptr, &r);
    MdArcDim length(&view);
    length.arcFlags = MdArcDim::kPointer;
    // This call sees only the bare geometry, arc.arc; the link to the curve object, which the
    // stream refers back to, is made by SetBaseCurve below.
    length.InitFromArc(&view, arc.arc, 15, false);
    length.SetBaseCurve(&arc, false);
    MdOrdinateDim level(&view);
    const MbCartPoint zero(0, -1250);
    level.BaseInit(&view, MbCartPoint(3, 0), &zero);
    level.InitTextPos(&view, MbCartPoint(-30, 8));

    // Returns the bytes without an option byte, so one result can be saved for several versions.
    // Each curve that a dimension stands on belongs in the first list. WritingBeginEnd(true)
    // reaches all the dimensions before the first byte is written, and the matching false follows
    // the last.
    const auto withCurves = [&](std::initializer_list<TaCurve*> curves, std::initializer_list<MdViewObj*> dims) {
        for (MdViewObj* d : dims) d->WritingBeginEnd(true);
        const std::string bytes = fuzz::StreamBytes([&](writer& out) {
            for (TaCurve* c : curves) out.writeObjectPointer(c);
            for (MdViewObj* d : dims) out.writeObjectPointer(d);
        });
        for (MdViewObj* d : dims) d->WritingBeginEnd(false);
        return bytes;
    };
    // Three curves and four dimensions make seven objects, within the eight the harness reads;
    // with two more, the last would be left unread.
    const std::string circles = withCurves({&seg, &circle, &arc}, {&broken, &diameter, &radius, &stepped});
    fuzz::SaveSeed(root + "/break_and_circle_dimensions", 0, circles);
    fuzz::SaveSeed(root + "/break_and_circle_dimensions_at_0x05400001", 2 << 1, circles);
    const std::string angles = withCurves({&seg, &seg2, &arc}, {&angle, &half, &length, &level});
    fuzz::SaveSeed(root + "/angular_and_ordinate_dimensions", 0, angles);
    fuzz::SaveSeed(root + "/angular_and_ordinate_dimensions_at_0x05300002", 1 << 1, angles);
    return 0;
}
