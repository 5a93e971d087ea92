// A golden trace: one flight of each kind from a fixed random state over rough ground,
// hashed tick by tick. The hash must be the same in every build type, so any dependence on
// optimisation, contraction or the host's maths shows here.
#include <gtest/gtest.h>

#include <cstring>

#include "projectile_fixture.h"

namespace {

using namespace testing_support;

// 64-bit FNV-1a: each byte is xored in before the multiply, so the order of the bytes counts as
// well as their values. Swapping two Add calls changes the result.
struct Fnv {
  u64 value = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t size) {
    const u8* bytes = static_cast<const u8*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
  }
  // Hashes the four bytes as they lie in memory, so the golden values below hold for one byte
  // order only. Narrower fields widen to i32 on the way in and take four bytes each.
  void Add(i32 v) { Add(&v, sizeof v); }
};

class ProjectileTraceTest : public ProjectileTest {
 protected:
  ProjectileTraceTest() {
    LoadRecords(0x201,
                {ShotRecord("Shell", {.type = 2, .speed = 60, .range = 30, .hull = 50}),
                 ShotRecord("Homing", {.type = 3, .variant = 2, .speed = 40, .range = 40}),
                 ShotRecord("Climber", {.type = 4, .speed = 48, .range = 20, .area = 1,
                                        .blastRadius = 2, .hull = 200}),
                 ShotRecord("Follower", {.type = 5, .speed = 40, .range = 30}),
                 ShotRecord("Guided", {.type = 6, .speed = 40, .range = 40}),
                 ShotRecord("Scatter", {.type = 7, .speed = 30, .range = 10}),
                 ShotRecord("Arc", {.type = 8, .speed = 50, .range = 30}),
                 ShotRecord("Line", {.type = 11, .speed = 30, .range = 30}),
                 CrateRecord(100000)});
    // Heights run from 200 to 599. Cell (10, 5) gives 370 + 265 = 635, and 635 % 400 = 235, so
    // 435. The lowest shot below starts at 700, above the highest ground.
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x) {
        const i32 cell = CellIndex(x, y);
        cellMaps.altitude[cell] = u16(200 + (x * 37 + y * 53) % 400);
        cellMaps.floor[0][cell] = cellMaps.altitude[cell];
      }
  }
  ~ProjectileTraceTest() override { ClearBlockGrid(); }

  // Keeps the shot in the list as well as returning it. The list order is the tick order and so
  // part of the hash: a shot added anywhere but at the end reorders the trace.
  CProjectile* Fire(const char* record, CMapPos from, u8 yaw, u8 pitch) {
    CProjectile* shot = ShotAt(record, from, yaw, pitch);
    shots.push_back(shot);
    return shot;
  }
  std::vector<CProjectile*> shots;
};

TEST_F(ProjectileTraceTest, AThousandTicksOfEveryFlightHashAlike) {
  // The tables have a hash of their own, so a mismatch here points at the maths tables, while a
  // mismatch in the trace alone points at the flight code.
  Fnv tables;
  tables.Add(mathTables.sine, sizeof mathTables.sine);
  tables.Add(mathTables.cosine, sizeof mathTables.cosine);
  tables.Add(mathTables.tangent, sizeof mathTables.tangent);
  EXPECT_EQ(tables.value, 17869720669978865375ull) << std::hex << tables.value;

  TCrate* crates[3] = {PlaceCrate(40, 20), PlaceCrate(30, 45), PlaceCrate(50, 50)};
  Fire("Shell", CMapPos{0x0580, 0x0580, 900}, 128, 20)->Launch(crates[0]->position);
  Fire("Homing", CMapPos{0x0A80, 0x3080, 1200}, 64, 0)->LaunchAt(crates[1], 0);
  Fire("Climber", CMapPos{0x0380, 0x0380, 700}, 0, 30)->Launch(CMapPos{0x2880, 0x1480, 0});
  Fire("Follower", CMapPos{0x3A80, 0x0380, 700}, 0, 20)->Launch(CMapPos{0x0880, 0x3880, 300});
  CProjectile* guided = Fire("Guided", CMapPos{0x0280, 0x2080, 1500}, 64, 5);
  guided->LaunchAt(crates[2], 0);
  Fire("Scatter", CMapPos{0x2080, 0x2080, 1000}, 32, 8)->Launch(CMapPos{0x2880, 0x2080, 400});
  Fire("Arc", CMapPos{0x1080, 0x3A80, 800}, 0, 40)->Launch(CMapPos{0x2C80, 0x1080, 400});
  Fire("Line", CMapPos{0x3880, 0x3880, 2000}, 0, 0)->Launch(CMapPos{0x1080, 0x1880, 0});
  // A homing shot sent to a bare point, then taken as the target of the second scatter shot. That
  // launch alone must switch it to the lured flight, before any tick has run.
  CProjectile* lured = Fire("Homing", CMapPos{0x3080, 0x0880, 1800}, 192, 0);
  lured->Launch(CMapPos{0x0880, 0x0880, 1800});
  Fire("Scatter", CMapPos{0x1880, 0x0880, 1800}, 64, 0)->LaunchAt(lured, 0);
  ASSERT_EQ(lured->flightType, kFlightLured);

  Fnv trace;
  for (i32 tick = 1; tick <= 1000; ++tick) {
    if (tick == 20) crates[2]->Remove(0, nullptr);  // the guided missile falls free
    for (CProjectile* shot : shots) {
      // A shot that has left the grid adds nothing more, so the hash also depends on how many
      // ticks each one lived.
      if (!shot->IsInBlockGrid()) continue;
      shot->Tick(0);
      trace.Add(shot->position.x);
      trace.Add(shot->position.y);
      trace.Add(shot->position.z);
      // Packs two angles into one value: 128 and 20 give 128 + 20 * 256 = 5248.
      trace.Add(shot->angles.values[0] | shot->angles.values[1] << 8);
      trace.Add(shot->flightType);
      trace.Add(shot->flightPhase);
    }
  }
  // The flight type the guided missile must end in after its target was removed at tick 20.
  EXPECT_EQ(guided->flightType, 14);
  EXPECT_EQ(trace.value, 731281952339681159ull) << std::hex << trace.value;
  for (CProjectile* shot : shots) {
    // All shots must have ended within the 1000 ticks. The flight type in the message tells which
    // one has not.
    EXPECT_FALSE(shot->IsInBlockGrid()) << shot->flightType;
    shot->Release();
  }
  for (TCrate* crate : crates) {
    crate->Remove(0, nullptr);
    crate->Release();
  }
  // The effect sequences are emptied before the counts, which must find no projectile and no
  // sequencer alive.
  level.effectSequences.RemoveAll();
  EXPECT_EQ(LiveProjectileCount(), 0u);
  EXPECT_EQ(LiveSequencerCount(), 0u);
}

}  // namespace
