// Counted references that no save holds, such as a playing voice's object. A save writes an
// object's count less these holds, so a game saved while sounds play carries the counts the same
// game saved in silence carries, and a load, which makes no such holder, keeps every count as
// saved. Used only by the threads holding the frame semaphore; no lock.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

// The holds of CUnsavedRef that object has now; 0 for null.
u32 UnsavedHoldsOf(const CObjectBase* object);

// A counted reference to a game object that is left out of its saved count.
class CUnsavedRef {
 public:
  CUnsavedRef() = default;
  CUnsavedRef(const CUnsavedRef&) = delete;
  CUnsavedRef& operator=(const CUnsavedRef&) = delete;
  ~CUnsavedRef() { Release(); }

  // Holds object instead of the one held; holding the object already held is safe.
  void Reset(CObjectBase* object);
  void Release() { Reset(nullptr); }
  CObjectBase* Get() const { return held.Get(); }

 private:
  CObjectRef<> held;
};
