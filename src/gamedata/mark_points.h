// CPointTable: numbered level points (mark points, production points) packed relative to the
// level's origin, in the hash map whose order their saves and iteration reproduce.
#pragma once

#include "core/hash_map.h"
#include "platform/types.h"

class CStream;

constexpr u32 PackLevelPoint(i32 dx, i32 dy, i32 layer, i32 value) {
  return (u32(dx) & 0xFF) | (u32(dy) & 0xFF) << 8 | u32(layer != 0) << 16 | (u32(value) & 0xFFF) << 17;
}

// Mostly hundreds of points; the cap keeps a hostile count from walking gigabytes.
inline constexpr u32 kMaxLevelPoints = 1u << 16;

class CPointTable {
 public:
  using CMap = CHashMap<CU32KeyTraits, u32>;

  bool Get(u32 number, u32& packed) const { return map.Lookup(number, packed); }
  void Set(u32 number, u32 packed) { map.SetAt(number, packed); }
  // False when there was no such point.
  bool Remove(u32 number) { return map.RemoveKey(number); }
  i32 GetCount() const { return map.GetCount(); }
  void Clear() { map.RemoveAll(); }
  // Iteration positions: -1 before the first point, n >= 1 the n-th point next, 0 done.
  i32 First() const { return map.IsEmpty() ? 0 : -1; }
  // Reports the point at position and moves position on; false (nothing reported) at the end.
  bool Next(i32& position, u32& number, u32& packed) const;

  // u32 count, then (key, value) pairs in table order; loading inserts or overwrites, and a
  // table saved and loaded iterates as before.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;

  const CMap& Map() const { return map; }

 private:
  CMap map;
};
