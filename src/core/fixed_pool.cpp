// Fixed-size pools of game objects and small records.
#include "core/fixed_pool.h"

#include <cstring>
#include <new>

// Under the address sanitizer a freed slot is poisoned until it is handed out again, so a use
// after release is reported even though the block stays allocated.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
// Without the sanitizer both macros do nothing; the casts merely use the arguments.
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

// Size 0 becomes 1, because Locate divides by slotSize.
CFixedPool::CFixedPool(u32 size, bool zero) : zeroFill(zero ? 1 : 0), slotSize(size ? size : 1) {}

CFixedPool::~CFixedPool() { FreeAll(); }

CFixedPool& MakeLastingPool(u32 slotSize, bool zeroFill) {
  // Left on the heap so that no destructor runs at exit and static objects can still free their
  // slots.
  return *new CFixedPool(slotSize, zeroFill);
}

// Takes a slot from the first block with room and adds a block when all are full. Null at the
// block limit or when memory runs out, with the pool unchanged.
void* CFixedPool::Alloc(u32) {
  u32 block = 0;
  while (block < blockCount && freeCounts[block] == 0) ++block;
  if (block == blockCount) {
    if (blockCount >= kPoolMaxBlocks) return nullptr;
    u8* slots = new (std::nothrow) u8[size_t(kPoolBlockSlots) * slotSize]();
    u16* stack = new (std::nothrow) u16[kPoolBlockSlots];
    if (!slots || !stack) {
      delete[] slots;
      delete[] stack;
      return nullptr;
    }
    // Filled downwards so that slot 0 is on top and a new block is handed out in ascending order.
    for (u32 j = 0; j < kPoolBlockSlots; ++j) stack[j] = u16(kPoolBlockSlots - 1 - j);
    blocks[block] = slots;
    freeStacks[block] = stack;
    freeCounts[block] = kPoolBlockSlots;
    ++blockCount;
  }
  u16 index = freeStacks[block][--freeCounts[block]];
  ++liveCount;
  u8* slot = blocks[block] + size_t(index) * slotSize;
  ASAN_UNPOISON_MEMORY_REGION(slot, slotSize);
  if (zeroFill) std::memset(slot, 0, slotSize);
  return slot;
}

bool CFixedPool::Locate(const void* slot, u32* block, u32* index) const {
  const u8* address = static_cast<const u8*>(slot);
  for (u32 b = 0; b < blockCount; ++b) {
    const u8* start = blocks[b];
    if (address < start || address > start + size_t(kPoolBlockSlots - 1) * slotSize) continue;
    size_t offset = size_t(address - start);
    // With 24-byte slots, offset 72 is slot 3, while offset 80 lies inside a slot and is refused.
    if (offset % slotSize != 0) return false;
    *block = b;
    *index = u32(offset / slotSize);
    return true;
  }
  return false;
}

// Null and pointers from elsewhere are ignored. A freed slot is the next one its block hands out.
void CFixedPool::Free(void* slot) {
  u32 block = 0;
  u32 index = 0;
  // A full stack means a double free; pushing would overrun it.
  if (!slot || !Locate(slot, &block, &index) || freeCounts[block] >= kPoolBlockSlots) return;
  freeStacks[block][freeCounts[block]++] = u16(index);
  --liveCount;
  ASAN_POISON_MEMORY_REGION(slot, slotSize);
}

// Runs no destructors for objects still in their slots and leaves their pointers dangling. The
// pool itself can be used again.
void CFixedPool::FreeAll() {
  for (u32 b = 0; b < blockCount; ++b) {
    delete[] blocks[b];
    delete[] freeStacks[b];
    blocks[b] = nullptr;
    freeStacks[b] = nullptr;
    freeCounts[b] = 0;
  }
  blockCount = 0;
  liveCount = 0;
}
