#pragma once
// Placing one system symbol in a drawing, and the two helpers of the objects
// that end their lines with terminators.
//
// Symbols are drawn through the current drawing tool (GrDraw::Tool) in the
// annotation frame on top of its matrix stack; lengths are millimetres of that
// frame. A symbol that is not fixed size (the point symbols) is divided by the
// tool's view scale, so it keeps its size on the screen whatever the zoom;
// while it draws, the tool's annotation scale follows. Drawing leaves the
// matrix stack and the annotation scale as it found them.
//
// Device coordinates become integers by rounding half away from zero; values
// beyond the 32-bit range saturate, and a coordinate that is not a number
// skips its vertex (the next vertex then starts a new stroke). A filled
// polygon is filled only when every point lies strictly inside the range.
#include <vector>

#include "documents/style_id.h"
#include "geometry/curves/mb_cart_point.h"
#include "platform/gdi/types.h"

class MbCurve2D;
struct TerminatorPath;

// Draws the symbol of the id at the point. A direction turns the symbol's x
// axis onto it; without one the symbol is turned along the x axis of the
// current coordinate system when turnWithSystem is set, and always for the
// cross 58. noFill keeps arrowheads and triangles from being filled. Nothing
// is drawn without a current tool, at a point that is not finite, for a
// symbol with neither curves nor path (50), or for a triangle (59, 60)
// without a direction.
void PutAnnSymbol(const WsStyleId& id, const MbCartPoint& at, const MbDirection* direction,
                  bool turnWithSystem, bool noFill);

// The point at the curve's begin (or end) and the unit tangent there, along
// the curve's parameter; for the arrowheads 51, 52, 54, 55 and 56 on a curved
// end, turned so that the head's notch lies on the curve. False when the
// curve has no direction at that end.
bool CalcDirectionSymbol(MbCurve2D& curve, bool atBegin, WsStyleId& id, MbDirection& direction,
                         MbCartPoint& point);

// Whether the terminator is drawn filled under the options in force:
// arrowheads (51, 52, 54, 55, 56) by the arrow-fill option, triangles (59,
// 60) by the triangle-fill option; only ids of kind 00.
bool IsFilledTerminator(const WsStyleId& id);

// Rounds a device coordinate half away from zero, saturating at the ends of
// the 32-bit range; false for a value that is not a number.
bool SaturatingRound(double v, long& out);
// Rounds a device coordinate that lies strictly inside (-2147483647,
// 2147483647); false otherwise.
bool StrictRound(double v, long& out);

// The device polygon of the arrowhead the path belongs to (51, 56: five
// points, 54, 55: four, 52: five), mapped through the tool under its current
// matrix; empty for any other terminator or when a point is out of range.
std::vector<plat::POINT> GetArrowFillPolygon(const TerminatorPath& path);

// Fills the polygon (alternate rule) on the tool's context in the colour of
// the pen now selected; nothing for fewer than three points.
void FillDevicePolygon(const plat::POINT* points, int count);
