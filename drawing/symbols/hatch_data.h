#pragma once
// The parameters of one hatch, carried between the hatch object, its builder,
// commands and files.
//
// GrHatchData: step (mm on the sheet), angle (degrees), base point, band
// width (0 hatches the whole area), colour (0xFF000000 the free colour: the
// style's or the pen's) and whether the angle is measured on the sheet.
// GrHatchNumbData: a hatch style id, its data and the scale-with-step bit.
//
// Stream form of GrHatchData (always written in the newest layout):
//   f32 step; angle f32 (from 0x05000001; earlier i16 whole degrees);
//   f64 x, f64 y; f32 width; u32 colour (from 0x05400002; earlier the free
//   colour); u8 sheet angle (from 0x05900045; earlier true).
// Stream form of GrHatchNumbData:
//   u16 id; then
//   above 0x05900045 (and always when writing): GrHatchData, u8 scale bit;
//   0x05000002 .. 0x05900045: f32 step, f32 angle, point, f32 width, u8
//     scale bit, colour (from 0x05400002), sheet angle (from 0x05900045);
//   before 0x05000002: u8 presence bits and only the fields present
//     (bit 0 step, bit 1 angle, bit 2 point, bit 3 width); absent fields 0,
//     scale bit clear, free colour, sheet angle true.
#include <cstdint>

#include "documents/style_id.h"
#include "geometry/curves/mb_cart_point.h"

class reader;
class writer;

// The free colour: the colour of the style or of the pen.
inline constexpr unsigned long kFreeColor = 0xFF000000;
// For colour fills: the background colour of the work window.
inline constexpr unsigned long kWorkWindowColor = 0xFE000000;
// Magnitudes not above this are zero (widths, steps).
inline constexpr float kHatchFloatEps = 1.1920929e-7f; // 2^-23

// Every colour but the free colour is a set colour.
inline bool IsStrictColor(unsigned long color) { return color != kFreeColor; }
inline void SetFreeColor(unsigned long& color) { color = kFreeColor; }

// The stream versions that changed the hatch forms.
namespace hatch_versions {
inline constexpr uint32_t kFloatAngle = 0x05000001;
inline constexpr uint32_t kNewLayout = 0x05000002;
inline constexpr uint32_t kAssCurves = 0x05300002;
inline constexpr uint32_t kPointRegions = 0x05400001;
inline constexpr uint32_t kColor = 0x05400002;
inline constexpr uint32_t kSheetAngle = 0x05900045;
} // namespace hatch_versions

class GrHatchData {
public:
    GrHatchData() = default;
    // A null point gives (0, 0); the width is cut to 0 up to 2^-23.
    GrHatchData(float step, float angle, float width, const MbCartPoint* point, unsigned long color);

    bool operator==(const GrHatchData& other) const;
    bool operator!=(const GrHatchData& other) const { return !(*this == other); }

    float step = 0.0f;
    float angle = 0.0f;
    MbCartPoint point;
    float width = 0.0f;
    unsigned long color = kFreeColor;
    bool sheetAngle = true;
};

// The width cut to 0 when its magnitude is not above 2^-23.
float CutHatchWidth(float width);

void ReadHatchData(reader& in, GrHatchData& data);
void WriteHatchData(writer& out, const GrHatchData& data);

class GrHatchNumbData {
public:
    GrHatchNumbData() = default;
    GrHatchNumbData(const WsStyleId& id, float step, float angle, float width, const MbCartPoint* point,
                    unsigned long color, bool scaleWithStep);
    GrHatchNumbData(const WsStyleId& id, const GrHatchData& data, bool scaleWithStep)
        : id(id), data(data), scaleWithStep(scaleWithStep) {}
    GrHatchNumbData(const GrHatchNumbData& other) = default;
    GrHatchNumbData& operator=(const GrHatchNumbData& other) = default;

    void Init(const WsStyleId& id, float step, float angle, float width, const MbCartPoint& point,
              unsigned long color, bool scaleWithStep);
    // The id; from a hatch builder of the hatch styles bank also its initial
    // data and its scale-with-step bit (the colour fill changes only the id).
    GrHatchNumbData& operator=(const WsStyleId& id);

    WsStyleId id;
    GrHatchData data;
    bool scaleWithStep = false;
};

reader& ReadHatchNumbData(reader& in, GrHatchNumbData& data);
writer& WriteHatchNumbData(writer& out, const GrHatchNumbData& data);
