#pragma once
// The plug-in's module object "PreDraftDLL" and the resources compiled into
// it: the drawing options dialogs (12001 for a part, 12002 for an assembly),
// the progress dialog 12003, string 105 (the caption of the view being
// projected) and the list of scales (RCDATA 116).

#include <string>

#include "platform/resources/module.h"

namespace predraft {

enum : unsigned {
    kPartOptionsDialog = 12001,
    kAssemblyOptionsDialog = 12002,
    kProgressDialog = 12003,
    kViewCaptionString = 105,
    kScaleList = 116,
};

// The module object, made at the first call and deleted when the library unloads.
plat::TModule* PreDraftModule();

// A string of the module in the system's code page; empty when missing.
std::string PreDraftString(unsigned id);

} // namespace predraft
