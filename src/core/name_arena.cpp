// CNameArena: geometric growth, so that adding n names copies O(n) bytes in all.
#include "core/name_arena.h"

#include <cstring>

#include "core/memory.h"

namespace {

constexpr u32 kFirstCapacity = 1024;

}  // namespace

// The old block is handed back rather than freed: the name being added may lie in it.
char* CNameArena::Grow(u64 needed) {
  u64 grown = capacity ? capacity : kFirstCapacity;
  while (grown < needed) grown *= 2;
  if (grown > u64(kNoName)) grown = needed;
  char* larger = static_cast<char*>(AllocateZeroed(std::size_t(grown)));
  if (used) std::memcpy(larger, block, used);
  char* old = block;
  block = larger;
  capacity = u32(grown);
  return old;
}

u32 CNameArena::Add(const char* text, u32 length) {
  const u64 needed = u64(used) + length + kOverhead;
  if (needed > u64(kNoName)) return kNoName;
  char* old = needed > capacity ? Grow(needed) : nullptr;
  std::memcpy(block + used, &length, sizeof length);
  const u32 offset = used + u32(sizeof length);
  if (length) std::memcpy(block + offset, text, length);
  block[offset + length] = '\0';
  used = u32(needed);
  FreeAllocated(old);
  return offset;
}

void CNameArena::Clear() {
  FreeAllocated(block);
  block = nullptr;
  used = 0;
  capacity = 0;
  released = 0;
}

void CNameArena::TakeFrom(CNameArena& other) {
  if (&other == this) return;
  Clear();
  block = other.block;
  used = other.used;
  capacity = other.capacity;
  released = other.released;
  other.block = nullptr;
  other.used = other.capacity = other.released = 0;
}
