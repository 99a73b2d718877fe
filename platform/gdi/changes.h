#pragma once
// How often a context has changed what its surface shows.
#include "platform/gdi/types.h"

namespace plat {

// Figures, texts and pictures drawn and pixels written through the context
// so far (what is gathered is drawn first); 0 for no context. A window system
// shows what was drawn through a window's context when this has moved.
long SurfaceChanges(HDC dc);

} // namespace plat
