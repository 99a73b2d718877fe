/*
 * Gives the document tests a small document kind, a reader, a recording provider and a recorder of
 * message boxes. A test sets fields on the document and writes it with WriteDoc or a writer of its
 * own; the document's Write puts the base's entries first and then "Body", and the reader builds a
 * new document from the same entries. The provider and the box recorder install themselves when
 * constructed and put back their predecessor when destroyed, so they must end in reverse order of
 * creation. What they record is compared afterwards with the expected calls or texts.
 */
#include "docs_fixture.h"

#include <fstream>
#include <iterator>

#include "documents/doc_catalog.h"
#include "documents/doc_info.h"
#include "documents/smart_file_name.h"
#include "platform/resources/codepage.h"
#include "storage/catalog.h"

namespace doctest {

void TestDoc::GetExternalFilesNames(ZorDocExternalFiles& files) {
    ZorvenDocument::GetExternalFilesNames(files);
    for (const std::string& name : externals) AddFileNameWithCheck(files, zdeCurveStyles, name);
}

bool TestDoc::Write(Catalog& catalog, bool flag) {
    // Taken before anything can fail, so a test can read the base name even after a failed write.
    mainDuringWrite = OpSmartFileName::GetMainFileName();
    // The base runs first even when failWrite is set, so the failure comes with entries already in
    // the catalog.
    if (!ZorvenDocument::Write(catalog, flag) || failWrite) return false;
    writer* out = DocCreateWrite(catalog, "Body");
    if (!out) return false;
    *out << body;
    for (const std::string& name : storedNames) *out << OpSmartFileName(name);
    if (padding) {
        std::string block(4096, 'p');
        // Goes out in blocks of at most 4096 bytes: 300000 makes 73 full blocks and a last one of
        // 992.
        for (std::size_t left = padding; left > 0;) {
            std::size_t n = std::min(left, block.size());
            out->writeBytes(block.data(), n);
            left -= n;
        }
    }
    catalog.closeEntry();
    return DocCatalogGood(catalog);
}

bool TestDoc::Read(Catalog& catalog) {
    if (!ZorvenDocument::Read(catalog)) return false;
    // A null stream is no failure here: body keeps its value and the catalog's state alone decides
    // the result.
    if (reader* in = DocOpenRead(catalog, "Body")) {
        *in >> body;
        catalog.closeEntry();
    }
    return DocCatalogGood(catalog);
}

bool TestReader::JustRead(SysDocumentType root) {
    ++justReadCalls;
    auto doc = std::make_unique<TestDoc>(0, root);
    if (!doc->Read(*GetCatalog())) return false;
    // Ownership passes to the reader only after a good read; on failure the unique_ptr deletes the
    // half-read document.
    document = doc.release();
    return true;
}

bool FakeProvider::IsProvided(const std::string& fileName) {
    calls.push_back("IsProvided " + fileName);
    // An empty text must be excluded first, because find("") succeeds at position 0 and would
    // match every name.
    return !provides.empty() && fileName.find(provides) != std::string::npos;
}

bool FakeProvider::IsRelationSupport() {
    calls.push_back("IsRelationSupport");
    return relations;
}

std::string FakeProvider::SaveRelation(const std::string& mainFile, const std::string& externalFile) {
    calls.push_back("SaveRelation " + mainFile + " " + externalFile);
    // An empty external name is the closing call, which has no relation to return.
    if (externalFile.empty()) return "";
    return "R";
}

std::string FakeProvider::GetProviderID() {
    calls.push_back("GetProviderID");
    return id;
}

bool FakeProvider::IsProviderID(const std::string& stored) {
    calls.push_back("IsProviderID " + stored);
    return stored == id;
}

bool FakeProvider::OpenRelation(const std::string& mainFile, const std::string& externalFile,
                                const std::string& relation) {
    calls.push_back("OpenRelation " + mainFile + "|" + externalFile + "|" + relation);
    return true;
}

bool FakeProvider::JustOpen(const std::string& fileName, ZorvenDocument* document) {
    calls.push_back(std::string("JustOpen ") + fileName + (document ? " doc" : " none"));
    return true;
}

bool FakeProvider::JustSave(const std::string& fileName, ZorvenDocument* document) {
    calls.push_back(std::string("JustSave ") + fileName + (document ? " doc" : " none"));
    return true;
}

bool FakeProvider::JustClose(const std::string& fileName) {
    calls.push_back("JustClose " + fileName);
    return true;
}

int FakeProvider::Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
}

BoxRecorder::BoxRecorder() {
    // The hook captures this, so the recorder must stay in place while installed. A nested
    // recorder takes the boxes until it ends.
    previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
        texts.push_back(plat::CodePageToUtf8(r.text));
        return plat::IDOK;
    });
}

BoxRecorder::~BoxRecorder() { plat::SetMessageBoxHook(previous_); }

int BoxRecorder::Count(const char* utf8Start) const {
    int n = 0;
    for (const std::string& t : texts) n += t.rfind(utf8Start, 0) == 0;
    return n;
}

bool WriteDoc(ZorvenDocument& doc, const std::string& path, bool messages) {
    ZorvenDocWriter w(doc, path.c_str(), messages, false);
    return w.Write(false, true);
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path must not be empty, since its last name is the file and those before it are directories.
// A missing entry gives the same empty result as an empty one.
std::vector<unsigned char> EntryBytes(Catalog& catalog, const std::vector<EntryName>& path) {
    DirEntry* dir = &catalog;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        Entry* e = dir->find(path[i], Entry::Dir);
        if (!e) return {};
        dir = e->asDir();
    }
    Entry* e = dir->find(path.back(), Entry::File);
    if (!e) return {};
    reader* in = catalog.openRead(e->asFile());
    if (!in) return {};
    std::vector<unsigned char> bytes(in->remaining());
    in->readBytes(bytes.data(), bytes.size());
    catalog.closeEntry();
    return bytes;
}

} // namespace doctest
