// Cube maps from DDS bytes in memory: the reader (pure CPU, for tools and fuzzing) and the
// making of a device cube from it. A8R8G8B8 and X8R8G8B8 faces are taken as they are; DXT1,
// DXT3 and DXT5 faces are decoded to A8R8G8B8. All six faces must be there, square, with the
// same mip chain; every size and count is checked against the bytes before anything is read.
#pragma once

#include <vector>

#include "platform/gfx_device.h"
#include "platform/types.h"

namespace platform::gfx {

enum class DdsResult : u8 {
  kOk = 0,
  kTooShort,       // the header or the face data runs past the bytes
  kBadMagic,       // not "DDS "
  kBadHeader,      // header or pixel-format size wrong, or the faces not square or too large
  kNotCube,        // not a cube map, or a face missing
  kBadFormat,      // a pixel format other than the five above
  kDeviceRefused,  // the device would not make or fill the cube
};
const char* DdsResultName(DdsResult result);

struct DdsCube {
  u32 edge = 0;
  u32 levels = 0;
  u32 format = kFormatUnknown;  // kFormatA8R8G8B8 or kFormatX8R8G8B8
  // Per face (device order), per level: edge >> level squared pixels, 0xAARRGGBB, top row first.
  std::vector<std::vector<u32>> faces[kCubeFaceCount];
};

inline constexpr u32 kDdsMaxEdge = 4096;

DdsResult ReadDdsCube(const u8* bytes, size_t size, DdsCube* cube);
// A managed cube of the file's levels; on failure *texture stays null.
DdsResult CreateCubeTextureFromDds(IGfxDevice* device, const u8* bytes, size_t size, IGfxCubeTexture** texture);

// Copies width x height 32-bit pixels, top row first, into a locked level row by row.
void CopyPixelRows(const GfxLockedRect& locked, const u32* pixels, u32 width, u32 height);

}  // namespace platform::gfx
