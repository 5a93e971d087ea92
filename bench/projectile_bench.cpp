// Shots in a 256 x 256 world: one million shot point probes, a tick of 2,000 shells, a blast
// of radius 8 over 300 objects, the search for a new airborne target, and a tick of 1,000
// effect sequencers. Each prints its time as a ratio against a reference timed in the same
// run: the same points read straight from the floor map, the same positions moved as plain
// arrays, the same distances computed over a flat list, and the same counters stepped flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "objects/object_mesh.h"
#include "objects/object_services.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/projectile.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads a steady clock, so a change of the system time during a run can't distort an interval. The
// end point is taken at the call itself, so the place of the call decides what is timed.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Ignores the name it is given and returns a new mesh at each call, so the records here need no
// mesh asset. It keeps no pointer to what it hands out.
class CPlainMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new CObjectMesh; }
};

// Fliers are airborne.
class CAirborneUnits : public IUnitQueries {
 public:
  bool HasLanded(CGeneric&) override { return false; }
};

// The damage override returns 0 and changes nothing, so damage dealt through it leaves a crate as
// it was for the next iteration.
class TCrate : public CMapObject {
 public:
  i32 TakeDamageFrom(CGeneric*, const CMapPos&, const CByte3&, i32, i32, i32, i32, i32,
                     i32) override {
    return 0;
  }
};

// The owner pointer is borrowed and starts null, so the benchmark must set it before anything
// relies on GetPlayer.
class TFlier : public TCrate {
 public:
  i32 IsAircraft() override { return 1; }
  CObjectOwner* GetPlayer() override { return owner; }
  CObjectOwner* owner = nullptr;
};

class TShooter : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return owner; }
  CObjectOwner* owner = nullptr;
};

// The values double as indices into the records of group 0, so a new entry also needs the size of
// five in World's constructor raised.
enum BenchRecord : i32 { kShellRecord, kBlastRecord, kHomingRecord, kSequenceRecord, kCrateRecord };

// Gives the entry 60 fields, all of kind 0 except field 1, which is kind 1 and holds the string.
// The pairs are then written by field index, and fields not listed get no value here.
void SetRecord(CRecordEntry& entry, const char* name, std::vector<std::pair<i32, u32>> values) {
  std::vector<u8> kinds(60, 0);
  kinds[1] = 1;
  entry.SetName(name);
  entry.SetFields(60, kinds.data());
  entry.SetString(1, "Mesh");
  for (auto [field, value] : values) entry.SetValue(field, value);
}

