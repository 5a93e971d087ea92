// The input system's start and stop, acquiring the devices with the window's focus, and the
// input-method set-up of the main window: the least the shell needs until input arrives.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

class CInputSystem {
 public:
  static bool Start();
  static void Stop();
  static bool IsStarted();
};

// 1 acquires the keyboard and mouse, 0 releases them.
void SetInputActive(i32 active);
bool IsInputActive();
void InitImeForWindow(platform::WindowHandle window);
