// Laying out structures: indices, fractions, stacked groups, row blocks,
// frames and underlines, and special symbols. A begin measures the runs of
// its members, pushes where each later member's run starts and where the
// structure ends on the engine's cursor stack, and moves the cursor to its
// first run; the members pop those cursors.
//
// Measuring a run applies the structures inside it, which measure their own
// runs: the extents measured while an outermost begin measures are kept
// until it ends, so that each run is measured once, and structures nested
// deeper than kNestCap are laid out as plain runs.
#include <algorithm>
#include <string>
#include <vector>

#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace {

// Structures nest as deep as user modifier runs do.
constexpr int kNestCap = TeInterpret::kNestCap;
// How deep the begins being measured are nested.
int g_depth = 0;

struct KnownExtent {
    const TeTextLine* line;
    uint32_t index;
    uint8_t end;
    TeRect rect;
};
std::vector<KnownExtent> g_known;

struct Nest {
    Nest() { ++g_depth; }
    ~Nest() {
        if (--g_depth == 0) g_known.clear();
    }
};

// Bad sizes read from a file must not leave cursors that are not numbers.
void Push(float x, float y) { TeEngine::Cursors().Add(TeCoordMM{TeFinite(x), TeFinite(y)}); }

void PushUnchanged(const TeCoordMM& c, int times) {
    for (int i = 0; i < times; ++i) Push(c.x, c.y);
}

bool Pop(TeCoordMM& cursor) {
    SArray<TeCoordMM>& stack = TeEngine::Cursors();
    if (!stack.Count()) return false;
    cursor = stack[stack.Count() - 1];
    stack.RemoveAt(stack.Count() - 1);
    return true;
}

// The extent of the run after modifier index up to the member of kind end.
TeRect Extent(TeModify& m, uint32_t index, uint8_t end, uint8_t begKind, uint8_t endKind) {
    if (index == 0xFFFFFFFFu) return {};
    for (const KnownExtent& k : g_known)
        if (k.line == m.line && k.index == index && k.end == end) return k.rect;
    const float* r = m.GetRectBase(index, end, begKind, endKind);
    const TeRect rect{r[0], r[1], r[2], r[3]};
    if (TeEngine::MeasuringSwitch()) g_known.push_back({m.line, index, end, rect});
    return rect;
}

TeRect Extent(TeModify& m, uint32_t index, uint8_t end) { return Extent(m, index, end, m.kind, m.endKind); }

float Width(const TeRect& r) { return r.right - r.left; }

float Slant(float v) { return TeEngine::GetPtrDrawStyle()->Has(kTeItalic) ? 0.364f * v : 0.0f; }

float Height() { return TeEngine::GetPtrDrawStyle()->ext.height; }

void Reduce(TeTsMod& state, uint8_t subKind) {
    if (subKind != 1) MakeFontSmall(state);
    if (subKind == 3) MakeFontSmall(state);
}

void Enlarge(TeTsMod& state, uint8_t subKind) {
    if (subKind != 1) MakeFontBig(state);
    if (subKind == 3) MakeFontBig(state);
}

// Whether a begin lays its structure out: applied and not nested too deep.
bool LaysOut(bool apply) { return apply && g_depth < kNestCap; }

// Indices and fractions: the surrounding height, the reduced height h and
// the extents of the two runs.
struct TwoRuns {
    float h, g, H;
    TeRect first, second;
};

TwoRuns MeasureTwo(TeModify& m, uint8_t middle, uint8_t end) {
    TwoRuns t;
    t.h = Height();
    t.g = 0.1f * t.h;
    TeTsMod surrounding = *TeEngine::GetPtrDrawStyle();
    Enlarge(surrounding, m.subKind);
    t.H = surrounding.ext.height;
    const Nest nest;
    t.first = Extent(m, m.GetTecPos(), middle);
    t.second = Extent(m, m.GetLastPos(middle, m.kind, end), end);
    return t;
}

} // namespace

int TeMDSupSub_b::opFont(TeTsMod& state, bool) {
    Reduce(state, subKind);
    return 1;
}

int TeMDSupSub_e::opFont(TeTsMod& state, bool) {
    Enlarge(state, subKind);
    return 1;
}

int TeMDDrob_b::opFont(TeTsMod& state, bool) {
    Reduce(state, subKind);
    return 1;
}

int TeMDDrob_e::opFont(TeTsMod& state, bool) {
    Enlarge(state, subKind);
    return 1;
}

int TeMDUpDn_b::opFont(TeTsMod& state, bool) {
    if (subKind == 2) MakeFontBig(state);
    return 1;
}

int TeMDUpDn_u::opFont(TeTsMod& state, bool) {
    MakeFontSmall(state);
    MakeFontSmall(state);
    if (subKind == 2) MakeFontSmall(state);
    return 1;
}

int TeMDUpDn_e::opFont(TeTsMod& state, bool) {
    MakeFontBig(state);
    MakeFontBig(state);
    return 1;
}

int TeMDSupSub_b::opCoord(TeCoordMM& c, bool apply) {
    if (!LaysOut(apply)) {
        PushUnchanged(c, 2);
        return 0;
    }
    const TwoRuns t = MeasureTwo(*this, teSupSub2, teSupSubE);
    const TeRect &U = t.first, &L = t.second;
    const float W = std::max({Width(U), Width(L), 0.05f * t.h});
    Push(c.x + W + 2 * t.g, c.y);
    const float dl = 0.5f * t.H - 0.1f * t.H - L.top;
    Push(c.x + t.g + Slant(dl), c.y + dl);
    const float du = 0.5f * t.H + 0.1f * t.H - U.bottom;
    c.y += du;
    c.x += t.g + Slant(du);
    return 0;
}

