// The transparency queue's index from (texture, frame code) to the bucket last opened for it:
// an open-addressing table that a clearing empties in constant time, so that a frame's lookups
// cost one hash and a probe or two.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

class CTexture;

class COpenBucketIndex {
 public:
  static constexpr u32 kNone = 0xFFFFFFFF;

  // The bucket filed for the key since the last Clear, or kNone. Inline: it runs once a
  // queued triangle.
  u32 Find(const CTexture* texture, u32 frameCode) const {
    if (slots.empty()) return kNone;
    const u32 mask = u32(slots.size() - 1);
    for (u32 at = Home(texture, frameCode);; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.generation != generation) return kNone;
      if (slot.texture == texture && slot.frameCode == frameCode) return slot.bucket;
    }
  }
  // Files bucket for the key, in place of the one filed before.
  void Set(const CTexture* texture, u32 frameCode, u32 bucket);
  // Forgets every key; the table keeps its size.
  void Clear();

 private:
  struct Slot {
    const CTexture* texture = nullptr;
    u32 frameCode = 0;
    u32 bucket = 0;
    u32 generation = 0;  // filled in this generation; older slots are empty
  };
  u32 Home(const CTexture* texture, u32 frameCode) const {
    u64 h = u64(reinterpret_cast<std::uintptr_t>(texture)) ^ (u64(frameCode) << 32 | frameCode);
    h *= 0x9E3779B97F4A7C15ull;
    return u32(h >> 40) & u32(slots.size() - 1);
  }
  void Grow();

  std::vector<Slot> slots;
  u32 generation = 1;
  u32 keys = 0;
};
