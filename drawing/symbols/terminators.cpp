/*
 * Supplies the outlines of line end symbols one vertex at a time, together with text heights and
 * fill options taken from the settings in force. A caller first calls NextTerminatorVertex with
 * start set, which stores the sizes for the symbol's number in the path, and then without it until
 * it returns false. Each of those calls looks up one vertex by path.step and advances it. The
 * start call leaves step alone, so the walk begins at the value the caller has put there.
 */
#include "drawing/symbols/terminators.h"

#include <cmath>

#include "documents/style_id.h"
#include "drawing/model/doc_options.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

namespace {

// The sizes the paths use, from the drawing options in force.
struct PathSizes {
    // These values in millimetres hold when there are no current drawing options.
    float arrow = 5.0f;  // L
    float tick = 3.0f;   // B
    float letter = 6.0f; // C
};

PathSizes CurrentSizes() {
    PathSizes s;
    if (const DocDrawOpt* o = GrDocOpt::Current()) {
        s.arrow = float(o->f14081);
        s.tick = float(o->f14117);
        s.letter = float(o->f14124);
    }
    return s;
}

// With drawTo false the vertex begins a new stroke, and no line leads to it.
struct Vertex {
    bool drawTo;
    float x, y;
};

// The vertex of the path at the step; false past its end.
bool VertexAt(uint16_t number, int32_t step, float a, float b, float c, Vertex& v) {
    // A negative step or one past the list leaves v untouched and ends the path.
    auto pick = [&](std::initializer_list<Vertex> list) {
        if (step < 0 || size_t(step) >= list.size()) return false;
        v = list.begin()[step];
        return true;
    };
    switch (number) {
    case 51:
    // The tip is at the origin and a is the notch. With L = 5 the barbs are at (5, 0.658) and (5,
    // -0.658) and the notch at (4.5, 0).
    case 56: return pick({{false, 0, 0}, {true, b, c}, {true, a, 0}, {true, b, -c}, {true, 0, 0}});
    case 52:
        // The same arrow mirrored to negative x, with a line running 2 mm beyond its barbs, to x =
        // -7 for L = 5.
        return pick({{false, 0, 0},
                     {true, -b, c},
                     {true, -a, 0},
                     {true, -b, -c},
                     {true, 0, 0},
                     {true, -b - 2.0f, 0}});
    case 53: return pick({{false, a, a}, {true, -a, -a}, {false, 0, 0}, {true, -2.0f, 0}});
    case 54:
    // Half an arrow. The two numbers share the path, because the start call negates c for 55 and
    // so puts the barb on the other side.
    case 55: return pick({{false, 0, 0}, {true, b, c}, {true, a, 0}});
    case 58: return pick({{false, 0, a}, {true, 0, -a}, {false, -a, 0}, {true, a, 0}});
    case 62: return pick({{false, -b, a}, {true, -b, -a}, {false, b, a}, {true, -b, 0}, {true, b, -a}});
    case 63: return pick({{false, 0, a}, {true, -b, b}, {true, -a, 0}, {true, -b, -b}, {true, 0, -a}});
    case 64: return pick({{false, -b, -a}, {true, -b, a}, {true, b, -a}, {true, b, a}});
    case 65: return pick({{false, -b, a}, {true, b, a}, {true, b, -a}, {true, -b, -a}});
    case 66: return pick({{false, -a, a}, {true, a, 0}, {true, -a, -a}});
    default: return false;
    }
}

// The height of a text style as a triangle height: positive and finite, or
// not usable.
bool UsableHeight(float h) { return std::isfinite(h) && h > 0.0f; }

} // namespace

bool GetTerminatorSizes(uint16_t number, float* notch, float* length, float* halfWidth) {
    float l = CurrentSizes().arrow;
    if (number == 56) l *= 1.5f;
    if (notch) *notch = 0.9f * l;
    if (length) *length = l;
    // The factor is the tangent of 7.5 degrees, so the arrow opens by 15 degrees at any length.
    if (halfWidth) *halfWidth = 0.131652f * l;
    return true;
}

bool NextTerminatorVertex(TerminatorPath& path, bool start) {
    // A path without an id gets number 0, which has no sizes and no vertices, so both kinds of
    // call return false.
    const uint16_t number = path.id ? path.id->GetNumber() : 0;
    if (start) {
        const PathSizes s = CurrentSizes();
        switch (number) {
        case 51:
        case 52:
        case 54:
        case 56: return GetTerminatorSizes(number, &path.a, &path.b, &path.c);
        case 55:
            GetTerminatorSizes(number, &path.a, &path.b, &path.c);
            path.c = -path.c;
            return true;
        // 0.3535 is half of 0.7071, so the 45 degree tick from (a, a) to (-a, -a) is as long as
        // the tick size: 3 mm gives a = 1.06.
        case 53: path.a = 0.3535f * s.tick; return true;
        case 58: path.a = s.arrow; return true;
        case 62:
        case 64:
        case 65:
            // For a letter size of 6 a is 3 and b is 1.5, a letter 6 high and 3 wide.
            path.a = 0.5f * s.letter;
            path.b = 0.5f * path.a;
            return true;
        case 63:
            path.a = 0.5f * s.letter;
            path.b = 0.66f * path.a;
            return true;
        case 66: path.a = 0.5f * s.letter; return true;
        default: return false;
        }
    }
    Vertex v{};
    const bool found = VertexAt(number, path.step, path.a, path.b, path.c, v);
    if (found) {
        path.x = v.x;
        path.y = v.y;
        path.drawTo = v.drawTo ? 1 : 0;
    }
    // The step advances even past the end, where x, y and drawTo keep the last vertex.
    ++path.step;
    return found;
}

float GetTextStyleHeight(const WsStyleId& id, float fallback) {
    TeBank* bank = DataBank::GetTeBank();
    if (!bank || id.IsNull()) return fallback;
    const TeTextStyle* style = nullptr;
    if (id.GetType() == WsStyleId::wsOptionStyle) {
        // An option style the document does not have is no style.
        const PArray<WsStyle>* options = bank->GetOptionsStyles();
        if (options && id.GetNumber() < options->Count())
            style = dynamic_cast<const TeTextStyle*>((*options)[id.GetNumber()]);
    } else {
        style = dynamic_cast<const TeTextStyle*>(bank->GetStyle(id));
    }
    // A missing style, one that is not a text style, or a height that is zero, negative or not
    // finite ends in the fallback.
    if (style && UsableHeight(style->GetTextStyleExt(0).height)) return style->GetTextStyleExt(0).height;
    return fallback;
}

float GetTextKindHeight(int textKind, float fallback) {
    TeBank* bank = DataBank::GetTeBank();
    return bank ? GetTextStyleHeight(bank->GetIdxStyleForTyp(textKind), fallback) : fallback;
}

float GetTriangleSymbolHeight(float* halfBase) {
    const float h = GetTextKindHeight(3, 5.0f);
    // Half the base of an equilateral triangle is its height times the tangent of 30 degrees: 5 mm
    // gives 2.887.
    if (halfBase) *halfBase = h * 0.57735f;
    return h;
}

bool ArrowFillOption() {
    const DocDrawOpt* o = GrDocOpt::Current();
    return o && bool(o->b14116);
}

bool TriangleFillOption() {
    const DocDrawOpt* o = GrDocOpt::Current();
    // Without options triangles count as filled, whereas ArrowFillOption answers false.
    return !o || bool(o->b14083);
}
