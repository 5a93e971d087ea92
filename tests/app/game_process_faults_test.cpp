// The game binary as built (optimised in the default build) meeting faults of its process in a
// running demo game: a fault deep in its own code leaves a crash report whose call stack walks
// the game's frames; a save onto a full disk is told and keeps the save it would replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "platform/host_info.h"
#include "support/small_filesystem.h"
#include "support/wd_archive_writer.h"
#include "support/source_tree.h"
#include "support/sanitizer_option.h"

namespace {

const std::string kFaultedGame = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);

void WriteFaultedGameData(const testing_support::Installation& installation) {
  std::string error;
  ASSERT_TRUE(testing_support::InstallDemoData(installation.folder.Host("data"), error)) << error;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(GameProcessFaultsTest, AFaultInARunningGameLeavesItsCallStackInTheReport) {
  testing_support::Installation installation;
  ASSERT_NO_FATAL_FAILURE(WriteFaultedGameData(installation));
  installation.WriteDataFile("autoexec.con",
                             "PauseGame 1\nStartGame DemoDuel\nRunTicks 20\n"
                             "SaveGame Save\\crash.sav crash\nQuit\n");
  // The preloaded library is no sanitized module; the address sanitizer must not ask it to be.
  const testing_support::ChildRun run = [&] {
    const testing_support::ScopedSanitizerOption unchecked("ASAN_OPTIONS", "verify_asan_link_order=0");
    return testing_support::RunChild(kFaultedGame, {},
                                     {"LD_PRELOAD=" + testing_support::BuildTreePath(ORVANTA_FAULT_ON_RENAME)},
                                     installation.folder.Host("output.txt"));
  }();
  EXPECT_FALSE(run.exited) << "the fault ends the game by its signal\n" << run.output.substr(0, 4000);
  const std::string report = testing_support::TempFolder::ReadText(
      installation.folder.Host("out/" + platform::ComputerName() + ".err"));
  ASSERT_NE(report.find("Code: c0000005"), std::string::npos) << report;
  // The player is told where the report lies, to send it.
  EXPECT_NE(run.output.find("Crash report written to " +
                            installation.folder.Host("out/" + platform::ComputerName() + ".err")),
            std::string::npos)
      << run.output.substr(0, 4000);
  EXPECT_NE(report.find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << report;
  const size_t stack = report.find("Call stack:\r\n");
  ASSERT_NE(stack, std::string::npos) << report;
  // Past the fault's own module: the game's save, its console command and their callers.
  const std::string program = kFaultedGame.substr(kFaultedGame.rfind('/') + 1);
  const size_t gameFrames = report.find("/" + program + "    Timestamp: ", stack);
  ASSERT_NE(gameFrames, std::string::npos) << report;
  EXPECT_GE(Occurrences(report.substr(gameFrames), "\r\n0x"), 3u) << report;
}

// The save folder on a small filesystem filled to its last page after a first save: the next
// save fails for lack of space, the player is told why in the game's messages (which the trace
// log also takes), the trace log has the save's own line, and the first save is as it was.
// Mounting needs root, as CI runs.
TEST(GameProcessFaultsTest, ASaveOntoAFullDiskIsToldAndKeepsThePreviousSave) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  testing_support::Installation installation;
  ASSERT_NO_FATAL_FAILURE(WriteFaultedGameData(installation));
  const std::string saves = installation.folder.Host("out/Save");
  mkdir(saves.c_str(), 0755);
  const testing_support::SmallFilesystem disk(saves, 512 * 1024);
  ASSERT_TRUE(disk.Mounted()) << "mount -t tmpfs: " << disk.Error();
  const auto play = [&](const char* description) {
    installation.WriteDataFile("autoexec.con", std::string("PauseGame 1\nStartGame DemoDuel\nRunTicks 20\n"
                                                           "SaveGame Save\\keep.sav ") +
                                                   description + "\nQuit\n");
    return testing_support::RunChild(kFaultedGame, {}, {}, installation.folder.Host("output.txt"));
  };
  ASSERT_EQ(play("first").exitCode, 0);
  const std::vector<u8> first = fixture::ReadHostFile(saves + "/keep.sav");
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(disk.FillWith("filler"));
  const testing_support::ChildRun run = play("second");
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
  const std::string trace = testing_support::TempFolder::ReadText(installation.TracePath());
  EXPECT_NE(trace.find("Save Save\\keep.sav failed: the file cannot be written: No space left on device"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("The game could not be saved: the file cannot be written: No space left on device"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("Shutdown complete"), std::string::npos) << trace;
  EXPECT_EQ(fixture::ReadHostFile(saves + "/keep.sav"), first);
  EXPECT_NE(access((saves + "/keep.sav.tmp").c_str(), F_OK), 0) << "no temporary file is left";
}

}  // namespace
