// The members of the file-name option items (system/screen_options.h) that
// read and write the relative form of a file name.
#include <string>

#include "documents/smart_file_name.h"
#include "storage/stream.h"
#include "system/opt_support.h"
#include "system/screen_options.h"

namespace {

// Reads a stored file name: the current form from streams newer than
// `currentFormAbove`, else the old one (a plain text). False when the stream
// held no usable name.
bool ReadStoredName(reader& in, OpSmartFileName& name, uint32_t currentFormAbove) {
    if (in.version() > currentFormAbove) {
        in >> name;
    } else {
        std::string text;
        if (!ReadCatalogText(in, text)) return false;
        name.SetSmartFileName(OpSmartFileName::FromStoredText(text), false);
    }
    return in.good();
}

// The name found by the search, or the system folder joined with the
// default file name.
std::string ResolvedOrDefault(OpSmartFileName& name, unsigned defaultId, plat::HINSTANCE instance) {
    if (name.CheckSmartFileName()) return name.GetSmartFileName();
    return InSystemFolder(optsupport::ResText(defaultId, instance));
}

} // namespace

void ItFileNameCfg::Resolve(OpSmartFileName& name) {
    SetText(ResolvedOrDefault(name, defaultFileNameId, Instance()));
}

void ItFileNameCfg::Parse() {
    OpSmartFileName name("1253469", false);
    name.SetSmartFileName(GetText(), false);
    Resolve(name);
}

bool ItFileNameCfg::Read(reader& in) {
    OpSmartFileName name("1253469", false);
    if (!ReadStoredName(in, name, 0x05600000u)) return false;
    Resolve(name);
    return true;
}

void ItFileNameCfg::Write(writer& out) { out << OpSmartFileName(std::string(GetText() ? GetText() : "")); }

bool NameLibPrj::Read(reader& in) {
    OpSmartFileName name("2153469", false);
    if (!ReadStoredName(in, name, 0x05400004u)) return false;
    SetText(ResolvedOrDefault(name, defaultNameId, Instance()));
    return true;
}

void NameLibPrj::Write(writer& out) { out << OpSmartFileName(std::string(GetText() ? GetText() : "")); }
