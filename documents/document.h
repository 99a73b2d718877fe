#pragma once
// The base of every document: drawing sheets, fragments, text documents,
// parts, specifications and assemblies.
//
// A document is one catalog whose root entry is numbered by its type
// (SysDocumentType). In the directory it is read from or written to (the
// catalog's current directory) the base keeps:
//   directory "_ZD_I"  the document information (doc_info.h)
//   directory 113      the provider's relation records (provider_relations.h),
//                      made only when a provider manages the document's file
// The document kinds derive from ZorvenDocument and add their own entries in
// their Read and Write, calling the base's first.
#include <cstdint>
#include <memory>
#include <string>

#include "documents/external_files.h"
#include "storage/containers/sarray.h"
#include "storage/pool.h"

class Catalog;
class DirEntry;
class EntryName;
class reader;
class writer;
class GDC;
class MdFrgDefinition;
class ZorvenDocInfo;
namespace plat {
struct TPoint;
}

// The type of a document: the number of its catalog's root. A root named by
// a text, or by a number outside 1 to 6, is no document.
enum SysDocumentType : int {
    sdtNone = 0,
    sdtSheet = 1,         // "zdr"
    sdtFragment = 2,      // "zfr"
    sdtText = 3,          // "zdw"
    sdtPart = 4,          // "zpt"
    sdtSpecification = 5, // "zsp"
    sdtAssembly = 6,      // "zas"
};

inline bool IsDocumentType(long number) { return number >= sdtSheet && number <= sdtAssembly; }

// The directory of the provider's relation records in a document.
inline constexpr uint16_t kProviderRelationDir = 113;

// The document's attribute values and local attribute types
// (doc_attributes.h); held and deleted by the document.
class AbstractDocAttrContainer {
public:
    virtual ~AbstractDocAttrContainer() = default;
};
class AbstracAttrTypesContainer {
public:
    virtual ~AbstracAttrTypesContainer() = default;
};

// What a fragment container keeps of one fragment; the module that shows
// fragments derives its records from it.
class MdFrgRecord {
public:
    virtual ~MdFrgRecord() = default;
    std::string name; // the fragment's file name
};

// A document's fragment container, made by the module that builds the
// concrete document. These are the operations the system calls.
class AbstractFrgContainer {
public:
    virtual ~AbstractFrgContainer() = default;
    virtual bool IsEnableSheet() { return false; }
    // The end of reading a text document; messagesOff when messages are off.
    virtual bool EndReading(bool messagesOff, int, int) = 0;
    // Adds the external files of the fragments.
    virtual void GetExternalFilesNames(ZorDocExternalFiles& files) = 0;
    // Reads or writes the container in the catalog's current directory.
    virtual bool Read(Catalog& catalog, bool flag) = 0;
    virtual bool Write(Catalog& catalog) = 0;
    // Called around reading and writing.
    virtual void BeginTransfer(int) = 0;
    virtual void EndTransfer(bool) = 0;

    // What the fragments inserted in texts ask of their definition. The base
    // knows no fragment: no extent, no record, no filling, nothing refused,
    // and references that write and read nothing.
    // The extent {x1, y1, x2, y2} in the fragment's own coordinates.
    virtual void GetFrgGabarit(MdFrgDefinition*, double& x1, double& y1, double& x2, double& y2) {
        x1 = y1 = 0;
        x2 = y2 = -1;
    }
    // The record of a definition (its name is the fragment's file name).
    virtual const MdFrgRecord* GetFrgRecord(MdFrgDefinition*) { return nullptr; }
    virtual bool IsFrgFillingPresent(MdFrgDefinition*) { return false; }
    // True when the definition cannot be shown.
    virtual bool IsFrgRefused(MdFrgDefinition*) { return false; }
    virtual bool IsFrgRefusedToShow(MdFrgDefinition*) { return false; }
    virtual void WriteFrgReference(writer&, MdFrgDefinition*) {}
    virtual void ReadFrgReference(reader&, MdFrgDefinition*& definition) { definition = nullptr; }
};

