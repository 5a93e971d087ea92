// CBuildingNumberChain: the numbers a player's buildings carry, one set per building type;
// a type's node is found by the record group of the building that made it.
#pragma once

#include "core/sorted_array.h"
#include "platform/types.h"

struct CBuildingNumbers {
  CBuildingNumbers() = default;
  CBuildingNumbers(const CBuildingNumbers&) = delete;
  CBuildingNumbers& operator=(const CBuildingNumbers&) = delete;

  i32 recordId = -1;
  CSortedIntArray numbers;
  CBuildingNumbers* next = nullptr;
};

class CBuildingNumberChain {
 public:
  CBuildingNumberChain() = default;
  ~CBuildingNumberChain();
  CBuildingNumberChain(const CBuildingNumberChain&) = delete;
  CBuildingNumberChain& operator=(const CBuildingNumberChain&) = delete;

  // The smallest positive number the group does not use, entered as used; a new group's
  // node goes to the head of the chain.
  i32 Allocate(i32 recordId);
  // Nothing when the group or the number is absent.
  void Release(i32 recordId, i32 number);
  CBuildingNumbers* Find(i32 recordId) const;
  CBuildingNumbers* GetFirst() const { return first; }
  bool IsEmpty() const { return first == nullptr; }
  // A new empty node after the last, for a chain read back in its saved order.
  CBuildingNumbers* Append();
  void Clear();

 private:
  CBuildingNumbers* first = nullptr;  // owned, with the rest of the chain
};
