// Game objects as scripts see them: 32-bit handles of a slot index and a generation, so a
// handle kept past its object's destruction resolves to null instead of a dangling pointer.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace sandbox {

class HandleTable {
 public:
  // The object's handle, issued on first use; 0 for null. Handles are given out in a fixed
  // order (freed slots are reused last-freed first), so they are the same on every peer.
  u32 Register(void* object);
  // From now on the object's handles resolve to null.
  void Unregister(void* object);
  // Null for 0, for a handle never issued and for one whose object is gone.
  void* Resolve(u32 handle) const;
  u32 Find(const void* object) const;  // 0 when not registered
  u32 Count() const { return u32(byObject_.size()); }

  // The references a script took on the object of a live handle, counted per machine so a
  // script can give back only what it took and never one that its host holds.
  // TakeReference: false for a null or stale handle and at kMaxScriptReferences.
  bool TakeReference(u32 handle);
  // False when the script holds none on the handle's object.
  bool GiveBackReference(u32 handle);
  u32 ScriptReferences(u32 handle) const;
  // The references that the machine's script arrays hold on the object of a live handle, so
  // that a reference read from a save is weighed against every one the machine holds.
  void AddArrayReference(u32 handle);
  void RemoveArrayReference(u32 handle);
  // Script and array references together; 0 for a null or stale handle.
  u64 HeldReferences(u32 handle) const;

  static constexpr u32 kIndexBits = 20;
  static constexpr u32 kMaxObjects = (1u << kIndexBits) - 1;
  // Far below where an object's 32-bit count could wrap.
  static constexpr u32 kMaxScriptReferences = 1u << 24;

 private:
  struct Slot {
    void* object = nullptr;
    u32 generation = 0;  // 1..kLastGeneration; the handle of the slot's current or last object
    u32 scriptReferences = 0;
    u32 arrayReferences = 0;
  };
  u32 LiveIndex(u32 handle) const;  // 0 for a null or stale handle
  static constexpr u32 kLastGeneration = (1u << (32 - kIndexBits)) - 1;

  std::vector<Slot> slots_;  // slot 0 unused, so no handle is 0
  std::vector<u32> free_;
  std::unordered_map<const void*, u32> byObject_;  // looked up only, never walked
};

}  // namespace sandbox
