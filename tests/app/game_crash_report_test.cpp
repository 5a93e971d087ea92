// The game binary as built (optimised in the default build) faulting deep in its own code: the
// crash report it leaves names the exception and walks the call stack through the game's frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/installation_fixture.h"
#include "demo_data/demo_folder.h"
#include "platform/host_info.h"
#include "support/source_tree.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(GameCrashReportTest, AFaultInARunningGameLeavesItsCallStackInTheReport) {
  testing_support::Installation installation;
  std::string error;
  ASSERT_TRUE(demo_data::WriteDemoFolder(
      {testing_support::SourceTreePath("data/demo"), installation.folder.Host("data"), "", ""}, error))
      << error;
  installation.WriteDataFile("autoexec.con",
                             "PauseGame 1\nStartGame DemoDuel\nRunTicks 20\n"
                             "SaveGame Save\\crash.sav crash\nQuit\n");
  // The preloaded library is no sanitized module; the address sanitizer must not ask it to be.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string before = sanitizer ? sanitizer : "";
  setenv("ASAN_OPTIONS", (before + (sanitizer ? ":" : "") + "verify_asan_link_order=0").c_str(), 1);
  const testing_support::ChildRun run = testing_support::RunChild(
      testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {},
      {"LD_PRELOAD=" + testing_support::BuildTreePath(ORVANTA_FAULT_ON_RENAME)},
      installation.folder.Host("output.txt"));
  if (sanitizer) setenv("ASAN_OPTIONS", before.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
  EXPECT_FALSE(run.exited) << "the fault ends the game by its signal\n" << run.output.substr(0, 4000);
  const std::string report = testing_support::TempFolder::ReadText(
      installation.folder.Host("out/" + platform::ComputerName() + ".err"));
  ASSERT_NE(report.find("Code: c0000005"), std::string::npos) << report;
  EXPECT_NE(report.find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << report;
  const size_t stack = report.find("Call stack:\r\n");
  ASSERT_NE(stack, std::string::npos) << report;
  // Past the fault's own module: the game's save, its console command and their callers.
  const std::string game = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);
  const std::string program = game.substr(game.rfind('/') + 1);
  const size_t gameFrames = report.find("/" + program + "    Timestamp: ", stack);
  ASSERT_NE(gameFrames, std::string::npos) << report;
  EXPECT_GE(Count(report.substr(gameFrames), "\r\n0x"), 3u) << report;
}

}  // namespace
