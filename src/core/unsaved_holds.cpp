// The table of holds that saves leave out of the objects' counts.
#include "core/unsaved_holds.h"

#include <unordered_map>

namespace {

// Looked up by address only, never walked: its order reaches no save.
std::unordered_map<const CObjectBase*, u32>& Holds() {
  static std::unordered_map<const CObjectBase*, u32> holds;
  return holds;
}

void AddHold(const CObjectBase* object) { ++Holds()[object]; }

void DropHold(const CObjectBase* object) {
  auto& holds = Holds();
  const auto it = holds.find(object);
  if (it != holds.end() && --it->second == 0) holds.erase(it);
}

}  // namespace

u32 UnsavedHoldsOf(const CObjectBase* object) {
  const auto& holds = Holds();
  if (!object || holds.empty()) return 0;
  const auto it = holds.find(object);
  return it == holds.end() ? 0 : it->second;
}

void CUnsavedRef::Reset(CObjectBase* object) {
  CObjectBase* old = held.Get();
  if (object == old) return;
  if (object) AddHold(object);
  // The old hold goes from the table before its count: the release may destroy the object,
  // and another may later be made at its address.
  if (old) DropHold(old);
  held.Reset(object);
}
