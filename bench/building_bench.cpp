// Placing 300 buildings on a map holding 5,000 placed passives, and saving and loading 20,000
// buildings with their request lists, each as a ratio against a reference measured in the
// same run: the plain map-object placement, and the owned objects' own stream form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "buildings/building.h"
#include "buildings/passives/passive.h"
#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/parameter_fixture.h"
#include "objects/object_mesh.h"
#include "support/crew_records.h"

namespace {

using namespace testing_support;

constexpr i32 kPlacedBuildings = 300;
constexpr i32 kPassives = 5000;
constexpr i32 kSavedObjects = 20000;

using Clock = std::chrono::steady_clock;

class PlainMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new CObjectMesh; }
};

// The records, meshes and classes the benchmarks need, for the program's run.
struct World {
  World() {
    meshSource.Install(&meshes);
    SetParameterFileSource(&source);
    ParRecord building = VehicleRecord("Depot", kClassBuilding);
    building.fields.resize(127, Num(0));
    for (u32 offset : {356u, 364u, 372u, 380u, 392u, 408u, 416u, 440u, 448u, 468u, 476u})
      building.fields[offset / 4 + 1] = Num(testing_support::kNoRecord);
    building.fields[kValueBuildingKind] = Num(kBuildingSupplyDepot);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject,
                                   {building, VehicleRecord("Tank", kClassOwnedObject)}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    LoadParameterSet(guids);
    FillClassRecord<CBuilding>(buildingClass, kClassBuilding, &CreateOnHeap<CBuilding>);
    FillClassRecord<COwnedObject>(ownedClass, kClassOwnedObject, &CreateOnHeap<COwnedObject>);
    RegisterClass(buildingClass);
    RegisterClass(ownedClass);
  }
  PlainMeshes meshes;
  MemoryParameterSource source;
  CClassRecord buildingClass;
  CClassRecord ownedClass;
};

World& TheWorld() {
  static World world;
  return world;
}

template <class T>
std::vector<T*> Make(i32 count, const char* record) {
  std::vector<T*> objects;
  for (i32 i = 0; i < count; ++i) {
    T* object = new T;
    object->InitFromRecord(GetRecordIdByName(record));
    objects.push_back(object);
  }
  return objects;
}

template <class T>
void Free(std::vector<T*>& objects) {
  for (T* object : objects) {
    object->Uninitialize();
    object->Release();
  }
  objects.clear();
}

template <class T>
double PlaceAndRemoveMs(std::vector<T*>& objects) {
  const auto start = Clock::now();
  for (i32 i = 0; i < i32(objects.size()); ++i)
    objects[i]->PlaceAtCell(8 + (i % 60) * 4, 8 + (i / 60) * 4, 0, 0, 1);
  const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
  for (T* object : objects) object->Remove(0, nullptr);
  return spent.count();
}

void BM_PlaceBuildingsAmongPassives(benchmark::State& state) {
  TheWorld();
  std::vector<CPassive*> passives = Make<CPassive>(kPassives, "Tank");
  for (i32 i = 0; i < kPassives; ++i) passives[i]->PlaceAtCell(i % 250 + 2, i / 250 * 12 + 1, 0, 0, 1);
  std::vector<CBuilding*> buildings = Make<CBuilding>(kPlacedBuildings, "Depot");
  std::vector<CMapObject*> plain = Make<CMapObject>(kPlacedBuildings, "Tank");
  const double referenceMs = PlaceAndRemoveMs(plain);
  double placedMs = 0;
  for (auto _ : state) placedMs = PlaceAndRemoveMs(buildings);
  state.counters["ms_per_300"] = placedMs;
  state.counters["reference_ms"] = referenceMs;
  state.counters["ratio"] = placedMs / (referenceMs > 0 ? referenceMs : 1e-9);
  Free(buildings);
  Free(plain);
  for (CPassive* passive : passives) passive->Remove(0, nullptr);
  Free(passives);
  ClearBlockGrid();
}
BENCHMARK(BM_PlaceBuildingsAmongPassives)->Unit(benchmark::kMillisecond);

template <class T>
std::vector<u8> SaveAll(std::vector<T*>& objects) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    for (T* object : objects) archive.WriteObjectRef(object);
    archive.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

template <class T>
void LoadAll(std::vector<u8> bytes, i32 count, u32 classId) {
  u8* buffer = bytes.data();
  u32 size = u32(bytes.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  for (i32 i = 0; i < count; ++i)
    if (T* object = ReadObjectAs<T>(archive, classId)) object->Release();
}

template <class T>
std::pair<double, double> SaveLoadMs(std::vector<T*>& objects, u32 classId) {
  const auto start = Clock::now();
  std::vector<u8> bytes = SaveAll(objects);
  const auto saved = Clock::now();
  LoadAll<T>(std::move(bytes), i32(objects.size()), classId);
  const auto loaded = Clock::now();
  return {std::chrono::duration<double, std::milli>(saved - start).count(),
          std::chrono::duration<double, std::milli>(loaded - saved).count()};
}

void BM_SaveAndLoadBuildings(benchmark::State& state) {
  TheWorld();
  std::vector<CBuilding*> buildings = Make<CBuilding>(kSavedObjects, "Depot");
  for (i32 i = 0; i < kSavedObjects; i += 2) {
    auto* entry = new CSupplyRequest;
    entry->plannedCodes.Insert(u32(i & 7));
    buildings[i]->primaryRequests.Insert(entry);
  }
  std::vector<COwnedObject*> owned = Make<COwnedObject>(kSavedObjects, "Tank");
  const auto reference = SaveLoadMs(owned, kClassOwnedObject);
  std::pair<double, double> measured;
  for (auto _ : state) measured = SaveLoadMs(buildings, kClassBuilding);
  state.counters["save_ms"] = measured.first;
  state.counters["load_ms"] = measured.second;
  state.counters["save_ratio"] = measured.first / (reference.first > 0 ? reference.first : 1e-9);
  state.counters["load_ratio"] = measured.second / (reference.second > 0 ? reference.second : 1e-9);
  Free(buildings);
  Free(owned);
}
BENCHMARK(BM_SaveAndLoadBuildings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
