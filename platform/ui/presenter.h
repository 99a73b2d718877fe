#pragma once
// What a display needs from the window system, and what it gives back.
//
// The window system runs headless unless a presenter is attached. A presenter
// (an X11 one, for example) mirrors the top-level windows: it is told when they
// appear, move, change visibility or finish painting, reads their composed
// pictures with RenderWindow, and feeds input back through InjectMouse and
// InjectKey from its own input source (AddInputSource on its connection).
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"

namespace plat {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void WindowCreated(HWND topLevel) = 0;
    virtual void WindowDestroyed(HWND topLevel) = 0;
    // Position, size or visibility changed.
    virtual void WindowChanged(HWND topLevel) = 0;
    // Painting of the window or one of its children finished; rect is in the
    // top-level window's client coordinates.
    virtual void WindowPainted(HWND topLevel, const RECT& rect) = 0;
    // The program put a text into the selection: the display is to offer it
    // to other programs (asking OwnSelectionText for it) until another
    // program takes the selection (SelectionTakenAway).
    virtual void SelectionOwned(Selection) {}
    // The text another program holds in the selection, in UTF-8, up to its
    // first `most` bytes (a transfer stops there: what is not wanted is not
    // waited for); false when none does, or when its owner does not answer
    // within a second.
    virtual bool ReadSelection(Selection, std::string& /*utf8*/, size_t /*most*/) { return false; }
};

// Attaches a presenter (null: headless); returns the previous one.
Presenter* SetPresenter(Presenter* presenter);
Presenter* GetPresenter();

} // namespace plat
