#include "drawing/shapes/symbol_calls.h"

namespace {
SymbolCalls* installed = nullptr;
// The height of the text style of arrows when no style says otherwise.
constexpr float kDefaultArrowHeight = 5.0f;
} // namespace

SymbolCalls* SymbolCalls::Install(SymbolCalls* calls) {
    SymbolCalls* previous = installed;
    installed = calls;
    return previous;
}

SymbolCalls* SymbolCalls::Installed() { return installed; }

void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                  bool turnWithSystem, bool flag) {
    if (installed) installed->PutAnnSymbol(symbol, at, direction, turnWithSystem, flag);
}

bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& symbol, MbDirection& direction,
                         MbCartPoint& point) {
    return installed && installed->CalcDirectionSymbol(curve, atBegin, symbol, direction, point);
}

float GetTriangleSymbolHeight(float* out) {
    if (installed) return installed->GetTriangleSymbolHeight(out);
    if (out) *out = kDefaultArrowHeight * 0.57735f;
    return kDefaultArrowHeight;
}

bool GetSymbolGabaritOnScreen(const WsStyleId& symbol, MbRect& rect, double scale) {
    return installed && installed->GetGabaritOnScreen(symbol, rect, scale);
}

GrPen* GetSymbolPen(const WsStyleId& symbol) { return installed ? installed->GetSymbolPen(symbol) : nullptr; }

bool IsFilledTerminator(const WsStyleId& symbol) {
    return installed && installed->IsFilledTerminator(symbol);
}
