// Mines: where they lie, when they look, who sets them off, what they credit, how the cell
// mark follows them, and their stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "effects/mine.h"
#include "mission_fixture.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

// This joins bits 1 and 2. A mine with only bit 1 passes over squads but goes off under a
// building; one with only bit 2 does not go off under a building.
constexpr u32 kBothTriggers = 3;

// The damage of 500 lies between the 100 hit points of Tank, which dies from one blow, and the
// 1000 of Tough, which survives so that its loss can be read.
ParRecord MineRecord(const char* name, u32 trigger, u32 movement = 0) {
  ParRecord record = MeshRecord(name, kClassMine, {"Small"});
  record.fields.resize(44, Num(0));
  record.fields[kValueMaxHitPoints] = Num(10);
  record.fields[kValueMovementClass] = Num(movement);
  record.fields[kValueMineTrigger] = Num(trigger);
  record.fields[kValueMineDamage] = Num(500);
  return record;
}

class MineTest : public MissionTest {
 protected:
  MineTest() {
    classes.Add<CMine>(kClassMine);
    LoadRecords(0, {MineRecord("Mine", kBothTriggers), MineRecord("TankMine", 1),
                    MineRecord("Settling", kBothTriggers, 1), VictimRecord("Tank", 100, 1),
                    VictimRecord("Tough", 1000, 1), VictimRecord("Walker", 100, 0),
                    OwnedRecord("Crate", 5)});
  }

  // A null owner means red here, so a mine without a player has to be cleared with
  // SetPlayer(nullptr) after laying.
  CMine* Lay(i32 x, i32 y, i32 level = 0, const char* record = "Mine", CObjectOwner* by = nullptr) {
    CMine* mine = new CMine;
    EXPECT_TRUE(mine->InitFromRecord(GetRecordIdByName(record)));
    mine->SetPlayer(by ? by : &red);
    mine->PlaceAtCell(x, y, level, 0, 1);
    return Keep(mine);
  }
  static void TickTimes(CMine& mine, i32 n) {
    for (i32 i = 0; i < n; ++i) mine.Tick(0);
  }
  static bool Marked(i32 x, i32 y) { return cellMaps.cellFlags[CellIndex(x, y)] & kCellHasMine; }
};

TEST_F(MineTest, LiesOnTheGroundOfItsLevelAndMarksTheCell) {
  cellMaps.altitude[CellIndex(5, 6)] = 300;
  EXPECT_EQ(Lay(5, 6, 0)->position.z, 300);
  // On level 1 the height is made of the level bit, 0x2000, and a base of 0x800.
  EXPECT_EQ(Lay(7, 6, 1)->position.z, 0x2800);
  EXPECT_TRUE(Marked(5, 6));
  EXPECT_TRUE(Marked(7, 6));
  EXPECT_FALSE(Marked(6, 6));
}

TEST_F(MineTest, LooksOnEverySeventhTick) {
  CMine* mine = Lay(4, 4);
  // Tick 7 looks and finds nothing. The tank arriving afterwards is left alone for ticks 8 to 13,
  // and tick 14 looks again.
  TickTimes(*mine, 7);
  TVictim* tank = Put("Tank", &blue, 4, 4);
  TickTimes(*mine, 6);
  EXPECT_EQ(tank->GetHitPoints(), 100) << "arrived after the seventh look";
  EXPECT_EQ(mine->Tick(0), 0);
  EXPECT_FALSE(mine->IsInBlockGrid());
  EXPECT_FALSE(Marked(4, 4));
  EXPECT_FALSE(tank->IsInBlockGrid()) << "the blow from below destroyed it";
}

TEST_F(MineTest, WhoSetsItOff) {
  struct Case {
    const char* what;
    const char* mine;
    const char* record;
    u32 classId;
    CObjectOwner* owner;
    i32 aircraft, landed;
    bool goesOff;
  };
  // Movement class 0 spares a unit but not a building, as the Walker record shows in both roles.
  const Case cases[] = {
      {"an enemy vehicle", "Mine", "Tough", kClassUnit, &blue, 0, 0, true},
      {"a friend", "Mine", "Tough", kClassUnit, &red, 0, 0, false},
      {"nobody's object", "Mine", "Tough", kClassUnit, nullptr, 0, 0, false},
      {"an aircraft aloft", "Mine", "Tough", kClassUnit, &blue, 1, 0, false},
      {"a landed aircraft", "Mine", "Tough", kClassUnit, &blue, 1, 1, true},
      {"a walker of movement class 0", "Mine", "Walker", kClassUnit, &blue, 0, 0, false},
      {"a squad under a squad mine", "Mine", "Tough", kClassHumanSquad, &blue, 0, 0, true},
      {"a squad under a tank mine", "TankMine", "Tough", kClassHumanSquad, &blue, 0, 0, false},
      {"a building under a tank mine", "TankMine", "Walker", kClassBuilding, &blue, 0, 0, true},
  };
  for (const Case& c : cases) {
    CMine* mine = Lay(8, 8, 0, c.mine);
    TVictim* victim = Put(c.record, c.owner, 8, 8, c.classId);
    victim->aircraft = c.aircraft;
    // An aircraft with flying at 0 escapes the mine and one with flying at 1 is hit, so the field
    // takes the landed column.
    victim->flying = c.landed;
    TickTimes(*mine, 7);
    EXPECT_EQ(!mine->IsInBlockGrid(), c.goesOff) << c.what;
    EXPECT_EQ(victim->GetHitPoints() < victim->GetMaxHitPoints(), c.goesOff) << c.what;
    victim->Remove(1, nullptr);
    // A mine that went off has already left the grid; one still lying there would share the cell
    // with the mine of the next case.
    if (mine->IsInBlockGrid()) mine->Remove(1, nullptr);
  }
}

