// The projectile's saved form: its own fields after the effect-object part byte by byte, and
// saved mid-flight a lured missile and a blast resume exactly as if never saved.
#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "projectile_fixture.h"
#include "support/projectile_form_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

CClassRecord mapObjectClassForTests;

class ProjectileSaveTest : public ProjectileTest {
 protected:
  ProjectileSaveTest() {
    RegisterProjectileClasses();
    RegisterClassOf<CMapObject>(mapObjectClassForTests, kClassMapObject);
    LoadRecords(0x201, {ShotRecord("Shell", {.type = 2, .speed = 64, .range = 20}),
                        ShotRecord("Missile", {.type = 3, .variant = 1, .speed = 40, .range = 30}),
                        ShotRecord("Lure", {.type = 7, .speed = 30, .range = 10}),
                        ShotRecord("Blast", {.type = 2, .area = 1, .blastRadius = 3, .hull = 300}),
                        CrateRecord()});
  }
  ~ProjectileSaveTest() override { ClearBlockGrid(); }
  // The state a flight routine works on, to compare two runs.
  static std::vector<i32> FlightState(const CProjectile& p) {
    return {p.position.x,    p.position.y,   p.position.z,    p.angles.values[0],
            p.angles.values[1], p.fine[0],   p.fine[1],       p.fine[2],
            p.velocity[0],   p.velocity[1],  p.velocity[2],   p.yaw16,
            p.pitch16,       p.flightType,   p.flightPhase,   p.distanceLeft,
            p.remainingTicks, p.blastRadius,  p.hitList.GetSize(), p.IsActive()};
  }
  // Saves, loads, saves again (identical), then runs both 50 ticks side by side.
  void ExpectResumesAsUnsaved(CProjectile* shot) {
    const std::vector<u8> bytes = SaveObject(shot);
    CProjectile* loaded = LoadObject<CProjectile>(bytes, kClassProjectile);
    ASSERT_NE(loaded, nullptr);
    // Saving the loaded copy must give the same bytes, which shows that loading kept everything
    // the stream holds.
    EXPECT_EQ(SaveObject(loaded), bytes);
    // The loaded counts are the saved ones; keep only the references the loaded graph holds.
    std::vector<CObjectBase*> graph = {loaded, loaded->trackedTarget.Get()};
    for (CHitEntry& entry : loaded->hitList) graph.push_back(entry.object.Get());
    for (CObjectBase* object : graph)
      while (object && object->GetRefCount() > 1) object->Release();
    // The routine is compared separately because it does not fit among the integers of
    // FlightState.
    EXPECT_EQ(loaded->flightRoutine, shot->flightRoutine);
    for (i32 tick = 1; tick <= 50; ++tick) {
      // Decided once from the original before either object moves. Asking again after its tick
      // could leave the copy one tick behind when the flight ends. The blast type is tested as
      // well so that a growing wave keeps ticking whatever IsActive says.
      const bool running = shot->IsActive() || shot->flightType == kFlightBlast;
      if (running) shot->Tick(0);
      if (running) loaded->Tick(0);
      ASSERT_EQ(FlightState(*loaded), FlightState(*shot)) << tick;
    }
    loaded->Remove(0, nullptr);
    loaded->Release();
  }
};

TEST_F(ProjectileSaveTest, TheOwnPartFollowsTheFieldTable) {
  CProjectile* shell = ShotAt("Shell", CMapPos{0x1080, 0x1080, 300}, 64, 10);
  shell->Launch(CMapPos{0x2080, 0x1080, 0});
  // One tick moves the shell off its launch values, so the fields are saved in mid-flight.
  shell->Tick(0);
  ProjectileOwnForm form;
  form.flightType = 2;
  form.targetPoint[0] = 0x2080;
  form.targetPoint[1] = 0x1080;
  // The order here is the order in the stream, so it must not be rearranged to suit the class
  // declaration.
  const i32 words[22] = {shell->yaw16,    shell->pitch16,  shell->yawRateLimit,
                         shell->pitchRateLimit, shell->fine[0], shell->fine[1],
                         shell->fine[2],  shell->velocity[0], shell->velocity[1],
                         shell->velocity[2], shell->horizontalSpeed, shell->pathSpeed,
                         shell->straight, shell->pitchRate, shell->yawRate,
                         shell->flightPhase, shell->distanceLeft, shell->initialDistance,
                         shell->hullDamage, shell->crewDamage, shell->range,
                         shell->reaimPending};
  for (i32 i = 0; i < 22; ++i) form.words[i] = u32(words[i]);
  // The speed of 64 divided by 8 is 8, stored with 16 fractional bits.
  EXPECT_EQ(form.words[2], u32(8 << 16)) << "speed / 8 as the turn limit";
  form.probeFlag = u32(shell->probeFlag);
  const std::vector<u8> own = BuildProjectileOwnData(form);
  EXPECT_EQ(own.size(), 187u);
  const std::vector<u8> bytes = SaveObject(shell);
  // Guards the subtraction below, which would otherwise step back past the start of the buffer.
  ASSERT_GE(bytes.size(), own.size());
  // The projectile's own part comes last, after the effect-object part, so the tail of the stream
  // is compared.
  EXPECT_EQ(std::vector<u8>(bytes.end() - i32(own.size()), bytes.end()), own);
  shell->Remove(0, nullptr);
  shell->Release();
}

