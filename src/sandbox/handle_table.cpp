// Slot allocation for handles; a slot whose generation is used up is retired, so an old
// handle can never name a later object.
#include "sandbox/handle_table.h"

namespace sandbox {

// Hands out 32-bit handles and turns them back into objects. byObject_ maps an object to its
// handle, slots_ holds the object with its reference counts, and free_ stacks the slots ready for
// reuse. Calls that take a handle go through LiveIndex, which rejects stale ones before a count or
// pointer is used. Unregister clears the counts along with the object, so a reused slot starts
// from zero.
u32 HandleTable::Register(void* object) {
  if (!object) return 0;
  if (const u32 existing = Find(object)) return existing;
  u32 index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    // Sets this handle apart from the slot's earlier ones: index 5 gives 0x00100005 in its first
    // use and 0x00200005 in its second.
    ++slots_[index].generation;
  } else {
    if (slots_.empty()) slots_.push_back(Slot{});
    // The unused slot 0 counts in the size, so the last index given out is kMaxObjects itself.
    if (slots_.size() > kMaxObjects) return 0;
    index = u32(slots_.size());
    slots_.push_back(Slot{nullptr, 1, 0, 0});
  }
  slots_[index].object = object;
  const u32 handle = (slots_[index].generation << kIndexBits) | index;
  byObject_.emplace(object, handle);
  return handle;
}

void HandleTable::Unregister(void* object) {
  const auto found = byObject_.find(object);
  if (found == byObject_.end()) return;
  const u32 index = found->second & kMaxObjects;
  byObject_.erase(found);
  slots_[index].object = nullptr;
  slots_[index].scriptReferences = 0;
  slots_[index].arrayReferences = 0;
  // A step past generation 4095 would not fit the handle's upper 12 bits, so such a slot stays
  // empty for good.
  if (slots_[index].generation < kLastGeneration) free_.push_back(index);
}

void* HandleTable::Resolve(u32 handle) const {
  const u32 index = LiveIndex(handle);
  return index ? slots_[index].object : nullptr;
}

u32 HandleTable::LiveIndex(u32 handle) const {
  const u32 index = handle & kMaxObjects;
  if (index == 0 || index >= slots_.size()) return 0;
  const Slot& slot = slots_[index];
  // A freed slot keeps its generation until reuse, so the object test is what rejects its last
  // handle.
  return slot.object && slot.generation == handle >> kIndexBits ? index : 0;
}

bool HandleTable::TakeReference(u32 handle) {
  const u32 index = LiveIndex(handle);
  if (index == 0 || slots_[index].scriptReferences >= kMaxScriptReferences) return false;
  ++slots_[index].scriptReferences;
  return true;
}

bool HandleTable::GiveBackReference(u32 handle) {
  const u32 index = LiveIndex(handle);
  if (index == 0 || slots_[index].scriptReferences == 0) return false;
  --slots_[index].scriptReferences;
  return true;
}

u32 HandleTable::ScriptReferences(u32 handle) const {
  const u32 index = LiveIndex(handle);
  return index ? slots_[index].scriptReferences : 0;
}

void HandleTable::AddArrayReference(u32 handle) {
  if (const u32 index = LiveIndex(handle)) ++slots_[index].arrayReferences;
}

void HandleTable::RemoveArrayReference(u32 handle) {
  const u32 index = LiveIndex(handle);
  if (index && slots_[index].arrayReferences > 0) --slots_[index].arrayReferences;
}

u64 HandleTable::HeldReferences(u32 handle) const {
  const u32 index = LiveIndex(handle);
  return index ? u64(slots_[index].scriptReferences) + slots_[index].arrayReferences : 0;
}

u32 HandleTable::Find(const void* object) const {
  const auto found = byObject_.find(object);
  return found == byObject_.end() ? 0 : found->second;
}

}  // namespace sandbox
