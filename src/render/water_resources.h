// The terrain's water simulation as the device's loss recovery sees it: its driver resources
// go before a reset and come back after it. Without the terrain renderer there is no water.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IWaterResources {
 public:
  virtual ~IWaterResources() = default;
  virtual bool Exists() { return false; }
  virtual void ReleaseDriverResources() {}
  virtual void CreateDriverResources(u32, u32, u32) {}
};
extern CServiceSlot<IWaterResources> waterResources;
