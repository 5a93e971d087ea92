// The splash thread: finds the bitmap beside the program, opens a centred popup window of its
// size and keeps its messages moving until it is told to end.
#include "app/splash_screen.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/registry_settings.h"
#include "core/resource_strings.h"
#include "platform/display_devices.h"
#include "platform/files.h"
#include "platform/window.h"

CSplashScreen splashScreen;

namespace {

constexpr i32 kMaxBitmapSide = 16384;
u32 ReadLe(const u8* bytes, int count) {
  u32 value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

platform::LResult SplashWindowProc(platform::WindowHandle window, u32 message,
                                   platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::kMessagePaint:
      platform::LogDrawn(window, "splash bitmap");
      platform::PresentWindow(window);
      break;
    default:
      break;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

void DesktopSize(i32* width, i32* height) {
  const std::vector<platform::DisplayDevice> devices = platform::EnumerateDisplayDevices();
  *width = devices.empty() ? 0 : devices[0].current.width;
  *height = devices.empty() ? 0 : devices[0].current.height;
}

}  // namespace

CSplashScreen::~CSplashScreen() {
  runFlag = 0;
  if (thread.IsStarted()) thread.Join();
}

bool ReadBitmapSize(const char* gamePath, i32* width, i32* height) {
  platform::File file;
  if (!file.Open(gamePath, platform::FileAccess::Read)) return false;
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
  if (h < 0) h = h == INT32_MIN ? 0 : -h;  // top-down rows
  if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return false;
  *width = w;
  *height = h;
  return true;
}

u32 SplashThreadProc(void* argument) {
  CSplashScreen& splash = *static_cast<CSplashScreen*>(argument);
  std::string path = platform::ModuleFilePath();
  if (path.empty()) return 0;
  const std::size_t cut = path.find_last_of("\\/");
  path.erase(cut == std::string::npos ? 0 : cut + 1);
  path += splash.fileName;
  platform::FileInfo info;
  if (!platform::GetFileInfo(path.c_str(), &info) || info.isFolder) return 0;
  if (!ReadBitmapSize(path.c_str(), &splash.width, &splash.height)) return 0;
  // The SDL back end makes windows only on the main thread.
  if (platform::ActiveVideoBackEnd() == platform::VideoBackEndKind::Sdl) return 0;

  platform::WindowCreateInfo create;
  create.extendedStyle = platform::kExStyleToolWindow;
  create.style = platform::kStylePopup | platform::kStyleVisible;
  create.x = splash.screenWidth / 2 - splash.width / 2;
  create.y = splash.screenHeight / 2 - splash.height / 2;
  create.width = splash.width;
  create.height = splash.height;
  create.proc = SplashWindowProc;
  create.createParam = &splash;
  const platform::WindowHandle window = platform::CreateWindow(create);
  if (window == 0) return 0;
  platform::ShowWindow(window, platform::kShowNormal);
  platform::UpdateWindow(window);

  while (splash.runFlag.load() != 0) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    platform::Sleep(1);
  }
  platform::DestroyWindow(window);
  return 0;
}

void StartSplash(CSplashScreen& splash, u32 stringId) {
  CRegistryKeyPair intro("Intro");
  if (intro.ReadDword("ShowSplash", 1) == 0) return;
  splash.runFlag = 1;
  char name[sizeof splash.fileName];
  LoadResourceString(stringId, name, sizeof name);
  if (name[0] == '\0' || splash.thread.IsStarted()) return;
  std::memcpy(splash.fileName, name, sizeof name);
  DesktopSize(&splash.screenWidth, &splash.screenHeight);
  splash.thread.Start(SplashThreadProc, &splash);
}

void CloseSplash(CSplashScreen& splash) { splash.runFlag = 0; }
