#pragma once
// A document's attribute values and its own copies of their types.
//
// The values are stored as file entry 99 of the document's directory, written
// with the default version: the owning-list form of AtObjAttribute records
// (owns u8, count unsigned int, object pointers). The local types use the
// same form with AtAttributeType records; where they are stored is the
// caller's choice. Types count as one type when their type numbers are equal.
#include "documents/attr_type.h"
#include "documents/attr_value.h"
#include "documents/document.h"

class Catalog;

inline constexpr uint16_t kDocAttributesEntry = 99;

class MdLocalAttrTypesArray : public PArray<AtAttributeType> {
public:
    MdLocalAttrTypesArray() : PArray<AtAttributeType>(0, 1, true) {}

    // Takes the (heap) type. True when it joined the list, with flag bit 4
    // set to mark; false when this very object is held already (nothing
    // changes) or another type of its number is listed (it is parked in
    // duplicates, never stored or looked up).
    bool Add(AtAttributeType& type, bool mark);

    PArray<AtAttributeType> duplicates{0, 1, true};
};

class MdLocalAttrTypesContainer : public AbstracAttrTypesContainer {
public:
    bool Read(reader& in);
    bool Write(writer& out) const;

    MdLocalAttrTypesArray typesArray;
};

class MdDocAttrArray : public PArray<AtObjAttribute> {
public:
    MdDocAttrArray() : PArray<AtObjAttribute>(0, 1, true) {}
    using PArray<AtObjAttribute>::Add;
    // Takes the (heap) value and adds a copy of its type to the local types;
    // the result is that of MdLocalAttrTypesArray::Add. The value is added
    // whatever becomes of the type.
    bool Add(AtObjAttribute& value, bool mark, const AtAttributeType& type, MdLocalAttrTypesContainer& types);
};

class MdDocAttrContainer : public AbstractDocAttrContainer {
public:
    // Reading and writing: whether the stream is free of errors afterwards.
    bool Read(reader& in);
    bool Write(writer& out) const;

    MdDocAttrArray attrArray;
};

// The document's containers of these classes, or null.
MdLocalAttrTypesContainer* GetDocAttrTYPESContainer(const ZorvenDocument& document);
MdDocAttrContainer* GetDocAttrContainer(const ZorvenDocument& document);
// The values when the document holds at least one, else null.
MdDocAttrArray* GetDocAttrContainerIfNotEmpty(const ZorvenDocument& document);
// Gives the document a new, empty local-types container (deleting the old
// one) and returns its list.
MdLocalAttrTypesArray* CreateContainerAndGetDocAttrTYPESArray(ZorvenDocument& document);

// Entry 99 of the catalog's current directory. Reading without the entry
// keeps the document's values and succeeds; a failed read keeps them and
// fails. Writing without values writes nothing and succeeds; an entry 99
// already there makes it fail.
bool ReadDocumentAttributes(ZorvenDocument& document, Catalog& catalog);
bool WriteDocumentAttributes(const ZorvenDocument& document, Catalog& catalog);
