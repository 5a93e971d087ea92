// CNameArena: NUL-terminated names one after another in a single growing block, each known
// by its offset and preceded by its length, so that a table of many names keeps them dense
// instead of one heap block apiece, and a compare can start from the lengths.
#pragma once

#include <cstring>

#include "platform/types.h"

class CNameArena {
 public:
  static constexpr u32 kNoName = 0xFFFFFFFFu;

  CNameArena() = default;
  CNameArena(const CNameArena&) = delete;
  CNameArena& operator=(const CNameArena&) = delete;
  ~CNameArena() { Clear(); }

  // The new name's offset, or kNoName when the block would pass 4 GB.
  u32 Add(const char* text, u32 length);
  // Valid until the next Add, Clear or TakeFrom.
  const char* At(u32 offset) const { return block + offset; }
  u32 LengthAt(u32 offset) const {
    u32 length;
    std::memcpy(&length, block + offset - sizeof length, sizeof length);
    return length;
  }
  // The bytes of a name no longer referred to; they stay until the owner rebuilds the arena.
  void Release(u32 offset) { released += LengthAt(offset) + kOverhead; }
  u32 UsedBytes() const { return used; }
  u32 ReleasedBytes() const { return released; }
  // Worth rebuilding once half of what is held is released names.
  bool IsMostlyReleased() const { return released > kMinimumWaste && 2 * released > used; }
  void Clear();
  // Takes other's names over; other is left empty.
  void TakeFrom(CNameArena& other);

 private:
  static constexpr u32 kOverhead = sizeof(u32) + 1;  // length before, terminator after
  static constexpr u32 kMinimumWaste = 4096;
  char* Grow(u64 needed);

  char* block = nullptr;
  u32 used = 0;
  u32 capacity = 0;
  u32 released = 0;
};
