#pragma once

// The form of a drawing sheet: the outline, the frame line and the title
// block of a graphic sheet form taken from a layout library, laid out on a
// sheet of one ISO A format. A drawing keeps no form of its own, so the sheet
// carries the form as drawing objects of its own view: the lines as segments
// in the pens the form gives them, the cell texts as texts. The views are
// arranged in the room the form leaves them (the page layout's free zone:
// inside the frame line, clear of the title block).

#include <string>
#include <vector>

#include "geometry/curves/mb_rect.h"
#include "text/documents/te_page_format.h"

class MdViewObj;

// What the title block is filled with.
struct SheetTitle {
    // The name cell: the model's name (in the system's code page).
    std::string name;
    // The sheet's number and the number of sheets.
    int sheet = 1;
    int sheets = 1;
    // The scale cell: the sheet's scale, as ScaleText writes it (empty: left
    // empty).
    std::string scale;
};

// A scale as a drawing's title block gives it: "1:2" for 0.5, "1:1", "2:1",
// "2.5:1", "1:2.5"; at most four significant digits.
std::string ScaleText(double scale);

class SheetForm {
public:
    // The number of the graphic sheet form of the standard layout library
    // that drawings take.
    static constexpr double kDrawingForm = 1.0;

    // Graphic sheet form `number` of `library` (empty: the standard layout
    // library) on an A sheet (format code 0 A0 ... 4 A4), upright or
    // landscape.
    SheetForm(const std::string& library, double number, int format, bool landscape);

    // The library held the form.
    bool Loaded() const;
    double Width() const { return info_.width; }
    double Height() const { return info_.height; }
    // Where the views may go, in sheet millimetres with y upward from the
    // sheet's bottom edge: the free zone of the form, or the whole sheet
    // when there is no form.
    MbRect Room() const;
    // The form's objects in sheet millimetres (y upward from the bottom
    // edge): the outline and the frame line when their pens draw, every
    // drawn line of the title block's tables, and the texts of its cells,
    // those that the sheet fills (name, sheet number and count) with the
    // title's. The caller owns them. Nothing without a form.
    void MakeObjects(const SheetTitle& title, std::vector<MdViewObj*>& out) const;

private:
    TePageFormatInfo info_;
};
