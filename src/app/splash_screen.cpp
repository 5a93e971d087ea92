// The splash thread: finds the bitmap beside the program, opens a centred popup window of its
// size and keeps its messages moving until it is told to end.
#include "app/splash_screen.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "platform/display_devices.h"
#include "platform/files.h"
#include "platform/window.h"

// A bitmap goes from file to image to window by one of two routes. StartSplash stores the name and
// the screen size, then starts SplashThreadProc or, with the SDL back end, loads and opens on the
// calling thread. On both routes LoadSplashBitmap must run before OpenSplashWindow, which takes
// its size and pixels from the image. The two threads share one CSplashScreen without a lock: its
// plain fields are written before the thread starts or by the thread itself, and runFlag and
// window are atomic. CloseSplash asks for the end; the destructor waits for it.
CSplashScreen splashScreen;

namespace {

constexpr i32 kMaxBitmapSide = 16384;
// A file that the largest bitmap of 32 bits could fill, with its headers and palette.
constexpr i64 kMaxBitmapBytes = i64(kMaxBitmapSide) * kMaxBitmapSide * 4 + 4096;
u32 ReadLe(const u8* bytes, int count) {
  u32 value = 0;
  // The last byte is the highest: 28 01 00 00 gives 0, 0, 1 and then 0x128. The u32 holds a count
  // of up to 4.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

platform::LResult SplashWindowProc(platform::WindowHandle window, u32 message,
                                   platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kMessagePaint) {
    const auto* splash = static_cast<const CSplashScreen*>(platform::GetWindowUserData(window));
    if (splash && !splash->image.pixels.empty())
      platform::PaintWindowPixels(window, splash->image.pixels.data(), splash->width, splash->height);
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

// The bitmap's game path beside the program file; empty when the program's path is unknown.
std::string SplashBitmapPath(const char* fileName) {
  std::string path = platform::ModuleFilePath();
  if (path.empty()) return path;
  const std::size_t cut = path.find_last_of("\\/");
  path.erase(cut == std::string::npos ? 0 : cut + 1);
  return path + fileName;
}

bool IsSdl() { return platform::ActiveVideoBackEnd() == platform::VideoBackEndKind::Sdl; }

void DesktopSize(i32* width, i32* height) {
  const std::vector<platform::DisplayDevice> devices = platform::EnumerateDisplayDevices();
  *width = devices.empty() ? 0 : devices[0].current.width;
  *height = devices.empty() ? 0 : devices[0].current.height;
}

}  // namespace

CSplashScreen::~CSplashScreen() {
  // runFlag has to be 0 before the join, or the loop in RunSplashWindow would not end; the join
  // has to come before the members go, since the thread still uses them.
  CloseSplash(*this);
  if (thread.IsStarted()) thread.Join();
}

bool ReadBitmapSize(const char* gamePath, i32* width, i32* height) {
  platform::File file;
  if (!file.Open(gamePath, platform::FileAccess::Read)) return false;
  // Enough for both layouts: the longer one ends with the height at bytes 22 to 25.
  u8 header[26];
  u32 moved = 0;
  if (!file.Read(header, sizeof header, &moved) || moved != sizeof header) return false;
  if (header[0] != 'B' || header[1] != 'M') return false;
  const u32 infoSize = ReadLe(header + 14, 4);
  if (infoSize < 12) return false;
  i32 w = 0;
  i32 h = 0;
  if (infoSize == 12) {  // the old core header: 16-bit sizes
    w = i32(ReadLe(header + 18, 2));
    h = i32(ReadLe(header + 20, 2));
  } else {
    w = i32(ReadLe(header + 18, 4));
    h = i32(ReadLe(header + 22, 4));
  }
  // -480 becomes 480. INT32_MIN has no positive counterpart, so it turns into 0 and the next test
  // refuses it.
  if (h < 0) h = h == INT32_MIN ? 0 : -h;  // top-down rows
  if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return false;
  *width = w;
  *height = h;
  return true;
}

bool LoadSplashBitmap(CSplashScreen& splash, const char* gamePath) {
  // Cleared first, so a failure before the decoding leaves no pixels of an earlier bitmap and
  // OpenSplashWindow opens nothing.
  splash.image = platform::gfx::BitmapImage();
  platform::FileInfo info;
  i32 width = 0, height = 0;
  if (!platform::GetFileInfo(gamePath, &info) || info.isFolder || !ReadBitmapSize(gamePath, &width, &height))
    return false;
  platform::File file;
  i64 size = 0;
  if (!file.Open(gamePath, platform::FileAccess::Read, &size) || size <= 0 || size > kMaxBitmapBytes)
    return false;
  std::vector<u8> bytes(size_t(size), 0);
  u32 moved = 0;
  // kMaxBitmapBytes is 1073745920, below the u32 limit, so the casts lose nothing; a short read
  // counts as a failure.
  if (!file.Read(bytes.data(), u32(size), &moved) || moved != u32(size)) return false;
  if (platform::gfx::ReadBitmapImage(bytes.data(), bytes.size(), &splash.image, kMaxBitmapSide) !=
      platform::gfx::BitmapResult::kOk)
    return false;
  splash.width = i32(splash.image.width);
  splash.height = i32(splash.image.height);
  return true;
}

platform::WindowHandle OpenSplashWindow(CSplashScreen& splash) {
  if (splash.image.pixels.empty()) return 0;
  platform::WindowCreateInfo create;
  create.extendedStyle = platform::kExStyleToolWindow;
  create.style = platform::kStylePopup | platform::kStyleVisible;
  // A 1920 wide screen and a 640 wide bitmap give 960 - 320 = 640. With no display the screen size
  // is 0 and x is -320.
  create.x = splash.screenWidth / 2 - splash.width / 2;
  create.y = splash.screenHeight / 2 - splash.height / 2;
  create.width = splash.width;
  create.height = splash.height;
  create.proc = SplashWindowProc;
  create.createParam = &splash;
  const platform::WindowHandle window = platform::CreateWindow(create);
  if (window == 0) return 0;
  platform::SetWindowUserData(window, &splash);
  platform::ShowWindow(window, platform::kShowNormal);
  platform::UpdateWindow(window);
  splash.window = window;
  return window;
}

u32 RunSplashWindow(CSplashScreen& splash) {
  const platform::WindowHandle window = OpenSplashWindow(splash);
  if (window == 0) return 0;
  while (splash.runFlag.load() != 0) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    platform::Sleep(1);
  }
  splash.window = 0;
  platform::DestroyWindow(window);
  return 0;
}

u32 SplashThreadProc(void* argument) {
  CSplashScreen& splash = *static_cast<CSplashScreen*>(argument);
  const std::string path = SplashBitmapPath(splash.fileName);
  if (path.empty() || !LoadSplashBitmap(splash, path.c_str())) return 0;
  return RunSplashWindow(splash);
}

void StartSplash(CSplashScreen& splash, u32 stringId) {
  CRegistryKeyPair intro("Intro");
  if (intro.ReadDword("ShowSplash", 1) == 0) return;
  // Set before the thread starts: RunSplashWindow would otherwise find 0 and close its window at
  // once.
  splash.runFlag = 1;
  // Read into a local first: a thread from an earlier call may be reading fileName, and the test
  // below then returns with the field untouched.
  char name[sizeof splash.fileName];
  LoadResourceString(stringId, name, sizeof name);
  if (name[0] == '\0' || splash.thread.IsStarted() || splash.window.load() != 0) return;
  std::memcpy(splash.fileName, name, sizeof name);
  DesktopSize(&splash.screenWidth, &splash.screenHeight);
  if (IsSdl()) {
    // The main thread's pump repaints the window from here on.
    const std::string path = SplashBitmapPath(splash.fileName);
    if (!path.empty() && LoadSplashBitmap(splash, path.c_str())) OpenSplashWindow(splash);
    return;
  }
  splash.thread.Start(SplashThreadProc, &splash);
}

void CloseSplash(CSplashScreen& splash) {
  splash.runFlag = 0;
  // A window of the starting thread (the SDL case) goes here; the thread ends its own.
  if (splash.thread.IsStarted()) return;
  // The exchange takes the handle out, so a second call, such as the destructor's after the one at
  // shutdown, finds 0 and destroys nothing twice.
  const platform::WindowHandle window = splash.window.exchange(0);
  if (window != 0) platform::DestroyWindow(window);
}
