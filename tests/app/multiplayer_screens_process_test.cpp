// Two copies of the game, headless, each with its own settings and data folder, played through
// the multiplayer screens by the console's simulated user: Ann opens the provider page, takes
// the listen row to the session page and hosts "Game:<port>"; once her room is open, Bob types
// 127.0.0.1:<port> on his provider page and joins through the connecting dialog. Each then
// types a chat line, which must show in the other's room as "Name : text", literally. Then the
// start: Bob presses Ready, Ann Start; both rooms count down and both copies play the same
// skirmish, tick for tick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/demo_data_install.h"
#include "app/installation_fixture.h"
#include "support/child_process.h"
#include "support/process_trace_lines.h"
#include "support/sanitized_runs.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;
using testing_support::Installation;
using testing_support::TempFolder;

// The screens' points in screen pixels: the front end's 640-unit grid drawn at 1024 x 768.
// The main menu's Multiplayer, the provider page's TCP/IP row, its address field and Initialize,
// the session page's name field and Create, a room's chat input.
constexpr const char* kToProviderPage =
    "MaxFrameRate 30\nWaitFrames 10\nClickAt 278,491\nWaitFrames 20\nClickAt 248,166\nWaitFrames 10\n";
constexpr const char* kInitialize = "ClickAt 278,555\n";
constexpr const char* kChatInput = "ClickAt 232,565\nWaitFrames 5\n";
// Both copies log the game's hash each tick and quit after this one.
constexpr int kScreensQuitTick = 1000;
const std::string kScreensHashLog =
    "LogicClockScale 10\nHashLog hash.txt\nQuitAtTick " + std::to_string(kScreensQuitTick) + "\n";
// The host's Start and the joiner's Ready share their place.
constexpr const char* kStartOrReadyClick = "ClickAt 360,685\n";

// Ann's line goes again every two seconds, as Bob arrives some time after her room opens.
std::string HostScript(unsigned port) {
  std::string script = kToProviderPage;
  script += kInitialize;
  script += "WaitFrames 20\nClickAt 248,454\nWaitFrames 5\nTypeText Game:" + std::to_string(port) +
            "\nWaitFrames 5\nClickAt 576,454\nWaitFrames 20\n";
  script += kChatInput;
  for (int i = 0; i < 60; ++i) script += "TypeText hello from Ann\nPressKey 13\nWaitFrames 60\n";
  return script;
}

// A click in the address field drops its list down and a second one closes it, leaving the
// field with the keys: End and backspaces take "Listen for connection" away.
std::string JoinScript(unsigned port) {
  std::string script = kToProviderPage;
  script += "ClickAt 248,341\nWaitFrames 5\nClickAt 248,341\nWaitFrames 5\nPressKey 35\n";
  for (int i = 0; i < 24; ++i) script += "PressKey 8\n";
  script += "TypeText 127.0.0.1:" + std::to_string(port) + "\nWaitFrames 5\n";
  script += kInitialize;
  script += "WaitFrames 60\n";
  script += kChatInput;
  script += "TypeText 50%d %s\nPressKey 13\n";
  return script;
}

// Ann hosts as above and presses Start every second; it is enabled once Bob is ready.
// The host's clock times the countdown: ten times as fast, its six steps still go to both rooms.
std::string HostStartScript(unsigned port) {
  std::string script = "FrontEndClockScale 10\n" + kScreensHashLog + kToProviderPage;
  script += kInitialize;
  script += "WaitFrames 20\nClickAt 248,454\nWaitFrames 5\nTypeText Game:" + std::to_string(port) +
            "\nWaitFrames 5\nClickAt 576,454\nWaitFrames 20\n";
  for (int i = 0; i < 60; ++i) script += std::string(kStartOrReadyClick) + "WaitFrames 30\n";
  return script;
}

// Bob's line in the game, at a tick of it: Enter over the view opens the console entry, Enter
// again sends the line to every player.
constexpr const char* kBobsGameLine = "good game from Bob";
std::string ChatInTheGame() {
  const std::string at = "AtTick 300 ";
  return at + "PointerMove 400, 300\n" + at + "PressKey 13\n" + at + "WaitFrames 3\n" + at + "TypeText " +
         kBobsGameLine + "\n" + at + "WaitFrames 1\n" + at + "PressKey 13\n";
}

// Bob joins by address as above and presses Ready once the host's room has reached him; in the
// game he says a line.
std::string JoinReadyScript(unsigned port) {
  std::string script = kScreensHashLog + ChatInTheGame() + kToProviderPage;
  script += "ClickAt 248,341\nWaitFrames 5\nClickAt 248,341\nWaitFrames 5\nPressKey 35\n";
  for (int i = 0; i < 24; ++i) script += "PressKey 8\n";
  script += "TypeText 127.0.0.1:" + std::to_string(port) + "\nWaitFrames 5\n";
  script += kInitialize;
  script += "WaitFrames 90\n";
  script += kStartOrReadyClick;
  return script;
}

// The trace's lines that begin with prefix, without their line ends.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  return testing_support::Starting(testing_support::LinesOf(text), prefix);
}


class MultiplayerScreensProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(host.folder.Host("data"), error)) << error;
    std::filesystem::copy(host.folder.Host("data"), join.folder.Host("data"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    host.SkipIntro();
    join.SkipIntro();
    setenv("ORVANTA_GFX", "null", 1);
    setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
    unsetenv("ORVANTA_NET_FAULTS");
    unsetenv("ORVANTA_NET_FAULTS_FILE");
  }

  static void Start(Installation& peer, std::unique_ptr<ChildProcess>& game, const char* name) {
    setenv("ORVANTA_CONFIG_DIR", peer.folder.ConfigHost().c_str(), 1);
    game = std::make_unique<ChildProcess>();
    ASSERT_TRUE(game->Start(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {"-player", name}));
  }
  static std::string Trace(const Installation& peer) { return TempFolder::ReadText(peer.TracePath()); }
  static std::string Hashes(const Installation& peer) { return TempFolder::ReadText(peer.folder.Host("out/hash.txt")); }
  // True once the peer's trace holds the line; false after the time limit.
  static bool WaitForTrace(const Installation& peer, const std::string& line, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 100) {
      if (Trace(peer).find(line) != std::string::npos) return true;
      usleep(100000);
    }
    return false;
  }

  Installation host, join;
  std::unique_ptr<ChildProcess> hostGame, joinGame;
};

TEST_F(MultiplayerScreensProcessTest, AnnHostsBobJoinsByAddressAndEachSeesTheOthersChatLine) {
  const unsigned port = 24000 + unsigned(getpid() * 13 + 5) % 20000;
  host.WriteDataFile("autoexec.con", HostScript(port));
  join.WriteDataFile("autoexec.con", JoinScript(port));
  // The sanitized build's frames are many times slower.
  const int limitMs = testing_support::FullOrSampled(30000, 120000);
  ASSERT_NO_FATAL_FAILURE(Start(host, hostGame, "Ann"));
  ASSERT_TRUE(WaitForTrace(host, "Front-end screen ff06", limitMs)) << "Ann's room:\n" << Trace(host);
  ASSERT_NO_FATAL_FAILURE(Start(join, joinGame, "Bob"));
  ASSERT_TRUE(WaitForTrace(join, "Front-end screen ff07", limitMs)) << "Bob's room:\n" << Trace(join);
  EXPECT_TRUE(WaitForTrace(join, "Room chat shown: Ann : ", limitMs)) << Trace(join);
  EXPECT_TRUE(WaitForTrace(host, "Room chat shown: Bob : ", limitMs)) << Trace(host);
  const std::string hostTrace = Trace(host), joinTrace = Trace(join);
  // The host's path: the provider page, the session page, the room; the joiner's went from the
  // provider page straight to its room.
  for (const char* screen : {"Front-end screen ff04", "Front-end screen ff05", "Front-end screen ff06"})
    EXPECT_NE(hostTrace.find(screen), std::string::npos) << screen;
  EXPECT_NE(joinTrace.find("Front-end screen ff04"), std::string::npos);
  EXPECT_EQ(joinTrace.find("Front-end screen ff05"), std::string::npos) << "a typed address joins at once";
  EXPECT_EQ(joinTrace.find("translate"), std::string::npos) << "every text shown is translated";
  // Each line as it was typed: Bob's format signs shown as themselves, once.
  EXPECT_EQ(LinesStarting(hostTrace, "Room chat shown: Bob : "), std::vector<std::string>{"Room chat shown: Bob : 50%d %s"});
  const std::vector<std::string> fromAnn = LinesStarting(joinTrace, "Room chat shown: Ann : ");
  ASSERT_FALSE(fromAnn.empty());
  for (const std::string& line : fromAnn) EXPECT_EQ(line, "Room chat shown: Ann : hello from Ann");
  hostGame->Kill();
  joinGame->Kill();
}

TEST_F(MultiplayerScreensProcessTest, BobIsReadyAnnStartsBothRoomsCountDownAndBothGamesStart) {
  const unsigned port = 24000 + unsigned(getpid() * 17 + 3) % 20000;
  host.WriteDataFile("autoexec.con", HostStartScript(port));
  join.WriteDataFile("autoexec.con", JoinReadyScript(port));
  const int limitMs = testing_support::FullOrSampled(40000, 160000);
  ASSERT_NO_FATAL_FAILURE(Start(host, hostGame, "Ann"));
  ASSERT_TRUE(WaitForTrace(host, "Front-end screen ff06", limitMs)) << "Ann's room:\n" << Trace(host);
  ASSERT_NO_FATAL_FAILURE(Start(join, joinGame, "Bob"));
  // Each logic batch waits for a new frame, and the sanitized build's frames are many times slower.
  const int waitMs = testing_support::FullOrSampled(90000, 300000);
  EXPECT_EQ(hostGame->Wait(waitMs), 0) << Trace(host);
  EXPECT_EQ(joinGame->Wait(waitMs), 0) << Trace(join);
  for (const Installation* peer : {&host, &join}) {
    const std::string trace = Trace(*peer);
    EXPECT_EQ(LinesStarting(trace, "Room countdown shown: "),
              (std::vector<std::string>{"Room countdown shown: 5", "Room countdown shown: 4", "Room countdown shown: 3",
                                        "Room countdown shown: 2", "Room countdown shown: 1",
                                        "Room countdown shown: The game starts"}))
        << trace;
    EXPECT_EQ(LinesStarting(trace, "Network game started from the room: "),
              std::vector<std::string>{"Network game started from the room: 1"});
    EXPECT_EQ(LinesStarting(trace, "Quit after tick ").size(), 1u) << trace;
    // Bob's line reached the message log of both, his own included.
    EXPECT_EQ(LinesStarting(trace, std::string("Bob : ") + kBobsGameLine).size(), 1u) << trace;
  }
  // Both played the same game: the hash of every tick agrees.
  const std::vector<std::string> hashes = testing_support::HashesUpTo(Hashes(host), kScreensQuitTick);
  ASSERT_EQ(hashes.size(), size_t(kScreensQuitTick));
  EXPECT_EQ(testing_support::HashesUpTo(Hashes(join), kScreensQuitTick), hashes);
  hostGame->Kill();
  joinGame->Kill();
}

}  // namespace
