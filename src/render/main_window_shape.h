// What the device asks of the shell's main window: its placement and size, its caption and
// the message pump. Without the shell there is no window to shape.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IMainWindowShape {
 public:
  virtual ~IMainWindowShape() = default;
  // At (x, y) with the start-up size, without repainting.
  virtual void SetMainWindowPosition(i32, i32) {}
  // The client area becomes width x height.
  virtual i32 ResizeMainWindowClient(i32, i32) { return 1; }
  virtual i32 RemoveMainWindowCaption() { return 1; }
  // The caption back and the start-up place and size.
  virtual i32 MakeMainWindowWindowed() { return 1; }
  virtual void PumpMessages() {}
};
extern CServiceSlot<IMainWindowShape> mainWindowShape;
