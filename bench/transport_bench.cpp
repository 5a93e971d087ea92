// A tick of 1,000 standing transports with twelve passengers each (the passengers' carried
// upkeep), against 1,000 plain standing units (ratio; goal at most 5 us a transport). The save
// and load of 1,000 transports with three groups of four, against as many plain units (ratio;
// goal at most 3 ms each way for all of them).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_records.h"
#include "bench_world.h"
#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/record_types.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/human_type_cache.h"
#include "objects/object_creation.h"
#include "objects/saved_unit_record.h"
#include "subobjects/weapon.h"
#include "support/crew_records.h"
#include "support/soldier_records.h"
#include "units/transport.h"
#include "units/unit_queries.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

constexpr i32 kTransports = 1000;
constexpr i32 kTicks = 100;

class Setup {
 public:
  Setup() {
    owner.iffNumber = 0;
    BuildMathTables();
    ParRecord walker = VehicleRecord("Walker", kClassUnit);
    ParRecord carrier = VehicleRecord("Carrier", kClassTransport);
    while (carrier.fields.size() < 113) carrier.fields.push_back(Num(0));
    carrier.fields[kTransportValuePassengerKinds] = Num(1);
    carrier.fields[kTransportValueCapacity] = Num(12);
    ParRecord squad = SquadRecord("Squad", std::vector<std::string>(4, "Soldier"));
    ParRecord soldier = SoldierRecord("Soldier");
    Link(soldier, 45, "Squad");
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {walker, carrier, squad, soldier}});
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, {AnimationRecord("Moves")}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<CTransport>(transportClass, kClassTransport);
    RegisterClassOf<CHumanSquad>(squadClass, kClassHumanSquad);
    RegisterClassOf<CHuman>(humanClass, kClassHuman);
    RegisterClassOf<CWeapon>(weaponClass, kClassWeapon);
    OpenBenchWorld(level);
    RegisterUnitServices();
    ClearHumanTypeCache();
  }
  ~Setup() {
    for (CUnit* unit : units) {
      unit->Remove(1, nullptr);
      unit->Release();
    }
    ClearHumanTypeCache();
    CloseBenchWorld();
    UnregisterClass(weaponClass);
    UnregisterClass(humanClass);
    UnregisterClass(squadClass);
    UnregisterClass(transportClass);
    UnregisterClass(unitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  // Units of the record in rows; transports get their groups of passengers aboard. Units to
  // save have no owner: the archive holds units and their parts, not players.
  void PlaceAll(const char* record, std::vector<i32> groups, bool owned = true) {
    SavedUnitRecord cargo;
    cargo.hitPoints = 0xFFFF;  // the record's maximum
    for (i32 size : groups) {
      SavedCargoItem& item = cargo.cargo.emplace_back();
      item.recordId = GetRecordIdByName("Squad");
      item.value = 0;
      item.members.assign(std::size_t(size), SavedCrewEntry{GetRecordIdByName("Soldier"), 0, 10, 0, 0});
    }
    for (i32 n = 0; n < kTransports; ++n) {
      CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName(record), owned ? &owner : nullptr, 1));
      unit->PlaceAtCellEx(8 + (n % 40) * 6, 8 + (n / 40) * 6, 0, 64, 1, 1, 0, 0);
      if (CTransport* transport = AsTransport(unit)) transport->ApplySavedUnit(cargo);
      units.push_back(unit);
    }
  }
  void Tick() {
    for (CUnit* unit : units) unit->Tick(0);
  }
  // Writes every unit into one archive, as a game's object lists do, and reads them back.
  // The bytes written and the passengers that came back are kept, so a save that failed
  // early shows instead of passing for a fast one.
  void SaveAndLoad(double* saveMs, double* loadMs) {
    u8* buffer = nullptr;
    u32 size = 0;
    savedGood = true;
    loadedPassengers = 0;
    *saveMs = TimePer<std::milli>(
        [&] {
          delete[] buffer;
          buffer = nullptr;
          size = 0;
          CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
          for (CUnit* unit : units) archive.WriteObjectRef(unit);
          savedGood = savedGood && archive.IsGood();
          archive.Close();
        },
        3);
    *loadMs = TimePer<std::milli>(
        [&] {
          u8* reading = buffer;
          u32 left = size;
          CArchiveStream archive(new CMemoryStream(&reading, &left, kModeRead));
          loadedPassengers = 0;
          for (std::size_t n = 0; n < units.size(); ++n) {
            CRefPtr<CUnit> back;
            back.Attach(ReadObjectAs<CUnit>(archive, kClassUnit));
            if (!back) break;
            if (CTransport* transport = AsTransport(back.Get())) loadedPassengers += transport->passengerCount;
            back->ReleaseLinks(0);
          }
        },
        3);
    savedBytes = size;
    delete[] buffer;
  }
  CObjectOwner owner;
  bool savedGood = true;
  u32 savedBytes = 0;
  i32 loadedPassengers = 0;
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord transportClass;
  CClassRecord squadClass;
  CClassRecord humanClass;
  CClassRecord weaponClass;
  CLevel level;
  std::vector<CUnit*> units;
};

void BM_TransportTick(benchmark::State& state) {
  double referenceMs = 0;
  {
    Setup plain;
    plain.PlaceAll("Walker", {});
    referenceMs = TimePer<std::milli>([&] { plain.Tick(); }, kTicks);
  }
  Setup setup;
  setup.PlaceAll("Carrier", {9, 3});
  for (auto _ : state) setup.Tick();
  const double ms = TimePer<std::milli>([&] { setup.Tick(); }, kTicks);
  state.counters["us_per_transport"] = ms * 1000.0 / kTransports;
  state.counters["ratio_to_plain_units"] = referenceMs > 0 ? ms / referenceMs : 0;
}
BENCHMARK(BM_TransportTick)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TransportSaveLoad(benchmark::State& state) {
  double plainSave = 0, plainLoad = 0;
  {
    Setup plain;
    plain.PlaceAll("Walker", {}, false);
    plain.SaveAndLoad(&plainSave, &plainLoad);
  }
  Setup setup;
  setup.PlaceAll("Carrier", {4, 4, 4}, false);
  double saveMs = 0, loadMs = 0;
  for (auto _ : state) setup.SaveAndLoad(&saveMs, &loadMs);
  state.counters["saved_bytes"] = setup.savedBytes;
  state.counters["saved_whole"] = setup.savedGood ? 1 : 0;
  state.counters["loaded_passengers"] = setup.loadedPassengers;
  state.counters["save_ms"] = saveMs;
  state.counters["load_ms"] = loadMs;
  state.counters["save_ratio_to_plain_units"] = plainSave > 0 ? saveMs / plainSave : 0;
  state.counters["load_ratio_to_plain_units"] = plainLoad > 0 ? loadMs / plainLoad : 0;
}
BENCHMARK(BM_TransportSaveLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

