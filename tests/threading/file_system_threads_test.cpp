// The game registers the files it writes (a new profile, a save) on the main thread while the
// sound thread opens its music tracks by name. Each lookup must see the tables whole: a growing
// table read meanwhile is a read of freed memory, which ThreadSanitizer reports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "core/virtual_file.h"
#include "support/profile_folders.h"

namespace {

constexpr int kWrittenFiles = 150;

TEST(FileSystemThreads, NamesOpenOnAnotherThreadWhileWrittenFilesRegister) {
  testing_support::ProfileFolders folders;
  { std::ofstream(folders.data.HostOf("Track.txt")) << "music"; }
  folders.Restart();

  std::atomic<bool> done{false};
  std::atomic<int> opened{0}, failed{0};
  std::thread reader([&] {
    while (!done.load()) {
      CVirtualFile track("Track.txt", kModeRead);
      (track.IsGood() ? opened : failed).fetch_add(1);
    }
  });
  int written = 0;
  for (int i = 0; i < kWrittenFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Written%03d.dat", i);
    CVirtualFile file(name, kModeWrite);
    file.Write("x", 1);
    written += file.Close() ? 1 : 0;
  }
  done = true;
  reader.join();

  EXPECT_EQ(written, kWrittenFiles);
  EXPECT_GT(opened.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_TRUE(CVirtualFile("Written149.dat", kModeRead).IsGood());
}

}  // namespace
