// Writes the seed corpus of the hatch style harness with the library's own
// writer (run by hand: drawing_hatch_pattern_seeds <corpus dir>): built-in
// line styles of the hatch bank, parsed from their patterns: plain lines
// (0), dashed lines (4), a band (7) and nineteen families (14); style 4 also
// at the old widths; style 14 also in the layout of the oldest streams,
// which the library reads but no longer writes: its families grouped by
// angle into patterns. (The arc and colour fill styles have no stream form.)
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "fuzz/drawing_hatch/hatch_shapes.h"
#include "fuzz/support/object_input.h"

namespace {

constexpr uint32_t kOldest = 0x05000000; // the old widths; angles as whole degrees

// Byte 2 (a new object), the record's shared flag and the class tag; the
// fields follow.
void BeginRecord(writer& out, const char* cls) {
    out.writeU8(2);
    out.writeU8(0);
    out.writeU16(hash(cls));
}

// A dash pattern as the oldest streams keep it: (stroke, gap) pairs, a
// float since dropped, the fit flag.
void WriteOldDash(writer& out, const GrDashCurveData* dash) {
    if (!dash) {
        out << static_cast<unsigned char>(0);
        return;
    }
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(dash->Count());
    for (unsigned i = 0; i < dash->Count(); ++i) out << dash->Element(i).stroke << dash->Element(i).gap;
    out << 0.0f << static_cast<unsigned char>(dash->IsFitting() ? 1 : 0);
}

// The builder's private line styles in place, their dashes in the oldest
// form (the rest of a curve style has kept its form).
void WriteOldLineStyles(writer& out, GrLocalCurveStylesContainer& styles) {
    std::vector<std::pair<const WsStyleDefinition*, const GrUserCurveStyle*>> defs;
    for (WsStyleDefinition* def : styles)
        if (auto* body = def ? dynamic_cast<GrUserCurveStyle*>(def->Body()) : nullptr)
            defs.emplace_back(def, body);
    out.writeU8(0);
    out.writeU16(hash("GrLocalCurveStylesContainer"));
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(defs.size());
    for (const auto& [def, style] : defs) {
        BeginRecord(out, "GrUserCurveStyleDefinition");
        out << def->GetId();
        BeginRecord(out, "GrUserCurveStyle");
        WsStyle::Write(out, style);
        const GrPen pen = style->GetPen() ? *style->GetPen() : GrPen(0);
        out << static_cast<uint32_t>(pen.ScreenColor()) << static_cast<unsigned char>(pen.ScreenWidth())
            << static_cast<unsigned char>(pen.style) << static_cast<float>(pen.PaperWidth() * 0.001)
            << static_cast<unsigned char>(style->GetPenKind());
        WriteOldDash(out, style->GetDash());
        out << static_cast<unsigned char>(style->IsBoundary() ? 1 : 0);
    }
    out << styles.sourceName;
}

void WriteOldHatchData(writer& out, const GrHatchData& d) {
    out << d.step << short(d.angle) << d.point.x << d.point.y << d.width;
}

// A linear hatch style in the oldest layout: the builder's fields, then its
// families as patterns, each holding the families of one angle (the
// patterns' offsets came later).
void WriteOldLinear(writer& out, TaLinearHatchBuilder& b) {
    std::map<float, std::vector<const TaHatchingLine*>> byAngle;
    for (const TaHatchingLine* l : b.Lines()) byAngle[l->angle].push_back(l);
    BeginRecord(out, "TaLinearHatchBuilder");
    WsStyle::Write(out, &b);
    WriteOldLineStyles(out, b.LineStyles());
    WriteOldHatchData(out, b.initData);
    WriteOldHatchData(out, b.ownData);
    out << b.IsBandAllowed();
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(byAngle.size());
    for (const auto& [angle, lines] : byAngle) {
        BeginRecord(out, "TaHatchingPattern");
        out << static_cast<unsigned char>(1) << static_cast<unsigned int>(lines.size());
        for (const TaHatchingLine* l : lines) {
            BeginRecord(out, "TaHatchingLine");
            out << false << false << double(l->shift) << double(l->spacing) << l->styleId << l->styleKey;
        }
        out << false << short(angle) << ("angle " + std::to_string(int(angle)));
    }
}

// Whether the old bytes read whole into a builder of as many families and
// line styles as the one written.
bool ReadsBack(const std::string& bytes, TaLinearHatchBuilder& written) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes.data(), bytes.size());
    }
    reader in(image, iobuf::kModeRead);
    in.setVersion(kOldest);
    const fuzz::HeldObject<MdAreaFiller> read(in.readObjectPointer());
    auto* linear = dynamic_cast<TaLinearHatchBuilder*>(read.get());
    return linear && in.good() && in.remaining() == 0 && linear->Lines().Count() == written.Lines().Count() &&
           linear->LineStyles().Count() == written.LineStyles().Count();
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    for (uint16_t n : {0, 4, 7, 14}) {
        WsStyle* style = HBank::HatchStyles()->GetStyle(hatch_fuzz::Id(n));
        if (auto* builder = dynamic_cast<TaHatchBuilder*>(style)) builder->EnsureInit();
        for (bool old : {false, true}) {
            if (old && n != 4) continue;
            fuzz::SaveSeed(folder + "/style" + std::to_string(n) + (old ? "_old" : ""), old ? 1 : 0,
                           fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(style); }, old));
        }
    }
    auto* linear = dynamic_cast<TaLinearHatchBuilder*>(HBank::HatchStyles()->GetStyle(hatch_fuzz::Id(14)));
    if (!linear) return 1;
    const std::string old = fuzz::StreamBytesAt(kOldest, [&](writer& out) { WriteOldLinear(out, *linear); });
    if (!ReadsBack(old, *linear)) {
        std::fprintf(stderr, "the oldest layout of style 14 does not read back\n");
        return 1;
    }
    fuzz::SaveSeed(folder + "/style14_patterns", 1, old);
    HBank::Destroy();
    return 0;
}
