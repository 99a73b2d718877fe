// Writes the seed corpus of the dimension harness with the library's own
// writers: drawing_dimensions_seeds <corpus dir>.
#include <cstdio>
#include <string>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_dimensions/dimensions_fuzz.h"
#include "fuzz/support/object_input.h"
#include "text/engine/te_text.h"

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
    aligned.text.FirstLine()->CreateStrToleranceSubSup(&aligned.designation, 0.0, -0.52);
    aligned.text.FirstLine()->brackets = 1;
    aligned.text.FirstLine()->SetSpecSymbol(1);

    MdLinDim shelved(view, "");
    shelved.linFlags &= uint8_t(~MdLinDim::kAligned);
    shelved.BaseInit(MbCartPoint(5, 5), MbCartPoint(5, 30));
    shelved.shelf = new MdShelf(0, nullptr, nullptr);
    MbCartPoint beside(-10, 40);
    shelved.InitDimLineAndText(beside);
    ParCoordList coords;
    shelved.GetOrCreateParPoint(0, &coords);
    shelved.GetOrCreateParPoint(1, &coords);
    for (ParCoord* c : coords) c->SetIndex(0);

    MdLinDim2Obj between(view, "");
    between.Init1(MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(3, -5), MbCartPoint(5, 2), &view);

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
    fuzz::SaveSeed(root + "/linear_dimensions_at_0x05400001", 2 << 1, dims);
    fuzz::SaveSeed(root + "/linear_dimensions_at_0x05900053", 4 << 1, dims);
    fuzz::SaveSeed(root + "/text_line_and_table", 0, fuzz::StreamBytes([&](writer& out) {
                       out.writeObjectPointer(&aligned.text);
                       out.writeObjectPointer(aligned.text.FirstLine());
                       out.writeObjectPointer(&table);
                   }));
    return 0;
}
