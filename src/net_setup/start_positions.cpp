/*
 * Shuffles whole slots among the map's start points, with the partners drawn from the caller's
 * generator, so the same seed and table give the same result.
 */
#include "net_setup/start_positions.h"

void SwapRoomSlots(CRoomSlotTable& table, u32 a, u32 b) {
  if (a >= kRoomSlotTotal || b >= kRoomSlotTotal) return;
  const CRoomSlot held = table.roomSlots[a];
  table.roomSlots[a] = table.roomSlots[b];
  table.roomSlots[b] = held;
}

void RandomizeStartPositions(CRoomSlotTable& table, u32 startPoints, CStartRandom& random) {
  const u32 n = startPoints < kRoomSlotTotal ? startPoints : kRoomSlotTotal;
  // With one start point the redraw below could never find a different slot.
  if (n < 2) return;
  bool taken[kRoomSlotTotal] = {};
  for (u32 i = 0; i < n; ++i) {
    u32 j = i;
    while (j == i) j = random.Draw() % n;
    // With two start points, slot 0 swaps with 1; slot 1 then draws 0, but both are taken, so the
    // swap is not undone.
    if (!taken[i] || !taken[j]) {
      SwapRoomSlots(table, i, j);
      taken[i] = taken[j] = true;
    }
  }
}
