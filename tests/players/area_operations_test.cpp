// The area walk: which objects an area takes, in which order, what each action does to
// them, and an action whose notices start another walk.
#include "players/area_operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamedata/mission_host.h"
#include "objects/owned_object.h"
#include "players/area_fixture.h"

namespace testing_support {
namespace {

using AreaOperations = AreaTest;

// The cases fit a distance of the longer side plus half the shorter: (44, 42) is 4 + 1 = 5 from
// its centre and falls to radius 5, while (45, 42) is 5 + 1 = 6 and survives. Radius 0 takes the
// centre cell alone.
TEST_F(AreaOperations, OctagonalRadiusDecidesWhoIsInside) {
  struct Case {
    i32 radius, cx, cy, x, y;
    bool inside;
  } cases[] = {
      {0, 40, 40, 40, 40, true},    {0, 40, 40, 41, 40, false},
      {5, 40, 40, 45, 40, true},    {5, 40, 40, 44, 42, true},
      {5, 40, 40, 45, 42, false},   {5, 40, 40, 36, 38, true},
      {10, 100, 100, 104, 108, true}, {10, 100, 100, 106, 108, false},
      {10, 100, 100, 107, 108, false}, {10, 100, 100, 90, 100, true},
  };
  TOwner& owner = Owner(2);
  for (const Case& c : cases) {
    // Survivors of earlier cases stay on the map and can lie inside a later area, as (41, 40) does
    // for the first radius of 5. Each case therefore judges its own new piece right after its
    // walk.
    TPiece* piece = Put(kUnit, &owner, c.x, c.y);
    KillObjectsInArea(&level, 1u << 2, c.cx, c.cy, 0, c.radius);
    EXPECT_EQ(!piece->IsActive(), c.inside)
        << "radius " << c.radius << " at (" << c.x << ", " << c.y << ")";
  }
}

// In the first walk each piece but own fails a condition other than distance: other has the wrong
// owner, upper is on layer 1, and the two passives have no player. They all stand well within
// radius 4.
TEST_F(AreaOperations, MaskLayerAndPassivesDecideWhoQualifies) {
  TOwner& two = Owner(2);
  TOwner& three = Owner(3);
  TPiece* own = Put(kUnit, &two, 20, 20);
  TPiece* other = Put(kUnit, &three, 21, 20);
  TPiece* upper = Put(kUnit, &two, 20, 21, 1);
  TPiece* rock = Put(kPassive, nullptr, 22, 20);
  TPiece* ghost = Put(kPassive, nullptr, 22, 21);
  ghost->hittable = false;

  KillObjectsInArea(&level, 1u << 2, 20, 20, 0, 4);
  EXPECT_FALSE(own->IsActive());
  EXPECT_TRUE(other->IsActive());
  EXPECT_TRUE(upper->IsActive());
  EXPECT_TRUE(rock->IsActive());

  // Bit 15 selects objects without a player. Rock and ghost both match it, so it is hittable =
  // false that keeps the ghost on the map.
  KillObjectsInArea(&level, 0x8000, 20, 20, 0, 4);
  EXPECT_FALSE(rock->IsActive());
  EXPECT_TRUE(ghost->IsActive());
  EXPECT_TRUE(other->IsActive());
}

// Kill brings both pieces to 0 hit points with report 1, while clear removes them with their 7
// points intact and report 0. The Ex forms leave the building as it was. Damage of 50 takes half
// of 7, rounded down to 3, which leaves 4 and sends no destruction notice.
TEST_F(AreaOperations, EachActionTreatsBuildingsAndOtherObjectsAsItShould) {
  enum Act { kKill, kKillEx, kClear, kClearEx, kDamage };
  struct Case {
    Act act;
    bool buildingActive;
    u16 buildingHitPoints;
    bool unitActive;
    u16 unitHitPoints;
    i32 unitReport;  // of the destruction notice, -1 for none
  } cases[] = {
      {kKill, false, 0, false, 0, 1},   {kKillEx, true, 7, false, 0, 1},
      {kClear, false, 7, false, 7, 0},  {kClearEx, true, 7, false, 7, 0},
      {kDamage, true, 4, true, 4, -1},
  };
  TOwner& owner = Owner(4);
  i32 y = 30;
  for (const Case& c : cases) {
    TPiece* building = Put(kBuilding, &owner, 60, y, 0, 7);
    TPiece* unit = Put(kUnit, &owner, 61, y, 0, 7);
    switch (c.act) {
      case kKill: KillObjectsInArea(&level, 1u << 4, 60, y, 0, 1); break;
      case kKillEx: KillObjectsInAreaEx(&level, 1u << 4, 60, y, 0, 1); break;
      case kClear: ClearObjectsInArea(&level, 1u << 4, 60, y, 0, 1); break;
      case kClearEx: ClearObjectsInAreaEx(&level, 1u << 4, 60, y, 0, 1); break;
      case kDamage: DamageObjectsInArea(&level, 1u << 4, 60, y, 0, 1, 50); break;
    }
    EXPECT_EQ(building->IsActive(), c.buildingActive) << int(c.act);
    EXPECT_EQ(building->hitPoints, c.buildingHitPoints) << int(c.act);
    EXPECT_EQ(unit->IsActive(), c.unitActive) << int(c.act);
    EXPECT_EQ(unit->hitPoints, c.unitHitPoints) << int(c.act);
    EXPECT_EQ(unit->lastReport, c.unitReport) << int(c.act);
    // Eight rows further on is beyond radius 1, so a building left standing by one case is out of
    // reach of the next.
    y += 8;
  }
}

// A crewed building that keeps the damage it is dealt.
class TCrewedBuilding : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassBuilding; }
  // Records the request and leaves the hit points alone, so each of the three walks in the test
  // starts from the same 80 points and the same crew.
  i32 TakeDamage(const CMapPos&, const CByte3&, i32, i32 damage, i32 crewDamage, i32, i32 direct,
                 i32 side) override {
    dealt.push_back({damage, crewDamage, direct, side});
    return 0;
  }
  std::vector<std::vector<i32>> dealt;
};

