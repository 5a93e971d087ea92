/*
 * Owns the graphics system object and turns its adapters into the records of displayDeviceList.
 * CreateDirect3D must come before EnumerateDisplayDevices, which finds nothing to ask otherwise.
 * For each adapter the enumeration probes the device types the registry allows, and AppendDevice
 * builds a record with its chain of accepted modes. The list is only added to here, so a second
 * enumeration would list the devices again.
 */
#include "render/display_device_list.h"

#include "core/registry_settings.h"

using namespace platform::gfx;

CRefPtrArray<CDisplayDevice> displayDeviceList;
GfxSystemFactory gfxSystemFactory = [] { return CreateGfxSystem(); };
IGfxSystem* gfxSystem = nullptr;

namespace {

// Released at exit when still held, once.
struct GfxSystemExitRelease {
  ~GfxSystemExitRelease() { ReleaseDirect3D(); }
} gfxSystemExitRelease;

bool AcceptsMode(const GfxDisplayMode& mode) {
  const u32 bits = GetFormatBitsPerPixel(mode.format);
  return mode.width >= 640 && mode.height >= 480 && (bits == 16 || bits == 32);
}

void ListModes(CDisplayDevice* device) {
  // Points at the link to fill next, first the device's own and then the last record's, so the
  // modes keep the adapter's order without a special case for the first.
  CRefPtr<CDisplayMode>* tail = &device->modes;
  const u32 count = gfxSystem->GetAdapterModeCount(device->adapter);
  for (u32 index = 0; index < count; ++index) {
    GfxDisplayMode mode;
    if (gfxSystem->EnumAdapterModes(device->adapter, index, &mode) != kGfxOk) continue;
    if (!AcceptsMode(mode)) continue;
    CDisplayMode* record = new CDisplayMode;
    record->width = mode.width;
    record->height = mode.height;
    record->bitDepth = GetFormatBitsPerPixel(mode.format);
    record->refreshRate = mode.refreshRate;
    tail->Attach(record);
    tail = &record->next;
  }
  // Stays null when no mode was accepted; the device is listed all the same.
  device->chosenMode = device->modes;
}

void AppendDevice(u32 adapter, u32 deviceType, const std::string& name) {
  CDisplayDevice* device = new CDisplayDevice;
  device->name = name;
  device->adapter = adapter;
  device->deviceType = deviceType;
  ListModes(device);
  CRefPtr<CDisplayDevice> held;
  held.Attach(device);
  displayDeviceList.Add(held);
}

}  // namespace

u32 CreateDirect3D() {
  ReleaseDirect3D();
  gfxSystem = gfxSystemFactory();
  return gfxSystem != nullptr ? 1 : 0;
}

void ReleaseDirect3D() {
  if (gfxSystem) gfxSystem->Release();
  // The null lets this run again at exit without a second release.
  gfxSystem = nullptr;
}

void EnumerateDisplayDevices() {
  CRegistryKeyPair enumeration("Graphics\\Enumeration");
  if (enumeration.ReadDword("Direct3D", 1) == 0) return;
  const bool software = enumeration.ReadDword("Software", 0) != 0;
  const bool hardware = enumeration.ReadDword("Hardware", 1) != 0;
  if (!gfxSystem) return;
  const u32 adapters = gfxSystem->GetAdapterCount();
  for (u32 adapter = 0; adapter < adapters; ++adapter) {
    GfxAdapterIdentifier identifier;
    // An unreadable identifier gives a name no stored setting matches by chance.
    std::string name = "Display adapter " + std::to_string(adapter);
    if (gfxSystem->GetAdapterIdentifier(adapter, 0, &identifier) == kGfxOk) name = identifier.description;
    GfxCaps caps;
    // With both switches on, an adapter's software device is listed directly before its hardware
    // one.
    if (software && gfxSystem->GetDeviceCaps(adapter, kDeviceRef, &caps) == kGfxOk) {
      AppendDevice(adapter, kDeviceRef, name + "(Software)");
    }
    if (hardware && gfxSystem->GetDeviceCaps(adapter, kDeviceHal, &caps) == kGfxOk) {
      AppendDevice(adapter, kDeviceHal, name);
    }
  }
}
