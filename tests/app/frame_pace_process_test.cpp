// A game played without input goes the same at any pace of its frames: the demo skirmish with
// its computer players, played by the game program once with frames as quick as the logic
// passes and once with each frame held a random while, as a loaded machine draws them, writes
// the same state hash after every tick. What the frames do (the interface, the camera, the
// cursor, the sound while no pass runs it) must never reach the game's state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/child_process.h"
#include "support/demo_data_install.h"
#include "support/process_trace_lines.h"
#include "support/sanitized_runs.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;
using testing_support::HashesUpTo;
using testing_support::Installation;
using testing_support::TempFolder;

constexpr int kPacedQuitTick = 400;

struct CPacedGame {
  CPacedGame(const char* paceName, const char* paceLines) : pace(paceName), lines(paceLines) {}

  const char* pace;
  const char* lines;  // the console lines that set the frames' pace
  Installation installation;
  ChildProcess game;

  std::string Trace() const { return TempFolder::ReadText(installation.TracePath()); }
  std::string Hashes() const { return TempFolder::ReadText(installation.folder.Host("out/hash.txt")); }
};

TEST(FramePaceProcessTest, TheSkirmishWritesTheSameHashEveryTickAtEveryPaceOfItsFrames) {
  setenv("ORVANTA_GFX", "null", 1);
  // A held frame keeps the logic pass waiting for the frame semaphore, up to 60 ms a frame.
  CPacedGame games[] = {{"frames as quick as the passes", ""},
                        {"frames held a random while", "FrameJitter 60\n"}};
  for (CPacedGame& paced : games) {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(paced.installation.folder.Host("data"), error)) << error;
    paced.installation.SkipIntro();
    // The bank's start is fixed; every tick draws from its own tick's seed.
    paced.installation.WriteDataFile(
        "autoexec.con", std::string("FixedSaveStamps 1\nLogicClockScale 10\n") + paced.lines +
                            "HashLog hash.txt\nStartGame DemoSkirmish\nQuitAtTick " + std::to_string(kPacedQuitTick) +
                            "\n");
    setenv("ORVANTA_CONFIG_DIR", paced.installation.folder.ConfigHost().c_str(), 1);
    ASSERT_TRUE(paced.game.Start(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {"-player", "Ann"}));
  }
  // A guard only: each game quits by itself after its quit tick.
  const int guardMs = testing_support::FullOrSampled(120000, 400000);
  for (CPacedGame& paced : games) EXPECT_EQ(paced.game.Wait(guardMs), 0) << paced.pace << "\n" << paced.Trace();

  const std::vector<std::string> quick = HashesUpTo(games[0].Hashes(), kPacedQuitTick);
  ASSERT_EQ(quick.size(), std::size_t(kPacedQuitTick)) << games[0].Trace();
  const std::vector<std::string> held = HashesUpTo(games[1].Hashes(), kPacedQuitTick);
  ASSERT_EQ(held.size(), std::size_t(kPacedQuitTick)) << games[1].Trace();
  for (std::size_t tick = 0; tick < quick.size(); ++tick)
    ASSERT_EQ(held[tick], quick[tick]) << "the games part at the tick of this line";
  EXPECT_NE(games[1].Trace().find("FrameJitter = 60"), std::string::npos) << games[1].Trace();
}

}  // namespace
