#pragma once

// The hatch record a section carries: a hatch style id, the hatch data its
// sample and its hatch are drawn with, and a flag. The drawing library's
// hatching does not hold this record yet; the plug-in keeps it here and only
// copies it, passing it on unchanged.

#include "documents/style_id.h"
#include "geometry/curves/mb_cart_point.h"

struct GrHatchData {
    float step = 0.0f;
    float angle = 0.0f;
    float third = 0.0f;
    MbCartPoint point;
    unsigned long colour = 0;
};

struct GrHatchNumbData {
    GrHatchNumbData(const WsStyleId& style, float step, float angle, float third, MbCartPoint* point,
                    unsigned long colour, bool flag)
        : id(style), flag(flag) {
        data.step = step;
        data.angle = angle;
        data.third = third;
        if (point) data.point = *point;
        data.colour = colour;
    }
    GrHatchNumbData(const GrHatchNumbData&) = default;
    GrHatchNumbData& operator=(const GrHatchNumbData&) = default;

    WsStyleId id;
    GrHatchData data;
    bool flag = false;
};
