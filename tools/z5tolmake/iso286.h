#pragma once
// A small table of ISO 286 limit deviations for sizes up to 180 mm: the
// holes H7, H8, H11 (group 1) and the shafts h6, f7, g6, js6, k6, h7, h14, e8
// (group 2), in the lists of the fits library.
#include <vector>

#include "drawing/dimensions/fits.h"

std::vector<QualityEntry> Iso286Fits();
