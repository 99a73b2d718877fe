#pragma once
// The transformation between the sheet and the frame an object lies in: the
// sheet placement of its view, then the insert placements of the macro
// objects that enclose it.
class MbMatrix;
class MdViewObj;

// Multiplies onto m, from the left, the transformation from the sheet into
// the owner frame of obj: the view's sheet placement, then the insert
// placements of the enclosing macro objects.
void GetMatrixFromSheet(const MdViewObj& obj, MbMatrix& m);
// Multiplies onto m, from the right, the transformation from the owner frame
// of obj to the sheet.
void GetMatrixToSheet(const MdViewObj& obj, MbMatrix& m);
