// The session through the probe as a person runs it: processes on ENet at 127.0.0.1 host and
// join through the game's session, print their players' tables, talk, and a third is refused
// once the host has closed joins. A joiner that comes while a killed player is still listed gets
// in once the host has heard nothing from it for the link's limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;

std::string Probe() { return testing_support::BuildTreePath(ORVANTA_NET_PROBE); }

std::vector<std::string> Masked(const std::vector<std::string>& lines, unsigned port) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    line = std::regex_replace(line, std::regex(":" + std::to_string(port) + "\\b"), ":P");
    line = std::regex_replace(line, std::regex("port " + std::to_string(port) + "\\b"), "port P");
    out.push_back(line);
  }
  return out;
}

// A host named Ann on a free port of 127.0.0.1, its port in *port.
std::unique_ptr<ChildProcess> StartHost(const char* tag, unsigned salt, unsigned* port) {
  // setenv and unsetenv act on the test process itself and last beyond this function, so the
  // joiners a test starts later find the same settings as the host.
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET");
  unsetenv("ORVANTA_NET_FAULTS");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  // The process id and the tag together keep parallel runs, and the two tests of one run, apart:
  // process 4321 with the tag "session" gives "4321session".
  const std::string application = std::to_string(getpid()) + tag;
  setenv("ORVANTA_NET_PROBE_APPLICATION", application.c_str(), 1);
  *port = 23000 + unsigned(getpid() * 11 + salt) % 20000;
  // The first port lies in 23000 to 42999. Process 4321 with salt 5 gives 47536, which modulo
  // 20000 is 7536, so port 30536. Each failed try moves one port up, twenty tries at most.
  for (int tries = 0; tries < 20; ++tries, ++*port) {
    auto host = std::make_unique<ChildProcess>();
    if (!host->Start(Probe(), {"--session", "host", std::to_string(*port), "Ann"})) return nullptr;
    // The table line is the sign that hosting worked. Returning here skips the loop's increment,
    // so *port still names the port this host uses; a host that stays silent is destroyed and the
    // next port is tried.
    if (host->WaitForLine("players: Ann", 3000)) return host;
  }
  return nullptr;
}

// Each step waits for the other side's line before the next one is sent, which fixes the order of
// the lines that the full comparisons at the end rely on.
TEST(NetProbeSession, TwoPeersSeeTheirTablesTalkAndAThirdIsRefusedOnceJoinsClose) {
  unsigned port = 0;
  std::unique_ptr<ChildProcess> host = StartHost("session", 5, &port);
  ASSERT_TRUE(host);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ChildProcess bob;
  ASSERT_TRUE(bob.Start(Probe(), {"--session", "join", address, "Bob"}));
  ASSERT_TRUE(bob.WaitForLine("connected", 8000));
  ASSERT_TRUE(host->WaitForLine("players: Ann 0x8c, Bob", 5000));
  bob.WriteLine("hi");
  ASSERT_TRUE(host->WaitForLine("Bob : hi", 5000));
  host->WriteLine("hello Bob");
  ASSERT_TRUE(bob.WaitForLine("Ann : hello Bob", 5000));

  host->WriteLine("/close");
  // The chat line is a marker: it is written after "/close" on the same input, so once Bob has it
  // the host has already dealt with the close, and Cid cannot start too early.
  host->WriteLine("closed");
  ASSERT_TRUE(bob.WaitForLine("Ann : closed", 5000));
  ChildProcess cid;
  ASSERT_TRUE(cid.Start(Probe(), {"--session", "join", address, "Cid"}));
  EXPECT_EQ(cid.Wait(15000), 1);
  bob.CloseInput();
  EXPECT_EQ(bob.Wait(5000), 0);
  // The host's input is closed only after it has noticed Bob leaving; otherwise it could end
  // before printing his departure and the shorter table.
  ASSERT_TRUE(host->WaitForLine("left: Bob", 8000));
  host->CloseInput();
  EXPECT_EQ(host->Wait(5000), 0);

  // The whole transcript is compared, so Cid's refused attempt must leave no trace here. The
  // host's own chat lines are absent too: a speaker does not see its own words printed.
  EXPECT_EQ(Masked(host->Lines(), port), (std::vector<std::string>{
                                             "hosting Game on port P",
                                             "joined: Ann",
                                             "players: Ann 0x8c",
                                             "joined: Bob",
                                             "players: Ann 0x8c, Bob 0x80",
                                             "Bob : hi",
                                             "left: Bob",
                                             "players: Ann 0x8c",
                                         }));
  // Each player stands first in its own table. 0x80 is common to all the listed players, 0x08
  // marks the local player and 0x04 the host, so Ann is 0x8c to herself but 0x84 to Bob.
  EXPECT_EQ(Masked(bob.Lines(), port), (std::vector<std::string>{
                                           "joining 127.0.0.1:P as Bob",
                                           "joined: Bob",
                                           "joined: Ann",
                                           "connected",
                                           "players: Bob 0x88, Ann 0x84",
                                           "Ann : hello Bob",
                                           "Ann : closed",
                                       }));
  EXPECT_EQ(Masked(cid.Lines(), port),
            (std::vector<std::string>{"joining 127.0.0.1:P as Cid", "connect failed: 0xffffffff"}));
}

TEST(NetProbeSession, AJoinerComesInWhileAKilledPlayerIsStillListed) {
  unsigned port = 0;
  std::unique_ptr<ChildProcess> host = StartHost("vanished", 9, &port);
  ASSERT_TRUE(host);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ChildProcess bob;
  ASSERT_TRUE(bob.Start(Probe(), {"--session", "join", address, "Bob"}));
  ASSERT_TRUE(bob.WaitForLine("connected", 8000));
  ASSERT_TRUE(host->WaitForLine("players: Ann 0x8c, Bob", 5000));
  // Killed rather than closed, so Bob sends no farewell and the host has only his silence to go
  // by.
  bob.Kill();
  ChildProcess cid;
  ASSERT_TRUE(cid.Start(Probe(), {"--session", "join", address, "Cid"}));
  ASSERT_TRUE(cid.WaitForLine("joining", 5000));
  // The host still lists Bob, so Cid's welcome names him; nobody answers at his address.
  ASSERT_TRUE(host->WaitForLine("players: Ann 0x8c, Bob 0x80, Cid", 5000));
  // The long wait covers the time until the silent Bob is given up; Cid prints his first table
  // only when his connect is through.
  ASSERT_TRUE(cid.WaitForLine("players:", 30000)) << "Cid's last line: " << cid.Lines().back();
  ASSERT_TRUE(host->WaitForLine("players: Ann 0x8c, Cid 0x80", 5000));
  cid.WriteLine("still here");
  ASSERT_TRUE(host->WaitForLine("Cid : still here", 5000));
  cid.CloseInput();
  EXPECT_EQ(cid.Wait(5000), 0);
  host->CloseInput();
  EXPECT_EQ(host->Wait(5000), 0);
  // Bob appears nowhere in Cid's lines, although he was still in the host's table when Cid
  // arrived.
  EXPECT_EQ(Masked(cid.Lines(), port), (std::vector<std::string>{"joining 127.0.0.1:P as Cid", "joined: Cid",
                                                                 "joined: Ann", "connected",
                                                                 "players: Cid 0x88, Ann 0x84"}));
}

}  // namespace
