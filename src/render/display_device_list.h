// The display devices and their modes, listed once per run from the graphics system, and the
// graphics system object that the listing and the device creation share.
#pragma once

#include <string>

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "platform/gfx_device.h"
#include "platform/types.h"

// One accepted mode: at least 640x480 in 16 or 32 bits; modes of a device are chained.
class CDisplayMode : public CRefCounted {
 public:
  u32 width = 0;
  u32 height = 0;
  u32 bitDepth = 0;
  u32 refreshRate = 0;  // 0: the adapter's default rate
  CRefPtr<CDisplayMode> next;
};

class CDisplayDevice : public CRefCounted {
 public:
  std::string name;       // the adapter's description, "(Software)" appended for the reference type
  u32 rendererType = 3;   // the graphics device layer
  CRefPtr<CDisplayMode> modes;
  CRefPtr<CDisplayMode> chosenMode;  // the first mode until the settings choose one
  u32 fullScreen = 0;
  u32 adapter = 0;
  u32 deviceType = platform::gfx::kDeviceHal;
};

extern CRefPtrArray<CDisplayDevice> displayDeviceList;

// Makes the graphics system object (tests put a null one in); defaults to the chosen kind.
using GfxSystemFactory = platform::gfx::IGfxSystem* (*)();
extern GfxSystemFactory gfxSystemFactory;
// Held between CreateDirect3D and ReleaseDirect3D, and by the device while it exists.
extern platform::gfx::IGfxSystem* gfxSystem;

// Releases a held object and makes a new one; 1 when it exists.
u32 CreateDirect3D();
void ReleaseDirect3D();
// Appends the devices of every adapter, as the "Graphics\Enumeration" switches allow; lists
// nothing without the system object.
void EnumerateDisplayDevices();
