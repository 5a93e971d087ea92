// The console's pause taken in a running duel, by the game binary: the status line says the game
// is paused as the person's pause has it, so the save taken then loads into the same game. A
// line that stayed empty while the logic stood still showed the pause text only once a load had
// rebuilt it, and the interface's record of whether the console rows of the status line show
// changed with the load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_data_install.h"
#include "app/installation_fixture.h"
#include "app/saved_game_body.h"
#include "support/temp_folder.h"

namespace {

using testing_support::Installation;

// The duel starts running; Enter closes its briefing (which resumes the game it held), the
// console pauses it, and the held game is saved, loaded and saved, loaded and saved again.
constexpr char kConsolePausedDuel[] =
    "FixedSaveStamps 1\nStartGame DemoDuel\nQuitAfterFrames 24\n"
    "AtFrame 3 PressKey 13\nAtFrame 8 PauseGame 1\n"
    "AtFrame 12 SaveGame Save\\held.sav held\nAtFrame 12 LoadGame Save\\held.sav\n"
    "AtFrame 14 SaveGame Save\\loaded.sav held\nAtFrame 14 LoadGame Save\\loaded.sav\n"
    "AtFrame 16 SaveGame Save\\again.sav held\n";

std::vector<u8> HeldSaveBody(const Installation& installation, const char* name) {
  return testing_support::SavedGameBody(
      fixture::ReadHostFile(installation.folder.Host(std::string("out/Save/") + name)));
}

TEST(ConsolePauseSaveTest, AGamePausedFromTheConsoleLoadsAsTheSameGame) {
  Installation installation;
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
  installation.SkipIntro();
  installation.WriteDataFile("autoexec.con", kConsolePausedDuel);
  const testing_support::ChildRun run =
      testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
                                {"ORVANTA_VIDEO=headless", "ORVANTA_AUDIO=headless"}, installation.folder.Host("output.txt"));
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  ASSERT_NE(trace.find("PauseGame(1) -> 1"), std::string::npos) << "the console paused the running game:\n" << trace;
  ASSERT_NE(trace.find("Saved Save\\again.sav: 1"), std::string::npos) << trace;
  const std::vector<u8> held = HeldSaveBody(installation, "held.sav");
  const std::vector<u8> loaded = HeldSaveBody(installation, "loaded.sav");
  ASSERT_FALSE(held.empty());
  EXPECT_TRUE(loaded == held || testing_support::DiffersOnlyInTheSoundSection(held, loaded))
      << "the save after the load holds another game";
  EXPECT_EQ(HeldSaveBody(installation, "again.sav"), loaded);
}

}  // namespace
