// The display devices of the chosen graphics system listed for the scope of a test, as the
// shell lists them at start-up, so that the engine set-up finds device 0.
#pragma once

#include "render/display_device_list.h"

namespace testing_support {

class ListedDisplayDevices {
 public:
  ListedDisplayDevices() {
    CreateDirect3D();
    EnumerateDisplayDevices();
    ReleaseDirect3D();
  }
  ~ListedDisplayDevices() { displayDeviceList.RemoveAll(); }
  ListedDisplayDevices(const ListedDisplayDevices&) = delete;
  ListedDisplayDevices& operator=(const ListedDisplayDevices&) = delete;
};

}  // namespace testing_support
