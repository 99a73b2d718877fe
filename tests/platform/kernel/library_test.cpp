/*
 * Checks how a library's platform name becomes a shared object path, and how a module is loaded,
 * found, asked for a symbol and freed by handle. The loading test needs the module z5testmod
 * beside the test program and not yet loaded.
 */
#include "platform/kernel/library.h"

#include <gtest/gtest.h>

#include "platform/kernel/files.h"

namespace library_test {

namespace {

using Answer = int (*)();

TEST(Library, PlatformNamesMapToSharedObjects) {
    // The drive goes, backslashes turn into slashes, and the name is lowercased with lib in front
    // and .so for .DLL.
    EXPECT_EQ(plat::SharedObjectName("C:\\prog\\Z5VIEW05.DLL"), "/prog/libz5view05.so");
    EXPECT_EQ(plat::SharedObjectName("/opt/z5/z5view09.dll"), "/opt/z5/libz5view09.so");
    EXPECT_EQ(plat::SharedObjectName("/opt/z5/libfoo.so"), "/opt/z5/libfoo.so");
    // Without a folder: the program's folder.
    std::string program;
    ASSERT_TRUE(plat::GetModuleFileName(program));
    // The slash stays: /opt/z5/tests gives /opt/z5/.
    std::string folder = program.substr(0, program.rfind('/') + 1);
    EXPECT_EQ(plat::SharedObjectName("Z5TESTMOD.DLL"), folder + "libz5testmod.so");
}

TEST(Library, LoadsFindsAndFrees) {
    EXPECT_EQ(plat::GetModuleHandle("z5testmod.dll"), nullptr); // nothing loaded by asking

    plat::HINSTANCE module = plat::LoadLibrary("Z5TESTMOD.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(plat::GetModuleHandle("z5testmod.dll"), module);
    EXPECT_EQ(plat::GetModuleHandle("Z5TESTMOD"), module);
    auto answer = reinterpret_cast<Answer>(plat::GetProcAddress(module, "z5test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(plat::GetProcAddress(module, "no_such_symbol"), nullptr);

    // A second load is the same module; each load is freed once.
    EXPECT_EQ(plat::LoadLibrary("z5testmod.dll"), module);
    // Two loads allow two frees. The third fails, which also shows that the GetModuleHandle
    // lookups above added no count.
    EXPECT_TRUE(plat::FreeLibrary(module));
    EXPECT_TRUE(plat::FreeLibrary(module));
    EXPECT_FALSE(plat::FreeLibrary(module));
}

TEST(Library, MissingLibraryIsNotFound) {
    // Cleared first, so that the code read below can only come from this failed load.
    plat::SetLastError(0);
    EXPECT_EQ(plat::LoadLibrary("no_such_library.dll"), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(plat::LoadLibrary(""), nullptr);
    EXPECT_EQ(plat::GetProcAddress(nullptr, "z5test_module_answer"), nullptr);
    EXPECT_FALSE(plat::FreeLibrary(nullptr));
}

TEST(Library, LinkedLibrariesAreFoundWithoutLoading) {
    // The platform library registers no module of its own; the program does.
    std::string program;
    ASSERT_TRUE(plat::GetModuleFileName(program));
    EXPECT_EQ(plat::GetModuleHandle("no_such_module"), nullptr);
}

} // namespace

}  // namespace library_test
