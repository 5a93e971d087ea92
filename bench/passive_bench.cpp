// A line of 1,000 connecting pieces set down one after another, each spreading its links to
// the pieces before it, against the same number of plain decorations placed in the same run
// (ratio); and a level of 5,000 passive lines read as a mission load reads them, rebuilds held
// back until all stand, against the same lines rebuilding after each piece (ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/level_object_lines.h"
#include "bench_records.h"
#include "buildings/passives/passive_queries.h"
#include "buildings/passives/passive.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/level_objects.h"
#include "objects/object_mesh.h"
#include "data_writers/object_line_writer.h"
#include "support/par_records.h"
#include "support/stream_buffers.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

using namespace testing_support;
using namespace data_writers;
using Clock = std::chrono::steady_clock;

constexpr i32 kPieces = 1000;
constexpr i32 kRowLength = 200;
constexpr i32 kLevelLines = 5000;
constexpr i32 kLevelRow = 100;

ParRecord PieceRecord(const std::string& name, u32 passiveFlags) {
  ParRecord record = ObjectRecord(name, kClassPassive, 45);
  SetNameField(record, 4, "Piece");
  for (u32 value : {10u, 12u, 14u, 16u, u32(kValuePassiveAttachedEffect)}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  return record;
}

class Setup {
 public:
  Setup() {
    BuildMathTables();
    std::vector<ParRecord> pieces;
    for (i32 variant = 0; variant < kConnectingVariants; ++variant)
      pieces.push_back(PieceRecord("Fence" + std::to_string(variant), kPassiveConnecting));
    std::vector<ParRecord> spans;
    for (i32 variant = 0; variant < kBridgeVariants; ++variant)
      spans.push_back(PieceRecord("Span" + std::to_string(variant), kPassiveWideBridge));
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, pieces});
    file.groups.push_back(ParGroup{0, 1, {PieceRecord("Rock", 0), PieceRecord("Corner", kPassiveCorner),
                                          PieceRecord("Edge", kPassiveEdge),
                                          PieceRecord("Rail", kPassiveTrack)}});
    file.groups.push_back(ParGroup{0, 1, spans});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    currentWorld = &level;
    level.SetRectangle(0, 0, 256, 256);
  }
  ~Setup() {
    ClearBlockGrid();
    currentWorld = nullptr;
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  // Seconds to place the line; the pieces go again untimed.
  double PlaceLine(i32 recordId) {
    std::vector<CPassive*> placed;
    const Clock::time_point start = Clock::now();
    for (i32 n = 0; n < kPieces; ++n) {
      auto* piece = new CPassive;
      piece->InitFromRecord(recordId);
      // Rows two cells apart, so that each row is a line of its own.
      piece->PlaceAtCell(20 + n % kRowLength, 20 + 2 * (n / kRowLength), 0, 0, 1);
      placed.push_back(piece);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (CPassive* piece : placed) {
      piece->Remove(0, nullptr);
      piece->Release();
    }
    return seconds;
  }

  // Seconds to read the lines as a mission load does; the level is emptied untimed.
  double ReadLevel(const std::vector<std::string>& lines, bool batched) {
    const Clock::time_point start = Clock::now();
    level.RebuildCellMaps(kRebuildReset | (batched ? kRebuildKeepSuspended : 0));
    placedLines = 0;
    for (const std::string& line : lines)
      placedLines += levelObjectLines->ParseObjectLine(level, CNarrowString(line.c_str()), 0);
    level.FinishObjectPlacement();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ClearBlockGrid();
    return seconds;
  }

  COneFileSource source;
  CBlankMeshes meshes;
  CLevel level;
  i32 placedLines = 0;
};

// Rows of 100 lines: decorations, lines of connecting pieces, bridge spans, corner and edge
// pieces and railroad pieces, one cell each.
std::vector<std::string> LevelLines() {
  std::vector<std::string> lines;
  for (i32 n = 0; n < kLevelLines; ++n) {
    const i32 x = 4 + n % kLevelRow, y = 4 + n / kLevelRow;
    switch (y % 10) {
      case 4: case 5: lines.push_back(GenericLine({x, y, 0, 0, 0, 100, 0, 0, -1, false, "Fence0"})); break;
      case 6: lines.push_back(KeywordLine("bridge", "Span1", {x, y, 64, 2000, -1})); break;
      case 7: lines.push_back(KeywordLine("CornerOrEdge", "Corner", {x, y, 0, 0, n & 3})); break;
      case 8: lines.push_back(KeywordLine("CornerOrEdge", "Edge", {x, y, 0, 64, n & 3})); break;
      case 9: lines.push_back(KeywordLine("railroad", "Rail", {x, y, 0, 64, 1000, 0, 0})); break;
      default: lines.push_back(GenericLine({x, y, 0, 0, 0, 100, 0, 0, -1, false, "Rock"})); break;
    }
  }
  return lines;
}

void BM_LevelLoad(benchmark::State& state) {
  Setup setup;
  setup.level.SetRectangle(0, 0, 128, 128);
  CClassRecord passiveClass;
  RegisterClassOf<CPassive>(passiveClass, kClassPassive);
  RegisterBuildingServices();
  RegisterObjectServices();
  RegisterTerrainAnalysis();
  RegisterLevelObjectLineServices();
  const std::vector<std::string> lines = LevelLines();
  double batchedSeconds = 0, unbatchedSeconds = 0;
  for (auto _ : state) {
    batchedSeconds += setup.ReadLevel(lines, true);
    unbatchedSeconds += setup.ReadLevel(lines, false);
  }
  terrainAnalysis.Install(nullptr);
  UnregisterClass(passiveClass);
  state.counters["lines"] = kLevelLines;
  state.counters["placed"] = setup.placedLines;
  state.counters["ms_per_load"] = batchedSeconds * 1000 / double(state.iterations());
  state.counters["goal_ms"] = 250;
  state.counters["ratio_to_unbatched"] = batchedSeconds / unbatchedSeconds;
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

void BM_ConnectingLine(benchmark::State& state) {
  Setup setup;
  const i32 fence = GetRecordIdByName("Fence0");
  const i32 rock = GetRecordIdByName("Rock");
  double lineSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    lineSeconds += setup.PlaceLine(fence);
    referenceSeconds += setup.PlaceLine(rock);
  }
  state.counters["pieces"] = kPieces;
  state.counters["ms_per_line"] = lineSeconds * 1000 / double(state.iterations());
  state.counters["goal_ms"] = 10;
  state.counters["ratio_to_decorations"] = lineSeconds / referenceSeconds;
}
BENCHMARK(BM_ConnectingLine)->Unit(benchmark::kMillisecond);

}  // namespace
