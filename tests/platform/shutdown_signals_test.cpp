// The termination signals: the first one is only recorded, for the frame loop to act on; a
// second one while it waits ends the process by the signal.
#include "platform/shutdown_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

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

TEST(ShutdownSignalsTest, TheFirstSignalIsRecordedAndASecondOneEndsTheProcess) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    signalUnderTest = signal;
    const testing_support::ChildEnd end = testing_support::RunCrashingChild(&RaiseTwice);
    EXPECT_TRUE(end.signalled) << "exit code " << end.exitCode;
    EXPECT_EQ(end.signal, signal);
  }
}

}  // namespace
