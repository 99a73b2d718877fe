#include "predraft/sheet_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/annotations/base_text.h"
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/curve_factory.h"
#include "geometry/curves/line_seg.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"

namespace {

// The system pens of the forms and tables drawn in the system line styles of
// the same weight: pen 0 the main line, 1 thin, 3 dashed, 4 thickened; the
// dashed pen 7 in the dashed style, any other in the thin one.
uint16_t StyleOfPen(int pen) {
    switch (pen) {
    case 0: return 0;
    case 3:
    case 7: return 3;
    case 4: return 4;
    default: return 1;
    }
}

// The text kind of table cells.
constexpr int kCellTextKind = 10;
// How far a cell's text stands from the cell's left edge (mm).
constexpr double kCellIndent = 1.5;

void Segment(double x1, double y1, double x2, double y2, int pen, std::vector<MdViewObj*>& out) {
    TaCurve* object =
        CreateCurveAndDeleteMathCurve(new MbLineSeg(MbCartPoint(x1, y1), MbCartPoint(x2, y2)), WsStyleId(StyleOfPen(pen)), 0);
    if (!object) return;
    if (object->IsDegenerate()) {
        delete object;
        return;
    }
    out.push_back(object);
}

void Box(double left, double bottom, double right, double top, int pen, std::vector<MdViewObj*>& out) {
    Segment(left, bottom, right, bottom, pen, out);
    Segment(right, bottom, right, top, pen, out);
    Segment(right, top, left, top, pen, out);
    Segment(left, top, left, bottom, pen, out);
}

// Makes the text fit into width x height mm: its line takes a smaller font
// when the style's is too large.
void FitText(TaText& text, double width, double height) {
    MbRect e;
    text.GetLocalGabarit(e);
    TeBaseText* body = text.GetText();
    if (e.IsEmpty() || !body || body->lines.IsEmpty() || !body->lines[0]) return;
    const double k = std::min({1.0, width / (e.xmax - e.xmin), height / (e.ymax - e.ymin)});
    if (!(k > 0.0) || k >= 1.0) return;
    TeTextLine* line = body->lines[0];
    const TeTextStyleExt& ext = line->LineStyleExt();
    line->ModifyFont(0, float(ext.height * k), ext.widthFactor, line->LineStyle().fontName.c_str(), true);
    text.Reformat();
}

// The plain text of a cell: its lines' characters, one line each.
std::vector<std::string> CellLines(const TeBaseText* text) {
    std::vector<std::string> lines;
    if (!text) return lines;
    for (const TeTextLine* line : text->lines)
        if (line && !line->text.empty()) lines.push_back(line->text);
    return lines;
}

} // namespace

std::string ScaleText(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return std::string();
    // Up to four significant digits; a float scale such as 0.2f gives 5, not
    // 4.99999.
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, v >= 1000.0 ? "%.0f" : "%.4g", v);
        return std::string(text);
    };
    return scale >= 1.0 ? number(scale) + ":1" : "1:" + number(1.0 / scale);
}

SheetForm::SheetForm(const std::string& library, double number, int format, bool landscape) {
    info_.Init(false, false, format, 1, landscape, 0.0f, 0.0f, library.c_str(), number, nullptr, 0.0, nullptr, 0.0,
               nullptr);
}

bool SheetForm::Loaded() const { return info_.main[0].Form() != nullptr; }

MbRect SheetForm::Room() const {
    if (!Loaded()) return MbRect(0, 0, Width(), Height());
    // Both rectangles are in zone coordinates: the frame line relative to
    // the free zone's top-left corner, which the frame distances place on the
    // sheet.
    const TeRectMM zone = info_.RectFrame(0, teMainLayout);
    const TeRectMM frame = info_.RectBorder(0, teMainLayout);
    const double left = info_.LZazorBorder(0, teMainLayout) - frame.left;
    const double top = Height() - info_.TZazorBorder(0, teMainLayout) - frame.top;
    return MbRect(left, top - zone.Height(), left + zone.Width(), top);
}

