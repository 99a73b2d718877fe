/*
 * Reads a sheet or fragment into a new document and notes problems instead of showing them. A
 * damaged entry fails the read, while a library that is not found is only listed and the read
 * still succeeds.
 */
#include "viewmodules/view2d/quiet_reader.h"

#include <sys/stat.h>

#include <memory>

#include "documents/smart_file_name.h"
#include "storage/ios.h"
#include "viewmodules/view2d/zdr_document.h"

ZdrQuietReader::ZdrQuietReader(Catalog& catalog) : ZorvenDocReader(false, catalog, sdtNone, false) {}

namespace {

// A library named in a drawing is found as it stands, or relative to the
// folder of the drawing being read.
bool LibraryExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st;
    std::string path = name;
    if (name[0] != '/') {
        const char* main = OpSmartFileName::GetMainFileName();
        char buffer[4096];
        // Without a main file name, or when resolving fails, the relative name is tried as it
        // stands, against the current folder.
        if (main && *main && IOSFullPathFromRelativePath(main, name.c_str(), buffer, sizeof buffer) == 0)
            path = buffer;
    }
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool ZdrQuietReader::JustRead(SysDocumentType root) {
    // Problems of an earlier read are deleted here, so pointers to them do not survive a new read.
    problems_.Flush(DelAlways);
    if (root != sdtSheet && root != sdtFragment) return false;
    Catalog* catalog = GetCatalog();
    if (!catalog) return false;
    auto doc = std::make_unique<ZdrDocument>(root);
    if (!doc->Read(*catalog)) {
        auto* problem = new ViewProblem;
        problem->kind = ViewProblem::DamagedEntry;
        problem->fileName = doc->DamagedEntry();
        problems_.Add(problem);
        return false;
    }
    for (const ZdrLibrary& library : doc->Libraries())
        if (!LibraryExists(library.fileName)) {
            auto* problem = new ViewProblem;
            problem->kind = library.kind;
            problem->fileName = library.fileName;
            problems_.Add(problem);
        }
    // Ownership leaves the unique_ptr only on success; a failed read destroys the document.
    document = doc.release();
    return true;
}
