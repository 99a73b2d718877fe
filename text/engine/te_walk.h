#pragma once
// The walk over a line that measuring and painting share (engine internal):
// for each modifier in list order, the run of characters since the previous
// modifier's position goes to onRun(first, count) when the position moved,
// then the modifier to onModifier; the engine's current modifier index
// follows the walk. The tail after the last modifier goes to
// onRun(first, 0xFFFFFFFF). Positions past the end of the text count as the
// end. The walk leaves the cursor and font stacks as it found them.
#include <algorithm>

#include "text/engine/te_line.h"

template <class RunFn, class ModifierFn>
void TeWalkLine(TeTextLine& line, RunFn onRun, ModifierFn onModifier) {
    const TeStackScope stacks;
    uint32_t& i = *TeEngine::GetTecI();
    const uint32_t length = uint32_t(line.text.size());
    uint32_t prev = 0;
    for (i = 0; i < line.modifiers.Count(); ++i) {
        TeModify& m = *line.modifiers[i];
        const uint32_t p = std::min(m.position, length);
        if (p != prev) {
            onRun(prev, p - prev);
            prev = p;
        }
        onModifier(m);
    }
    onRun(prev, 0xFFFFFFFFu);
}
