#pragma once
// The sample rich text of the richtext tool (also the seed of the fuzz
// targets and the input of the tests that cut streams short): every modifier
// kind, numbering with an own font, two frames.
#include "storage/containers/parray.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_text.h"

TeText* MakeSampleText();

// A sample modifier program file's records: a coordinate program for the end
// of user modifier 1 and a font program for its begin.
void MakeSamplePrograms(PArray<TeSSymTitle>& titles, PArray<TeSSymIntr>& programs);
