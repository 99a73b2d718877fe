/*
 * Passes symbol requests from the curve and point objects on to one process-wide implementation,
 * or answers them itself while there is none, so callers need no check of their own.
 */
#include "drawing/shapes/symbol_calls.h"

namespace {
SymbolCalls* installed = nullptr;
// The triangle height when no symbols are installed.
constexpr float kDefaultArrowHeight = 5.0f;
} // namespace

// The pointer is borrowed: whoever installs an object keeps it alive until it is replaced, and can
// put the returned one back.
SymbolCalls* SymbolCalls::Install(SymbolCalls* calls) {
    SymbolCalls* previous = installed;
    installed = calls;
    return previous;
}

SymbolCalls* SymbolCalls::Installed() { return installed; }

void SymbolCalls::Put(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                      bool turnWithSystem, bool noFill) {
    if (installed) installed->PutAnnSymbol(symbol, at, direction, turnWithSystem, noFill);
}

bool SymbolCalls::Direction(MbCurve2D& curve, bool atBegin, WsStyleId& symbol, MbDirection& direction,
                            MbCartPoint& point) {
    return installed && installed->CalcDirectionSymbol(curve, atBegin, symbol, direction, point);
}

float SymbolCalls::TriangleHeight(float* out) {
    if (installed) return installed->GetTriangleSymbolHeight(out);
    // About half the base of an equilateral triangle of this height: 5 x 0.57735 = 2.887.
    if (out) *out = kDefaultArrowHeight * 0.57735f;
    return kDefaultArrowHeight;
}

bool SymbolCalls::Gabarit(const WsStyleId& symbol, MbRect& rect, double scale) {
    return installed && installed->GetGabaritOnScreen(symbol, rect, scale);
}

GrPen* SymbolCalls::Pen(const WsStyleId& symbol) {
    return installed ? installed->GetSymbolPen(symbol) : nullptr;
}
