// The splash screen: the switch that keeps it away, and reading a bitmap file's size.
#include "app/splash_screen.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "data_writers/bitmap_file_writer.h"
#include "support/temp_folder.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
// Defined only where the SDL headers are found; the test at the end, which calls SDL directly, is
// compiled only then.
#define ORVANTA_TEST_SDL 1
#endif

namespace {

using testing_support::TempFolder;

// Builds the headers by hand so that a case can hold values a proper writer would not produce.
// Only the fields up to the height are filled in.
std::string Bitmap(u32 infoSize, i32 width, i32 height) {
  std::string bytes = "BM";
  auto put32 = [&bytes](u32 value) {
    // Lowest byte first, as bitmap files store numbers: 320 (0x140) becomes 40 01 00 00.
    for (int i = 0; i < 4; ++i) bytes += char(value >> (8 * i));
  };
  put32(0);  // file size, not read
  put32(0);
  put32(54);
  put32(infoSize);
  // The 12-byte header stores its sizes in 16 bits each, the longer ones in 32.
  if (infoSize == 12) {
    bytes += char(width);
    bytes += char(width >> 8);
    bytes += char(height);
    bytes += char(height >> 8);
  } else {
    put32(u32(width));
    // A negative height keeps its two's complement bits: -200 is written as 0xFFFFFF38.
    put32(u32(height));
  }
  // Zeros stand in for the rest of the header. With a 40-byte header the file has 26 + 32 = 58
  // bytes, enough for the 54 of both headers.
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
  // Each refused case breaks one thing. "notbitmap" changes only the two signature bytes, and
  // "short" stops after 20 bytes, in the middle of the width field at offset 18. A top-down height
  // of -200 is reported as 200.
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
    // Starts at a value no case expects, so a reader that reports success without storing a size
    // fails. After a refusal the sizes are not checked.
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
  // The setting has to be in the user scope before StartSplash runs, and the roots have to be open
  // to write it.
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
  // A missing file does not keep StartSplash from starting the thread; it shows only in the thread
  // ending without a picture.
  ASSERT_TRUE(splash.thread.IsStarted());
  EXPECT_STREQ(splash.fileName, "wdfiles\\spg.wd1");
  splash.thread.Join();  // no "wdfiles\spg.wd1" beside the test program: it ends by itself
  EXPECT_EQ(splash.width, 0);
  // Closing must also work after the thread has already ended by itself.
  CloseSplash(splash);
  CloseRegistryRoots();
}

// 3 x 2 pixels, each coded by its place.
std::vector<u32> CodedPixels() {
  // Every colour channel depends on the position, so swapped rows, columns or channels show up.
  // The pixel at x = 2, y = 1 is 0xC00000 | 0x4000 | 0x22 = 0xC04022.
  std::vector<u32> pixels;
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 3; ++x) pixels.push_back(0x400000 * (x + 1) | 0x2000 * (y + 1) | (x * 16 + y + 1));
  return pixels;
}

