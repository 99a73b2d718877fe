// Writes the seed corpus of the document reader fuzz target with the
// project's writers: viewmodules_document_seeds <corpus dir>. Text documents
// and specifications as the sample maker writes them, cut short, a drawing's
// entries under the roots of both kinds, and a specification whose element
// count and page numbers are wild.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "documents/doc_writer.h"
#include "drawing/model/objects_list.h"
#include "storage/catalog.h"
#include "text/documents/te_edit_doc.h"
#include "tools/layouts/layout_library.h"
#include "tools/z5sample/specification.h"
#include "tools/z5sample/text_document.h"
#include "viewmodules/view2d/sample_curves.h"
#include "viewmodules/view2d/zdr_document.h"
#include "viewmodules/view2d/zsp_document.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void Cut(const std::string& from, const std::string& to) {
    std::vector<char> bytes = Bytes(from);
    std::ofstream(to, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
}

// A drawing's entries under the root number of another kind.
bool DrawingUnder(int root, const std::string& path) {
    ZdrDocument doc(sdtSheet, 200, 100);
    ZdrView& view = doc.AddPage("Sheet 1");
    view.GetObjects().Add(*NewSampleSegment(MbCartPoint(20, 50), MbCartPoint(180, 50)), view);
    Catalog catalog(path.c_str(), iobuf::kModeWrite, EntryName(root));
    bool ok = !catalog.isClosed() && doc.Write(catalog, false);
    catalog.closeCatalog();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewmodules_document_seeds <corpus dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The documents name the standard layout library of the system folder
    // (the build writes it into the programs' folder) without a folder of
    // the machine the seeds were made on: a text document by its bare name,
    // which is looked for there, a specification by an empty name.
    const std::string lib = "zorven.lyt";
    bool ok = true;
    {
        std::unique_ptr<TeEditDoc> doc = z5sample::MakeTextDocument(3, lib);
        ZorvenDocWriter out(*doc, (dir + "/sample.zdw").c_str(), false, false);
        ok = out.Write(false, true) && ok;
    }
    ok = z5sample::MakeSpecification("")->WriteFile((dir + "/sample.zsp").c_str()) && ok;
    Cut(dir + "/sample.zdw", dir + "/cut.zdw");
    Cut(dir + "/sample.zsp", dir + "/cut.zsp");
    ok = DrawingUnder(sdtText, dir + "/drawing_as_text.zdw") && ok;
    ok = DrawingUnder(sdtSpecification, dir + "/drawing_as_specification.zsp") && ok;
    {
        // Page numbers far out and the following pages' form unknown.
        std::unique_ptr<ZspDocument> spc = z5sample::MakeSpecification("", 3);
        spc->startPage = INT_MIN;
        spc->pageCount = INT_MAX;
        spc->nextForm = 1e300;
        ok = spc->WriteFile((dir + "/wild_pages.zsp").c_str()) && ok;
        // An element count far beyond the elements stored.
        ok = spc->WriteFile((dir + "/wild_count.zsp").c_str()) && ok;
        Catalog catalog((dir + "/wild_count.zsp").c_str(), iobuf::kModeWrite | iobuf::kModeRead, EntryName(0));
        if (Entry* old = catalog.find(EntryName(int(ZspDocument::kElementsEntry)))) catalog.del(old);
        writer* out = catalog.openWrite(catalog.create(int(ZspDocument::kElementsEntry)));
        if (out) *out << uint32_t(999999) << uint8_t(3) << int32_t(-7) << uint32_t(1000);
        catalog.closeEntry();
        catalog.closeCatalog();
    }
    return ok ? 0 : 1;
}
