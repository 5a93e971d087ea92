// Recycling: the share of an object's record price, scaled by its hit points; squads pay for
// their humans, transports add what they carry.
#include <gtest/gtest.h>

#include "player_fixture.h"
#include "players/player.h"
#include "priced_pieces.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;

class PlayerRecycleTest : public AreaTest {
 protected:
  PlayerRecycleTest() {
    LoadRecords(1, {PricedRecord("Tank", 400), PricedRecord("Soldier", 30), PricedRecord("Hall", 1000)});
    // Far above any value paid here, so the bank does not cut a payment until the test lowers the
    // capacity.
    player.bankCapacity = 100000;
  }
  TPiece* Priced(TPiece* piece, u32 classId, const char* record, u16 hitPoints, u16 maximum) {
    piece->classId = classId;
    EXPECT_TRUE(piece->InitFromRecord(GetRecordIdByName(record)));
    // Hit points are written after the record is loaded, so whatever loading puts there is
    // overwritten.
    piece->hitPoints = hitPoints;
    piece->maxHitPoints = maximum;
    return piece;
  }

  CPlayer player;
  FakeObjectQueries objects;
  ScopedService<IPlayerObjectQueries> objectQueries{playerObjectQueries, objects};
};

// Units pay half their price: 400 gives 200, and 50 of 100 hit points leave 100. Humans in a squad
// and cargo count without their hit points: two soldiers at 15 make 30, and the truck adds 200 for
// the damaged tank and 15 for the soldier.
TEST_F(PlayerRecycleTest, TheValueFollowsPriceShareAndHitPoints) {
  TPiece tank, hall, soldier, wreck, truck;
  TFittedPiece squad;
  Priced(&tank, kClassUnit, "Tank", 50, 100);
  Priced(&hall, kClassBuilding, "Hall", 10, 10);
  Priced(&soldier, kClassHuman, "Soldier", 1, 10);
  // A maximum of 0 cannot be divided by, so this tank must get the full share.
  Priced(&wreck, kClassUnit, "Tank", 7, 0);
  Priced(&truck, kClassTransport, "Tank", 100, 100);
  Priced(&squad, kClassHumanSquad, "Tank", 1, 100);
  // Seats 0 and 8 with a gap between them check that the walk over the seats does not stop at the
  // first empty one.
  squad.seats[0] = squad.seats[8] = &soldier;
  objects.cargo[&truck] = {&tank, &soldier};
  player.buildingsRecyclePercent = 20;

  struct Case {
    const char* name;
    CGeneric* object;
    i32 want;
  } cases[] = {
      {"a unit at half its hit points", &tank, 100},
      {"a building at its own share", &hall, 200},
      {"no maximum hit points: the full share", &wreck, 200},
      {"a squad pays for its humans only", &squad, 30},
      {"a transport adds its cargo", &truck, 200 + 215},
  };
  for (const Case& c : cases) EXPECT_EQ(player.RecycleValue(*c.object), c.want) << c.name;

  EXPECT_EQ(player.RecycleObject(tank), 100);
  EXPECT_EQ(player.bankStored, 100);
  EXPECT_EQ(player.statistics.counters[kStatisticMoneyEarned], 100u);
  EXPECT_EQ(player.statistics.counters[kStatisticMoneyRecycled], 100u);
  // The bank holds 100 of 150, so only 50 of the tank's 100 fits. The result and the recycled
  // counter follow what was stored, not the value.
  player.bankCapacity = 150;
  EXPECT_EQ(player.RecycleObject(tank), 50);
  EXPECT_EQ(player.statistics.counters[kStatisticMoneyRecycled], 150u);
}

}  // namespace