TEST_F(MineTest, TheFirstHostileObjectOnTheCellDecides) {
  CMine* mine = Lay(9, 9, 0, "Mine");
  Put("Tough", &red, 9, 9);
  TVictim* tank = Put("Tough", &blue, 9, 9);
  TickTimes(*mine, 7);
  EXPECT_LT(tank->GetHitPoints(), 1000) << "a friend is passed over";

  CMine* shielded = Lay(12, 12, 0, "Mine");
  // Trigger 2 does not answer to the building, which is put on the cell first. As the first
  // hostile object decides, the look ends there and the squad behind it keeps its 1000 hit points.
  const_cast<u32*>(shielded->record)[kValueMineTrigger] = 2;
  Put("Walker", &blue, 12, 12, kClassBuilding);
  TVictim* squad = Put("Tough", &blue, 12, 12, kClassHumanSquad);
  TickTimes(*shielded, 7);
  EXPECT_TRUE(shielded->IsInBlockGrid()) << "the building before the squad decides";
  EXPECT_EQ(squad->GetHitPoints(), 1000);
}

TEST_F(MineTest, SquadsOnAnUnmarkedCellAreSeenThroughTheOccupancyGrid) {
  CMine* mine = Lay(3, 9);
  TVictim* squad = Put("Tough", &blue, 3, 9, kClassHumanSquad);
  // With the cell marked free and no squad counted there, the look misses the squad although it
  // stands on the cell. A squadPresence of 1 is enough for the next look, seven ticks later, to
  // find it.
  SetOccupancyKind(3, 9, 0, kOccupancyFree);
  TickTimes(*mine, 7);
  EXPECT_TRUE(mine->IsInBlockGrid()) << "nothing counted on the cell";
  cellMaps.squadPresence[0][CellIndex(3, 9)] = 1;
  TickTimes(*mine, 7);
  EXPECT_LT(squad->GetHitPoints(), 1000);
}

TEST_F(MineTest, AMineWithoutAPlayerNeverGoesOff) {
  CMine* mine = Lay(2, 2);
  mine->SetPlayer(nullptr);
  Put("Tough", &blue, 2, 2);
  TickTimes(*mine, 21);
  EXPECT_TRUE(mine->IsInBlockGrid());
  mine->UpdateVisibility(0);
  mine->UpdateVisibility(0);
  EXPECT_EQ(mine->GetVisibleMask(), 0);
}

TEST_F(MineTest, KillsAreCreditedAtTheVictimsNumber) {
  struct Case {
    u32 classId;
    const char* credit;
  };
  const Case cases[] = {{kClassUnit, "unit destroyed of 2"},
                        {kClassBuilding, "building destroyed of 2"}};
  for (const Case& c : cases) {
    // Take empties the recorded calls, so that the list checked below comes from this case alone.
    red.Take();
    CMine* mine = Lay(6, 2);
    Put("Tank", &blue, 6, 2, c.classId);
    TickTimes(*mine, 7);
    const std::vector<std::string> calls = red.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.credit), calls.end()) << c.credit;
  }
}

TEST_F(MineTest, VisibilityLastsTwoSlowUpdatesAfterADetection) {
  red.friendMask = 0x0003;
  red.sharedViewMask = 0x0100;
  CMine* mine = Lay(1, 1);
  mine->visibleMask = 0;
  mine->UpdateVisibility(0);
  EXPECT_EQ(mine->GetVisibleMask(), 0x0103) << "the layer's friends and spies";
  // A detection outlives the next update and is dropped by the one after, so it lasts more than
  // one update interval only if it came early enough before the first.
  mine->ShowTo(0x0004);
  EXPECT_TRUE(mine->IsVisibleTo(0x0004));
  mine->UpdateVisibility(0);
  EXPECT_TRUE(mine->IsVisibleTo(0x0004)) << "one slow update later";
  mine->UpdateVisibility(0);
  EXPECT_FALSE(mine->IsVisibleTo(0x0004)) << "two slow updates later";
}

