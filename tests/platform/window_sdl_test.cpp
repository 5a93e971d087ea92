// The SDL2 back end on a real display (CI runs it under Xvfb): a window that mirrors the
// table, and SDL events that come out as Win32-style messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/display_devices.h"
#include "platform/window.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
// Defined when the SDL header can be found. It chooses between the real test and a skipping one of
// the same name, so the test is listed in both builds.
#define ORVANTA_TEST_SDL 1
#endif

namespace {

using namespace platform;

#ifndef ORVANTA_TEST_SDL
TEST(SdlBackEnd, RealWindowMirrorsTheTableAndTurnsEventsIntoMessages) {
  GTEST_SKIP() << "built without SDL2";
}
#else
// A variable that is set but empty counts as no display.
bool DisplayPresent() {
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::vector<WindowMessage>& Seen() {
  static std::vector<WindowMessage> seen;
  return seen;
}

// Answering the close message here keeps it from the default handling, so the window outlives the
// close event and can still be checked.
LResult KeepingProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  Seen().push_back({window, message, wParam, lParam});
  return message == kMessageClose ? 0 : DefWindowProc(window, message, wParam, lParam);
}

void PumpAll() {
  WindowMessage message;
  while (PeekMessage(&message, true)) DispatchMessage(message);
}

TEST(SdlBackEnd, RealWindowMirrorsTheTableAndTurnsEventsIntoMessages) {
  // The header found by this test says nothing about how the platform code was built, so that is
  // asked separately.
  if (!SdlBackEndBuilt()) GTEST_SKIP() << "built without SDL2";
  if (!DisplayPresent()) GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  // Ends a back end that an earlier test may have left running, so that the SDL one can start.
  ShutdownVideo();
  ASSERT_TRUE(InitVideo(VideoBackEndKind::Sdl));
  EXPECT_EQ(ActiveVideoBackEnd(), VideoBackEndKind::Sdl);
  EXPECT_FALSE(EnumerateDisplayDevices().empty());

  WindowCreateInfo info;
  info.title = "Orvanta";
  info.style = kStyleCaption;
  // The height covers the caption as well, so the client area is 480 high, which is the size the
  // SDL window must report.
  info.x = 5, info.y = 5, info.width = 640, info.height = 480 + CaptionHeight();
  info.proc = &KeepingProc;
  const WindowHandle window = CreateWindow(info);
  ASSERT_NE(window, 0u);
  ShowWindow(window, kShowNormal);
  // The byte E9 is é in Windows-1252. The table gives the title back unchanged, while SDL must
  // hold it as UTF-8, C3 A9.
  SetWindowTitle(window, "Orvanta \xE9");
  for (int frame = 0; frame < 3; ++frame) {
    PumpAll();
    EXPECT_TRUE(PresentWindow(window));
  }
  EXPECT_EQ(PresentCount(window), 3u);
  EXPECT_EQ(GetWindowTitle(window), "Orvanta \xE9");

  // The SDL window with our title stands for the table's window.
  SDL_Window* native = nullptr;
  // SDL numbers its windows from 1, so a short search by id finds the native window without the
  // platform code exposing it.
  for (u32 id = 1; id < 64 && native == nullptr; ++id) native = SDL_GetWindowFromID(id);
  ASSERT_NE(native, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(native), "Orvanta \xC3\xA9");
  int width = 0, height = 0;
  SDL_GetWindowSize(native, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  // The id ties the event to the native window, from which the back end finds the table's window.
  event.key.windowID = SDL_GetWindowID(native);
  event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  event.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = SDL_GetWindowID(native);
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  // Emptied after the pushes and before the pump, so the log holds what this pump dispatches and
  // nothing from the window's creation.
  Seen().clear();
  PumpAll();
  // Only these two kinds are kept, so other messages that come along do not disturb the check of
  // their order.
  std::vector<u32> keyAndClose;
  for (const WindowMessage& message : Seen()) {
    if (message.message == kMessageKeyDown || message.message == kMessageClose) keyAndClose.push_back(message.message);
    if (message.message == kMessageKeyDown) {
      EXPECT_EQ(message.wParam, kVkEscape);
    }
  }
  EXPECT_EQ(keyAndClose, (std::vector<u32>{kMessageKeyDown, kMessageClose}));
  // No key-up was pushed, so Escape still reads as held.
  EXPECT_NE(GetAsyncKeyState(kVkEscape) & 0x8000, 0);
  EXPECT_TRUE(IsWindow(window));  // the procedure kept it

  EXPECT_TRUE(DestroyWindow(window));
  ShutdownVideo();
  // Escape is still down at this point; without this the next test would start with it pressed.
  ReleaseAllKeys();
}
#endif

}  // namespace
