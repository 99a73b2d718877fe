/*
 * Records the calls made to a fake fragment container and keeps its content in a catalog entry
 * named fragments, which Write creates and Read looks up in the current directory. The installer
 * points the shared log at its own vector and sets the creation hook of the view module; its
 * destructor clears both, so the lives of two installers must not overlap.
 */
#include "tests/text/documents/documents_fixture.h"

#include "storage/catalog.h"
#include "text/engine/te_viewi.h"

namespace tdtest {

std::vector<std::string>* FakeFragments::log = nullptr;

FakeFragments::FakeFragments() { Log("Create"); }
FakeFragments::~FakeFragments() { Log("Delete"); }

void FakeFragments::Log(const std::string& call) {
    // A container destroyed after its installer finds no log and records nothing.
    if (log) log->push_back(call);
}

bool FakeFragments::EndReading(bool off, int a, int b) {
    Log("EndReading(" + std::to_string(off) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    return true;
}

bool FakeFragments::Read(Catalog& c, bool flag) {
    Log(std::string("Read(") + (flag ? "1" : "0") + ")");
    Entry* e = c.currentDir()->find(EntryName("fragments"), Entry::File);
    if (!e || !e->asFile()) return false;
    if (reader* in = c.openRead(e->asFile())) {
        *in >> content;
        c.closeEntry();
    }
    return true;
}

bool FakeFragments::Write(Catalog& c) {
    Log("Write");
    FileEntry* e = c.create("fragments");
    if (!e) return false;
    if (writer* out = c.openWrite(e)) {
        *out << content;
        c.closeEntry();
    }
    return true;
}

FakeFragmentsInstalled::FakeFragmentsInstalled() {
    FakeFragments::log = &calls;
    ViewI::FrgContainerCreate = [](AbstractFrgContainer** slot, AbstractFrgContainer*, bool) {
        *slot = new FakeFragments;
    };
}

FakeFragmentsInstalled::~FakeFragmentsInstalled() {
    ViewI::FrgContainerCreate = nullptr;
    FakeFragments::log = nullptr;
}

} // namespace tdtest
