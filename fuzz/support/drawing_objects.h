#pragma once
// What the harnesses of drawing objects do with every object they read after
// their own checks: a copy assigned from it, the option changes given, a
// turn with a shift and a mirror as both transformations; and writing an
// object back.
#include <initializer_list>
#include <memory>

#include "drawing/model/view_obj.h"
#include "fuzz/support/object_input.h"
#include "geometry/curves/mb_matrix.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace fuzz {

inline void CopyChangeAndTransform(MdViewObj& obj, std::initializer_list<long> optionChanges) {
    std::unique_ptr<PrObject> copy(obj.Duplicate());
    if (copy) copy->Assign(obj);
    for (long id : optionChanges) (void)obj.OptionChanged(id);
    MbMatrix mirror;
    mirror.ScaleX(-1.0);
    MbMatrix turn;
    turn.Rotate(0.5);
    turn.Move(3, 4);
    obj.Transform(turn, turn);
    obj.Transform(mirror, mirror);
}

} // namespace fuzz
