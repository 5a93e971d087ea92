// The open-addressing index of the transparency queue's open buckets.
#include "render/open_bucket_index.h"

#include <cstdint>

namespace {

constexpr u32 kFirstSlots = 64;

}  // namespace

u32 COpenBucketIndex::Home(const CTexture* texture, u32 frameCode) const {
  u64 h = u64(reinterpret_cast<std::uintptr_t>(texture)) ^ (u64(frameCode) << 32 | frameCode);
  h *= 0x9E3779B97F4A7C15ull;
  return u32(h >> 40) & u32(slots.size() - 1);
}

u32 COpenBucketIndex::Find(const CTexture* texture, u32 frameCode) const {
  if (slots.empty()) return kNone;
  const u32 mask = u32(slots.size() - 1);
  for (u32 at = Home(texture, frameCode);; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.generation != generation) return kNone;
    if (slot.texture == texture && slot.frameCode == frameCode) return slot.bucket;
  }
}

void COpenBucketIndex::Set(const CTexture* texture, u32 frameCode, u32 bucket) {
  if (2 * (keys + 1) > slots.size()) Grow();
  const u32 mask = u32(slots.size() - 1);
  for (u32 at = Home(texture, frameCode);; at = (at + 1) & mask) {
    Slot& slot = slots[at];
    if (slot.generation != generation) {
      slot = {texture, frameCode, bucket, generation};
      ++keys;
      return;
    }
    if (slot.texture == texture && slot.frameCode == frameCode) {
      slot.bucket = bucket;
      return;
    }
  }
}

void COpenBucketIndex::Clear() {
  keys = 0;
  if (++generation == 0) {
    for (Slot& slot : slots) slot.generation = 0;
    generation = 1;
  }
}

void COpenBucketIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots);
  slots.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
  const u32 filled = generation;
  keys = 0;
  for (const Slot& slot : old)
    if (slot.generation == filled) Set(slot.texture, slot.frameCode, slot.bucket);
}
