// The game binary's start-up checks and a whole headless run, each in a child process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/installation_fixture.h"
#include "app/virtual_display.h"
#include "platform/window.h"
#include "support/gl_device_fixture.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildRun;
using testing_support::Installation;
using testing_support::RunChild;
using testing_support::TempFolder;

const std::string kGame = testing_support::BuildTreePath(ORVANTA_GAME_BINARY);

ChildRun RunGame(const Installation& installation, const std::vector<std::string>& arguments = {},
                 const std::vector<std::string>& environment = {}) {
  return RunChild(kGame, arguments, environment, installation.folder.Host("output.txt"));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

u32 UserDword(const char* subkey, const char* name) {
  platform::RegistryReload();
  const std::string key = std::string(platform::kProductKey) + "\\" + subkey;
  u32 value = 0xDEADBEEF;
  platform::RegistryQueryDword(platform::RegistryRoot::CurrentUser, key.c_str(), name, &value);
  return value;
}

TEST(StartupTest, SecondCopySaysWhyItEnds) {
  Installation installation;
  platform::SingleInstanceGuard firstCopy;
  ASSERT_EQ(firstCopy.Acquire("Orvanta1"), platform::InstanceGuardState::Held);
  const ChildRun run = RunGame(installation);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.output, "Another copy of the game is running (it holds " +
                                       firstCopy.LockFilePath() + ")"))
      << run.output;
  EXPECT_EQ(TempFolder::ReadText(installation.TracePath()), "<missing>");
}

TEST(StartupTest, MissingDataPathNamesTheSettingAndLeavesNoLock) {
  Installation installation(false);
  const ChildRun run = RunGame(installation);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.output, "Game isn't properly installed.\nPlease reinstall program."))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "Error")) << run.output;
  EXPECT_TRUE(Contains(run.output, installation.folder.ConfigHost("machine.reg") +
                                       " has no \"DataPath\" under [" +
                                       platform::kProductKey + "\\FileSystem]"))
      << run.output;
  EXPECT_EQ(TempFolder::ReadText(installation.folder.ConfigHost("Orvanta1.lock")), "<missing>");
}

TEST(StartupTest, HeadlessRunReachesTheFrontEndAndQuits) {
  Installation installation;
  installation.WriteDataFile("autoexecEx.con", "QuitAfterFrames 50\n");
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 3\n");
  const ChildRun run = RunGame(installation);
  EXPECT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;

  const std::string trace = TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(Contains(trace, "Video back end: headless")) << trace;
  EXPECT_TRUE(Contains(trace, "Game mode 4")) << trace;
  EXPECT_TRUE(Contains(trace, "Shutdown complete")) << trace;
  const std::size_t extended = trace.find("File autoexecEx.con successfully read");
  const std::size_t plain = trace.find("File autoexec.con successfully read");
  ASSERT_NE(extended, std::string::npos) << trace;
  ASSERT_NE(plain, std::string::npos) << trace;
  EXPECT_LT(extended, plain);
}

TEST(StartupTest, EmptyUserScopeGainsTheBuiltInDefaults) {
  Installation installation;
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 1\n");
  ASSERT_EQ(RunGame(installation).exitCode, 0);
  struct Default {
    const char* subkey;
    const char* name;
    u32 value;
  };
  const Default defaults[] = {
      {"Processor", "CheckMMX", 1},      {"Sound", "Frequency", 22050},
      {"Sound", "SoundType", 2},         {"Sound", "HardwareChannels", 16},
      {"Sound", "SoftwareChannels", 16}, {"Sound", "SoftwareSound", 0},
      {"Intro", "ShowOnStart", 1},       {"Intro", "ShowSplash", 1},
  };
  for (const Default& d : defaults) {
    EXPECT_EQ(UserDword(d.subkey, d.name), d.value) << d.subkey << "\\" << d.name;
  }
}

// Each termination signal ends the run through its normal shutdown.
TEST(StartupTest, TerminationSignalsEndTheRunThroughItsShutdown) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Installation installation;
    const ChildRun run = RunChild(kGame, {}, {}, installation.folder.Host("output.txt"),
                                  {installation.TracePath(), "Game mode 4", signal});
    EXPECT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string trace = TempFolder::ReadText(installation.TracePath());
    EXPECT_TRUE(Contains(trace, "Signal " + std::to_string(signal) + ": shutting down")) << trace;
    EXPECT_TRUE(Contains(trace, "Shutdown complete")) << trace;
  }
}

// A data path that names nothing to read is no installation: the run ends at once, saying
// which element it could not use.
TEST(StartupTest, ADataPathNamingNothingIsRefusedWithItsElement) {
  enum Kind { kMissing, kFile, kEmptyFolder };
  for (Kind kind : {kMissing, kFile, kEmptyFolder}) {
    SCOPED_TRACE(kind);
    Installation installation(false);
    const std::string host = installation.folder.Host("named");
    if (kind == kFile) TempFolder::WriteText(host, "not a folder");
    if (kind == kEmptyFolder) mkdir(host.c_str(), 0700);
    const std::string element = installation.folder.Game("named") + "/>";
    TempFolder::WriteText(installation.folder.ConfigHost("machine.reg"),
                          "REGEDIT4\n\n[" + std::string(platform::kProductKey) +
                              "\\FileSystem]\n\"DataPath\"=\"" +
                              testing_support::RegEscape(element) + "\"\n");
    const ChildRun run = RunGame(installation);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "Game isn't properly installed.")) << run.output;
    EXPECT_TRUE(Contains(run.output, "element \"" + element + "\"")) << run.output;
  }
}

