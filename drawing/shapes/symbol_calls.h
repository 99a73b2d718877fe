#pragma once
// What the curve and point objects ask of the system symbols: placing a
// symbol, the direction of a terminator at a curve end, the height of the
// triangle arrow, a symbol's extent and pen.
//
// The symbols library lies above the curve objects; it installs its
// implementation with SymbolCalls::Install when it loads. Until one is
// installed the calls paint nothing, find no direction and no extent, and
// give the height of the default text style.
#include "documents/style_id.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_rect.h"

class GrPen;
class MbCurve2D;

class SymbolCalls {
public:
    virtual ~SymbolCalls() = default;

    // Paints the symbol at the point, turned by the direction, or by the
    // angle of the current coordinate system when there is none and
    // turnWithSystem is set.
    virtual void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                              bool turnWithSystem, bool flag) = 0;
    // The point and unit tangent at the start or end of the curve; false
    // when the tangent has no length.
    virtual bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& symbol,
                                     MbDirection& direction, MbCartPoint& point) = 0;
    // The height of the triangle arrow in millimetres; out, when given,
    // receives it times 0.57735.
    virtual float GetTriangleSymbolHeight(float* out) = 0;
    // The symbol's extent in paper millimetres at the scale, relative to its
    // insertion point; false when the symbol is unknown.
    virtual bool GetGabaritOnScreen(const WsStyleId& symbol, MbRect& rect, double scale) = 0;
    // The pen of the symbol's bank entry; null when there is none.
    virtual GrPen* GetSymbolPen(const WsStyleId& symbol) = 0;
    // Whether a terminator symbol is drawn filled under the drawing options.
    virtual bool IsFilledTerminator(const WsStyleId&) { return false; }

    // The installed implementation (null: none); returns the previous one.
    static SymbolCalls* Install(SymbolCalls* calls);
    static SymbolCalls* Installed();
};

// The calls through the installed implementation.
void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                  bool turnWithSystem, bool flag);
bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& symbol, MbDirection& direction,
                         MbCartPoint& point);
float GetTriangleSymbolHeight(float* out);
bool GetSymbolGabaritOnScreen(const WsStyleId& symbol, MbRect& rect, double scale);
GrPen* GetSymbolPen(const WsStyleId& symbol);
bool IsFilledTerminator(const WsStyleId& symbol);
