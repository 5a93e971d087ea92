// Reading texture files (".tex"): one image or a grid of up to four dimensions, each image
// raw 8-bit, raw 32-bit or JPEG-coded, optionally with mip levels and five extra values.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "render/texture_image.h"

inline constexpr u32 kTextureFileMagic = 0x00584554;
inline constexpr u32 kTextureFileLastVersion = 2;
inline constexpr u32 kTextureHasCountA = 0x80000000;
inline constexpr u32 kTextureHasCountC = 0x40000000;
inline constexpr u32 kTextureHasCountD = 0x20000000;
inline constexpr u32 kTextureHasCountB = 0x10000000;

// Files come from mods: nothing they announce may make the reader allocate beyond these.
inline constexpr u64 kMaxTexturePixels = u64(1) << 32;   // an image's levels hold fewer
inline constexpr u64 kMaxJpegTexturePixels = u64(1) << 24;

// The four image counts of a file, 1 when absent.
struct TextureCounts {
  u32 a = 1;
  u32 b = 1;
  u32 c = 1;
  u32 d = 1;
};

// The bytes of a file being read, and how far the reader has come.
struct TextureBytes {
  const u8* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;

  std::size_t Left() const { return size - at; }
  bool ReadU32(u32& value);
};

// True when the whole file was read; images then holds its images. A failed read leaves
// images as it was.
bool ReadTextureFile(CTextureImageArray& images, const char* name, TextureCounts& counts);
bool ReadTextureFileBytes(CTextureImageArray& images, TextureBytes& bytes, TextureCounts& counts);

// One image body with flag word flags.
bool ReadTextureImageBody(CTextureImage& image, u32 flags, TextureBytes& bytes);

// Fills the first width x height pixels of the image from a JPEG stream of exactly that size,
// through the JPEG library loaded by name; the other pixels of its levels stay 0.
bool DecodeTextureJpeg(CTextureImage& image, const u8* data, u32 length);
