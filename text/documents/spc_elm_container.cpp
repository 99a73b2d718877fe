// The specification element source: its title-block texts in the catalog and
// the measuring of element texts.
#include "text/documents/spc_elm_container.h"

#include <algorithm>

#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "text/documents/te_catalog_entries.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_modifiers.h"

std::string& SpcAbstractElmContainer::GetFileName(bool) {
    static std::string name;
    name.clear();
    return name;
}

bool SpcAbstractElmContainer::WriteStampFill(Catalog& c) {
    if (!tecatalog::InOrder(c)) return false;
    FileEntry* e = c.create(EntryName(int(kStampFillEntry)), 0, iobuf::defaultVersion());
    writer* out = e && tecatalog::InOrder(c) ? c.openWrite(e) : nullptr;
    // The texts are not lost silently: an entry that cannot be written
    // fails.
    if (!out) return false;
    *out << stampFill;
    c.closeEntry();
    return tecatalog::InOrder(c);
}

bool SpcAbstractElmContainer::ReadStampFill(Catalog& c) {
    if (!tecatalog::InOrder(c)) return false;
    if (FileEntry* e = tecatalog::FindFile(c, EntryName(int(kStampFillEntry)))) {
        reader* in = c.openRead(e);
        // An entry that is there but cannot be opened is not taken for none.
        if (!in) return false;
        *in >> stampFill;
        c.closeEntry();
    }
    return tecatalog::InOrder(c);
}

bool IsMultilinePresent(const TeBaseElmTextLine* line) {
    if (!line) return false;
    const uint32_t n = line->modifiers.Count();
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const TeModify* m = line->modifiers[i];
        if (m && m->kind == teDrobB && m->subKind == 1) return true;
    }
    return false;
}

int CountLineText(const TeBaseElmText* text) {
    if (!text) return 1;
    int count = 0;
    for (const TeBaseElmTextLine* line : text->lines) count += IsMultilinePresent(line) ? 2 : 1;
    return std::max(count, 1);
}
