// CFixedPool: slots of one size handed out from blocks of 256, each block with a stack of
// free slot indices; blocks stay allocated until the process ends. Orders, effects and the
// interface's display items and lists each take their slots from a pool of their own.
#pragma once

#include "platform/types.h"

inline constexpr u32 kPoolBlockSlots = 256;
inline constexpr u32 kPoolMaxBlocks = 255;

class CFixedPool {
 public:
  CFixedPool(u32 slotSize, bool zeroFill);
  virtual ~CFixedPool();
  CFixedPool(const CFixedPool&) = delete;
  CFixedPool& operator=(const CFixedPool&) = delete;

  // The first block with a free slot gives its most recently freed slot; null when all
  // kPoolMaxBlocks blocks are full or memory ran out.
  void* Alloc(u32 size);
  // A slot that lies in no block of this pool leaves the pool unchanged.
  void Free(void* slot);
  void FreeAll();

  u32 GetSlotSize() const { return slotSize; }
  u16 GetLiveCount() const { return liveCount; }
  u8 GetBlockCount() const { return blockCount; }
  // Which block and slot index a pointer is, for tests and statistics; false when foreign.
  bool Locate(const void* slot, u32* block, u32* index) const;

 private:
  u8* blocks[kPoolBlockSlots] = {};
  u16* freeStacks[kPoolBlockSlots] = {};
  u16 freeCounts[kPoolBlockSlots] = {};
  u16 liveCount = 0;
  u8 blockCount = 0;
  u32 zeroFill = 0;
  u32 slotSize = 0;
};

// A pool that is never destroyed, for the pools of game objects: the process's static
// destructors run in no order the game controls, and an object released after its pool went
// (a game ended from an exit handler) must still free into a live pool.
CFixedPool& MakeLastingPool(u32 slotSize, bool zeroFill);
