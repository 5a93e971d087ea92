// The part of a texture image that the device's texture slots touch: its alpha flags, the
// quality its driver texture was made at and the driver texture itself.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"

// Any of these flags turns alpha blending on when the image is bound.
inline constexpr u32 kTextureImageAlphaFlags = 0x70;

struct CTextureImage {
  u32 flags = 0;
  u32 residentQuality = 0;                               // 0: no driver texture
  platform::gfx::IGfxTexture* deviceTexture = nullptr;   // one reference held
};
