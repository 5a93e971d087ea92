// The status text set from two threads while the main thread takes it each frame and the status
// line comes and goes, as a rebuild of the windows makes it: every text shown is one of theirs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hud/status_text.h"

namespace {

TEST(StatusTextThreads, TwoThreadsSetTextsWhileTheFrameTakesThem) {
  SetStatusLinePresent(true);
  std::atomic<bool> go{false};
  auto setter = [&](const char16_t* a, const char16_t* b) {
    while (!go.load()) std::this_thread::yield();
    for (i32 i = 0; i < 10000; ++i) SetStatusBarText(i % 2 ? a : b, i % 7 == 0);
  };
  std::thread first(setter, u"first a", u"first b");
  std::thread second(setter, u"second a", u"second b");
  go.store(true);
  i32 frames = 0;
  for (; frames < 20000; ++frames) {
    if (frames % 500 == 0) SetStatusLinePresent(frames % 1000 != 0);
    ApplyPendingStatusText();
    const CWideString shown = GetShownStatusText();
    const bool known = shown.IsEmpty() || shown == u"first a" || shown == u"first b" || shown == u"second a" ||
                       shown == u"second b";
    ASSERT_TRUE(known);
  }
  first.join();
  second.join();
  SetStatusLinePresent(false);
  ResetStatusText();
}

}  // namespace
