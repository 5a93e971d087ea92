// Path tests on a small map: range, the line and the high arc past a wall of terrain, what
// may stand in the way, the floor snap, the cache and the sectors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/cell_maps.h"
#include "weapon_fixture.h"

namespace {

using namespace testing_support;

// Mounts a gun on a carrier, arranges targets, terrain and bystanders around it, and compares the
// path answers with expected codes. What blocks a line comes from shots: the wall fields describe
// raised terrain and standing lists the objects that can be met. PlaceAt moves an object, but it
// does not obstruct anything until it is also put in standing. Answers are cached in the weapon,
// so a test that changes the scene behind the same target has to clear the cache first. The arc is
// a result too: SetTarget stores it as 0, 1 or 2.
class WeaponLineOfFireTest : public WeaponFixture {
 protected:
  WeaponLineOfFireTest() {
    LoadRecords(kClassOwnedObject, {GunRecord("Type1", 1), GunRecord("Type2", 2), GunRecord("Type4", 4),
                                    ProjectileRecord("Shell", 30, 10)});
    enemy.player = &blue;
    friendly.player = &red;
  }
  // The floor map is global and outlives the fixture, so a cell raised by one test would still be
  // there for the next.
  ~WeaponLineOfFireTest() override { std::memset(cellMaps.floor, 0, sizeof cellMaps.floor); }
  CWeapon* Gun(const char* record) {
    CWeapon* gun = Mount(record);
    gun->fullCircle = 1;
    gun->upperElevation = 40;
    return gun;
  }
  // Terrain across the way from three to four cells east of the carrier.
  void Wall(i32 top) {
    // A cell is 256 units wide, so the wall covers offsets 768 to 1024 from the carrier.
    shots.wallFrom = carrier.position.x + 3 * 256;
    shots.wallTo = carrier.position.x + 4 * 256;
    shots.wallTop = top;
  }
  TTargetObject enemy;
  TTargetObject friendly;
};

TEST_F(WeaponLineOfFireTest, RangeIsTestedWithoutTheCycleMargin) {
  CWeapon* gun = Gun("Type2");
  // The range is inclusive: 2560 units is exactly ten cells and still clear, and one unit more is
  // refused.
  for (auto [distance, result] : {std::pair{2560, kPathClear}, std::pair{2561, kPathOtherLayerOrFar}}) {
    PlaceAt(enemy, 0, -distance);
    EXPECT_EQ(gun->CanFireAt(&enemy), result) << distance;
  }
  // A cell can be tested even when the weapon has no projectile record.
  gun->projectileRecord = -1;
  PlaceAt(enemy, 0, -256);
  EXPECT_EQ(gun->CanFireAtCell(20, 19, 0), kPathClear);
  EXPECT_EQ(gun->CanFireAtCell(256, 19, 0), kPathOtherLayerOrFar) << "off the map";
  EXPECT_EQ(gun->CanFireAtCell(20, 19, 8), kPathOtherLayerOrFar) << "beyond the layers";
  EXPECT_EQ(gun->CanFireAtCell(20, 19, 1), kPathOtherLayerOrFar) << "another layer";
}

TEST_F(WeaponLineOfFireTest, ABallisticWeaponLobsOverWhatBlocksItsLine) {
  struct Case {
    const char* name;
    i32 wallTop;
    i32 result;
    u8 arc;
  };
  // Arc 1 is the direct line, 2 the high lob and 0 means that neither gets through.
  const Case cases[] = {
      {"open ground", 0, kPathClear, 1},
      {"a hill the arc clears", 300, kPathClear, 2},
      {"a ridge above the arc", 4000, kPathBlocked, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeapon* gun = Gun("Type2");
    Wall(c.wallTop);
    // Eight cells puts the target well behind the wall, which ends at four.
    PlaceAt(enemy, 8 * 256, 0);
    shots.standing = {&enemy};
    EXPECT_EQ(gun->CanFireAt(&enemy), c.result);
    gun->SetTarget(&enemy, -1, 0);
    EXPECT_EQ(gun->arc, c.arc);
  }
}

TEST_F(WeaponLineOfFireTest, TheLineOfFireSeesThroughItsCarrierOnly) {
  CWeapon* gun = Gun("Type1");
  PlaceAt(enemy, 6 * 256, 0);
  // The friend stands halfway along the line but is not yet in standing, so the first test does
  // not meet it.
  PlaceAt(friendly, 3 * 256, 0);
  shots.standing = {&carrier, &enemy};
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathClear);
  shots.standing = {&carrier, &friendly, &enemy};
  // Neither the carrier nor the enemy has moved, so the clear answer from before could be served
  // again; dropping the cached target forces a new trace.
  gun->pathCacheTarget.Reset(nullptr);
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathBlocked);
}

