// A headless display with one shown, active window and the tick clock fixed at a start the
// test moves: what the input tests and benchmarks drive simulated mice and keys into. The
// display, the held keys and the clock are put back when it goes.
#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/window.h"

namespace testing_support {

class ActiveHeadlessWindow {
 public:
  explicit ActiveHeadlessWindow(i32 width = 640, i32 height = 480, u32 startTick = 1000) {
    platform::ShutdownVideo();
    platform::InitVideo(platform::VideoBackEndKind::Headless);
    platform::ReleaseAllKeys();
    platform::WindowCreateInfo info;
    info.style = platform::kStyleVisible;
    info.width = width, info.height = height;
    window = platform::CreateWindow(info);
    platform::ShowWindow(window, platform::kShow);
    platform::SetSimulatedTickCount(startTick);
  }
  ~ActiveHeadlessWindow() {
    platform::ReleaseSimulatedTickCount();
    platform::ShutdownVideo();
    platform::ReleaseAllKeys();
  }
  ActiveHeadlessWindow(const ActiveHeadlessWindow&) = delete;
  ActiveHeadlessWindow& operator=(const ActiveHeadlessWindow&) = delete;

  platform::WindowHandle window = 0;
};

}  // namespace testing_support
