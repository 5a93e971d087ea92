// What the selection code shares with the cursor and the mouse: the record flags an object's
// selection and attack read, and the visited set of the frame and kind selections.
#pragma once

#include <cstdint>

#include "core/sorted_array.h"
#include "platform/types.h"

class CGeneric;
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
  void Clear() { set_.RemoveAll(); }
  // False when the object was visited already.
  bool Insert(const void* object) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(object);
    if (set_.Contains(key)) return false;
    set_.Insert(key);
    return true;
  }

 private:
  static bool Less(const uintptr_t& a, const uintptr_t& b) { return a < b; }
  CSortedArray<uintptr_t, CUnsavedRecordTraits<uintptr_t>> set_{&Less};
};

// The one visited set; the frame semaphore keeps it to one caller.
CSelectionVisits& SelectionVisits();

// A trace line for an order the exhausted pool could not supply; the order is not given.
void WriteOrderPoolExhausted(u32 command);
