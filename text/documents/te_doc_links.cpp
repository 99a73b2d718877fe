// Links between documents and their stream.
#include "text/documents/te_doc_links.h"

#include <memory>

#include "documents/smart_file_name.h"

// Carries a document's links to and from a stream and reports the files they name. The container
// stores an ownership byte, a count and the links; a link stores its file name, value, id count
// and ids. Readers and writers must keep the same field order.
IMP_PERSISTENT_CLASS(BaseDocumentLinker);

void BaseDocumentLinker::GetExternalFilesNames(ZorDocExternalFiles& files) const {
    AddFileNameWithCheck(files, zdeLinkedToSpecifications, fileName);
}

void BaseDocumentLinker::Read(reader& in, BaseDocumentLinker* link) {
    if (!link) return;
    // The stream version selects the name's format; Write produces only the OpSmartFileName form.
    link->fileName = in.version() >= kSmartNameVersion
                         ? OpSmartFileName::GetReadAndCheckedStringFileName(in, kSearchOrder, true)
                         : OpSmartFileName::GetReadAndCheckedOldStringFileName(in, kSearchOrder, true);
    in >> link->value;
    unsigned int count = 0;
    in >> count;
    link->ids.SetCapacity(0, true);
    // Identifiers grow as they arrive: a huge stored count reserves nothing.
    for (unsigned int i = 0; i < count && in.good(); ++i) {
        unsigned int id = 0;
        in >> id;
        // Tested again after the extraction, so if the fourth of five ids fails, the first three
        // stay and nothing is added for the fourth.
        if (in.good()) link->ids.Add(id);
    }
}

void BaseDocumentLinker::Write(writer& out, const BaseDocumentLinker* link) {
    out << OpSmartFileName(link->fileName);
    out << link->value;
    out << static_cast<unsigned int>(link->ids.Count());
    for (unsigned int id : link->ids) out << id;
}

void BaseDocumentLinkerContainer::GetExternalFilesNames(ZorDocExternalFiles& files) const {
    for (const BaseDocumentLinker* link : links)
        if (link) link->GetExternalFilesNames(files);
}

void BaseDocumentLinkerContainer::SetParentToChildren() {
    for (BaseDocumentLinker* link : links)
        if (link) link->container = this;
}

reader& operator>>(reader& in, BaseDocumentLinkerContainer*& container) {
    if (!container) container = new BaseDocumentLinkerContainer;
    // Runs before the stream is checked, so a container passed in is flushed even when the stream
    // has already failed.
    container->links.Flush();
    if (in.good()) {
        uint8_t owns = 0;
        unsigned int count = 0;
        in >> owns >> count;
        // What is read here is owned here, whatever the stored flag says: the
        // links exist nowhere else.
        (void)owns;
        for (unsigned int i = 0; i < count && in.good(); ++i) {
            auto* link = in.readOwnedOf<BaseDocumentLinker>();
            if (!in.good()) break;
            // Null entries are dropped, so the list can end up shorter than the stored count.
            if (link) container->links.Add(link);
        }
    }
    // Also runs after a read that broke off, so the links that did arrive get their container.
    container->SetParentToChildren();
    return in;
}

writer& operator<<(writer& out, const BaseDocumentLinkerContainer* container) {
    if (!container) return out;
    out << uint8_t(container->links.Owns() ? 1 : 0) << static_cast<unsigned int>(container->links.Count());
    // Null links are written too, which keeps the number of records equal to the count above.
    for (const BaseDocumentLinker* link : container->links) out.writeObjectPointer(link);
    return out;
}
