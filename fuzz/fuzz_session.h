// The fixture session for fuzz targets that read into a running game: the session fixture's
// installation (terrain set, level, mission) in a throw-away folder and a game started on
// it, with the logic thread kept still.
#pragma once

#include "app/autosave.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/save_game.h"
#include "fuzz_installation.h"
#include "gamedata/worlds.h"
#include "platform/diagnostics.h"
#include "players/player_services.h"
#include "session_fixture/session_fixture.h"

namespace fuzz_support {

inline void IgnoreProblem(const char*) {}

// The fixture mission, written once; false when it could not be.
inline const session_fixture::WrittenMission& FixtureMission() {
  static const session_fixture::WrittenMission mission = [] {
    session_fixture::WrittenMission written;
    if (InstallationRoot().empty()) return written;
    platform::SetProblemReporter(&IgnoreProblem);
    session_fixture::BeginSession();
    autosaveWriter.Install(nullptr);
    RegisterSaveGameServices();
    RegisterPlayerServices();
    return session_fixture::WriteMission(session_fixture::MissionShape{});
  }();
  return mission;
}

// A game on the fixture mission, started when none runs; false when it cannot be.
inline bool EnsureGame() {
  if (!FixtureMission().ok) return false;
  if (worlds[0]) return true;
  CGameSetup setup;
  session_fixture::FillSetup(setup, FixtureMission().missionId, false);
  return session_fixture::Still([&] { return StartGameFromSetup(setup); }) == 1 && worlds[0];
}

}  // namespace fuzz_support
