/*
 * Carries relation texts between the provider and two entries in the catalog's current directory.
 * Saving collects a pair for each provided external file, then writes the provider identifier and
 * the pair list; opening reads the identifier first and hands the pairs back if the provider
 * accepts it. Both directions do nothing unless the catalog is good and the current provider
 * supports relations.
 */
#include "documents/provider_relations.h"

#include <algorithm>
#include <memory>

#include "documents/doc_catalog.h"
#include "documents/document.h"
#include "documents/provider_link.h"
#include "storage/catalog.h"

void ReadRelationList(reader& in, DoubleStringList& list) {
    list.Flush();
    unsigned char owns = 0;
    // The count comes from the stream, so the size request below is capped by the bytes left: a
    // count of 1000 with 40 bytes remaining asks for 10. The owns byte is read to keep the stream
    // position right and is not used further.
    unsigned int count = 0;
    in >> owns >> count;
    if (!in.good()) return;
    // Every pair takes four bytes at least.
    list.SetSize(uint32_t(std::min<std::size_t>(count, in.remaining() / 4)), true);
    for (unsigned int i = 0; i < count; ++i) {
        auto pair = std::make_unique<DoubleString>();
        in >> pair->first >> pair->second;
        // A half-read pair is still held by the unique_ptr here and is destroyed with it;
        // release() comes after both texts were read.
        if (!in.good()) break;
        list.Add(pair.release());
    }
}

void WriteRelationList(writer& out, const DoubleStringList& list) {
    out << static_cast<unsigned char>(1) << static_cast<unsigned int>(list.Count());
    for (const DoubleString* pair : list) {
        out << pair->first << pair->second;
        if (!out.good()) break;
    }
}

namespace {
// The provider, when there is one that keeps relations.
DocProviderLink* RelationProvider() {
    DocProviderLink* provider = CurrentDocProvider();
    return provider && provider->IsRelationSupport() ? provider : nullptr;
}
} // namespace

void OpenSaveProvider_SaveRelation(Catalog& catalog, const char* mainFileName, ZorvenDocument* document) {
    if (!document || !DocCatalogGood(catalog)) return;
    DocProviderLink* provider = RelationProvider();
    if (!provider) return;
    const std::string main = mainFileName ? mainFileName : "";

    ZorDocExternalFiles files;
    document->GetExternalFilesNames(files);
    DoubleStringList relations;
    for (const ZorDocExternalFileUse* file : files)
        if (provider->IsProvided(file->name))
            relations.Add(new DoubleString(file->name, provider->SaveRelation(main, file->name)));
    provider->SaveRelation(main, ""); // the end of this document's files
    // The closing call above is made even when no file was provided, but then neither entry is
    // written.
    if (relations.Count() == 0) return;

    const std::string id = provider->GetProviderID();
    if (writer* out = DocCreateWrite(catalog, kProviderIdEntry)) {
        *out << id;
        catalog.closeEntry();
    }
    if (writer* out = DocCreateWrite(catalog, kRelationListEntry)) {
        WriteRelationList(*out, relations);
        catalog.closeEntry();
    }
}

void OpenSaveProvider_OpenRelation(Catalog& catalog, const char* mainFileName, ZorvenDocument*) {
    if (!DocCatalogGood(catalog)) return;
    DocProviderLink* provider = RelationProvider();
    if (!provider) return;
    const std::string main = mainFileName ? mainFileName : "";

    std::string id;
    if (reader* in = DocOpenRead(catalog, kProviderIdEntry)) {
        *in >> id;
        catalog.closeEntry();
    }
    // Without an identifier entry id stays empty, and the provider decides whether to accept that.
    if (!provider->IsProviderID(id)) return;
    DoubleStringList relations;
    if (reader* in = DocOpenRead(catalog, kRelationListEntry)) {
        ReadRelationList(*in, relations);
        catalog.closeEntry();
    }
    // An empty list returns before the closing call, so that call follows at least one pair.
    if (relations.Count() == 0) return;
    for (const DoubleString* pair : relations) provider->OpenRelation(main, pair->first, pair->second);
    provider->OpenRelation(main, "", "");
}
