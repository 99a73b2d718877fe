#pragma once
// The documents' side of an outside document-management provider.
//
// A provider is an outside program that manages document files: it is told
// which files are opened, saved and closed, and it can attach a relation text
// to each external file of a document. The client that talks to a real
// provider installs itself here as the current DocProviderLink; until one is
// installed (no provider configured) every call below does nothing and
// answers "no", as documents expect without a provider. Tests install a fake.
//
// Each method stands for one provider call; a provider that fails a call
// answers the fallback noted beside it.
#include <string>

class ZorvenDocument;

class DocProviderLink {
public:
    virtual ~DocProviderLink() = default;

    // Whether the provider manages this file (false).
    virtual bool IsProvided(const std::string& fileName) = 0;
    // Whether the provider keeps relation texts for external files (false).
    virtual bool IsRelationSupport() = 0;
    // The relation text of an external file of the main file (empty). Called
    // once more with an empty external name when a document's files are done.
    virtual std::string SaveRelation(const std::string& mainFile, const std::string& externalFile) = 0;
    // The provider's identifier, stored beside the relation texts.
    virtual std::string GetProviderID() = 0;
    // Whether relation texts stored under this identifier are the provider's.
    virtual bool IsProviderID(const std::string& id) = 0;
    // Hands one stored relation back (false). Called once more with empty
    // texts after the last one.
    virtual bool OpenRelation(const std::string& mainFile, const std::string& externalFile,
                              const std::string& relation) = 0;
    // A file was opened, saved or closed; the document may be null.
    virtual bool JustOpen(const std::string& fileName, ZorvenDocument* document) = 0;
    virtual bool JustSave(const std::string& fileName, ZorvenDocument* document) = 0;
    virtual bool JustClose(const std::string& fileName) = 0;
};

// The provider in use, or null. The link is not owned here.
DocProviderLink* CurrentDocProvider();
// Installs a provider (null: none); returns the one installed before.
DocProviderLink* SetDocProvider(DocProviderLink* provider);

// The calls documents, readers and writers make. A null or empty file name,
// or no provider, makes them do nothing (and answer false).
bool DocProviderIsProvided(const char* fileName);
void DocProviderJustOpen(const char* fileName, ZorvenDocument* document);
void DocProviderJustSave(const char* fileName, ZorvenDocument* document);
void DocProviderJustClose(const char* fileName);
