#pragma once
// Memory blocks handed between the program and the system by handle (the
// clipboard's data, for one): a block is allocated, locked for its address,
// unlocked and freed. A block keeps its address for its life.
#include <cstddef>
#include <cstdint>

namespace plat {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

// Allocation flags: GMEM_ZEROINIT clears the block; GMEM_MOVEABLE is taken
// and changes nothing.
enum : unsigned { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040 };

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's first byte; null for a handle that is no block.
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block); // 0 for a handle that is no block
// Null when freed; the handle itself when it was no block.
HGLOBAL GlobalFree(HGLOBAL block);

} // namespace plat
