// The player natives that create, hand over, count and repair a player's objects, read its
// start point and ask what it has located.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "players/hidden_blocks.h"
#include "player_world_natives_fixture.h"

namespace {

using namespace natives_testing;

constexpr i32 kCreateUnit = 1244;
constexpr i32 kCreateBuilding = 1243;

class PlayerObjectNativesTest : public PlayerWorldNativesTest {
 protected:
  // What CreateUnit made, or null; it joins the units the fixture releases.
  CUnit* Create(i32 x, i32 y, const char* record) {
    const u32 handle = Call(kCreateUnit, {Handle(kFirst), u32(x), u32(y), 0, Text(record)});
    CUnit* unit = handle ? AsUnit(ResolveObject(ScriptMachine(), handle)) : nullptr;
    if (unit) {
      // The reference taken here is the one the fixture gives back when it releases the units in
      // made; without it that release would be one too many.
      unit->AddRef();
      made.push_back(unit);
    }
    return unit;
  }
  // Counts what stands in the map's blocks whoever owns it, so comparing it before and after a
  // refused creation shows whether an object was left behind.
  static i32 ObjectsInBlocks() {
    i32 count = 0;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase*) { ++count; });
    return count;
  }
  i32 Listed(i32 n) { return Player(n).units ? Player(n).units->GetSize() : 0; }
};

TEST_F(PlayerObjectNativesTest, CreateUnitTakesTheNearestFreeCellAndLeavesNothingOnAFailure) {
  CUnit* free = Create(20, 22, "Runner");
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->position.CellX(), 20);
  EXPECT_EQ(free->position.CellY(), 22);
  // The cell is now taken, so the same request yields the neighbour to the east, 21, 22.
  CUnit* beside = Create(20, 22, "Runner");
  ASSERT_NE(beside, nullptr) << (Lines().empty() ? "" : Lines().back());
  EXPECT_EQ(beside->position.CellX(), 21);
  EXPECT_EQ(beside->position.CellY(), 22);
  EXPECT_EQ(beside->GetPlayer(), &Player(kFirst));
  EXPECT_TRUE(Lines().empty());

  const i32 objects = ObjectsInBlocks();
  const i32 listed = Listed(kFirst);
  // The four refusals differ in their lines: Depot and x = 300 print a bad place, while an unknown
  // record and a null player both print Bad ID.
  EXPECT_EQ(Create(10, 12, "Depot"), nullptr);
  EXPECT_EQ(Create(10, 12, "Nothing"), nullptr);
  EXPECT_EQ(Create(300, 5, "Runner"), nullptr);
  EXPECT_EQ(Call(kCreateUnit, {0, 10, 12, 0, Text("Runner")}), 0u);
  EXPECT_EQ(ObjectsInBlocks(), objects);
  EXPECT_EQ(Listed(kFirst), listed);
  const u32 player = Handle(kFirst);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("CreateUnit - bad place", player, "('Depot')"),
                         Line("CreateUnit - Bad ID", player, "('Nothing',10, 12)"),
                         Line("CreateUnit - bad place", player, "('Runner')"),
                         Line("CreateUnit - Bad ID", 0, "('Runner',10, 12)")}));
}

TEST_F(PlayerObjectNativesTest, CreateBulidingTurnsByQuartersOnly) {
  const u32 handle = Call(kCreateBuilding, {Handle(kFirst), 20, 20, 0, 0x7F, Text("Yard")});
  ASSERT_NE(handle, 0u) << (Lines().empty() ? "" : Lines().back());
  CGeneric* building = ResolveObject(ScriptMachine(), handle);
  ASSERT_NE(building, nullptr);
  // The angle is cut down to a quarter turn, not rounded to the nearest: 0x7F is 127, which holds
  // one whole quarter of 0x40, though 0x80 lies just 1 away.
  EXPECT_EQ(building->angles.values[0], 0x40);
  EXPECT_EQ(building->GetPlayer(), &Player(kFirst));
  EXPECT_EQ(Call(1324, {Handle(kFirst)}), 1u);
  EXPECT_EQ(Call(1323, {Handle(kFirst), kBuildingKindSupply}), 1u);
  EXPECT_EQ(Call(1322, {Handle(kFirst), 20, 20, 0, 3}), 1u);
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 24, 24, 0, 0, Text("Frame")}), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         Line("CreateBuliding - not building", Handle(kFirst), "('Frame',24, 24)")});
  // The building was not added to made, so the test takes it off the map itself.
  building->Remove(0, nullptr);
}

