// The input system's start and stop, acquiring the devices with the window's focus, the
// input-method set-up of the main window and the pointer position: the least the shell and
// the terrain's cursor picking need until input arrives.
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

// The pointer in eighths of a pixel of the main window's client area; code may write them to
// place the pointer, and the pixel is the value / 8 toward zero.
extern i32 MouseX8;
extern i32 MouseY8;
// Eight times the platform's last pointer position.
void ReadMousePosition();
