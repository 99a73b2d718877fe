#pragma once
// A document kind of the tests, its reader, a fake provider and a message-box
// recorder.
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/doc_reader.h"
#include "documents/doc_writer.h"
#include "documents/document.h"
#include "documents/provider_link.h"
#include "platform/ui/message_box.h"
#include "tests/support/temp_dir.h"

namespace doctest {

// A document of any root number with one entry of its own ("Body": a text)
// and a list of external files. failWrite makes its Write fail after the
// base's entries.
class TestDoc : public ZorvenDocument {
public:
    explicit TestDoc(SysDocumentType type = sdtSheet) : type(type) {}
    TestDoc(int, SysDocumentType type) : ZorvenDocument(0), type(type) {}

    SysDocumentType GetDocumentType() const override { return type; }
    void GetExternalFilesNames(ZorDocExternalFiles& files) override;
    bool Write(Catalog& catalog, bool flag) override;
    bool Read(Catalog& catalog) override;

    SysDocumentType type;
    std::string body = "body";
    std::vector<std::string> externals; // kind zdeCurveStyles
    std::vector<std::string> storedNames; // file names written after "Body"
    bool failWrite = false;
    std::size_t padding = 0;     // extra bytes in "Body"
    std::string mainDuringWrite; // the relative-name base seen by Write
};

class TestReader : public ZorvenDocReader {
public:
    using ZorvenDocReader::ZorvenDocReader;
    bool JustRead(SysDocumentType root) override;
    int justReadCalls = 0;
};

// Records every provider call as one line.
class FakeProvider : public DocProviderLink {
public:
    FakeProvider() { previous_ = SetDocProvider(this); }
    ~FakeProvider() override { SetDocProvider(previous_); }

    bool IsProvided(const std::string& fileName) override;
    bool IsRelationSupport() override;
    std::string SaveRelation(const std::string& mainFile, const std::string& externalFile) override;
    std::string GetProviderID() override;
    bool IsProviderID(const std::string& id) override;
    bool OpenRelation(const std::string& mainFile, const std::string& externalFile,
                      const std::string& relation) override;
    bool JustOpen(const std::string& fileName, ZorvenDocument* document) override;
    bool JustSave(const std::string& fileName, ZorvenDocument* document) override;
    bool JustClose(const std::string& fileName) override;

    int Count(const std::string& prefix) const;

    std::vector<std::string> calls;
    bool relations = true;
    std::string id = "Fake.Provider";
    // Files the provider manages: every name containing this text.
    std::string provides = ".";

private:
    DocProviderLink* previous_;
};

// Answers every message box with OK and keeps its text (UTF-8).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    std::vector<std::string> texts;
    // How many texts begin with the UTF-8 text of that string.
    int Count(const char* utf8Start) const;

private:
    plat::MessageBoxHook previous_;
};

// Writes the document to a file (true on success).
bool WriteDoc(ZorvenDocument& doc, const std::string& path, bool messages = false);

std::vector<unsigned char> FileBytes(const std::string& path);

// Bytes of one file entry, by path of entry names from the root.
std::vector<unsigned char> EntryBytes(Catalog& catalog, const std::vector<EntryName>& path);

} // namespace doctest
