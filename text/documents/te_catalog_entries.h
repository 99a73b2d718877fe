#pragma once
// Helpers of the text documents and title blocks that keep their parts in
// catalog entries of their own.
#include "storage/catalog.h"

namespace tecatalog {

// The catalog is open and its stream free of errors.
inline bool InOrder(Catalog& c) { return !c.isClosed() && c.buffer() && c.stream().good(); }

// Runs fn with the directory current, then returns to the previous one.
template <class Fn>
void InDirectory(Catalog& c, DirEntry* dir, Fn fn) {
    DirEntry* previous = c.currentDir();
    c.setCurrentDir(dir);
    fn();
    c.setCurrentDir(previous);
}

// The file or directory of that name in the current directory, or null.
inline FileEntry* FindFile(Catalog& c, const EntryName& name) {
    Entry* e = c.currentDir()->find(name, Entry::File);
    return e ? e->asFile() : nullptr;
}
inline DirEntry* FindDir(Catalog& c, const EntryName& name) {
    Entry* e = c.currentDir()->find(name, Entry::Dir);
    return e ? e->asDir() : nullptr;
}

} // namespace tecatalog
