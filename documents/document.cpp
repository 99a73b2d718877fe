/*
 * Keeps the state a document holds beside its own contents and stores the shared part of it in a
 * catalog. Write and Read take the same path: the information first, then the provider's relation
 * directory, both in the catalog's current directory, which is put back before they return. The
 * containers and the memory image are owned here, and the setters take pointers over. Most virtual
 * methods answer with a neutral value for the derived kinds to override.
 */
#include "documents/document.h"

#include "documents/doc_catalog.h"
#include "documents/doc_info.h"
#include "documents/open_save_provider.h"
#include "documents/provider_link.h"
#include "documents/provider_relations.h"
#include "storage/catalog.h"

ZorvenDocument::ZorvenDocument() : info_(std::make_unique<ZorvenDocInfo>(nullptr)) {}

ZorvenDocument::ZorvenDocument(int) {}

// The derived part is already destroyed when this runs, so a virtual call through the pointer
// handed over here would reach the base's version. The members, the file name among them, still
// exist until the body ends.
ZorvenDocument::~ZorvenDocument() {
    OpenSaveProvider_DocumentGone(this);
    DocProviderJustClose(fileName_.c_str());
}

bool ZorvenDocument::ChangeInsertsOfFragment(MdFrgDefinition&, MdFrgDefinition*) { return false; }
bool ZorvenDocument::FillInformation() {
    if (!info_) return false;
    ZorDocExternalFiles files;
    // A virtual call, so files added by a derived kind's override are in the list too.
    GetExternalFilesNames(files);
    return info_->FillInformation(fileName_, files);
}

void ZorvenDocument::GetExternalFilesNames(ZorDocExternalFiles& files) {
    if (frgContainer_) frgContainer_->GetExternalFilesNames(files);
}

bool ZorvenDocument::UpdateSystemCellOfStamp(unsigned) { return false; }
void ZorvenDocument::GabRect(int, double&, double&, double&, double&, void*) {}
bool ZorvenDocument::IsExistRasterObjects(void*, SArray<unsigned>*, SArray<unsigned>*) { return false; }
void ZorvenDocument::SetScreenPenMode() {}
void ZorvenDocument::SetPaperPenMode(float, bool, bool) {}
void ZorvenDocument::Out() {}
void ZorvenDocument::OutPage(int, GDC*, double, int, plat::TPoint&, void*) {}
int ZorvenDocument::GetDocumentType2() { return 7; }
int ZorvenDocument::CountPageInDocument() { return 1; }
int ZorvenDocument::GetNumStartPage() { return 1; }
bool ZorvenDocument::IsSupportStampAttribute(long) { return false; }
bool ZorvenDocument::GetStampAttribute(long, std::string&) { return false; }
bool ZorvenDocument::SetStampAttribute(long, const std::string&) { return false; }

bool ZorvenDocument::Write(Catalog& catalog, bool) {
    // A document made without information (and never read) gets it now, so
    // that every written document carries its dates.
    if (!InfoOrNew().Write(catalog)) return false;
    // The provider's steps never make the write fail.
    if (!DocProviderIsProvided(fileName_.c_str())) return true;
    // Without a directory, or when it cannot be entered, the relations are skipped and the write
    // still succeeds. DocLeaveDir runs only after a successful DocEnterDir, which keeps the
    // current directory right for the entries the derived kind adds next.
    DirEntry* dir = catalog.md(kProviderRelationDir, 0);
    if (dir && DocEnterDir(catalog, dir)) {
        OpenSaveProvider_SaveRelation(catalog, fileName_.c_str(), this);
        DocLeaveDir(catalog);
    }
    return true;
}

ZorvenDocInfo& ZorvenDocument::InfoOrNew() {
    if (!info_) info_ = std::make_unique<ZorvenDocInfo>(nullptr);
    return *info_;
}

bool ZorvenDocument::ReadInfo(Catalog& catalog) {
    if (!info_) info_ = std::make_unique<ZorvenDocInfo>(nullptr);
    return info_->Read(catalog);
}

bool ZorvenDocument::Read(Catalog& catalog) {
    if (!DocCatalogGood(catalog) || !ReadInfo(catalog)) return false;
    if (!catalog.isClosed()) {
        Entry* dir = catalog.currentDir()->find(kProviderRelationDir, Entry::Dir);
        if (dir && DocEnterDir(catalog, dir->asDir())) {
            // No file name is known yet while a document is read.
            OpenSaveProvider_OpenRelation(catalog, "", this);
            DocLeaveDir(catalog);
        }
    }
    return true;
}

void ZorvenDocument::ChangeFileName(const char* name) {
    if (name) fileName_ = name;
}

void ZorvenDocument::ChangeFileName(const std::string& name) { fileName_ = name; }

void ZorvenDocument::SetDocAttrContainer(AbstractDocAttrContainer* container) {
    docAttrContainer_.reset(container);
}

void ZorvenDocument::SetAttrTypesContainer(AbstracAttrTypesContainer* container) {
    attrTypesContainer_.reset(container);
}

void ZorvenDocument::SetMemoryImage(const char* image, std::size_t length) {
    // The block is released with delete[], so it must come from new char[].
    memoryImage_.reset(image);
    memoryImageLength_ = image ? length : 0;
}
