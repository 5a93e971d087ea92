// The fault settings' text and the watched file that changes them in a running trial.
#include "platform/peer_faults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace platform;

// An accepted text must fill in every field, so the table also pins the defaults: a fault left out
// is 0 and the seed is 1. A single delay sets both ends of its range, so "delay=30" gives 30 to
// 30.
TEST(PeerFaults, TheTextSetsEachFaultAndRefusesWhatItCannotUse) {
  struct Case {
    const char* text;
    bool good;
    PeerFaults expected;
  } cases[] = {
      {"loss=0.05,dup=0.01,reorder=0.05,delay=5-25,seed=7", true, {0.05, 0.01, 0.05, 5, 25, 7}},
      {" loss=1 ", true, {1, 0, 0, 0, 0, 1}},
      {"delay=30", true, {0, 0, 0, 30, 30, 1}},
      {"", true, {}},
      {"loss=1.5", false, {}},
      {"loss=-0.1", false, {}},
      {"delay=25-5", false, {}},
      {"delay=5-", false, {}},
      {"jitter=3", false, {}},
      {"loss", false, {}},
      {"seed=x", false, {}},
  };
  for (const Case& c : cases) {
    PeerFaults faults;
    std::string error;
    EXPECT_EQ(ParsePeerFaults(c.text, &faults, &error), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(faults, c.expected) << c.text;
    } else {
      EXPECT_NE(error.find("network faults"), std::string::npos) << c.text;
    }
  }
}

TEST(PeerFaults, TheWatchedFileIsReadAgainAfterAHundredMilliseconds) {
  const std::string path = testing::TempDir() + "faults_" + std::to_string(getpid());
  std::ofstream(path) << "loss=0";
  // The variable is set just while the source is built and removed at once, so the source must
  // have kept the path by then, and later tests do not inherit it.
  setenv("ORVANTA_NET_FAULTS_FILE", path.c_str(), 1);
  FaultSource source;
  unsetenv("ORVANTA_NET_FAULTS_FILE");
  ASSERT_TRUE(source.Configured());
  EXPECT_EQ(source.At(1000).loss, 0);
  std::ofstream(path) << "loss=1";
  // Starting at true makes the next check mean something: At has to write false itself when it
  // reads nothing new.
  bool changed = true;
  EXPECT_EQ(source.At(1050, &changed).loss, 0);
  EXPECT_FALSE(changed);
  // The last read was at 1000, so 1050 still answers from it, while 1100 is exactly the hundred
  // milliseconds and already reads the new text.
  EXPECT_EQ(source.At(1100, &changed).loss, 1);
  EXPECT_TRUE(changed);
  std::ofstream(path) << "loss=oops";  // a damaged file keeps the last faults
  EXPECT_EQ(source.At(1200).loss, 1);
  std::remove(path.c_str());
}

TEST(PeerFaults, TheDiceRepeatForASeedAndKeepTheirRates) {
  PeerFaults faults{0.25, 0.1, 0, 5, 15, 3};
  FaultDice first(3), second(3);
  u32 lost = 0, doubled = 0;
  for (int i = 0; i < 20000; ++i) {
    const FaultVerdict a = first.Roll(faults), b = second.Roll(faults);
    ASSERT_EQ(a.copies, b.copies);
    ASSERT_EQ(a.delayMs, b.delayMs);
    ASSERT_GE(a.delayMs, 5u);
    ASSERT_LE(a.delayMs, 15u);
    lost += a.copies == 0;
    doubled += a.copies == 2;
  }
  // A lost message cannot be doubled, so the two rates have different bases: of 20000 rolls about
  // 5000 are lost, and the 0.1 applies to the 15000 left, about 1500 doubled.
  EXPECT_NEAR(lost / 20000.0, 0.25, 0.02);
  EXPECT_NEAR(doubled / 15000.0, 0.1, 0.02);
}

}  // namespace
