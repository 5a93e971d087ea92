// The game's arguments: each kept whole, the folder options, what is refused and why, and
// choosing the player profile "-player" names.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/crash_report.h"
#include "core/installation_check.h"
#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "platform/host_info.h"
#include "platform/registry.h"
#include "render/frame_capture.h"
#include "app/installation_fixture.h"
#include "support/call_log.h"
#include "support/profile_folders.h"
#include "support/recorded_subsystems.h"
#include "support/scoped_setting.h"
#include "support/temp_folder.h"

namespace {

using Log = std::vector<std::string>;
using Action = CommandLineOptions::Action;
// The folder tests query this key under both roots, and one of them also writes it into
// machine.reg by hand, so the reading and the writing have to name the same path.
constexpr const char* kFileSystemKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// Puts a program name in front, because ReadCommandLine takes the count and array in the form main
// receives them. The list is taken by value, so the insert leaves the caller's own list alone and
// a failure message can still print it as written.
CommandLineOptions Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "orvanta");
  return ReadCommandLine(int(arguments.size()), arguments.data());
}

// One command line and what reading it must give. The refusal is empty unless the action is
// Refuse, and a refused line expects no player.
struct ReadCase {
  std::vector<const char*> arguments;
  Action action;
  std::string player;
  std::string refusal;
};

