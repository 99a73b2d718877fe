#pragma once
// The provider's relation records: for each external file of a document that
// the provider manages, a relation text the provider gave when the document
// was written and gets back when it is read. They live in the document's
// directory 113 (the caller enters it):
//   file entry 1001  the provider identifier (text)
//   file entry 1011  owns flag (u8, 1); count (unsigned int); count pairs of
//                    two texts in place: external file name, relation text
// Both are written with the default version, attribute 0.
#include <string>

#include "storage/containers/parray.h"

class Catalog;
class reader;
class writer;
class ZorvenDocument;

inline constexpr uint16_t kProviderIdEntry = 1001;
inline constexpr uint16_t kRelationListEntry = 1011;

// One relation record: (external file name, relation text).
struct DoubleString {
    DoubleString() = default;
    DoubleString(std::string a, std::string b) : first(std::move(a)), second(std::move(b)) {}
    std::string first;
    std::string second;
};

using DoubleStringList = PArray<DoubleString>;

// Stream form of a relation list (entry 1011). Reading empties the list and
// stops at the first stream error, keeping the pairs read.
void ReadRelationList(reader& in, DoubleStringList& list);
void WriteRelationList(writer& out, const DoubleStringList& list);

// Asks the provider for the relation texts of the document's external files
// and writes the entries into the catalog's current directory.
void OpenSaveProvider_SaveRelation(Catalog& catalog, const char* mainFileName, ZorvenDocument* document);
// Reads the entries of the current directory and hands the relations back.
void OpenSaveProvider_OpenRelation(Catalog& catalog, const char* mainFileName, ZorvenDocument* document);
