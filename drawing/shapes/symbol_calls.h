#pragma once
// What the curve and point objects ask of the system symbols: placing a
// symbol, the direction of a terminator at a curve end, the height of the
// triangle arrow, a symbol's extent and pen.
//
// The symbols (drawing/symbols) lie above the curve objects: they install
// their implementation with SymbolCalls::Install when the library loads, and
// the objects call them through the static forms below. While none is
// installed (a program that links the curve objects without the symbols) the
// calls paint nothing, find no direction and no extent, and give the default
// triangle height of 5 mm.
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
    // turnWithSystem is set; noFill keeps it from being filled.
    virtual void PutAnnSymbol(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                              bool turnWithSystem, bool noFill) = 0;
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

    // The installed implementation (null: none); returns the previous one.
    static SymbolCalls* Install(SymbolCalls* calls);
    static SymbolCalls* Installed();

    // The calls through the installed implementation.
    static void Put(const WsStyleId& symbol, const MbCartPoint& at, const MbDirection* direction,
                    bool turnWithSystem, bool noFill);
    static bool Direction(MbCurve2D& curve, bool atBegin, WsStyleId& symbol, MbDirection& direction,
                          MbCartPoint& point);
    static float TriangleHeight(float* out);
    static bool Gabarit(const WsStyleId& symbol, MbRect& rect, double scale);
    static GrPen* Pen(const WsStyleId& symbol);
};
