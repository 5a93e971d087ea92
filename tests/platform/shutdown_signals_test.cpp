// The termination signals: the first one is only recorded, for the frame loop to act on; a
// second one while it waits ends the process by the signal, and so does the grace's end when
// nothing ever reads the first.
#include "platform/shutdown_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "support/crash_child.h"

namespace {

int signalUnderTest = 0;

void RaiseTwice() {
  platform::InstallShutdownSignals();
  raise(signalUnderTest);
  if (platform::RequestedShutdownSignal() != signalUnderTest) _exit(3);
  raise(signalUnderTest);
  _exit(4);  // still here: the second signal did not end the process
}

// A frame loop stuck inside one frame: it never reads the request. The clock only bounds the
// spin, should the grace never end it.
void RaiseOnceAndSpin() {
  platform::InstallShutdownSignals(1);
  raise(signalUnderTest);
  if (platform::RequestedShutdownSignal() != signalUnderTest) _exit(3);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
  }
  _exit(4);  // still here: the grace did not end the process
}

TEST(ShutdownSignalsTest, TheFirstSignalIsRecordedAndASecondOneEndsTheProcess) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    signalUnderTest = signal;
    const testing_support::ChildEnd end = testing_support::RunCrashingChild(&RaiseTwice);
    EXPECT_TRUE(end.signalled) << "exit code " << end.exitCode;
    EXPECT_EQ(end.signal, signal);
  }
}

TEST(ShutdownSignalsTest, OneSignalEndsAProcessThatNeverReadsItOnceTheGraceIsOver) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    signalUnderTest = signal;
    const testing_support::ChildEnd end = testing_support::RunCrashingChild(&RaiseOnceAndSpin);
    EXPECT_TRUE(end.signalled) << "exit code " << end.exitCode;
    EXPECT_EQ(end.signal, signal);
  }
}

}  // namespace
