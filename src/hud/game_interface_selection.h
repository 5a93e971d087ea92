// What the selection code shares with the cursor and the mouse: the record flags an object's
// selection and attack read, and the visited set of the frame and kind selections.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"

class CGeneric;
class COrder;
class COwnedObject;

// The object is of the class (null is of none).
bool IsObjectOf(CGeneric* object, u32 classX);
// The owned object behind a game object, null for another kind.
COwnedObject* OwnedOrNull(CGeneric* object);
// A map object's visibility to the player bit; other objects are seen by everyone.
bool IsSeenBy(CGeneric* object, u16 bit);
// Either key of the pair held (key-state table bit 7).
bool ShiftKeyHeld();
bool ControlKeyHeld();
bool AltKeyHeld();

// The function kind of the buildings that order units (factories and the like): their own
// cursor categories let a selection set their assembly point or send units to them, and their
// order point is where the units they make gather.
inline constexpr i32 kOrderingFunctionKind = 1;

// The owned-object record's flag value: objects of the record are never selected.
bool IsRecordSelectable(CGeneric* object);
// The same flags: objects of the record may not be attacked.
bool RecordForbidsAttack(CGeneric* object);
// Unit kinds 3, 4 and 5, the flying movement kinds.
bool IsFlyingUnitKind(CGeneric* unit);

// Objects already handled by one frame or kind selection. Several blocks list an object that
// stands across them; the set only answers membership, so no address orders anything.
class CSelectionVisits {
 public:
  // Keeps the table, so a frame after the first allocates nothing.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), uintptr_t(0));
    count_ = 0;
  }
  // False when the object was visited already.
  bool Insert(const void* object) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(object);
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        ++count_;
        return true;
      }
    }
  }

 private:
  // Objects lie at least 8 bytes apart; the multiply spreads the rest over the table.
  static size_t Hash(uintptr_t key) { return size_t((u64(key) >> 3) * 0x9E3779B97F4A7C15ull >> 32); }
  void Grow() {
    std::vector<uintptr_t> old(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    old.swap(slots_);
    count_ = 0;
    for (uintptr_t key : old)
      if (key) Insert(reinterpret_cast<const void*>(key));
  }
  std::vector<uintptr_t> slots_;
  size_t count_ = 0;
};

// The one visited set; the frame semaphore keeps it to one caller.
CSelectionVisits& SelectionVisits();

// A new order of the command; empty, after a trace line that the order is not given, when the
// exhausted pool cannot supply one.
CObjectRef<COrder> NewOrderOrTrace(u16 command);
