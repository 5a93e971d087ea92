// A tank's shot in the demo duel: the gun's shell reaches the enemy tank it was fired at and
// strikes it there, taking its hit points and starting its fireball under it, rather than
// falling at the muzzle; and a gun up close to an enemy vehicle may fire at it.
#include <gtest/gtest.h>

#include "demo_duel_session.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "objects/free_objects.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "subobjects/weapon.h"
#include "units/unit.h"

namespace {

using session_test::DemoDuelSessionTest;

// North of both sides' own units, out of their range.
constexpr i32 kRow = 30;
constexpr i32 kNorthX = 26;
constexpr i32 kSouthX = 32;

CUnit* PlaceTank(const char* record, i32 slot, i32 x, u8 facing, i32 row = kRow) {
  CPlayer* owner = globalPlayers[slot] ? globalPlayers[slot]->GetWorldPlayer(0) : nullptr;
  if (!owner) return nullptr;
  CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName(record), owner, 1));
  if (!unit) return nullptr;
  if (unit->PlaceAtCellEx(x, row, 0, facing, 1, 1, 1, 0) != 1) {
    unit->Release();
    return nullptr;
  }
  return unit;
}

// The objects of the record within a cell of the given one: a shell's hit starts a fireball
// (SHELLHIT) where it struck.
i32 CountNear(const char* record, i32 x, i32 y) {
  const i32 id = GetRecordIdByName(record);
  i32 count = 0;
  ForEachFreeObject(*worlds[0], [&](CGeneric& object) {
    if (object.recordId != id || !object.IsInitialized()) return;
    const i32 dx = object.GetCellX() - x;
    const i32 dy = object.GetCellY() - y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) ++count;
  });
  return count;
}

// A North tank and a South one, put six cells apart facing each other, find each other and fire
// on their own. The South tank carries the tank gun alone, so what the North tank loses is its
// shells' doing, and what it spent of its ammunition is the shells it fired. A tank is struck by
// a shell when its hit points fall on a tick that starts a fireball under it: the shell reached
// it (the North tank's bullets strike the South one too, but leave no fireball).
TEST_F(DemoDuelSessionTest, ATanksShellsStrikeTheEnemyTankTheyWereFiredAt) {
  CUnit* north = PlaceTank("TANK", 0, kNorthX, 64);
  ASSERT_NE(north, nullptr);
  CUnit* south = PlaceTank("ENEMYTANK", 1, kSouthX, 192);
  ASSERT_NE(south, nullptr);
  CUnit* tanks[] = {north, south};
  const u16 full[] = {north->GetHitPoints(), south->GetHitPoints()};
  u16 before[] = {full[0], full[1]};
  const u16 southAmmo = south->GetAmmo();
  ASSERT_EQ(CountNear("SHELLHIT", kNorthX, kRow) + CountNear("SHELLHIT", kSouthX, kRow), 0);
  bool struck[2] = {false, false};
  bool hurtWithoutFireball = false;
  for (i32 tick = 0; tick < 400 && !(struck[0] && struck[1]); ++tick) {
    i32 fireballs[2] = {};
    for (i32 i = 0; i < 2; ++i) fireballs[i] = CountNear("SHELLHIT", tanks[i]->GetCellX(), tanks[i]->GetCellY());
    session_test::Tick(1);
    for (i32 i = 0; i < 2; ++i) {
      ASSERT_TRUE(tanks[i]->IsInitialized());
      const u16 now = tanks[i]->GetHitPoints();
      if (now == before[i]) continue;
      before[i] = now;
      const bool fresh = CountNear("SHELLHIT", tanks[i]->GetCellX(), tanks[i]->GetCellY()) > fireballs[i];
      if (fresh) struck[i] = true;
      else if (i == 0) hurtWithoutFireball = true;
    }
  }
  const i32 shells = southAmmo - south->GetAmmo();
  EXPECT_GE(shells, 1) << "the South tank fired";
  EXPECT_FALSE(hurtWithoutFireball) << "only shells reach the North tank";
  for (i32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the North tank" : "the South tank");
    EXPECT_TRUE(struck[i]) << shells << " shells fired by the South tank";
    // The first shells leave a tank standing: the duel lasts.
    EXPECT_GT(tanks[i]->GetHitPoints(), full[i] * 3 / 4);
  }
  north->Release();
  south->Release();
}

// Guns stand on their hulls, above the ground an enemy vehicle stands on: a gun that had to dip
// to the enemy's tracks a cell or two away would be past its elevation limit and never fire, so
// a duel's vehicles that close in on each other stall. Each gun faces its target on flat ground,
// on a row of its own.
TEST_F(DemoDuelSessionTest, AGunMayFireAtAnEnemyVehicleUpClose) {
  struct Case {
    const char* name;
    const char* shooter;
    i32 shooterSlot;
    const char* target;
    i32 cells;
  };
  const Case cases[] = {
      {"the South tank's gun two cells from the North tank", "ENEMYTANK", 1, "TANK", 2},
      {"an armoured car's machine gun beside the North tank", "ARMOUREDCAR", 1, "TANK", 1},
      {"the North tank's gun beside an armoured car", "TANK", 0, "ARMOUREDCAR", 1},
  };
  i32 row = kRow;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row += 3;
    CUnit* shooter = PlaceTank(c.shooter, c.shooterSlot, kNorthX, 64, row);
    ASSERT_NE(shooter, nullptr);
    CUnit* target = PlaceTank(c.target, 1 - c.shooterSlot, kNorthX + c.cells, 192, row);
    ASSERT_NE(target, nullptr);
    CWeapon* gun = dynamic_cast<CWeapon*>(shooter->GetWeapon(0));
    ASSERT_NE(gun, nullptr);
    CMapPos aim;
    target->GetHitPoint(shooter->position, &aim);
    EXPECT_EQ(aim.z, target->position.z + target->height) << "the aim is at the top of the body";
    EXPECT_EQ(gun->CanFireAt(target), kPathClear);
    shooter->Release();
    target->Release();
  }
}

}  // namespace
