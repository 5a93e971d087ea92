// Display devices as the back end sees them, for the renderer to choose from. An empty list
// means no device can be chosen, which the program reports to the user.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct DisplayMode {
  i32 width = 0, height = 0;
  u32 refreshRate = 0;  // Hz; 0 when unknown
  u32 bitsPerPixel = 32;
  bool operator==(const DisplayMode&) const = default;
};

struct DisplayDevice {
  std::string name;
  DisplayMode current;
  std::vector<DisplayMode> modes;  // distinct, largest first
};

// Headless: one device "Headless display" with a 1024x768 desktop, or the size that
// ORVANTA_HEADLESS_DISPLAY gives as "WIDTHxHEIGHT", or none for "none"; its modes are the
// common sizes from 640x480 up to the desktop. SDL: the displays SDL reports.
std::vector<DisplayDevice> EnumerateDisplayDevices();

}  // namespace platform
