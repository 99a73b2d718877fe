// Memory blocks by handle: a block holds its bytes, counts its locks and is
// known no more once freed; a handle that is no block is refused everywhere.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/global_memory.h"

namespace global_memory_test {

using namespace plat;

TEST(GlobalMemory, BlocksHoldTheirBytesAndStaleHandlesAreRefused) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    char* bytes = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0) << "cleared";
    std::strcpy(bytes, "text");
    EXPECT_EQ(GlobalLock(block), bytes) << "the address stays";
    EXPECT_TRUE(GlobalUnlock(block)) << "locked once more";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "not locked";
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block) << "freed once only";
    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
    EXPECT_NE(GlobalLock(empty), nullptr) << "a block of no bytes still has an address";
    GlobalUnlock(empty);
    GlobalFree(empty);
}

} // namespace global_memory_test
