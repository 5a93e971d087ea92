// Saving and loading a fixture game with 2,000 map objects: the save against a raw deflated
// write of the same save's bytes, the load against a raw inflating read of the same file, each
// measured in the same run (ratio_to_raw_write, ratio_to_raw_read).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/game_classes.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/save_game.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "objects/object_mesh.h"
#include "session_fixture/session_fixture.h"
#include "support/session_parameters.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

constexpr i32 kObjects = 2000;
// The data folder and the output folder are both configured under this key.
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";
constexpr const char* kSaveName = "Save\\bench.sav";

using Clock = std::chrono::steady_clock;

using session_fixture::Still;

// Owns a running fixture game from construction to destruction. A constructor failure is reported
// only through started, so callers must test it first. The game lives in global state, so the
// destructor has to undo what the constructor installed.
class Game {
 public:
  explicit Game(i32 objects) {
    // The configuration needs the paths of the two temporary folders, so it is built here in the
    // body, once both exist.
    config.emplace(std::vector<fixture::RegValue>{{kKey, "DataPath", data.Game() + "/>"},
                                                  {kKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    session_fixture::MissionShape shape;
    shape.width = 128;
    shape.height = 128;
    const session_fixture::WrittenMission mission = session_fixture::WriteMission(shape);
    // The global mesh source now refers to a member of this object, so the destructor must
    // uninstall it before that member goes.
    meshSource.Install(&plainMeshes);
    u8 parameters[16];
    CGameSetup setup;
    session_fixture::FillSetup(setup, mission.missionId, false);
    CFileId parameterFile;
    if (testing_support::WriteSessionParameters(parameters))
      std::memcpy(parameterFile.bytes, parameters, 16);
    setup.parameterFiles.Add(parameterFile);
    // The conditions stop at the first failure, so objects are placed only in a game that did
    // start. Placing fewer than asked, say 1,999 of 2,000, also leaves started false, because the
    // figures would then describe a smaller game.
    started = mission.ok && Still([&] { return StartGameFromSetup(setup); }) == 1 &&
              session_fixture::PlaceObjects(objects, GetRecordIdByName("Crate")) == objects;
  }
  ~Game() {
    // Leaves the game for the front end first, while the meshes, the configuration and the folders
    // are all still there.
    Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
    fixedSaveStamps = 0;
    meshSource.Install(nullptr);
    // The members are destroyed after this body, so the file system is reset before its temporary
    // folders disappear.
    ResetVirtualFileSystem();
  }

  bool Save() const {
    const CWideString description(u"bench");
    // Each call uses the same name, so repeated saves go to one file, and the load benchmark reads
    // that same name.
    return SaveGame(kSaveName, &description, 0) == 1;
  }

  // Seconds per deflated write of bytes.
  static double RawWriteSeconds(const std::vector<u8>& bytes, i32 rounds) {
    const Clock::time_point begin = Clock::now();
    // Opening and closing belong to the measured cost. The explicit Close completes each write
    // before the next round and before the clock is read.
    for (i32 i = 0; i < rounds; ++i) {
      CVirtualFile file("Save\\raw.sav", kModeWrite | kModeDeflate6);
      file.Write(bytes.data(), u32(bytes.size()));
      file.Close();
    }
    return std::chrono::duration<double>(Clock::now() - begin).count() / rounds;
  }

  // Seconds per inflating read of the whole file.
  static double RawReadSeconds(const char* name, i32 rounds) {
    const Clock::time_point begin = Clock::now();
    // Using the size keeps the read from being optimised away. Each round reopens the file and
    // builds a new vector.
    for (i32 i = 0; i < rounds; ++i) benchmark::DoNotOptimize(Inflated(name).size());
    return std::chrono::duration<double>(Clock::now() - begin).count() / rounds;
  }

  // Returns the bytes after decompression, so their count is the size of the save's content and
  // not of the file on disk. It goes through the global file system and therefore needs a live
  // Game, although it is static.
  static std::vector<u8> Inflated(const char* name) {
    CVirtualFile file(name, kModeRead | kModeDeflate6);
    return testing_support::ReadRest(file);
  }

  // The folders are declared before config and so outlive it, as members are destroyed in reverse
  // order.
  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
  session_fixture::CPlainMeshes plainMeshes;
  bool started = false;
};

// Publishes the time per round beside the raw reference. With 0.012 s per round and a reference of
// 0.008 s it shows 12 ms, 8 ms and a ratio of 1.5; a reference of zero gives a ratio of 0 rather
// than a division by zero.
void Report(benchmark::State& state, double secondsPerRound, const std::vector<u8>& bytes,
            const char* referenceName, double reference) {
  state.counters["save_bytes"] = double(bytes.size());
  state.counters["ms_per_round"] = secondsPerRound * 1000.0;
  state.counters[std::string(referenceName) + "_ms"] = reference * 1000.0;
  state.counters[std::string("ratio_to_") + referenceName] = reference > 0 ? secondsPerRound / reference : 0.0;
}

void BM_SaveGame(benchmark::State& state) {
  // Building the game is costly and happens before the clock starts, so it is not part of the
  // figure.
  Game game(i32(state.range(0)));
  if (!game.started) return state.SkipWithError("the fixture game did not start");
  i64 rounds = 0;
  const Clock::time_point begin = Clock::now();
  for (auto _ : state) {
    if (!game.Save()) return state.SkipWithError("the save failed");
    ++rounds;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // The bytes come from the last save, so the raw write deflates exactly the content that SaveGame
  // produced.
  const std::vector<u8> bytes = Game::Inflated(kSaveName);
  Report(state, seconds / double(rounds), bytes, "raw_write", Game::RawWriteSeconds(bytes, 20));
}
BENCHMARK(BM_SaveGame)->ArgName("objects")->Arg(kObjects)->Unit(benchmark::kMillisecond);

void BM_LoadSavedGame(benchmark::State& state) {
  Game game(i32(state.range(0)));
  // One save before the timed loop supplies the file that every round loads. If the game did not
  // start, Save is not tried.
  if (!game.started || !game.Save()) return state.SkipWithError("the fixture game did not save");
  i64 rounds = 0;
  const Clock::time_point begin = Clock::now();
  for (auto _ : state) {
    // Every round loads over the game left by the one before, so the figure includes replacing a
    // running game.
    if (Still([] { return LoadSavedGame(kSaveName, 0); }) != 1)
      return state.SkipWithError("the load failed");
    ++rounds;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  Report(state, seconds / double(rounds), Game::Inflated(kSaveName), "raw_read",
         Game::RawReadSeconds(kSaveName, 20));
}
BENCHMARK(BM_LoadSavedGame)->ArgName("objects")->Arg(kObjects)->Unit(benchmark::kMillisecond);

}  // namespace
