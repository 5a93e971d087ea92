// The height-map import of a 256 x 256 image into a 256 x 256 level (goal 30 ms) beside reading
// the same file from the disk, in the same run (paired_runs.h). A goal this machine misses is
// reported.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_interface.h"
#include "editor/height_map_import.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "paired_runs.h"
#include "platform/files.h"
#include "support/bitmap_file_writer.h"

namespace {

constexpr i32 kSize = 256;

void BM_ImportHeightMap(benchmark::State& state) {
  CLevel level;
  level.CreateEmpty(kSize, kSize, 0, 0);
  currentWorld = &level;
  testing_support::BitmapLayout layout;
  layout.width = kSize;
  layout.height = kSize;
  layout.bits = 8;
  for (u32 i = 0; i < 256; ++i) layout.palette.push_back(i * 0x010101u);
  for (i32 y = 0; y < kSize; ++y)
    for (i32 x = 0; x < kSize; ++x) layout.indices.push_back(u8((x * 3 + y * 5) & 0xFF));
  const std::vector<u8> bytes = testing_support::BuildBitmapFile(layout);
  char folder[] = "/tmp/orvanta_import_bench_XXXXXX";
  const std::string host = mkdtemp(folder) ? std::string(folder) + "/map.bmp" : std::string();
  if (FILE* file = std::fopen(host.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::string game = "Z:" + host;
  for (char& c : game)
    if (c == '/') c = '\\';
  i32 imported = 0;
  u64 read = 0;
  std::vector<u8> buffer(bytes.size());
  CPaired paired;
  paired.Run(
      state, [&] { imported += ImportHeightMap(game.c_str()); },
      [&] {
        platform::File file;
        i64 size = 0;
        u32 moved = 0;
        if (file.Open(game.c_str(), platform::FileAccess::Read, &size) && file.Read(buffer.data(), u32(size), &moved))
          read += moved;
      },
      [] {});
  benchmark::DoNotOptimize(imported);
  benchmark::DoNotOptimize(read);
  paired.Report(state, "engine_us", "plain_us");
  state.counters["goal_us"] = 30.0 * 1000.0;
  std::remove(host.c_str());
  rmdir(folder);
  currentWorld = nullptr;
  level.Uninitialize();
}
BENCHMARK(BM_ImportHeightMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
