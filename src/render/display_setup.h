// Choosing the display device: monitors, the check of the stored settings, the device list
// and the choice itself, as the shell calls them at start-up.
#pragma once

#include "core/service.h"
#include "platform/types.h"

// The bodies are the renderer's own; the slot lets a test watch the shell's calls.
class IDisplaySetup {
 public:
  virtual ~IDisplaySetup() = default;
  // Nothing: no part of the game reads a monitor list, the display device list alone offers the
  // choice.
  virtual void EnumerateMonitors();
  // The configured renderer type; 3 asks for the display devices to be listed.
  virtual i32 CheckDisplaySettings();
  virtual bool CreateDirect3D();
  // Appends to displayDeviceList (render/display_device_list.h).
  virtual void EnumerateDisplayDevices();
  virtual void ReleaseDirect3D();
  // The index of the chosen device, or -1 when none can be chosen.
  virtual i32 ChooseDisplayDevice();
};
extern CServiceSlot<IDisplaySetup> displaySetup;
