// A first-fit allocator over one guest region, for texts handed to scripts. Its bookkeeping
// lives on the host side, where guest code cannot corrupt it.
#pragma once

#include <vector>

#include "platform/types.h"
#include "sandbox/guest_memory.h"

namespace sandbox {

class GuestHeap {
 public:
  // Maps a read-write region of size bytes; false when the memory cap refuses it.
  bool Create(GuestMemory& memory, u32 size);

  // 8-byte aligned; 0 when no free block is large enough (or size is 0).
  u32 Allocate(u32 size);
  // False for an address that Allocate did not answer or that is already free.
  bool Free(u32 address);

  u32 Base() const { return base_; }
  u32 Size() const { return size_; }
  u32 UsedBytes() const;

 private:
  struct Block {
    u32 start = 0;
    u32 size = 0;
    bool used = false;
  };
  std::vector<Block> blocks_;  // ascending, covering the region
  u32 base_ = 0;
  u32 size_ = 0;
};

}  // namespace sandbox
