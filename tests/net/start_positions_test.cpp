// Random start positions: a permutation of the start points' slots drawn from the start seed,
// the same on every peer that draws it, and nothing to draw with fewer than two points.
#include "net_setup/start_positions.h"

#include <gtest/gtest.h>

namespace {

// Slot i gets player 10 + i and race i, so after a shuffle the player number tells which slot an
// entry came from, and the race tells whether the rest of the entry moved with it.
CRoomSlotTable NumberedSlots() {
  CRoomSlotTable table;
  for (u32 i = 0; i < kRoomSlotTotal; ++i) table.roomSlots[i] = {SLOT_COMPUTER, i32(10 + i), i};
  return table;
}

// With two points each of the four seeds must give the swap, not the unchanged order: slot 0 ends
// with player 11 and slot 1 with player 10.
TEST(StartPositions, TwoStartPointsSwapExactlyOnceAndOneChangesNothing) {
  for (u32 seed : {1u, 2u, 77u, 0xFFFFFFFFu}) {
    CStartRandom random;
    random.Seed(seed);
    CRoomSlotTable table = NumberedSlots();
    RandomizeStartPositions(table, 2, random);
    EXPECT_EQ(table.roomSlots[0].player, 11) << seed;
    EXPECT_EQ(table.roomSlots[1].player, 10) << seed;
    EXPECT_EQ(table.roomSlots[1].race, 0u) << seed;
    for (u32 i = 2; i < kRoomSlotTotal; ++i) EXPECT_EQ(table.roomSlots[i].player, i32(10 + i)) << seed;
  }
  CStartRandom random;
  random.Seed(5);
  CRoomSlotTable table = NumberedSlots();
  // Both calls work on one table, so the loop below proves that neither a count of 1 nor a count
  // of 0 moved anything.
  RandomizeStartPositions(table, 1, random);
  RandomizeStartPositions(table, 0, random);
  for (u32 i = 0; i < kRoomSlotTotal; ++i) EXPECT_EQ(table.roomSlots[i].player, i32(10 + i));
}

TEST(StartPositions, PeersDrawingFromTheSameSeedGetTheSamePermutationOfTheStartPoints) {
  for (u32 seed = 1; seed < 40; ++seed) {
    CRoomSlotTable tables[2] = {NumberedSlots(), NumberedSlots()};
    for (CRoomSlotTable& table : tables) {
      CStartRandom random;
      random.Seed(seed);
      RandomizeStartPositions(table, 5, random);
    }
    u32 seen = 0;
    for (u32 i = 0; i < kRoomSlotTotal; ++i) {
      EXPECT_EQ(tables[0].roomSlots[i].player, tables[1].roomSlots[i].player) << seed;
      const i32 from = tables[0].roomSlots[i].player - 10;
      EXPECT_EQ(tables[0].roomSlots[i].race, u32(from)) << "slots move whole";
      if (i >= 5) {
        EXPECT_EQ(from, i32(i)) << "past the start points";
      }
      // Each source slot sets its own bit. Eight different sources give 0xFF; a slot copied twice
      // would leave another's bit clear.
      seen |= 1u << from;
    }
    EXPECT_EQ(seen, 0xFFu) << seed;
  }
}

}  // namespace
