// Elimination: only the player's own objects of the current world go, on both layers;
// buildings stay; the computer player hears of it once.
#include "players/player_elimination.h"

#include <gtest/gtest.h>

#include "gamedata/worlds.h"
#include "players/area_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace testing_support {
namespace {

// Counts through a pointer to the test's own variable, so the result does not depend on how long
// the player keeps this object.
class TComputer : public CComputerPlayer {
 public:
  explicit TComputer(i32* counter) : eliminated(counter) {}
  void OnEliminated() override { ++*eliminated; }
  i32* eliminated = nullptr;
};

class PlayerElimination : public AreaTest {
 protected:
  PlayerElimination() { worlds[0] = &level; }
  ~PlayerElimination() override {
    // Pieces name the slots' players as owners, so they go before the slots are deleted. The slots
    // are global and must be null again for the next test.
    ReleasePieces();
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    worlds[0] = nullptr;
  }
  CPlayer* Slot(i32 n) {
    globalPlayers[n] = new CGlobalPlayer;
    // The player bit follows the slot number: slot 3 gets 0x0008, slot 15 gets 0x8000.
    globalPlayers[n]->Init(u16(1u << n), n, 0, kPlayerHuman, 0, u"");
    globalPlayers[n]->AddWorldPlayer(&level, 0);
    return globalPlayers[n]->GetWorldPlayer(0);
  }
};

TEST_F(PlayerElimination, DestroysThePlayersObjectsOnBothLayersButKeepsBuildings) {
  CPlayer* three = Slot(3);
  CPlayer* five = Slot(5);
  i32 told = 0;
  three->aiPlayer.Attach(new TComputer(&told));
  TPiece* near = Put(kUnit, three, 20, 20);
  TPiece* bridge = Put(kUnit, three, 200, 220, 1);
  TPiece* base = Put(kBuilding, three, 120, 120, 0, 40);
  // Stands right beside the first unit, so only ownership can spare it.
  TPiece* enemy = Put(kUnit, five, 21, 20);
  TPiece* rock = Put(kPassive, nullptr, 22, 20);

  // With 0 as second argument the objects are destroyed and report 1; the next test passes 1 and
  // gets report 0.
  EliminatePlayer(3, 0);
  EXPECT_FALSE(near->IsActive());
  EXPECT_FALSE(bridge->IsActive());
  EXPECT_EQ(near->lastReport, 1);
  EXPECT_TRUE(base->IsActive());
  EXPECT_EQ(base->hitPoints, 40);
  EXPECT_TRUE(enemy->IsActive());
  EXPECT_TRUE(rock->IsActive());
  // Two units went, but the computer player is told once per elimination, not per object.
  EXPECT_EQ(told, 1);
}

TEST_F(PlayerElimination, PlayerFifteenTakesOnlyItsOwnObjects) {
  CPlayer* fifteen = Slot(15);
  TPiece* unit = Put(kUnit, fifteen, 60, 60);
  // An object without an owner must not be taken for one of the highest slot.
  TPiece* rock = Put(kPassive, nullptr, 61, 60);
  EliminatePlayer(15, 1);
  EXPECT_FALSE(unit->IsActive());
  EXPECT_EQ(unit->lastReport, 0);  // cleared, not destroyed
  EXPECT_TRUE(rock->IsActive());
  EXPECT_EQ(rock->hits, 0);
}

TEST_F(PlayerElimination, RefusedCallsChangeNothing) {
  CPlayer* two = Slot(2);
  TPiece* unit = Put(kUnit, two, 60, 60);
  // -1 and 16 lie outside the slots 0 to 15; 7 is in range but its slot is empty.
  for (i32 n : {-1, 16, 7}) EliminatePlayer(n, 0);
  currentWorld = nullptr;
  EliminatePlayer(2, 0);
  currentWorld = &level;
  EXPECT_TRUE(unit->IsActive());
  EXPECT_EQ(unit->hits, 0);
}

}  // namespace
}  // namespace testing_support
