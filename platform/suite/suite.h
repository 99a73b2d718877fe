#pragma once
// The full CAD application as the viewer meets it: an automation server
// registered under the program identifier "ZORVEN_Graphic.Application.5".
// The application itself is not on this system; the peer program z5suitepeer
// stands in for it, answering the application's thirteen methods.
#include <string>

namespace plat {

constexpr const char* kSuiteProgId = "ZORVEN_Graphic.Application.5";
constexpr const char* kSuiteClsid = "{3A0E5B1C-6F2D-4E89-9B47-1C5D8E2F7A60}";

// Registers a program as the server of the application's class: the program
// identifier with its class identifier and the class's local server. False
// when the registry could not be written.
bool RegisterSuiteServer(const std::string& programPath);
// Removes what RegisterSuiteServer wrote.
void UnregisterSuiteServer();

} // namespace plat
