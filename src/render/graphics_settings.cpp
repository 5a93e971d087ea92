/*
 * Matches the stored display settings against the device list. ReadRendererType just reports the
 * stored type, while ChooseDisplayDevice looks for the stored name and mode in displayDeviceList
 * and records its choice on the matching device. Both check that the values they need exist before
 * using them, and the list has to be filled beforehand.
 */
#include "render/graphics_settings.h"

#include "core/registry_settings.h"
#include <initializer_list>
#include <string>
#include "render/display_device_list.h"

namespace {

constexpr const char* kDefaultKey = "Graphics\\Default";

bool HasAllValues(const CRegistryKeyPair& settings, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!settings.HasValue(name)) return false;
  }
  return true;
}

bool NamesEqualIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both texts must end together, or a name that is merely the beginning of the other would match.
  return i == a.size() && b[i] == 0;
}

CDisplayMode* FindMode(CDisplayDevice* device, u32 width, u32 height, u32 bits, u32 refresh) {
  for (CDisplayMode* mode = device->modes.Get(); mode; mode = mode->next.Get()) {
    if (mode->width == width && mode->height == height && mode->bitDepth == bits &&
        mode->refreshRate == refresh) {
      return mode;
    }
  }
  return nullptr;
}

}  // namespace

i32 ReadRendererType() {
  CRegistryKeyPair settings(kDefaultKey);
  if (!HasAllValues(settings, {"Renderer", "Width", "Height", "BitDepth", "RefreshRate", "RendererType"})) {
    return -1;
  }
  // A failed read falls back to the same -1 that stands for a missing value.
  return i32(settings.ReadDword("RendererType", u32(-1)));
}

i32 ChooseDisplayDevice() {
  CRegistryKeyPair settings(kDefaultKey);
  if (!HasAllValues(settings, {"Renderer", "Width", "Height", "BitDepth", "RefreshRate"})) return -1;
  char renderer[kRendererNameMax] = {};
  if (!settings.ReadString("Renderer", renderer, sizeof renderer)) return -1;
  for (i32 index = 0; index < displayDeviceList.GetSize(); ++index) {
    CDisplayDevice* device = displayDeviceList[index].Get();
    if (!device) return -1;
    if (!NamesEqualIgnoringCase(device->name, renderer)) continue;
    const u32 width = settings.ReadDword("Width", 640);
    const u32 height = settings.ReadDword("Height", 480);
    const u32 bits = settings.ReadDword("BitDepth", 16);
    const u32 refresh = settings.ReadDword("RefreshRate", 0);
    CDisplayMode* mode = FindMode(device, width, height, bits, refresh);
    // The search goes on, since a later device of the same name may have the mode.
    if (!mode) continue;
    // The device is changed only after name and mode have both matched, so a failed search leaves
    // earlier choices as they were.
    device->chosenMode.Reset(mode);
    device->fullScreen = settings.ReadDword("FullScreen", 0);
    return index;
  }
  return -1;
}