TEST_F(ProjectileSaveTest, ALuredMissileResumesAsUnsaved) {
  CProjectile* missile = ShotAt("Missile", CMapPos{0x1080, 0x2080, 2000}, 128, 0);
  missile->Launch(CMapPos{0x1080, 0x3080, 2000});
  CProjectile* lure = ShotAt("Lure", CMapPos{0x1080, 0x2880, 2000}, 0, 0);
  lure->LaunchAt(missile, 0);
  // Launching the lure at the missile is enough to change the missile's flight type; neither has
  // ticked yet.
  ASSERT_EQ(missile->flightType, kFlightLured);
  // A few ticks bring the missile into the lured flight before saving, so the state to be restored
  // is no longer the one set at launch.
  for (i32 tick = 0; tick < 3; ++tick) {
    missile->Tick(0);
    lure->Tick(0);
  }
  ExpectResumesAsUnsaved(missile);
  for (CProjectile* shot : {missile, lure}) {
    shot->Remove(0, nullptr);
    shot->Release();
  }
}

TEST_F(ProjectileSaveTest, ABlastResumesAsUnsaved) {
  // The crates lie about 0, 256 and 572 units from the centre. The radius of 3 cells is 768, so
  // all three are listed.
  TCrate* crates[3] = {PlaceCrate(10, 10), PlaceCrate(11, 10), PlaceCrate(12, 11)};
  CProjectile* blast = ShotAt("Blast", crates[0]->position, 64, 10);
  blast->Explode(nullptr, crates[0]->position, CByte3{});
  ASSERT_EQ(blast->hitList.GetSize(), 3);
  // One tick before saving puts the wave in mid-growth, so the save has to carry a partly used hit
  // list.
  blast->Tick(0);
  ExpectResumesAsUnsaved(blast);
  blast->Release();
  for (TCrate* crate : crates) {
    crate->Remove(0, nullptr);
    crate->Release();
  }
}

TEST(HitListStream, EntriesFollowTheirFieldTable) {
  CHitList hits;
  // The 5 is part of the saved form, since the expected data below is built with the same number.
  hits.SetSize(0, 5);
  CHitEntry first;
  first.distance = 70;
  first.part = 2;
  first.position = CMapPos{0x1111, 0x2222, 0x3333};
  first.direction = CByte3{{4, 5, 6}};
  hits.Add(std::move(first));
  // Position, direction and object are left at their defaults, so the stream must hold defaults
  // for them as well. The negative distance shows that the sign survives.
  CHitEntry second;
  second.distance = -3;
  second.part = 9;
  hits.Add(std::move(second));
  std::vector<HitEntryForm> entries(2);
  entries[0].distance = 70;
  entries[0].part = 2;
  entries[0].position[0] = 0x1111, entries[0].position[1] = 0x2222;
  entries[0].position[2] = 0x3333;
  entries[0].direction[0] = 4, entries[0].direction[1] = 5, entries[0].direction[2] = 6;
  entries[1].distance = -3;
  entries[1].part = 9;
  const std::vector<u8> expected = BuildHitListData(5, entries);

  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    ASSERT_TRUE(hits.Save(out));
    // Closed before the bytes are compared, so that nothing is still waiting to be written.
    out.Close();
  }
  EXPECT_EQ(buffer.Bytes(), expected);
  CHitList loaded;
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  ASSERT_TRUE(loaded.Load(in));
  ASSERT_EQ(loaded.GetSize(), 2);
  EXPECT_EQ(loaded[0].position, (CMapPos{0x1111, 0x2222, 0x3333}));
  EXPECT_EQ(loaded[1].distance, -3);
}

TEST_F(ProjectileSaveTest, AHitListLongerThanTheStreamIsRefused) {
  CProjectile* shell = ShotAt("Shell", CMapPos{0x1080, 0x1080, 300}, 64, 10);
  std::vector<u8> bytes = SaveObject(shell);
  ProjectileOwnForm form;
  form.flightType = 2;
  // The count of the hit list sits 30 bytes into the own part.
  const size_t own = bytes.size() - 187;
  // The lowest three bytes are set and the fourth stays zero, which makes a positive count of
  // 16777215. It is far more than the remaining bytes can supply, and not a negative number that a
  // simple sign test would catch.
  bytes[own + 30] = 0xFF;
  bytes[own + 31] = 0xFF;
  bytes[own + 32] = 0xFF;
  u32 state = 0;
  CProjectile* loaded = LoadObject<CProjectile>(bytes, kClassProjectile, &state);
  EXPECT_NE(state, 0u);
  // A failed load may still return an object, which then has to be released here.
  if (loaded) loaded->Release();
  shell->Remove(0, nullptr);
  shell->Release();
}

}  // namespace
