// The demo duel in the fuzz process, for targets that load into a whole game: the demo data set
// and the computer players' world of the whole-game tests written into a throw-away
// installation, the start-up's tables and services as the game makes them, and the duel
// started with the logic thread kept still. At exit the game that runs ends and what the games
// loaded goes, as the game's shutdown does, before the caches it came from and the leak check.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/autosave.h"
#include "app/game_init.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/service_directory.h"
#include "audio/wave_pack.h"
#include "app/session_console.h"
#include "core/processor.h"
#include "core/random.h"
#include "demo_data/counted_guids.h"
#include "demo_data/demo_folder.h"
#include "fuzz_installation.h"
#include "gamedata/record_types.h"
#include "gamedata/worlds.h"
#include "mesh/mesh_cache.h"
#include "platform/diagnostics.h"
#include "render/render_engine.h"
#include "session_fixture/session_fixture.h"
#include "support/ai_game_world.h"
#include "support/source_tree.h"
#include "terrain/surface_textures.h"
#include "ui/font_list.h"

namespace fuzz_support {

inline void IgnoreDemoProblem(const char*) {}

// The computer players' world, written beside the demo's with the ids its tests count, so
// the whole-game saves made on it load here too.
inline ai_game::WrittenWorld& RivalsWorld() {
  static ai_game::WrittenWorld world;
  return world;
}

// The demo data, the computer players' world and the game's tables, made once; false when
// they could not be.
inline bool DemoInstallation() {
  static const bool ready = [] {
    if (InstallationRoot().empty()) return false;
    demo_data::DemoFolderOptions options{testing_support::SourceTreePath("data/demo"),
                                         InstallationRoot() + "/data", "", ""};
    options.introVideo = false;  // a start through the console plays none
    std::string error;
    if (!demo_data::WriteDemoFolder(options, error)) return false;
    platform::SetProblemReporter(&IgnoreDemoProblem);
    DetectProcessor();
    BuildMathTables();
    session_fixture::BeginSession();
    {
      demo_data::CCountedGuids guids(ai_game::kGuidStem);
      RivalsWorld() = ai_game::WriteAIGameWorld();
    }
    if (!RivalsWorld().ok) return false;
    RegisterRecordTypes();
    RegisterServices();
    autosaveWriter.Install(nullptr);
    PreInitGameTables();
    GameInit();
    return true;
  }();
  return ready;
}

// Whatever game runs ends, as a switch to the front end ends it.
inline void EndDemoGame() {
  session_fixture::Still([] {
    ResetGameForMode(kGameModeFrontEnd);
    GameSession().gameMode = kGameModeFrontEnd;
    return 0;
  });
}

// As the game's shutdown ends the game and lets go of what its games loaded; the installation
// goes with it, as it is the largest a fuzz target writes.
inline void ReleaseDemoData() {
  EndDemoGame();
  GameShutdown();
  FreeSurfaceData();
  preloadedMeshes->ReleaseMeshList();
  wavePackCache->ReleaseAll();
  renderEngine->ReleaseAllTextures();
  fontList->ReleaseFontList();
  std::error_code ignored;
  std::filesystem::remove_all(InstallationRoot(), ignored);
}

// The duel started, paused first as the game's console scripts do (the start takes the frame
// semaphore itself and keeps the pause, so no logic pass runs beside what follows); false when
// it cannot be.
inline bool StartDemoGame() {
  if (!DemoInstallation()) return false;
  session_fixture::Still([] { return SetLogicPaused(true); });
  if (StartGameOnMissionName("DemoDuel") != 1 || !worlds[0]) return false;
  // The renderer's caches exist once a game has started: their data goes before they do.
  static const bool releasedAtExit = std::atexit(ReleaseDemoData) == 0;
  return releasedAtExit;
}

}  // namespace fuzz_support