TEST_F(MineTest, RemovingOneOfTwoMinesOnACellLeavesTheOtherFound) {
  CMine* first = Lay(10, 3, 0);
  CMine* second = Lay(10, 3, 1);
  CObjectRef<CMine> found;
  // The cell mark has no level, so both mines share it and it may go only with the last one. A
  // failed search also empties found, which held the second mine before.
  first->Remove(1, nullptr);
  EXPECT_TRUE(Marked(10, 3));
  EXPECT_TRUE(FindMineAt(10, 3, 1, found));
  EXPECT_EQ(found.Get(), second);
  EXPECT_FALSE(FindMineAt(10, 3, 0, found));
  second->Remove(1, nullptr);
  EXPECT_FALSE(Marked(10, 3));
  EXPECT_FALSE(FindMineAt(10, 3, 1, found));
  EXPECT_FALSE(found);
}

TEST_F(MineTest, PlayerSearchesCountOnlyTheirPlayersMines) {
  Lay(11, 5, 0, "Mine", &blue);
  CObjectRef<CMine> found;
  EXPECT_FALSE(FindPlayerMineAt(11, 5, 0, red.GetPlayerBit(), found));
  EXPECT_TRUE(FindPlayerMineAt(11, 5, 0, blue.GetPlayerBit(), found));
  EXPECT_FALSE(FindMineAt(-1, 5, 0, found)) << "off the map";
}

TEST_F(MineTest, CreateMineRefusesMarkedCellsBadNamesAndCellsOffTheMap) {
  EXPECT_EQ(CreateMine(&red, 14, 14, 0, "Mine"), MineLaying::kLaid);
  // One mark serves both levels, so the mine on level 0 also bars level 1. The bad-record cases
  // use cell 15, 14, which is still unmarked, so the record alone causes the refusal: Crate is no
  // mine and Nothing does not exist.
  EXPECT_EQ(CreateMine(&red, 14, 14, 1, "Mine"), MineLaying::kCellTaken);
  EXPECT_EQ(CreateMine(&red, 15, 14, 0, "Crate"), MineLaying::kBadRecord);
  EXPECT_EQ(CreateMine(&red, 15, 14, 0, "Nothing"), MineLaying::kBadRecord);
  EXPECT_EQ(CreateMine(&red, 15, 14, 0, nullptr), MineLaying::kBadRecord);
  EXPECT_EQ(CreateMine(&red, 256, 14, 0, "Mine"), MineLaying::kOffMap);
  EXPECT_EQ(CreateMine(&red, 15, 14, 2, "Mine"), MineLaying::kOffMap);
  CObjectRef<CMine> found;
  ASSERT_TRUE(FindMineAt(14, 14, 0, found));
  EXPECT_EQ(found->layingPlayer, &red);
  // This mine was laid by CreateMine and not by Lay(), which passes its mines to Keep, so the test
  // takes it off the map itself.
  found->Remove(1, nullptr);
}

TEST_F(MineTest, TheStreamFormFollowsTheMapObjectWithLayerCountdownAndMask) {
  CMine* mine = Lay(13, 2);
  mine->SetPlayer(nullptr);
  TickTimes(*mine, 3);
  mine->previousVisibleMask = 0x1234;
  MineForm form;
  form.checkCountdown = 3;
  form.previousVisibleMask = 0x1234;
  EXPECT_EQ(BytesAfterMapObject(*mine), BuildMineData(form));
}

TEST_F(MineTest, AfterALoadRegistrationMarksTheCellsAgain) {
  CMine* mine = Lay(13, 7);
  mine->SetPlayer(nullptr);
  const std::vector<u8> bytes = SaveObject(mine);
  CRefPtr<CMine> loaded;
  loaded.Attach(LoadObject<CMine>(bytes, kClassMine));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
  // The cell-flag map is not saved.
  std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  CObjectRef<CMine> found;
  EXPECT_FALSE(FindMineAt(13, 7, 0, found));
  // The laid mine is still in the grid, yet the search above fails because it goes by the cell
  // mark. RegisterSlot sets the mark again, and CreateMine then refuses the cell.
  mine->RegisterSlot();
  EXPECT_TRUE(FindMineAt(13, 7, 0, found));
  EXPECT_EQ(CreateMine(&red, 13, 7, 0, "Mine"), MineLaying::kCellTaken);
  loaded->Uninitialize();
}

TEST_F(MineTest, ASettlingMineFollowsTheTerrain) {
  cellMaps.altitude[CellIndex(3, 3)] = 200;
  CMine* mine = Lay(3, 3, 0, "Settling");
  EXPECT_TRUE(Marked(3, 3));
  // The shift leaves only the level bits: 0x2800 would give 1, while a ground height such as 200
  // gives 0.
  EXPECT_EQ(mine->position.z >> 13, 0);
}

}  // namespace
