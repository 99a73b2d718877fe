#pragma once
// Showing the window system on an X server: every top-level window gets an X
// window of the same place and size that shows its composed picture after each
// painting; mouse buttons, motion and keys of the X windows come back as the
// window system's input. Nothing of the window system changes: the presenter
// only watches it.
namespace plat {

// Opens the display (null: $DISPLAY) and attaches the presenter, showing the
// top-level windows that exist already. False when there is no display.
bool AttachX11Presenter(const char* displayName = nullptr);
// Detaches it and closes the display; the windows go back to headless.
void DetachX11Presenter();

} // namespace plat