// Arguments are judged from left to right, and the first one that settles the outcome wins:
// "--version --bogus" prints the version, while "--bogus --help" is refused. Letter case is
// ignored for "-player" but not for the double-dash options, so "-PLAYER" is taken and "--HELP" is
// not. In the row of four, the first "-player" takes the second as its value and the third takes
// "Last".
TEST(ReadCommandLineTest, ArgumentsStayWholeAndStrangersAreRefused) {
  const ReadCase cases[] = {
      {{}, Action::Play, "", ""},
      {{"-player", "Ann Lee"}, Action::Play, "Ann Lee", ""},
      {{"-PLAYER", "Commander"}, Action::Play, "Commander", ""},
      {{"-player=Ann Lee"}, Action::Play, "Ann Lee", ""},
      // The value is the next argument whatever it looks like; the last "-player" wins.
      {{"-player", "-player", "-player", "Last"}, Action::Play, "Last", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--version"}, Action::Version, "", ""},
      {{"--version", "--bogus"}, Action::Version, "", ""},
      {{"--bogus", "--help"}, Action::Refuse, "", "unknown option --bogus"},
      {{"--bogus"}, Action::Refuse, "", "unknown option --bogus"},
      {{"-window", "-player"}, Action::Refuse, "", "unknown option -window"},
      {{"-playerX", "a"}, Action::Refuse, "", "unknown option -playerX"},
      {{"--data-dirs", "a"}, Action::Refuse, "", "unknown option --data-dirs"},
      {{"--HELP"}, Action::Refuse, "", "unknown option --HELP"},
      {{"player", "Commander"}, Action::Refuse, "", "unexpected argument player"},
      {{"-player"}, Action::Refuse, "", "-player needs a value"},
      {{"-player", ""}, Action::Refuse, "", "-player needs a value"},
      {{"--data-dir"}, Action::Refuse, "", "--data-dir needs a value"},
      {{"--output-dir="}, Action::Refuse, "", "--output-dir needs a value"},
  };
  for (const ReadCase& c : cases) {
    std::string line;
    // Brackets around each argument keep an empty one visible in a failure message, as " []", and
    // show where one with a space begins and ends.
    for (const char* a : c.arguments) line += std::string(" [") + a + "]";
    const CommandLineOptions options = Read(c.arguments);
    EXPECT_EQ(options.action, c.action) << line;
    EXPECT_EQ(options.player, c.player) << line;
    EXPECT_EQ(options.refusal, c.refusal) << line;
  }
}

TEST(ReadCommandLineTest, FolderOptionsTakeTheNextArgumentOrTheTextAfterTheSign) {
  // Both spellings are mixed in one line, with spaces in two of the paths, and a relative path has
  // to come back as it was typed.
  const CommandLineOptions options =
      Read({"--data-dir", "/my data", "--config-dir=/c d", "--output-dir", "out", "-player", "A"});
  EXPECT_EQ(options.action, Action::Play);
  EXPECT_EQ(options.dataFolder, "/my data");
  EXPECT_EQ(options.configFolder, "/c d");
  EXPECT_EQ(options.outputFolder, "out");
  EXPECT_EQ(options.player, "A");
}

TEST(ReadCommandLineTest, HelpNamesEveryOptionAndVersionTheBuild) {
  for (const char* option : {"-player NAME", "--data-dir PATH", "--config-dir PATH",
                             "--output-dir PATH", "--help", "--version"}) {
    // The search text includes the value's placeholder, so a usage text that names the option but
    // not its value fails too.
    EXPECT_NE(CommandLineUsage().find(option), std::string::npos) << option;
  }
  EXPECT_EQ(VersionLine(), "orvanta " ORVANTA_TEST_VERSION "\n");
}

// Settings without a DataPath, as a user without a hand-written machine.reg has them.
class FolderOptionsTest : public ::testing::Test {
 protected:
  // The data folder gets one file, so that it is not an empty folder when the options are applied.
  void SetUp() override {
    mkdir(folder.Host("data").c_str(), 0700);
    testing_support::TempFolder::WriteText(folder.Host("data/Installed.txt"), "data\n");
  }
  // ApplyFolderOptions changes state of the whole process, which would otherwise reach the next
  // test. The run's values are cleared and the config folder is put back before the reload, so
  // that the reload starts from both.
  void TearDown() override {
    // A run without an output folder sent its logs to the user's state folder.
    SetTraceLogFolder(nullptr);
    SetCrashReportFolder(nullptr);
    SetScreenshotFolder(nullptr);
    platform::RegistryClearRunValues();
    setenv("ORVANTA_CONFIG_DIR", folder.ConfigHost().c_str(), 1);
    platform::RegistryReload();
  }
  static std::string Setting(platform::RegistryRoot root, const char* name) {
    std::string text = "<none>";
    platform::RegistryQueryString(root, kFileSystemKey, name, &text);
    return text;
  }
  // Declared ahead of the settings below because members are initialised in order of declaration
  // and home takes its path from this folder.
  testing_support::TempFolder folder;
  // The user's own folders stand in this test's folder.
  const testing_support::ScopedSetting home{"HOME", folder.Host("home").c_str()};
  // With neither of these variables set, the data and state folders are looked for under HOME, in
  // .local/share and .local/state.
  const testing_support::ScopedSetting noData{"XDG_DATA_HOME", nullptr};
  const testing_support::ScopedSetting noState{"XDG_STATE_HOME", nullptr};
};

TEST_F(FolderOptionsTest, WithoutAnOutputFolderTheUsersDataAndStateFoldersTakeTheFiles) {
  CommandLineOptions options;
  options.dataFolder = folder.Host("data");
  std::string problem;
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(Setting(platform::RegistryRoot::CurrentUser, "OutputDir"), folder.Game("home/.local/share/orvanta"));
  EXPECT_EQ(std::string(TraceLogPath().Text()),
            folder.Game("home/.local/state/orvanta") + "\\" + platform::ComputerName() + "-Trace.txt");
  struct stat info {};
  EXPECT_EQ(stat(folder.Host("home/.local/state/orvanta/Screenshots").c_str(), &info), 0);
  // An output folder of the command line's takes them all again.
  options.outputFolder = folder.Host("out");
  // The same options are applied a second time within one run, so the second call has to replace
  // what the first one set.
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(Setting(platform::RegistryRoot::CurrentUser, "OutputDir"), folder.Game("out"));
  EXPECT_EQ(std::string(TraceLogPath().Text()).find(folder.Game("home")), std::string::npos) << TraceLogPath().Text();
}

TEST_F(FolderOptionsTest, TheDataFolderBecomesThisRunsDataPath) {
  // Checked first, since the same question answered with true further down would otherwise prove
  // nothing.
  ASSERT_FALSE(IsFileSystemInstalled());
  CommandLineOptions options;
  // The added slash must not reach the stored value: the path ends in "data/>", not "data//>".
  options.dataFolder = folder.Host("data") + "/";
  std::string problem;
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"), folder.Game("data") + "/>");
  EXPECT_TRUE(IsFileSystemInstalled());
  // Read ahead of the user's own file too, and never written into it.
  EXPECT_EQ(Setting(platform::RegistryRoot::CurrentUser, "DataPath"), folder.Game("data") + "/>");
  // The value belongs to the run and not to a file, so reading the files again must not lose it.
  platform::RegistryReload();
  EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"), folder.Game("data") + "/>");
  EXPECT_EQ(testing_support::TempFolder::ReadText(folder.ConfigHost("machine.reg")), "<missing>");
}

TEST_F(FolderOptionsTest, TheOutputFolderIsMadeSetAndSearchedAfterTheData) {
  CommandLineOptions options;
  options.dataFolder = folder.Host("data");
  // Neither "new" nor "out" exists yet, so both levels have to be made.
  options.outputFolder = folder.Host("new/out");
  std::string problem;
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  struct stat info {};
  EXPECT_EQ(stat(folder.Host("new/out").c_str(), &info), 0);
  EXPECT_EQ(Setting(platform::RegistryRoot::CurrentUser, "OutputDir"), folder.Game("new/out"));
  // Empty, it is not searched: the start would report it as naming no files.
  EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"), folder.Game("data") + "/>");
  mkdir(folder.Host("new/out/Players").c_str(), 0700);
  // An empty subfolder is enough for the output folder to be searched. The path is built afresh on
  // each call: had the second call added to the first one's result, the data folder would stand in
  // it twice.
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"),
            folder.Game("data") + "/>;" + folder.Game("new/out") + "/>");
}

