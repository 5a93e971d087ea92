// Aircraft of real players saved and loaded: a unit saved while passing through a cell is
// written field by field, loads with its airspace marked again and flies on as it would have;
// forty aircraft crossing for 3,000 ticks give one pinned hash, also when loaded at tick 1,000.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "flight_fixture.h"
#include "players/player.h"
#include "support/saved_bytes.h"
#include "support/unit_bytes.h"
#include "units/movement_segments.h"

namespace {

using namespace testing_support;
using testing_support::kMapCells;

// Two players own the aircraft and stand in the owner table under their numbers. Loading creates a
// second set of players and units, which the fixture keeps apart and frees itself.
class FlightSaveTest : public FlightTest {
 protected:
  FlightSaveTest() {
    classes.Add<CPlayer>(kClassPlayer);
    for (i32 n = 0; n < 2; ++n) {
      players[n] = new CPlayer;
      players[n]->Init(nullptr);
      players[n]->iffNumber = u32(n);
      players[n]->playerNumber = n;
      players[n]->playerBit = u16(1u << n);
      owners.players[n] = players[n];
    }
  }
  ~FlightSaveTest() override {
    // Loaded units go before any player is deleted, because they point to their players. Each slot
    // of the owner table is cleared before its player is deleted, so it never holds a dead
    // pointer.
    DropLoaded();
    for (CPlayer*& player : players) {
      owners.players[player->GetIffNumber()] = nullptr;
      delete player;
    }
  }
  // The players first, as a saved game holds them, then the units they own.
  static std::vector<u8> SaveAll(CPlayer* const (&owners)[2], const std::vector<CUnit*>& units) {
    return SavedBytes([&](CArchiveStream& archive) {
      // Writing the players ahead of the units lets a loaded unit refer to the player object
      // already read, which the ownership test checks by comparing pointers.
      for (CPlayer* player : owners) archive.WriteObjectRef(player);
      for (CUnit* unit : units) archive.WriteObjectRef(unit);
    });
  }
  std::vector<CUnit*> LoadAll(const std::vector<u8>& save, size_t count) {
    // The memory stream takes the addresses of a changeable buffer pointer and size, hence the
    // copy. The archive is declared after them and so is destroyed before them.
    std::vector<u8> copy = save;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    // Objects must be read in the order SaveAll wrote them: both players, then the units.
    for (CPlayer*& player : loadedPlayers) {
      player = ReadObjectAs<CPlayer>(archive, kClassPlayer);
      EXPECT_NE(player, nullptr);
    }
    std::vector<CUnit*> units;
    for (size_t i = 0; i < count; ++i) {
      CUnit* unit = ReadObjectAs<CUnit>(archive, kClassUnit);
      EXPECT_NE(unit, nullptr) << i;
      // A unit that fails to load is left out, so callers compare the size of the result before
      // indexing it.
      if (unit) units.push_back(unit);
    }
    EXPECT_TRUE(archive.IsGood());
    // This replaces the earlier list, so a second load needs DropLoaded first, or the units and
    // players of the first would no longer be freed.
    loaded = units;
    return units;
  }
  void DropLoaded() {
    // Remove takes the unit off the maps while it is still intact; only then is it uninitialized
    // and released. The players follow once no unit is left to point to them.
    for (CUnit* unit : loaded) {
      unit->Remove(0, nullptr);
      unit->Uninitialize();
      unit->Release();
    }
    loaded.clear();
    for (CPlayer*& player : loadedPlayers)
      if (player) {
        delete player;
        player = nullptr;
      }
  }
  CPlayer* players[2] = {};
  CPlayer* loadedPlayers[2] = {};
  std::vector<CUnit*> loaded;
};

// The per-tick hashes of positions and airspace of the whole run, folded.
constexpr u64 kPinnedCrossingHash = 0x970e3c9bfe9f4d75ull;

// The multiplication after each xor makes the order of the values count, so the same values in
// another order give another hash.
u64 Mix(u64 h, u32 v) { return (h ^ v) * 0x100000001b3ull; }

// Takes in the units in list order and then the whole airspace word of each cell, aircraft bit
// included. Two runs can only be compared if their lists hold the units in the same order.
u64 TickHash(const std::vector<CUnit*>& units) {
  u64 h = 0xcbf29ce484222325ull;
  for (CUnit* unit : units)
    for (u32 v : {u32(unit->position.x), u32(unit->position.y), u32(unit->position.z), u32(unit->angles.values[0])})
      h = Mix(h, v);
  for (i32 y = 0; y < kMapCells; ++y)
    for (i32 x = 0; x < kMapCells; ++x) h = Mix(h, cellMaps.flier[CellIndex(x, y)]);
  return h;
}

// A resting aircraft is sent to the other side; every other one lands there.
void SendBack(const std::vector<CUnit*>& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    CUnit* unit = units[i];
    if (unit->GetState() != kStateIdle || unit->stepCountdown != 0) continue;
    // On the map of 32 columns, a unit in the west half goes to column 28 or 27 and one in the
    // east half to 3 or 4, always in its own row.
    const i32 x = unit->GetCellX() < kMapCells / 2 ? kMapCells - 4 - i32(i % 2) : 3 + i32(i % 2);
    // The mode changes every two units: 0 and 1 hover, 2 and 3 land. Paired with the column choice
    // above, this gives all four combinations.
    FlightTest::FlyTo(unit, x, unit->GetCellY(), i32(i / 2 % 2));
  }
}

