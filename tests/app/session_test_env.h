// A file system with the session fixture (terrain set, a 64 x 64 level and its mission) and
// the helpers the game-start and save tests share: starting a game with the logic thread kept
// still, and reading files back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/autosave.h"
#include "app/game_classes.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/game_tick.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/save_game.h"
#include "audio/sound_system.h"
#include "core/file_system.h"
#include "core/virtual_file.h"
#include "gamedata/parameter_database.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "hud/player_interfaces.h"
#include "players/player_services.h"
#include "players/player_slots.h"
#include "session_fixture/session_fixture.h"
#include "support/session_parameters.h"
#include "support/unit_records.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace session_test {

inline constexpr const char* kFileSystemKey =
    "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

using session_fixture::Still;

inline std::vector<u8> FileBytes(const std::string& name) {
  CVirtualFile file(name.c_str(), kModeRead);
  if (!file.IsOpen()) return {};
  return testing_support::ReadRest(file);
}

// A file of exactly these bytes.
inline void WriteRaw(const char* name, const std::vector<u8>& bytes) {
  CVirtualFile file(name, kModeWrite);
  ASSERT_TRUE(file.IsOpen());
  file.Write(bytes.data(), u32(bytes.size()));
  ASSERT_TRUE(file.Close());
}

inline void Tick(i32 count) {
  for (i32 i = 0; i < count; ++i) GameTick(0);
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<fixture::RegValue> machine = {{kFileSystemKey, "DataPath", data.Game() + "/>"},
                                              {kFileSystemKey, "OutputDir", out.Game()}};
    config.emplace(machine, std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    autosaveBefore = autosaveWriter.Install(nullptr);
    RegisterSaveGameServices();
    RegisterPlayerServices();  // as at start-up: the worlds' mission hosts look up the players
    RegisterHudPlayerServices();  // and a player that goes tells the interfaces that name it
    GameSession().gameMode = kGameModeFrontEnd;
    mission = session_fixture::WriteMission(session_fixture::MissionShape{});
    ASSERT_TRUE(mission.ok);
  }
  void TearDown() override {
    Still([] {
      ResetGameForMode(kGameModeFrontEnd);
      GameSession().gameMode = kGameModeFrontEnd;
      return 0;
    });
    autosaveWriter.Install(autosaveBefore);
    SetLogicPaused(false);
    soundSystem->SetSoundPaused(0);
    fixedSaveStamps = 0;
    ClearTerrainSetId();
    ResetVirtualFileSystem();
    config.reset();
  }

  i32 Start(bool network = false) {
    CGameSetup setup;
    session_fixture::FillSetup(setup, mission.missionId, network);
    return Still([&] { return StartGameFromSetup(setup); });
  }

  // Starts a game on the parameter file of that id; 1 on success.
  i32 StartWithParameters(const u8 parameters[16]) {
    CGameSetup setup;
    session_fixture::FillSetup(setup, mission.missionId, false);
    CFileId parameterFile;
    std::memcpy(parameterFile.bytes, parameters, 16);
    setup.parameterFiles.Add(parameterFile);
    return Still([&] { return StartGameFromSetup(setup); });
  }

  // Starts a game whose parameter file "Units" holds one ground unit record of that name; 1 on
  // success.
  i32 StartWithUnitRecord(const char* name) {
    testing_support::ParFile file;
    file.groups.push_back(testing_support::ParGroup{
        0, kClassOwnedObject, {testing_support::UnitRecordOf(name, testing_support::kGroundMovement)}});
    u8 parameters[16];
    if (!testing_support::WriteParameterFile("Units", file, parameters)) return 0;
    return StartWithParameters(parameters);
  }

  // Starts a game whose parameter file holds the fixture record "Crate"; its record id, or -1.
  i32 StartWithCrateRecord() {
    u8 parameters[16];
    if (!testing_support::WriteSessionParameters(parameters)) return -1;
    if (StartWithParameters(parameters) != 1) return -1;
    return GetRecordIdByName("Crate");
  }

  i32 Load(const CNarrowString& name, i32 restore = 0) {
    return Still([&] { return LoadSavedGame(name.Text(), restore); });
  }

  static i32 Save(const CNarrowString& name, const char16_t* description = u"test") {
    const CWideString text(description);
    return SaveGame(name.Text(), &text, 1);
  }

  // A file of the output folder as it lies on disk (FileBytes reads through its compression).
  std::vector<u8> DiskBytes(std::string name) const {
    for (char& c : name)
      if (c == '\\') c = '/';
    return fixture::ReadHostFile(out.HostOf(name));
  }

  fixture::TempFolder data;
  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
  session_fixture::WrittenMission mission;
  IAutosaveWriter* autosaveBefore = nullptr;
};

}  // namespace session_test