TEST_F(FolderOptionsTest, TheOutputFolderAloneAddsToTheStoredDataPath) {
  testing_support::TempFolder::WriteText(
      folder.ConfigHost("machine.reg"),
      std::string("REGEDIT4\n\n[") + kFileSystemKey + "]\n\"DataPath\"=\"" +
          testing_support::RegEscape(folder.Game("data") + "/>") + "\"\n");
  // The file was written after the settings had been read, so it counts only once they are read
  // again.
  platform::RegistryReload();
  mkdir(folder.Host("out").c_str(), 0700);
  // Without a file in it the output folder would be left out of the search path.
  testing_support::TempFolder::WriteText(folder.Host("out/Save.sav"), "save\n");
  CommandLineOptions options;
  options.outputFolder = folder.Host("out");
  std::string problem;
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"),
            folder.Game("data") + "/>;" + folder.Game("out") + "/>");
}

TEST_F(FolderOptionsTest, TheConfigFolderIsWhereTheSettingsAreRead) {
  CommandLineOptions options;
  options.configFolder = folder.Host("settings");
  std::string problem;
  ASSERT_TRUE(ApplyFolderOptions(options, &problem)) << problem;
  EXPECT_EQ(platform::ConfigFolder(), folder.Host("settings"));
}

TEST_F(FolderOptionsTest, UnusableFoldersAreRefusedWithTheirReason) {
  // This folder exists, so its refusal comes from the name: the semicolon is what separates the
  // entries of DataPath.
  mkdir(folder.Host("a;b").c_str(), 0700);
  // A plain file serves two rows: named as the data folder it is not a folder, and as the parent
  // of the output folder nothing can be made inside it.
  testing_support::TempFolder::WriteText(folder.Host("file"), "x");
  struct Case {
    std::string data;
    std::string output;
    std::string reason;
  };
  const Case cases[] = {
      {folder.Host("missing"), "", "--data-dir " + folder.Host("missing") + ": no such folder"},
      {folder.Host("file"), "", "--data-dir " + folder.Host("file") + ": no such folder"},
      {folder.Host("a;b"), "", "--data-dir " + folder.Host("a;b") + ": the game cannot name"},
      {"", folder.Host("file/out"), "--output-dir " + folder.Host("file/out") + ": cannot be made"},
  };
  for (const Case& c : cases) {
    CommandLineOptions options;
    options.dataFolder = c.data;
    options.outputFolder = c.output;
    std::string problem;
    EXPECT_FALSE(ApplyFolderOptions(options, &problem)) << c.reason;
    // Finding the reason at position 0 means the message starts with it; whatever follows is left
    // open.
    EXPECT_EQ(problem.rfind(c.reason, 0), 0u) << problem;
    // A refusal must leave no search path behind, not even a partial one. The fixture is shared by
    // all rows, so a value left by one row would also show in the next.
    EXPECT_EQ(Setting(platform::RegistryRoot::LocalMachine, "DataPath"), "<none>") << c.reason;
  }
}

