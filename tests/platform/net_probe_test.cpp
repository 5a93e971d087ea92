// The network probe as a person runs it: processes on ENet at 127.0.0.1 host, list, join, talk,
// leave, and lose their host to the earliest joiner. Their lines are compared with ids masked.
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
    line = std::regex_replace(line, std::regex("\\[0x[0-9a-f]{8}\\]"), "[id]");
    line = std::regex_replace(line, std::regex(":" + std::to_string(port) + "\\b"), ":P");
    line = std::regex_replace(line, std::regex("port " + std::to_string(port) + "\\b"), "port P");
    line = std::regex_replace(line, std::regex("\\b[0-9]+ ms"), "N ms");
    out.push_back(line);
  }
  return out;
}

// Returns the bracketed id from the first line that starts with the prefix and carries one. The
// result is empty when there is none, so a caller comparing two ids should know that at least one
// was found.
std::string IdIn(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) {
      std::smatch m;
      if (std::regex_search(line, m, std::regex("\\[0x[0-9a-f]{8}\\]"))) return m.str();
    }
  return "";
}

class NetProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings go into this process's environment because the probes are started as its
    // children. The fault variables are cleared so that values from the calling shell cannot
    // disturb the expected lines.
    setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
    unsetenv("ORVANTA_NET");
    unsetenv("ORVANTA_NET_FAULTS");
    unsetenv("ORVANTA_NET_FAULTS_FILE");
    // Spreads parallel runs over 21000 to 40999 by process id: id 1000 gives 7013 and so port
    // 28013, while id 5000 gives 35013, which wraps to 15013 and so port 36013.
    port = 21000 + unsigned(getpid() * 7 + 13) % 20000;
    // Runs side by side must not list each other's sessions.
    const std::string application =
        std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("ORVANTA_NET_PROBE_APPLICATION", application.c_str(), 1);
  }
  // Hosts "Game" on the first free port from the pseudo-random start.
  std::unique_ptr<ChildProcess> StartHost() {
    // The loop advances the member itself, so after a success port is the one the host really
    // took, and the tests build their addresses from it. A port counts as taken if "joined: Ann"
    // does not appear within 3 s. The result is null if the program cannot be started or 20 ports
    // fail.
    for (int tries = 0; tries < 20; ++tries, ++port) {
      auto host = std::make_unique<ChildProcess>();
      if (!host->Start(Probe(), {"host", "Game:" + std::to_string(port), "Ann"})) return nullptr;
      if (host->WaitForLine("joined: Ann", 3000)) return host;
    }
    return nullptr;
  }
  unsigned port = 0;
};

TEST_F(NetProbe, AHostAndAJoinerSeeEachOtherTalkAndPart) {
  auto started = StartHost();
  ASSERT_TRUE(started);
  ChildProcess& host = *started;
  ChildProcess list;
  ASSERT_TRUE(list.Start(Probe(), {"list", "1"}));
  ASSERT_EQ(list.Wait(5000), 0);
  // The comparison is with the whole list, so a session from another run would fail it; the
  // application name set in SetUp keeps those out.
  EXPECT_EQ(Masked(list.Lines(), port), (std::vector<std::string>{"Game 1/8 N ms (127.0.0.1:P)"}));

  ChildProcess bob;
  ASSERT_TRUE(bob.Start(Probe(), {"join", "127.0.0.1:" + std::to_string(port), "Bob"}));
  // Both ends are awaited before anyone talks, since a line typed earlier could miss the other
  // player.
  ASSERT_TRUE(bob.WaitForLine("connected", 5000));
  ASSERT_TRUE(host.WaitForLine("joined: Bob", 5000));
  bob.WriteLine("hello from Bob");
  ASSERT_TRUE(host.WaitForLine("Bob: hello from Bob", 5000));
  host.WriteLine("hello from Ann");
  ASSERT_TRUE(bob.WaitForLine("Ann: hello from Ann", 5000));
  // End of input is how a probe is told to leave; it then exits with 0.
  bob.CloseInput();
  EXPECT_EQ(bob.Wait(5000), 0);
  // Bob's process may be gone before the host has noticed, and the host's transcript below must
  // contain this line, so its own input is closed only afterwards.
  ASSERT_TRUE(host.WaitForLine("left: Bob", 5000));
  host.CloseInput();
  EXPECT_EQ(host.Wait(5000), 0);

  EXPECT_EQ(Masked(host.Lines(), port), (std::vector<std::string>{
                                            "hosting Game on port P",
                                            "joined: Ann [id] (local, host)",
                                            "joined: Bob [id]",
                                            "Bob: hello from Bob",
                                            "left: Bob [id]",
                                        }));
  EXPECT_EQ(Masked(bob.Lines(), port), (std::vector<std::string>{
                                           "joining 127.0.0.1:P as Bob",
                                           "joined: Bob [id] (local)",
                                           "joined: Ann [id] (host)",
                                           "connected",
                                           "Ann: hello from Ann",
                                       }));
}

