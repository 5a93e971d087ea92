// Player slots by number.
#include "players/slot_lookup.h"

#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

CGlobalPlayer* GetSlot(i32 number) {
  return number >= 0 && number < kPlayerSlotCount ? globalPlayers[number] : nullptr;
}

void SetSlot(i32 number, CGlobalPlayer* slot) {
  if (number >= 0 && number < kPlayerSlotCount) globalPlayers[number] = slot;
}

CPlayer* GetSlotPlayerInWorldOf(const CPlayer& player, i32 number) {
  CGlobalPlayer* slot = GetSlot(number);
  const i32 worldIndex = player.GetWorldIndex();
  // An empty slot, a number outside the table and a negative world index all give null, and the
  // slot is only dereferenced once these tests have passed.
  return slot && worldIndex >= 0 ? slot->GetWorldPlayer(worldIndex) : nullptr;
}
