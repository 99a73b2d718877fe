#pragma once
// The style preview control: a static of a dialog that shows a line style or
// a symbol at the screen's real scale on the work window colour, framed.
// A line style is kept as an owned copy; a symbol by reference (its owner
// keeps it alive).
#include "drawing/symbols/style_sample.h"
#include "platform/owl/dialog.h"

class GrUserCurveStyle;
class MdAnnSymbol;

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
};

// A preview of a copy of the line style.
plat::TControl* CreateGrStyleViewWindow(plat::TWindow* parent, unsigned int id, GrUserCurveStyle& style);
// A preview of the symbol (kept by reference).
plat::TControl* CreateGrStyleViewWindow(plat::TWindow* parent, unsigned int id, MdAnnSymbol& symbol);

// The control (one made by CreateGrStyleViewWindow) shows the style from now
// on (its copy takes the values), or no line style for null; it is repainted.
void GrStyleViewWindowDraw(plat::TControl& control, GrUserCurveStyle* style);