// A crew member that answers its hit points as a human does.
class TCrewman : public CGeneric {
 public:
  explicit TCrewman(u16 points) : points(points) {}
  u16 GetCrewHitPoints() override { return points; }
  u16 points;
};

TEST_F(AreaOperations, CrewDamageIsTheCrewsHitPointsOrItsShare) {
  auto* building = new TCrewedBuilding;
  ASSERT_TRUE(building->InitFromRecord(-1));
  building->player = &Owner(6);
  building->mapFlags = kMapOneCell;
  building->PlaceAtCell(90, 90, 0, 0, 1);
  building->hitPoints = 80;
  building->crewFlags |= kCrewPresent;
  for (u16 hp : {30, 12}) {
    auto* human = new TCrewman(hp);
    // Two seats that are not neighbours are filled, so the crew total has to be gathered across
    // empty seats.
    building->crew[hp == 30 ? 0 : 4].Reset(human);
    // The seat keeps its own reference; this gives up the one that came with new.
    human->Release();
  }
  KillObjectsInAreaEx(&level, 1u << 6, 90, 90, 0, 0);
  DamageObjectsInArea(&level, 1u << 6, 90, 90, 0, 0, 50);
  KillObjectsInArea(&level, 1u << 6, 90, 90, 0, 0);
  // Each row is damage, crew damage, direct and side. The crew total is 30 + 12 = 42. KillEx deals
  // the building 0 but the crew 42, damage of 50 deals half of each (40 and 21), and kill deals
  // the full 80 and 42.
  const std::vector<std::vector<i32>> expected = {{0, 42, 1, -1}, {40, 21, 1, -1}, {80, 42, 1, -1}};
  EXPECT_EQ(building->dealt, expected);
  // This building is not in the fixture's list of pieces, so the test empties the seats, takes it
  // off the map and releases it itself.
  for (CRefPtr<CGeneric>& seat : building->crew) seat.Release();
  building->Remove(0, nullptr);
  building->Release();
}

