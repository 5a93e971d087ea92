// SPDX-License-Identifier: GPL-3.0-or-later
// The game binary as a user starts it: what "--help", "--version" and a stranger print, on
// which stream and with which exit status, a start on a data folder named only on the
// command line with a player name holding a blank, and where a run's files go when nothing
// names an output folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/scoped_setting.h"
#include "support/source_tree.h"

extern char** environ;

namespace {

const std::string kGame = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);

struct Printed {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the game to its end with standard output and standard error kept apart, started in
// the working folder when one is given.
Printed RunGame(const testing_support::TempFolder& folder, std::vector<std::string> arguments,
                const std::string& workingFolder = "") {
  arguments.insert(arguments.begin(), kGame);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = folder.Host("stdout.txt");
  const std::string err = folder.Host("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = 0;
  Printed printed;
  const int spawned = posix_spawn(&pid, kGame.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return printed;
  int status = 0;
  waitpid(pid, &status, 0);
  printed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  printed.out = testing_support::TempFolder::ReadText(out);
  printed.err = testing_support::TempFolder::ReadText(err);
  return printed;
}

struct PrintCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string outStart;
  std::string errStart;
};

TEST(CommandLineProcessTest, HelpVersionAndStrangersPrintAndEndAtOnce) {
  const PrintCase cases[] = {
      {{"--help"}, 0, "Usage: orvanta [OPTION]...\n", ""},
      {{"-player", "A", "--version"}, 0, "orvanta " ORVANTA_TEST_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "orvanta: unknown option --bogus\nTry 'orvanta --help'.\n"},
      {{"-player"}, 2, "", "orvanta: -player needs a value\n"},
  };
  for (const PrintCase& c : cases) {
    // No settings and no data: none of these reads them.
    testing_support::TempFolder folder;
    const Printed printed = RunGame(folder, c.arguments);
    EXPECT_EQ(printed.exitCode, c.exitCode) << c.arguments[0] << "\n" << printed.err;
    EXPECT_EQ(printed.out.rfind(c.outStart, 0), 0u) << c.arguments[0] << "\n" << printed.out;
    EXPECT_EQ(printed.err.rfind(c.errStart, 0), 0u) << c.arguments[0] << "\n" << printed.err;
    if (c.outStart.empty()) {
      EXPECT_EQ(printed.out, "") << c.arguments[0];
    }
    if (c.errStart.empty()) {
      EXPECT_EQ(printed.err, "") << c.arguments[0];
    }
    EXPECT_EQ(testing_support::TempFolder::ReadText(folder.ConfigHost("user.reg")), "<missing>");
  }
}

TEST(CommandLineProcessTest, ADataFolderOnTheCommandLineStartsTheGameAsNamedPlayer) {
  testing_support::Installation installation(/*withDataPath=*/false);
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 3\n");
  const std::string output = installation.folder.Host("fresh/out");
  const Printed printed = RunGame(installation.folder, {"--data-dir", installation.folder.Host("data"),
                                                        "--output-dir", output, "-player", "Ann Lee"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // The output folder, new and empty, is not reported as a search that finds nothing.
  EXPECT_EQ(printed.err.find("names no folder"), std::string::npos) << printed.err;
  const std::string trace =
      testing_support::TempFolder::ReadText(output + "/" + platform::ComputerName() + "-Trace.txt");
  EXPECT_EQ(trace.rfind("orvanta " ORVANTA_TEST_VERSION "\r\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("Shutdown complete"), std::string::npos) << trace;
  struct stat info {};
  EXPECT_EQ(stat((output + "/Players/Ann Lee").c_str(), &info), 0);
  EXPECT_EQ(stat((output + "/Players/Ann").c_str(), &info), -1);
  EXPECT_EQ(stat(installation.folder.Host("out/Players").c_str(), &info), -1);
}

TEST(CommandLineProcessTest, AMissingDataFolderIsToldBeforeAnythingStarts) {
  testing_support::Installation installation(/*withDataPath=*/false);
  const Printed printed = RunGame(installation.folder, {"--data-dir", installation.folder.Host("none")});
  EXPECT_EQ(printed.exitCode, 2);
  EXPECT_EQ(printed.err, "orvanta: --data-dir " + installation.folder.Host("none") + ": no such folder\n");
  EXPECT_EQ(testing_support::TempFolder::ReadText(installation.TracePath()), "<missing>");
}

// The names a folder holds.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// With no output folder in the settings or on the command line, a run writes nothing into the
// folder it was started in: the player's profile goes to the user's data folder, the trace log
// to the user's state folder, which keeps the logs of the last five runs, and the screenshots to
// its Screenshots folder.
TEST(CommandLineProcessTest, WithoutAnOutputFolderFilesGoWhereLinuxKeepsThemAndFiveLogsStay) {
  testing_support::Installation installation(/*withDataPath=*/false);
  // Each run takes a screenshot (Print Screen) and quits once it is written.
  installation.WriteDataFile("autoexec.con", "PressKey 44\nWaitTrace Screenshot\nAfterInput Quit\n");
  testing_support::TempFolder::WriteText(
      installation.folder.ConfigHost("machine.reg"),
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Graphics\\Textures]\n"
      "\"ManualAdjust\"=dword:00000001\n");
  const std::string home = installation.folder.Host("home");
  const std::string started = installation.folder.Host("started here");
  mkdir(home.c_str(), 0700);
  mkdir(started.c_str(), 0700);
  const testing_support::ScopedSetting homeSetting("HOME", home.c_str());
  const testing_support::ScopedSetting noData("XDG_DATA_HOME", nullptr);
  const testing_support::ScopedSetting noState("XDG_STATE_HOME", nullptr);
  const std::string log = platform::ComputerName() + "-Trace";
  const std::string state = home + "/.local/state/orvanta";
  for (int run = 1; run <= 6; ++run) {
    const Printed printed =
        RunGame(installation.folder, {"--data-dir", installation.folder.Host("data"), "-player", "Ann"}, started);
    ASSERT_EQ(printed.exitCode, 0) << "run " << run << ": " << printed.err;
    EXPECT_EQ(Entries(started), std::vector<std::string>{}) << "run " << run;
    std::vector<std::string> logs;
    for (const std::string& name : Entries(state))
      if (name.rfind(log, 0) == 0) logs.push_back(name);
    EXPECT_EQ(logs.size(), size_t(std::min(run, 5))) << "run " << run;
  }
  EXPECT_EQ(Entries(state), (std::vector<std::string>{"Screenshots", log + ".1.txt", log + ".2.txt", log + ".3.txt",
                                                      log + ".4.txt", log + ".txt"}));
  EXPECT_EQ(Entries(state + "/Screenshots"),
            (std::vector<std::string>{"SShot000.bmp", "SShot001.bmp", "SShot002.bmp", "SShot003.bmp",
                                      "SShot004.bmp", "SShot005.bmp"}));
  const std::string newest = testing_support::TempFolder::ReadText(state + "/" + log + ".txt");
  EXPECT_NE(newest.find("Shutdown complete"), std::string::npos) << newest;
  struct stat info {};
  EXPECT_EQ(stat((home + "/.local/share/orvanta/Players/Ann").c_str(), &info), 0);
  EXPECT_EQ(stat(installation.folder.Host("out/Players").c_str(), &info), -1);
}

}  // namespace