class ZorvenDocument {
public:
    // Makes the information with the current dates.
    ZorvenDocument();
    // Without information: Read makes it (so does Write).
    explicit ZorvenDocument(int);
    // Reports the closing to the provider, then frees what the document owns.
    virtual ~ZorvenDocument();
    ZorvenDocument(const ZorvenDocument&) = delete;
    ZorvenDocument& operator=(const ZorvenDocument&) = delete;

    virtual SysDocumentType GetDocumentType() const = 0;
    // Replaces the insertions of one fragment definition.
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement);
    // Shows the document-information dialog on the document's information
    // and external files; true when the information changed.
    virtual bool FillInformation();
    // Adds every file the document depends on; the base asks its fragment
    // container.
    virtual void GetExternalFilesNames(ZorDocExternalFiles& files);
    virtual bool UpdateSystemCellOfStamp(unsigned cell);
    // Extent of a page; the base leaves the outputs untouched.
    virtual void GabRect(int page, double& x1, double& y1, double& x2, double& y2, void*);
    virtual bool IsExistRasterObjects(void*, SArray<unsigned>*, SArray<unsigned>*);
    virtual void SetScreenPenMode();
    virtual void SetPaperPenMode(float scale, bool, bool);
    virtual void Out();
    virtual void OutPage(int page, GDC* gdc, double scale, int, plat::TPoint& origin, void*);
    virtual int GetDocumentType2();
    virtual int CountPageInDocument();
    virtual int GetNumStartPage();
    // The base's entries in the catalog's current directory: the information
    // first (false when it cannot be written), then the provider's relation
    // records when a provider manages the file. The flag is the kinds'.
    virtual bool Write(Catalog& catalog, bool flag);
    // The information (false without it), then the relation records.
    virtual bool Read(Catalog& catalog);
    // Title-block cells, for the provider.
    virtual bool IsSupportStampAttribute(long cell);
    virtual bool GetStampAttribute(long cell, std::string& text);
    virtual bool SetStampAttribute(long cell, const std::string& text);

    // A null name leaves the name unchanged.
    void ChangeFileName(const char* name);
    void ChangeFileName(const std::string& name);
    const std::string& FileName() const { return fileName_; }

    // Replace (deleting) the container held before; null leaves none.
    void SetDocAttrContainer(AbstractDocAttrContainer* container);
    void SetAttrTypesContainer(AbstracAttrTypesContainer* container);
    AbstractDocAttrContainer* DocAttrContainer() const { return docAttrContainer_.get(); }
    AbstracAttrTypesContainer* AttrTypesContainer() const { return attrTypesContainer_.get(); }
    AbstractFrgContainer* FrgContainer() const { return frgContainer_.get(); }
    void SetFrgContainer(AbstractFrgContainer* container) { frgContainer_.reset(container); }

    // Makes the information when absent and reads it.
    bool ReadInfo(Catalog& catalog);
    ZorvenDocInfo* Info() const { return info_.get(); }
    // The information, made first (both dates now) when the document has none.
    ZorvenDocInfo& InfoOrNew();

    // The memory image of the document's file (ReadMirrorToMemory); the
    // document takes the block of length bytes (0: not known), releasing one
    // held before.
    void SetMemoryImage(const char* image, std::size_t length = 0);
    const char* MemoryImage() const { return memoryImage_.get(); }
    std::size_t MemoryImageLength() const { return memoryImageLength_; }

    // The arena the document's objects were read into (the reader hands it
    // over); the document closes it when it goes, after everything it owns
    // is freed.
    void AdoptObjectPool(z5pool::ArenaHold pool) { objectPool_ = std::move(pool); }
    z5pool::Arena* ObjectPool() const { return objectPool_.Get(); }

    uint8_t docFlags = 0x04;

private:
    // First, so that it goes last.
    z5pool::ArenaHold objectPool_;
    std::unique_ptr<ZorvenDocInfo> info_;
    std::string fileName_;
    std::unique_ptr<AbstractFrgContainer> frgContainer_;
    std::unique_ptr<AbstractDocAttrContainer> docAttrContainer_;
    std::unique_ptr<AbstracAttrTypesContainer> attrTypesContainer_;
    std::unique_ptr<const char[]> memoryImage_;
    std::size_t memoryImageLength_ = 0;
};
