// State that one thread replaces under its lock, read on another: the video back end and the
// reason of the last failed load. Each read is a copy taken under that lock, so it never shows
// (or keeps using) something freed meanwhile; ThreadSanitizer reports a read that is not.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "app/save_game.h"
#include "core/strings.h"
#include "platform/video_backend.h"
#include "platform/window.h"

namespace {

constexpr int kRounds = 200;

TEST(LockedReads, TheBackEndHeldOnAnotherThreadOutlivesItsShutdown) {
  std::atomic<bool> done{false};
  std::atomic<int> odd{0};
  std::thread reader([&] {
    while (!done.load()) {
      if (const auto backEnd = platform::video::ActiveBackEnd()) {
        if (backEnd->Kind() != platform::VideoBackEndKind::Headless) odd.fetch_add(1);
      }
    }
  });
  int started = 0;
  for (int i = 0; i < kRounds; ++i) {
    started += platform::InitVideo(platform::VideoBackEndKind::Headless) ? 1 : 0;
    platform::ShutdownVideo();
  }
  done = true;
  reader.join();
  EXPECT_EQ(started, kRounds);
  EXPECT_EQ(odd.load(), 0);
}

TEST(LockedReads, TheLastLoadFailureIsReadWhileLoadsRewriteIt) {
  constexpr const char* kMissing = "the file cannot be opened";
  std::atomic<bool> done{false};
  std::atomic<int> odd{0};
  std::thread reader([&] {
    while (!done.load()) {
      const CNarrowString failure = LastLoadFailure();
      if (failure.Length() != 0 && std::strcmp(failure.Text(), kMissing) != 0) odd.fetch_add(1);
    }
  });
  int refused = 0;
  for (int i = 0; i < kRounds * 10; ++i) refused += LoadSavedGame("Save\\missing.sav", 0) == 0;
  done = true;
  reader.join();
  EXPECT_EQ(refused, kRounds * 10);
  EXPECT_EQ(odd.load(), 0);
  EXPECT_STREQ(LastLoadFailure().Text(), kMissing);
}

}  // namespace
