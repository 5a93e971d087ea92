// The editor's object tools on a 256 x 256 level, each beside a plain reference in the same
// run (paired_runs.h): the deposit under the mouse over a 250 x 250 field (goal 5 ms) beside a
// plain sum of the same cells, and scattering a one-line subgroup over 32 x 32 cells (goal
// 20 ms) beside creating and placing the same objects from their record. A goal this machine
// misses is reported.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_records.h"
#include "buildings/passives/passive.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "editor/editor_interface.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/object_creation.h"
#include "paired_runs.h"
#include "terrain/terrain_core.h"

namespace {

constexpr i32 kSize = 256;

struct CBenchLevel {
  CBenchLevel() {
    level.CreateEmpty(kSize, kSize, 0, 0);
    currentWorld = &level;
  }
  ~CBenchLevel() {
    currentWorld = nullptr;
    level.Uninitialize();
  }
  CLevel level;
};

void Goal(benchmark::State& state, double milliseconds, const CPaired& paired) {
  paired.Report(state, "engine_us", "plain_us");
  state.counters["goal_us"] = milliseconds * 1000.0;
}

void BM_ResourceDeposit(benchmark::State& state) {
  CBenchLevel bench;
  CEditorInterface editor;
  const CCellRect field{3, 3, 253, 253};
  for (i32 y = field.y0; y < field.y1; ++y)
    for (i32 x = field.x0; x < field.x1; ++x) cellMaps.cellValue[CellIndex(x, y)] = u8(1 + (x ^ y) % 200);
  CTerrainX::SetCursorCell(CCursorCell{128, 128, 0});
  i64 sums = 0;
  CPaired paired;
  paired.Run(
      state, [&] { sums += editor.GetResourceDeposit(1); },
      [&] {
        i64 sum = 0;
        for (i32 y = field.y0; y < field.y1; ++y)
          for (i32 x = field.x0; x < field.x1; ++x) sum += cellMaps.cellValue[CellIndex(x, y)];
        sums -= sum;
      },
      [] {});
  benchmark::DoNotOptimize(sums);
  CTerrainX::ResetCursorCell();
  Goal(state, 5.0, paired);
}
BENCHMARK(BM_ResourceDeposit)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A passive record "TREE" and a palette whose only group holds the subgroup of it.
struct CScatterRecords {
  CScatterRecords() {
    meshSource.Install(&meshes);
    testing_support::ParRecord tree = testing_support::ObjectRecord("TREE", kClassPassive, 50);
    testing_support::SetNameField(tree, 4, "Tree");
    for (u32 value : {10u, 12u, 14u, 16u}) tree.fields[value] = testing_support::Num(0xFFFFFFFF);
    testing_support::ParFile file;
    file.groups.push_back(testing_support::ParGroup{0, kClassPassive, {tree}});
    LoadBenchRecords(source, file);
    RegisterClassOf<CPassive>(passiveClass, kClassPassive);
  }
  ~CScatterRecords() {
    UnregisterClass(passiveClass);
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    meshSource.Install(nullptr);
  }
  CBlankMeshes meshes;
  COneFileSource source;
  CClassRecord passiveClass;
};

void BM_ScatterSubgroup(benchmark::State& state) {
  CBenchLevel bench;
  CScatterRecords records;
  CEditorInterface editor;
  const std::string text = "race North\n{\ngroup Scenery\n{\nsubgroup Trees\n{\nTREE\n}\n}\n}\n";
  testing_support::OwnedBuffer buffer(text);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  editor.palette.ReadPaletteFile(stream);
  editor.paletteRace = editor.paletteGroup = editor.paletteEntry = 0;
  editor.areaSize = 1;
  const CCellRect area{100, 100, 132, 132};
  const CCellRect plainArea{100, 140, 132, 172};
  const i32 recordId = GetRecordIdByName("TREE");
  CPaired paired;
  paired.Run(
      state, [&] { editor.ScatterPaletteObjects(area, 0, 1); },
      [&] {
        for (i32 y = plainArea.y0; y < plainArea.y1; ++y)
          for (i32 x = plainArea.x0; x < plainArea.x1; ++x) {
            CGeneric* object = CreateObjectFromRecord(recordId, nullptr, 1);
            if (!object) continue;
            object->PlaceAtCell(x, y, 0, 0, 1);
            object->Release();
          }
      },
      [&] {
        editor.DeleteObjectsInRect(area, 0, kClearPassives);
        editor.DeleteObjectsInRect(plainArea, 0, kClearPassives);
      });
  Goal(state, 20.0, paired);
}
BENCHMARK(BM_ScatterSubgroup)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

