// The required-building test of purchases over the building type counts, and order 293
// choosing the active production point among the player's own.
#include <gtest/gtest.h>

#include "area_fixture.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/player_orders.h"

namespace {

using namespace testing_support;

// Loads three unit records that need no building, a Hall, and a Hall with a Yard, and keeps the
// type keys under which the tests enter building counts. The records of one group share a key, so
// a requirement can be met by another record of the same group.
class PlayerRequirementsTest : public AreaTest {
 protected:
  PlayerRequirementsTest() {
    // A required building is named at the value before its id; loading resolves the name.
    auto needing = [](const char* name, const char* first, const char* third) {
      ParRecord record = MeshRecord(name, kClassUnit, {"Small"});
      // The list is lengthened first because the names go in at kValueFirstLinked - 1 and
      // kValueFirstLinked + 3. The second requirement stays unnamed, so the check must go on past
      // a gap to reach the third.
      record.fields.resize(size_t(kValueFirstLinked) + 6, Num(0));
      if (first) SetNameField(record, 4 * (kValueFirstLinked - 1), first);
      if (third) SetNameField(record, 4 * (kValueFirstLinked + 3), third);
      return record;
    };
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {needing("Free", nullptr, nullptr), needing("OneHall", "Hall", nullptr),
                                          needing("HallAndYard", "Hall", "Yard")}});
    file.groups.push_back(ParGroup{0, 1, {MeshRecord("Hall", kClassBuilding, {"Small"})}});
    file.groups.push_back(ParGroup{0, 1, {MeshRecord("Yard", kClassBuilding, {"Small"}),
                                          MeshRecord("BigYard", kClassBuilding, {"Small"})}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    hallType = TypeKeyOf(GetRecordIdByName("Hall"));
    // HallAndYard names Yard, but the key is taken from BigYard: a count entered under it has to
    // satisfy the requirement all the same.
    yardType = TypeKeyOf(GetRecordIdByName("BigYard"));
    EXPECT_NE(hallType, yardType);
    EXPECT_EQ(yardType, TypeKeyOf(GetRecordIdByName("Yard")));
  }
  // Writes the count straight into the player's map, replacing an earlier entry of the type; no
  // building is made.
  void Count(u32 typeKey, i32 count) {
    CBuildingTypeCount entry{};
    entry.recordId = i32(typeKey);
    entry.count = count;
    player.buildingTypeCounts.SetAt(typeKey, entry);
  }
  CPlayer player;
  u32 hallType = 0;
  u32 yardType = 0;
};

TEST_F(PlayerRequirementsTest, EveryRequiredTypeNeedsACountOfOne) {
  struct Case {
    const char* name;
    // -1 leaves the type out of the map, while 0 enters it with a count of 0, which must not pass
    // as built.
    i32 halls, yards;
    u32 requiresBuildings;
    bool free, oneHall, hallAndYard;
  } cases[] = {
      {"nothing built", -1, -1, 1, true, false, false},
      {"a hall", 1, -1, 1, true, true, false},
      {"a hall and a yard of another record of its type", 1, 2, 1, true, true, true},
      {"a count that dropped to 0 stays listed", 0, 1, 1, true, false, false},
      {"the test switched off", -1, -1, 0, true, true, true},
  };
  for (const Case& c : cases) {
    player.buildingTypeCounts.RemoveAll();
    if (c.halls >= 0) Count(hallType, c.halls);
    if (c.yards >= 0) Count(yardType, c.yards);
    player.requiresBuildings = c.requiresBuildings;
    EXPECT_EQ(player.HasRequiredBuildings(GetRecordIdByName("Free")), c.free) << c.name;
    EXPECT_EQ(player.HasRequiredBuildings(GetRecordIdByName("OneHall")), c.oneHall) << c.name;
    EXPECT_EQ(player.HasRequiredBuildings(GetRecordIdByName("HallAndYard")), c.hallAndYard) << c.name;
    EXPECT_TRUE(player.HasRequiredBuildings(-1)) << c.name;
  }
}

TEST_F(PlayerRequirementsTest, Order293PicksOneOfThePlayersOwnPoints) {
  player.AddProductionPoint(10, 10, 0, 0);
  player.AddProductionPoint(20, 30, 1, 0);
  i32 x = 0, y = 0, layer = 0;
  ASSERT_TRUE(player.GetActiveProductionPoint(x, y, layer));
  // Packs the point into one number: 10 * 10000 + 10 * 10 + 0 = 100100, so the first point added
  // stays active after the second.
  EXPECT_EQ(x * 10000 + y * 10 + layer, 100100);
  EXPECT_FALSE(player.GetAssemblyPoint(x, y, layer)) << "a point is no assembly point";

  // The cases run on one player and build on each other. The second misses by its layer and the
  // third by its place, so both keep index 1 from the first; the order still returns 1.
  struct Case {
    u8 x, y, layer;
    i32 wantActive;
  } cases[] = {{20, 30, 1, 1}, {20, 30, 0, 1}, {99, 99, 0, 1}, {10, 10, 0, 0}};
  for (const Case& c : cases) {
    COrder order(kOrderSetActiveProductionPoint);
    order.firstPoint[0] = c.x, order.firstPoint[1] = c.y, order.firstPoint[2] = c.layer;
    EXPECT_EQ(player.ExecuteOrder(&order), 1);
    EXPECT_EQ(player.activeProductionPoint, c.wantActive) << int(c.x) << "," << int(c.y) << "," << int(c.layer);
  }
  // Removing the active point moves the other one down to index 0, which gives 20 * 10000 + 30 *
  // 10 + 1 = 200301.
  player.RemoveProductionPoint(10, 10, 0, 0);
  EXPECT_EQ(player.activeProductionPoint, 0);
  ASSERT_TRUE(player.GetActiveProductionPoint(x, y, layer));
  EXPECT_EQ(x * 10000 + y * 10 + layer, 200301);
}

}  // namespace
