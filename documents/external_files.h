#pragma once
// The files a document depends on: style libraries, fragments, attribute-type
// libraries, pictures, linked documents. A document collects them, each with
// its kind, in a sorted list without duplicates, which the document
// information dialog shows and writes out.
#include <string>

#include "storage/containers/parray.h"

// The kind of an external file, 0 to 17; its caption is string 200 + kind of
// this library.
enum ZorDocExternalFileType : int {
    zdeDocument = 0,
    zdeCurveStyles = 1,
    zdeTextStyles = 2,
    zdeHatchStyles = 3,
    zdeAttributeTypes = 4,
    zdeLayouts = 5,
    zdeFragments = 6,
    zdeFragmentLibraries = 7,
    zdeAssemblySheets = 8,
    zdeServiceFiles = 9,
    zdeElementLibraries = 10,
    zdeParts = 11,
    zdePictures = 12,
    zdeSpecificationDocuments = 13,
    zdeSpecifications = 14,
    zdeLinkedToSpecifications = 15,
    zdeAssemblies = 16,
    zdeModelLibraries = 17,
};

// String id of a kind's caption.
constexpr unsigned ExternalFileCaptionId(ZorDocExternalFileType kind) {
    return 200u + static_cast<unsigned>(kind);
}

struct ZorDocExternalFileUse {
    ZorDocExternalFileUse(ZorDocExternalFileType k, const std::string& n) : kind(k), name(n) {}

    ZorDocExternalFileType kind;
    std::string name; // the full path

    // By kind, then by name without regard to case.
    bool operator<(const ZorDocExternalFileUse& other) const;
    bool operator==(const ZorDocExternalFileUse& other) const;
};

using ZorDocExternalFiles = SPArray<ZorDocExternalFileUse>;

// Adds a file of that kind unless the name is empty or an equal item (same
// kind, same name without regard to case) is there already.
void AddFileNameWithCheck(ZorDocExternalFiles& files, ZorDocExternalFileType kind, const std::string& name);