std::string FileText(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Adapts the window function to the untyped argument a thread start takes.
u32 RunSplashThread(void* splash) { return RunSplashWindow(*static_cast<CSplashScreen*>(splash)); }

// The pixels the splash window was painted with, waiting a while for the thread to paint them.
bool WaitForPainted(CSplashScreen& splash, platform::WindowHandle* window, std::vector<u32>* pixels,
                    i32* width, i32* height) {
  // Gives up after 2000 waits of one millisecond, so a thread that never paints fails the test
  // instead of hanging it.
  for (i32 tries = 0; tries < 2000; ++tries) {
    *window = splash.window.load();
    // The handle is read anew on each try because it stays 0 until the thread has opened its
    // window.
    if (*window != 0 && platform::GetWindowPixels(*window, pixels, width, height)) return true;
    platform::Sleep(1);
  }
  return false;
}

TEST(SplashScreenTest, TheBitmapsPixelsReachTheWindowUnchangedInEitherRowOrder) {
  // Windows need a back end, which a test before this one may have stopped.
  platform::ShutdownVideo();
  ASSERT_TRUE(platform::InitVideo(platform::VideoBackEndKind::Headless));
  TempFolder folder;
  std::vector<u32> expected;
  // The window's pixels come back with full alpha, so 0x402001 in the file is expected as
  // 0xFF402001.
  for (u32 p : CodedPixels()) expected.push_back(0xFF000000 | p);
  // A negative height marks rows stored top first. Both files must give the same picture and a
  // height of 2.
  for (i32 rows : {2, -2}) {
    SCOPED_TRACE(rows);
    testing_support::BitmapLayout layout;
    layout.width = 3;
    layout.height = rows;
    layout.pixels = CodedPixels();
    ASSERT_TRUE(TempFolder::WriteText(folder.Host("spg.wd1"), FileText(testing_support::BuildBitmapFile(layout))));
    CSplashScreen splash;
    ASSERT_TRUE(LoadSplashBitmap(splash, folder.Game("spg.wd1").c_str()));
    EXPECT_EQ(splash.width, 3);
    EXPECT_EQ(splash.height, 2);
    // The test starts the thread itself instead of through StartSplash, so it has to raise the run
    // flag first.
    splash.runFlag = 1;
    splash.thread.Start(RunSplashThread, &splash);
    platform::WindowHandle window = 0;
    std::vector<u32> painted;
    i32 width = 0, height = 0;
    ASSERT_TRUE(WaitForPainted(splash, &window, &painted, &width, &height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(painted, expected);
    CloseSplash(splash);
    // The thread works on this local splash, so it must have ended before the loop body does.
    // Joining first also makes the two checks below free of timing.
    splash.thread.Join();
    EXPECT_FALSE(platform::IsWindow(window));
    EXPECT_EQ(splash.window.load(), 0u);
  }
}

TEST(SplashScreenTest, FilesThatAreNoShowableBitmapOpenNoWindow) {
  TempFolder folder;
  testing_support::BitmapLayout empty;
  empty.width = 8;
  empty.height = 0;
  // A complete 8 x 2 file with its 16 pixels, refused for its one-bit depth alone.
  testing_support::BitmapLayout oneBit;
  oneBit.width = 8;
  oneBit.height = 2;
  oneBit.bits = 1;
  oneBit.pixels.assign(16, 0);
  const std::pair<const char*, std::string> files[] = {
      {"empty", FileText(testing_support::BuildBitmapFile(empty))},
      {"onebit", FileText(testing_support::BuildBitmapFile(oneBit))},
  };
  for (const auto& [name, bytes] : files) ASSERT_TRUE(TempFolder::WriteText(folder.Host(name), bytes));
  for (const char* name : {"missing", "empty", "onebit"}) {
    CSplashScreen splash;
    EXPECT_FALSE(LoadSplashBitmap(splash, folder.Game(name).c_str())) << name;
    // Opening a window from a splash that loaded nothing must give the null handle.
    EXPECT_EQ(OpenSplashWindow(splash), 0u) << name;
  }
}

TEST(SplashScreenTest, ABitmapCutAtAnyByteIsRefusedWhole) {
  TempFolder folder;
  testing_support::BitmapLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.pixels = CodedPixels();
  const std::string whole = FileText(testing_support::BuildBitmapFile(layout));
  // The last round cuts nothing, so it proves that the file itself loads. Each shorter prefix must
  // fail and leave no pixels behind, not a partly filled image.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    ASSERT_TRUE(TempFolder::WriteText(folder.Host("cut"), whole.substr(0, cut)));
    CSplashScreen splash;
    EXPECT_EQ(LoadSplashBitmap(splash, folder.Game("cut").c_str()), cut == whole.size()) << cut;
    EXPECT_EQ(splash.image.pixels.empty(), cut != whole.size()) << cut;
  }
}

#ifdef ORVANTA_TEST_SDL
bool DisplayPresent() {
  // A variable that is set but empty counts as no display; either one with a value is enough.
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The splash under SDL, in a child process: 0 when the window showed the centre pixel's colour
// and closed with the splash, else the number of the check that failed. The SDL video driver
// unloads its X11 libraries when video shuts down, and an allocation they keep then shows as a
// leak of an unknown module, which no suppression can name; the child leaves by _Exit.
int ShowSplashUnderSdl() {
  TempFolder folder;
  // 9 x 9: a centre pixel of its own colour in a field of another.
  std::vector<u32> pixels(81, 0x204080);
  // Index 40 is row 4, column 4 (4 * 9 + 4). Being the exact middle, it stays in place whichever
  // way the rows run.
  pixels[40] = 0xC06010;
  if (!TempFolder::WriteText(folder.Host("spg.wd1"),
                             FileText(testing_support::BuildBitmapFile({9, 9, 24, 0, {}, {}, pixels}))))
    return 1;
  platform::ShutdownVideo();
  if (!platform::InitVideo(platform::VideoBackEndKind::Sdl)) return 2;
  CSplashScreen splash;
  if (!LoadSplashBitmap(splash, folder.Game("spg.wd1").c_str())) return 3;
  // Opened on the calling thread, without the splash thread, since SDL expects its window and
  // event calls on the main thread.
  const platform::WindowHandle window = OpenSplashWindow(splash);
  if (window == 0) return 4;
  // Several rounds, because handling one message can queue further ones.
  for (i32 n = 0; n < 5; ++n) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
  }
  SDL_Window* native = nullptr;
  // The platform's handle is not used as an SDL id, so the window is searched for among the low
  // ids.
  for (u32 id = 1; id < 64 && native == nullptr; ++id) native = SDL_GetWindowFromID(id);
  if (native == nullptr) return 5;
  SDL_Surface* surface = SDL_GetWindowSurface(native);
  if (surface == nullptr || SDL_LockSurface(surface) != 0) return 6;
  // Rows are pitch bytes apart, which can be more than the width times the pixel size.
  const u8* row = static_cast<const u8*>(surface->pixels) + 4 * surface->pitch;
  u32 value = 0;
  std::memcpy(&value, row + 4 * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  SDL_UnlockSurface(surface);
  u8 r = 0, g = 0, b = 0;
  // Lets SDL split the value by the surface's own format, so the check does not depend on its
  // channel order.
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  if (r != 0xC0 || g != 0x60 || b != 0x10) return 7;
  CloseSplash(splash);
  if (platform::IsWindow(window)) return 8;
  if (SDL_GetWindowFromID(SDL_GetWindowID(native)) != nullptr) return 9;
  platform::ShutdownVideo();
  return 0;
}

TEST(SplashScreenTest, UnderSdlTheMainThreadShowsThePictureUntilTheSplashCloses) {
  if (!platform::SdlBackEndBuilt()) GTEST_SKIP() << "built without SDL2";
  if (!DisplayPresent()) GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  // This style runs the test program afresh for the child, so it does not inherit the state or
  // threads of earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ShowSplashUnderSdl()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
