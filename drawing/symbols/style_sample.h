#pragma once
// Samples of styles painted into a rectangle of a window's drawing context
// at the screen's real scale: paper millimetres, x from the context's logical
// x = 0, y upwards from the rectangle's bottom.
//
// What the object pointer given to PaintObject is, by object type and custom
// type:
//   line style  0, 3  GrCurveStyle*   (3: null paints nothing)
//               1     GrPen*          a continuous line
//               2     GrPen*          a continuous line in XOR mix mode, its
//                                     colour first XORed with the work window
//                                     colour
//   hatch style 0, 3  MdAreaFiller*   a hatch of the style (0 its own data, 3
//                                     its initial data) or a filled rectangle
//                                     for a colour fill; other custom types
//                                     nothing
//   symbol      0     MdAnnSymbol*    its curves, centred
//               else  WsStyleId*      the system symbol of the id, centred
#include "drawing/model/painters.h"
#include "platform/gdi/tgdi.h"

class GDC;
namespace plat {
class TWindow;
}

enum OpeObjectType : int { opeLineStyle = 0, opeHatchStyle = 1, opeSymbol = 2 };
enum OpeCastomType : int { opeCustom0 = 0, opeCustom1 = 1, opeCustom2 = 2, opeCustom3 = 3 };

class GrObjectPainterOnParentDC : public GrBaseCurvePainter {
public:
    GrObjectPainterOnParentDC(OpeObjectType objectType, OpeCastomType customType, float margin)
        : objectType(objectType), customType(customType), margin(margin) {}

    bool SimplifyDrawing() const override { return false; }
    void GoUp() override { PenTo(false); }
    void GoDn() override { PenTo(true); }
    // lx = x / XDiskrete, ly = originY - y / YDiskrete, rounded.
    void PPtoLP(double x, double y, double& lx, double& ly) const override;
    double GetSumScale() const override { return 1.0; }
    GDC* GetDrawDC() const override { return dc; }
    double GetCurScale() const override { return 1.0; }
    void XYtoLP(double x, double y, Point_<long>& p) const override;

    GDC* dc = nullptr;
    OpeObjectType objectType;
    OpeCastomType customType;
    float margin;
    long originY = 0;

private:
    void PenTo(bool down) const;
};

// A new painter without a context (the caller deletes it).
GrObjectPainterOnParentDC* CreateGrObjectPainterOnParentDC(OpeObjectType objectType, OpeCastomType customType,
                                                           float margin);

// Paints the object into rect (device coordinates; converted to logical in
// place) with a painter made by CreateGrObjectPainterOnParentDC. The
// rectangle's outermost pixels are never painted.
void PaintObject(GrBaseCurvePainter& painter, plat::TRect& rect, GDC& dc, void* object);
// The same into the client rectangle of the window.
void PaintObject(GrBaseCurvePainter& painter, plat::TWindow& window, GDC& dc, void* object);