// Settings that are no regular file are refused by name instead of read (a FIFO would wait
// for a writer for ever); without its machine scope the game is not installed.
TEST(StartupTest, ASettingsFileThatIsNoRegularFileIsRefusedByName) {
  Installation installation;
  const std::string machine = installation.folder.ConfigHost("machine.reg");
  ASSERT_EQ(unlink(machine.c_str()), 0);
  ASSERT_EQ(mkfifo(machine.c_str(), 0600), 0);
  const ChildRun run = RunGame(installation);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(Contains(run.output, machine + ": is not a regular file, ignored")) << run.output;
}

// A user scope that cannot be written (here a folder in the file's place, which stops root as
// well as a read-only folder stops a user) leaves the display settings unstored: the message
// names the file as the cause.
TEST(StartupTest, AnUnwritableUserScopeIsNamedAsTheCause) {
  Installation installation;
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 1\n");
  const std::string user = installation.folder.ConfigHost("user.reg");
  ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
  const ChildRun run = RunGame(installation);
  EXPECT_TRUE(run.exited);
  EXPECT_TRUE(Contains(run.output, "No display device can be used.")) << run.output;
  EXPECT_TRUE(Contains(run.output, "\n" + user + ": cannot be written: ")) << run.output;
}

TEST(StartupTest, NoDisplayDeviceIsReportedAndEndsTheRun) {
  Installation installation;
  const ChildRun run = RunGame(installation, {}, {"ORVANTA_HEADLESS_DISPLAY=none"});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Contains(run.output, "No display device can be used.")) << run.output;
  EXPECT_FALSE(Contains(TempFolder::ReadText(installation.TracePath()), "Game mode 4"));
}

// The settings folder of the installation made read-only, and the game's command line that
// meets it as such: root writes any folder, so there the game runs as nobody, with the rest of
// the installation open to it.
std::vector<std::string> ReadOnlySettingsRun(const Installation& installation, std::string* program) {
  EXPECT_EQ(chmod(installation.folder.ConfigHost().c_str(), 0555), 0);
  *program = kGame;
  if (geteuid() != 0) return {};
  for (const char* below : {"", "data", "data/autoexec.con", "data/Installed.txt", "config/machine.reg"}) {
    chmod(installation.folder.Host(below).c_str(), std::string(below).find('.') != std::string::npos ? 0644 : 0755);
  }
  chmod(installation.folder.Host("out").c_str(), 0777);
  *program = "/usr/bin/setpriv";
  return {"--reuid=65534", "--regid=65534", "--clear-groups", kGame};
}

// A settings folder the user cannot write is named as the cause and the run fails, before the
// instance lock that lives there and before any later step reports the failure as something
// else.
TEST(StartupTest, AReadOnlySettingsFolderIsNamedAndTheRunFails) {
  Installation installation;
  installation.WriteDataFile("autoexec.con", "QuitAfterFrames 1\n");
  std::string program;
  const std::vector<std::string> arguments = ReadOnlySettingsRun(installation, &program);
  const ChildRun run = RunChild(program, arguments, {}, installation.folder.Host("output.txt"));
  const std::string config = installation.folder.ConfigHost();
  chmod(config.c_str(), 0700);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(Contains(run.output, "The game cannot keep its settings")) << run.output;
  EXPECT_TRUE(Contains(run.output, config + ": cannot be written: Permission denied")) << run.output;
  EXPECT_FALSE(Contains(run.output, "No display device can be used.")) << run.output;
  EXPECT_FALSE(Contains(TempFolder::ReadText(installation.TracePath()), "Game mode 4"));
}

// In a window the same refusal stands in a box until the player closes it; a termination
// signal meanwhile ends the run as it asks.
TEST(StartupTest, ASignalEndsTheRunWhileTheReadOnlySettingsBoxStands) {
  if (!platform::SdlBackEndBuilt()) GTEST_SKIP() << "built without SDL2";
  testing_support::VirtualDisplay display;
  if (display.name.empty()) {
    if (testing_support::InCi()) FAIL() << "Xvfb does not start in CI";
    GTEST_SKIP() << "no Xvfb";
  }
  Installation installation;
  std::string program;
  const std::vector<std::string> arguments = ReadOnlySettingsRun(installation, &program);
  const std::string output = installation.folder.Host("output.txt");
  testing_support::ChildSignal term{output, "The game cannot keep its settings", SIGTERM, 0, 20};
  const ChildRun run = RunChild(program, arguments,
                                {"DISPLAY=" + display.name, "ORVANTA_VIDEO=sdl", "LIBGL_ALWAYS_SOFTWARE=1"},
                                output, term);
  chmod(installation.folder.ConfigHost().c_str(), 0700);
  EXPECT_FALSE(run.exited) << "the box did not stand: " << run.output;
  EXPECT_EQ(run.signal, SIGTERM) << run.output;
}

}  // namespace
