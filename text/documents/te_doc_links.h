#pragma once
// Links from a document to other document files: each names the other file
// (kept relative to the main document's folder when stored), with a number
// and a list of identifiers that the modules editing documents give them.
// Here links are only stored, read back and reported as external files of
// kind 15.
//
// Stream of a link ("BaseDocumentLinker"):
//   file name    smart file name form; a plain text below version 0x05400005
//   value        double
//   identifiers  u32 count, count u32
// Stream of a container: u8 owns flag, u32 count, the links as object
// pointers. A null container writes nothing. Reading keeps the links read
// before a stream error and drops null links and objects of another class.
#include <cstdint>
#include <string>

#include "documents/external_files.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

class BaseDocumentLinkerContainer;
class ZorvenDocument;

class BaseDocumentLinker : public TapeBase {
public:
    // Before this version the file name is stored as a plain text.
    static constexpr uint32_t kSmartNameVersion = 0x05400005;
    static constexpr char kSearchOrder[] = "2134569";

    BaseDocumentLinker() = default;
    explicit BaseDocumentLinker(TapeInit) {}
    ~BaseDocumentLinker() override = default;

    void GetExternalFilesNames(ZorDocExternalFiles& files) const;

    static void Read(reader& in, BaseDocumentLinker* link);
    static void Write(writer& out, const BaseDocumentLinker* link);

    BaseDocumentLinkerContainer* container = nullptr; // not stored
    std::string fileName;
    double value = 0.0;
    SArray<unsigned int> ids{0, 1};
    uint8_t flag1 = 0; // not stored
    uint8_t flag2 = 0; // not stored
};

class BaseDocumentLinkerContainer {
public:
    explicit BaseDocumentLinkerContainer(ZorvenDocument* document = nullptr) : document(document) {}
    virtual ~BaseDocumentLinkerContainer() = default;
    BaseDocumentLinkerContainer(const BaseDocumentLinkerContainer&) = delete;
    BaseDocumentLinkerContainer& operator=(const BaseDocumentLinkerContainer&) = delete;

    void GetExternalFilesNames(ZorDocExternalFiles& files) const;
    void SetParentToChildren();

    ZorvenDocument* document = nullptr;
    PArray<BaseDocumentLinker> links{0, 1, true};
};

// Creates the container when the pointer is null.
reader& operator>>(reader& in, BaseDocumentLinkerContainer*& container);
writer& operator<<(writer& out, const BaseDocumentLinkerContainer* container);
