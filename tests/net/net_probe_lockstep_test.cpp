// The lock-step through the probe as a person runs it: three processes on ENet at 127.0.0.1,
// each behind the loss-injecting relay, print the same step lines; once the host is killed the
// other two print the host change and the departed player's order and go on printing equal
// lines. And a hostile third player is removed by the host while the honest two play on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/source_tree.h"

namespace {

using testing_support::ChildProcess;

std::string LockStepProbe() { return testing_support::BuildTreePath(ORVANTA_NET_PROBE); }

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// What a peer printed up to its last step line; after it the others may leave in any order.
std::vector<std::string> UntilLastStep(const std::vector<std::string>& lines, const std::string& last) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    out.push_back(line);
    if (line.rfind(last, 0) == 0) break;
  }
  return out;
}

std::string Transcript(ChildProcess& a, ChildProcess& b, ChildProcess& c) {
  std::string out;
  for (ChildProcess* peer : {&a, &b, &c}) {
    out += "--\n";
    for (const std::string& line : peer->Lines()) out += line + "\n";
  }
  return out;
}

TEST(NetProbeLockStep, ThreePeersPrintEqualStepsAndTheTwoLeftGoOnAfterTheHostIsKilled) {
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  setenv("ORVANTA_NET_FAULTS", "loss=0.1,dup=0.02,reorder=0.05,seed=3", 1);
  const std::string application = std::to_string(getpid()) + "lockstep";
  setenv("ORVANTA_NET_PROBE_APPLICATION", application.c_str(), 1);
  unsigned port = 24000 + unsigned(getpid() * 13 + 7) % 20000;
  std::unique_ptr<ChildProcess> ann;
  for (int tries = 0; tries < 20 && !ann; ++tries, ++port) {
    ann = std::make_unique<ChildProcess>();
    ASSERT_TRUE(ann->Start(LockStepProbe(), {"lockstep", "host", std::to_string(port), "Ann", "3", "20"}));
    if (!ann->WaitForLine("hosting Game", 3000) || ann->Wait(200) != -1) ann.reset();
  }
  ASSERT_TRUE(ann);
  --port;
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ChildProcess bob;
  ChildProcess cid;
  ASSERT_TRUE(bob.Start(LockStepProbe(), {"lockstep", "join", address, "Bob", "3", "20"}));
  ASSERT_TRUE(bob.WaitForLine("connected", 8000));
  ASSERT_TRUE(cid.Start(LockStepProbe(), {"lockstep", "join", address, "Cid", "3", "20"}));
  for (ChildProcess* peer : {ann.get(), &bob, &cid}) ASSERT_TRUE(peer->WaitForLine("step 10:", 15000));
  ann->Kill();
  for (ChildProcess* peer : {&bob, &cid}) ASSERT_TRUE(peer->WaitForLine("step 20:", 40000)) << Transcript(*ann, bob, cid);
  EXPECT_EQ(bob.Wait(10000), 0);
  EXPECT_EQ(cid.Wait(10000), 0);
  SCOPED_TRACE(Transcript(*ann, bob, cid));

  const std::vector<std::string> annSteps = LinesStartingWith(ann->Lines(), "step ");
  const std::vector<std::string> bobSteps = LinesStartingWith(bob.Lines(), "step ");
  EXPECT_EQ(bobSteps, LinesStartingWith(cid.Lines(), "step "));
  ASSERT_EQ(bobSteps.size(), 2u);
  ASSERT_FALSE(annSteps.empty());
  EXPECT_EQ(annSteps, std::vector<std::string>(bobSteps.begin(), bobSteps.begin() + long(annSteps.size())));
  const std::vector<std::string> bobLines = UntilLastStep(bob.Lines(), "step 20:");
  const std::vector<std::string> cidLines = UntilLastStep(cid.Lines(), "step 20:");
  for (const std::vector<std::string>* lines : {&bobLines, &cidLines}) {
    EXPECT_EQ(LinesStartingWith(*lines, "host changed: ").size(), 1u);
    EXPECT_EQ(LinesStartingWith(*lines, "Ann left at step ").size(), 1u);
  }
  EXPECT_EQ(LinesStartingWith(bobLines, "host changed: "), LinesStartingWith(cidLines, "host changed: "));
  EXPECT_EQ(LinesStartingWith(bobLines, "Ann left at step "), LinesStartingWith(cidLines, "Ann left at step "));
}

// A hostile third player against a real host on 127.0.0.1: after its first steps it floods
// the host with damaged, cut and unknown messages and room messages naming slots past the
// table, then sends a step count no host issued. The host removes it, and the two honest
// players go on to their last step with equal lines.
TEST(NetProbeLockStep, AHostilePlayerIsRemovedAndTheHonestOnesPlayOn) {
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  unsetenv("ORVANTA_NET");
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  unsetenv("ORVANTA_NET_FAULTS");
  const std::string application = std::to_string(getpid()) + "hostile";
  setenv("ORVANTA_NET_PROBE_APPLICATION", application.c_str(), 1);
  unsigned port = 26000 + unsigned(getpid() * 17 + 3) % 20000;
  std::unique_ptr<ChildProcess> ann;
  for (int tries = 0; tries < 20 && !ann; ++tries, ++port) {
    ann = std::make_unique<ChildProcess>();
    ASSERT_TRUE(ann->Start(LockStepProbe(), {"lockstep", "host", std::to_string(port), "Ann", "3", "60"}));
    if (!ann->WaitForLine("hosting Game", 3000) || ann->Wait(200) != -1) ann.reset();
  }
  ASSERT_TRUE(ann);
  --port;
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ChildProcess bob;
  ChildProcess eve;
  ASSERT_TRUE(bob.Start(LockStepProbe(), {"lockstep", "join", address, "Bob", "3", "60"}));
  ASSERT_TRUE(bob.WaitForLine("connected", 8000));
  ASSERT_TRUE(eve.Start(LockStepProbe(), {"lockstep", "hostile", address, "Eve", "3", "60"}));
  for (ChildProcess* peer : {ann.get(), &bob}) ASSERT_TRUE(peer->WaitForLine("step 60:", 90000)) << Transcript(*ann, bob, eve);
  EXPECT_EQ(ann->Wait(10000), 0);
  EXPECT_EQ(bob.Wait(10000), 0);
  EXPECT_EQ(eve.Wait(30000), 0) << "the hostile player saw itself removed";
  SCOPED_TRACE(Transcript(*ann, bob, eve));
  EXPECT_EQ(LinesStartingWith(ann->Lines(), "step "), LinesStartingWith(bob.Lines(), "step "));
  // After the last step the host leaves and the one left may announce the departed again.
  for (ChildProcess* peer : {ann.get(), &bob})
    EXPECT_EQ(LinesStartingWith(UntilLastStep(peer->Lines(), "step 60:"), "Eve left at step ").size(), 1u);
  EXPECT_EQ(LinesStartingWith(eve.Lines(), "removed").size(), 1u);
}

}  // namespace