std::vector<u64> Play(const std::vector<CUnit*>& units, i32 ticks) {
  std::vector<u64> hashes;
  // Orders are given before the tick and the hash is taken after it. Nothing is carried over
  // between calls, so twenty calls of 100 ticks play the same as one of 2000.
  for (i32 t = 0; t < ticks; ++t) {
    SendBack(units);
    FlightTest::Tick(units);
    hashes.push_back(TickHash(units));
  }
  return hashes;
}

TEST_F(FlightSaveTest, OwnedAircraftLoadBackWithTheirPlayers) {
  CUnit* unit = Aloft(5, 5, 2, 64, players[0]);
  const std::vector<u8> save = SaveAll(players, {unit});
  std::vector<CUnit*> back = LoadAll(save, 1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->player, loadedPlayers[0]);

  // Written inside the unit, the player comes back with it as well.
  const std::vector<u8> alone = SavedBytes([&](CArchiveStream& archive) { archive.WriteObjectRef(unit); });
  std::vector<u8> copy = alone;
  u8* buffer = copy.data();
  u32 size = u32(copy.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  CUnit* single = ReadObjectAs<CUnit>(archive, kClassUnit);
  ASSERT_NE(single, nullptr);
  ASSERT_NE(single->player, nullptr);
  EXPECT_EQ(single->player->GetClassId(), kClassPlayer);
  EXPECT_EQ(single->player->GetIffNumber(), 0);
  // The read created this player outside loadedPlayers, so the fixture will not free it. The
  // pointer is kept because the unit is released first.
  CObjectOwner* owner = single->player;
  single->Uninitialize();
  single->Release();
  delete static_cast<CPlayer*>(owner);
}

// The unit's part of the stream form, from its fields, by the field table's builder.
UnitFields FieldsOf(const CUnit& u) {
  // The casts turn signed fields into unsigned ones with the same low bits, so a step of -1
  // becomes 0xFFFF in a 16-bit field.
  UnitFields f;
  f.goalX = u.goalX, f.goalY = u.goalY, f.goalFlags = u.goalFlags, f.goalAltitude = u.goalAltitude;
  f.pathSteps = u.pathSteps, f.airLevels = u.airLevels, f.savedPathSteps = u.savedPathSteps;
  f.routeGoalX = u.routeGoalX, f.routeGoalY = u.routeGoalY, f.makeWayCost = u16(u.makeWayCost);
  f.waitDirs = u.waitDirs, f.waitTicks = u.waitTicks, f.stepDuration = u.stepDuration;
  f.stepCountdown = u.stepCountdown, f.stepEndX = u.stepEndX, f.stepEndY = u.stepEndY, f.stepEndZ = u.stepEndZ;
  f.stepCurve = u.stepCurve, f.stepEndDir = u.stepEndDir, f.stepArcEnd = u.stepArcEnd, f.stepEndPose = u.stepEndPose;
  f.stepDeltaX = u16(u.stepDeltaX), f.stepDeltaY = u16(u.stepDeltaY), f.stepDeltaZ = u16(u.stepDeltaZ);
  f.stepDeltaDir = u8(u.stepDeltaDir), f.stepArcDelta = u8(u.stepArcDelta), f.stepDeltaPose = u16(u.stepDeltaPose);
  f.bank = u8(u.bank), f.stepEndPitch = u.stepEndPitch, f.stepDeltaPitch = u8(u.stepDeltaPitch);
  f.animSpeed = u.animSpeed, f.animPhase = u.animPhase, f.height = u.height, f.enterCountdown = u8(u.enterCountdown);
  f.linkedPoint[0] = u.linkedPoint.x, f.linkedPoint[1] = u.linkedPoint.y, f.linkedPoint[2] = u.linkedPoint.z;
  f.mineSweepCountdown = u8(u.mineSweepCountdown), f.weaponChoiceA = u8(u.weaponChoiceA);
  f.weaponChoiceB = u8(u.weaponChoiceB), f.rangeA = u8(u.rangeA), f.rangeB = u8(u.rangeB);
  f.crewExitArgument = u.crewExitArgument;
  return f;
}

// The start of the running step is not stored; it is the end minus the delta, wrapped to 16 bits.
// Both ends must have an anchor below 8, and a unit with no step running does not count.
bool PassingThrough(const CUnit& u) {
  const u16 startX = u16(u.stepEndX - u.stepDeltaX);
  const u16 startY = u16(u.stepEndY - u.stepDeltaY);
  return u.stepCountdown != 0 && AnchorOf(startX, startY) < 8 && AnchorOf(u.stepEndX, u.stepEndY) < 8;
}

TEST_F(FlightSaveTest, AUnitSavedPassingThroughACellIsWrittenByItsFieldsAndFliesOnAlike) {
  CUnit* unit = Aircraft(4, 6, 64, players[0]);
  FlyTo(unit, 26, 9, 1);
  i32 t = 0;
  // Stops in the second half of such a step: with a duration of 20, at a countdown of 9 or less.
  // The save then has to carry a step already under way. The limit of 400 ticks keeps a failure
  // from looping forever.
  for (; t < 400 && !(PassingThrough(*unit) && unit->stepCountdown * 2 < unit->stepDuration); ++t) Tick({unit});
  ASSERT_TRUE(PassingThrough(*unit));
  const UnitFields fields = FieldsOf(*unit);
  EXPECT_NE(fields.airLevels >> 8, 0u) << "a plan ahead";
  // The expected bytes join the base class's own output with a tail built from the fields, so the
  // unit's Save is checked against an independent layout.
  std::vector<u8> expected = SavedBytes([&](CStream& s) { unit->CCommandableObject::Save(s); });
  PutBytes(expected, UnitTailBytes(fields));
  EXPECT_EQ(SavedBytes([&](CStream& s) { unit->Save(s); }), expected);

  const std::vector<u8> save = SaveAll(players, {unit});
  std::vector<u64> unsaved;
  for (i32 i = 0; i < 500; ++i) {
    Tick({unit});
    unsaved.push_back(Mix(Mix(Mix(0, unit->position.x), unit->position.y), unit->position.z));
  }
  // The original has to leave the maps before its copy flies, or the copy would meet its airspace
  // and turn away from the recorded path.
  unit->Remove(0, nullptr);
  std::vector<CUnit*> back = LoadAll(save, 1);
  ASSERT_EQ(back.size(), 1u);
  back[0]->Register();
  EXPECT_EQ(MarkedAirspace(), HeldAirspace(back)) << "its airspace marked again";
  // Two empty maps would also be equal, so this makes sure that something was marked.
  EXPECT_NE(MarkedAirspace(), std::vector<u16>(size_t(kMapCells * kMapCells), 0));
  std::vector<u64> replay;
  for (i32 i = 0; i < 500; ++i) {
    Tick(back);
    replay.push_back(Mix(Mix(Mix(0, back[0]->position.x), back[0]->position.y), back[0]->position.z));
  }
  EXPECT_EQ(replay, unsaved);
  EXPECT_TRUE(back[0]->flags & kUnitLanded) << "landed at its goal";
}

TEST_F(FlightSaveTest, FortyAircraftCrossingGiveOnePinnedHashAndLoadBackAlike) {
  std::vector<CUnit*> units;
  for (i32 i = 0; i < 40; ++i) {
    // The first twenty start in columns 3 and 4 facing east, the others in 28 and 27 facing west
    // for the second player. Both groups fill rows 6 to 25, so they meet head-on.
    const bool west = i < 20;
    const i32 x = west ? 3 + i % 2 : kMapCells - 4 - i % 2;
    units.push_back(Aircraft(x, 6 + (i % 20), west ? 64 : 192, players[west ? 0 : 1]));
  }
  std::vector<u64> run = Play(units, 1000);
  const std::vector<u8> save = SaveAll(players, units);
  const std::vector<u64> after = Play(units, 2000);
  run.insert(run.end(), after.begin(), after.end());
  u64 whole = 0xcbf29ce484222325ull;
  // Mix takes 32 bits at a time, so each hash goes in as its low and then its high half.
  for (u64 h : run) whole = Mix(Mix(whole, u32(h)), u32(h >> 32));
  EXPECT_EQ(whole, kPinnedCrossingHash) << std::hex << whole;
  EXPECT_NE(run[1000], run[2999]) << "still moving";
  for (CUnit* unit : units) unit->Remove(0, nullptr);

  // A load keeps two bytes of each plan, so the loaded game plans its levels anew: two loads
  // of one save play alike, their marks always those of their plans.
  std::vector<u64> replays[2];
  for (std::vector<u64>& replay : replays) {
    // The previous load is dropped before the maps and budgets are reset, so both replays start
    // from the same state and nothing of the first reaches the second.
    DropLoaded();
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    movementBudgets->ResetForGame();
    movementBudgets->InitUnitBudgets();
    std::vector<CUnit*> back = LoadAll(save, units.size());
    ASSERT_EQ(back.size(), units.size());
    for (CUnit* unit : back) {
      unit->Register();
      // The index picks player 0 if the unit has it and player 1 otherwise, so the check fails for
      // any owner outside the loaded pair.
      EXPECT_EQ(unit->player, loadedPlayers[unit->player == loadedPlayers[0] ? 0 : 1]);
    }
    EXPECT_EQ(MarkedAirspace(), HeldAirspace(back)) << "marked again on loading";
    // Playing in parts of 100 ticks allows the airspace to be compared with the plans twenty times
    // along the way, not just at the end.
    for (i32 t = 0; t < 2000; t += 100) {
      const std::vector<u64> part = Play(back, 100);
      replay.insert(replay.end(), part.begin(), part.end());
      ASSERT_EQ(MarkedAirspace(), HeldAirspace(back)) << "tick " << t;
    }
  }
  EXPECT_EQ(replays[0], replays[1]);
}

}  // namespace
