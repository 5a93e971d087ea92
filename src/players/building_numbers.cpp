// Building numbers per type.
#include "players/building_numbers.h"

#include "players/player_containers_types.h"

CBuildingNumberChain::~CBuildingNumberChain() { Clear(); }

// The next pointer is saved before its node is deleted. The chain ends empty and can be filled
// again.
void CBuildingNumberChain::Clear() {
  while (first) {
    CBuildingNumbers* next = first->next;
    delete first;
    first = next;
  }
}

CBuildingNumbers* CBuildingNumberChain::Append() {
  // Following the address of each link lets an empty chain and a filled one be extended the same
  // way.
  CBuildingNumbers** tail = &first;
  while (*tail) tail = &(*tail)->next;
  *tail = new CBuildingNumbers;
  return *tail;
}

// Compares type keys, so different record ids with the same key share one node.
CBuildingNumbers* CBuildingNumberChain::Find(i32 recordId) const {
  for (CBuildingNumbers* node = first; node; node = node->next)
    if (TypeKeyOf(node->recordId) == TypeKeyOf(recordId)) return node;
  return nullptr;
}

i32 CBuildingNumberChain::Allocate(i32 recordId) {
  CBuildingNumbers* node = Find(recordId);
  if (!node) {
    node = new CBuildingNumbers;
    node->recordId = recordId;
    node->next = first;
    first = node;
  }
  // Relies on the numbers being in ascending order: with 1, 2 and 4 used, last stops at 2 and 3 is
  // handed out.
  i32 last = 0;
  for (u32 used : node->numbers) {
    if (i32(used) > last + 1) break;
    // Numbers below 1 never come from here; they do not close a gap.
    if (i32(used) > last) last = i32(used);
  }
  node->numbers.Insert(u32(last + 1));
  return last + 1;
}

void CBuildingNumberChain::Release(i32 recordId, i32 number) {
  if (CBuildingNumbers* node = Find(recordId)) node->numbers.RemoveKey(u32(number));
}
