#include "platform/ui/clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/resources/codepage.h"
#include "platform/ui/presenter.h"

namespace plat {

namespace {

// A selection's text while this process holds it.
struct HeldText {
    bool held = false;
    std::string text;
    HWND owner = nullptr;
};

struct ClipboardState {
    bool open = false;
    HWND openedBy = nullptr;
    bool changed = false;      // set while open: the display hears of it at the close
    HGLOBAL data = nullptr;    // the text block of the clipboard, this process's
    HGLOBAL fetched = nullptr; // the last text read from another program
    HeldText selections[2];
};

ClipboardState& Board() {
    static auto* state = new ClipboardState;
    return *state;
}

HeldText& Held(Selection which) { return Board().selections[which == Selection::Primary ? 1 : 0]; }

HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return nullptr;
    char* bytes = static_cast<char*>(GlobalLock(block));
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// The text another program holds in the selection, in the code page; a
// zero within it (which no text of ours holds) is dropped. Only what can
// make `most` characters is read: a character of the code page comes from
// one to four bytes of UTF-8, and the zeros and control characters that a
// field drops are given a megabyte beside.
bool ForeignText(Selection which, std::string& text, size_t most) {
    Presenter* presenter = GetPresenter();
    std::string utf8;
    constexpr size_t kDropped = size_t(1) << 20;
    const size_t bytes = most < (SIZE_MAX - kDropped) / 4 ? most * 4 + kDropped : SIZE_MAX;
    if (!presenter || !presenter->ReadSelection(which, utf8, bytes)) return false;
    utf8.erase(std::remove(utf8.begin(), utf8.end(), '\0'), utf8.end());
    text = Utf8ToCodePage(utf8, AnsiCodePage());
    return true;
}

} // namespace

bool OpenClipboard(HWND owner) {
    ClipboardState& b = Board();
    if (b.open && b.openedBy != owner) return false;
    b.open = true;
    b.openedBy = owner;
    return true;
}

bool CloseClipboard() {
    ClipboardState& b = Board();
    if (!b.open) return false;
    b.open = false;
    if (std::exchange(b.changed, false))
        if (Presenter* presenter = GetPresenter()) presenter->SelectionOwned(Selection::Clipboard);
    return true;
}

bool EmptyClipboard() {
    ClipboardState& b = Board();
    if (!b.open) return false;
    GlobalFree(std::exchange(b.data, nullptr));
    Held(Selection::Clipboard) = {true, std::string(), b.openedBy};
    b.changed = true;
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    ClipboardState& b = Board();
    if (!b.open || format != CF_TEXT) return nullptr;
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    if (!bytes) return nullptr;
    const std::size_t size = GlobalSize(data);
    std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(data);
    if (b.data != data) GlobalFree(std::exchange(b.data, data));
    Held(Selection::Clipboard) = {true, std::move(text), b.openedBy};
    b.changed = true;
    return data;
}

HGLOBAL GetClipboardData(UINT format) {
    ClipboardState& b = Board();
    if (!b.open || format != CF_TEXT) return nullptr;
    const HeldText& held = Held(Selection::Clipboard);
    if (held.held) return held.text.empty() ? nullptr : b.data;
    std::string text;
    if (!ForeignText(Selection::Clipboard, text, SIZE_MAX)) return nullptr;
    GlobalFree(std::exchange(b.fetched, TextBlock(text)));
    return b.fetched;
}

bool IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT) return false;
    const HeldText& held = Held(Selection::Clipboard);
    if (held.held) return !held.text.empty();
    std::string text; // whether there is one: its start is enough
    return ForeignText(Selection::Clipboard, text, 0);
}

HWND GetClipboardOwner() {
    const HeldText& held = Held(Selection::Clipboard);
    return held.held ? held.owner : nullptr;
}

bool PutSelectionText(Selection which, const std::string& text, HWND owner) {
    if (which == Selection::Primary) {
        Held(which) = {true, text, owner};
        if (Presenter* presenter = GetPresenter()) presenter->SelectionOwned(which);
        return true;
    }
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL block = TextBlock(text);
    const bool set = block && SetClipboardData(CF_TEXT, block);
    if (block && !set) GlobalFree(block);
    CloseClipboard();
    return set;
}

bool SelectionText(Selection which, std::string& text, size_t most) {
    if (which == Selection::Primary) {
        const HeldText& held = Held(which);
        if (held.held) {
            text = held.text;
            return true;
        }
        return ForeignText(which, text, most);
    }
    if (!OpenClipboard(nullptr)) return false;
    if (!Held(which).held) {
        // Another program's text, straight (it may be long: no copy in a block).
        const bool got = ForeignText(which, text, most);
        CloseClipboard();
        return got;
    }
    HGLOBAL block = GetClipboardData(CF_TEXT);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
    CloseClipboard();
    return bytes != nullptr;
}

bool OwnSelectionText(Selection which, std::string& text) {
    const HeldText& held = Held(which);
    if (!held.held) return false;
    text = held.text;
    return true;
}

void SelectionTakenAway(Selection which) { Held(which) = {}; }

} // namespace plat
