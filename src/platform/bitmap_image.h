// Uncompressed bitmap files (".bmp") read from bytes in memory, and a managed texture made from
// one: 8-bit with its palette, 24-bit and 32-bit pixels, rows bottom-up or (negative height)
// top-down. Every size is checked against the bytes before a pixel is read.
#pragma once

#include <vector>

#include "platform/gfx_device.h"
#include "platform/types.h"

namespace platform::gfx {

enum class BitmapResult : u8 {
  kOk = 0,
  kTooShort,       // the headers, the palette or the rows run past the bytes
  kBadMagic,       // not "BM"
  kBadHeader,      // an info header of unknown size, planes not 1, a compressed file
  kBadSize,        // a side of 0 or above the largest, or a height that cannot be negated
  kBadFormat,      // a pixel depth other than 8, 24 and 32 bits
  kDeviceRefused,  // the device would not make or fill the texture
};
const char* BitmapResultName(BitmapResult result);

inline constexpr u32 kBitmapMaxSide = 4096;

struct BitmapImage {
  u32 width = 0;
  u32 height = 0;
  std::vector<u32> pixels;  // 0xFFRRGGBB, top row first
};

// On failure image stays empty. A side above maxSide is kBadSize.
BitmapResult ReadBitmapImage(const u8* bytes, size_t size, BitmapImage* image, u32 maxSide = kBitmapMaxSide);
// A managed X8R8G8B8 texture of one level; on failure *texture stays null.
BitmapResult CreateTextureFromBitmap(IGfxDevice* device, const u8* bytes, size_t size, IGfxTexture** texture);

}  // namespace platform::gfx
