/*
 * Picks the pixel formats in which textures are created, one for each of four uses.
 * ChooseTextureFormats walks a preference list for each use, asks the graphics system about one
 * format after another and stores the first accepted in textureFormats. The answers hold for the
 * adapter, device type and back buffer format passed in, so a change of these calls for a new
 * choice.
 */
#include "render/texture_formats.h"

#include "core/registry_settings.h"
#include "render/display_device_list.h"

using namespace platform::gfx;

CTextureFormats textureFormats;

namespace {

using Candidates = u32[10];
// All four lists hold the same ten formats and differ only in order, so a use falls back to a
// poorer format before it goes without one.
constexpr Candidates kOpaque = {kFormatX8R8G8B8, kFormatR8G8B8, kFormatA8R8G8B8, kFormatR5G6B5, kFormatX1R5G5B5,
                                kFormatA1R5G5B5, kFormatX4R4G4B4, kFormatA4R4G4B4, kFormatR3G3B2, kFormatA8R3G3B2};
constexpr Candidates kOneBitAlpha = {kFormatA8R8G8B8, kFormatA1R5G5B5, kFormatA4R4G4B4, kFormatA8R3G3B2,
                                     kFormatX8R8G8B8, kFormatR8G8B8, kFormatR5G6B5, kFormatX1R5G5B5,
                                     kFormatX4R4G4B4, kFormatR3G3B2};
// Four alpha bits rank before one here, the reverse of kOneBitAlpha, as smooth edges need the
// steps more than the colours do.
constexpr Candidates kSmoothAlpha = {kFormatA8R8G8B8, kFormatA4R4G4B4, kFormatA1R5G5B5, kFormatA8R3G3B2,
                                     kFormatX8R8G8B8, kFormatR8G8B8, kFormatR5G6B5, kFormatX1R5G5B5,
                                     kFormatX4R4G4B4, kFormatR3G3B2};
// The 16-bit formats with five or more bits a colour come first, the 32-bit ones only after them.
constexpr Candidates kOpaque16 = {kFormatR5G6B5, kFormatX1R5G5B5, kFormatA1R5G5B5, kFormatX8R8G8B8, kFormatA8R8G8B8,
                                  kFormatR8G8B8, kFormatX4R4G4B4, kFormatA4R4G4B4, kFormatR3G3B2, kFormatA8R3G3B2};

// Returns 0 both without a graphics system and when the device refuses the whole list.
u32 FirstAccepted(const Candidates& candidates, u32 adapter, u32 deviceType, u32 backBufferFormat) {
  if (gfxSystem == nullptr) return 0;
  for (u32 format : candidates) {
    if (gfxSystem->CheckDeviceFormat(adapter, deviceType, backBufferFormat, 0, kResourceTexture, format) == kGfxOk) {
      return format;
    }
  }
  return 0;
}

}  // namespace

void ChooseTextureFormats(u32 adapter, u32 deviceType, u32 backBufferFormat) {
  // Read for its default only: the choice does not depend on it.
  CRegistryKeyPair("Graphics\\Direct3D").ReadDword("UseTrueColorTextures", 0);
  textureFormats = CTextureFormats();
  textureFormats.opaque = FirstAccepted(kOpaque, adapter, deviceType, backBufferFormat);
  textureFormats.oneBitAlpha = FirstAccepted(kOneBitAlpha, adapter, deviceType, backBufferFormat);
  textureFormats.smoothAlpha = FirstAccepted(kSmoothAlpha, adapter, deviceType, backBufferFormat);
  textureFormats.opaque16 = FirstAccepted(kOpaque16, adapter, deviceType, backBufferFormat);
}