TEST_F(NetProbe, AKilledHostIsReplacedByTheEarliestJoinerWhoTakesNewcomers) {
  auto started = StartHost();
  ASSERT_TRUE(started);
  ChildProcess& host = *started;
  ChildProcess bob, cid;
  ASSERT_TRUE(bob.Start(Probe(), {"join", "127.0.0.1:" + std::to_string(port), "Bob"}));
  ASSERT_TRUE(bob.WaitForLine("connected", 5000));
  // Cid starts only once Bob is connected, which makes Bob the earliest joiner and the expected
  // successor.
  ASSERT_TRUE(cid.Start(Probe(), {"join", "127.0.0.1:" + std::to_string(port), "Cid"}));
  ASSERT_TRUE(cid.WaitForLine("connected", 5000));
  // Cid being connected does not show that Bob has heard of Cid, and both must know each other
  // before the host disappears.
  ASSERT_TRUE(bob.WaitForLine("joined: Cid", 5000));
  // A killed process sends no farewell, so the others can tell only by the silence.
  host.Kill();
  host.Wait(2000);
  // ENet notices the silence after about 6 s, and at the latest after its 10 s maximum.
  ASSERT_TRUE(bob.WaitForLine("host is now:", 12000));
  ASSERT_TRUE(cid.WaitForLine("host is now:", 12000));  // each peer times out on its own
  const std::string bobId = IdIn(bob.Lines(), "joined: Bob");
  for (ChildProcess* peer : {&bob, &cid}) {
    const auto lines = Masked(peer->Lines(), port);
    // Protects the index size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "left: Ann [id]");
    EXPECT_EQ(lines.back(), "host is now: Bob [id]");
    // Compared unmasked, because after masking every id reads the same.
    EXPECT_EQ(IdIn(peer->Lines(), "host is now:"), bobId);
  }

  ChildProcess list;
  ASSERT_TRUE(list.Start(Probe(), {"list", "1"}));
  ASSERT_EQ(list.Wait(5000), 0);
  const auto found = list.Lines();
  ASSERT_EQ(found.size(), 1u);
  std::smatch m;
  // The session now answers from Bob's own port, not from the fixture's, so the port is captured
  // from the listing for Dan to join. 2/8 counts Bob and Cid.
  ASSERT_TRUE(std::regex_search(found[0], m, std::regex("^Game 2/8 [0-9]+ ms \\(127\\.0\\.0\\.1:([0-9]+)\\)$")));
  ChildProcess dan;
  ASSERT_TRUE(dan.Start(Probe(), {"join", "127.0.0.1:" + m[1].str(), "Dan"}));
  ASSERT_TRUE(dan.WaitForLine("connected", 5000));
  ASSERT_TRUE(cid.WaitForLine("joined: Dan", 5000));
  const auto lines = Masked(dan.Lines(), port);
  // The first line names the address Dan joined. Its port is Bob's, which masking with the old
  // port leaves in place, so that line is skipped.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"joined: Dan [id] (local)", "joined: Bob [id] (host)", "joined: Cid [id]",
                                      "connected"}));
}

}  // namespace
