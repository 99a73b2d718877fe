// A module built against the toolkit's header and loaded with dlopen works on
// the program's toolkit: one set of classes, tables and globals.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "tests/viewer/toolkit/toolkit_fixture.h"

namespace module_test {

using namespace plat;

namespace {

struct Module {
    Module() : handle(dlopen(Z5_TEST_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    ~Module() {
        if (handle) dlclose(handle);
    }
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
};

TEST_F(ToolkitTest, ModuleWindowsRunOnTheProgramsToolkit) {
    Module module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto create = module.Get<ItChildClient* (*)(TWindow*)>("ModuleCreateClient");
    auto atMouse = module.Get<TWindow** (*)()>("ModuleAtMouse");
    auto events = module.Get<const char* (*)()>("ModuleEvents");
    ASSERT_TRUE(create && atMouse && events);
    EXPECT_EQ(atMouse(), &ItTools::atMouse);

    ItChildClient* client = create(frame);
    ASSERT_TRUE(client->Create());
    TWindow* tool = client->GetFirstChild();
    ASSERT_NE(AsTool(tool), nullptr); // the module's class is a tool to the program
    EXPECT_EQ(GetPtr(tool->HWindow, nullptr), tool);
    client->SetPicture(FRect(0, 0, 2000, 2000));
    ItScroller* scroller = client->GetItScroller();
    ASSERT_NE(scroller, nullptr);
    scroller->setRange();
    scroller->ScrollTo(40, 0);
    EXPECT_STREQ(events(), "begin;notified -40,0;tool moved -40,0;end 31;");

    // A hint shown by the program's code is the module's atMouse too.
    InjectMouse(WM_MOUSEMOVE, POINT{30, 10}); // over the tool, which moved with the contents
    PumpWaitingMessages();
    EXPECT_EQ(*atMouse(), tool);
    delete client;
    EXPECT_EQ(*atMouse(), nullptr);
}

} // namespace

}  // namespace module_test
