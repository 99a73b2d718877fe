#pragma once
// Small adapters between the option framework and the library's services:
// resource texts that may be missing, option messages to the main window, and
// folder and path texts as strings.
#include <string>

#include "platform/resources/resources.h"

namespace optsupport {

// The text of a string id of a module (a non-numeric id is the text itself);
// null for id 0 and when the module has no such string. The pointer stays
// valid until many more texts have been asked for (the ring of ItResId).
const char* ResText(plat::ResId id, plat::HINSTANCE instance);

// Sends a message to the main window through its handler; nothing without one.
long SendToMainWindow(unsigned message, unsigned long wParam, long lParam);

// The folder of the program's executable, without a trailing separator.
std::string ProgramFolder();

// A path shortened to at most maxChars characters for a message.
std::string CompressPath(const std::string& path, int maxChars);

} // namespace optsupport
