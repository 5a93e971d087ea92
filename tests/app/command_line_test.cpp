// "-player NAME" on the command line: letter case of the switch, a trailing switch, creating a
// missing profile, and the front end's first screen.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "support/profile_folders.h"

namespace {

using Log = std::vector<std::string>;

class CommandLineTest : public ::testing::Test {
 protected:
  testing_support::ProfileFolders folders;
  testing_support::RecordedSubsystems recorded;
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

TEST_F(CommandLineTest, UpperCaseSwitchCreatesAndSelectsTheProfile) {
  ParseCommandLine("-PLAYER Commander");
  EXPECT_TRUE(GetCurrentPlayerName() == u"Commander");
  // The selected profile's options reach the music stream.
  EXPECT_EQ(calllog::Take(), (Log{"SelectPlayerProfile", "CreatePlayerProfile",
                                  "SelectPlayerProfile", "SetStreamEnabled", "MarkProfileChosen"}));
  EXPECT_EQ(frontEndState.load() & 0xFFFF, 1u);
}

TEST_F(CommandLineTest, KnownProfileIsSelectedWithoutCreating) {
  ASSERT_TRUE(playerProfiles->CreatePlayerProfile(u"Scout"));
  calllog::Take();
  ParseCommandLine("  -player   Scout  ");
  EXPECT_EQ(calllog::Take(), (Log{"SelectPlayerProfile", "SetStreamEnabled", "MarkProfileChosen"}));
  EXPECT_TRUE(GetCurrentPlayerName() == u"Scout");
}

TEST_F(CommandLineTest, LinesThatChooseNothing) {
  for (const char* line : {"", "-player", "-window -player", "player Commander", "-playerX a"}) {
    ParseCommandLine(line);
    EXPECT_TRUE(calllog::Take().empty()) << line;
    EXPECT_TRUE(GetCurrentPlayerName().IsEmpty()) << line;
  }
  ParseCommandLine(nullptr);
  EXPECT_TRUE(calllog::Take().empty());
}

TEST_F(CommandLineTest, ScanGoesOnAfterTheName) {
  ParseCommandLine("-player -player -player Last");
  // "-player" names the first profile; the scan resumes after it at "-player Last".
  EXPECT_TRUE(GetCurrentPlayerName() == u"Last");
}

TEST_F(CommandLineTest, UnusableNameSelectsNothing) {
  ParseCommandLine("-player @outside");
  EXPECT_TRUE(GetCurrentPlayerName().IsEmpty());
  const Log log = calllog::Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "MarkProfileChosen"), 0);
  // A name that would leave the players' folder gets a folder inside it.
  ParseCommandLine("-player ..\\outside");
  EXPECT_TRUE(GetCurrentPlayerName() == u"..\\outside");
  EXPECT_TRUE(GetCurrentProfileFolder() == "Players\\.._outside\\");
}

TEST_F(CommandLineTest, ChosenFirstScreenIsKept) {
  frontEndState = 0x00070005;
  ParseCommandLine("-player Commander");
  EXPECT_EQ(frontEndState.load(), 0x00070005u);
  frontEndState = 0x00070000;
  ParseCommandLine("-player Commander");
  EXPECT_EQ(frontEndState.load(), 0x00070001u);
}

TEST(JoinCommandLineTest, ArgumentsAreJoinedWithBlanks) {
  char program[] = "orvanta";
  char a[] = "-player";
  char b[] = "Commander";
  char* argv[] = {program, a, b, nullptr};
  EXPECT_EQ(JoinCommandLine(3, argv), "-player Commander");
  EXPECT_EQ(JoinCommandLine(1, argv), "");
}

}  // namespace