// The world, its records and its objects.
class World {
 public:
  // Fills global state: the mesh source, the record groups, the current world and the cell maps.
  // Place and Shot initialise their objects from these records, so a World has to exist before
  // either is used, and two must not be alive at once.
  World() {
    BuildMathTables();
    previousMeshes = meshSource.Install(&meshes);
    CRecordGroupTable& groups = GetMutableRecordGroups();
    groups.SetSize(1);
    groups[0].records.SetSize(5);
    SetRecord(groups[0].records[kShellRecord], "Shell",
              {{0, kClassProjectile}, {10, 0xFFFFFFFF}, {12, 0xFFFFFFFF}, {kFieldFlightType, 2},
               {kFieldSpeed, 40}, {kFieldRange, 60}, {kFieldImpactEffect, 0xFFFFFFFF}});
    SetRecord(groups[0].records[kBlastRecord], "Blast",
              {{0, kClassProjectile}, {10, 0xFFFFFFFF}, {12, 0xFFFFFFFF}, {kFieldFlightType, 2},
               {kFieldAreaFlag, 1}, {kFieldBlastRadius, 8}, {kFieldHullDamage, 100},
               {kFieldImpactEffect, 0xFFFFFFFF}});
    SetRecord(groups[0].records[kHomingRecord], "Homing",
              {{0, kClassProjectile}, {10, 0xFFFFFFFF}, {12, 0xFFFFFFFF}, {kFieldFlightType, 3},
               {kFieldFlightVariant, 2}, {kFieldSpeed, 40}, {kFieldImpactEffect, 0xFFFFFFFF}});
    SetRecord(groups[0].records[kSequenceRecord], "Sequence", {{0, kClassEffectSequencer}});
    // Stages lie five fields apart. For k = 2 the fields written are 11 and 12 past the first
    // stage field, and they receive the sequence record's own index and 1000002.
    for (i32 k = 0; k < kSequenceStages; ++k) {
      CRecordEntry& sequence = groups[0].records[kSequenceRecord];
      sequence.SetValue(kSequenceFirstStageField + 5 * k + 1, u32(kSequenceRecord));
      sequence.SetValue(kSequenceFirstStageField + 5 * k + 2, u32(1000000 + k));
    }
    SetRecord(groups[0].records[kCrateRecord], "Crate", {{0, kClassPassive}, {10, 0xFFFFFFFF}});
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    currentWorld = &level;
    worlds[0] = &level;
    // Gives the cells uneven ground from 200 to 499 without random numbers: cell 0 gets 200, and
    // cell 9 gets 200 + 333 % 300 = 233. Floor 0 copies the altitude so that both maps agree.
    for (i32 i = 0; i < kMapCells; ++i) {
      cellMaps.altitude[i] = u16(200 + (i * 37) % 300);
      cellMaps.floor[0][i] = cellMaps.altitude[i];
    }
  }
  // Undoes the constructor, since the globals outlive this object and the next benchmark builds
  // its own World. Placed objects go first, while the level, the grid and the records they were
  // made from still exist.
  ~World() {
    for (CMapObject* object : objects) {
      object->Remove(0, nullptr);
      object->Release();
    }
    ClearBlockGrid();
    level.effectSequences.RemoveAll();
    std::memset(cellMaps.blockPlayerCounters, 0, sizeof cellMaps.blockPlayerCounters);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
    // The level is a member and dies after this body, so the global pointers to it are cleared
    // here.
    worlds[0] = nullptr;
    currentWorld = nullptr;
    // The installed source is a member too, so the earlier one has to be back before it is
    // destroyed.
    meshSource.Install(previousMeshes);
    ClearParameterDatabase();
  }
  // Creates a crate-record object in the given cell and hands it to the objects list, so callers
  // must not release it. A z of 0 leaves the height PlaceAtCell chose; any other value replaces
  // the height and keeps x and y.
  template <class T>
  T* Place(i32 x, i32 y, u16 z = 0) {
    T* object = new T;
    object->InitFromRecord(kCrateRecord);
    object->PlaceAtCell(x, y, 0, 0, 1);
    if (z) object->SetPosition(CMapPos{object->position.x, object->position.y, z}, CByte3{}, 3);
    objects.push_back(object);
    return object;
  }
  // Builds a shot with no shooter or weapon and sets its position and angles, but does not launch
  // it. Unlike Place it registers nothing with the World, so the caller must release the shot.
  static CProjectile* Shot(i32 record, CMapPos from, u8 yaw, u8 pitch) {
    CProjectile* shot = new CProjectile;
    shot->InitFromRecord(record);
    shot->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
    shot->SetPosition(from, CByte3{{yaw, pitch, 0}}, 1);
    return shot;
  }

  CPlainMeshes meshes;
  IMeshSource* previousMeshes = nullptr;
  CLevel level;
  std::vector<CMapObject*> objects;
};

// Points spread over the world at flight height, with the floor below some of them.
std::vector<CMapPos> ProbePoints(i32 count) {
  std::vector<CMapPos> points;
  // The fixed seed gives the same points in each run, which keeps results comparable.
  u32 seed = 777;
  for (i32 i = 0; i < count; ++i) {
    // Coordinates use 256 units a cell, so 65536 spans the 256 cells. Doubling makes x and y even,
    // from 0 to 65534, while z runs from 150 to 949.
    const u32 x = StepRandom(seed) * 2 % 65536;
    const u32 y = StepRandom(seed) * 2 % 65536;
    points.push_back(CMapPos{u16(x), u16(y), u16(150 + StepRandom(seed) % 800)});
  }
  return points;
}

