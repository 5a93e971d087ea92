// SPDX-License-Identifier: GPL-3.0-or-later
// The session's console commands typed into the console entry of a running demo game (and of
// the editor), in the game binary: each waits for the next frame (its own thread holds the frame where it is typed),
// then completes, and the game goes on: the next line is typed and run, and a termination signal
// ends the run through its shutdown. A line scheduled for a tick meets the frame held by the
// logic thread and is run the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildRun;
using testing_support::Installation;
using testing_support::TempFolder;

// One line typed into the entry: the line that then waits for the frame (the typed one, or the
// one a scheduled line gives at its tick) and the trace line of its completion. A command whose
// result reads as the console's answer to the line put off completes with its second answer.
struct TypedLine {
  const char* typed;
  const char* putOff;
  const char* completion;
  int answers = 1;
  bool startsTheDuel = false;
};

// The game is paused before its start, so every tick is one a line runs: the briefing comes with
// the first ticks, Escape closes it, and the opening camera flight, during which the view takes
// no keys, ends within the next ones.
constexpr char kSettleTheDuel[] =
    "WaitFrames 5\nAfterInput RunTicks 40\nWaitFrames 5\nAfterInput PointerMove 400, 300\nWaitFrames 3\n"
    "PressKey 27\nWaitFrames 3\nAfterInput RunTicks 100\nWaitFrames 5\n";

// The duel started paused and settled; the editor on the duel's level, the pointer over its view.
const std::string kIntoTheDuel = std::string("FixedSaveStamps 1\nPauseGame 1\nStartGame DemoDuel\n") + kSettleTheDuel;
constexpr char kIntoTheEditor[] = "StartEditor DemoDuel\nWaitFrames 20\nAfterInput PointerMove 400, 300\nWaitFrames 3\n";

std::string ScriptTyping(const std::string& start, const std::vector<TypedLine>& lines) {
  std::string script = start;
  for (const TypedLine& line : lines) {
    // Enter opens the entry over the view; Enter again runs the line.
    script += std::string("PressKey 13\nWaitFrames 3\nTypeText ") + line.typed + "\nWaitFrames 1\nPressKey 13\nWaitFrames 5\n";
    if (line.startsTheDuel) script += kSettleTheDuel;
  }
  return script;
}

struct TypedRun {
  const char* name;
  std::string start;
  const char* ready;  // the trace line after which the entry takes keys
  std::vector<TypedLine> lines;
  const char* signalOn;  // the trace line after which the run is sent SIGTERM
};

TEST(TypedSessionCommandsTest, EachCommandTypedInARunningGameCompletesAndTheGameGoesOn) {
  const std::vector<TypedRun> runs = {
      {"in the duel",
       kIntoTheDuel,
       "Camera flight ended",
       {{"PauseGame 1", "PauseGame 1", "PauseGame(1) -> ", 2},
        {"RunTicks 20", "RunTicks 20", "RunTicks(20) -> 20"},
        {"GameSummary", "GameSummary", "GameSummary() -> 1", 2},
        {"SaveGame Save\\typed.sav typed", "SaveGame Save\\typed.sav typed", "Saved Save\\typed.sav: 1"},
        {"LoadGame Save\\typed.sav", "LoadGame Save\\typed.sav", "Loaded Save\\typed.sav: 1"},
        // No editor runs: the menu command finds none and says so.
        {"EditorMenu 40324", "EditorMenu 40324", "EditorMenu(40324) -> 0"},
        {"StartGame DemoDuel", "StartGame DemoDuel", "Started Levels\\DemoDuel.mis: 1", 1, true},
        // Scheduled while paused, run by the logic thread once the game goes on.
        {"+5:SaveGame Save\\ticked.sav ticked", "SaveGame Save\\ticked.sav ticked", "Saved Save\\ticked.sav: 1"},
        {"+10:EndGame", "EndGame", "Game mode 4"},
        {"PauseGame 0", "PauseGame 0", "PauseGame(0) -> ", 2}},
       "Console line EndGame waits for the next frame"},
      {"into the campaign",
       kIntoTheDuel,
       "Camera flight ended",
       {{"StartCampaign DemoCampaign", "StartCampaign DemoCampaign", "Campaign DemoCampaign started: 1"}},
       "Campaign DemoCampaign started: 1"},
      // The editor's menu command Alt+F1 gives: the level saved.
      {"in the editor",
       kIntoTheEditor,
       "Editor started: 1",
       {{"EditorMenu 40324", "EditorMenu 40324", "Editor menu command 40324"}},
       "Editor menu command 40324"},
  };
  for (const TypedRun& run : runs) {
    SCOPED_TRACE(run.name);
    Installation installation;
    installation.SkipIntro();
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
    installation.WriteDataFile("autoexec.con", ScriptTyping(run.start, run.lines));
    const ChildRun child =
        testing_support::RunChild(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {}, {},
                                  installation.folder.Host("output.txt"),
                                  {installation.TracePath(), run.signalOn, SIGTERM});
    const std::string trace = TempFolder::ReadText(installation.TracePath());
    EXPECT_TRUE(child.exited && child.exitCode == 0) << child.output << trace;
    const size_t settled = trace.find(run.ready);
    ASSERT_NE(settled, std::string::npos) << "the game is ready before any typing\n" << trace;
    size_t at = settled;
    for (const TypedLine& line : run.lines) {
      SCOPED_TRACE(line.typed);
      at = trace.find(std::string("Typed ") + line.typed + "\r\n", at);
      ASSERT_NE(at, std::string::npos) << trace;
      const size_t typed = at;
      at = trace.find(std::string("Console line ") + line.putOff + " waits for the next frame", at);
      ASSERT_NE(at, std::string::npos) << "the line reached the console from the entry\n" << trace;
      size_t done = at;
      for (int answer = 0; answer < line.answers && done != std::string::npos; ++answer)
        done = trace.find(line.completion, done + 1);
      ASSERT_NE(done, std::string::npos) << trace;
      // Lines scheduled for later ticks complete after the lines typed behind them.
      if (line.typed[0] != '+') at = done;
      else at = typed;
    }
    EXPECT_NE(trace.find("Signal 15: shutting down"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Shutdown complete"), std::string::npos) << trace;
  }
}

}  // namespace
