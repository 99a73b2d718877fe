#pragma once
// The string table of the text documents (section, key and default texts of
// their options), added to the text library's module on first use.
#include "platform/resources/resources.h"

// The text library's module with the documents' strings added.
plat::HINSTANCE TeDocInstance();
