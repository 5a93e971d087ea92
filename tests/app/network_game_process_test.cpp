// A network game as three people start it without the setup screens: three copies of the game
// on ENet at 127.0.0.1, each with its own settings and data folder, run console scripts; the
// first hosts the demo skirmish with computer players in slots 4 and 5, the others join and
// say they are ready. All three start the same game in the network mode, play it in step
// (their per-tick state hashes agree) and trace the same summary at the quit tick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/installation_fixture.h"
#include "support/demo_data_install.h"
#include "support/child_process.h"
#include "support/process_trace_lines.h"
#include "support/sanitized_runs.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;
using testing_support::Installation;
using testing_support::HashesUpTo;
using testing_support::LinesOf;
using testing_support::Starting;
using testing_support::TempFolder;

constexpr int kPeers = 3;
constexpr int kQuitTick = 2000;


// The summary's lines: each record's objects per owner, then the totals.
std::vector<std::string> SummaryOf(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.rfind("objects ", 0) == 0 || line.rfind("tick ", 0) == 0 || line.rfind("moved player ", 0) == 0)
      out.push_back(line);
  return out;
}

class NetworkGameProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(peers[0].folder.Host("data"), error)) << error;
    for (int i = 1; i < kPeers; ++i)
      std::filesystem::copy(peers[0].folder.Host("data"), peers[i].folder.Host("data"),
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
  }

  // Each copy reads its own settings folder, which names its own data and output folders.
  void StartPeer(int i, const std::string& name) {
    setenv("ORVANTA_CONFIG_DIR", peers[i].folder.ConfigHost().c_str(), 1);
    games[i] = std::make_unique<ChildProcess>();
    ASSERT_TRUE(games[i]->Start(testing_support::BuildTreePath(ORVANTA_GAME_BINARY), {"-player", name}));
  }
  // True once both joiners are in the host's room; false after the time limit.
  bool JoinersArrive(int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 100) {
      if (Trace(1).find("Joined the room of") != std::string::npos &&
          Trace(2).find("Joined the room of") != std::string::npos)
        return true;
      usleep(100000);
    }
    return false;
  }

  std::string Trace(int i) const { return TempFolder::ReadText(peers[i].TracePath()); }
  std::string Hashes(int i) const { return TempFolder::ReadText(peers[i].folder.Host("out/hash.txt")); }

  Installation peers[kPeers];
  std::unique_ptr<ChildProcess> games[kPeers];
};

TEST_F(NetworkGameProcessTest, ThreePeersStartTheSkirmishFromConsoleScriptsAndPlayItInStep) {
  setenv("ORVANTA_GFX", "null", 1);
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  const std::string common =
      "LogicClockScale 10\nHashLog hash.txt\nQuitAtTick " + std::to_string(kQuitTick) + "\n";
  const char* names[kPeers] = {"Ann", "Bob", "Cid"};
  // Other programs on the machine may hold a port: then nobody arrives, and the next is tried.
  unsigned port = 24000 + unsigned(getpid() * 17 + 3) % 20000;
  bool arrived = false;
  for (int tries = 0; tries < 4 && !arrived; ++tries, port += 7) {
    peers[0].WriteDataFile("autoexec.con", common + "NetStartWhenReady 3\nNetHost Demo:" + std::to_string(port) +
                                               " DemoSkirmish 4,5\nNetReady 1\n");
    for (int i = 1; i < kPeers; ++i)
      peers[i].WriteDataFile("autoexec.con", common + "NetJoin 127.0.0.1:" + std::to_string(port) + "\nNetReady 1\n");
    for (int i = 0; i < kPeers; ++i) ASSERT_NO_FATAL_FAILURE(StartPeer(i, names[i]));
    arrived = JoinersArrive(20000);
    if (!arrived)
      for (auto& game : games) game->Kill();
  }
  ASSERT_TRUE(arrived) << Trace(0) << "\n" << Trace(1);
  // Each logic batch waits for a new frame, and the sanitized build's frames are many times slower.
  const int waitMs = testing_support::FullOrSampled(90000, 300000);
  for (int i = 0; i < kPeers; ++i) EXPECT_EQ(games[i]->Wait(waitMs), 0) << names[i] << "\n" << Trace(i);

  std::vector<std::string> traces[kPeers];
  for (int i = 0; i < kPeers; ++i) traces[i] = LinesOf(Trace(i));
  for (int i = 0; i < kPeers; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Starting(traces[i], "Network game started: "),
              std::vector<std::string>{"Network game started: 1, game mode 2"});
    EXPECT_EQ(Starting(traces[i], "Quit after tick ").size(), 1u);
  }
  EXPECT_EQ(Starting(traces[1], "Joined the room of "), std::vector<std::string>{"Joined the room of Ann"});
  EXPECT_EQ(Starting(traces[2], "Joined the room of "), std::vector<std::string>{"Joined the room of Ann"});

  // The host remembers the start's choices, the skirmish's four options at their first choices
  // among them; no joiner does.
  const std::string hostSettings = peers[0].UserSettings();
  for (const char* value : {"\"DefaultMission\"=\"", "\"DefaultType\"=\"", "\"DefCustoms\"=\"00000000",
                            "\"RandomPos\"=dword:00000000", "\"DefOptions\"=dword:0000ffff"})
    EXPECT_NE(hostSettings.find(value), std::string::npos) << value << "\n" << hostSettings;
  EXPECT_EQ(peers[1].UserSettings().find("DefaultMission"), std::string::npos);

  const std::vector<std::string> hashes = HashesUpTo(Hashes(0), kQuitTick);
  ASSERT_EQ(hashes.size(), size_t(kQuitTick));
  for (int i = 1; i < kPeers; ++i) EXPECT_EQ(HashesUpTo(Hashes(i), kQuitTick), hashes) << names[i];
  const std::vector<std::string> summary = SummaryOf(traces[0]);
  ASSERT_FALSE(summary.empty());
  for (int i = 1; i < kPeers; ++i) EXPECT_EQ(SummaryOf(traces[i]), summary) << names[i];
  const auto owns = [&](int player, std::initializer_list<const char*> records) {
    const std::string owner = " player " + std::to_string(player) + ": ";
    for (const std::string& line : summary)
      for (const char* record : records)
        if (line.rfind(std::string("objects ") + record + owner, 0) == 0) return true;
    return false;
  };
  // The computer players spent their money: each bought units of its kit and had the carrier
  // set down buildings.
  for (int player : {4, 5}) {
    EXPECT_TRUE(owns(player, {"LIGHTTANK", "HEAVYTANK", "SCOUTCAR", "GUNCARRIAGE"})) << "player " << player << " bought units";
    EXPECT_TRUE(owns(player, {"HEADQUARTERS", "WORKSHOP", "VAULT", "LAUNCHER", "STOREHOUSE", "TOWER"}))
        << "player " << player << " built";
  }
  // Each human slot got the units the mission places for it at its start.
  EXPECT_TRUE(owns(0, {"TANK", "SQUAD"}));
  EXPECT_TRUE(owns(1, {"ENEMYTANK", "ARMOUREDCAR"}));
  EXPECT_TRUE(owns(2, {"ENEMYTANK", "ARTILLERY"}));
  if (HasFailure())
    for (const std::string& line : summary) std::printf("%s\n", line.c_str());
}

}  // namespace
