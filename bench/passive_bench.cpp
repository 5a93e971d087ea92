// A line of 1,000 connecting pieces set down one after another, each spreading its links to
// the pieces before it, against the same number of plain decorations placed in the same run
// (ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_records.h"
#include "buildings/passives/passive.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/object_mesh.h"
#include "support/par_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr i32 kPieces = 1000;
constexpr i32 kRowLength = 200;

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
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, pieces});
    file.groups.push_back(ParGroup{0, 1, {PieceRecord("Rock", 0)}});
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

  COneFileSource source;
  CBlankMeshes meshes;
  CLevel level;
};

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
  state.counters["ratio_to_decorations"] = lineSeconds / referenceSeconds;
}
BENCHMARK(BM_ConnectingLine)->Unit(benchmark::kMillisecond);

}  // namespace
