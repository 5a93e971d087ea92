// What a person sees: lobby_server and lobby_probe as processes on 127.0.0.1, the probe's
// lines and the server's lines against their goldens. The second login finds the banner the
// first one stored, so the server names it by GUID instead of sending it again.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "lobby/lobby_server_log.h"
#include "support/child_process.h"
#include "support/lobby_block_bytes.h"
#include "support/source_tree.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::ChildProcess;

std::string Program(const char* relative) { return testing_support::BuildTreePath(relative); }

// One server process serves three probes in turn, so its client numbers run from 1 to 3: two
// accepted logins, then one with a wrong password.
TEST(LobbyProbe, LoginPrintsTheWelcomeTheCountersTheChannelAndTheStoredBanner) {
  fixture::TempFolder banners;
  fixture::TempFolder game;
  // The name demo.tex exists only on the server's side; the probe's golden lines name the banner
  // Banners\00000000.tex.
  fixture::WriteHostFile(banners.HostOf("demo.tex"),
                         testing_support::BannerFileBytes({0x42, 0x41, 0x4E, 0x4E, 0x45, 0x52, 1, 0x40,
                                                           0x80, 0, 0, 0, 0, 0, 0, 1}),
                         fixture::FileTimeFromUnix(1700000000));
  ChildProcess server;
  // Port 0 lets the system pick a free port, so the real number has to be read back from the
  // server's announcement.
  ASSERT_TRUE(server.Start(Program(ORVANTA_LOBBY_SERVER),
                           {"--port", "0", "--account", "Ann:secret", "--banners", banners.Host()}));
  const std::string port = lobby_test::ListeningPort(server);
  ASSERT_FALSE(port.empty());

  const std::vector<std::string> golden = {
      "logged in: Welcome to the demo lobby",
      "players 1/1, games 0/0, channels 1",
      "channel: #Lobby",
      "banner 0: Banners\\00000000.tex",
      "banner 1: (none)",
  };
  // Both runs share the output folder, so the second starts with what the first stored there, yet
  // must print the same lines.
  for (int run = 0; run < 2; ++run) {
    ChildProcess probe;
    ASSERT_TRUE(probe.Start(Program(ORVANTA_LOBBY_PROBE),
                            {"--port", port, "--out", game.Host(), "login", "Ann", "secret"}));
    // Waiting for the exit first means the lines compared next are the probe's complete output.
    EXPECT_EQ(probe.Wait(10000), 0) << "run " << run;
    EXPECT_EQ(probe.Lines(), golden) << "run " << run;
  }
  ChildProcess refused;
  ASSERT_TRUE(refused.Start(Program(ORVANTA_LOBBY_PROBE),
                            {"--port", port, "--out", game.Host(), "login", "Ann", "guess"}));
  EXPECT_EQ(refused.Wait(10000), 1);
  EXPECT_EQ(refused.Lines(), (std::vector<std::string>{"login refused: 2 translateWrongPassword"}));

  // The probe's exit does not mean the server has already logged the departure; killing it sooner
  // could cut off the last expected line.
  ASSERT_TRUE(lobby_test::WaitForUnstampedLine(server, "client 3 left", 5000));
  server.Kill();
  std::vector<std::string> lines = lobby_test::UnstampedLines(server);
  for (std::string& line : lines) line = std::regex_replace(line, std::regex("[0-9]+$"), "P");
  // The whole list is compared, so an extra, missing or reordered line fails too.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "listening on port P",
                       "client 1 connected from 127.0.0.1:P",
                       "client 1: client information accepted (13 bytes)",
                       "client 1: login Ann accepted",
                       "client 1 left",
                       "client 2 connected from 127.0.0.1:P",
                       "client 2: client information accepted (13 bytes)",
                       "client 2: login Ann accepted",
                       "client 2 left",
                       "client 3 connected from 127.0.0.1:P",
                       "client 3: client information accepted (13 bytes)",
                       "client 3: login Ann refused",
                       "client 3 left",
                   }));
}

}  // namespace
