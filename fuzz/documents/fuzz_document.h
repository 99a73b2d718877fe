#pragma once
// The document of the document harnesses and their seed writer: the base
// document with its attribute values, read by a reader of any root number,
// under a document provider that takes every file.
#include <memory>
#include <string>

#include "documents/doc_attributes.h"
#include "documents/doc_reader.h"
#include "documents/provider_link.h"

namespace fuzz {

class AnyProvider : public DocProviderLink {
public:
    bool IsProvided(const std::string&) override { return true; }
    bool IsRelationSupport() override { return true; }
    std::string SaveRelation(const std::string&, const std::string&) override { return {}; }
    std::string GetProviderID() override { return "fuzz"; }
    bool IsProviderID(const std::string&) override { return true; }
    bool OpenRelation(const std::string&, const std::string&, const std::string&) override { return true; }
    bool JustOpen(const std::string&, ZorvenDocument*) override { return true; }
    bool JustSave(const std::string&, ZorvenDocument*) override { return true; }
    bool JustClose(const std::string&) override { return true; }
};

class FuzzDoc : public ZorvenDocument {
public:
    explicit FuzzDoc(SysDocumentType type) : ZorvenDocument(0), type_(type) {}
    SysDocumentType GetDocumentType() const override { return type_; }
    bool Read(Catalog& catalog) override {
        return ZorvenDocument::Read(catalog) && ReadDocumentAttributes(*this, catalog);
    }
    bool Write(Catalog& catalog, bool flag) override {
        return ZorvenDocument::Write(catalog, flag) && WriteDocumentAttributes(*this, catalog);
    }

private:
    SysDocumentType type_;
};

class FuzzReader : public ZorvenDocReader {
public:
    using ZorvenDocReader::ZorvenDocReader;
    bool JustRead(SysDocumentType root) override {
        auto doc = std::make_unique<FuzzDoc>(root);
        if (!doc->Read(*GetCatalog())) return false;
        document = doc.release();
        return true;
    }
};

} // namespace fuzz
