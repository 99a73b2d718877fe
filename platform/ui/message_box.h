#pragma once
// Message boxes of the platform layer.
//
// Every box of the system goes through ShowMessageBox. Texts and captions are in
// the system's code page (Windows Cyrillic). A hook, when set, answers in place
// of the box: tests use it to log the texts and answer without blocking.
//
// Without a hook the box is a real modal window of the window system (class
// kMessageBoxClass): a text and a row of buttons, its owner disabled while it
// runs its own message loop until a button is chosen: a click; Return for the
// button with the focus (the default one at first), which Tab, Shift+Tab and
// the arrows move; a button's access letter (typed in either layout, or its
// key's place), with or without Alt, and "n" for "Нет"; Escape for Cancel or,
// without one, "Нет". The box fits the screen: its text wraps at a third of
// the screen's width, a word too wide for that (a path) is shortened in its
// middle, and the text is shown as written ("&" is no access mark there). With no display attached and automatic
// answers on (the default), the box answers its default button at once, after
// it has been shown and painted, and writes its text to standard error, so
// that headless runs never wait for a user.
#include <functional>
#include <string>

namespace plat {

// Button sets and icons (low bits), as the system's callers combine them.
enum : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_ICONHAND = 0x0010,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    // The default button (the focus when the box comes up): the first unless
    // one of these names the second or the third.
    MB_DEFBUTTON1 = 0x0000,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x00010000,
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    void* owner;         // owning window, or null
    std::string text;    // code page text
    std::string caption; // code page text
    unsigned type;       // MB_ flags
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Shows a modal box (or asks the hook) and returns the answer.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type, void* owner = nullptr);

// Sets the hook that answers in place of the box; returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The window class of the modal box; its buttons are "BUTTON" children whose
// control ids are the answers (IDOK, IDCANCEL, ...).
inline constexpr const char* kMessageBoxClass = "Z5MessageBox";

// Headless automatic answers (default on); returns the previous setting. Tests
// that drive the box themselves turn them off.
bool SetMessageBoxAutoAnswer(bool on);

} // namespace plat
