// The splash screen: the switch that keeps it away, and reading a bitmap file's size.
#include "app/splash_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

std::string Bitmap(u32 infoSize, i32 width, i32 height) {
  std::string bytes = "BM";
  auto put32 = [&bytes](u32 value) {
    for (int i = 0; i < 4; ++i) bytes += char(value >> (8 * i));
  };
  put32(0);  // file size, not read
  put32(0);
  put32(54);
  put32(infoSize);
  if (infoSize == 12) {
    bytes += char(width);
    bytes += char(width >> 8);
    bytes += char(height);
    bytes += char(height >> 8);
  } else {
    put32(u32(width));
    put32(u32(height));
  }
  bytes.append(32, '\0');
  return bytes;
}

TEST(SplashScreenTest, BitmapSizes) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    i32 width;
    i32 height;
  };
  const Case cases[] = {
      {"info", Bitmap(40, 320, 200), true, 320, 200},
      {"topdown", Bitmap(40, 320, -200), true, 320, 200},
      {"core", Bitmap(12, 64, 48), true, 64, 48},
      {"zero", Bitmap(40, 0, 200), false, 0, 0},
      {"huge", Bitmap(40, 100000, 10), false, 0, 0},
      {"smallinfo", Bitmap(8, 10, 10), false, 0, 0},
      {"notbitmap", "PK" + Bitmap(40, 10, 10).substr(2), false, 0, 0},
      {"short", Bitmap(40, 10, 10).substr(0, 20), false, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TempFolder::WriteText(folder.Host(c.name), c.bytes));
    i32 width = -1;
    i32 height = -1;
    EXPECT_EQ(ReadBitmapSize(folder.Game(c.name).c_str(), &width, &height), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(width, c.width) << c.name;
      EXPECT_EQ(height, c.height) << c.name;
    }
  }
  i32 width = 0;
  i32 height = 0;
  EXPECT_FALSE(ReadBitmapSize(folder.Game("missing").c_str(), &width, &height));
}

TEST(SplashScreenTest, SwitchedOffStartsNoThread) {
  TempFolder folder;
  OpenRegistryRoots();
  const std::string intro = std::string(platform::kProductKey) + "\\Intro";
  ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, intro.c_str(),
                                         "ShowSplash", 0));
  CSplashScreen splash;
  StartSplash(splash, 0x1705);
  EXPECT_FALSE(splash.thread.IsStarted());
  EXPECT_EQ(splash.runFlag.load(), 0u);
  CloseRegistryRoots();
}

TEST(SplashScreenTest, MissingBitmapEndsTheThread) {
  TempFolder folder;
  OpenRegistryRoots();
  CSplashScreen splash;
  StartSplash(splash, 0x1705);
  ASSERT_TRUE(splash.thread.IsStarted());
  EXPECT_STREQ(splash.fileName, "wdfiles\\spg.wd1");
  splash.thread.Join();  // no "wdfiles\spg.wd1" beside the test program: it ends by itself
  EXPECT_EQ(splash.width, 0);
  CloseSplash(splash);
  CloseRegistryRoots();
}

}  // namespace
