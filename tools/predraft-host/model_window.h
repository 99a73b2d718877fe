#pragma once

// The suite's 3D window as the host shows it: the model's isometric view, its
// visible edges drawn in black on white, fitted to the window. Headless it
// paints into memory; with the X11 presenter attached it shows on the screen.

#include "platform/suite/model3d.h"
#include "platform/ui/window.h"

// A new top-level window showing the model (which must outlive it), shown
// and painted; closing it ends the message loop. Null when it cannot be made.
plat::HWND ShowModelWindow(const suite::Model3D& model, int width = 640, int height = 480);

// Whether closing the model window ends the message loop (the default).
// While the command runs with its modal dialogs it must not: a quit would
// end the dialog's loop in its place and cancel the sheet being built; the
// window then just goes.
void ModelWindowEndsLoop(bool ends);
