/*
 * Wraps the catalog calls in the checks that reading and writing document entries share. A caller
 * enters a directory, opens or creates entries in it one after another, closing each, and then
 * goes back to the parent. The current directory is state held by the catalog, so each successful
 * enter needs its own leave.
 */
#include "documents/doc_catalog.h"

#include "storage/catalog.h"

bool DocCatalogGood(const Catalog& catalog) {
    const iobuf* buf = catalog.buffer();
    return !catalog.isClosed() && buf && buf->good();
}

bool DocEnterDir(Catalog& catalog, DirEntry* dir) {
    if (!dir || catalog.isClosed()) return false;
    // The current directory passes without the ownership test.
    if (dir != catalog.currentDir() && !catalog.mine(dir)) return false;
    catalog.setCurrentDir(dir);
    return true;
}

void DocLeaveDir(Catalog& catalog) {
    if (catalog.isClosed()) return;
    // At the root there is no parent, and the current directory stays.
    if (DirEntry* parent = catalog.currentDir()->parent()) catalog.setCurrentDir(parent);
}

reader* DocOpenRead(Catalog& catalog, const EntryName& name) {
    if (!DocCatalogGood(catalog) || !catalog.in() || !(catalog.buffer()->mode() & iobuf::kModeRead))
        return nullptr;
    Entry* e = catalog.currentDir()->find(name, Entry::File);
    return e ? catalog.openRead(e->asFile()) : nullptr;
}

writer* DocCreateWrite(Catalog& catalog, const EntryName& name) {
    FileEntry* e = catalog.create(name, 0, iobuf::defaultVersion());
    // The state is tested after create, so an error raised by creating the entry also gives null.
    if (!e || !DocCatalogGood(catalog)) return nullptr;
    return catalog.openWrite(e);
}
