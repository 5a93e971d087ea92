// First-fit allocation with splitting and merging of neighbours.
#include "sandbox/guest_heap.h"

namespace sandbox {

// Hands out 8-byte-aligned pieces of one mapped region, tracked in a block list that covers it
// without gaps. Allocate splits the first free block that fits, and Free merges free neighbours so
// that no two stay adjacent. Until Create succeeds the list is empty and Allocate answers 0.
bool GuestHeap::Create(GuestMemory& memory, u32 size) {
  size = (size + kPageSize - 1) & ~(kPageSize - 1);
  if (size == 0) return false;
  base_ = memory.Map(size, kRead | kWrite);
  if (base_ == 0) return false;
  size_ = size;
  blocks_.assign(1, Block{base_, size_, false});
  return true;
}

u32 GuestHeap::Allocate(u32 size) {
  if (size == 0 || size > size_) return 0;
  // Cannot overflow or pass size_, which is a whole number of pages; 13 becomes 16.
  size = (size + 7) & ~7u;
  for (std::size_t at = 0; at < blocks_.size(); ++at) {
    Block& block = blocks_[at];
    if (block.used || block.size < size) continue;
    // Copied out because the insert below may reallocate the vector and invalidate block.
    const u32 start = block.start;
    if (block.size > size) {
      const Block rest{start + size, block.size - size, false};
      block.size = size;
      block.used = true;
      blocks_.insert(blocks_.begin() + std::ptrdiff_t(at) + 1, rest);
    } else {
      block.used = true;
    }
    return start;
  }
  return 0;
}

bool GuestHeap::Free(u32 address) {
  for (std::size_t at = 0; at < blocks_.size(); ++at) {
    if (blocks_[at].start != address) continue;
    if (!blocks_[at].used) return false;
    blocks_[at].used = false;
    // The following block is merged first, while index at still names this one.
    if (at + 1 < blocks_.size() && !blocks_[at + 1].used) {
      blocks_[at].size += blocks_[at + 1].size;
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(at) + 1);
    }
    if (at > 0 && !blocks_[at - 1].used) {
      blocks_[at - 1].size += blocks_[at].size;
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(at));
    }
    return true;
  }
  return false;
}

u32 GuestHeap::UsedBytes() const {
  u32 used = 0;
  for (const Block& block : blocks_) used += block.used ? block.size : 0;
  return used;
}

}  // namespace sandbox
