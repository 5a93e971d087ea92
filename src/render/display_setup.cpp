// The device list comes from the video back end; every run enumerates it afresh because no
// device list is stored yet.
#include "render/display_setup.h"

#include <algorithm>

#include "platform/display_devices.h"

CDisplayDeviceList displayDeviceList;

CServiceSlot<IDisplaySetup> displaySetup("display setup");

void IDisplaySetup::EnumerateMonitors() {}

i32 IDisplaySetup::CheckDisplaySettings() { return displayDeviceList.count == 0 ? 3 : 0; }

bool IDisplaySetup::CreateDirect3D() { return true; }

void IDisplaySetup::EnumerateDisplayDevices() {
  const std::vector<platform::DisplayDevice> devices = platform::EnumerateDisplayDevices();
  displayDeviceList = CDisplayDeviceList();
  displayDeviceList.count = i32(std::min<std::size_t>(devices.size(), kMaxDisplayDevices));
  for (i32 i = 0; i < displayDeviceList.count; ++i) {
    CDisplayDeviceInfo& info = displayDeviceList.devices[i];
    info.width = devices[i].current.width;
    info.height = devices[i].current.height;
    info.hasMode = info.width > 0 && info.height > 0;
  }
}

void IDisplaySetup::ReleaseDirect3D() {}

i32 IDisplaySetup::ChooseDisplayDevice() { return displayDeviceList.count > 0 ? 0 : -1; }
