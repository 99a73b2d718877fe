/*
 * Builds two joined segments, an annotation segment, two points and a construction line in the
 * caller's view, and registers coordinates with its model only once the objects are linked.
 */
#pragma once
// A view holding one curve object of every stored kind, with shared and
// registered coordinates, drawing bits, hide pairs and terminators.
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/point_obj.h"
#include "tests/drawing/constraints/constraints_fixture.h"

inline void FillShapes(constraints_test::SampleView& view) {
    using constraints_test::Pt;
    const WsStyleId solid(1, WsStyleId::wsOptionStyle);
    auto* a = view.Add(new MdGeoLineSeg(MbCartPoint(0, 0), MbCartPoint(4, 1), solid, nullptr));
    auto* b = view.Add(new MdGeoLineSeg(MbCartPoint(4, 1), MbCartPoint(8, 3), solid, nullptr));
    // Makes b start on a's own end coordinate objects, not on equal copies: both points are (4,
    // 1), so the swap moves nothing.
    Pt(*b, 0)->ReplaceCoords(*Pt(*a, 1)->x, *Pt(*a, 1)->y, *b);
    // The pieces split a at its midpoint (2, 0.5): the first half goes in as visible, the second
    // as hidden, with no gap between them.
    auto* visible = new PArray<MbCurve2D>(0, 1, true);
    visible->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 0.5)));
    auto* hidden = new PArray<MbCurve2D>(0, 1, true);
    hidden->Add(new MbLineSeg(MbCartPoint(2, 0.5), MbCartPoint(4, 1)));
    a->SetBits(visible, hidden);
    auto* ann = view.Add(new MdAnnLineSeg(solid, MbCartPoint(0, 5), MbCartPoint(10, 5)));
    ann->beginTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    ann->endTerminator = WsStyleId(60, WsStyleId::wsOptionStyle);
    ann->AddHidePair(1, 2);
    ann->AddHidePair(4, 6);
    const MbCartPoint at(3, 3);
    const WsStyleId cross(3, WsStyleId::wsOptionStyle);
    auto* point = view.Add(new MdGeoPoint(&at, &cross, nullptr));
    view.Add(new MdAnnPoint(MbCartPoint(1, 1), cross));
    auto* aux = view.Add(new TaAuxLine(MbCartPoint(0, 5), 0.3, nullptr));
    // Must precede the NormalAngle() calls below, whose result is dereferenced unchecked.
    aux->CreateAllParCoords(nullptr);
    view.RegisterAll(*a, 2);
    view.RegisterAll(*point, 1);
    view.model->Register(*aux->NormalAngle());
    aux->NormalAngle()->SetFreeCoordinate();
}