int TeMDDrob_b::opCoord(TeCoordMM& c, bool apply) {
    if (!LaysOut(apply)) {
        PushUnchanged(c, 2);
        return 0;
    }
    const TwoRuns t = MeasureTwo(*this, teDrob2, teDrobE);
    const TeRect &N = t.first, &D = t.second;
    const float W = std::max({Width(N), Width(D), 0.05f * t.h});
    const float T = W + 2 * t.g;
    const float bar = 0.5f * t.H;
    CreateLine(c.x + t.g + Slant(bar), c.y + bar, c.x + W + t.g + Slant(bar), c.y + bar, false);
    Push(c.x + T, c.y);
    const float dd = 0.5f * t.H - 0.1f * t.H - D.top;
    Push(c.x + (T - Width(D)) / 2 + Slant(dd), c.y + dd);
    const float dn = 0.5f * t.H + 0.1f * t.H - N.bottom;
    c.y += dn;
    c.x += (T - Width(N)) / 2 + Slant(dn);
    return 0;
}

int TeMDUpDn_b::opCoord(TeCoordMM& c, bool apply) {
    if (!LaysOut(apply)) {
        PushUnchanged(c, 3);
        return 0;
    }
    TeTsMod small = *TeEngine::GetPtrDrawStyle();
    MakeFontSmall(small);
    MakeFontSmall(small);
    if (subKind == 2) MakeFontSmall(small);
    const float m = 0.05f * small.ext.height;
    TeRect M, A, B;
    {
        const Nest nest;
        M = Extent(*this, GetTecPos(), teUpDnU);
        A = Extent(*this, GetLastPos(teUpDnU, teUpDnB, teUpDnE), teUpDnD);
        B = Extent(*this, GetLastPos(teUpDnD, teUpDnB, teUpDnE), teUpDnE);
    }
    const float W = std::max({Width(M), Width(A), Width(B)});
    Push(c.x + W, c.y);
    const float db = M.bottom - m - B.top;
    Push(c.x + (W - Width(B)) / 2 + Slant(db), c.y + db);
    const float da = M.top + m - A.bottom;
    Push(c.x + (W - Width(A)) / 2 + Slant(da), c.y + da);
    c.x += (W - Width(M)) / 2;
    return 0;
}

int TeMDRet_b::opCoord(TeCoordMM& c, bool apply) {
    if (!LaysOut(apply)) {
        PushUnchanged(c, 2);
        return 0;
    }
    TeRect block, row;
    {
        const Nest nest;
        block = Extent(*this, GetTecPos(), teRetE);
        row = Extent(*this, GetTecPos(), teRet2);
    }
    Push(c.x + Width(block), c.y);
    Push(c.x, c.y - (row.top - row.bottom));
    return 0;
}

int TeMDRet_2::opCoord(TeCoordMM& c, bool apply) {
    if (!apply) return 0;
    Pop(c);
    TeRect row;
    if (g_depth < kNestCap) {
        const Nest nest;
        row = Extent(*this, GetTecPos(), teRet2, teRetB, teRetE);
    }
    Push(c.x, c.y - (row.top - row.bottom));
    return 0;
}

int TeMDRet_e::opCoord(TeCoordMM& c, bool) {
    Pop(c);
    Pop(c);
    return 0;
}

int TeMDSys_b::opCoord(TeCoordMM& c, bool apply) {
    if (!LaysOut(apply)) {
        PushUnchanged(c, 1);
        return 0;
    }
    TeRect R;
    {
        const Nest nest;
        R = Extent(*this, GetTecPos(), teSysE);
    }
    const float h = Height();
    const bool italic = TeEngine::GetPtrDrawStyle()->Has(kTeItalic);
    if (italic) R.right += 0.364f * h;
    const float m = 0.15f * h;
    const float w = Width(R);
    if (subKind != 0) {
        Push(c.x + w, c.y);
        CreateLine(c.x, c.y + R.bottom - m, c.x + w, c.y + R.bottom - m, false);
        return 0;
    }
    bool visibleBefore = false;
    if (line && position != 0) {
        const std::string& t = line->text;
        const std::size_t end = std::min<std::size_t>(position - 1, t.size());
        visibleBefore =
            std::any_of(t.begin(), t.begin() + std::ptrdiff_t(end), [](char ch) { return ch != '\x01'; });
    }
    if (visibleBefore) c.x += m + (italic ? 0.364f * h : 0.0f);
    const float left = c.x, right = c.x + 2 * m + w;
    const float bottom = c.y + R.bottom - m, top = c.y + R.top + m;
    Push(right, c.y);
    CreateLine(left, top, right, top, false);
    CreateLine(right, top, right, bottom, false);
    CreateLine(left, bottom, right, bottom, false);
    CreateLine(left, top, left, bottom, false);
    c.x += m;
    return 0;
}

// The font is made anew for the symbol and again after it.
int TeMDSym::opCoord(TeCoordMM& c, bool apply) {
    if (!apply || !line) return 0;
    TeTsMod& style = *TeEngine::GetPtrDrawStyle();
    const TeTsMod saved = style;
    style.fontName = fontName;
    line->PutText(c, std::string(1, char(subKind)));
    style = saved;
    return 1;
}