void BM_TraceShotPathMillion(benchmark::State& state) {
  World world;
  // Since 7 is odd, the x values go through all 256 columns before repeating. Crates 256 to 399
  // therefore land in the cells of crates 0 to 143, which gives some cells two objects.
  for (i32 i = 0; i < 400; ++i) world.Place<TCrate>(i * 7 % 256, i * 13 % 256);
  const std::vector<CMapPos> points = ProbePoints(1 << 20);
  double probeSeconds = 0;
  i64 hits = 0;
  // Per-probe times from batches of 64, so that the clock's own cost stays small.
  constexpr size_t kBatch = 64;
  std::vector<double> batchNanos;
  batchNanos.reserve(points.size() / kBatch);
  for (auto _ : state) {
    // Cleared at each iteration, so the percentiles describe the last one, while probeSeconds adds
    // up all of them.
    batchNanos.clear();
    CObjectRef<CGeneric> slot;
    for (size_t first = 0; first < points.size(); first += kBatch) {
      const auto begin = Clock::now();
      // The point count, 1 << 20, is a multiple of 64, so the last of the 16,384 batches is full
      // and the index stays in range.
      for (size_t i = first; i < first + kBatch; ++i)
        hits += TraceShotPath(points[i], slot, nullptr, 64, 0, 1);
      const double seconds = Seconds(begin);
      probeSeconds += seconds;
      batchNanos.push_back(seconds * 1e9 / kBatch);
    }
  }
  benchmark::DoNotOptimize(hits);
  std::sort(batchNanos.begin(), batchNanos.end());
  // With 16,384 sorted batches the median is entry 8192 and the 99th percentile entry 16220. Each
  // entry is a mean over 64 probes, so a single slow probe is averaged with its neighbours.
  state.counters["median_ns"] = batchNanos[batchNanos.size() / 2];
  state.counters["p99_ns"] = batchNanos[batchNanos.size() * 99 / 100];
  // The reference makes one pass over the points, so the probe time is divided by the iteration
  // count before the two are compared.
  const auto begin = Clock::now();
  i64 below = 0;
  for (const CMapPos& point : points)
    below += HeightOf(point.z) < GetCellFloorHeight(point.x >> 8, point.y >> 8, 0);
  benchmark::DoNotOptimize(below);
  state.counters["ns_per_probe"] = probeSeconds * 1e9 / double(state.iterations()) / points.size();
  state.counters["times_a_floor_read"] = probeSeconds / double(state.iterations()) / Seconds(begin);
}
BENCHMARK(BM_TraceShotPathMillion)->Unit(benchmark::kMillisecond);

void BM_Tick2000Shells(benchmark::State& state) {
  World world;
  std::vector<CProjectile*> shots;
  auto launch = [&](i32 i) {
    // Lays the shells out in ten rows of 200. The last column starts at 4224 + 199 * 300 = 63924,
    // which still fits in 16 bits.
    const CMapPos from{u16(0x1080 + (i % 200) * 300), u16(0x1080 + (i / 200) * 4000), 1500};
    CProjectile* shot = World::Shot(kShellRecord, from, 64, 30);
    shot->Launch(CMapPos{u16(from.x + 6000), from.y, 300});
    return shot;
  };
  for (i32 i = 0; i < 2000; ++i) shots.push_back(launch(i));
  double tickSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    for (CProjectile* shot : shots) shot->Tick(0);
    tickSeconds += Seconds(begin);
    state.PauseTiming();
    // A shell that has left the grid is replaced by one with the same start and target, so the
    // next timed tick again works on 2,000 shells in the grid. This happens after tickSeconds is
    // taken and so doesn't count.
    for (i32 i = 0; i < 2000; ++i)
      if (!shots[i]->IsInBlockGrid()) {
        shots[i]->Release();
        shots[i] = launch(i);
      }
    state.ResumeTiming();
  }
  // Three coordinates for each of the 2,000 shells, stepped by plain additions.
  std::vector<i32> fine(6000, 1 << 20);
  const auto begin = Clock::now();
  for (i32 i = 0; i < 6000; ++i) fine[i] += i & 255;
  benchmark::DoNotOptimize(fine.data());
  state.counters["ms_per_tick"] = tickSeconds * 1e3 / double(state.iterations());
  state.counters["times_plain_moves"] = tickSeconds / double(state.iterations()) / Seconds(begin);
  // These shells are not in the World's list, so they are removed and released here, before its
  // destructor clears the grid.
  for (CProjectile* shot : shots) {
    shot->Remove(0, nullptr);
    shot->Release();
  }
}
BENCHMARK(BM_Tick2000Shells)->Unit(benchmark::kMillisecond);

void BM_ExplodeRadius8Among300(benchmark::State& state) {
  World world;
  u32 seed = 99;
  // Offsets of -8 to 8 put the crates in cells 120 to 136 on both axes. That square reaches past a
  // circle of radius 8 at its corners, so some crates can lie out of range.
  for (i32 i = 0; i < 300; ++i)
    world.Place<TCrate>(128 + i32(StepRandom(seed) % 17) - 8, 128 + i32(StepRandom(seed) % 17) - 8);
  const CMapPos centre{128 * 256 + 128, 128 * 256 + 128, 0};
  double explodeSeconds = 0;
  for (auto _ : state) {
    // Each iteration explodes a fresh projectile, and its creation and removal stay outside
    // explodeSeconds.
    CProjectile* blast = World::Shot(kBlastRecord, centre, 0, 0);
    const auto begin = Clock::now();
    blast->Explode(nullptr, centre, CByte3{});
    explodeSeconds += Seconds(begin);
    state.PauseTiming();
    blast->Remove(0, nullptr);
    blast->Release();
    state.ResumeTiming();
  }
  const auto begin = Clock::now();
  i64 sum = 0;
  // The limit is the blast radius in position units: 8 cells * 256 = 2048.
  for (CMapObject* object : world.objects) sum += ShotDistance3(object->position, centre) < 2048;
  benchmark::DoNotOptimize(sum);
  state.counters["times_a_flat_distance_scan"] =
      explodeSeconds / double(state.iterations()) / Seconds(begin);
}
BENCHMARK(BM_ExplodeRadius8Among300)->Unit(benchmark::kMicrosecond);

