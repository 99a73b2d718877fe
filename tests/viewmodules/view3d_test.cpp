// The 3D module loads by name and answers with no document for parts and
// assemblies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "documents/doc_reader.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "viewer/toolkit/view_modules.h"

namespace view3d_test {

namespace {

TEST(View3DModule, ItsReaderReadsNoPart) {
    void* module = dlopen(Z5_MODULE09, RTLD_NOW);
    ASSERT_TRUE(module) << dlerror();
    // dlsym looks up the exact exported name and gives null for a missing one, which ends the test
    // at the assertion below.
    auto createReader = reinterpret_cast<CreateReader3DFn>(dlsym(module, "CREATEREADER3D"));
    auto createView = reinterpret_cast<CreateView3DFn>(dlsym(module, "CREATEVIEW3D"));
    ASSERT_TRUE(createReader && createView);
    z5test::TempDir dir;
    {
        // The writing catalog lives only in this block, so it is destroyed before the same file is
        // opened for reading.
        Catalog catalog(dir.file("a.zpt").c_str(), iobuf::kModeWrite, EntryName(4));
        catalog.create(1);
    }
    Catalog catalog(dir.file("a.zpt").c_str(), iobuf::kModeRead, EntryName(0));
    ZorvenDocReader* reader = createReader(&catalog, false);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->ReadDocument(), nullptr);
    delete reader;
    // A null catalog yields no reader, so nothing is left to delete.
    EXPECT_EQ(createReader(nullptr, false), nullptr);
    View3DObject* view = createView();
    ASSERT_TRUE(view);
    auto* record = new ViewScaleRecord;
    view->HandleMessage(0x600, 0, reinterpret_cast<intptr_t>(record)); // freed by the view
    // The view goes before dlclose, since code it runs may live in the module being unloaded.
    view->Destroy();
    dlclose(module);
}

} // namespace

}  // namespace view3d_test
