// The open-addressing index of the transparency queue's open buckets.
#include "render/open_bucket_index.h"

namespace {

// A power of two, and Grow doubles it, so size - 1 works as the probe mask.
constexpr u32 kFirstSlots = 64;

}  // namespace

void COpenBucketIndex::Set(const CTexture* texture, u32 frameCode, u32 bucket) {
  // Keeps the table at most half full, so a probe always meets an empty slot and ends: 64 slots
  // take 32 keys, the 33rd grows them to 128.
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
  // When the counter wraps, slots stamped long ago could look current, so all are reset.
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