TEST_F(PlayerObjectNativesTest, CreateBulidingRefusesWhatIsNoBuildingAndNullsQuietly) {
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 10, 10, 0, 0x7F, Text("Runner")}), 0u);
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 10, 10, 0, 0x7F, Text("Nothing")}), 0u);
  // A null player and a null text give 0 without a line; the four lines expected below belong to
  // the other calls.
  EXPECT_EQ(Call(kCreateBuilding, {0, 10, 10, 0, 0x7F, Text("Depot")}), 0u);
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 10, 10, 0, 0x7F, 0}), 0u);
  // The test world offers the depot no place: the made building is released.
  const i32 objects = ObjectsInBlocks();
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 20, 20, 0, 0x7F, Text("Depot")}), 0u);
  EXPECT_EQ(Call(kCreateBuilding, {Handle(kFirst), 300, 20, 0, 0, Text("Depot")}), 0u);
  EXPECT_EQ(ObjectsInBlocks(), objects);
  EXPECT_EQ(Call(1324, {Handle(kFirst)}), 0u);
  const u32 player = Handle(kFirst);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("CreateBuliding - not building", player, "('Runner',10, 10)"),
                         Line("CreateBuliding - Bad ID", player, "('Nothing',10, 10)"),
                         Line("CreateBuliding - Bad place", player, "('Depot',20, 20)"),
                         Line("CreateBuliding - Bad place", player, "('Depot',300, 20)")}));
}

TEST_F(PlayerObjectNativesTest, HandingOverTakesThePlayersUnitsInTheWorldOrTheArea) {
  CUnit* near = UnitOf(kFirst, 20, 20);
  CUnit* far = UnitOf(kFirst, 28, 28);
  CUnit* foreign = UnitOf(kSecond, 21, 20);
  Call(1331, {Handle(kFirst), Handle(kSecond), 20, 20, 0, 4});
  EXPECT_EQ(near->GetPlayer(), &Player(kSecond));
  EXPECT_EQ(far->GetPlayer(), &Player(kFirst));
  Call(1332, {Handle(kSecond), Handle(kFirst)});
  for (CUnit* unit : {near, far, foreign}) EXPECT_EQ(unit->GetPlayer(), &Player(kFirst));
  // Buildings only: the units stay.
  Call(1330, {Handle(kFirst), Handle(kSecond)});
  EXPECT_EQ(near->GetPlayer(), &Player(kFirst));
  EXPECT_TRUE(Lines().empty());
  // A block that does not count the player is passed over.
  u8& presence = cellMaps.blockPlayerCounters[BlockIndex(28 >> 2, 28 >> 2)][kFirst];
  const u8 counted = presence;
  presence = 0;
  Call(1332, {Handle(kFirst), Handle(kSecond)});
  // The count is put back at once, because far still stands in that block and later calls would
  // pass it over.
  presence = counted;
  EXPECT_EQ(far->GetPlayer(), &Player(kFirst));
  EXPECT_EQ(near->GetPlayer(), &Player(kSecond));
  Call(1332, {Handle(kSecond), Handle(kFirst)});

  Call(1328, {Handle(kFirst), Handle(kSecond), HandleOf(near)});
  EXPECT_EQ(near->GetPlayer(), &Player(kSecond));
  TKind* passive = new TKind(kClassPassive);
  Call(1328, {Handle(kFirst), Handle(kSecond), HandleOf(passive)});
  Call(1332, {Handle(kFirst), 0});
  // substr(1, 8) takes the eight digits out of the brackets Hex puts round them, so that both
  // handles fit inside one pair.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("GiveTo", Handle(kFirst),
                              "(" + Hex(Handle(kSecond)).substr(1, 8) + "," +
                                  Hex(HandleOf(passive)).substr(1, 8) + ")"),
                         Line("GiveAllUnitsTo", Handle(kFirst), Hex(0))}));
  passive->Release();
}

TEST_F(PlayerObjectNativesTest, UnitCountsNeedAKindBitAndAMovementBit) {
  UnitOf(kFirst, 20, 20);
  Arm(UnitOf(kFirst, 22, 20), 0);
  CUnit* carried = UnitOf(kFirst, 24, 20);
  UnitOf(kFirst, 30, 30, "Copter");
  // The low bits choose a kind, 0x1000 and 0x2000 a way of moving, and a unit counts when it
  // matches in both parts. 0x1001 finds the two unarmed units of the default record, 0x1008 the
  // armed one and 0x2001 the Copter; 0x1000 or 0x0001 alone finds none.
  struct Case {
    u32 mask;
    u32 want;
  } cases[] = {{0x1001, 2}, {0x1000, 0}, {0x0001, 0}, {0x2001, 1}, {0x3001, 3},
               {0x1008, 1}, {0x100F, 3}, {0xFFFFFFFF, 4}, {0x10, 0}};
  for (const Case& c : cases) EXPECT_EQ(Call(1326, {Handle(kFirst), c.mask}), c.want) << c.mask;
  EXPECT_EQ(Call(1327, {Handle(kFirst)}), 4u);
  // Units stand at x = 20, 22 and 24, so radius 2 takes in three and radius 1 just the middle one.
  EXPECT_EQ(Call(1325, {Handle(kFirst), 22, 20, 0, 2}), 3u);
  EXPECT_EQ(Call(1325, {Handle(kFirst), 22, 20, 0, 1}), 1u);
  // Off the map, as inside a transport: still listed, never counted.
  carried->flags &= ~kFlagActive;
  EXPECT_EQ(Call(1327, {Handle(kFirst)}), 3u);
  // The index runs over units on the map: with the third listed unit skipped, 2 is the Copter and
  // 3 is past the end.
  EXPECT_EQ(Call(1320, {Handle(kFirst), 2}), HandleOf(made.back()));
  EXPECT_EQ(Call(1320, {Handle(kFirst), 3}), 0u);
  EXPECT_EQ(Call(1320, {Handle(kFirst), u32(-1)}), 0u);
  carried->flags |= kFlagActive;
  EXPECT_EQ(Call(1324, {Handle(kFirst)}), 0u);
  EXPECT_EQ(Call(1321, {Handle(kFirst)}), 0u);
  EXPECT_TRUE(Lines().empty());
  Call(1322, {0, 1, 2, 0, 4});
  Call(1326, {0, 0x1001});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GetNumberOfBuildings", 0, "(1,2,0,4)"),
                                               Line("GetNumberOfUnits", 0, "(4097)")}));
}

