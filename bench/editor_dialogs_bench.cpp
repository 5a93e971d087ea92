// The level list's rows over 200 levels saved by the editor (goal 200 ms) beside 200 bare
// level-header reads of the same missions, and the height-map import of a 256 x 256 image
// into a 256 x 256 level (goal 30 ms) beside reading the same file from the disk, each pair in
// the same run (paired_runs.h). A goal this machine misses is reported.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/game_classes.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "editor/editor_interface.h"
#include "editor/level_list_dialog.h"
#include "gamedata/level_console.h"
#include "gamedata/mission_file.h"
#include "session_fixture/session_fixture.h"
#include "support/wd_archive_writer.h"
#include "editor/height_map_import.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "paired_runs.h"
#include "platform/files.h"
#include "data_writers/bitmap_file_writer.h"

namespace {

constexpr i32 kSize = 256;
constexpr i32 kSavedLevels = 200;
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// The fixture's mission started, then saved by the editor's writer under 200 names.
struct CSavedLevels {
  // The two temporary folders become the data path and the output folder before the session
  // begins. Every later step depends on the one before it, and ok carries the outcome to the
  // benchmark, which must check it before timing.
  CSavedLevels() {
    config.emplace(std::vector<fixture::RegValue>{{kKey, "DataPath", data.Game() + "/>"}, {kKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    const session_fixture::WrittenMission mission = session_fixture::WriteMission(session_fixture::MissionShape{});
    CGameSetup setup;
    session_fixture::FillSetup(setup, mission.missionId, false);
    // A mission that could not be written is not started, because the && stops there, and any
    // start result other than 1 also leaves ok false.
    ok = mission.ok && session_fixture::Still([&] { return StartGameFromSetup(setup); }) == 1;
    saveLevelsToDataFolder = 0;
    // The first failed save ends the loop through ok. That round still adds its id, so ids may
    // hold fewer than 200 entries when ok is false.
    for (i32 i = 0; ok && i < kSavedLevels; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "L%03d", i);
      const u8 noId[16] = {};
      ok = SaveEditorMission(name, noId, 0) != 0;
      // The same buffer serves twice: for i = 7 it first holds the save name "L007", then the path
      // "Editor\Levels\L007.mis" under which the saved file is looked up.
      std::snprintf(name, sizeof name, "Editor\\Levels\\L%03d.mis", i);
      CFileEntry entry;
      // The id stays sixteen zero bytes if the lookup fails or the entry has no GUID.
      u8 id[16] = {};
      if (FileSystem().Lookup(name, &entry) && entry.hasGuid) entry.guid.ToBytes(id);
      ids.push_back(std::vector<u8>(id, id + 16));
    }
  }
  // This body runs before any member is destroyed, so the game goes back to the front end and the
  // file system is reset while the folders and the configuration still exist.
  ~CSavedLevels() {
    session_fixture::Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
    ResetVirtualFileSystem();
  }
  // Declared before config, so destroyed after it: members go in reverse order.
  fixture::TempFolder data, out;
  // Optional because its values contain the folders' paths, which the constructor body puts
  // together.
  std::optional<fixture::TempConfig> config;
  std::vector<std::vector<u8>> ids;
  bool ok = false;
};

void BM_LevelListRows(benchmark::State& state) {
  CSavedLevels saved;
  if (!saved.ok) {
    state.SkipWithError("the levels could not be saved");
    return;
  }
  i32 rows = 0, read = 0;
  CPaired paired;
  paired.Run(
      state, [&] { rows += CollectLevelRows(); },
      [&] {
        for (const std::vector<u8>& id : saved.ids) {
          CLevelListEntry entry;
          read += ReadLevelInfo(id.data(), entry, 0);
        }
      },
      [] {});
  benchmark::DoNotOptimize(rows);
  benchmark::DoNotOptimize(read);
  paired.Report(state, "engine_us", "plain_us");
  state.counters["goal_us"] = 200.0 * 1000.0;
  // read adds up over all runs, so it is divided by the iterations: 1000 over 5 iterations gives
  // 200. The lower bound of 1 prevents a division by zero.
  state.counters["headers_read"] = double(read) / double(std::max<i64>(state.iterations(), 1));
  state.counters["rows"] = double(g_LevelPaths.GetSize());
}
BENCHMARK(BM_LevelListRows)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ImportHeightMap(benchmark::State& state) {
  CLevel level;
  level.CreateEmpty(kSize, kSize, 0, 0);
  currentWorld = &level;
  testing_support::BitmapLayout layout;
  layout.width = kSize;
  layout.height = kSize;
  layout.bits = 8;
  // Each entry repeats its index in the three low bytes, 0x80 giving 0x808080, so a pixel's index
  // is also its grey level.
  for (u32 i = 0; i < 256; ++i) layout.palette.push_back(i * 0x010101u);
  // A slanted ramp that wraps at 256: the pixel at (100, 10) gets 350 & 0xFF = 94.
  for (i32 y = 0; y < kSize; ++y)
    for (i32 x = 0; x < kSize; ++x) layout.indices.push_back(u8((x * 3 + y * 5) & 0xFF));
  const std::vector<u8> bytes = testing_support::BuildBitmapFile(layout);
  // mkdtemp replaces the X characters in place, so this must be a writable array; rmdir later uses
  // the finished name.
  char folder[] = "/tmp/orvanta_import_bench_XXXXXX";
  const std::string host = mkdtemp(folder) ? std::string(folder) + "/map.bmp" : std::string();
  if (FILE* file = std::fopen(host.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // Both timed halves open the file by its drive form, "/tmp/a/map.bmp" becoming
  // "Z:\tmp\a\map.bmp", while writing and removing it use the host path.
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
  // The file goes first, since rmdir removes only an empty folder.
  std::remove(host.c_str());
  rmdir(folder);
  // The global pointer is cleared before the local level it points to is torn down.
  currentWorld = nullptr;
  level.Uninitialize();
}
BENCHMARK(BM_ImportHeightMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