// Shared state, because RecordCall is a plain function with nowhere else to keep results. Clear it
// before each walk.
std::vector<std::vector<CObjectBase*>> calls;

void RecordCall(CObjectRefArray& objects, i32 argument) {
  EXPECT_EQ(argument, 77);
  std::vector<CObjectBase*> call;
  for (const CObjectRef<>& entry : objects) call.push_back(entry.Get());
  calls.push_back(call);
}

TEST_F(AreaOperations, BlocksAreVisitedRowByRowEachWithItsOwnCall) {
  TOwner& owner = Owner(1);
  TPiece* farRight = Put(kUnit, &owner, 9, 1);    // block (2, 0)
  TPiece* centre = Put(kUnit, &owner, 5, 5);      // block (1, 1)
  TPiece* beside = Put(kUnit, &owner, 6, 6);      // block (1, 1)
  TPiece* farDown = Put(kUnit, &owner, 1, 9);     // block (0, 2)
  calls.clear();
  // Blocks are 4 x 4 cells, so cell (9, 1) is in block (2, 0). The corner pieces are 4 + 2 = 6
  // cells away, inside radius 8. Blocks in range that hold nothing of player 1 produce no call.
  ForEachObjectInArea(&level, 1u << 1, 5, 5, 0, 8, 77, RecordCall);
  const std::vector<std::vector<CObjectBase*>> expected = {
      {farRight}, {centre, beside}, {farDown}};
  EXPECT_EQ(calls, expected);

  // Bit 15 visits every block in range, with or without objects.
  calls.clear();
  // Radius 3 around (5, 5) spans cells 2 to 8, which is blocks 0 to 2 on both axes: 3 x 3 = 9
  // calls. The lists are empty because the pieces belong to player 1.
  ForEachObjectInArea(&level, 0x8000, 5, 5, 0, 3, 77, RecordCall);
  EXPECT_EQ(calls.size(), 9u);
  for (const auto& call : calls) EXPECT_TRUE(call.empty());
}

// Answers the first lost unit by damaging the reserve elsewhere, as a mission script may.
class TRetaliatingHost : public CMissionScriptHost {
 public:
  void OnUnitRemoved(CObjectBase*, i32) override {
    // The count rises before the nested walk starts, and later notices start none, so the reserve
    // is halved just once, from 10 to 5.
    if (notices++ == 0) DamageObjectsInArea(currentWorld, 1u << 1, 30, 30, 0, 1, 50);
  }
  i32 notices = 0;
};

TEST_F(AreaOperations, AWalkStartedFromALostUnitNoticeLeavesTheOuterWalkWhole) {
  auto* host = new TRetaliatingHost;
  level.SetMissionHost(host);
  host->Release();
  TOwner& owner = Owner(1);
  std::vector<TPiece*> group;
  // Cells 8 to 11 of row 9 share block (2, 2), so the nested walk begins while the outer one is
  // still partway through that block's objects.
  for (i32 k = 0; k < 4; ++k) group.push_back(Put(kUnit, &owner, 8 + k, 9));
  TPiece* reserve = Put(kUnit, &owner, 30, 30);
  for (TPiece* unit : group)
    unit->onRemoved = [this](TPiece& removed) { level.missionHost->OnUnitRemoved(&removed, 1); };

  KillObjectsInArea(&level, 1u << 1, 9, 9, 0, 3);
  for (TPiece* unit : group) {
    EXPECT_FALSE(unit->IsActive());
    // Exactly one hit shows that the nested walk made the outer one neither skip a unit nor take
    // it twice.
    EXPECT_EQ(unit->hits, 1);
  }
  EXPECT_EQ(host->notices, 4);
  EXPECT_TRUE(reserve->IsActive());
  EXPECT_EQ(reserve->hitPoints, 5);
}

}  // namespace
}  // namespace testing_support
