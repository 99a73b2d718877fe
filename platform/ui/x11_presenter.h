#pragma once
// Showing the window system on an X server: every top-level window gets an X
// window of the same place and size that shows its composed picture after each
// painting; mouse buttons, motion and keys of the X windows come back as the
// window system's input. Nothing of the window system changes: the presenter
// only watches it.
//
// The X windows behave as a desktop expects of a program's windows:
// - frames carry their title in UTF-8, the program's class and process, the
//   machine, an icon and the close protocol (a close by the window manager is
//   WM_CLOSE to the window); their place and size follow the window manager's
//   moves and resizes at once;
// - the screen the windows are laid out on (SM_CXSCREEN, SM_CYSCREEN: default
//   sizes, maximizing, centring, dropped lists kept on it) is the display's
//   default screen, its size followed when it changes;
// - windows with a caption and an owner are dialogs, transient for their
//   owner and mapped centred on it;
// - popups without a caption (menus, dropped lists, tooltips) are placed by
//   the program itself, above everything, transient for their owner; a popup
//   menu holds the pointer and the keyboard while it is open;
// - keys give their virtual key (the numeric keypad, F-keys and punctuation
//   included) and the character the keyboard layout gives them, through the
//   input method when there is one, converted to the system's code page;
// - the clipboard and the primary selection (clipboard.h) are the display's
//   CLIPBOARD and PRIMARY selections: the program's texts go to other
//   programs as UTF-8 (or Latin-1, or the list of those forms), theirs come in
//   as UTF-8 (large ones chunk by chunk, up to 64 MiB: a longer text is cut
//   there); an owner that does not answer within a second, or whose text has
//   not all come within three seconds, gives no text. Input that comes while
//   a text is awaited is handled after it, in its order.
// Should the display go away, the presenter says so on standard error, calls
// the handler of SetDisplayLostHandler (which may save what must not be lost)
// and ends the program with status 1.
namespace plat {

// Opens the display (null: $DISPLAY) and attaches the presenter, showing the
// top-level windows that exist already. False when there is no display.
bool AttachX11Presenter(const char* displayName = nullptr);
// Detaches it and closes the display; the windows go back to headless.
void DetachX11Presenter();

using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);

// The Unicode character of an X key symbol without an input method's help
// (Latin-1, Cyrillic, Unicode symbols and the numeric keypad), 0 for a symbol
// that gives no character.
char32_t KeysymCharacter(unsigned long keysym);
// The virtual key of an X key symbol; when the symbol is no key the system
// knows (a letter of another alphabet), the key at that place of the keyboard
// (its X key code) on a US keyboard. 0 for neither.
int KeysymVirtualKey(unsigned long keysym, unsigned keycode);

} // namespace plat
