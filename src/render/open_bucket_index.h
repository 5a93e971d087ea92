// The transparency queue's index from (texture, frame code) to the bucket last opened for it:
// an open-addressing table that a clearing empties in constant time, so that a frame's lookups
// cost one hash and a probe or two.
#pragma once

#include <vector>

#include "platform/types.h"

class CTexture;

class COpenBucketIndex {
 public:
  static constexpr u32 kNone = 0xFFFFFFFF;

  // The bucket filed for the key since the last Clear, or kNone.
  u32 Find(const CTexture* texture, u32 frameCode) const;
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
  u32 Home(const CTexture* texture, u32 frameCode) const;
  void Grow();

  std::vector<Slot> slots;
  u32 generation = 1;
  u32 keys = 0;
};
