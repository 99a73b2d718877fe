/*
 * Compares hatch parameters, fills them from a hatch style and moves them through streams. Reading
 * picks the layout by the stream's version and gathers the parameters in locals, storing them only
 * while the stream is still good, so a failed read never leaves a half-filled GrHatchData. Writing
 * knows one layout, the newest. The GrHatchNumbData routines wrap the GrHatchData ones with the
 * style id and the scale bit.
 */
#include "drawing/symbols/hatch_data.h"

#include <cmath>

#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

using namespace hatch_versions;

float CutHatchWidth(float width) { return std::fabs(width) > kHatchFloatEps ? width : 0.0f; }

GrHatchData::GrHatchData(float step, float angle, float width, const MbCartPoint* point, unsigned long color)
    : step(step), angle(angle), point(point ? *point : MbCartPoint()), width(CutHatchWidth(width)),
      color(color) {}

// Only the point is compared with a tolerance; step, angle, width and colour must match exactly,
// so a tiny rounding difference in a step makes two hatches unequal.
bool GrHatchData::operator==(const GrHatchData& other) const {
    return step == other.step && angle == other.angle && width == other.width && color == other.color &&
           sheetAngle == other.sheetAngle && std::fabs(point.x - other.point.x) < Math::LengthEps &&
           std::fabs(point.y - other.point.y) < Math::LengthEps;
}

namespace {

void ReadAngle(reader& in, float& angle) {
    if (in.version() >= kFloatAngle) {
        in >> angle;
    } else {
        short whole = 0;
        in >> whole;
        angle = float(whole);
    }
}

void ReadPoint(reader& in, MbCartPoint& p) { in >> p.x >> p.y; }

} // namespace

void ReadHatchData(reader& in, GrHatchData& data) {
    if (!in.good()) return;
    float step = data.step, angle = data.angle, width = data.width;
    MbCartPoint point = data.point;
    in >> step;
    ReadAngle(in, angle);
    ReadPoint(in, point);
    in >> width;
    // Colour and sheet flag start from the defaults, not from data: an older stream resets them
    // instead of keeping what the caller had.
    unsigned long color = kFreeColor;
    if (in.version() >= kColor) in >> color;
    bool sheet = true;
    if (in.version() >= kSheetAngle) in >> sheet;
    if (!in.good()) return;
    data.step = step;
    data.angle = angle;
    data.point = point;
    data.width = width;
    data.color = color;
    data.sheetAngle = sheet;
}

void WriteHatchData(writer& out, const GrHatchData& data) {
    out << data.step << data.angle << data.point.x << data.point.y << data.width << data.color
        << data.sheetAngle;
}

GrHatchNumbData::GrHatchNumbData(const WsStyleId& id, float step, float angle, float width,
                                 const MbCartPoint* point, unsigned long color, bool scaleWithStep)
    : id(id), data(step, angle, width, point, color), scaleWithStep(scaleWithStep) {}

void GrHatchNumbData::Init(const WsStyleId& newId, float step, float angle, float width,
                           const MbCartPoint& point, unsigned long color, bool scale) {
    id = newId;
    data = GrHatchData(step, angle, width, &point, color);
    scaleWithStep = scale;
}

GrHatchNumbData& GrHatchNumbData::operator=(const WsStyleId& newId) {
    id = newId;
    // The cast gives null for a style that is no line or arc builder, such as the colour fill;
    // data and scale bit then stay as they were. EnsureInit has to come first, because a built-in
    // style gets its initial data only when its pattern is parsed.
    if (auto* builder = dynamic_cast<TaHatchBuilder*>(HBank::HatchStyles()->GetStyle(newId))) {
        builder->EnsureInit();
        data = builder->initData;
        scaleWithStep = builder->IsScaleWithStep();
    }
    return *this;
}

reader& ReadHatchNumbData(reader& in, GrHatchNumbData& numb) {
    if (!in.good()) return in;
    in >> numb.id;
    const uint32_t v = in.version();
    // Strictly above: a stream of exactly 0x05900045 has the sheet flag but still keeps the scale
    // bit before the colour.
    if (v > kSheetAngle) {
        ReadHatchData(in, numb.data);
        unsigned char scale = 0;
        in >> scale;
        if (in.good()) numb.scaleWithStep = scale != 0;
        return in;
    }
    GrHatchData d;
    unsigned char scale = 0;
    if (v >= kNewLayout) {
        in >> d.step >> d.angle;
        ReadPoint(in, d.point);
        in >> d.width >> scale;
        if (v >= kColor) in >> d.color;
        if (v >= kSheetAngle) in >> d.sheetAngle;
    } else {
        // Bits 5, for example, mean that a step and a point follow; angle and width keep the 0 of
        // the fresh d.
        unsigned char bits = 0;
        in >> bits;
        if (bits & 1) in >> d.step;
        if (bits & 2) ReadAngle(in, d.angle);
        if (bits & 4) ReadPoint(in, d.point);
        if (bits & 8) in >> d.width;
    }
    if (!in.good()) return in;
    numb.data = d;
    numb.scaleWithStep = scale != 0;
    return in;
}

writer& WriteHatchNumbData(writer& out, const GrHatchNumbData& numb) {
    out << numb.id;
    WriteHatchData(out, numb.data);
    out << static_cast<unsigned char>(numb.scaleWithStep ? 1 : 0);
    return out;
}
