#pragma once
// The style preview control: a static of a dialog that shows a line style, a
// symbol or a hatch or fill style at the screen's real scale on the work
// window colour, framed. Line and hatch styles are kept as owned copies (what
// a dialog sets on the sample never reaches the style banks); a symbol by
// reference (its owner keeps it alive).
#include "drawing/symbols/style_sample.h"
#include "platform/owl/dialog.h"

class GrUserCurveStyle;
class MdAnnSymbol;
class MdAreaFiller;
class WsStyle;

class GrStyleViewWindow : public plat::TControl {
public:
    // Bound to the dialog item `id` of parent, with a painter of that object
    // type (custom type 0, margin 0).
    GrStyleViewWindow(plat::TWindow* parent, unsigned int id, OpeObjectType objectType);
    ~GrStyleViewWindow() override;

    void EvPaint();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

    GrObjectPainterOnParentDC* painter; // owned
    MdAnnSymbol* symbol = nullptr;      // not owned
    GrUserCurveStyle* style = nullptr;  // owned copy
    WsStyle* filler = nullptr;          // owned copy of an MdAreaFiller
};

// A preview of a copy of the line style.
plat::TControl* CreateGrStyleViewWindow(plat::TWindow* parent, unsigned int id, GrUserCurveStyle& style);
// A preview of the symbol (kept by reference).
plat::TControl* CreateGrStyleViewWindow(plat::TWindow* parent, unsigned int id, MdAnnSymbol& symbol);
// A preview of the object type that shows nothing yet (hatch styles: type 1).
plat::TControl* CreateGrStyleViewWindow(plat::TWindow* parent, unsigned int id, OpeObjectType objectType);

// The control (one made by CreateGrStyleViewWindow) shows the style from now
// on (its copy takes the values), or no line style for null; it is repainted.
void GrStyleViewWindowDraw(plat::TControl& control, GrUserCurveStyle* style);
// The control shows a copy of the hatch or fill style from now on, or
// nothing for null; it is repainted.
void GrStyleViewWindowDraw(plat::TControl& control, const MdAreaFiller* style);
