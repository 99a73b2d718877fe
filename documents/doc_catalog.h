#pragma once
// The catalog rules every document entry follows: the base document, its
// information, attributes and provider relations read and write their entries
// through these.
class Catalog;
class DirEntry;
class EntryName;
class reader;
class writer;

// Good: the catalog is open and its buffer has no error bit.
bool DocCatalogGood(const Catalog& catalog);
// Makes dir the current directory, when the catalog is open and dir is one of
// its entries; false otherwise.
bool DocEnterDir(Catalog& catalog, DirEntry* dir);
// Makes the parent of the current directory current, when there is one.
void DocLeaveDir(Catalog& catalog);
// Opens the file entry of that name in the current directory for reading,
// with the entry's own version, when the catalog is good and reads; null
// otherwise. End it with Catalog::closeEntry.
reader* DocOpenRead(Catalog& catalog, const EntryName& name);
// Creates the file entry in the current directory (attribute 0, the default
// version) and opens it for writing; null when it exists already or the
// catalog cannot write.
writer* DocCreateWrite(Catalog& catalog, const EntryName& name);
