// The plug-in's entry under its second spelling: the suite looks the entry
// up with a leading underscore, as the C calling convention names it on the
// platforms it came from.

#include "predraft/make_predraft.h"

extern "C" PrProcess* MakeApMakePreDraftSpelt(PrProcess* parent, unsigned index) __asm__("_MakeApMakePreDraft");

extern "C" PrProcess* MakeApMakePreDraftSpelt(PrProcess* parent, unsigned index) {
    return MakeApMakePreDraft(parent, index);
}
