/*
 * Settles on a display device at start-up and words the report on the stored choice.
 * ChooseDisplayWithFirstRun leads: it asks displaySetup for a device and, on -1, has the absent
 * values filled in and asks once more. The registry key and displayDeviceList are the shared
 * state, so the devices have to be listed before values can be derived from them.
 */
#include "app/display_first_run.h"

#include <cstdio>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "render/display_device_list.h"
#include "render/display_setup.h"
#include "render/graphics_settings.h"

namespace {

constexpr const char* kDefaultKey = "Graphics\\Default";
constexpr u32 kFirstRunWidth = 1024;
constexpr u32 kFirstRunHeight = 768;
constexpr u32 kFirstRunBits = 32;

// Returns a pointer into the device's own mode list, or null when no 32-bit mode fits. An exact
// match ends the walk, so the first one listed decides the refresh rate. A mode too large in
// either direction is passed over: 1280x720 is too wide.
const CDisplayMode* FirstRunMode(const CDisplayDevice& device) {
  const CDisplayMode* best = nullptr;
  for (const CDisplayMode* mode = device.modes.Get(); mode; mode = mode->next.Get()) {
    if (mode->bitDepth != kFirstRunBits) continue;
    if (mode->width == kFirstRunWidth && mode->height == kFirstRunHeight) return mode;
    if (mode->width > kFirstRunWidth || mode->height > kFirstRunHeight) continue;
    // Areas are compared in 64 bits so that the products cannot wrap. 800x600 (480000) replaces
    // 640x480 (307200), and on a tie the earlier mode stays.
    if (!best || u64(mode->width) * mode->height > u64(best->width) * best->height) best = mode;
  }
  return best;
}

void WriteMissingDword(const CRegistryKeyPair& settings, const char* name, u32 value) {
  if (!settings.HasValue(name)) settings.WriteDword(name, value);
}

void ListDisplayDevices() {
  displaySetup->CreateDirect3D();
  displaySetup->EnumerateDisplayDevices();
  displaySetup->ReleaseDirect3D();
}

}  // namespace

void WriteFirstRunDisplaySettings() {
  if (displayDeviceList.IsEmpty() || !displayDeviceList[0]) return;
  const CDisplayDevice& device = *displayDeviceList[0].Get();
  CRegistryKeyPair settings(kDefaultKey);
  if (!settings.HasValue("Renderer")) settings.WriteString("Renderer", device.name.c_str());
  // Without a fitting mode these four values stay absent, but the two below are still written.
  if (const CDisplayMode* mode = FirstRunMode(device)) {
    WriteMissingDword(settings, "Width", mode->width);
    WriteMissingDword(settings, "Height", mode->height);
    WriteMissingDword(settings, "BitDepth", mode->bitDepth);
    WriteMissingDword(settings, "RefreshRate", mode->refreshRate);
  }
  WriteMissingDword(settings, "FullScreen", 0);
  WriteMissingDword(settings, "RendererType", 3);
}

i32 ChooseDisplayWithFirstRun() {
  bool listed = false;
  if (displaySetup->CheckDisplaySettings() == 3) {
    ListDisplayDevices();
    // Remembered so that a failed choice below does not list the devices a second time.
    listed = true;
  }
  i32 deviceIndex = displaySetup->ChooseDisplayDevice();
  if (deviceIndex != -1) return deviceIndex;
  if (!listed) ListDisplayDevices();
  WriteFirstRunDisplaySettings();
  // There is a single retry, and only when the check gives 3; otherwise the -1 from the first
  // choice is returned.
  if (displaySetup->CheckDisplaySettings() == 3) deviceIndex = displaySetup->ChooseDisplayDevice();
  return deviceIndex;
}

std::string DescribeDisplaySettings() {
  CRegistryKeyPair settings(kDefaultKey);
  char renderer[kRendererNameMax] = {};
  settings.ReadString("Renderer", renderer, sizeof renderer);
  // Values that are not stored stay 0: with only a Width of 1024 the line reads ", 1024x0, 0 bits,
  // 0 Hz."
  u32 mode[4] = {};
  const char* names[4] = {"Width", "Height", "BitDepth", "RefreshRate"};
  std::string text = std::string("Renderer \"") + renderer + "\"";
  for (int i = 0; i < 4; ++i) {
    // Only shown, never written: the message must not change the settings it reports.
    if (settings.HasValue(names[i])) mode[i] = settings.ReadDword(names[i], 0);
  }
  char line[96];
  // Four u32 values take at most 40 digits and the fixed text 16 characters, so 96 is ample.
  std::snprintf(line, sizeof line, ", %ux%u, %u bits, %u Hz.", mode[0], mode[1], mode[2], mode[3]);
  text += line;
  text += "\nDisplay devices:";
  if (displayDeviceList.IsEmpty()) text += " none";
  for (const CRefPtr<CDisplayDevice>& device : displayDeviceList) {
    if (device) text += "\n  \"" + device->name + "\"";
  }
  text += "\nChange the values under Graphics\\Default in user.reg.";
  // Settings that cannot be stored read back as none: the file is the cause to name.
  const std::string failure = platform::UserSettingsWriteFailure();
  if (!failure.empty()) text += "\n" + failure;
  return text;
}
