// The input system's start and stop, acquiring the devices with the window's focus, and the
// input-method set-up of the main window: the least the shell needs until input arrives.
#pragma once

#include "core/service.h"
#include "platform/types.h"
#include "platform/window.h"

// The bodies keep the started and acquired states that the queries below answer.
class IInputSystem {
 public:
  virtual ~IInputSystem() = default;
  virtual bool Start();
  virtual void Stop();
  // 1 acquires the keyboard and mouse, 0 releases them.
  virtual void SetInputActive(i32 active);
  virtual void InitImeForWindow(platform::WindowHandle window);
};
extern CServiceSlot<IInputSystem> inputSystem;

bool IsInputStarted();
bool IsInputActive();
