// Reads a document from a flat memory image: its information ("_ZD_I"), the
// provider's relation records (directory 113, with a provider that takes any
// identifier), its attribute values (entry 99), its extent (115/122) and the
// memory mirror. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "documents/doc_attributes.h"
#include "documents/doc_info.h"
#include "documents/doc_reader.h"
#include "documents/provider_link.h"
#include "platform/ui/message_box.h"
#include "storage/membuf.h"

namespace {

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
    FuzzDoc(SysDocumentType type) : ZorvenDocument(0), type_(type) {}
    SysDocumentType GetDocumentType() const override { return type_; }
    bool Read(Catalog& catalog) override {
        return ZorvenDocument::Read(catalog) && ReadDocumentAttributes(*this, catalog);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
    static AnyProvider provider;
    SetDocProvider(&provider);

    membuf image(data, size);
    if (!image.good()) return 0;
    {
        FuzzReader reader(image, sdtNone, false);
        std::unique_ptr<ZorvenDocument> doc(reader.ReadDocument());
    }
    Catalog catalog(image, iobuf::kModeRead, 0);
    std::unique_ptr<char[]> name(ZorvenDocInfo::GetAutosavedDocName(catalog));
    ZorvenDocInfo::CheckAutosavedDocument(catalog);
    std::size_t length = 0;
    std::unique_ptr<const char[]> mirror(ReadMirrorToMemory(catalog, length));
    FuzzReader info(false, catalog, sdtNone, false);
    double w = 0, h = 0;
    unsigned long fileLength = 0;
    info.GetInfo(w, h, fileLength);
    return 0;
}
