/*
 * Hands out heap blocks whose handle is the address of a small record, and keeps a set of the live
 * records. Allocation adds to the set and freeing removes from it. The other calls look the handle
 * up there first, so one not in the set is refused without being read.
 */
#include "platform/kernel/global_memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>

namespace plat {

struct GlobalBlock {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    int locks = 0;
};

namespace {

// The blocks alive, so that a stale or made-up handle is recognised.
struct Blocks {
    std::mutex lock;
    std::set<GlobalBlock*> live;
};

Blocks& AllBlocks() {
    // Not deleted, so destructors of static objects can still free blocks at exit.
    static auto* blocks = new Blocks;
    return *blocks;
}

bool LiveBlock(HGLOBAL block) {
    Blocks& b = AllBlocks();
    std::lock_guard<std::mutex> guard(b.lock);
    return block && b.live.count(block);
}

} // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) return nullptr;
    // A block of no bytes still has an address.
    block->bytes.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!block->bytes) {
        delete block;
        return nullptr;
    }
    block->size = bytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->bytes.get(), 0, bytes ? bytes : 1);
    Blocks& b = AllBlocks();
    std::lock_guard<std::mutex> guard(b.lock);
    b.live.insert(block);
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (!LiveBlock(block)) return nullptr;
    ++block->locks;
    return block->bytes.get();
}

bool GlobalUnlock(HGLOBAL block) {
    if (!LiveBlock(block) || block->locks == 0) return false;
    // True while locks remain: after two locks, the first unlock gives true and the second false.
    return --block->locks > 0;
}

std::size_t GlobalSize(HGLOBAL block) { return LiveBlock(block) ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
    Blocks& b = AllBlocks();
    {
        std::lock_guard<std::mutex> guard(b.lock);
        // The erase decides who deletes: a second call with the same handle removes nothing and
        // gets it back.
        if (!block || !b.live.erase(block)) return block;
    }
    delete block;
    return nullptr;
}

} // namespace plat
