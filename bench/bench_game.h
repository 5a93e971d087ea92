// A whole game for the benchmarks that measure the game tick itself: the session as the game
// starts it (every service, the natives, the file system on a temporary data folder), the
// computer players' fixture world written into it, and a game started from a setup with both
// player slots computer players running the fixture's script. Each computer player's think is
// clocked by the computer players' own slot, so a benchmark reads it inside the tick it times.
#pragma once

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "ai/ai_player.h"
#include "app/autosave.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/game_tick.h"
#include "app/logic_thread.h"
#include "app/save_game.h"
#include "app/service_directory.h"
#include "audio/sound_system.h"
#include "core/file_system.h"
#include "core/random.h"
#include "demo_data/counted_guids.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "objects/battle_statistics.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_services.h"
#include "players/player_slots.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "session_fixture/session_fixture.h"
#include "support/ai_game_world.h"
#include "support/battle_bands.h"
#include "support/wd_archive_writer.h"

namespace bench_game {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the computer players thought since the clock was last cleared: all their seconds, and
// each think of the two playing slots' computer players in the order they ran (the other
// slots' computer players only answer that they have nothing to do).
struct CThinkClock {
  std::vector<double> thinks;
  double total = 0;
  void Clear() {
    thinks.clear();
    total = 0;
  }
};
inline CThinkClock thinkClock;

// The engine's computer player, its think clocked; same class id, same stream form.
class CClockedAIPlayer final : public CAIPlayer {
 public:
  using CAIPlayer::CAIPlayer;
  void Update(u32 tickFlags) override {
    const Clock::time_point start = Clock::now();
    CAIPlayer::Update(tickFlags);
    const double seconds = SecondsSince(start);
    const i32 slot = GetPlayerNumber();
    if (slot == 0 || slot == 1) thinkClock.thinks.push_back(seconds);
    thinkClock.total += seconds;
  }
};

class CClockedAIPlayers final : public IComputerPlayers {
 public:
  CComputerPlayer* Create(CPlayer* player) override {
    return player ? new CClockedAIPlayer(player) : new CClockedAIPlayer;
  }
};

inline constexpr const char* kFileSystemKey =
    "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// The session and the fixture world; Start begins a game on it. Everything is put back as it
// was when it goes, so several benchmarks of one program each start their own.
class CBenchGame {
 public:
  CBenchGame() {
    RegisterServices();
    config.emplace(std::vector<fixture::RegValue>{{kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {kFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    autosaveBefore = autosaveWriter.Install(nullptr);
    RegisterSaveGameServices();
    RegisterPlayerServices();
    GameSession().gameMode = kGameModeFrontEnd;
    nativesBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    BindScriptNatives();
    BuildCircleSpanTable();
    world = ai_game::WriteAIGameWorld();
    error = world.ok ? "" : world.error;
    aiPlayersBefore = computerPlayers.Install(&clockedAIPlayers);
  }
  ~CBenchGame() {
    session_fixture::Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
    computerPlayers.Install(aiPlayersBefore);
    autosaveWriter.Install(autosaveBefore);
    SetLogicPaused(false);
    soundSystem->SetSoundPaused(0);
    fixedSaveStamps = 0;
    ClearTerrainSetId();
    ResetVirtualFileSystem();
    config.reset();
    if (!nativesBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
    thinkClock.Clear();
  }
  CBenchGame(const CBenchGame&) = delete;
  CBenchGame& operator=(const CBenchGame&) = delete;

  // The open level of battle_bands::UseOpenLevel, for the game instead of the fixture's own.
  bool UseOpenLevel(i32 size, const i32 (&starts)[2][2]) {
    return battle_bands::UseOpenLevel(world, size, starts, error);
  }

  // The rivals' game on the world (ai_game::StartRivalsGame). False with error set when the
  // game did not start.
  bool Start() {
    error = ai_game::StartRivalsGame(world);
    if (!error.empty()) return false;
    battleStatistics = CBattleStatistics{};
    return true;
  }

  static CPlayer* Side(i32 n) {
    return globalPlayers[n] ? globalPlayers[n]->GetWorldPlayer(0) : nullptr;
  }
  static CAIPlayer* AIOf(i32 n) {
    CPlayer* player = Side(n);
    return player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr;
  }
  static u32 Now() { return worlds[0] ? worlds[0]->tickCounter : 0; }

  std::string error;

 private:
  demo_data::CCountedGuids guids{ai_game::kGuidStem};
  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
  ai_game::WrittenWorld world;
  CClockedAIPlayers clockedAIPlayers;
  IComputerPlayers* aiPlayersBefore = nullptr;
  IAutosaveWriter* autosaveBefore = nullptr;
  bool nativesBefore = false;
};

}  // namespace bench_game