class ChoosePlayerProfileTest : public ::testing::Test {
 protected:
  testing_support::ProfileFolders folders;
  testing_support::RecordedSubsystems recorded;
  // The log is switched on last, so that the calls of the reset itself are not recorded; TearDown
  // switches it off first for the same reason.
  void SetUp() override {
    ResetPlayerProfiles();
    frontEndState = 0;
    calllog::Enable(true);
  }
  void TearDown() override {
    calllog::Enable(false);
    ResetPlayerProfiles();
    frontEndState = 0;
  }
};

TEST_F(ChoosePlayerProfileTest, AMissingProfileIsCreatedAndSelected) {
  // The name goes through the command line reader here, which ties the argument as typed to the
  // profile it ends up choosing.
  ChoosePlayerProfile(Read({"-PLAYER", "Ann Lee"}).player);
  EXPECT_TRUE(GetCurrentPlayerName() == u"Ann Lee");
  // The selected profile's options reach the music stream.
  EXPECT_EQ(calllog::Take(), (Log{"SelectPlayerProfile", "CreatePlayerProfile",
                                  "SelectPlayerProfile", "SetStreamEnabled", "MarkProfileChosen"}));
  // Only the low 16 bits are compared. They hold the screen, which moves from 0 to 1 once a
  // profile is chosen.
  EXPECT_EQ(frontEndState.load() & 0xFFFF, 1u);
}

TEST_F(ChoosePlayerProfileTest, AKnownProfileIsSelectedWithoutCreating) {
  ASSERT_TRUE(playerProfiles->CreatePlayerProfile(u"Scout"));
  // Taking the log empties it, so the calls that created the profile do not count in the
  // comparison below.
  calllog::Take();
  ChoosePlayerProfile("Scout");
  EXPECT_EQ(calllog::Take(), (Log{"SelectPlayerProfile", "SetStreamEnabled", "MarkProfileChosen"}));
  EXPECT_TRUE(GetCurrentPlayerName() == u"Scout");
}

TEST_F(ChoosePlayerProfileTest, NoNameChoosesNothing) {
  ChoosePlayerProfile("");
  EXPECT_TRUE(calllog::Take().empty());
  EXPECT_TRUE(GetCurrentPlayerName().IsEmpty());
}

TEST_F(ChoosePlayerProfileTest, UnusableNameSelectsNothing) {
  ChoosePlayerProfile("@outside");
  EXPECT_TRUE(GetCurrentPlayerName().IsEmpty());
  const Log log = calllog::Take();
  // Only the absence of the final step is required; the attempts to select or create that come
  // before it may be logged.
  EXPECT_EQ(std::count(log.begin(), log.end(), "MarkProfileChosen"), 0);
  // A name that would leave the players' folder gets a folder inside it.
  ChoosePlayerProfile("..\\outside");
  EXPECT_TRUE(GetCurrentPlayerName() == u"..\\outside");
  // The name is kept as given and only the folder differs: its backslash becomes an underscore, so
  // "..\outside" is one folder called ".._outside" and no longer a step upwards.
  EXPECT_TRUE(GetCurrentProfileFolder() == "Players\\.._outside\\");
}

TEST_F(ChoosePlayerProfileTest, ChosenFirstScreenIsKept) {
  // The low half is already 5, so a screen has been chosen and the whole value must stay as it is.
  frontEndState = 0x00070005;
  ChoosePlayerProfile("Commander");
  EXPECT_EQ(frontEndState.load(), 0x00070005u);
  // With the low half at 0 the first screen is filled in as 1, while the 7 in the high half
  // survives. The profile already exists by now, so this also covers choosing it again.
  frontEndState = 0x00070000;
  ChoosePlayerProfile("Commander");
  EXPECT_EQ(frontEndState.load(), 0x00070001u);
}

}  // namespace
