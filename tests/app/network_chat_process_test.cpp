// SPDX-License-Identifier: GPL-3.0-or-later
// Chat in a running network game, as two people type it: two copies of the game on ENet at
// 127.0.0.1 play the demo skirmish; at a game tick each opens the console entry over the view,
// types a line and sends it to everyone. Each line appears in the message log of both, the
// sender's own included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
using testing_support::Installation;
using testing_support::LinesOf;
using testing_support::Starting;
using testing_support::TempFolder;

constexpr int kChatPeers = 2;
constexpr int kChatTick = 300;
constexpr int kChatQuitTick = 900;

class NetworkChatProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(peers[0].folder.Host("data"), error)) << error;
    std::filesystem::copy(peers[0].folder.Host("data"), peers[1].folder.Host("data"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

  void StartPeer(int i, const std::string& name) {
    setenv("ORVANTA_CONFIG_DIR", peers[i].folder.ConfigHost().c_str(), 1);
    games[i] = std::make_unique<ChildProcess>();
    ASSERT_TRUE(games[i]->Start(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {"-player", name}));
  }
  bool JoinerArrives(int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 100) {
      if (Trace(1).find("Joined the room of") != std::string::npos) return true;
      usleep(100000);
    }
    return false;
  }
  std::string Trace(int i) const { return TempFolder::ReadText(peers[i].TracePath()); }

  Installation peers[kChatPeers];
  std::unique_ptr<ChildProcess> games[kChatPeers];
};

// The line typed at the tick: Enter over the view opens the entry, Enter again sends the line to
// the recipients it offers first, every player.
std::string ChatAtTick(const std::string& text) {
  const std::string at = "AtTick " + std::to_string(kChatTick) + " ";
  return at + "PointerMove 400, 300\n" + at + "PressKey 13\n" + at + "WaitFrames 3\n" + at + "TypeText " + text +
         "\n" + at + "WaitFrames 1\n" + at + "PressKey 13\n";
}

TEST_F(NetworkChatProcessTest, ALineTypedByEachPlayerAppearsInBothMessageLogs) {
  setenv("ORVANTA_GFX", "null", 1);
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  const char* names[kChatPeers] = {"Ann", "Bob"};
  const std::string lines[kChatPeers] = {"Good luck from Ann", "And from Bob"};
  const std::string common = "LogicClockScale 10\nQuitAtTick " + std::to_string(kChatQuitTick) + "\n";
  // Other programs on the machine may hold a port: then nobody arrives, and the next is tried.
  unsigned port = 24000 + unsigned(getpid() * 13 + 5) % 20000;
  bool arrived = false;
  for (int tries = 0; tries < 4 && !arrived; ++tries, port += 7) {
    peers[0].WriteDataFile("autoexec.con", common + ChatAtTick(lines[0]) + "NetStartWhenReady 2\nNetHost Demo:" +
                                               std::to_string(port) + " DemoSkirmish 4,5\nNetReady 1\n");
    peers[1].WriteDataFile("autoexec.con", common + ChatAtTick(lines[1]) + "NetJoin 127.0.0.1:" +
                                               std::to_string(port) + "\nNetReady 1\n");
    for (int i = 0; i < kChatPeers; ++i) ASSERT_NO_FATAL_FAILURE(StartPeer(i, names[i]));
    arrived = JoinerArrives(20000);
    if (!arrived)
      for (auto& game : games) game->Kill();
  }
  ASSERT_TRUE(arrived) << Trace(0) << "\n" << Trace(1);
  const int waitMs = testing_support::FullOrSampled(90000, 300000);
  for (int i = 0; i < kChatPeers; ++i) EXPECT_EQ(games[i]->Wait(waitMs), 0) << names[i] << "\n" << Trace(i);

  for (int i = 0; i < kChatPeers; ++i) {
    SCOPED_TRACE(names[i]);
    const std::vector<std::string> trace = LinesOf(Trace(i));
    ASSERT_EQ(Starting(trace, "Network game started: "), std::vector<std::string>{"Network game started: 1, game mode 2"})
        << Trace(i);
    EXPECT_EQ(Starting(trace, "Chat line sent to players ").size(), 1u) << Trace(i);
    for (int sender = 0; sender < kChatPeers; ++sender)
      EXPECT_EQ(Starting(trace, std::string(names[sender]) + " : " + lines[sender]).size(), 1u)
          << names[sender] << "'s line\n" << Trace(i);
  }
}

}  // namespace
