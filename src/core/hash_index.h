// CHashIndex: an open-addressed table of node pointers by their full hash, kept beside a
// hash map's chains. The chains keep the iteration order; the index keeps lookups constant
// time however long the chains grow. Each slot also carries a 32-bit tag of its owner's
// choosing (e.g. where the key is stored), so a probe can confirm a match without first
// loading the node.
#pragma once

#include "platform/types.h"

class CHashIndex {
 public:
  CHashIndex() = default;
  // Up to that many quarters full (1 to 3; a full table would never end a probe): denser, at
  // the price of longer probe runs.
  explicit CHashIndex(u32 quarters)
      : maxLoadQuarters(quarters < 1 ? 1 : quarters > 3 ? 3 : quarters) {}
  CHashIndex(const CHashIndex&) = delete;
  CHashIndex& operator=(const CHashIndex&) = delete;
  ~CHashIndex() { Clear(); }

  bool IsBuilt() const { return slots != nullptr; }

  // The first node of that hash for which match(node) holds, else null.
  template <class Match>
  void* Find(u32 hash, Match&& match) const {
    return FirstOf(hash, [&](const Slot& slot) { return match(slot.node); });
  }
  // The first node of that hash for which match(tag) holds, else null. The node of a slot
  // whose hash matches is fetched while match runs, since it is almost always the one.
  template <class Match>
  void* FindByTag(u32 hash, Match&& match) const {
    return FirstOf(hash, [&](const Slot& slot) {
      __builtin_prefetch(slot.node);
      return match(slot.tag);
    });
  }
  // False when the table could not grow (then the index is dropped: callers fall back to
  // their chains until it is built again).
  bool Insert(u32 hash, void* node, u32 tag = 0);
  // Room for count nodes without growing again; false (nothing changed) when it cannot grow.
  bool Reserve(u32 count);
  void Remove(u32 hash, const void* node);
  void Clear();

 private:
  struct Slot {
    u32 hash = 0;
    u32 tag = 0;
    void* node = nullptr;
  };
  u32 Home(u32 hash) const { return (hash * 0x9E3779B1u) >> shift; }
  template <class Match>
  void* FirstOf(u32 hash, Match&& match) const {
    if (!slots) return nullptr;
    for (u32 i = Home(hash);; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (!slot.node) return nullptr;
      if (slot.hash == hash && match(slot)) return slot.node;
    }
  }
  bool HasRoomFor(u64 count) const {
    return slots && 4 * count <= u64(maxLoadQuarters) * (u64(mask) + 1);
  }
  bool Grow();

  Slot* slots = nullptr;
  u32 mask = 0;
  u32 shift = 32;
  u32 used = 0;
  u32 maxLoadQuarters = 2;
};
