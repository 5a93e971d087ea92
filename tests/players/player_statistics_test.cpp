// The completed statistics record: the score from the counters, the sums and living crews
// recounted on every completion, transports counted only where they stand free, and the
// values 29 to 32 read by number.
#include <gtest/gtest.h>

#include "area_fixture.h"
#include "players/player.h"
#include "players/register_walks.h"
#include "players/statistics_values.h"
#include "players/vehicle_operations.h"
#include "priced_pieces.h"

namespace {

using namespace testing_support;

// A crew member whose experience level is fixed by the test, so the level under which it is
// counted is known.
class TCrewman : public TPiece {
 public:
  explicit TCrewman(u16 level) : level(level) { classId = kClassHuman; }
  u16 GetExperienceLevel() override { return level; }
  u16 level;
};

// Stands in for the vehicle service and notes which transports the statistics hand over for
// counting.
struct CountedPassengers : IVehicleOperations {
  void CountPassengersByLevel(CGeneric& transport) override { counted.push_back(&transport); }
  std::vector<CGeneric*> counted;
};

class PlayerStatisticsTest : public AreaTest {
 protected:
  PlayerStatisticsTest() {
    player.SetWorld(&level, 0);
    // Makes index 2 of the victim tables the player's own losses, which the second score case
    // relies on.
    player.playerNumber = 2;
  }
  ~PlayerStatisticsTest() override {
    ReleasePieces();
    player.ReleaseLinks();
  }

  CPlayer player;
  CountedPassengers passengers;
  // Declared after passengers, which it refers to, so it is destroyed first.
  ScopedService<IVehicleOperations> vehicleSlot{vehicleOperations, passengers};
};

TEST_F(PlayerStatisticsTest, TheScoreWeighsWhatWasDestroyedAndBuilt) {
  struct Case {
    const char* name;
    std::vector<std::pair<i32, i32>> buildingsOf, unitsOf;  // victim, count
    i32 produced;
    i32 want;
  } cases[] = {
      {"2 buildings and 3 units of others", {{0, 2}}, {{5, 3}}, 0, 36},
      {"an own building", {{2, 1}}, {}, 0, -3},
      {"money produced rounds toward zero", {}, {}, 1999, 1},
      {"negative money produced", {}, {}, -1999, -1},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty record; otherwise the destroyed counts of earlier cases would
    // add to the score.
    player.statistics = CPlayerRecord{};
    for (auto [victim, count] : c.buildingsOf) player.statistics.buildingsDestroyed[victim] += u32(count);
    for (auto [victim, count] : c.unitsOf) player.statistics.unitsDestroyed[victim] += u32(count);
    // The counter is unsigned, so -1999 is stored wrapped round and the score has to read it as
    // signed before dividing: -1999 gives -1 and 1999 gives 1.
    player.statistics.counters[kStatisticMoneyProduced] = u32(c.produced);
    player.FillStatistics();
    EXPECT_EQ(i32(GetStatisticValue(player.statistics, kStatisticScore, 0)), c.want) << c.name;
  }
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticBuildingsDestroyedSum, 0), 0u);
}

TEST_F(PlayerStatisticsTest, EveryCompletionAddsTheLivingCrewsAndRecomputesTheSums) {
  TCrewman veteran(3), recruit(0);
  TFittedPiece tank;
  tank.classId = kClassUnit;
  tank.owner = &player;
  ASSERT_TRUE(tank.InitFromRecord(-1));
  tank.flags |= kFlagActive | 4;
  // The two sit in different seats, 0 and 4, with an empty one between them. Value 28 is split by
  // level, so they appear under 3 and 0.
  tank.seats[0] = &veteran;
  tank.seats[4] = &recruit;
  AddToObjectList(*player.GetUnits(), &tank);
  player.statistics.unitsDestroyed[7] = 4;
  player.statistics.humansKilled[1] = 2;

  player.FillStatistics();
  EXPECT_EQ(GetStatisticValue(player.statistics, 28, 3), 1u);
  EXPECT_EQ(GetStatisticValue(player.statistics, 28, 0), 1u);
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticUnitsDestroyedSum, 0), 4u);
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticHumansKilledSum, 0), 2u);
  // Lowering the counter tells a recount from a running total: the sum must fall from 4 to 1,
  // where adding would give 5. The living crews do add up, so level 3 goes from 1 to 2.
  player.statistics.unitsDestroyed[7] = 1;
  player.FillStatistics();
  EXPECT_EQ(GetStatisticValue(player.statistics, 28, 3), 2u) << "crews are added again";
  EXPECT_EQ(GetStatisticValue(player.statistics, kStatisticUnitsDestroyedSum, 0), 1u);
  EXPECT_EQ(player.statistics.playerNumber, 2u);
  // The tank and its crew are locals that are gone before the fixture's destructor runs, so the
  // unit register has to let go of the tank here.
  player.ReleaseLinks();
}

TEST_F(PlayerStatisticsTest, OnlyTheOwnTransportsStandingFreeCountTheirPassengers) {
  TPiece* free = Put(kClassTransport, &player, 40, 40);
  TPiece* carried = Put(kClassTransport, &player, 41, 40);
  TPiece* foreign = Put(kClassTransport, &Owner(1), 42, 40);
  TPiece* hall = Put(kClassBuilding, &player, 43, 40);
  // The hall serves as the container; being inside it is what keeps the player's second transport
  // from being counted.
  carried->container = hall;
  player.FillStatistics();
  EXPECT_EQ(passengers.counted, std::vector<CGeneric*>{free});
  carried->container = nullptr;
  (void)foreign;
}

TEST_F(PlayerStatisticsTest, AmmunitionPassesDropDestroyedEntriesFromTheRegisters) {
  TPiece* live = Put(kClassUnit, &player, 40, 40);
  CRefPtr<TPiece> destroyed;
  // The piece never enters the world, and this reference keeps it alive after the registers drop
  // it, so it can be listed again below.
  destroyed.Attach(new TPiece);
  AddToObjectList(*player.GetUnits(), destroyed.Get());
  AddToObjectList(*player.GetUnits(), live);
  AddToObjectList(*player.GetBuildings(), destroyed.Get());
  player.ReloadAllAmmo();
  EXPECT_EQ(::ListSize(*player.GetUnits()), 1);
  EXPECT_EQ(::ListSize(*player.GetBuildings()), 0);
  // The first pass has already dropped the entry, so it is listed once more to show that
  // SetUnlimitedAmmo clears it too.
  AddToObjectList(*player.GetBuildings(), destroyed.Get());
  player.SetUnlimitedAmmo(1);
  EXPECT_EQ(::ListSize(*player.GetBuildings()), 0);
  EXPECT_EQ(::ListSize(*player.GetUnits()), 1);
  player.ReleaseLinks();
}

}  // namespace
