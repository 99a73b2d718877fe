/*
 * Keeps a document's attribute values and its own copies of their types, and moves the values
 * between the document and its catalog entry. Adding a value through the four-argument Add stores
 * it in the value list and passes a copy of its type to the type list, which refuses a second type
 * of the same number. The getters narrow the document's abstract containers with dynamic_cast, so
 * a container of another class counts as none. Reading fills a fresh container and hands it to the
 * document only after success.
 */
#include "documents/doc_attributes.h"

#include <memory>

#include "documents/doc_catalog.h"
#include "documents/list_forms.h"
#include "storage/catalog.h"
#include "storage/containers/stream_forms.h"

bool MdLocalAttrTypesArray::Add(AtAttributeType& type, bool mark) {
    // A type parked here earlier must be caught before the loop; otherwise the number match below
    // would park the same object twice in an owning list.
    if (duplicates.IndexOf(&type) >= 0) return false;
    for (AtAttributeType* item : *this) {
        if (item == &type) return false;
        // Null items are passed over. With number 7 listed, a second object of number 7 ends in
        // duplicates with its flags untouched, because the mark is set only on a type that joins.
        if (item && item->typeNumber == type.typeNumber) {
            duplicates.Add(&type);
            return false;
        }
    }
    if (mark)
        type.flags |= AtAttributeType::kLocalMark;
    else
        type.flags &= uint8_t(~AtAttributeType::kLocalMark);
    PArray<AtAttributeType>::Add(&type);
    return true;
}

bool MdLocalAttrTypesContainer::Read(reader& in) {
    ReadOwnedList(in, typesArray);
    return in.good();
}

bool MdLocalAttrTypesContainer::Write(writer& out) const {
    WritePArray(out, typesArray);
    return out.good();
}

bool MdDocAttrArray::Add(AtObjAttribute& value, bool mark, const AtAttributeType& type,
                         MdLocalAttrTypesContainer& types) {
    PArray<AtObjAttribute>::Add(&value);
    // The copy is a new object, so false here means its number was listed already. Even then
    // duplicates owns it, and nothing is left to delete.
    return types.typesArray.Add(*new AtAttributeType(type), mark);
}

bool MdDocAttrContainer::Read(reader& in) {
    ReadOwnedList(in, attrArray);
    return in.good();
}

bool MdDocAttrContainer::Write(writer& out) const {
    WritePArray(out, attrArray);
    return out.good();
}

MdLocalAttrTypesContainer* GetDocAttrTYPESContainer(const ZorvenDocument& document) {
    return dynamic_cast<MdLocalAttrTypesContainer*>(document.AttrTypesContainer());
}

MdDocAttrContainer* GetDocAttrContainer(const ZorvenDocument& document) {
    return dynamic_cast<MdDocAttrContainer*>(document.DocAttrContainer());
}

MdDocAttrArray* GetDocAttrContainerIfNotEmpty(const ZorvenDocument& document) {
    MdDocAttrContainer* container = GetDocAttrContainer(document);
    return container && container->attrArray.Count() > 0 ? &container->attrArray : nullptr;
}

MdLocalAttrTypesArray* CreateContainerAndGetDocAttrTYPESArray(ZorvenDocument& document) {
    document.SetAttrTypesContainer(new MdLocalAttrTypesContainer);
    MdLocalAttrTypesContainer* container = GetDocAttrTYPESContainer(document);
    return container ? &container->typesArray : nullptr;
}

bool ReadDocumentAttributes(ZorvenDocument& document, Catalog& catalog) {
    if (!DocCatalogGood(catalog)) return false;
    reader* in = DocOpenRead(catalog, kDocAttributesEntry);
    if (!in) return true;
    // The unique_ptr deletes a half-read container on failure, and release passes a good one to
    // the document.
    auto container = std::make_unique<MdDocAttrContainer>();
    const bool ok = container->Read(*in);
    catalog.closeEntry();
    if (!ok) return false;
    document.SetDocAttrContainer(container.release());
    return true;
}

bool WriteDocumentAttributes(const ZorvenDocument& document, Catalog& catalog) {
    if (!DocCatalogGood(catalog)) return false;
    const MdDocAttrContainer* container = GetDocAttrContainer(document);
    // This test comes before the entry is created, so a document without values leaves no empty
    // entry behind.
    if (!container || container->attrArray.Count() == 0) return true;
    writer* out = DocCreateWrite(catalog, kDocAttributesEntry);
    if (!out || !(catalog.buffer()->mode() & iobuf::kModeWrite)) return false;
    const bool ok = container->Write(*out);
    catalog.closeEntry();
    return ok;
}
