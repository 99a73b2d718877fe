#pragma once
// The clipboard, and the primary selection of the display beside it.
//
// The clipboard holds a text (CF_TEXT: the system's code page, ending in a
// zero) in a memory block of GlobalAlloc. A window opens it, empties it (and
// so owns it), sets the text and closes it; reading takes the text of the
// owner. With a display (a presenter, see presenter.h) the clipboard is the
// display's CLIPBOARD selection: a text set here is offered to every other
// program, and a text another program holds is read from it (a program that
// does not answer within a second gives no text). Headless, the clipboard
// lives within the process.
//
// The primary selection is the text selected last (in an edit field, say),
// which a middle click pastes: PutSelectionText and SelectionText reach it
// and the clipboard alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/global_memory.h"
#include "platform/ui/window.h"

namespace plat {

enum : UINT { CF_TEXT = 1 };
// A text field's clipboard commands: the selection to the clipboard (and
// removed), the clipboard's text in its place, the selection removed.
enum : UINT { WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303 };

bool OpenClipboard(HWND owner); // false while another window has it open
bool CloseClipboard();
// Drops the clipboard's data; the window that opened it owns it now.
bool EmptyClipboard();
// Only CF_TEXT is taken; the clipboard owns the block from here on. The
// block, or null when the clipboard is not open or the format is another.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// The clipboard's block (it stays the clipboard's), null when there is no
// text. The clipboard must be open.
HGLOBAL GetClipboardData(UINT format);
bool IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

enum class Selection { Clipboard, Primary };

// The text (in the code page) for the selection, owned by the window; false
// when the clipboard is open elsewhere.
bool PutSelectionText(Selection which, const std::string& text, HWND owner);
// The selection's text in the code page; false when it holds none. Of
// another program's text, what `most` characters of the code page can come
// from is read at most (the rest of a long transfer is not waited for).
bool SelectionText(Selection which, std::string& text, size_t most = SIZE_MAX);

// ---- For a display ------------------------------------------------------------
// The text of the selection when this process holds it, false otherwise.
bool OwnSelectionText(Selection which, std::string& text);
// Another program took the selection over: this process holds it no more.
void SelectionTakenAway(Selection which);

} // namespace plat
