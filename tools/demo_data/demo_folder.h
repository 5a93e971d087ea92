// A whole demo data folder: the parameter database, meshes, textures, the level, its missions
// and the mission script, from the descriptions in the source folder (data/demo/).
#pragma once

#include <string>

namespace demo_data {

struct DemoFolderOptions {
  std::string source;     // the descriptions
  std::string data;       // the data folder written
  std::string settings;   // when not empty: a settings folder whose machine.reg plays the data
  std::string outputDir;  // the OutputDir that machine.reg names; empty: the data folder
  // The videos (the intro, the dialogs' and the main menu's), whose encoding is most of the
  // writing's time; a game that is not started through its intro or its menu does without.
  bool introVideo = true;
  // When not empty: a data folder this writer filled before, from the same descriptions, copied
  // instead of writing the set anew (the settings are written as usual).
  std::string copyOf = {};
};

// The names of what is written, relative to the data folder.
inline constexpr const char* kDemoParameterFile = "Parameters\\VLT.par";
inline constexpr const char* kDemoLevelName = "DemoLand";
inline constexpr const char* kDemoMissionNames[] = {"DemoDuel", "DemoSkirmish"};
inline constexpr const char* kDemoMissionSources[] = {"duel.mission", "skirmish.mission"};
inline constexpr const char* kDemoScriptFile = "Scripts\\GameTypes\\Single\\DemoDuel.ubx";
inline constexpr const char* kDemoComputerPlayerFile = "Scripts\\AIPlayers\\Rivals.ubx";
inline constexpr const char* kDemoGameTypeFile = "Scripts\\GameTypes\\Skirmish.ubx";
inline constexpr const char* kDemoGameTypeList = "Parameters\\gamescripts.txt";
// The game type of the setup screen (DemoBattle.s).
inline constexpr const char* kDemoSetupGameTypeFile = "Scripts\\GameTypes\\Single\\DemoBattle.ubx";
// The computer player the setup screen offers first (DemoAI.s), for the duel's own units.
inline constexpr const char* kDemoSetupComputerPlayerFile = "Scripts\\AIPlayers\\DemoAI.ubx";
// North's campaign (the race's prefix "Demo") and its world-map missions' scripts.
inline constexpr const char* kDemoCampaignName = "North\\DemoCampaign";
inline constexpr const char* kDemoCampaignFile = "Scripts\\Campaigns\\North\\DemoCampaign.ubx";
inline constexpr const char* kDemoCampaignDuelFile = "Scripts\\Campaigns\\North\\DemoDuel.ubx";
inline constexpr const char* kDemoCampaignSkirmishFile = "Scripts\\Campaigns\\North\\DemoSkirmish.ubx";

// Writes the folder; false with the reason in error. While writing, the settings
// (ORVANTA_CONFIG_DIR) point at a temporary folder naming the data folder and the file system
// runs on it; both are put back before it returns, so the file system is not running then.
bool WriteDemoFolder(const DemoFolderOptions& options, std::string& error);

}  // namespace demo_data