void BM_FindNewTarget(benchmark::State& state) {
  World world;
  CAirborneUnits airborne;
  // The installed object is a local, so the previous one must be put back before this function
  // returns.
  IUnitQueries* previousUnits = unitQueries.Install(&airborne);
  CObjectOwner own;
  // Each owner's mask holds just the bit of its own number, 1 << 0 and 1 << 1, so neither side
  // lists the other as a friend.
  own.iffNumber = 0;
  own.friendMask = 1;
  CObjectOwner enemy;
  enemy.iffNumber = 1;
  enemy.friendMask = 2;
  TShooter* shooter = world.Place<TShooter>(100, 100);
  shooter->owner = &own;
  std::vector<TFlier*> fliers;
  u32 seed = 5;
  for (i32 i = 0; i < 300; ++i) {
    TFlier* flier = world.Place<TFlier>(128 + i32(StepRandom(seed) % 21) - 10,
                                        128 + i32(StepRandom(seed) % 21) - 10, 3000);
    flier->owner = &enemy;
    // Called after the owner is set, because GetPlayer returns null until then.
    flier->CountInBlock();
    fliers.push_back(flier);
  }
  CProjectile* missile = World::Shot(kHomingRecord, CMapPos{128 * 256, 128 * 256, 3000}, 0, 0);
  missile->SetShooter(shooter);
  // The first flier plays the lost target: it is made inactive and then passed to each search as
  // the one to replace.
  fliers[0]->flags &= ~kFlagActive;
  double searchSeconds = 0;
  CMapObject* found = nullptr;
  for (auto _ : state) {
    const auto begin = Clock::now();
    found = missile->FindNewTarget(fliers[0]);
    searchSeconds += Seconds(begin);
    benchmark::DoNotOptimize(found);
  }
  // A search that finds nothing would make the ratio meaningless, so the run is reported as an
  // error.
  if (!found) state.SkipWithError("no new target found");
  const auto begin = Clock::now();
  i32 best = 0x7FFFFFFF;
  for (TFlier* flier : fliers) best = std::min(best, ShotDistance3(flier->position, missile->position));
  benchmark::DoNotOptimize(best);
  state.counters["times_a_flat_scan"] = searchSeconds / double(state.iterations()) / Seconds(begin);
  missile->Remove(0, nullptr);
  missile->Release();
  unitQueries.Install(previousUnits);
}
BENCHMARK(BM_FindNewTarget)->Unit(benchmark::kMicrosecond);

void BM_Tick1000Sequencers(benchmark::State& state) {
  World world;
  std::vector<CEffectSequencer*> sequences;
  for (i32 i = 0; i < 1000; ++i) {
    CEffectSequencer* sequence = new CEffectSequencer;
    // All sequencers start at the same point, the middle of cell 128 on both axes (0x8080 = 128 *
    // 256 + 128).
    sequence->Start(kSequenceRecord, &world.level, CMapPos{0x8080, 0x8080, 0}, CByte3{}, 1);
    sequences.push_back(sequence);
  }
  double tickSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    // The result of Tick goes to DoNotOptimize so that the compiler can't discard it.
    for (CEffectSequencer* sequence : sequences) benchmark::DoNotOptimize(sequence->Tick(world.level));
    tickSeconds += Seconds(begin);
  }
  std::vector<u32> counters(1000, 0);
  const auto begin = Clock::now();
  for (u32& counter : counters) ++counter;
  benchmark::DoNotOptimize(counters.data());
  state.counters["times_flat_counters"] = tickSeconds / double(state.iterations()) / Seconds(begin);
  for (CEffectSequencer* sequence : sequences) sequence->Release();
}
BENCHMARK(BM_Tick1000Sequencers)->Unit(benchmark::kMicrosecond);

}  // namespace
