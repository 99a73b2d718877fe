#pragma once
// A length option of the drawing options in force (the document's, else the
// project's), in millimetres; the fallback when there are no options or the
// stored value is not a usable length.
#include <cmath>

#include "drawing/model/doc_options.h"

inline double AnnLengthOption(ItPrj_<float> DocDrawOpt::*item, double fallback) {
    const DocDrawOpt* opt = GrDocOpt::Current();
    if (!opt) return fallback;
    const double v = double((opt->*item).value);
    return std::isfinite(v) && v >= 0.0 && v < 1.0e6 ? v : fallback;
}

inline int AnnIntOption(ItPrj_<int> DocDrawOpt::*item, int fallback) {
    const DocDrawOpt* opt = GrDocOpt::Current();
    return opt ? (opt->*item).value : fallback;
}
