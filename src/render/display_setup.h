// Choosing the display device: monitors, the device list that the renderer keeps, the check
// of the stored settings and the choice itself. The least the shell needs until the renderer.
#pragma once

#include "core/service.h"
#include "platform/types.h"

struct CDisplayDeviceInfo {
  bool hasMode = false;  // the device reported a current mode
  i32 width = 0;         // of the current mode
  i32 height = 0;
};

inline constexpr i32 kMaxDisplayDevices = 16;

struct CDisplayDeviceList {
  i32 count = 0;
  CDisplayDeviceInfo devices[kMaxDisplayDevices];
};
extern CDisplayDeviceList displayDeviceList;

class IDisplaySetup {
 public:
  virtual ~IDisplaySetup() = default;
  virtual void EnumerateMonitors();
  // 3 asks for the display devices to be enumerated again.
  virtual i32 CheckDisplaySettings();
  virtual bool CreateDirect3D();
  // Fills displayDeviceList from the video back end.
  virtual void EnumerateDisplayDevices();
  virtual void ReleaseDirect3D();
  // The index of the chosen device, or -1 when none can be chosen.
  virtual i32 ChooseDisplayDevice();
};
extern CServiceSlot<IDisplaySetup> displaySetup;
