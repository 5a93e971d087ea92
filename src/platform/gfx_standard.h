// Inside the graphics layer: what both back ends share. The adapters built from the display
// list, the format answers and capabilities of the GL back end (which the null fixture starts
// from), the object counting and the main-thread rule.
#pragma once

#include <atomic>
#include <vector>

#include "platform/display_devices.h"
#include "platform/gfx_device.h"

namespace platform::gfx {

struct GfxAdapter {
  GfxAdapterIdentifier identifier;
  GfxDisplayMode desktop;
  std::vector<GfxDisplayMode> modes;
};

// One adapter per display, named as the display list names it; modes from 640x480 up to the
// desktop at 16 and 32 bits with refresh 0, then the display's own modes, without repeats.
std::vector<GfxAdapter> AdaptersFromDisplays(const std::vector<DisplayDevice>& displays);
u32 DisplayFormatOfBits(u32 bitsPerPixel);

bool StandardBackBufferFormat(u32 format);
bool StandardDepthFormat(u32 format);
bool StandardTextureFormat(u32 format);
// CheckDeviceFormat of the GL back end: textures, depth surfaces and buffers it can make.
GfxResult StandardFormatAnswer(u32 usage, u32 resourceType, u32 format);
GfxCaps StandardCaps(bool fullScreenGamma);

// Bytes of a level of a texture or surface: rows of the format's packed pixels.
u32 SurfacePitch(u32 format, u32 width);

// Counted base of every object of both back ends.
class CountedObject {
 public:
  CountedObject();
  virtual ~CountedObject();
  u32 AddReference() { return ++references_; }
  // Deletes the object at zero.
  u32 DropReference();

 private:
  u32 references_ = 1;
};

#define ORVANTA_GFX_COUNTED                                    \
  u32 AddRef() override { return AddReference(); }            \
  u32 Release() override { return DropReference(); }

}  // namespace platform::gfx
