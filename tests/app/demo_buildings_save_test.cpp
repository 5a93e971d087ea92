// The duel with the buildings and strike pages saved mid-battle while its sounds play, by the
// game binary (and once before, while the post's kit is on its way, which loads as the same
// game): North's artillery post bought on the buildings page and standing, the mission's
// strike called from the strike page, the game run on unpaused until voices sound. A save
// holds no voice, so the save right after the load is the save before, whatever sounded at
// either, and 600 ticks on the loaded game stands as the unsaved one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/demo_data_install.h"
#include "app/installation_fixture.h"
#include "app/saved_game_body.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::Installation;

constexpr i32 kAttempts = 4;

// The buildings page's post bought and placed, the strike called on a cell by the bridge (the
// clicks of DemoBuildingsTabTest), saved and loaded once while the kit is on its way. Then,
// attempt by attempt, the game runs by itself for 60
// frames, its voices following the fight, and is held: saved, run on 600 ticks, loaded and
// saved twice, loaded again and run on the same ticks. Which voices sound at a pause depends on
// the real time the game ran, so a few attempts make one with voices all but certain; none of
// them may change a saved byte.
std::string BattleScript() {
  std::string script =
      "FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\nRunTicks 70\nPressKey 13\n"
      "SetCamera 44.5,45.5,40,0,40\nQuitAfterFrames " + std::to_string(40 + 80 * kAttempts) + "\n"
      "AtFrame 2 PointerMove 907, 528\nAtFrame 3 PointerClick 0\nAtFrame 4 PointerMove 914, 584\n"
      "AtFrame 6 PointerClick 0\nAtFrame 6 SetCamera 32.5,40.5,40,0,40\nAtFrame 7 PointerMove 512, 300\n"
      "AtFrame 11 PointerClick 0\nAtFrame 12 PointerMove 600, 200\nAtFrame 12 RunTicks 20\n"
      "AtFrame 13 SaveGame Save\\purchase.sav kit\nAtFrame 13 LoadGame Save\\purchase.sav\n"
      "AtFrame 13 SaveGame Save\\purchase-again.sav kit\nAtFrame 13 LoadGame Save\\purchase-again.sav\n"
      "AtFrame 13 SaveGame Save\\purchase-third.sav kit\n"
      "AtFrame 15 RunTicks 1200\nAtFrame 18 PointerMove 982, 528\nAtFrame 19 PointerClick 0\n"
      "AtFrame 20 PointerMove 600, 200\nAtFrame 22 PointerMove 914, 584\nAtFrame 23 PointerClick 0\n"
      "AtFrame 23 SetCamera 44.5,45.5,40,0,40\nAtFrame 24 PointerMove 650, 250\nAtFrame 26 PointerClick 0\n";
  for (i32 k = 0; k < kAttempts; ++k) {
    const std::string n = std::to_string(k);
    const auto at = [&](i32 frame, const std::string& line) {
      script += "AtFrame " + std::to_string(28 + 80 * k + frame) + " " + line + "\n";
    };
    at(0, "PauseGame 0");
    at(60, "PauseGame 1");
    at(62, "SaveGame Save\\battle" + n + ".sav battle");
    at(64, "RunTicks 600");
    at(64, "GameSummary");
    at(66, "LoadGame Save\\battle" + n + ".sav");
    at(66, "SaveGame Save\\loaded" + n + ".sav battle");
    at(68, "LoadGame Save\\loaded" + n + ".sav");
    at(68, "SaveGame Save\\again" + n + ".sav battle");
    at(70, "LoadGame Save\\battle" + n + ".sav");
    at(72, "RunTicks 600");
    at(72, "GameSummary");
  }
  return script;
}

// The game state a saved file holds: its body, inflated behind the file's header.
std::vector<u8> SavedBody(const Installation& installation, const char* name) {
  return testing_support::SavedGameBody(
      fixture::ReadHostFile(installation.folder.Host(std::string("out/Save/") + name)));
}

// The objects of each record and owner with their hit points, as the trace's summary after the
// first "RunTicks(600)" at or past from gives them.
std::vector<std::string> ObjectLinesAfter(const std::string& trace, size_t from) {
  std::vector<std::string> lines;
  const size_t start = trace.find("RunTicks(600)", from);
  if (start == std::string::npos) return lines;
  std::istringstream text(trace.substr(start));
  std::string line;
  std::getline(text, line);
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("objects ", 0) == 0) lines.push_back(line);
    else if (!lines.empty()) break;
  }
  return lines;
}

TEST(DemoBuildingsSaveTest, ABattleSavedWhileItsSoundsPlayIsItsReloadsFileAndGoesOnAsTheUnsavedOne) {
  Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  installation.WriteDataFile("autoexec.con", BattleScript());
  const testing_support::ChildRun run =
      testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
                                {"ORVANTA_VIDEO=headless", "ORVANTA_AUDIO=headless"}, installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  ASSERT_NE(trace.find("Order 291 from 32, 38"), std::string::npos) << trace;
  ASSERT_NE(trace.find("Order 296 at 47, 40"), std::string::npos) << trace;
  // The purchase waiting for its transport loads and saves as the same file, though the
  // interface's clicks still sounded at the first save.
  ASSERT_NE(trace.find("Loaded Save\\purchase-again.sav: 1"), std::string::npos) << trace;
  const std::vector<u8> purchase = SavedBody(installation, "purchase.sav");
  const std::vector<u8> purchaseAgain = SavedBody(installation, "purchase-again.sav");
  ASSERT_FALSE(purchase.empty());
  EXPECT_EQ(purchase, purchaseAgain);
  EXPECT_EQ(SavedBody(installation, "purchase-third.sav"), purchaseAgain);
  for (i32 k = 0; k < kAttempts; ++k) {
    SCOPED_TRACE("attempt " + std::to_string(k));
    const std::string n = std::to_string(k);
    const std::vector<u8> battle = SavedBody(installation, ("battle" + n + ".sav").c_str());
    const std::vector<u8> loaded = SavedBody(installation, ("loaded" + n + ".sav").c_str());
    ASSERT_FALSE(battle.empty()) << trace;
    ASSERT_FALSE(loaded.empty()) << trace;
    EXPECT_EQ(battle, loaded) << "the voices that sounded at the save are no part of it";
    EXPECT_EQ(SavedBody(installation, ("again" + n + ".sav").c_str()), loaded);
    const size_t saved = trace.find("Saved Save\\battle" + n + ".sav: 1");
    const size_t reloaded = trace.rfind("Loaded Save\\battle" + n + ".sav: 1");
    ASSERT_NE(saved, std::string::npos) << trace;
    ASSERT_NE(reloaded, std::string::npos) << trace;
    const std::vector<std::string> unsaved = ObjectLinesAfter(trace, saved);
    ASSERT_GT(unsaved.size(), 10u) << trace;
    EXPECT_EQ(ObjectLinesAfter(trace, reloaded), unsaved) << "600 ticks after the save";
  }
}

}  // namespace