TEST_F(PlayerObjectNativesTest, RepairInAnAreaTreatsTheCellsWithinItsRadius) {
  CUnit* centre = UnitOf(kFirst, 20, 20);
  // Radius 1 covers a square, x and y from 19 to 21, so this diagonal neighbour is treated. The
  // unit on 22 is beyond it, and the one on 19, 19 is inside but belongs to the other player.
  CUnit* corner = UnitOf(kFirst, 21, 21);
  CUnit* outside = UnitOf(kFirst, 22, 20);
  CUnit* foreign = UnitOf(kSecond, 19, 19);
  for (CUnit* unit : {centre, corner, outside, foreign}) unit->SetHitPoints(1);
  Call(1193, {Handle(kFirst), 20, 20, 0, 1});
  EXPECT_GT(centre->GetHitPoints(), 1);
  EXPECT_EQ(corner->GetHitPoints(), centre->GetHitPoints());
  EXPECT_EQ(outside->GetHitPoints(), 1);
  EXPECT_EQ(foreign->GetHitPoints(), 1);
  Call(1193, {0, 20, 20, 0, 1});
  Call(1190, {0, 150});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("RegenerateUnitsHPInArea", 0, "()"),
                                               Line("InitPlayerUnitsAmmoPercent", 0, "(150)")}));
  Call(1203, {Handle(kFirst), 1});
  EXPECT_EQ(Call(1202, {Handle(kFirst)}), 1u);
  EXPECT_EQ(slots[kFirst]->unlimitedAmmo, 1u);
}

TEST_F(PlayerObjectNativesTest, StartPointsAndLocatedPointsKeepToTheWorld) {
  EXPECT_EQ(Call(1315, {Handle(kFirst)}), u32(-1));
  EXPECT_EQ(Call(1314, {Handle(kFirst)}), u32(-1));
  CLevelPlayerEntry& entry = level.info.players[kFirst];
  entry.startX = 5;
  entry.startY = 7;
  // Before the start was filled in and flagged, the natives answered -1. The stored start is
  // relative to the level's rectangle, so 5 and 7 come back with x0 and y0 added.
  entry.flags |= kEntryStartSet;
  EXPECT_EQ(Call(1315, {Handle(kFirst)}), 5u + u32(level.rect.x0));
  EXPECT_EQ(Call(1314, {Handle(kFirst)}), 7u + u32(level.rect.y0));

  const u16 bit = u16(1u << kFirst);
  // The map is indexed by world, block row and block column, and a set bit hides the block from
  // that player. Point 9, 5 falls in row 5 >> 2 = 1 and column 9 >> 2 = 2.
  hiddenBlockMap[0][1][2] |= bit;
  hiddenBlockMap[1][1][2] &= u16(~bit);
  EXPECT_EQ(Call(1313, {Handle(kFirst), 9, 5, 0}), 0u);
  EXPECT_EQ(Call(1313, {Handle(kFirst), 9, 5, 1}), 1u);
  // Without a world word the answer follows world 0: 0 while its bit is set and 1 once it is
  // cleared, though world 1 was clear throughout.
  EXPECT_EQ(Call(1312, {Handle(kFirst), 9, 5}), 0u);
  hiddenBlockMap[0][1][2] &= u16(~bit);
  EXPECT_EQ(Call(1312, {Handle(kFirst), 9, 5}), 1u);
  EXPECT_TRUE(Lines().empty());
  // x1 is the first column outside the level, so it is refused, and so is world 2; both print a
  // line besides answering 0.
  const i32 right = level.rect.x1;
  EXPECT_EQ(Call(1313, {Handle(kFirst), u32(right), 5, 0}), 0u);
  EXPECT_EQ(Call(1313, {Handle(kFirst), 9, 5, 2}), 0u);
  EXPECT_EQ(Call(1312, {0, 9, 5}), 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("IsPointLocated", Handle(kFirst), "(" + std::to_string(right) + ",5,0)"),
                         Line("IsPointLocated", Handle(kFirst), "(9,5,2)"),
                         Line("IsPointLocated", 0, "(9,5,0)")}));
}

}  // namespace
