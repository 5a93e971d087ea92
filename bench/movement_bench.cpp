// Ground movement: a tick of 1,000 running vehicles with ground fitting and the crush check,
// against the bare interpolation of the same segments (ratio); the segment start with its step
// choice and no search, against the occupancy test of the cell ahead (ratio); 200 units ordered
// at once, against the route searches alone (ratio); and in a 50-unit jam one make-way
// negotiation against one plain visit of every unit of the jam (negotiation_ratio) and one time
// estimate against the estimate of a lone unit (ratio), with the number of units a negotiation
// weighs (its depth through the jam). Flight: 100 aircraft
// planning their next step with their levels, against the ground segment start (ratio); and a
// tick of 1,000 cruising aircraft, against the ground step of as many vehicles (ratio), with
// the allocations it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench_records.h"
#include "bench_world.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/search_pass.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/object_mesh.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "support/path_maps.h"
#include "support/stream_buffers.h"
#include "units/movement_budgets.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_record.h"

#include "counting_allocator.h"

namespace {

using namespace testing_support;

constexpr i32 kVehicles = 1000;
constexpr i32 kOrdered = 200;
constexpr i32 kJam = 50;
constexpr i32 kRounds = 5;
constexpr i32 kReplanning = 100;
constexpr i32 kCruising = 1000;
// The flight base of every cell: level 0 at height 400.
constexpr u16 kFlightBase = 200;

// A squad standing in the vehicles' way: a unit of the squad class.
class CBenchSquad : public CUnit {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  i32 IsSquad() override { return 1; }
};

// The grid the vehicles stand on, one every 6 cells across and 9 down.
i32 GridX(i32 n) { return 8 + (n % 40) * 6; }
i32 GridY(i32 n) { return 8 + (n / 40) * 9; }

// Records, classes and an open 256 x 256 world of one run.
class Setup {
 public:
  Setup() {
    ParRecord tank = VehicleRecord("Tank", kClassUnit);
    for (i32 groundClass = 0; groundClass < 8; ++groundClass)
      tank.fields[kValueTerrainAccess + groundClass] = Num(4);
    tank.fields[kValueMineDetectionRadius] = Num(u32(-1));
    ParRecord squad = VehicleRecord("Squad", kClassHumanSquad);
    squad.fields = tank.fields;
    ParRecord rotor = tank;
    rotor.name = "Rotor";
    // Movement class 3 with the speed-driven animation.
    rotor.fields[kValueMovementWord] = Num(3u << 3 | 2);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {tank, squad, rotor}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<CBenchSquad>(squadClass, kClassHumanSquad);
    OpenBenchWorld(level);
    for (u16& base : cellMaps.flight) base = kFlightBase;
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
    own.iffNumber = 0;
    enemy.iffNumber = 1;
  }
  ~Setup() {
    for (CUnit* unit : units) {
      unit->Remove(1, nullptr);
      unit->Release();
    }
    CloseBenchWorld();
    UnregisterClass(squadClass);
    UnregisterClass(unitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  template <class T = CUnit>
  T* Place(const char* record, i32 x, i32 y, u8 facing, CObjectOwner* owner = nullptr) {
    T* unit = new T;
    unit->InitFromRecord(GetRecordIdByName(record));
    if (owner) unit->SetPlayer(owner);
    unit->PlaceAtCellEx(x, y, 0, facing, 1, 1, 0, 0);
    units.push_back(unit);
    return unit;
  }
  // An aircraft hovering on level 0 over (x, y), its airspace held.
  CUnit* PlaceAloft(i32 x, i32 y, u8 facing) {
    CUnit* unit = Place("Rotor", x, y, facing);
    SetOccupancyKind(x, y, 0, 0);
    unit->flags &= ~kUnitLanded;
    unit->position.z = unit->stepEndZ = u16(AltitudeLevelHeight(x, y, 0));
    unit->animSpeed = unit->stepEndPose = 126;
    unit->airLevels = 0x11;
    MarkAirspaceLevels(1, x, y, 0, 0, unit->GetAirspaceMargin());
    return unit;
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord squadClass;
  CLevel level;
  std::vector<CUnit*> units;
  CObjectOwner own;
  CObjectOwner enemy;
};

template <class Work>
double MicrosecondsPer(Work work, i32 rounds = kRounds) {
  return TimePer<std::micro>(work, rounds);
}

// The least of five timings: a short piece of work on a shared machine, whose single timing
// may hold a page fault or a stolen slice many times its length.
template <class Work>
double LeastMicrosecondsPer(Work work, i32 rounds) {
  double least = MicrosecondsPer(work, rounds);
  for (int pass = 1; pass < 5; ++pass) least = std::min(least, MicrosecondsPer(work, rounds));
  return least;
}

// Times the reference, lets the benchmark loop run the work, and prints the work's time per
// item with its ratio to the reference.
template <class Work, class Reference>
void RunAgainst(benchmark::State& state, const char* name, Work work, Reference reference, i32 per) {
  const double referenceUs = MicrosecondsPer(reference);
  for (auto _ : state) work();
  const double us = MicrosecondsPer(work);
  state.counters[name] = us / per;
  state.counters["reference_us"] = referenceUs / per;
  state.counters["ratio"] = us / referenceUs;
}

void BM_AdvanceStepWithCrush(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> vehicles;
  for (i32 n = 0; n < kVehicles; ++n) {
    const i32 x = GridX(n);
    const i32 y = GridY(n);
    CUnit* vehicle = setup.Place("Tank", x, y, 64, &setup.own);
    // An enemy squad under every tenth vehicle, so the crush check finds someone to weigh.
    if (n % 10 == 0) {
      setup.Place<CBenchSquad>("Squad", x, y, 0, &setup.enemy);
      cellMaps.squadPresence[0][CellIndex(x, y)] = 0x100;
    }
    vehicle->stepEndX = u16((x + 1) << 8 | 128);
    vehicle->stepEndY = vehicle->position.y;
    vehicle->stepDeltaX = 256;
    vehicle->stepCurve = kStraightCurve;
    vehicles.push_back(vehicle);
  }
  auto rewind = [&] {
    for (CUnit* vehicle : vehicles)
      if (vehicle->stepCountdown < 2) vehicle->stepCountdown = vehicle->stepDuration = 1000;
  };
  auto tick = [&] {
    rewind();
    for (CUnit* vehicle : vehicles) vehicle->AdvanceStep();
  };
  auto bare = [&] {
    rewind();
    for (CUnit* vehicle : vehicles) {
      const i32 c = --vehicle->stepCountdown;
      vehicle->position.x = u16(vehicle->stepEndX - vehicle->stepDeltaX * c / vehicle->stepDuration);
      benchmark::DoNotOptimize(vehicle->position);
    }
  };
  RunAgainst(state, "per_vehicle_us", tick, bare, kVehicles);
}
BENCHMARK(BM_AdvanceStepWithCrush)->Unit(benchmark::kMillisecond);

void BM_SegmentStartWithoutSearch(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> movers;
  for (i32 n = 0; n < kVehicles; ++n) {
    const i32 x = GridX(n);
    const i32 y = GridY(n);
    CUnit* unit = setup.Place("Tank", x, y, 64);
    unit->SetGoal(x + 3, y, 0, 0xFF, 0xFF, -1);
    unit->SetState(kUnitStateMoving);
    unit->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(x, y, 0, 0)));
    unit->routeGoalX = u8(x + 3);
    unit->routeGoalY = u8(y);
    movers.push_back(unit);
  }
  // Each start takes the queued step east; the reservation is undone for the next round.
  auto start = [&] {
    for (CUnit* unit : movers) {
      unit->pathSteps = u64(1) | u64(1) << 3 | 2ull << kStepCountShift;
      unit->flags &= ~kUnitStepping;
      i32 keep = 0;
      unit->StartNextMoveSegment(&keep);
      SetOccupancyKind(unit->GetCellX() + 1, unit->GetCellY(), 0, 0);
    }
  };
  auto lookAhead = [&] {
    for (CUnit* unit : movers) benchmark::DoNotOptimize(GetOccupancyKind(unit->GetCellX() + 1, unit->GetCellY(), 0));
  };
  RunAgainst(state, "per_start_us", start, lookAhead, kVehicles);
}
BENCHMARK(BM_SegmentStartWithoutSearch)->Unit(benchmark::kMillisecond);

void BM_OrderTwoHundred(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> units;
  for (i32 n = 0; n < kOrdered; ++n) units.push_back(setup.Place("Tank", 10 + (n % 20) * 2, 10 + (n / 20) * 2, 64));
  u16 costs[16] = {};
  for (u16& cost : costs) cost = 4;
  constexpr u16 kMarkerCosts[8] = {0, 64, 256, 4096, 65535, 65535, 65535, 0};
  auto goalOf = [](i32 n) { return std::pair<i32, i32>{200 - (n % 20) * 3, 220 - (n / 20) * 3}; };
  auto searches = [&] {
    for (i32 n = 0; n < kOrdered; ++n) {
      CRegionRoute route;
      const auto [gx, gy] = goalOf(n);
      benchmark::DoNotOptimize(FindUnitRoute(setup.level, units[size_t(n)]->GetCellX(),
                                             units[size_t(n)]->GetCellY(), 0, gx, gy, 0, 0, costs,
                                             kMarkerCosts, route));
    }
  };
  auto order = [&] {
    for (i32 n = 0; n < kOrdered; ++n) {
      CUnit* unit = units[size_t(n)];
      const auto [gx, gy] = goalOf(n);
      unit->routeRegions.RemoveAll();
      unit->pathSteps = 0;
      unit->SetGoal(gx, gy, 0, 0xFF, 0xFF, -1);
      unit->GetNextStepDirection(unit->GetCellX(), unit->GetCellY(), 0, false);
      if (unit->flags & kUnitStepping) {
        const i32 d = i32(unit->pathSteps & 7);
        SetOccupancyKind(unit->GetCellX() + kDirDx[d], unit->GetCellY() + kDirDy[d], 0, 0);
        unit->flags &= ~kUnitStepping;
      }
    }
  };
  RunAgainst(state, "per_order_us", order, searches, kOrdered);
}
BENCHMARK(BM_OrderTwoHundred)->Unit(benchmark::kMillisecond);

void BM_JamNegotiation(benchmark::State& state) {
  Setup setup;
  // A packed block of 7 x 7 with one more in front: the front unit asks into the block.
  std::vector<CUnit*> jam;
  for (i32 n = 0; n < kJam - 1; ++n) jam.push_back(setup.Place("Tank", 100 + n % 7, 100 + n / 7, 192));
  CUnit* asker = setup.Place("Tank", 107, 103, 192);
  CUnit* lone = setup.Place("Tank", 30, 30, 192);
  const i32 step = 3;
  CObjectRef<CMapObject> found;
  CUnit* occupant = AsUnit(FindObjectAtCell(5, 106, 103, 0, found, asker));
  // The search of one negotiation on a fresh pass; carrying it out would break up the jam.
  auto negotiate = [&] {
    bool wrapped = false;
    NextSearchPass(&wrapped);
    asker->makeWayStamp = CurrentSearchPass();
    asker->makeWayCost = -1;
    benchmark::DoNotOptimize(occupant->EvaluateMakeWay(kUnitReleased, 1, u64(step) | 1ull << kStepCountShift, 0, 2));
  };
  auto estimateJam = [&] { benchmark::DoNotOptimize(jam[24]->EstimateStepTicks(1, &step)); };
  auto estimateLone = [&] { benchmark::DoNotOptimize(lone->EstimateStepTicks(1, &step)); };
  // The negotiation's reference: each unit of the jam visited once, its cell and state read and
  // a mark written, the plainest way to weigh every unit a negotiation may weigh, the marks kept
  // apart from the units' own. (A lone unit's estimate, its old reference, costs a few tens of
  // nanoseconds, too little beside a negotiation to keep its ratio steady.) The estimate's
  // reference stays the same estimate for a lone unit: what the jam adds to it.
  std::vector<u32> marks(jam.size());
  auto scanJam = [&] {
    for (size_t n = 0; n < jam.size(); ++n)
      marks[n] = u32(jam[n]->GetCellX() + jam[n]->GetCellY()) ^ jam[n]->flags ^ CurrentSearchPass();
    benchmark::DoNotOptimize(marks.data());
    benchmark::ClobberMemory();
  };
  constexpr i32 kEstimates = 10000;
  const double referenceUs = LeastMicrosecondsPer(scanJam, kEstimates);
  const double loneUs = LeastMicrosecondsPer(estimateLone, kEstimates);
  const double estimateUs = LeastMicrosecondsPer(estimateJam, kEstimates);
  for (auto _ : state) negotiate();
  const double negotiationUs = LeastMicrosecondsPer(negotiate, kRounds);
  i32 weighed = 0;
  for (CUnit* unit : jam) weighed += unit->makeWayStamp == CurrentSearchPass();
  state.counters["negotiation_us"] = negotiationUs;
  state.counters["estimate_us"] = estimateUs;
  state.counters["lone_estimate_us"] = loneUs;
  state.counters["jam_scan_us"] = referenceUs;
  state.counters["ratio"] = estimateUs / loneUs;
  state.counters["negotiation_ratio"] = negotiationUs / referenceUs;
  state.counters["units_weighed"] = weighed;
}
BENCHMARK(BM_JamNegotiation)->Unit(benchmark::kMicrosecond);

void BM_FlightReplanHundred(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> aircraft;
  std::vector<CUnit*> vehicles;
  for (i32 n = 0; n < kReplanning; ++n) {
    const i32 x = GridX(n);
    const i32 y = GridY(n);
    CUnit* unit = setup.PlaceAloft(x, y, 64);
    unit->SetGoal(x + 12, y + 3, 0, 0x10, 0xFD, -1);
    unit->SetState(kUnitStateMoving);
    aircraft.push_back(unit);
    CUnit* vehicle = setup.Place("Tank", x, y + 4, 64);
    vehicle->SetGoal(x + 3, y + 4, 0, 0xFF, 0xFF, -1);
    vehicle->SetState(kUnitStateMoving);
    vehicle->routeRegions.Add(CRefPtr<CRegionNode>(RegionNodeOfCell(x, y + 4, 0, 0)));
    vehicle->routeGoalX = u8(x + 3);
    vehicle->routeGoalY = u8(y + 4);
    vehicles.push_back(vehicle);
  }
  // Each plan builds the line, plans the levels along it and commits the first step; its
  // reservations are given back for the next round.
  auto replan = [&] {
    for (CUnit* unit : aircraft) {
      unit->PlanFlightSegment();
      ReleaseAirspacePlan(*unit, unit->GetCellX(), unit->GetCellY(), unit->GetAirspaceMargin());
      unit->pathSteps = 0;
      unit->flags &= ~kUnitStepping;
      unit->stepCountdown = 0;
    }
  };
  auto groundStart = [&] {
    for (CUnit* unit : vehicles) {
      unit->pathSteps = u64(1) | u64(1) << 3 | 2ull << kStepCountShift;
      unit->flags &= ~kUnitStepping;
      i32 keep = 0;
      unit->StartNextMoveSegment(&keep);
      SetOccupancyKind(unit->GetCellX() + 1, unit->GetCellY(), 0, 0);
    }
  };
  RunAgainst(state, "per_plan_us", replan, groundStart, kReplanning);
}
BENCHMARK(BM_FlightReplanHundred)->Unit(benchmark::kMicrosecond);

void BM_FlightCruiseThousand(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> aircraft;
  std::vector<CUnit*> vehicles;
  for (i32 n = 0; n < kCruising; ++n) {
    const i32 x = GridX(n);
    const i32 y = GridY(n);
    CUnit* unit = setup.PlaceAloft(x, y, 64);
    // Passing through the cell on a curve, as cruising aircraft mostly do.
    unit->position.x = u16(x << 8);
    unit->stepEndX = u16((x + 1) << 8);
    unit->stepEndY = u16(y << 8 | 128);
    unit->stepCurve = 0x03;
    unit->stepArcEnd = unit->stepArcDelta = 0x30;
    unit->stepDeltaX = 256;
    unit->stepEndPose = 132;
    unit->stepDeltaPose = 6;
    unit->airLevels = 0x1111;
    aircraft.push_back(unit);
    CUnit* vehicle = setup.Place("Tank", x, y + 4, 64);
    vehicle->stepEndX = u16((x + 1) << 8 | 128);
    vehicle->stepEndY = vehicle->position.y;
    vehicle->stepDeltaX = 256;
    vehicle->stepCurve = kStraightCurve;
    vehicles.push_back(vehicle);
  }
  auto rewind = [](std::vector<CUnit*>& units) {
    for (CUnit* unit : units)
      if (unit->stepCountdown < 2) unit->stepCountdown = unit->stepDuration = 1000;
  };
  auto cruise = [&] {
    rewind(aircraft);
    for (CUnit* unit : aircraft) unit->AdvanceFlightSegment();
  };
  auto groundStep = [&] {
    rewind(vehicles);
    for (CUnit* unit : vehicles) unit->AdvanceStep();
  };
  cruise();
  // The set-up allocated: the count is live.
  state.counters["allocations_in_set_up"] = double(gAllocations.load());
  const u64 allocationsBefore = gAllocations.load();
  for (i32 tick = 0; tick < 100; ++tick) cruise();
  const u64 allocations = gAllocations.load() - allocationsBefore;
  RunAgainst(state, "per_aircraft_us", cruise, groundStep, kCruising);
  state.counters["allocations_per_tick"] = double(allocations) / 100;
}
BENCHMARK(BM_FlightCruiseThousand)->Unit(benchmark::kMillisecond);

}  // namespace