TEST_F(WeaponLineOfFireTest, ARepeatedTestIsAnsweredFromTheCache) {
  CWeapon* gun = Gun("Type1");
  PlaceAt(enemy, 6 * 256, 0);
  shots.standing = {&enemy};
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathClear);
  const i32 probes = shots.probes;
  // The first test must have probed something, or the unchanged count below would prove nothing.
  EXPECT_GT(probes, 0);
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathClear);
  EXPECT_EQ(shots.probes, probes);
  // Only the height changes, by one layer of 0x2000, and that alone must make the cached answer
  // stale.
  PlaceAt(enemy, 6 * 256, 0, 0x2000);
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathOtherLayerOrFar);
  EXPECT_EQ(gun->pathCacheResult, kPathOtherLayerOrFar) << "cached like any other answer";
}

TEST_F(WeaponLineOfFireTest, RocketsNeverFireFromTheUpperLayer) {
  CWeapon* gun = Gun("Type4");
  carrier.position.z = 0x2000;
  // Carrier and target share the upper layer, so the refusal cannot come from a difference in
  // layers.
  PlaceAt(enemy, 4 * 256, 0, 0x2000);
  EXPECT_EQ(gun->CanFireAt(&enemy), kPathBlocked);
}

TEST_F(WeaponLineOfFireTest, ALineIntoTheGroundIsRaisedOntoANearFloor) {
  CWeapon* gun = Gun("Type2");
  Wall(1000);
  const CMapPos from{carrier.position.x, carrier.position.y, 100};
  // The sum is an int, and brace initialization would reject narrowing it without the cast.
  const CMapPos to{u16(carrier.position.x + 8 * 256), carrier.position.y, 100};
  const i32 wallCell = CellIndex((carrier.position.x >> 8) + 3, carrier.position.y >> 8);
  // The line runs at height 100. A floor of 480 is 380 above it and lifts the end to 480 + 64 =
  // 544; at 481 the gap is 381 and the end stays at 100.
  for (auto [floor, end] : {std::pair{480, 544}, std::pair{481, 100}}) {
    SCOPED_TRACE(floor);
    cellMaps.floor[0][wallCell] = u16(floor);
    CMapPos reached;
    CRefPtr<CGeneric> hit;
    i32 length = 0;
    gun->TraceLineOfFire(from, to, nullptr, &reached, &hit, &length, 1);
    // The length is that of the whole line asked for, 2048 units, although the trace stops short
    // of the wall.
    EXPECT_EQ(length, 8 * 256);
    EXPECT_FALSE(hit);
    EXPECT_EQ(reached.z, end);
    EXPECT_LT(reached.x, shots.wallFrom);
  }
}

TEST_F(WeaponLineOfFireTest, DegenerateLinesAnswerWithoutSteps) {
  CWeapon* gun = Gun("Type2");
  const CMapPos here = carrier.position;
  const CMapPos above{here.x, here.y, 600};
  shots.probes = 0;
  EXPECT_EQ(gun->TestArcs(here, 40, nullptr, here), 1) << "no length, no steps";
  EXPECT_EQ(shots.probes, 0);
  EXPECT_EQ(gun->TestArcs(here, 40, nullptr, above), 1) << "straight up leaves no arc";
  CMapPos reached;
  CRefPtr<CGeneric> hit;
  // Starting from -1 shows that the trace itself writes the zero.
  i32 length = -1;
  gun->TraceLineOfFire(here, here, &enemy, &reached, &hit, &length, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(hit.Get(), &enemy) << "a zero-length line meets its target";
}

TEST_F(WeaponLineOfFireTest, SectorsRoundToEighthsAroundTheArc) {
  CWeapon* gun = Gun("Type2");
  const CMapPos ahead{carrier.position.x, u16(carrier.position.y - 1000), 0};
  // The offset of the point from the rest direction is rounded to a multiple of 32 in a circle of
  // 256. A rest of -15 gives an offset of 15 and sector 32, while a rest of 15 gives -15 and still
  // sector 0; a rest of 20 gives -20, rounded to -32, which wraps to 224.
  for (auto [rest, sector] : {std::pair{0, 0}, std::pair{-14, 0}, std::pair{-15, 32}, std::pair{15, 0}, std::pair{20, 224},
                              std::pair{-64, 64}}) {
    gun->restDirection = i8(rest);
    EXPECT_EQ(gun->GetPointSector(ahead), sector) << rest;
  }
}

}  // namespace
