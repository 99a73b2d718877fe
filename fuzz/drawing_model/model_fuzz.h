#pragma once
// What the drawing-model harnesses do with what they read: extents of the
// whole and of what is shown, a walk, a painting pass through a tool, the
// notifications, and writing it all back.
#include "drawing/model/layers.h"
#include "drawing/model/objects_list.h"
#include "storage/membuf.h"
#include "tests/drawing/model/model_fixture.h"

namespace fuzz {

// The stream version byte 0 of the input picks beside its bit 0: bits 1-2
// choose among the gates of the macro stream.
inline void PickVersion(reader& in, uint8_t options) {
    static const uint32_t versions[] = {0, 0x058000F5, 0x05900001, 0x05900021};
    if (uint32_t v = versions[(options >> 1) & 3]) in.setVersion(v);
}

inline void ExerciseList(MdObjectsList& list, MdObjOwner& owner) {
    list.ReadingEnd(owner);
    MdLayersContainer layers;
    layers.CreateNewLayer(0, 0);
    layers.CreateNewLayer(1, MoViewAndLayerState::kHidden);
    MdCalcGabData all, shown, detailed;
    list.AddYourGabarit(detailed, true);
    GrFilter filter(nullptr, nullptr, GrFilter::kHiddenLayersPass);
    list.CalcViewedGab(shown, layers, &filter);
    list.CalculateGabarit();
    list.AddYourGabarit(all, false);
    int n = 0;
    for (MdOLIterator it(list, MdOLIterator::All); it && n < 100000; ++it, ++n)
        (void)it.Current()->GetObjType();
    (void)list.HasAuxLines();
    model_test::TestTool tool;
    tool.BeginDraw(-100, -100, 100, 100);
    tool.GeoClips().Add(new MbRect(-10, -10, 10, 10));
    MdViewObj::currentLayersContainer = &layers;
    for (MdOLIterator it(list, MdOLIterator::All); it; ++it) it.Current()->Out();
    MdViewObj::currentLayersContainer = nullptr;
    list.OptionChanged(1);
    list.WritingBeginEnd(true);
    membuf image;
    writer out(image, 0);
    out << list;
    list.WritingBeginEnd(false);
}

} // namespace fuzz
