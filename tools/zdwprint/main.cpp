// zdwprint: prints a text document (".zdw") or a specification (".zsp") to
// a PDF file through the 2D view module, as the viewer's "-p" does: one PDF
// page per page of the document, each the size of its first page, at 600 dpi.
//
//   zdwprint FILE.zdw OUT.pdf
//   zdwprint FILE.zsp OUT.pdf
//
// The options waiting to be read are read as the viewer reads them, then the
// file by the module's reader of its kind (its catalog's root number), and it
// is printed by the module's print, and it says where it printed
// ("a.zdw: printed to a.pdf"; on standard error when the PDF went to the
// standard output). Exit status 0 on success, 1 when
// the document cannot be read or the PDF cannot be written (the message says
// why), 2 on wrong arguments.
#include <cstdio>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "documents/smart_file_name.h"
#include "platform/kernel/files.h"
#include "storage/catalog.h"
#include "system/opt_container.h"
#include "tools/cli.h"
#include "viewer/toolkit/view_modules.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/view_pages.h"

extern "C" ZorvenDocReader* CREATETEXTREADER(Catalog* catalog);
extern "C" ZorvenDocReader* CREATESPCREADER(Catalog* catalog);

namespace {

// Reads the document; refusal: why the reader refused a document it read.
std::unique_ptr<ZorvenDocument> Read(const char* path, std::string& refusal) {
    // What the file layer meets while reading tells a failing disk.
    plat::SetLastError(plat::ERROR_SUCCESS);
    const SysDocumentType type = GetDocType(path, false);
    if (type != sdtText && type != sdtSpecification) return nullptr;
    OpSmartFileName::SetMainFileName(path);
    Catalog catalog(path, iobuf::kModeRead, EntryName(0));
    std::unique_ptr<ZorvenDocReader> reader(type == sdtText ? CREATETEXTREADER(&catalog)
                                                            : CREATESPCREADER(&catalog));
    std::unique_ptr<ZorvenDocument> doc(reader ? reader->ReadDocument() : nullptr);
    if (doc) doc->ChangeFileName(path);
    if (!doc && reader) refusal = reader->Refusal();
    return doc;
}

// Why the file could not be read: a disk that failed to give it up, what it
// shows before it is read (no such file, a folder, empty, not a document of
// this system, a document of another kind), else the reader's refusal, else
// that its contents are damaged.
std::string WhyUnreadable(const char* path, const std::string& refusal) {
    SysDocumentType type = sdtNone;
    const DocFileFault fault = UnreadFault(path, &type);
    if (fault != DocFileFault::none) return DocFileFaultText(fault);
    if (type != sdtText && type != sdtSpecification) return "not a text document or specification";
    return refusal.empty() ? DocFileFaultText(DocFileFault::damaged) : refusal;
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char kUsage[] = "usage: zdwprint FILE.zdw|FILE.zsp OUT.pdf\n";
    if (int answer = toolcli::AnswerCommandLine("zdwprint", kUsage, "", argc, argv); answer >= 0) return answer;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The options the viewer reads as it starts.
    ItOptionsObserver::ReadWaiting();
    std::string refusal;
    std::unique_ptr<ZorvenDocument> doc = Read(argv[1], refusal);
    std::unique_ptr<ViewPages> pages = ViewPages::For(doc.get());
    if (!pages) {
        std::fprintf(stderr, "zdwprint: cannot read %s: %s\n", argv[1], WhyUnreadable(argv[1], refusal).c_str());
        return 1;
    }
    // The printer puts the PDF in place only when it is written whole. Told
    // apart before: a file replaced is a new file.
    std::FILE* said = toolcli::MessageStream(argv[2]);
    if (!View2D::PrintToPdf(*pages, argv[2]))
        return toolcli::ReportUnwritten("zdwprint", argv[2], "cannot print to");
    std::fprintf(said, "%s: printed to %s\n", argv[1], argv[2]);
    return 0;
}
