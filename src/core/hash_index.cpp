// CHashIndex: linear probing, removal by shifting the probe run back so no tombstones are
// needed.
#include "core/hash_index.h"

#include <new>

namespace {

// Keeps each node at its hash's home slot or in the unbroken run of filled slots after it. Insert
// and Reserve grow the table by the load limit, which leaves empty slots to end probes, and Remove
// closes its gap so that later entries stay reachable.
constexpr u32 kFirstShift = 32 - 6;  // 64 slots

}  // namespace

bool CHashIndex::Grow() {
  const u32 newShift = slots ? shift - 1 : kFirstShift;
  if (newShift < 2) return false;
  const u32 capacity = 1u << (32 - newShift);
  Slot* grown = new (std::nothrow) Slot[capacity]();
  if (!grown) return false;
  Slot* old = slots;
  const u32 oldCapacity = slots ? mask + 1 : 0;
  slots = grown;
  mask = capacity - 1;
  shift = newShift;
  for (u32 i = 0; i < oldCapacity; ++i) {
    if (!old[i].node) continue;
    // Home depends on shift, so every entry needs a new place in the larger table.
    u32 at = Home(old[i].hash);
    while (slots[at].node) at = (at + 1) & mask;
    slots[at] = old[i];
  }
  delete[] old;
  return true;
}

bool CHashIndex::Insert(u32 hash, void* node, u32 tag) {
  // At two quarters, 64 slots take 32 nodes; the 33rd doubles the table.
  if (!HasRoomFor(u64(used) + 1) && !Grow()) {
    Clear();
    return false;
  }
  u32 at = Home(hash);
  while (slots[at].node) at = (at + 1) & mask;
  slots[at] = {hash, tag, node};
  ++used;
  return true;
}

bool CHashIndex::Reserve(u32 count) {
  while (!HasRoomFor(count))
    if (!Grow()) return false;
  return true;
}

void CHashIndex::Remove(u32 hash, const void* node) {
  if (!slots) return;
  u32 at = Home(hash);
  while (slots[at].node != node) {
    if (!slots[at].node) return;
    at = (at + 1) & mask;
  }
  // Pull back every later entry of the run that may stand in the freed slot.
  for (u32 next = (at + 1) & mask; slots[next].node; next = (next + 1) & mask) {
    const u32 home = Home(slots[next].hash);
    // With at = 5 and next = 7, an entry whose home is 6 stays, since its probe never visits 5;
    // home 5 moves. The second form covers runs that wrap past the table's end.
    const bool movable = at <= next ? (home <= at || home > next) : (home <= at && home > next);
    if (!movable) continue;
    slots[at] = slots[next];
    at = next;
  }
  slots[at] = Slot();
  --used;
}

void CHashIndex::Clear() {
  delete[] slots;
  slots = nullptr;
  mask = 0;
  shift = 32;
  used = 0;
}