void SheetForm::MakeObjects(const SheetTitle& title, std::vector<MdViewObj*>& out) const {
    if (!Loaded()) return;
    const double W = Width(), H = Height();
    const int external = info_.PenTypeExternal(0, teMainLayout);
    if (external != TePageFormatInfoParam::kNoPen) Box(0, 0, W, H, external, out);
    const double L = info_.LZazorBorder(0, teMainLayout), T = info_.TZazorBorder(0, teMainLayout),
                 R = info_.RZazorBorder(0, teMainLayout), B = info_.BZazorBorder(0, teMainLayout);
    const int internal = info_.PenTypeInternal(0, teMainLayout);
    if (internal != TePageFormatInfoParam::kNoPen) Box(L, B, W - R, H - T, internal, out);

    TeStamp* stamp = info_.GetStamp(0, teMainLayout);
    if (!stamp) return;
    // The page layout's edges in its coordinates (y upward from the sheet's
    // top edge): 1-4 the sheet, 5-8 the frame line, left, top, right, bottom.
    auto edge = [&](unsigned e) -> float {
        switch (e) {
        case 1: return 0.0f;
        case 2: return 0.0f;
        case 3: return float(W);
        case 4: return float(-H);
        case 5: return float(L);
        case 6: return float(-T);
        case 7: return float(W - R);
        case 8: return float(-(H - B));
        default: return 0.0f;
        }
    };
    for (uint32_t t = 0; t < stamp->TableCount(); ++t) {
        TeTbl* table = stamp->tables[t];
        if (!table) continue;
        const TeRectMM g = table->TableGabarit();
        TeTblPosition position;
        if (const TeTblPosition* p = stamp->Position(t)) position = *p;
        int turns = 0;
        float angle = 0.0f;
        const TeCoordMM o = info_.PlaceTable(position, g.Width(), g.Height(), edge, turns, angle);
        // A table point on the sheet (y upward from the bottom edge): the
        // table turned by its quarter turns counter-clockwise about its
        // origin, which the placement puts at o.
        auto at = [&](double x, double y) {
            double u = x, v = y;
            for (int i = 0; i < turns; ++i) {
                const double w = u;
                u = -v;
                v = w;
            }
            return MbCartPoint(o.x + u, H + o.y + v);
        };
        for (const TeTblLine* line : table->lines) {
            if (!line || line->PenIndex() < 0) continue;
            const MbCartPoint a = at(line->x1, line->y1), b = at(line->x2, line->y2);
            Segment(a.x, a.y, b.x, b.y, line->PenIndex(), out);
        }
        const MbVector xAxis(at(1, 0) - at(0, 0)), yAxis(at(0, 1) - at(0, 0));
        for (uint32_t c = 0; c < table->CellCount(); ++c) {
            const TeRectMM* r = c < table->rects.Count() ? table->rects[c] : nullptr;
            if (!r) continue;
            std::vector<std::string> lines = CellLines(table->cells[c]);
            const unsigned id = c < table->ids.Count() ? table->ids[c] : TeTbl::kNoId;
            if (lines.empty()) {
                if (id == 0x8001 && !title.name.empty())
                    lines.push_back(title.name);
                else if (id == TePageFormatInfo::GetIdCellNumPage())
                    lines.push_back(std::to_string(title.sheet));
                else if (id == TePageFormatInfo::GetIdCellCountPage())
                    lines.push_back(std::to_string(title.sheets));
                else if (id == TePageFormatInfo::GetIdCellScale() && !title.scale.empty())
                    lines.push_back(title.scale);
            }
            // One line a text, the lines spread over the cell's height.
            const TeRectMM cell = r->Normalized();
            for (size_t i = 0; i < lines.size(); ++i) {
                const double y = cell.top - cell.Height() * (double(i) + 0.5) / double(lines.size());
                const MbPlacement place(at(cell.left + kCellIndent, y), xAxis, yAxis);
                auto* text = new TaText(place, false, kCellTextKind, lines[i].c_str());
                FitText(*text, cell.Width() - 2 * kCellIndent, cell.Height() / double(lines.size()) - 1.0);
                // Centred on its line's middle.
                MbRect extent;
                text->GetLocalGabarit(extent);
                if (!extent.IsEmpty()) {
                    const double dy = -(extent.ymin + extent.ymax) / 2;
                    text->SetPlacement(MbPlacement(at(cell.left + kCellIndent, y + dy), xAxis, yAxis));
                }
                out.push_back(text);
            }
        }
    }
}
